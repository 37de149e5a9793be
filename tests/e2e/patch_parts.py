#!/usr/bin/env python3
"""Reads what a patch document asks for, independently of the program, for the end-to-end test.

usage:
  patch_parts.py ini PATCH           the ovmainini changes: "section<TAB>key<TAB>value" lines
  patch_parts.py ini-file FILE       the same listing for an ini file on disk
  patch_parts.py extract PATCH DIR  the decoded bytes of every element that carries data
                                     (script, scriptdata, scripttemplate, file, template), each
                                     into a file DIR/<n>, and "kind<TAB>name<TAB>n" lines into
                                     DIR/index
  patch_parts.py readme PATCH        the readme text
  patch_parts.py shortcuts PATCH     the text of each shortcut line, one a line
  patch_parts.py templates FILE      "folder<TAB>template" for each template of a document or
                                     backup file (the main folder's name is empty)

Ini texts are read as the installer merges them: lines split at CR LF, LF or CR; empty lines
and lines starting with ";" skipped; "[name]" opens a section; a key is the text before the
first "=", the value everything after it; lines before the first section and lines without a
key are dropped; the first copy of a section and key (letter case ignored) wins.
"""

import base64
import os
import re
import sys
import xml.etree.ElementTree as ET

TEMPLATE_PREFIX = "--BEGIN-MIME-ENCODED-DATA--"


def ini_entries(text):
    """The (section, key, value) triples of an ini text, first copies only."""
    entries = []
    seen = set()
    section = None
    for line in re.split(r"\r\n|\n|\r", text):
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            continue
        if section is None or "=" not in line:
            continue
        key, value = line.split("=", 1)
        if not key:
            continue
        identity = (section.lower(), key.lower())
        if identity not in seen:
            seen.add(identity)
            entries.append((section, key, value))
    return entries


def print_entries(entries):
    for section, key, value in entries:
        print(f"{section}\t{key}\t{value}")


def decode(text):
    """The bytes of a data text: base64 with line breaks, templates with their prefix."""
    text = text.strip()
    if text.startswith(TEMPLATE_PREFIX):
        text = text[len(TEMPLATE_PREFIX):]
    return base64.b64decode("".join(text.split()), validate=True)


def extract(root, directory):
    """Every element's bytes into its own file, listed in an index."""
    index = []
    for element in root.iter():
        if element.tag == "template":
            data = element.text or ""
        elif element.tag in ("script", "scriptdata", "scripttemplate", "file"):
            # Scripts and files keep their bytes in their own "data" child.
            data = element.findtext("data")
            if data is None:
                sys.exit(f"{element.tag} {element.get('name')!r} carries no data")
        else:
            continue
        number = str(len(index) + 1)
        with open(os.path.join(directory, number), "wb") as file:
            file.write(decode(data))
        index.append(f"{element.tag}\t{element.get('name')}\t{number}\n")
    with open(os.path.join(directory, "index"), "w", encoding="utf-8") as file:
        file.writelines(index)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    command, path = argv[1], argv[2]
    if command == "ini-file":
        with open(path, "rb") as file:
            print_entries(ini_entries(file.read().decode("cp1252")))
        return
    root = ET.parse(path).getroot()
    if command == "ini":
        print_entries(ini_entries(root.findtext("ovdata/ovmainini") or ""))
    elif command == "extract" and len(argv) == 4:
        extract(root, argv[3])
    elif command == "readme":
        print(root.findtext("readme") or "")
    elif command == "shortcuts":
        for add in root.iter("add"):
            print(add.text or "")
    elif command == "templates":
        for folder in root.iter("folder"):
            for template in folder.iter("template"):
                print(f"{folder.get('name', '')}\t{template.get('name')}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
