#!/usr/bin/env python3
"""What quillotron-host editor --headless leaves behind with the instrument's editor: its
recording stays a whole WAV file however the editor ends (a failing script, SIGINT, SIGTERM) and
costs no memory while it grows; a failing script still writes its log and what it drew; script
lines and options the editor cannot take, and outputs it cannot open, are refused before anything
runs or is written."""

import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from recording import wait_for_recording, wav_frames, wchan

HOST = sys.argv.pop(1)
PLUGIN = sys.argv.pop(1)
MIDI = sys.argv.pop(1)
MIDI_REFUSING_PLUGIN = sys.argv.pop(1)

PRESET_NEXT = (525, 201)  # the preset manager's ">" button: a preset whose meters move


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    except (OSError, StopIteration):
        return 0


def wait_until_writing(process, folder, script):
    """Waits up to a minute until the process holds a file open in FOLDER (its recording, under
    whatever name), the script it reads at its start aside; False when it ended first or the
    minute ran out."""
    deadline = time.monotonic() + 60
    fds = f"/proc/{process.pid}/fd"
    while process.poll() is None and time.monotonic() < deadline:
        try:
            if any(t.startswith(folder + "/") and t != script
                   for t in (os.readlink(os.path.join(fds, fd)) for fd in os.listdir(fds))):
                return True
        except OSError:
            pass  # a descriptor closed meanwhile
        time.sleep(0.02)
    return False


