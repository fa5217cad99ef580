"""The include check on small made-up trees: what it fails, what it tolerates."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "scripts", "check-includes")

LAYERS = """<!-- layers -->
main
app      — the top
views    — views
kit more — the kit
<!-- /layers -->
"""


def run_check(files, layers=LAYERS, missing=()):
    with tempfile.TemporaryDirectory() as root:
        desktop = os.path.join(root, "mail-desktop")
        for folder in ("main", "app", "views", "kit", "more"):
            os.makedirs(os.path.join(desktop, "src", folder))
        for path, text in files.items():
            with open(os.path.join(desktop, "src", path), "w") as source:
                source.write(text)
        # Every header the sources name exists, unless a case leaves it out on purpose.
        for text in list(files.values()):
            for included in re.findall(r'#include "([^"]+)"', text):
                target = os.path.join(desktop, "src", included)
                if included not in missing and os.path.isdir(os.path.dirname(target)):
                    open(target, "a").close()
        with open(os.path.join(desktop, "README.md"), "w") as readme:
            readme.write(layers)
        result = subprocess.run([sys.executable, CHECK, "--root", root],
                                capture_output=True, text=True)
        return result


class IncludeLayers(unittest.TestCase):
    def test_downward_includes_pass_and_upward_ones_fail(self):
        cases = [
            ({"app/a.cpp": '#include "views/v.h"\n', "views/v.cpp": '#include "kit/k.h"\n'}, None),
            ({"main/m.cpp": '#include "app/a.h"\n', "kit/k.cpp": '#include "kit/other.h"\n'}, None),
            ({"kit/k.cpp": '// x\n#include "views/v.h"\n'},
             "mail-desktop/src/kit/k.cpp:2: folder kit (row 4) includes views (row 3): pass a callback or a value"),
            ({"kit/k.cpp": '#include "more/m.h"\n'}, "folder kit (row 4) includes more (row 4)"),
            ({"views/v.cpp": '#include "app/mail_app.h"\n'}, "folder views (row 3) includes app (row 2)"),
        ]
        for files, failure in cases:
            with self.subTest(files=files):
                result = run_check(files)
                if failure is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(failure, result.stderr)

    def test_a_library_header_of_the_same_folder_name_is_not_the_folder(self):
        # A backend library may have a folder named like a desktop one.
        result = run_check({"kit/k.cpp": '#include "views/record.h"\n'}, missing=("views/record.h",))
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_only_app_and_main_include_app_whatever_the_map_says(self):
        layers = LAYERS.replace("main\napp", "main\nviews\napp").replace("views    — views\n", "")
        result = run_check({"views/v.cpp": '#include "app/actions.h"\n'}, layers)
        self.assertEqual(result.returncode, 1)
        self.assertIn("folder views includes app/, which only app and main may", result.stderr)

    def test_the_map_names_every_folder_and_only_folders(self):
        result = run_check({}, LAYERS.replace(" more", ""))
        self.assertIn("folder more of mail-desktop/src is missing from the layer map", result.stderr)
        result = run_check({}, LAYERS.replace("main\n", "main gone\n"))
        self.assertIn("the layer map names gone, which is not a folder", result.stderr)
        self.assertEqual(result.returncode, 1)

    def test_every_violation_is_reported_and_the_hub_includers_are_counted(self):
        files = {"kit/k.cpp": '#include "views/v.h"\n#include "app/mail_app.h"\n',
                 "more/m.cpp": '#include "app/mail_app.h"\n',
                 "views/v.cpp": '#include "views/w.h"\n#include "kit/k.h"\n#include "app/sections.h"\n'}
        result = run_check(files)
        self.assertEqual(result.returncode, 1)
        self.assertIn("2 files outside app and main include app/mail_app.h", result.stdout)
        self.assertEqual(result.stderr.count("\n"), 4, result.stderr)
        self.assertIn("views/v.cpp:3: folder views (row 3) includes app (row 2)", result.stderr)
        self.assertIn("kit/k.cpp:1: folder kit (row 4) includes views (row 3)", result.stderr)

    def test_two_way_pairs_are_counted(self):
        result = run_check({"app/a.cpp": '#include "views/v.h"\n', "views/v.cpp": '#include "app/a.h"\n',
                               "kit/k.cpp": '#include "more/m.h"\n', "more/m.cpp": '#include "kit/k.h"\n'})
        self.assertIn("2 two-way folder pairs", result.stdout)


if __name__ == "__main__":
    unittest.main()
