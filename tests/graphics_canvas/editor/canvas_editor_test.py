#!/usr/bin/env python3
"""The canvas popup menu and the canvas text field driven through quillotron-host editor
--headless, in the canvas editor test module: a menu choice and typed values reach the unit's
parameters (the host hears them), Escape delivers nothing, and the native presenters stay unused.

Layout (editor 200 x 100): mode button (70, 10, 120, 60), an enumeration of three; steps button
(130, 10, 190, 60), an integer 1..8 starting at 2. The mode menu ("Clean", "Warm", "Hot" in
Roboto 14) opens right of the button, its rows from x 125 and y 26, about 15 high with gaps of 2:
"Hot" spans y 59 to 74."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HOST = sys.argv.pop(1)
MODULE = sys.argv.pop(1)

MODE, STEPS = 2, 5  # parameter ids

SCRIPT = """
wait 50
down 95 35
up 95 35
wait 150          # the opening fade
move 175 66
down 175 66       # third row, Hot; quick enough to count as a double click
up 175 66
wait 400          # the chosen menu's closing states
down 160 35 clicks=1   # the steps field opens on "2", all of it selected
up 160 35
type 5
key Return
wait 50
down 160 35 clicks=1
up 160 35
type 7
key Escape        # cancelled: nothing delivered
wait 50
down 160 35 clicks=1
up 160 35
key BackSpace
type 6
key KP_Enter
wait 1200         # the caret would blink here if the field were still open
params {params}
shot {shot}
"""

class CanvasEditor(unittest.TestCase):
    def test_menu_and_text_field_reach_the_parameters(self):
        with tempfile.TemporaryDirectory() as tmp:
            paths = {name: os.path.join(tmp, name) for name in ("script", "log", "params", "shot")}
            with open(paths["script"], "w") as f:
                f.write(SCRIPT.format(params=paths["params"], shot=paths["shot"] + ".png"))
            result = subprocess.run(
                [HOST, "editor", "--headless", "--plugin", MODULE, "--script", paths["script"],
                 "--log", paths["log"]],
                capture_output=True, text=True, timeout=300)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(paths["log"]) as f:
                log = [json.loads(line) for line in f if line.strip()]
            with open(paths["params"]) as f:
                params = json.load(f)

        values = [(e["param"], e["value"]) for e in log
                  if e["kind"] == "host" and e.get("event") == "value"]
        self.assertIn((MODE, 2), values)
        steps = [v for p, v in values if p == STEPS]
        self.assertEqual(steps, [5, 6])
        self.assertEqual(params[MODE], 2)
        self.assertEqual(params[STEPS], 6)
        # The canvas presenters took every prompt.
        self.assertFalse([e for e in log if e["kind"] in ("menu", "textfield")])
        # Every gesture the presses began has ended.
        for param in (MODE, STEPS):
            begins = sum(1 for e in log if e.get("event") == "begin" and e["param"] == param)
            ends = sum(1 for e in log if e.get("event") == "end" and e["param"] == param)
            self.assertEqual(begins, ends, param)
        # Once the field has closed the editor stops drawing: no frame in the last second.
        frames = [e["t"] for e in log if e["kind"] == "frame"]
        host_times = [e["t"] for e in log if e["kind"] == "host"]
        self.assertTrue(frames)
        self.assertLess(max(frames), max(host_times) + 200)


if __name__ == "__main__":
    unittest.main()
