#!/usr/bin/env python3
"""quillotron-host as a user runs it: render, info, state save and render --state, with the
errors a user meets (unreadable MIDI, a missing module, damaged or foreign state files)."""

import json
import os
import re
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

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
            (["--help"], "quillotron-host validate"),
            (["-h"], "quillotron-host render"),
            (["help"], "quillotron-host info"),
            (["render", "--help"], "quillotron-host render --midi"),
            (["render", "--midi", "x.mid", "-h"], "quillotron-host render --midi"),
            (["info", "--help"], "quillotron-host info"),
            (["state", "--help"], "quillotron-host state save"),
            (["state", "save", "--help"], "quillotron-host state save"),
            (["validate", "-h"], "quillotron-host validate"),
            (["--help"], "quillotron-host editor --headless"),
            (["editor", "--help"], "quillotron-host editor --headless"),
            (["editor", "--plugin", "-h"], "quillotron-host editor [--plugin PATH]"),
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
            (["render", "--midi", DEMO, "--out", self.path("x.wav"), "--set", "500=1"], "--set 500"),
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
        self.assertIn("Quillotron (aumu Qlot Fwkt), version 1.0.0", lines[0])
        self.assertIn("io: 0-2", lines[1])
        params = [json.loads(line) for line in lines if line.startswith("{")]
        self.assertEqual(len(params), 89)
        for p in params:
            for key in ("id", "name", "group", "unit", "min", "max", "default", "flags"):
                self.assertIn(key, p)
        self.assertEqual([p["id"] for p in params], list(range(89)))
        voices = params[14]
        self.assertEqual(voices["values"], [str(n) for n in range(1, 9)])
        self.assertEqual(params[20]["group"], "AMP")

        # The effect: value strings exactly where the flags announce them, a named custom unit.
        r = run("info", "--plugin", EFFECT)
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.strip().splitlines()
        self.assertIn("(aufx Tfx1 Fwkt), version 2.1.3", lines[0])
        self.assertIn("io: 1-1 2-2", lines[1])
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
                    # Under way once something new appears beside the file, or the file changes.
                    deadline = time.monotonic() + 60
                    while (os.listdir(self.out_dir) == ["song.wav"] and
                           os.path.getsize(self.out) == len(self.EARLIER) and
                           p.poll() is None and time.monotonic() < deadline):
                        time.sleep(0.01)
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
            # The file may grow to 256 KiB; writes past it fail (EFBIG with SIGXFSZ ignored).
            resource.setrlimit(resource.RLIMIT_FSIZE, (256 * 1024, resource.RLIM_INFINITY))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        r = subprocess.run([HOST, "render", "--midi", DEMO, "--out", self.out], capture_output=True,
                           text=True, timeout=300, preexec_fn=small_files)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(self.out, r.stderr)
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


if __name__ == "__main__":
    unittest.main()
