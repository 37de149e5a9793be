#!/usr/bin/env bash
# The main job on the bundled example: builds the program, turns examples/patch.xml into a
# patch executable, and extracts the document back out of it with no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIZODUZ_GUI=ON >/dev/null
cmake --build build

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== make a patch executable from examples/patch.xml"
python3 scripts/make_rsrc.py examples/patch.xml "$work/patch.rsrc"
cp build/zizoduz "$work/patch"
objcopy --add-section .rsrc="$work/patch.rsrc" --set-section-flags .rsrc=readonly "$work/patch"
readelf --section-headers --wide "$work/patch" | grep -F .rsrc

echo "== extract its document: patch -extractxml patch -o extracted.xml (no display)"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/patch" -extractxml "$work/patch" -o "$work/extracted.xml"
sed 's/\r$//' "$work/extracted.xml"
echo

echo "== compare with the example (the extractor ends every line, the last one too, with CR LF)"
{ cat examples/patch.xml; printf '\r\n'; } | cmp - "$work/extracted.xml"
echo "extracted.xml equals examples/patch.xml followed by CR LF"
