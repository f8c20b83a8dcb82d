#!/usr/bin/env python3
"""Every file quillotron-host writes, whichever option or script line names it, is written the
one way --out is: whole or not at all, the earlier file kept on a failure; a path that names one
of the descriptors the host was started with (/dev/stdout, /dev/fd/N, bash's >(...)) is written
through it as the shell opened it, as cat writes: a pipe streams, > writes, >> appends; and no
text of the host's goes into an output."""

import json
import os
import resource
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "editor"))
from recording import wav_frames  # noqa: E402

HOST = sys.argv.pop(1)
PLUGIN = sys.argv.pop(1)
MIDI = sys.argv.pop(1)

EARLIER = b"an earlier file of 42 bytes the user keeps"
assert len(EARLIER) == 42


class Outputs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name
        self.out_dir = os.path.join(self.tmp, "out")
        os.mkdir(self.out_dir)
        self.script = os.path.join(self.tmp, "script.txt")

    def tearDown(self):
        self.dir.cleanup()

    def out(self, name):
        return os.path.join(self.out_dir, name)

    def render(self, out):
        return [HOST, "render", "--plugin", PLUGIN, "--midi", MIDI, "--rate", "8000", "--tail", "0",
                "--out", out]

    def editor(self, script):
        """The headless editor's command line, running SCRIPT."""
        with open(self.script, "w") as f:
            f.write(script)
        return [HOST, "editor", "--headless", "--plugin", PLUGIN, "--script", self.script]

    def shell(self, line):
        """Runs the shell's LINE in the output folder."""
        return subprocess.run(["bash", "-c", line], cwd=self.out_dir, capture_output=True,
                              timeout=300)

    def test_a_failed_write_keeps_the_earlier_file_of_every_output(self):
        # A file-size limit fails a write as a full disk does (SIGXFSZ stays at its default, as a
        # user's shell has it). Every output here is larger than the limit.
        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (64, resource.RLIM_INFINITY))
        editor = [HOST, "editor", "--headless", "--plugin", PLUGIN, "--script", self.script]
        cases = [
            # what writes the file, the command, its script
            ("--shot", editor + ["--shot", "{out}"], "wait 100\n"),
            ("--log", editor + ["--log", "{out}"], "wait 100\n"),
            ("the script's shot", editor, "wait 100\nshot {out}\n"),
            ("the script's params", editor, "params {out}\n"),
            ("the script's state", editor, "state {out}\n"),
            ("state save", [HOST, "state", "save", "{out}", "--plugin", PLUGIN], ""),
        ]
        for what, command, script in cases:
            with self.subTest(what):
                out = self.out("earlier.file")
                with open(out, "wb") as f:
                    f.write(EARLIER)
                with open(self.script, "w") as f:
                    f.write(script.format(out=out))
                r = subprocess.run([word.format(out=out) for word in command],
                                   capture_output=True, text=True, timeout=300,
                                   preexec_fn=small_files)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(out + ": File too large", r.stderr)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), EARLIER, "the earlier file changed")
                self.assertEqual(os.listdir(self.out_dir), ["earlier.file"])

    def test_state_save_opens_its_file_before_it_loads_the_plugin(self):
        # A path that cannot be written is refused first, whatever the plug-in would do.
        missing = self.out("missing/s.txt")
        r = subprocess.run([HOST, "state", "save", missing, "--plugin", self.out("none.component")],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertEqual(r.stderr,
                         f"quillotron-host: cannot write {missing}: No such file or directory\n")
        self.assertEqual(os.listdir(self.out_dir), [])

    def test_a_descriptor_is_written_as_the_shell_opened_it(self):
        def render(out):
            """The render command line with OUT as the shell's words."""
            words = " ".join(shlex.quote(word) for word in self.render("@OUT@"))
            return words.replace("@OUT@", out)
        cases = [
            # what, the shell's command line, the files it leaves, the one holding the WAV, the
            # bytes before the WAV in it
            ("a pipe", render("/dev/stdout") + " | cat > piped.wav",
             ["piped.wav"], "piped.wav", b""),
            ("standard output opened by >>",
             f"printf '{EARLIER.decode()}' > log.wav; " + render("/dev/stdout") +
             " >> log.wav", ["log.wav"], "log.wav", EARLIER),
            ("a file deleted once the shell opened it",
             "exec 9> gone.wav 8< gone.wav; rm gone.wav; " + render("/proc/self/fd/9") +
             " && cat <&8 > copy.wav", ["copy.wav"], "copy.wav", b""),
            ("bash's >(...)", render(">(cat > substituted.wav)") + " && wait $!",
             ["substituted.wav"], "substituted.wav", b""),
        ]
        for what, line, files, wav, before in cases:
            with self.subTest(what):
                for name in os.listdir(self.out_dir):
                    os.remove(self.out(name))
                r = subprocess.run(["bash", "-c", "set -o pipefail; " + line],
                                   cwd=self.out_dir, capture_output=True, timeout=300)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(sorted(os.listdir(self.out_dir)), files)
                with open(self.out(wav), "rb") as f:
                    data = f.read()
                self.assertTrue(data.startswith(before), "the bytes before the WAV changed")
                whole = self.out("whole.wav")
                with open(whole, "wb") as f:
                    f.write(data[len(before):])
                self.assertGreater(wav_frames(whole), 8000)  # the demo is seconds long

    def test_the_editors_log_goes_to_a_pipe(self):
        with open(self.script, "w") as f:
            f.write("wait 100\n")
        editor = [HOST, "editor", "--headless", "--plugin", PLUGIN, "--script", self.script]
        r = subprocess.run(" ".join(map(shlex.quote, editor)) + " --log /dev/stdout | cat",
                           shell=True,
                           capture_output=True, text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn('"kind":"frame"', r.stdout)
        self.assertEqual(os.listdir(self.out_dir), [])

    def test_a_descriptor_the_host_opened_itself_is_refused(self):
        # A file with two names is kept open by the host for its rewrite at the end: the first
        # output opened takes descriptor 3, which the caller never gave.
        kept = self.out("kept.wav")
        cases = [
            # what names /dev/fd/3, the editor's options, its script
            ("--log", ["--out", kept, "--log", "/dev/fd/3"], "wait 100\n"),
            ("the script's state", ["--out", kept], "wait 100\nstate /dev/fd/3\n"),
            ("the script's shot", ["--shot", kept], "wait 100\nshot /dev/fd/3\n"),
        ]
        for what, options, script in cases:
            with self.subTest(what):
                for name in os.listdir(self.out_dir):
                    os.remove(self.out(name))
                with open(kept, "wb") as f:
                    f.write(EARLIER)
                os.link(kept, self.out("link.wav"))
                r = subprocess.run(self.editor(script) + options, capture_output=True, text=True,
                                   timeout=300)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn("cannot write /dev/fd/3: Bad file descriptor", r.stderr)
                with open(kept, "rb") as f:
                    self.assertEqual(f.read(), EARLIER, "the earlier file changed")
                self.assertEqual(sorted(os.listdir(self.out_dir)), ["kept.wav", "link.wav"])

    def test_a_closed_standard_stream_is_written_as_an_open_one(self):
        # What the host prints there (a clamp message, the summary, the redraw times) would
        # otherwise go into the first file it opens.
        render = self.render("out.wav") + ["--set", "0=999"]
        editor = self.editor("wait 100\n") + ["--out", "out.wav", "--measure-redraw", "2"]
        cases = [
            # what, the command, the stream closed
            ("render, standard error", render, "2"),
            ("render, standard output", render, "1"),
            ("the editor's --measure-redraw, standard output", editor, "1"),
        ]
        for what, command, stream in cases:
            with self.subTest(what):
                written = []
                for redirection in (f"{stream}>/dev/null", f"{stream}>&-"):
                    r = self.shell(shlex.join(command) + " " + redirection)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    with open(self.out("out.wav"), "rb") as f:
                        written.append(f.read())
                    os.remove(self.out("out.wav"))
                self.assertTrue(written[0] == written[1], "the recording differs")
                self.assertEqual(os.listdir(self.out_dir), [])

    def test_no_text_goes_into_an_output_on_a_standard_stream(self):
        measured = shlex.join(self.editor("wait 100\n") + ["--measure-redraw", "2"])
        speed = r"rendered [\d.]+ s of audio in [\d.]+ s \([\d.]+x real time\)\n"
        cases = [
            # what, the shell's line, the files written, the host's text kept out of them, and
            # where it goes: the stream and what it holds there
            ("--measure-redraw, --out on standard output",
             measured + " --out /dev/stdout > out.wav", ["out.wav"], b"full redraw", "stderr",
             r"full redraw: median"),
            ("render's summary, --out on standard output",
             shlex.join(self.render("/dev/stdout")) + " > out.wav", ["out.wav"], b"peak", "stderr",
             r"/dev/stdout: [\d.]+ s, peak .*\n" + speed + "$"),
            ("render's summary, standard output on another name of --out",
             ": > out.wav; ln out.wav link.wav; " + shlex.join(self.render("out.wav")) +
             " > link.wav", ["link.wav", "out.wav"], b"peak", "stderr", r"out.wav: [\d.]+ s, peak"),
            ("render's speed line, --out on standard error",
             shlex.join(self.render("/dev/stderr")) + " 2> out.wav", ["out.wav"], b"rendered",
             "stdout", speed),
            ("state save's line, its file on standard output",
             shlex.join([HOST, "state", "save", "/dev/stdout", "--plugin", PLUGIN]) +
             " > state.txt", ["state.txt"], b"written", "stderr", r"state written to /dev/stdout"),
            # With both streams outputs the text goes to neither.
            ("render, both streams on --out",
             shlex.join(self.render("/dev/stdout") + ["--set", "0=999"]) + " > out.wav 2>&1",
             ["out.wav"], b"clamped", None, None),
            ("the editor, --out and --log on the two streams",
             measured + " --out /dev/stdout --log /dev/stderr > out.wav 2> log.jsonl",
             ["log.jsonl", "out.wav"], b"full redraw", None, None),
        ]
        for what, line, files, text, stream, holds in cases:
            with self.subTest(what):
                for name in os.listdir(self.out_dir):
                    os.remove(self.out(name))
                r = self.shell(line)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(sorted(os.listdir(self.out_dir)), files)
                for name in files:
                    with open(self.out(name), "rb") as f:
                        data = f.read()
                    self.assertFalse(text in data, f"{name} holds {text!r}")
                    if name.endswith(".wav"):
                        self.assertGreater(wav_frames(self.out(name)), 0)
                    elif name.endswith(".jsonl"):
                        for line in data.decode().splitlines():
                            json.loads(line)
                    else:
                        self.assertTrue(data.startswith(b"quillotron-state 1\n"))
                if stream:
                    self.assertRegex(getattr(r, stream).decode(), holds)


if __name__ == "__main__":
    unittest.main()
