#!/usr/bin/env python3
"""Fails when a source file reaches above its own layer.

Layers, lowest first: platform < frame < model < {installer, builder} < ui < main.
A file may include headers of its own layer and of the layers below; the two engines
stay apart. wxWidgets belongs to the ui/ folders and main.cpp; operating-system and GLib
headers belong to the platform layer's *_posix.cpp files.
"""
import pathlib
import re
import sys

RANKS = {"platform": 0, "frame": 1, "model": 2, "installer": 3, "builder": 3}
UI_RANK, MAIN_RANK = 4, 5
OS_HEADER = re.compile(
    r"^(unistd|fcntl|dirent|pwd|grp|spawn|poll|iconv|langinfo|locale|dlfcn|glob|fnmatch|"
    r"termios|signal|sys/.*|glib.*|gio/.*|glib/.*)\.h$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative: str):
    """(rank, name) of a path relative to src/, or None for a file outside the layers."""
    parts = relative.split("/")
    if relative == "main.cpp":
        return MAIN_RANK, "main"
    if "ui" in parts[:-1]:
        return UI_RANK, "ui"
    if parts[0] in RANKS:
        return RANKS[parts[0]], parts[0]
    return None


def problems(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".in"):
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative)
        if own is None:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            spelled = f"<{header}>" if kind == "<" else f'"{header}"'
            where = f"src/{relative}:{number}: #include {spelled}"
            if kind == "<":
                if header.startswith("wx/") and own[1] not in ("ui", "main"):
                    yield f"{where}: wxWidgets outside a ui/ folder"
                if OS_HEADER.match(header) and not relative.endswith("_posix.cpp"):
                    yield f"{where}: an operating-system header outside a *_posix.cpp file"
                continue
            target = layer_of(header)
            if target is None:
                continue
            if target[0] > own[0]:
                yield f"{where}: {own[1]} reaches up into {target[1]}"
            elif target[0] == own[0] and target[1] != own[1]:
                yield f"{where}: {own[1]} reaches sideways into {target[1]}"


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    found = list(problems(src))
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} include(s) break the layering")
        return 1
    print("layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