class EditorOutputs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)

    def script(self, text):
        path = self.path("script.txt")
        with open(path, "wb") as f:
            f.write(text.encode("latin-1"))
        return path

    def editor(self, *args):
        """The headless editor of the instrument, or of the plug-in args name."""
        plugin = [] if "--plugin" in args else ["--plugin", PLUGIN]
        return [HOST, "editor", "--headless", *plugin, *args]

    def test_memory_stays_flat_however_long_the_editor_is_open(self):
        # The demo plays again and again with a preset whose meters move, so the unit renders into
        # --out and the editor presents frames all along (small ones, at backing scale 0.25).
        x, y = PRESET_NEXT
        peak = {}
        limit_kb = None
        for seconds in (10, 120):
            script = self.script(f"wait 20\nmove {x} {y}\ndown {x} {y} clicks=1\nup {x} {y}\n"
                                 f"move 618 50\nwait {seconds * 1000}\n")
            p = subprocess.Popen(self.editor("--scale", "0.25", "--script", script, "--midi", MIDI,
                                             "--loop", "--out", self.path("out.wav")))
            # A host that keeps what it records grows by gigabytes: stop it well before.
            grew = False
            while True:
                pid, status, usage = os.wait4(p.pid, os.WNOHANG)
                if pid:
                    break
                if limit_kb and not grew and rss_kb(p.pid) > limit_kb:
                    grew = True
                    p.kill()
                time.sleep(0.05)
            p.returncode = os.waitstatus_to_exitcode(status)
            self.assertFalse(grew, f"memory passed {limit_kb} kB in {seconds} s")
            self.assertEqual(p.returncode, 0)
            peak[seconds] = usage.ru_maxrss  # kilobytes
            limit_kb = peak[seconds] + 256 * 1024
            self.assertGreaterEqual(wav_frames(self.path("out.wav")), seconds * 48000)
        self.assertLess(peak[120] - peak[10], 8 * 1024, peak)

    def test_an_interrupt_ends_the_editor_with_its_recording_whole(self):
        out, log, shot = self.path("out.wav"), self.path("log.jsonl"), self.path("shot.png")
        script = self.script("wait 20\nwait 10000000\n")  # hours of virtual time
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sig.name):
                for name in (out, log, shot):
                    if os.path.exists(name):
                        os.remove(name)
                p = subprocess.Popen(self.editor("--script", script, "--rate", "8000", "--out", out,
                                                 "--log", log, "--shot", shot),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    wait_for_recording(p, self.tmp)
                    self.assertIsNone(p.poll(), "the editor ended before it was interrupted")
                    p.send_signal(sig)
                    _, err = p.communicate(timeout=60)
                finally:
                    p.kill()
                    p.wait()
                self.assertEqual(p.returncode, status, err)
                self.assertIn("interrupted", err)
                self.assertGreater(wav_frames(out), 0)
                self.assertTrue(os.path.getsize(log) > 0 and os.path.exists(shot))
                self.assertEqual(sorted(os.listdir(self.tmp)),
                                 ["log.jsonl", "out.wav", "script.txt", "shot.png"])

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full to fail a write")
    def test_a_failing_script_writes_what_there_is(self):
        # /dev/full opens as any output does, then fails the line's write.
        script = self.path("script.txt")
        cannot = f"{script}:2: cannot write /dev/full: No space left on device\n"
        cases = [
            # script, its error (the script, the line, what and why), whether a frame was
            # presented, milliseconds rendered
            ("wait 100\nstate /dev/full\nwait 100\n", cannot, True, 100),
            ("wait 100\nparams /dev/full\nwait 100\n", cannot, True, 100),
            ("wait 100\nshot /dev/full\nwait 100\n", cannot, True, 100),
            ("wait 50\nmenu 0\nwait 50\n",
             f"{script}:2: no menu or text field took the answer queued here\n", True, 100),
        ]
        out, log, shot = self.path("out.wav"), self.path("log.jsonl"), self.path("shot.png")
        for text, message, drawn, ms in cases:
            with self.subTest(script=text):
                for name in (out, log, shot):
                    if os.path.exists(name):
                        os.remove(name)
                r = subprocess.run(self.editor("--script", self.script(text), "--out", out,
                                               "--log", log, "--shot", shot),
                                   capture_output=True, text=True, timeout=300)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn("quillotron-host: " + message, r.stderr)
                # The audio up to the failing line, block by block (512 frames at 48 kHz).
                self.assertAlmostEqual(wav_frames(out), ms * 48, delta=512)
                with open(log) as f:
                    frames = [line for line in f if '"kind":"frame"' in line]
                self.assertEqual(bool(frames), drawn)
                self.assertEqual(os.path.exists(shot), drawn)

    def test_an_output_that_cannot_be_opened_fails_the_run_before_it_starts(self):
        # Every output is opened before the script's first line: one that cannot be fails the
        # run there, and those opened before it (the recording, kept.json) are given up, their
        # earlier files as they were. A script that fails at a line gives up the files of the
        # lines it did not reach in the same way.
        earlier = b"an earlier file the user keeps"
        out, kept, shot = self.path("out.wav"), self.path("kept.json"), self.path("shot.png")
        missing, script = self.path("missing/x"), self.path("script.txt")
        cannot = f"quillotron-host: cannot write {missing}: No such file or directory\n"
        cases = [
            # what cannot be opened, options, script, standard error
            ("--shot", ["--shot", missing], "wait 100\nparams {kept}\nwait 100\n", cannot),
            ("--log", ["--log", missing], "wait 100\nparams {kept}\nwait 100\n", cannot),
            ("a script's shot", [], "wait 100\nparams {kept}\nshot {missing}\n", cannot),
            ("a script's params", [], "wait 100\nparams {kept}\nparams {missing}\n", cannot),
            ("a script's state", [], "wait 100\nparams {kept}\nstate {missing}\n", cannot),
            ("none: the script fails first", [], "shot {shot}\nwait 100\nparams {kept}\n",
             f"quillotron-host: {script}:1: no frame has been presented yet (a wait lets the "
             f"editor draw)\nquillotron-host: nothing was recorded; {out} was left as it was\n"),
        ]
        for what, options, text, message in cases:
            with self.subTest(what):
                for name in (out, kept):
                    with open(name, "wb") as f:
                        f.write(earlier)
                r = subprocess.run(self.editor(*options, "--out", out, "--script", self.script(
                    text.format(kept=kept, missing=missing, shot=shot))),
                                   capture_output=True, text=True, timeout=300)
                self.assertEqual(r.returncode, 1, r.stderr)
                # The host's own lines: under LeakSanitizer a run that loaded fonts also has the
                # suppressions it used reported after them.
                said = "".join(line for line in r.stderr.splitlines(True)
                               if line.startswith("quillotron-host: "))
                self.assertEqual(said, message)
                for name in (out, kept):
                    with open(name, "rb") as f:
                        self.assertEqual(f.read(), earlier, f"{name} changed")
                self.assertEqual(sorted(os.listdir(self.tmp)),
                                 ["kept.json", "out.wav", "script.txt"])

    def test_a_script_may_write_more_files_than_the_soft_descriptor_limit(self):
        # All of them are open from the start; the host raises the soft limit to hold them.
        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE,
                               (64, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
        os.mkdir(self.path("shots"))
        shots = "".join(f"shot {self.path('shots')}/{i}.png\n" for i in range(100))
        r = subprocess.run(self.editor("--scale", "0.25", "--script", self.script(
            "wait 20\n" + shots)), capture_output=True, text=True, timeout=300,
                           preexec_fn=few_descriptors)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(os.listdir(self.path("shots"))), 100)

    def test_an_interrupt_ends_an_output_open_that_waits_for_a_reader(self):
        # Each output is opened at the start, a FIFO's open waiting there for its reader; a signal
        # ends the wait and the run, which writes nothing.
        earlier = b"an earlier recording the user keeps"
        out, fifo = self.path("out.wav"), self.path("fifo")
        os.mkfifo(fifo)
        cases = [
            # what waits, options, script
            ("--shot", ["--shot", fifo], "wait 100\n"),
            ("--log", ["--log", fifo], "wait 100\n"),
            ("a script's params", [], f"wait 100\nparams {fifo}\n"),
        ]
        for what, options, text in cases:
            with self.subTest(what):
                with open(out, "wb") as f:
                    f.write(earlier)
                p = subprocess.Popen(self.editor(*options, "--out", out, "--script",
                                                 self.script(text)),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    deadline = time.monotonic() + 60
                    while wchan(p) != "wait_for_partner":
                        self.assertIsNone(p.poll(), "the editor ended before the FIFO's open")
                        self.assertLess(time.monotonic(), deadline, "no FIFO open in a minute")
                        time.sleep(0.02)
                    p.send_signal(signal.SIGINT)
                    _, err = p.communicate(timeout=60)
                finally:
                    p.kill()
                    p.wait()
                self.assertEqual(p.returncode, 130, err)
                self.assertEqual(err, "quillotron-host: interrupted\n")
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), earlier)
                self.assertEqual(sorted(os.listdir(self.tmp)), ["fifo", "out.wav", "script.txt"])

    def test_what_the_editor_cannot_take_is_refused_before_anything_runs(self):
        cases = [
            # options, script, exit status, message
            ([], "wait 20\nresize 100000 100000\n", 1,
             "script.txt:2: resize 100000 x 100000 is outside the sizes the editor takes "
             "(464 x 341 to 1856 x 1366)"),
            ([], "resize 5000 5000\n", 1, "script.txt:1: resize 5000 x 5000 is outside"),
            ([], "resize 463 683\n", 1, "script.txt:1: resize 463 x 683 is outside"),
            ([], "wait 20\nscale 100\n", 1,
             "script.txt:2: scale 100 is outside the backing scales an editor takes (0.25 to 4)"),
            ([], "scale 0.01\n", 1, "script.txt:1: scale 0.01 is outside"),
            (["--scale", "100"], "", 2, "--scale"),
            (["--scale", "0.01"], "", 2,
             "--scale takes a number from 0.25 to 4, not '0.01'"),
            ([], "wait 1e9\n", 1, "script.txt:1: wait 1e+09 ms is longer than the 24 hours"),
            ([], "wait 5\nwait 1e300\n", 1, "script.txt:2: wait 1e+300 ms is longer than"),
            ([], "wait 43200000\nwait 43200001\n", 1, "script.txt:2: the script's waits add up"),
            ([], "\f\nwait 5\n\v\nfrobnicate\n", 1, "script.txt:4: unknown command 'frobnicate'"),
            ([], "move 1\0002 3\n", 1, "script.txt:1: '1\\x002' is not a number"),
            ([], "menu 0x2\n", 1, "script.txt:1: '0x2' is no menu item"),
            ([], "menu 1/\n", 1, "script.txt:1: '1/' is no menu item"),
        ]
        out, log = self.path("out.wav"), self.path("log.jsonl")
        for options, text, status, message in cases:
            with self.subTest(options=options, script=text):
                r = subprocess.run(self.editor(*options, "--script", self.script(text), "--out",
                                               out, "--log", log),
                                   capture_output=True, text=True, timeout=60)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(message, r.stderr)
                if status == 1:  # the script was refused, not the command line
                    self.assertIn("nothing was recorded; no file was written at " + out, r.stderr)
                self.assertEqual(os.listdir(self.tmp), ["script.txt"])
        # The limits themselves are taken.
        r = subprocess.run(self.editor("--scale", "0.25", "--script", self.script(
            "resize 464 341\nresize 1856 1366\nscale 4\nscale 0.25\nwait 20\n")),
                           capture_output=True, text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_a_script_is_read_only_from_a_regular_file_of_at_most_4_mib(self):
        os.mkdir(self.path("folder"))
        os.mkfifo(self.path("fifo"))  # nobody writes to it
        with open(self.path("large.txt"), "w") as f:
            f.write("# a comment line no script needs this many of\n" * (100 * 1024))
        cases = [
            # the script, the message
            ("/dev/zero", "/dev/zero is not a regular file"),
            (self.path("folder"), self.path("folder") + " is not a regular file"),
            (self.path("fifo"), self.path("fifo") + " is not a regular file"),
            (self.path("large.txt"), self.path("large.txt") + " is larger than 4 MiB"),
            (self.path("none.txt"), "cannot open %s: No such file or directory" % self.path("none.txt")),
        ]
        for script, message in cases:
            with self.subTest(script=script):
                r = subprocess.run(self.editor("--script", script, "--out", self.path("out.wav"),
                                               "--log", self.path("log.jsonl")),
                                   capture_output=True, text=True, timeout=60)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertEqual(r.stderr, "quillotron-host: " + message + "\nquillotron-host: "
                                 "nothing was recorded; no file was written at " +
                                 self.path("out.wav") + "\n")
                self.assertEqual(sorted(os.listdir(self.tmp)), ["fifo", "folder", "large.txt"])

    def test_an_output_over_an_input_or_another_output_is_refused(self):
        with open(MIDI, "rb") as f:
            song = f.read()
        midi, state, out = self.path("song.mid"), self.path("state.txt"), self.path("new.wav")
        plugin = self.path("Copy.component")
        shutil.copytree(PLUGIN, plugin)
        module = os.path.join(plugin, "Contents", "MacOS", "Quillotron")
        with open(module, "rb") as f:
            module_bytes = f.read()
        again = os.path.join(self.tmp, ".", "new.wav")  # the same file, not written yet
        cases = [
            # options, script, who refuses and what it names
            (["--midi", midi, "--out", midi], "wait 5\n", "--out %s is the file --midi" % midi),
            (["--midi", midi, "--log", os.path.join(self.tmp, ".", "song.mid")], "",
             "--log %s/./song.mid is the file --midi" % self.tmp),
            (["--shot", "{script}"], "wait 5\n", "--shot {script} is the file --script"),
            (["--out", out, "--shot", again], "", f"--shot {again} is the file --out {out} writes"),
            (["--out", out, "--log", again], "", f"--log {again} is the file --out {out} writes"),
            (["--log", out], f"wait 5\nshot {again}\n",
             f"{{script}}:2: shot {again} is the file --log {out} writes"),
            ([], f"params {out}\nwait 5\nstate {again}\n",
             f"{{script}}:3: state {again} is the file {{script}}:1: params {out} writes"),
            (["--state", state], f"state {state}\n",
             f"{{script}}:1: state {state} is the file --state {state} reads"),
            ([], "shot {script}\n", "{script}:1: shot {script} is the file --script {script}"),
            (["--plugin", plugin, "--out", module], "",
             f"--out {module} is in the folder {plugin} that --plugin loads"),
            (["--plugin", module], f"wait 5\nshot {plugin}/Contents/Resources/x.png\n",
             f"{{script}}:2: shot {plugin}/Contents/Resources/x.png is in the folder {plugin} "
             "that --plugin loads"),
        ]
        self.assertEqual(subprocess.run([HOST, "state", "save", state]).returncode, 0)
        before = sorted(os.listdir(self.tmp)) + ["script.txt", "song.mid"]
        for options, text, message in cases:
            with self.subTest(options=options, script=text):
                with open(midi, "wb") as f:
                    f.write(song)
                script = self.script(text.format(script=self.path("script.txt")))
                options = [o.format(script=script) for o in options]
                r = subprocess.run(self.editor("--script", script, *options), capture_output=True,
                                   text=True, timeout=60)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertTrue(r.stderr.startswith("quillotron-host: " + message.format(
                    script=script)), r.stderr)
                self.assertRegex(r.stderr, "; (it would be overwritten|one would overwrite the "
                                           "other)\n$")
                with open(midi, "rb") as f:
                    self.assertEqual(f.read(), song)
                with open(module, "rb") as f:
                    self.assertTrue(f.read() == module_bytes, "the module changed")
                self.assertTrue(open(state).read().startswith("quillotron-state 1\n"))
                self.assertEqual(sorted(os.listdir(self.tmp)), sorted(before))

    def test_an_editor_that_records_nothing_keeps_the_earlier_file(self):
        earlier = b"an earlier recording the user keeps"
        out = self.path("out.wav")
        cases = [
            # the script, other options, whether it is interrupted, its exit status
            ("", [], False, 0),
            (f"shot {self.path('x.png')}\n", [], False, 1),  # no frame yet
            # Refused before its first line runs: an unknown command, a size the editor refuses.
            ("wait 5\nfrobnicate\n", [], False, 1),
            ("resize 5000 5000\n", [], False, 1),
            # Timing redraws renders nothing: interrupted at any moment, it has recorded nothing.
            ("", ["--scale", "0.25", "--measure-redraw", "200"], True, 130),
        ]
        for text, options, interrupted, status in cases:
            with self.subTest(script=text, options=options):
                with open(out, "wb") as f:
                    f.write(earlier)
                script = self.script(text)
                args = ["--script", script, *options]
                p = subprocess.Popen(self.editor(*args, "--out", out), stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
                try:
                    if interrupted:
                        self.assertTrue(wait_until_writing(p, self.tmp, script),
                                    "no recording began")
                        p.send_signal(signal.SIGINT)
                    _, err = p.communicate(timeout=300)
                finally:
                    p.kill()
                    p.wait()
                self.assertEqual(p.returncode, status, err)
                self.assertIn(f"nothing was recorded; {out} was left as it was", err)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), earlier)
                self.assertEqual(sorted(os.listdir(self.tmp)), sorted(["out.wav", "script.txt"]))

    def test_render_and_the_editor_say_how_many_midi_events_the_plugin_refused(self):
        # The two commands render blocks the same way; the editor test plug-in takes no MIDI.
        script = self.script("wait 60000\n")  # past the file's end
        common = ["--plugin", MIDI_REFUSING_PLUGIN, "--midi", MIDI]
        said = {}
        for command, args in (("render", ["render", "--tail", "1"]),
                              ("editor", ["editor", "--headless", "--script", script])):
            with self.subTest(command):
                r = subprocess.run([HOST, *args, *common, "--out", self.path(command + ".wav")], capture_output=True,
                                   text=True, timeout=300)
                self.assertEqual(r.returncode, 0, r.stderr)
                said[command] = [line for line in r.stderr.splitlines() if "refused" in line]
        self.assertRegex(said["render"][0], r"^quillotron-host: the plug-in refused (\d+) of the "
                                            r"\1 MIDI events it was sent$")
        self.assertEqual(said["editor"], said["render"])


if __name__ == "__main__":
    unittest.main()
