#!/usr/bin/env python3
"""quillotron-host as a user runs it: render, info, state save and render --state, with the
errors a user meets (unreadable MIDI, a missing module, damaged or foreign state files)."""

import json
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "editor"))
from recording import wait_for_recording  # noqa: E402  (the editor suites' helper)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine"))
from instrument_param_rows import PARAM_COUNT  # noqa: E402

HOST = sys.argv.pop(1)
DEMO = sys.argv.pop(1)
EFFECT = sys.argv.pop(1)


def run(*args):
    return subprocess.run([HOST, *args], capture_output=True, text=True, timeout=300)


def wav_chunks(path):
    """(id, declared size, body) of each chunk of a RIFF WAVE file, in file order."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file"
    pos = 12
    while pos + 8 <= len(data):
        size = struct.unpack("<I", data[pos + 4:pos + 8])[0]
        yield data[pos:pos + 4], size, data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)


def wav_data(path):
    """The bytes of a WAV file's data chunk (headers may carry a time stamp)."""
    return next((body for cid, _, body in wav_chunks(path) if cid == b"data"), b"")


def wav_info(path):
    """(format tag, channels, rate, bits, frames) from a RIFF WAVE file's fmt and data chunks."""
    fmt, frames = None, None
    for cid, size, body in wav_chunks(path):
        if cid == b"fmt ":
            fmt_body = body
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            frames = size // (fmt[1] * fmt[5] // 8)
    tag = fmt[0]
    if tag == 0xFFFE:  # extensible: the sub-format's first two bytes hold the tag
        tag = struct.unpack("<H", fmt_body[24:26])[0]
    return tag, fmt[1], fmt[2], fmt[5], frames


