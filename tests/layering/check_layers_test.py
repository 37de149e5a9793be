#!/usr/bin/env python3
"""The layering check finds each kind of break in a small tree, and passes a clean one."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).with_name("check_layers.py")


def run_on(files: dict):
    with tempfile.TemporaryDirectory() as root:
        src = pathlib.Path(root, "src")
        for name, text in files.items():
            path = src / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return subprocess.run([sys.executable, CHECKER, src], capture_output=True, text=True)


class LayeringCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        result = run_on({
            "platform/files_posix.cpp": '#include <unistd.h>\n#include "platform/files.h"\n',
            "model/a.cpp": '#include "frame/x.h"\n#include "platform/y.h"\n',
            "installer/ui/w.cpp": '#include <wx/frame.h>\n#include "installer/e.h"\n',
            "main.cpp": '#include "builder/ui/f.h"\n#include <wx/app.h>\n',
        })
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_break_is_named(self):
        cases = [
            ("platform/a.cpp", '#include "frame/payload.h"', "platform reaches up into frame"),
            ("model/b.h", '#include "installer/engine.h"', "model reaches up into installer"),
            ("installer/c.cpp", '#include "builder/engine.h"',
             "installer reaches sideways into builder"),
            ("builder/d.cpp", '#include "installer/ui/w.h"', "builder reaches up into ui"),
            ("frame/e.cpp", "#include <wx/string.h>", "wxWidgets outside a ui/ folder"),
            ("platform/f.cpp", "#include <glib.h>", "operating-system header outside"),
            ("model/g.cpp", "#include <sys/stat.h>", "operating-system header outside"),
        ]
        for name, line, expected in cases:
            with self.subTest(name=name):
                result = run_on({name: line + "\n"})
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"src/{name}:1:", result.stdout)
                self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()
