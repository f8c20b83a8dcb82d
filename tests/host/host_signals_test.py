#!/usr/bin/env python3
"""quillotron-host and the signals a shell, a terminal or an impatient user sends: each one that
ends a command leaves a whole recording or the earlier file and nothing hidden beside it, and ends
it promptly wherever it is (a blocked open, a long measurement); a second one ends the process at
once, still leaving nothing hidden; one the host was started with ignored stays ignored."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "editor"))
from recording import wait_for_recording, wav_frames, wchan  # noqa: E402

HOST = sys.argv.pop(1)
PLUGIN = sys.argv.pop(1)
MIDI = sys.argv.pop(1)

EARLIER = b"an earlier file the user keeps"


class Signals(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name
        self.out_dir = os.path.join(self.tmp, "out")
        os.mkdir(self.out_dir)
        self.out = os.path.join(self.out_dir, "out.wav")
        # A script that waits for hours of virtual time: the editor records until it is stopped.
        self.script = os.path.join(self.tmp, "script.txt")
        with open(self.script, "w") as f:
            f.write("wait 20\nwait 10000000\n")

    def tearDown(self):
        self.dir.cleanup()

    def command(self, kind, rate=384000):
        if kind == "render":  # ten minutes: seconds of work at 8 kHz, many more at the top rate
            return [HOST, "render", "--plugin", PLUGIN, "--midi", MIDI, "--tail", "600",
                    "--rate", str(rate), "--out", self.out]
        return [HOST, "editor", "--headless", "--plugin", PLUGIN, "--script", self.script,
                "--rate", "8000", "--out", self.out]

    def start(self, kind, rate=384000, **popen):
        """The command, once it is writing its output over an earlier file."""
        for name in os.listdir(self.out_dir):
            os.remove(os.path.join(self.out_dir, name))
        with open(self.out, "wb") as f:
            f.write(EARLIER)
        p = subprocess.Popen(self.command(kind, rate), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, **popen)
        if not wait_for_recording(p, self.out_dir):
            p.kill()
            _, err = p.communicate()
            self.fail(f"{kind} did not start writing: {err}")
        return p

    def wait_until(self, p, done, what):
        """Waits up to a minute until DONE() holds while P runs."""
        deadline = time.monotonic() + 60
        while not done():
            self.assertIsNone(p.poll(), f"the command ended before {what}")
            self.assertLess(time.monotonic(), deadline, f"no {what} within a minute")
            time.sleep(0.02)

    def finish(self, p, timeout=60):
        """Standard output and error of a command that must end within TIMEOUT seconds."""
        try:
            return p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail(f"still running {timeout} s after the signal")
        finally:
            p.kill()
            p.wait()

    def assert_output(self, kind, earlier_or_whole=False):
        """The render's earlier file or the editor's whole recording, and nothing beside it."""
        self.assertEqual(os.listdir(self.out_dir), ["out.wav"], "a hidden file remains")
        with open(self.out, "rb") as f:
            earlier = f.read() == EARLIER
        if kind == "render" or (earlier_or_whole and earlier):
            self.assertTrue(earlier, "the earlier file changed")
        else:
            self.assertGreater(wav_frames(self.out), 0)

    def test_a_terminal_that_closes_ends_a_command_as_sigterm_does(self):
        for kind in ("render", "editor"):
            with self.subTest(command=kind):
                p = self.start(kind)
                p.send_signal(signal.SIGHUP)
                _, err = self.finish(p)
                self.assertEqual(p.returncode, 129, err)
                self.assertIn("interrupted", err)
                self.assert_output(kind)

    def test_a_second_signal_ends_the_process_and_leaves_no_hidden_file(self):
        # The second one at various moments of the command's end (a signal sent while the same one
        # is pending is lost). The render's end takes well under a millisecond, the editor's more.
        for kind in ("render", "editor"):
            for delay in (0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05):
                with self.subTest(command=kind, delay=delay):
                    p = self.start(kind)
                    p.send_signal(signal.SIGINT)
                    time.sleep(delay)
                    if p.poll() is None:
                        p.send_signal(signal.SIGINT)
                    _, err = self.finish(p)
                    self.assertIn(p.returncode, (130, -signal.SIGINT), err)
                    self.assert_output(kind, earlier_or_whole=True)

    def test_an_interrupt_ends_an_open_that_waits_for_a_reader(self):
        fifo = os.path.join(self.out_dir, "fifo.wav")
        os.mkfifo(fifo)
        for kind in ("render", "editor"):
            with self.subTest(command=kind):
                command = self.command(kind)
                command[-1] = fifo
                p = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True)
                self.wait_until(p, lambda: wchan(p) == "wait_for_partner", "the FIFO's open")
                p.send_signal(signal.SIGINT)
                _, err = self.finish(p, timeout=10)
                self.assertEqual(p.returncode, 130, err)
                self.assertIn("interrupted", err)

    def test_a_long_measurement_ends_at_an_interrupt(self):
        ready = os.path.join(self.tmp, "ready.json")
        with open(self.script, "w") as f:
            f.write(f"wait 20\nparams {ready}\n")  # the last line before the measurement
        p = subprocess.Popen([HOST, "editor", "--headless", "--plugin", PLUGIN, "--script",
                              self.script, "--measure-redraw", "100000"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.wait_until(p, lambda: os.path.exists(ready), "the measurement")
        p.send_signal(signal.SIGINT)
        out, err = self.finish(p, timeout=30)
        self.assertEqual(p.returncode, 130, err)
        self.assertIn("interrupted", err)
        self.assertNotIn("full redraw", out)

    def test_signals_ignored_at_the_start_stay_ignored(self):
        ending = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)

        def ignore():
            for sig in ending:
                signal.signal(sig, signal.SIG_IGN)
        p = self.start("render", rate=8000, preexec_fn=ignore)
        for sig in ending:
            p.send_signal(sig)
        _, err = self.finish(p, timeout=300)
        self.assertEqual(p.returncode, 0, err)
        self.assertGreater(wav_frames(self.out), 600 * 8000)
        self.assertEqual(os.listdir(self.out_dir), ["out.wav"])


if __name__ == "__main__":
    unittest.main()
