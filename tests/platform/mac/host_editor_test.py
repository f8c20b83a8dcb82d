#!/usr/bin/env python3
"""quillotron-host editor --headless as a user runs it: a short script against the editor test
plug-in, with its frames, log, parameters and audio, and the errors a script author meets."""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

HOST = sys.argv.pop(1)
PLUGIN = sys.argv.pop(1)
MIDI = sys.argv.pop(1)

SCRIPT = """\
# a larger editor (at draw scale 1.2, as its corner grip gives), the knob, the mode menu and the
# steps field
wait 20
resize 240 120
wait 20
down 35 35
drag 35 47      # ten units down (twelve points at 1.2), from the held point each time
drag 35 47
up 35 47
menu 2
down 95 35 clicks=1
up 95 35
text 5
down 160 35 clicks=1
up 160 35
wait 20
params {params}
scale 1.5
wait 20
"""


def png_size(path):
    with open(path, "rb") as f:
        data = f.read(24)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    return struct.unpack(">II", data[16:24])


class HostEditor(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)

    def run_script(self, text, *args):
        script = self.path("script.txt")
        with open(script, "w") as f:
            f.write(text)
        return subprocess.run([HOST, "editor", "--headless", "--plugin", PLUGIN, "--script",
                               script, *args], capture_output=True, text=True, timeout=120)

    def test_script_drives_the_editor_and_the_unit(self):
        params, shot, log, out = (self.path(n) for n in ("p.json", "s.png", "l.jsonl", "o.wav"))
        result = self.run_script(SCRIPT.format(params=params), "--shot", shot, "--log", log,
                                 "--midi", MIDI, "--out", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("autoreleased with no pool", result.stderr)
        values = json.load(open(params))
        self.assertAlmostEqual(values[0], -16.4, places=3)  # gain: two steps of a tenth down
        self.assertEqual(values[2], 2)  # mode: the third item
        self.assertEqual(values[5], 5)  # steps: typed
        self.assertEqual(png_size(shot), (360, 180))  # device pixels at draw scale 1.2, backing 1.5
        entries = [json.loads(line) for line in open(log)]
        kinds = [e["kind"] for e in entries]
        self.assertTrue(set(kinds) <= {"frame", "menu", "cursor", "textfield", "host"})
        self.assertEqual([e["event"] for e in entries if e["kind"] == "host" and e["param"] == 0],
                         ["begin", "value", "value", "end"])
        menu = next(e for e in entries if e["kind"] == "menu")
        self.assertEqual([i["text"] for i in menu["items"]], ["Clean", "Warm", "Hot"])
        self.assertEqual(menu["chosen"], 2)
        self.assertEqual([e["hidden"] for e in entries if e["kind"] == "cursor"], [True, False])
        self.assertEqual([(e["w"], e["h"]) for e in entries if e["kind"] == "frame"][-1], (360, 180))
        self.assertTrue(all(a["t"] <= b["t"] for a, b in zip(entries, entries[1:])))
        # 60 ms of the virtual clock, rendered block by block while the editor was open.
        with open(out, "rb") as f:
            data = f.read()
        self.assertEqual(data[:4], b"RIFF")
        self.assertGreater(len(data), 5 * 512 * 2 * 4)

    def test_events_in_any_order_never_crash(self):
        result = self.run_script("up 10 10\ndrag 500 -20\nmove -5 900\nwheel 10 10 -3\n"
                                 "key Escape cmd\ntype 12\ndown 35 35 right clicks=2\nwait 5\n")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_script_errors_name_their_line(self):
        cases = [
            ("wait 5\nfrobnicate\n", "script.txt:2: unknown command"),
            ("down 10\n", "script.txt:1: down needs 2 arguments"),
            ("move 10 ten\n", "script.txt:1: 'ten' is not a number"),
            ("key NoSuchKey\n", "script.txt:1: unknown key"),
            ("menu 1/x\n", "script.txt:1:"),
            ("wait 5\nmenu 0\nwait 5\n", "script.txt:2: no menu or text field took the answer"),
            ("text 12\n", "script.txt:1: no menu or text field took the answer"),
            ("shot {shot}\n", "script.txt:1: no frame has been presented"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                result = self.run_script(text.format(shot=self.path("x.png")))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)

    def test_without_a_reachable_display_it_exits_2_and_points_to_headless(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([HOST, "editor", "--plugin", PLUGIN], capture_output=True,
                                text=True, timeout=60, env=env)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("display", result.stderr)
        self.assertIn("--headless", result.stderr)


if __name__ == "__main__":
    unittest.main()
