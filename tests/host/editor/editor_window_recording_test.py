#!/usr/bin/env python3
"""quillotron-host editor in a real window, on an X server of its own, records to --out: SIGINT,
SIGTERM and SIGHUP end it as a close of its window does (at once, even while a menu is open), and
a display that goes away ends it with status 1; either way the recording so far is a whole WAV file
and no temporary file remains. A recording that cannot be written ends it with status 1, the earlier
file kept."""

import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from recording import wait_for_recording, wav_frames

HOST = sys.argv.pop(1)
PLUGIN = sys.argv.pop(1)


@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
class EditorWindowRecording(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name
        self.out = os.path.join(self.tmp, "out.wav")
        # An X server of its own, so that killing it touches nothing else.
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                        "1280x1024x24", "-nolisten", "tcp"], pass_fds=(write,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.assertNotEqual(self.display, ":", "no X server of its own")

    def tearDown(self):
        self.server.kill()
        self.server.wait()
        self.dir.cleanup()

    def start_recording(self):
        """The editor in its window, once its recording has reached the (temporary) file."""
        env = dict(os.environ, DISPLAY=self.display, GSETTINGS_BACKEND="memory")
        env.pop("WAYLAND_DISPLAY", None)
        p = subprocess.Popen([HOST, "editor", "--plugin", PLUGIN, "--out", self.out], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if not wait_for_recording(p, self.tmp):
            p.kill()
            _, err = p.communicate()
            self.fail("the editor did not start recording: " + err)
        return p

    def finish(self, p, timeout=60):
        try:
            _, err = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail(f"still running {timeout} s later")
        finally:
            p.kill()
            p.wait()
        self.assertGreater(wav_frames(self.out), 0)
        self.assertEqual(os.listdir(self.tmp), ["out.wav"])
        return err

    def test_a_signal_closes_the_window_and_keeps_the_recording(self):
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(signal=sig.name):
                p = self.start_recording()
                p.send_signal(sig)
                err = self.finish(p)
                self.assertEqual(p.returncode, status, err)
                self.assertIn("interrupted", err)
                os.remove(self.out)

    def test_a_recording_that_cannot_be_written_closes_the_window_with_status_1(self):
        def small_files():
            # The file may grow to 256 KiB (under a second of audio), SIGXFSZ at its default.
            resource.setrlimit(resource.RLIMIT_FSIZE, (256 * 1024, resource.RLIM_INFINITY))
        with open(self.out, "wb") as f:
            f.write(b"earlier")
        env = dict(os.environ, DISPLAY=self.display, GSETTINGS_BACKEND="memory")
        env.pop("WAYLAND_DISPLAY", None)
        p = subprocess.Popen([HOST, "editor", "--plugin", PLUGIN, "--out", self.out], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             preexec_fn=small_files)
        try:
            _, err = p.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail("the window stayed open after its recording failed")
        finally:
            p.kill()
            p.wait()
        self.assertEqual(p.returncode, 1, err)
        self.assertIn("File too large", err)
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), b"earlier")
        self.assertEqual(os.listdir(self.tmp), ["out.wav"])

    def test_a_signal_dismisses_an_open_menu_and_ends_the_editor_at_once(self):
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sig.name):
                p = self.start_recording()
                self.open_voice_count_menu(p)
                p.send_signal(sig)
                err = self.finish(p, timeout=20)  # a menu nobody closes would hold it for ever
                self.assertEqual(p.returncode, status, err)
                self.assertIn("interrupted", err)
                os.remove(self.out)

    def open_voice_count_menu(self, p):
        """Clicks the voice count's caption and waits until its menu shows (a second window)."""
        def xdotool(*args):
            return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                                  capture_output=True, text=True, timeout=60).stdout.split()
        window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(p.pid))[0]
        xdotool("mousemove", "--window", window, "580", "195", "click", "1")
        deadline = time.monotonic() + 60
        while len(xdotool("search", "--onlyvisible", "--pid", str(p.pid))) < 2:
            self.assertLess(time.monotonic(), deadline, "the menu did not open")
            time.sleep(0.05)

    def test_a_display_that_goes_away_keeps_the_recording(self):
        p = self.start_recording()
        self.server.kill()
        err = self.finish(p)
        self.assertEqual(p.returncode, 1, err)
        self.assertIn("lost the connection to the display", err)


if __name__ == "__main__":
    unittest.main()