class HostCommands(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def path(self, *names):
        return os.path.join(self.tmp, *names)

    def test_render_writes_a_float_stereo_wav_and_one_summary_line(self):
        out = self.path("demo.wav")
        r = run("render", "--midi", DEMO, "--out", out, "--rate", "44100", "--tail", "0.5", "--seed", "7")
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.strip().splitlines()
        self.assertEqual(len(lines), 1, r.stdout)
        self.assertRegex(lines[0], r"\d+\.\d+ s, peak -?\d+\.\d dBFS, \d+\.\dx real time")
        tag, channels, rate, bits, frames = wav_info(out)
        self.assertEqual((tag, channels, rate, bits), (3, 2, 44100, 32))
        seconds = float(lines[0].split(": ")[1].split(" s")[0])
        self.assertAlmostEqual(frames / 44100.0, seconds, delta=0.01)
        # The speed summary on standard error, in the form the render benchmarks read.
        summary = r.stderr.strip().splitlines()[-1]
        self.assertRegex(summary, r"^rendered \d+\.\d s of audio in \d+\.\d\d s \(\d+\.\dx real time\)$")
        self.assertAlmostEqual(float(summary.split()[1]), seconds, delta=0.05)

    def test_both_routes_and_seeds_render_the_same_file(self):
        outs = []
        for entry in ("factory", "component"):
            outs.append(self.path(entry + ".wav"))
            r = run("render", "--midi", DEMO, "--out", outs[-1], "--tail", "0", "--seed", "3",
                    "--block", "128", "--entry", entry)
            self.assertEqual(r.returncode, 0, r.stderr)
        self.assertGreater(len(wav_data(outs[0])), 0)
        # Byte for byte: no chunk carries a time stamp (libsndfile's PEAK chunk does).
        self.assertNotIn(b"PEAK", [cid for cid, _, _ in wav_chunks(outs[0])])
        with open(outs[0], "rb") as a, open(outs[1], "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_memory_stays_the_same_however_long_the_render(self):
        rss = {}
        for tail in ("0", "600"):
            p = subprocess.Popen([HOST, "render", "--midi", DEMO, "--out", self.path("long.wav"),
                                  "--rate", "8000", "--tail", tail],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(p.pid, 0)
            self.assertEqual(status, 0)
            rss[tail] = usage.ru_maxrss  # kilobytes
        # Ten minutes more audio are 38 MB of samples; none of them may stay in memory.
        self.assertLess(rss["600"] - rss["0"], 8 * 1024, rss)

    def test_help_prints_the_usage_and_succeeds(self):
        for args, shows in (
            (["--help"], "\n  validate "),
            (["-h"], "\n  render "),
            (["help"], "\n  info "),
            (["render", "--help"], "quillotron-host render --midi"),
            (["render", "--midi", "x.mid", "-h"], "quillotron-host render --midi"),
            (["info", "--help"], "quillotron-host info"),
            (["state", "--help"], "quillotron-host state save"),
            (["state", "save", "--help"], "quillotron-host state save"),
            (["validate", "-h"], "quillotron-host validate"),
            (["--help"], "\n  editor "),
            (["editor", "--help"], "quillotron-host editor --headless"),
            (["editor", "--plugin", "-h"], "quillotron-host editor [OPTION]"),
        ):
            r = run(*args)
            self.assertEqual(r.returncode, 0, args)
            self.assertTrue(r.stdout.startswith("usage:\n"), args)
            self.assertIn(shows, r.stdout, args)
            self.assertEqual(r.stderr, "", args)
        # A command's help shows that command alone.
        self.assertNotIn("validate", run("info", "--help").stdout)
        self.assertNotIn("validate", run("editor", "--help").stdout)

    def test_clamped_settings_are_reported_and_still_succeed(self):
        r = run("state", "save", self.path("s.txt"), "--set", "3=1e9", "--set", "14=99",
                "--set", "8=0.5", "--set", "3=-2")
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stderr.strip().splitlines()
        self.assertEqual(len(lines), 3, r.stderr)
        self.assertRegex(lines[0], r"--set 3=1e\+09 is outside .* 0 to 1; clamped to 1$")
        self.assertRegex(lines[1], r"--set 14=99 is outside .* 0 to 7; clamped to 7$")
        self.assertRegex(lines[2], r"--set 3=-2 is outside .* 0 to 1; clamped to 0$")

    def test_errors_name_the_problem_and_fail(self):
        bad_midi = self.path("bad.mid")
        with open(bad_midi, "wb") as f:
            f.write(b"MThd\x00\x00\x00\x06\x00\x00")
        # A few bytes asking for ages: one tick per quarter note, the slowest tempo, the longest delta.
        ages = self.path("ages.mid")
        with open(ages, "wb") as f:
            track = b"\x00\xff\x51\x03\xff\xff\xff" + b"\xff\xff\xff\x7f\xff\x2f\x00"
            f.write(b"MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x01MTrk" +
                    struct.pack(">I", len(track)) + track)
        cases = [
            (["render", "--midi", ages, "--out", self.path("x.wav")], "at most 24 hours"),
            (["render", "--midi", self.tmp, "--out", self.path("x.wav")], "is not a regular file"),
            (["render", "--midi", "/dev/zero", "--out", self.path("x.wav")], "/dev/zero is not a regular file"),
            (["render", "--midi", DEMO, "--out", self.path("x.wav"), "--state", "/dev/zero"], "/dev/zero is not a regular"),
            (["render", "--midi", bad_midi, "--out", self.path("x.wav")], "bad.mid"),
            (["render", "--midi", self.path("none.mid"), "--out", self.path("x.wav")], "none.mid"),
            (["render", "--midi", DEMO, "--out", self.path("x.wav"), "--plugin", self.path("Nope")], "Nope"),
            (["render", "--midi", DEMO, "--out", self.path("x.wav"), "--set", "500=1"], "no parameter 500"),
            (["render", "--midi", DEMO, "--out", self.path("x.wav"), "--rate", "0"], "--rate"),
            (["render", "--midi", DEMO], "--out"),
            (["frobnicate"], "frobnicate"),
            (["info", "--plugin", self.path("Nope")], "Nope"),
            (["validate", "--plugin", self.path("Nope")], "Nope"),
            (["state", "save", self.path("no-dir", "state.txt")], "no-dir"),
            (["state", "save"], "state save FILE"),
        ]
        for args, mention in cases:
            r = run(*args)
            self.assertIn(r.returncode, (1, 2), args)  # an answer, not a crash
            self.assertIn(mention, r.stderr + r.stdout, args)
            self.assertFalse(os.path.exists(self.path("x.wav")), args)

    def test_info_lists_every_parameter_as_json(self):
        r = run("info")
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.strip().splitlines()
        self.assertEqual("plugin: Quillotron (aumu Qlot Fwkt), version 1.0.0", lines[0])
        self.assertTrue(lines[1].startswith("module: /"), lines[1])
        self.assertIn("io: 0-2", lines[2])
        params = [json.loads(line) for line in lines if line.startswith("{")]
        self.assertEqual(len(params), PARAM_COUNT)
        for p in params:
            for key in ("id", "name", "group", "unit", "min", "max", "default", "flags"):
                self.assertIn(key, p)
        self.assertEqual([p["id"] for p in params], list(range(PARAM_COUNT)))
        voices = params[14]
        self.assertEqual(voices["values"], [str(n) for n in range(1, 9)])
        self.assertEqual(params[20]["group"], "AMP")

        # The effect: value strings exactly where the flags announce them, a named custom unit.
        r = run("info", "--plugin", EFFECT)
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.strip().splitlines()
        self.assertIn("(aufx Tfx1 Fwkt), version 2.1.3", lines[0])
        self.assertIn("io: 1-1 2-2", lines[2])
        params = {p["name"]: p for p in (json.loads(l) for l in lines if l.startswith("{"))}
        for p in params.values():
            self.assertEqual("values" in p, bool(p["flags"] & 0x00200000), p)
        self.assertEqual(params["Mode"]["values"], ["Clean", "Warm", "Hot"])
        self.assertEqual((params["Curve"]["unit"], params["Curve"]["unitName"]), (26, "amt"))
        self.assertEqual((params["Gain"]["min"], params["Gain"]["max"], params["Gain"]["group"]), (-70, 12, "Level"))

    def test_a_saved_state_plays_back_and_damaged_ones_are_refused(self):
        state = self.path("state.txt")
        r = run("state", "save", state, "--set", "8=0.9", "--set", "14=0")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(state) as f:
            text = f.read()
        self.assertTrue(text.startswith("quillotron-state 1\n"))
        # The restored state plays exactly as the settings it was saved with.
        played = {}
        for name, options in (("state", ["--state", state]), ("set", ["--set", "8=0.9", "--set", "14=0"])):
            played[name] = self.path(name + ".wav")
            r = run("render", "--midi", DEMO, "--out", played[name], "--tail", "0", "--seed", "5", *options)
            self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(wav_data(played["state"]), wav_data(played["set"]))
        default = self.path("default.wav")
        self.assertEqual(run("render", "--midi", DEMO, "--out", default, "--tail", "0", "--seed", "5").returncode, 0)
        self.assertNotEqual(wav_data(played["state"]), wav_data(default))

        # Another plug-in's state, as that plug-in wrote it, is foreign here.
        effect_state = self.path("effect.txt")
        r = run("state", "save", effect_state, "--plugin", EFFECT)
        self.assertEqual(r.returncode, 0, r.stderr)
        r = run("render", "--midi", DEMO, "--out", self.path("e.wav"), "--state", effect_state)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("refused the state", r.stderr)
        self.assertFalse(os.path.exists(self.path("e.wav")))

        def damaged(name, change):
            path = self.path(name)
            with open(path, "wb") as f:
                f.write(change(text).encode("utf-8", "surrogateescape"))
            return path

        lines = text.splitlines()
        data = next(l for l in lines if l.startswith("data "))
        for path in (
            damaged("short.txt", lambda t: t.replace(data, data[:len(data) // 2])),
            damaged("foreign.txt", lambda t: t.replace("subtype Qlot", "subtype Tfx1")),
            damaged("nokey.txt", lambda t: "\n".join(l for l in lines if not l.startswith("name ")) + "\n"),
            damaged("garbage.txt", lambda t: "hello\n"),
            damaged("notb64.txt", lambda t: t.replace(data, "data !!!!")),
            damaged("latin1.txt", lambda t: re.sub("\nname .*\n", "\nname caf\udce9\n", t)),
        ):
            r = run("render", "--midi", DEMO, "--out", self.path("d.wav"), "--state", path)
            self.assertEqual(r.returncode, 1, path + r.stderr)
            self.assertIn("quillotron-host:", r.stderr)
            self.assertFalse(os.path.exists(self.path("d.wav")))

    def test_validate_passes_on_both_plugins_and_routes(self):
        for plugin in (None, EFFECT):
            for entry in ("factory", "component"):
                args = ["validate", "--entry", entry] + (["--plugin", plugin] if plugin else [])
                r = run(*args)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                lines = r.stdout.strip().splitlines()
                self.assertRegex(lines[-1], r"^\d+ passed, 0 failed$")
                self.assertTrue(all(l.startswith("PASS ") for l in lines[:-1]), r.stdout)
                self.assertRegex(lines[0], r"^PASS open-times: cold=\d+\.\d warm=\d+\.\d$")


# ---- The command line: help, option errors, versions and names ------------------------------------

INSTRUMENT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(HOST))),
                          "Quillotron.component")
COMMANDS = ("render", "info", "state", "validate", "editor")


def help_options(command):
    """{option: its help, wrapped lines joined} from a command's --help ("  --name ...", "  -h, --help")."""
    options, last = {}, None
    for line in run(command, "--help").stdout.split("options:\n")[1].splitlines():
        m = re.match(r"  (?:-h, )?(--[a-z-]+)", line)
        if m:
            last = m.group(1)
            options[last] = line
        elif last and line.startswith("   "):
            options[last] += " " + line.strip()
    return options


class HostCommandLine(unittest.TestCase):
    # (arguments, environment, exit status, start of standard error when it starts with
    #  "quillotron-host:", else of standard output with nothing on standard error, and the command
    #  whose usage alone follows the message: "" for the host's, None for none)
    CASES = [
        (["info", "--verbose"], {}, 2, "quillotron-host: unknown option --verbose for info\n", "info"),
        (["editor", "--headless", "--bogus", "1"], {}, 2,
         "quillotron-host: unknown option --bogus for editor\n", "editor"),
        (["info", "extra"], {}, 2, "quillotron-host: unexpected argument 'extra' for info", "info"),
        (["frobnicate"], {}, 2, "quillotron-host: unknown command 'frobnicate'\n", ""),
        (["--bogus"], {}, 2, "quillotron-host: unknown option --bogus\n", ""),
        ([], {}, 2, "quillotron-host: no command given\n", ""),
        # An option of another command is refused, not ignored.
        (["info", "--out", "{tmp}/x.wav"], {}, 2, "quillotron-host: info does not take --out\n", "info"),
        (["validate", "--set", "1=0.3"], {}, 2, "quillotron-host: validate does not take --set\n",
         "validate"),
        (["state", "save", "{tmp}/s.txt", "--midi", "x.mid"], {}, 2,
         "quillotron-host: state does not take --midi\n", "state"),
        (["--version", "--midi", "x.mid"], {}, 2, "quillotron-host: --version does not take --midi", ""),
        (["editor", "--shot", "{tmp}/x.png"], {}, 2, "quillotron-host: --shot needs --headless\n",
         "editor"),
        (["editor", "--scale", "2"], {}, 2, "quillotron-host: --scale needs --headless\n", "editor"),
        (["editor", "--loop"], {}, 2, "quillotron-host: --loop needs --midi\n", "editor"),
        (["editor", "--headless", "--loop", "--out", "{tmp}/x.wav"], {}, 2,
         "quillotron-host: --loop needs --midi\n", "editor"),
        # A value given twice would silently replace the first; --set alone repeats (below).
        (["render", "--midi", DEMO, "--out", "{tmp}/a.wav", "--out", "{tmp}/x.wav"], {}, 2,
         "quillotron-host: --out given twice\n", "render"),
        (["info", "--plugin", EFFECT, "--entry", "factory", "--plugin", EFFECT], {}, 2,
         "quillotron-host: --plugin given twice\n", "info"),
        (["editor", "--headless", "--scale", "2", "--rate", "44100", "--scale", "2"], {}, 2,
         "quillotron-host: --scale given twice\n", "editor"),
        # Values.
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--rate", "44100.9"], {}, 2,
         "quillotron-host: --rate takes a whole number from 8000 to 384000, not '44100.9'\n", "render"),
        (["editor", "--headless", "--rate", "44100.9"], {}, 2,
         "quillotron-host: --rate takes a whole number from 8000 to 384000, not '44100.9'\n", "editor"),
        (["editor", "--headless", "--block", "0"], {}, 2,
         "quillotron-host: --block takes a whole number from 1 to 8192, not '0'\n", "editor"),
        # A number is a whole decimal word, as in a script: no hexadecimal, no blank.
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--rate", "0xBB80"], {}, 2,
         "quillotron-host: --rate takes a whole number from 8000 to 384000, not '0xBB80'\n", "render"),
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--block", " 0x200"], {}, 2,
         "quillotron-host: --block takes a whole number from 1 to 8192, not ' 0x200'\n", "render"),
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--block", "512 "], {}, 2,
         "quillotron-host: --block takes a whole number from 1 to 8192, not '512 '\n", "render"),
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--tail", "0x1p1"], {}, 2,
         "quillotron-host: --tail takes a number from 0 to 600, not '0x1p1'\n", "render"),
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--seed", "0x10"], {}, 2,
         "quillotron-host: --seed takes a whole number from 0 to 4294967295, not '0x10'\n", "render"),
        (["editor", "--headless", "--scale", "infinity"], {}, 2,
         "quillotron-host: --scale takes a number from 0.25 to 4, not 'infinity'\n", "editor"),
        (["state", "save", "{tmp}/s.txt", "--set", " 3=0.5"], {}, 2,
         "quillotron-host: --set takes INDEX=VALUE, not ' 3=0.5'\n", "state"),
        (["state", "save", "{tmp}/s.txt", "--set", "3=0x1p-1"], {}, 2,
         "quillotron-host: --set takes INDEX=VALUE, not '3=0x1p-1'\n", "state"),
        # What is valid stays valid: decimal fractions and exponents, a plus sign.
        (["state", "save", "{tmp}/s.txt", "--set", "+3=0.25", "--set", "4=5e-1", "--set", "14=7.0"],
         {}, 0, "state written", None),
        # A word the host refuses is quoted short, its control and non-UTF-8 bytes escaped.
        (["info", "--" + "x" * 3000], {}, 2,
         "quillotron-host: unknown option --" + "x" * 38 + "... for info\n", "info"),
        (["frobnicate\x1b[2J"], {}, 2, "quillotron-host: unknown command 'frobnicate\\x1B[2J'\n", ""),
        (["info", "extra\x1b]0;title\x07"], {}, 2,
         "quillotron-host: unexpected argument 'extra\\x1B]0;title\\x07' for info\n", "info"),
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--rate", "4\udcff\udcfe"], {}, 2,
         "quillotron-host: --rate takes a whole number from 8000 to 384000, not '4\\xFF\\xFE'\n",
         "render"),
        (["info", "--entry", "é" + "y" * 3000], {}, 2, "quillotron-host: --entry takes 'factory' or "
         "'component', not '\\xC3\\xA9" + "y" * 32 + "...'\n", "info"),
        (["state", "save", "{tmp}/s.txt"], {"QUILLOTRON_RENDER_PATH": "\x1b[31mred"}, 0,
         "quillotron-host: QUILLOTRON_RENDER_PATH takes plain, avx2 or avx512, not '\\x1B[31mred'",
         None),
        (["info", "--entry", "both"], {}, 2,
         "quillotron-host: --entry takes 'factory' or 'component', not 'both'\n", "info"),
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--set", "3"], {}, 2,
         "quillotron-host: --set takes INDEX=VALUE, not '3'\n", "render"),
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--rate"], {}, 2,
         "quillotron-host: option --rate needs a value\n", "render"),
        (["render", "--midi", DEMO], {}, 2, "quillotron-host: render needs --out\n", "render"),
        (["render"], {}, 2, "quillotron-host: render needs --midi and --out\n", "render"),
        # A parameter the plug-in does not have, named with the range it has.
        (["render", "--midi", DEMO, "--out", "{tmp}/x.wav", "--set", "999=1"], {}, 1,
         "quillotron-host: no parameter 999 (0 to %d" % (PARAM_COUNT - 1), None),
        (["state", "save", "{tmp}/s.txt", "--set", "999=1"], {}, 1,
         "quillotron-host: no parameter 999 (0 to %d" % (PARAM_COUNT - 1), None),
        # Files: the reason, as render gives it.
        (["state", "save", "{tmp}/nodir/s.txt"], {}, 1,
         "quillotron-host: cannot write {tmp}/nodir/s.txt: No such file or directory\n", None),
        (["editor", "--headless", "--log", "{tmp}/nodir/log.jsonl"], {}, 1,
         "quillotron-host: cannot write {tmp}/nodir/log.jsonl: No such file or directory\n", None),
        (["render", "--midi", DEMO, "--out", "{tmp}"], {}, 1,
         "quillotron-host: cannot write {tmp}: Is a directory\n", None),
        (["editor", "--headless", "--out", "{tmp}/"], {}, 1,
         "quillotron-host: cannot write {tmp}/: Is a directory\n", None),
        # The environment: a render path the instrument would ignore silently.
        (["state", "save", "{tmp}/s.txt"], {"QUILLOTRON_RENDER_PATH": "bogus"}, 0,
         "quillotron-host: QUILLOTRON_RENDER_PATH takes plain, avx2 or avx512, not 'bogus'; the "
         "instrument renders on ", None),
        (["state", "save", "{tmp}/s.txt"], {"QUILLOTRON_RENDER_PATH": "plain"}, 0, "state written", None),
        # Versions: the host's, then the plug-in's by its own name.
        (["--version"], {}, 0, "quillotron-host 1.0.0\nQuillotron 1.0.0 (aumu Qlot Fwkt)\n", None),
        (["--version", "--plugin", EFFECT], {}, 0, "quillotron-host 1.0.0\nTestEffect 2.1.3 (aufx Tfx1 Fwkt)\n",
         None),
    ]

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def test_each_command_line_gives_its_status_and_message(self):
        for args, env, status, start, usage in self.CASES:
            args = [a.format(tmp=self.tmp) for a in args]
            start = start.format(tmp=self.tmp)
            with self.subTest(args=args, env=env):
                r = subprocess.run([HOST, *args], capture_output=True, text=True, timeout=300,
                                   env={**os.environ, "QUILLOTRON_RENDER_PATH": "", **env})
                self.assertEqual(r.returncode, status, r.stderr)
                if start.startswith("quillotron-host:"):
                    self.assertTrue(r.stderr.startswith(start), r.stderr)
                else:
                    self.assertTrue(r.stdout.startswith(start), r.stdout)
                    self.assertEqual(r.stderr, "")
                if usage is not None:
                    expected = run(usage, "--help") if usage else run("--help")
                    self.assertEqual(r.stderr.split("\n", 1)[1], expected.stdout)
                else:
                    self.assertNotIn("usage:", r.stderr)
        self.assertFalse(os.path.exists(self.path("x.wav")))
        self.assertFalse(os.path.exists(self.path("a.wav")))

    def test_every_option_a_command_takes_is_in_its_help_and_no_other(self):
        listed = {command: set(help_options(command)) for command in COMMANDS}
        every = set().union(*listed.values())
        self.assertLessEqual({"--rate", "--block", "--tail", "--entry", "--headless"}, every)
        for command in COMMANDS:
            before = ["save", os.path.join(self.tmp, "s.txt")] if command == "state" else []
            for option in sorted(every - {"--help"}):
                with self.subTest(command=command, option=option):
                    # An option the command takes is followed by a stray one, so nothing runs.
                    r = run(command, *before, option, "1", "--zz")
                    self.assertEqual(r.returncode, 2, r.stderr)
                    refused = "does not take " + option in r.stderr.splitlines()[0]
                    self.assertEqual(not refused, option in listed[command], r.stderr)
        self.assertIn("--entry", listed["state"])

    def test_help_lists_the_commands_and_each_options_default(self):
        text = run("--help").stdout
        for command in COMMANDS:
            self.assertRegex(text, r"\n  %s +\w.+\n" % command)
        self.assertIn("--version", text)
        lines = help_options("render")
        for option, default in (("--rate", "default 48000"), ("--block", "default 512"),
                                ("--tail", "default 2"), ("--entry", "default factory"),
                                ("--plugin", "default " + INSTRUMENT)):
            self.assertIn(default, lines[option])
        # The plug-in it loads when none is named: the one it found beside it, by its path.
        self.assertIn("by default\nthe one beside this host: %s\n" % INSTRUMENT, text)
        self.assertIn("`info`", lines["--set"])  # where an INDEX comes from
        self.assertIn("required", lines["--midi"])
        self.assertRegex(help_options("editor")["--scale"], r"default 1\)")

    def test_info_names_the_plugin_as_its_component_does_and_gives_the_path_apart(self):
        copy = os.path.join(self.tmp, "qc_copy")
        shutil.copytree(INSTRUMENT, copy)
        r = run("info", "--plugin", copy)
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual(lines[0], "plugin: Quillotron (aumu Qlot Fwkt), version 1.0.0")
        self.assertEqual(lines[1], "module: " + os.path.join(copy, "Contents", "MacOS", "Quillotron"))
        # A bare name is the file in the current folder, not a library the loader's search finds.
        here = subprocess.run([HOST, "info", "--plugin", "Quillotron"], capture_output=True,
                              text=True, timeout=300, cwd=os.path.join(copy, "Contents", "MacOS"))
        self.assertEqual(here.returncode, 0, here.stderr)
        self.assertEqual(here.stdout.splitlines()[:2], [lines[0], "module: Quillotron"])
        missing = subprocess.run([HOST, "info", "--plugin", "libc.so.6"], capture_output=True,
                                 text=True, timeout=300, cwd=self.tmp)
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stderr, "quillotron-host: cannot load plug-in module libc.so.6: "
                         "cannot open shared object file: No such file or directory\n")

    def test_a_shot_is_a_compressed_png_of_the_whole_editor(self):
        script, shot = self.path("wait.txt"), self.path("editor.png")
        with open(script, "w") as f:
            f.write("wait 100\n")
        r = run("editor", "--headless", "--plugin", INSTRUMENT, "--script", script, "--shot", shot)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(shot, "rb") as f:
            data = f.read()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", data[16:24])
        self.assertEqual((width, height), (928, 683))
        idat, pos = b"", 8
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            idat += data[pos + 8:pos + 8 + length] if kind == b"IDAT" else b""
            pos += 12 + length
        self.assertEqual(len(zlib.decompress(idat)), height * (1 + 4 * width))
        # Stored blocks took 2.5 MB for this frame; deflate takes a small part of that.
        self.assertLess(len(data), 500 * 1024)
        r = run("editor", "--headless", "--plugin", INSTRUMENT, "--script", script,
                "--shot", self.path("nodir", "x.png"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("cannot write %s: No such file or directory" % self.path("nodir", "x.png"), r.stderr)

    def path(self, *names):
        return os.path.join(self.tmp, *names)


def long_midi(path, hours):
    """A Standard MIDI File of one note held for the given hours (a render of it lasts minutes)."""
    def vlq(n):
        out = [n & 0x7F]
        while n > 0x7F:
            n >>= 7
            out.append(0x80 | (n & 0x7F))
        return bytes(reversed(out))
    ticks = int(hours * 3600 * 2 * 480)  # 120 beats a minute, 480 ticks a beat
    track = b"\x00\x90\x3c\x64" + vlq(ticks) + b"\x80\x3c\x00" + b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" +
                struct.pack(">I", len(track)) + track)


class RenderOutputs(unittest.TestCase):
    """What render leaves at --out when it is interrupted or fails, and an --out that names an
    input."""

    EARLIER = b"an earlier render the user keeps"

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name
        self.out_dir = os.path.join(self.tmp, "out")
        os.mkdir(self.out_dir)
        self.out = os.path.join(self.out_dir, "song.wav")
        with open(self.out, "wb") as f:
            f.write(self.EARLIER)

    def tearDown(self):
        self.dir.cleanup()

    def assert_earlier_file_alone(self):
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), self.EARLIER, "the earlier file changed")
        self.assertEqual(os.listdir(self.out_dir), ["song.wav"], "a temporary file remains")

    def test_an_interrupted_render_leaves_the_earlier_file(self):
        midi = os.path.join(self.tmp, "long.mid")
        long_midi(midi, 2)
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sig.name):
                p = subprocess.Popen([HOST, "render", "--midi", midi, "--out", self.out,
                                      "--rate", "8000"], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
                try:
                    wait_for_recording(p, self.out_dir)  # its unfinished file has grown
                    self.assertIsNone(p.poll(), "the render ended before it was interrupted")
                    p.send_signal(sig)
                    _, err = p.communicate(timeout=60)
                finally:
                    p.kill()
                    p.wait()
                self.assertEqual(p.returncode, status, err)
                self.assertIn("interrupted", err)
                self.assert_earlier_file_alone()

    def test_a_failed_write_leaves_the_earlier_file(self):
        def small_files():
            # The file may grow to 256 KiB. SIGXFSZ stays at its default, as a user's shell has it:
            # the host itself makes a write past the limit fail instead of ending the process.
            resource.setrlimit(resource.RLIMIT_FSIZE, (256 * 1024, resource.RLIM_INFINITY))
        r = subprocess.run([HOST, "render", "--midi", DEMO, "--out", self.out], capture_output=True,
                           text=True, timeout=300, preexec_fn=small_files)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("quillotron-host: cannot write %s: File too large\n" % self.out, r.stderr)
        self.assert_earlier_file_alone()

    def test_an_output_that_is_an_input_is_refused_before_anything_is_written(self):
        with open(DEMO, "rb") as f:
            song = f.read()
        midi = os.path.join(self.tmp, "song.mid")
        state = os.path.join(self.tmp, "state.txt")
        os.symlink(midi, os.path.join(self.tmp, "link.mid"))
        cases = [
            # --out, the other options, the option it names
            (midi, ["--midi", midi], "--midi"),
            (os.path.join(self.tmp, "out", "..", "song.mid"), ["--midi", midi], "--midi"),
            (os.path.join(self.tmp, "link.mid"), ["--midi", midi], "--midi"),
            (state, ["--midi", midi, "--state", state], "--state"),
        ]
        for out, options, named in cases:
            with self.subTest(out=out, named=named):
                with open(midi, "wb") as f:
                    f.write(song)
                self.assertEqual(run("state", "save", state).returncode, 0)
                r = run("render", "--out", out, *options)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(named, r.stderr)
                with open(midi, "rb") as f:
                    self.assertEqual(f.read(), song, "the MIDI file changed")
                self.assertTrue(open(state).read().startswith("quillotron-state 1\n"))
                self.assertEqual(sorted(os.listdir(self.tmp)),
                                 ["link.mid", "out", "song.mid", "state.txt"])

    def test_no_output_replaces_the_plugin_the_run_loads(self):
        plugin = os.path.join(self.tmp, "Copy.component")
        shutil.copytree(INSTRUMENT, plugin)
        module = os.path.join(plugin, "Contents", "MacOS", "Quillotron")
        resource = os.path.join(plugin, "Contents", "Resources", "Roboto-Regular.ttf")
        with open(module, "rb") as f:
            module_bytes = f.read()
        cases = [
            # the command line, who refuses and the path it names
            (["render", "--midi", DEMO, "--plugin", plugin, "--out", module], "--out " + module),
            (["render", "--midi", DEMO, "--plugin", module, "--out", resource], "--out " + resource),
            (["render", "--midi", DEMO, "--plugin", plugin, "--out",
              os.path.join(plugin, "Contents", "new.wav")],
             "--out " + os.path.join(plugin, "Contents", "new.wav")),
            (["state", "save", module, "--plugin", plugin], "state save " + module),
        ]
        for args, names in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertEqual(r.stderr, "quillotron-host: %s is in the folder %s that --plugin "
                                           "loads; it would be overwritten\n" % (names, plugin))
                with open(module, "rb") as f:
                    self.assertTrue(f.read() == module_bytes, "the module changed")
                self.assertFalse(os.path.exists(os.path.join(plugin, "Contents", "new.wav")))
        self.assertEqual(run("info", "--plugin", plugin).returncode, 0)

    def test_no_output_is_another_name_of_a_file_the_plugin_loads(self):
        plugin = os.path.join(self.tmp, "Copy.component")
        shutil.copytree(INSTRUMENT, plugin)
        module = os.path.join(plugin, "Contents", "MacOS", "Quillotron")
        plist = os.path.join(plugin, "Contents", "Info.plist")
        # Hard links outside the bundle: other names of the module and of its property list.
        mod, png = os.path.join(self.tmp, "mod.wav"), os.path.join(self.tmp, "plist.png")
        os.link(module, mod)
        os.link(plist, png)
        loaded = {path: open(path, "rb").read() for path in (module, plist)}
        script = os.path.join(self.tmp, "script.txt")
        with open(script, "w") as f:
            f.write("wait 5\nshot %s\nparams %s\nstate %s\n" % (
                os.path.join(self.tmp, "new.png"), os.path.join(self.tmp, "new.json"), png))
        module_is = "is the module %s that --plugin loads; it would be overwritten\n" % module
        plist_is = "is the file %s that --plugin loads; it would be overwritten\n" % plist
        editor = ["editor", "--headless", "--plugin", plugin]
        cases = [
            # the command line, what the message says
            (["render", "--midi", DEMO, "--plugin", plugin, "--out", mod], "--out %s %s" % (mod, module_is)),
            (["render", "--midi", DEMO, "--plugin", module, "--out", png], "--out %s %s" % (png, plist_is)),
            (["state", "save", mod, "--plugin", plugin], "state save %s %s" % (mod, module_is)),
            (editor + ["--out", mod], "--out %s %s" % (mod, module_is)),
            (editor + ["--shot", png], "--shot %s %s" % (png, plist_is)),
            (editor + ["--log", mod], "--log %s %s" % (mod, module_is)),
            (editor + ["--script", script], "%s:4: state %s %s" % (script, png, plist_is)),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertEqual(r.stderr, "quillotron-host: " + message)
                for path, data in loaded.items():
                    with open(path, "rb") as f:
                        self.assertTrue(f.read() == data, path + " changed")
                self.assert_earlier_file_alone()
        self.assertEqual(run("info", "--plugin", plugin).returncode, 0)


class PathsInMessages(unittest.TestCase):
    """A path a message prints reaches the terminal escaped: an escape sequence or a byte that is
    not UTF-8 in a file name shows as \\xNN, whole."""

    NAME = "n\x1b[31m\udcff"   # ESC and the byte 0xFF, passed to the host as they are
    SHOWN = "n\\x1B[31m\\xFF"

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def named(self, suffix, data=None):
        """A path in the test's folder whose name holds ESC and 0xFF, written if data is given."""
        path = os.path.join(self.tmp, self.NAME + suffix)
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        return path

    def shown(self, suffix):
        """That path as a message prints it."""
        return os.path.join(self.tmp, self.SHOWN + suffix)

    def check(self, cases, host=HOST):
        """Each case: the command line, its exit status, the stream and what it shows there."""
        for args, status, stream, text in cases:
            with self.subTest(args=args):
                r = subprocess.run([host, *args], capture_output=True, timeout=300)
                out = r.stdout.decode("utf-8", "surrogateescape")
                err = r.stderr.decode("utf-8", "surrogateescape")
                self.assertEqual(r.returncode, status, err)
                self.assertIn(text, out if stream == "out" else err)
                self.assertNotIn("\x1b", out + err)
                self.assertNotIn("\udcff", out + err)

    def test_messages_escape_the_paths_they_print(self):
        named, shown = self.named, self.shown
        with open(DEMO, "rb") as f:
            song = named(".mid", f.read())
        bad_midi = named(".bad.mid", b"MThd\x00\x00\x00\x06\x00\x00")
        bad_state = named(".txt", b"not a state\n")
        script = named(".script", b"frobnicate\n")
        bundle = named(".component")
        os.symlink(INSTRUMENT, bundle)
        empty_bundle = named(".empty.component")
        os.mkdir(empty_bundle)
        os.mkdir(named(".dir"))
        x = os.path.join(self.tmp, "x.wav")
        editor = ["editor", "--headless", "--plugin", INSTRUMENT]
        self.check([
            (["render", "--midi", bad_midi, "--out", x], 1, "err", shown(".bad.mid") + ": header"),
            (["render", "--midi", DEMO, "--out", x, "--state", bad_state], 1, "err",
             shown(".txt") + " is not a state file"),
            (["render", "--midi", DEMO, "--out", named(".dir")], 1, "err",
             "cannot write %s: Is a directory" % shown(".dir")),
            (["render", "--midi", song, "--out", song], 2, "err",
             "--out %s is the file --midi %s reads" % (shown(".mid"), shown(".mid"))),
            (["render", "--midi", DEMO, "--out", named(".wav"), "--tail", "0"], 0, "out",
             shown(".wav") + ": "),
            (["state", "save", named(".state")], 0, "out", "state written to " + shown(".state")),
            (["info", "--plugin", bundle], 0, "out",
             "module: " + shown(".component") + "/Contents/MacOS/Quillotron\n"),
            (["info", "--plugin", empty_bundle], 1, "err",
             "quillotron-host: plug-in bundle %s holds no module (looked for Contents/MacOS/%s)\n"
             % (shown(".empty.component"), self.SHOWN + ".empty")),
            (editor + ["--script", script], 1, "err", shown(".script") + ":1: "),
            (editor + ["--out", named(".rec.wav")], 0, "err",
             "nothing was recorded; no file was written at " + shown(".rec.wav")),
        ])
        # The help names the plug-in a host looks for beside itself: a host in such a folder.
        host = os.path.join(named(".host"), "host", "quillotron-host")
        os.makedirs(os.path.dirname(host))
        shutil.copy(HOST, host)
        self.check([(["--help"], 0, "out", shown(".host") + "/"),
                    (["info", "--help"], 0, "out", shown(".host") + "/")], host)

    def test_text_from_outside_the_host_is_escaped_and_a_path_named_once(self):
        named, shown = self.named, self.shown
        twice = named(".twice.txt", b"quillotron-state 1\n\x1b[2Jkey 1\n\x1b[2Jkey 2\n")
        # Whole lines: the loader's text follows the path it names once.
        self.check([
            (["info", "--plugin", named(".none")], 1, "err",
             "quillotron-host: cannot load plug-in module %s: cannot open shared object file: No "
             "such file or directory\n" % shown(".none")),
            (["render", "--midi", DEMO, "--out", os.path.join(self.tmp, "x.wav"), "--state", twice],
             1, "err", "quillotron-host: %s: '\\x1B[2Jkey' appears twice\n" % shown(".twice.txt")),
        ])

    def test_file_errors_escape_the_paths_they_print(self):
        named, shown = self.named, self.shown
        x = os.path.join(self.tmp, "x.wav")
        self.check([
            (["render", "--midi", named(".none.mid"), "--out", x], 1, "err",
             "cannot open %s: " % shown(".none.mid")),
            (["render", "--midi", DEMO, "--out", named("/x.wav")], 1, "err",
             "cannot write %s: " % shown("/x.wav")),
            (["state", "save", named("/s.txt")], 1, "err", "cannot write %s: " % shown("/s.txt")),
            (["editor", "--headless", "--log", named("/log.jsonl")], 1, "err",
             "cannot write %s: " % shown("/log.jsonl")),
        ])

if __name__ == "__main__":
    unittest.main()
