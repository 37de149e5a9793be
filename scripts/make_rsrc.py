#!/usr/bin/env python3
"""Writes the content of an ELF ".rsrc" section carrying a patch document.

usage: make_rsrc.py DOCUMENT OUT

DOCUMENT is compressed with zlib at level 9 (an empty document gives zero bytes of data) and
OUT receives a resource directory laid out as in a PE resource section, holding one resource:
type RCDATA (10), name "XML", language 0x0800. Every offset and data address is relative to
the start of the section. Add it to an ELF file with

    objcopy --add-section .rsrc=OUT program patched
"""

import struct
import sys
import zlib

RT_RCDATA = 10
NAME = "XML"
LANGUAGE = 0x0800


def directory(named, ids, entries):
    """A directory table: header, then its (name field, data field) entries."""
    out = struct.pack("<IIHHHH", 0, 0, 0, 0, named, ids)
    for name_field, data_field in entries:
        out += struct.pack("<II", name_field, data_field)
    return out


def resource_section(data):
    subdirectory = 0x80000000
    types_at = 0
    names_at = types_at + 16 + 8
    languages_at = names_at + 16 + 8
    string_at = languages_at + 16 + 8
    name_units = NAME.upper().encode("utf-16-le")
    string = struct.pack("<H", len(name_units) // 2) + name_units
    entry_at = (string_at + len(string) + 3) & ~3
    data_at = (entry_at + 16 + 7) & ~7

    out = directory(0, 1, [(RT_RCDATA, subdirectory | names_at)])
    out += directory(1, 0, [(subdirectory | string_at, subdirectory | languages_at)])
    out += directory(0, 1, [(LANGUAGE, entry_at)])
    out += string
    out += b"\0" * (entry_at - len(out))
    out += struct.pack("<IIII", data_at, len(data), 0, 0)
    out += b"\0" * (data_at - len(out))
    return out + data


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    with open(argv[1], "rb") as f:
        document = f.read()
    data = zlib.compress(document, 9) if document else b""
    with open(argv[2], "wb") as f:
        f.write(resource_section(data))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
