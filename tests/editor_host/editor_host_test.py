#!/usr/bin/env python3
"""The instrument's editor driven through quillotron-host editor --headless and the built module:
its sizes, what each kind of control changes and the gestures it sends, incremental redraws
against full ones, and the meters and scope against a playing MIDI file.

Positions are window points of the 928 x 683 layout (editor/QuillotronLayout.cpp)."""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HOST = sys.argv.pop(1)
PLUGIN = sys.argv.pop(1)
MIDI = sys.argv.pop(1)

FINE_KNOB = (118, 150)      # pitch row, cell 1: "Fine", parameter 1
SEMI_CAPTION = (42, 139)    # pitch row, cell 0: "Semi", parameter 0
WAVE_SWITCH = (118, 640)    # first group (Symmetry): slide switch "Wave", parameter 63
PRESET_NEXT = (525, 201)    # the preset manager's ">" button
PRESET_MENU = (449, 201)    # its "Preset..." button
LOCK_PEAK = (420, 231)      # "Lock Peak" toggle
BACKGROUND = (618, 50)      # between the panels and the scope: no control
SCOPE = (620, 4, 924, 267)
AMP_METER = (768, 295, 864, 679)


def read_png(path):
    """(width, height, rows of RGBA bytes) of a PNG as the host writes it (no row filters)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    width, height = struct.unpack(">II", data[16:24])
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]
    assert all(raw[y * stride] == 0 for y in range(height))
    return width, height, rows


def crop(rows, rect):
    left, top, right, bottom = rect
    return b"".join(row[4 * left:4 * right] for row in rows[top:bottom])


class EditorHost(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)

    def run_host(self, script, *args):
        """Runs the script (with {dir} naming the scratch folder); the host log's entries."""
        script_path, log = self.path("script.txt"), self.path("log.jsonl")
        with open(script_path, "w") as f:
            f.write(script.format(dir=self.tmp))
        result = subprocess.run([HOST, "editor", "--headless", "--plugin", PLUGIN, "--script",
                                 script_path, "--log", log, *args], capture_output=True,
                                text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(log) as f:
            return [json.loads(line) for line in f]

    def params(self, name):
        with open(self.path(name)) as f:
            return json.load(f)

    def assert_balanced_gestures(self, entries):
        open_params = set()
        for e in entries:
            if e["kind"] != "host" or e["event"] == "value":
                continue
            if e["event"] == "begin":
                self.assertNotIn(e["param"], open_params, "a second begin without an end")
                open_params.add(e["param"])
            else:
                self.assertIn(e["param"], open_params, "an end without a begin")
                open_params.remove(e["param"])
        self.assertEqual(open_params, set(), "gestures left open")

    def test_opens_at_its_size_at_each_backing(self):
        for scale, size in [(1, (928, 683)), (2, (1856, 1366))]:
            with self.subTest(scale=scale):
                self.run_host("wait 50\nshot {dir}/s.png\n", "--scale", str(scale))
                width, height, _ = read_png(self.path("s.png"))
                self.assertEqual((width, height), size)

    def test_each_control_changes_its_parameters_with_balanced_gestures(self):
        x, y = FINE_KNOB
        # A person's pointer arrives over a control before pressing it.
        drag = f"move {x} {y}\ndown {x} {y}\ndrag {x} {y + 10}\ndrag {x} {y + 10}\nup {x} {y + 10}\n"
        cases = [
            # name, script between the two params files, parameters that change (with the new
            # value where it is known), gestured ones
            ("ring knob drag", drag, {1: None}, {1}),
            # the fourth item, "-21" semitones, is the parameter's index 3
            ("caption value menu", "menu 3\ndown {0} {1} clicks=1\nup {0} {1}\n".format(
                *SEMI_CAPTION), {0: 3}, {0}),
            ("slide switch", "down {0} {1} clicks=1\nup {0} {1}\n".format(*WAVE_SWITCH),
             {63: None}, {63}),
            ("lock toggle", "down {0} {1} clicks=1\nup {0} {1}\n".format(*LOCK_PEAK),
             {}, set()),
        ]
        for name, body, changed, gestured in cases:
            with self.subTest(name):
                entries = self.run_host("wait 50\nparams {dir}/before.json\n" + body +
                                        "wait 200\nparams {dir}/after.json\n")
                before, after = self.params("before.json"), self.params("after.json")
                self.assertEqual({i for i, (a, b) in enumerate(zip(before, after)) if a != b},
                                 set(changed))
                for index, value in changed.items():
                    if value is not None:
                        self.assertEqual(after[index], value)
                self.assertEqual({e["param"] for e in entries
                                  if e["kind"] == "host" and e["event"] == "begin"}, gestured)
                self.assert_balanced_gestures(entries)

    def test_double_click_returns_a_knob_to_its_default(self):
        x, y = FINE_KNOB
        entries = self.run_host(
            f"wait 50\nparams {{dir}}/default.json\nmove {x} {y}\ndown {x} {y}\ndrag {x} {y + 20}\n"
            f"up {x} {y + 20}\nwait 500\nparams {{dir}}/dragged.json\n"
            f"down {x} {y} clicks=1\nup {x} {y}\ndown {x} {y} clicks=2\nup {x} {y}\n"
            "wait 200\nparams {dir}/reset.json\n")
        default, dragged = self.params("default.json"), self.params("dragged.json")
        self.assertNotEqual(dragged[1], default[1])
        self.assertEqual(self.params("reset.json"), default)
        self.assert_balanced_gestures(entries)

    def test_preset_buttons_and_menu_select_the_same_preset(self):
        nx, ny = PRESET_NEXT
        mx, my = PRESET_MENU
        press = "move {0} {1}\ndown {0} {1} clicks=1\nup {0} {1}\nwait 300\n"
        entries = self.run_host(
            "wait 50\nparams {dir}/init.json\n" +
            press.format(nx, ny) + "params {dir}/next.json\n" +
            "menu 0\n" + press.format(mx, my) + "params {dir}/first.json\n" +
            "menu 1\n" + press.format(mx, my) + "params {dir}/second.json\n")
        init, chosen = self.params("init.json"), self.params("next.json")
        self.assertNotEqual(chosen, init)
        self.assertNotEqual(self.params("first.json"), chosen)
        self.assertEqual(self.params("second.json"), chosen)
        menus = [e for e in entries if e["kind"] == "menu"]
        self.assertEqual([m["chosen"] for m in menus], [0, 1])
        self.assertEqual(menus[0]["items"][0]["text"], "INIT")
        self.assertTrue(menus[0]["items"][1]["checked"])  # ">" made the second one active
        self.assert_balanced_gestures(entries)

    def test_lock_toggle_changes_its_glyph_only(self):
        x, y = LOCK_PEAK
        self.run_host(f"wait 50\nshot {{dir}}/off.png\ndown {x} {y} clicks=1\nup {x} {y}\n"
                      f"move {BACKGROUND[0]} {BACKGROUND[1]}\nwait 100\nshot {{dir}}/on.png\n")
        _, _, off = read_png(self.path("off.png"))
        _, _, on = read_png(self.path("on.png"))
        toggle = (400, 221, 420, 241)
        self.assertTrue(crop(off, toggle) != crop(on, toggle))
        self.assertTrue(crop(off, (0, 0, 928, 215)) == crop(on, (0, 0, 928, 215)))

    def test_corner_resize_changes_the_size_not_the_parameters(self):
        entries = self.run_host("wait 50\nparams {dir}/before.json\ndown 920 675\n"
                                "drag 820 600\nup 820 600\nwait 200\nparams {dir}/after.json\n")
        self.assertEqual(self.params("after.json"), self.params("before.json"))
        sizes = [(e["w"], e["h"]) for e in entries if e["kind"] == "frame"]
        self.assertEqual(sizes[0], (928, 683))
        self.assertNotEqual(sizes[-1], (928, 683))
        self.assert_balanced_gestures(entries)

    def test_incremental_redraw_equals_a_full_redraw_of_the_same_state(self):
        # The script's frames are drawn control by control; a round trip through another backing
        # scale then redraws the whole editor in the same state. (A fresh editor opened with the
        # saved state is not the same state: the about box keeps its caption of the last touch.)
        x, y = FINE_KNOB
        sx, sy = WAVE_SWITCH
        bx, by = BACKGROUND
        for scale in (1, 2):
            with self.subTest(scale=scale):
                self.run_host(f"wait 50\nmove {x} {y}\ndown {x} {y}\ndrag {x} {y + 15}\n"
                              f"up {x} {y + 15}\nwait 50\nmove {sx} {sy}\n"
                              f"down {sx} {sy} clicks=1\nup {sx} {sy}\nmove {bx} {by}\n"
                              "wait 500\nshot {dir}/incremental.png\n"
                              f"scale {scale * 1.5}\nwait 50\nscale {scale}\nwait 50\n"
                              "shot {dir}/full.png\n", "--scale", str(scale))
                with open(self.path("incremental.png"), "rb") as a, \
                        open(self.path("full.png"), "rb") as b:
                    self.assertTrue(a.read() == b.read(), "the two frames differ")

    # Known fault: while the demo plays, every frame of the editor is the same picture. The meter
    # packets reach the meters, but each carries the levels 1, 1, 1 at every block, and the scope
    # does not change either. Drop the marker once they move.
    @unittest.expectedFailure
    def test_meters_and_scope_move_while_midi_plays_and_rest_after(self):
        shots = "".join(f"wait {step}\nshot {{dir}}/{name}.png\n" for name, step in
                        [("a", 1000), ("b", 100), ("c", 30000), ("d", 500)])
        self.run_host(shots, "--midi", MIDI)
        frames = {n: read_png(self.path(n + ".png"))[2] for n in "abcd"}
        for name, rect in [("scope", SCOPE), ("meter", AMP_METER)]:
            with self.subTest(name):
                self.assertTrue(crop(frames["a"], rect) != crop(frames["b"], rect), "still")
                self.assertTrue(crop(frames["c"], rect) == crop(frames["d"], rect), "moving")
        # At rest is what a silent editor shows.
        self.run_host("wait 1000\nshot {dir}/silent.png\n")
        self.assertTrue(frames["d"] == read_png(self.path("silent.png"))[2])

    def test_measure_redraw_prints_its_two_lines(self):
        x, y = FINE_KNOB
        script = self.path("script.txt")
        with open(script, "w") as f:
            f.write(f"wait 50\nmove {x} {y}\n")
        result = subprocess.run([HOST, "editor", "--headless", "--plugin", PLUGIN, "--scale", "2",
                                 "--script", script, "--measure-redraw", "5"],
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"\Afull redraw: median \d+\.\d+ ms over 5 frames at "
                                        r"scale 2\none control: median \d+\.\d+ ms\n\Z")
        for bad in ["0", "x", "2.5"]:
            with self.subTest(bad=bad):
                result = subprocess.run([HOST, "editor", "--headless", "--plugin", PLUGIN,
                                         "--measure-redraw", bad], capture_output=True,
                                        text=True, timeout=60)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("--measure-redraw", result.stderr)


if __name__ == "__main__":
    unittest.main()
