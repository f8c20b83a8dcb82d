#!/usr/bin/env python3
"""The commands of the README's "Running one test" block name tests that exist: each ctest -R
pattern selects a registered test, each GoogleTest filter a case of the program it runs, and each
Python suite run by hand names a registered method with the arguments ctest gives it. Running the
commands themselves would cost a build's worth of tests; ctest's own list is the cheap witness.
The formatter's check of every C++ file is cheap, and is run as the README prints it."""

import fnmatch
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

CTEST = sys.argv.pop(1)
BUILD = sys.argv.pop(1)
README = sys.argv.pop(1)
SOURCE = os.path.dirname(os.path.abspath(README))


def block_commands(heading):
    """The indented command lines of a README section, continuation lines joined."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start = text.index("\n### %s\n" % heading)
    end = text.find("\n#", start + 1)
    section = text[start:end if end >= 0 else len(text)]
    joined = re.sub(r"\\\n\s*", "", section)
    return [line.strip() for line in joined.splitlines() if line.startswith("    ")]


def registered_tests():
    """{name: command} of every test ctest knows in the build folder. ctest runs in a folder of
    its own that includes the build folder, so its log goes there and not into the build's."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "CTestTestfile.cmake"), "w") as f:
            f.write('subdirs("%s")\n' % BUILD)
        listing = subprocess.run([CTEST, "--show-only=json-v1"], cwd=work, capture_output=True,
                                 text=True, check=True, timeout=300).stdout
    return {t["name"]: t.get("command", []) for t in json.loads(listing)["tests"]}


def resolved(arg):
    """A path as the README prints it (from the repository's root, the build in build/), as the
    build registers it."""
    if arg.startswith("build/"):
        return os.path.join(BUILD, arg[len("build/"):])
    return os.path.join(SOURCE, arg) if os.path.exists(os.path.join(SOURCE, arg)) else arg


class RunningOneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.commands = [shlex.split(c) for c in block_commands("Running one test")]
        cls.tests = registered_tests()

    def test_each_command_names_a_registered_test(self):
        self.assertTrue(self.commands, "no command in the block")
        for words in self.commands:
            with self.subTest(" ".join(words)):
                if "ctest" in words:
                    self.check_ctest(words)
                elif any(w.startswith("--gtest_filter=") for w in words):
                    self.check_gtest(words)
                elif words[0] == "python3":
                    self.check_python(words)
                else:
                    self.fail("a command this check does not know; teach it the new form")

    def check_ctest(self, words):
        self.assertEqual(words[:3], ["cd", "build", "&&"])
        pattern = words[words.index("-R") + 1]
        self.assertTrue([n for n in self.tests if re.search(pattern, n)],
                        "ctest -R '%s' selects no test" % pattern)

    def check_gtest(self, words):
        program = resolved(words[0])
        pattern = next(w for w in words if w.startswith("--gtest_filter=")).split("=", 1)[1]
        cases = [n for n, c in self.tests.items() if c and c[0] == program]
        self.assertTrue(cases, "%s runs no registered test" % words[0])
        self.assertTrue(fnmatch.filter(cases, pattern),
                        "%s has no case matching %s" % (words[0], pattern))

    def check_python(self, words):
        script = os.path.splitext(os.path.basename(words[1]))[0]
        name = "%s.%s" % (script, words[-1])
        self.assertTrue(name in self.tests, "no test %s" % name)
        # The arguments the README passes are those the suite's CMakeLists.txt passes.
        self.assertEqual(self.tests[name][1:], [resolved(w) for w in words[1:]])


class TheFormatter(unittest.TestCase):
    def test_every_cpp_file_is_formatted(self):
        """The README's check of every C++ file, run as printed from the repository's root."""
        check = [c for c in block_commands("The formatter") if "--dry-run" in c]
        self.assertEqual(len(check), 1, "the formatter section has no check command")
        if not shutil.which("clang-format") or not shutil.which("git"):
            self.skipTest("clang-format or git is not installed")
        if not os.path.exists(os.path.join(SOURCE, ".git")):
            self.skipTest("the sources are not a git checkout")
        run = subprocess.run(check[0], shell=True, cwd=SOURCE, capture_output=True, text=True,
                             timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr[-4000:])


if __name__ == "__main__":
    unittest.main()
