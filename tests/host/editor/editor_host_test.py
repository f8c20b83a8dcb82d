#!/usr/bin/env python3
"""The instrument's editor driven through quillotron-host editor --headless and the built module:
its sizes, what each kind of control changes and the gestures it sends, incremental redraws
against full ones, the meters and scope against a playing MIDI file, the built-in presets
through the saved state, and host/README.md's drag example run as printed.

Positions are window points of the 928 x 683 layout (instrument/editor/QuillotronLayout.cpp)."""

import base64
import json
import os
import re
import shlex
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine"))
from instrument_param_rows import PARAM_COUNT  # noqa: E402

HOST = sys.argv.pop(1)
PLUGIN = sys.argv.pop(1)
MIDI = sys.argv.pop(1)
HOST_README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "host",
                           "README.md")

FINE_KNOB = (118, 150)      # pitch row, cell 1: "Fine", parameter 1
SEMI_CAPTION = (42, 139)    # pitch row, cell 0: "Semi", parameter 0
WAVE_SWITCH = (118, 640)    # first group (Symmetry): slide switch "Wave", parameter 63
PRESET_NEXT = (525, 201)    # the preset manager's ">" button
PRESET_MENU = (449, 201)    # its "Preset..." button
LOCK_PEAK = (420, 231)      # "Lock Peak" toggle
BACKGROUND = (618, 50)      # between the panels and the scope: no control
SCOPE = (620, 4, 924, 267)
AMP_METER = (768, 295, 864, 679)


# The built-in presets: the values that differ from the parameter defaults, with enumerated
# parameters as their item index.
BUILT_IN_PRESETS = [
    ("INIT", "14 = 7"),
    ("BasicKeys",
     "3 = 0.24; 4 = 0.676; 8 = 0.202667; 14 = 7; 20 = 0.609375; 27 = 0.278955; 30 = 0.1875; "
     "33 = 0.388021; 37 = 0.632404; 42 = 0.928386; 45 = 0.549479; 54 = 0.322917; "
     "57 = 0.411458; 61 = 0.579924; 62 = 0.316; 64 = 0.181333; 66 = 0.714844; "
     "69 = 0.585938; 80 = 0.665333; 81 = 0.29; 82 = 0.367187; 88 = 0.688"),
    ("Blip",
     "0 = 36; 6 = 0.115983; 8 = 0.288; 12 = 0.244; 14 = 7; 18 = 0.26; 19 = 0.106; 20 = 0; "
     "27 = 0.64; 42 = 0.908854; 43 = 0.244; 44 = 0.198; 45 = 0.546875; 66 = 0.713075; "
     "67 = 0.196; 69 = 0.575521; 75 = 1"),
    ("ResoBass",
     "0 = 0; 14 = 0; 18 = 0.228; 20 = 0.690104; 21 = 0.084667; 27 = 0.373333; "
     "30 = 0.341146; 31 = 0.228; 33 = 0.419271; 37 = 0.59907; 38 = 0.44; 42 = 1; 45 = 1; "
     "54 = 0.395833; 57 = 0.395833; 61 = 0.636129; 62 = 0.44; 79 = 0.876302; 80 = 0.201333; "
     "81 = 0.114; 82 = 0.218749; 86 = 0.414281; 87 = 0.396; 88 = 0.698667"),
    ("DorkKeys",
     "0 = 12; 3 = 0.304; 4 = 0.585334; 6 = 0.193009; 8 = 0.319685; 10 = 0.354667; 14 = 7; "
     "15 = 0.003934; 20 = 0.265322; 27 = 0.613333; 30 = 0.286458; 33 = 0.391886; "
     "37 = 0.68248; 38 = 0.328; 42 = 0.204392; 43 = 0.501894; 44 = 0.094579; 45 = 0.422642; "
     "48 = 0.53776; 54 = 0.31044; 57 = 0.428009; 61 = 0.600065; 62 = 0.412643; "
     "64 = 0.050657; 65 = 0.349266; 66 = 0.650235; 67 = 0.3155; 68 = 0.152289; "
     "69 = 0.575521; 75 = 4; 79 = 0.93099; 80 = 0.743402; 82 = 0.380208; 88 = 0.504081"),
    ("FMKeys",
     "0 = 12; 3 = 0.34636; 4 = 0.601423; 6 = 0.235924; 8 = 0.165649; 14 = 7; 20 = 0.632812; "
     "27 = 0.352; 30 = 0.739583; 33 = 0.571551; 37 = 0.660612; 42 = 0.756491; "
     "43 = 0.400572; 44 = 0.224611; 45 = 0.532886; 54 = 0.295812; 61 = 0.590691; "
     "62 = 0.286161; 66 = 0.727953; 68 = 0.262513; 69 = 0.566339; 73 = 0.588005; "
     "74 = 0.55007; 75 = 1; 76 = 2"),
    ("BrightKeys",
     "0 = 36; 3 = 0.283406; 4 = 0.477656; 6 = 0.361508; 8 = 0.293752; 10 = 0.327376; "
     "11 = 0.733022; 12 = 0.880091; 14 = 7; 18 = 0.360609; 19 = 0.16386; 20 = 0.434481; "
     "27 = 0.576; 28 = 0.086407; 29 = 0.129828; 30 = 0.581353; 31 = 0.327226; "
     "42 = 0.802083; 45 = 0.540098; 49 = 0.447; 50 = 0.390294; 55 = 0.502072; 66 = 0.6374; "
     "67 = 0.202622; 69 = 0.562821; 75 = 4; 79 = 0.87313; 81 = 0.115984; 82 = 0.477697; "
     "88 = 0.577419"),
    ("Oriental",
     "3 = 0.396393; 4 = 0.622149; 6 = 0.162283; 14 = 7; 18 = 0.458499; 19 = 0.165305; "
     "20 = 0.211861; 27 = 0.542501; 30 = 0.908854; 33 = 0.648092; 37 = 0.707196; 39 = 1; "
     "54 = 0.219482; 57 = 0.438524; 63 = 1; 66 = 0.798421; 67 = 0.372; 68 = 0.162; "
     "82 = 0.477469; 88 = 0.461899"),
]


def read_state(path):
    """(preset name, parameter values) of a state file as the host's state command writes it."""
    with open(path) as f:
        fields = dict(line.rstrip("\n").split(" ", 1) for line in f)
    data = base64.b64decode(fields["data"])
    return fields["name"], list(struct.unpack(f"<{len(data) // 8}d", data))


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


def readme_blocks_after(text, marker):
    """The indented blocks (code, as Markdown shows it) that follow marker, each a list of lines
    with the indent taken off, up to the next paragraph of prose."""
    lines = text[text.index(marker) + len(marker):].split("\n")[1:]
    blocks, block = [], []
    for line in lines:
        if line.startswith("    "):
            block.append(line[4:])
        elif line.strip():
            break
        elif block:
            blocks.append(block)
            block = []
    return blocks + ([block] if block else [])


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
        # The grip drags the editor past its largest and its smallest size. The window follows
        # with the editor at its top-left, so the next grip is at the new window's corner and a
        # knob at its scaled place (half scale at the smallest size) still turns.
        kx, ky = FINE_KNOB[0] // 2, FINE_KNOB[1] // 2
        entries = self.run_host(
            "wait 50\nparams {dir}/before.json\n"
            "down 920 675\ndrag 3000 3000\nup 3000 3000\nwait 100\nshot {dir}/largest.png\n"
            "down 1850 1360\ndrag 5 5\nup 5 5\nwait 100\nshot {dir}/smallest.png\n"
            "params {dir}/resized.json\n"
            f"move {kx} {ky}\ndown {kx} {ky}\ndrag {kx} {ky + 10}\nup {kx} {ky + 10}\n"
            "wait 100\nparams {dir}/turned.json\n")
        self.assertEqual(read_png(self.path("largest.png"))[:2], (1856, 1366))
        self.assertEqual(read_png(self.path("smallest.png"))[:2], (464, 341))
        sizes = [(e["w"], e["h"]) for e in entries if e["kind"] == "frame"]
        self.assertEqual(sizes[0], (928, 683))
        self.assertTrue(all(464 <= w <= 1856 and 341 <= h <= 1366 for w, h in sizes), sizes)
        resized = self.params("resized.json")
        self.assertEqual(resized, self.params("before.json"))
        self.assertEqual({i for i, (a, b) in enumerate(zip(resized, self.params("turned.json")))
                          if a != b}, {1})
        self.assert_balanced_gestures(entries)

    def test_a_script_resize_resizes_the_editor_as_its_corner_grip_does(self):
        # The grip changes the draw scale, so the editor keeps its proportions: it takes the
        # largest scale that fits the size asked for, and the frames and the shot show the size
        # it settles on.
        cases = [
            # resize W H, the size the editor settles on
            ((1856, 1366), (1856, 1366)),
            ((464, 341), (464, 341)),
            ((1392, 1366), (1392, 1024)),
            ((928, 1366), (928, 683)),
        ]
        for (w, h), size in cases:
            with self.subTest(resize=(w, h)):
                entries = self.run_host(f"wait 50\nresize {w} {h}\nwait 100\nshot {{dir}}/s.png\n")
                self.assertEqual(read_png(self.path("s.png"))[:2], size)
                frames = [(e["w"], e["h"]) for e in entries if e["kind"] == "frame"]
                self.assertEqual((frames[0], frames[-1]), ((928, 683), size))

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

    def test_meters_and_scope_move_while_midi_plays_and_rest_after(self):
        # "INIT" holds every envelope at one level, so its meters and scope stand still even
        # while notes sound: play the next preset, whose envelopes move.
        nx, ny = PRESET_NEXT
        bx, by = BACKGROUND
        select = (f"wait 20\nmove {nx} {ny}\ndown {nx} {ny} clicks=1\nup {nx} {ny}\n"
                  f"move {bx} {by}\n")
        shots = "".join(f"wait {step}\nshot {{dir}}/{name}.png\n" for name, step in
                        [("a", 1000), ("b", 100), ("c", 30000), ("d", 500)])
        entries = self.run_host(select + shots, "--midi", MIDI)
        frames = {n: read_png(self.path(n + ".png"))[2] for n in "abcd"}
        for name, rect in [("scope", SCOPE), ("meter", AMP_METER)]:
            with self.subTest(name):
                self.assertTrue(crop(frames["a"], rect) != crop(frames["b"], rect), "still")
                self.assertTrue(crop(frames["c"], rect) == crop(frames["d"], rect), "moving")
        # At rest is what a silent editor shows: no level lines, and the scope's last frame is
        # the silent one the engine sends when the sound stops.
        silent_entries = self.run_host(select + "wait 1000\nshot {dir}/silent.png\n")
        silent = read_png(self.path("silent.png"))[2]
        for name, rect in [("scope", SCOPE), ("meter", AMP_METER)]:
            with self.subTest(name, at_rest=True):
                self.assertTrue(crop(frames["d"], rect) == crop(silent, rect))
        # The unit renders all along, yet a resting editor presents no frame: after the file's
        # end, and in the silent run once the preset's controls are drawn.
        for run, since in [(entries, 30000), (silent_entries, 500)]:
            with self.subTest(frames_after=since):
                self.assertEqual([e["t"] for e in run if e["kind"] == "frame" and e["t"] > since],
                                 [])

    def test_built_in_presets_hold_the_values_of_their_table(self):
        # Each preset chosen from the menu, then the unit's saved state: one value per parameter,
        # the defaults (a fresh instance's state) but for the preset's own.
        mx, my = PRESET_MENU
        script = "wait 20\nstate {dir}/fresh.state\n" + "".join(
            f"menu {k}\nmove {mx} {my}\ndown {mx} {my} clicks=1\nup {mx} {my}\nwait 300\n"
            f"state {{dir}}/{k}.state\n" for k in range(len(BUILT_IN_PRESETS)))
        self.run_host(script)
        defaults = read_state(self.path("fresh.state"))[1]
        self.assertEqual(len(defaults), PARAM_COUNT)
        for k, (name, table) in enumerate(BUILT_IN_PRESETS):
            with self.subTest(name):
                expected = list(defaults)
                for entry in table.split("; "):
                    index, value = entry.split(" = ")
                    expected[int(index)] = float(value)
                self.assertEqual(read_state(self.path(f"{k}.state")), (name, expected))

    def test_the_drag_example_of_the_host_readme_does_what_it_says(self):
        with open(HOST_README) as f:
            readme = f.read()
        script, command = readme_blocks_after(readme, "a script `drag.txt`:")
        with open(self.path("drag.txt"), "w") as f:
            f.write("\n".join(script) + "\n")
        # The command as printed, run from a folder of its own with this build's host and module.
        args = shlex.split(" ".join(line.rstrip("\\") for line in command))
        built = {"build/host/quillotron-host": os.path.abspath(HOST),
                 "build/Quillotron.component": os.path.abspath(PLUGIN)}
        result = subprocess.run([built.get(a, a) for a in args], cwd=self.tmp, capture_output=True,
                                text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)

        fine, voices = self.params("params.json")[1], self.params("params.json")[14]
        self.assertEqual((round(fine, 3), voices), (0.713, 7))
        with open(self.path("drag.jsonl")) as f:
            log = [json.loads(line) for line in f]
        self.assertIn("frame", [e["kind"] for e in log])
        self.assertIn({"shape": "default", "hidden": True},
                      [{k: e[k] for k in ("shape", "hidden")} for e in log if e["kind"] == "cursor"])
        heard = [(e["param"], e["event"], e.get("value")) for e in log if e["kind"] == "host"]
        knob = [h[1] for h in heard if h[0] == 1]
        self.assertEqual((knob[0], knob[-1]), ("begin", "end"))
        self.assertIn("value", knob)
        self.assertEqual([h[1:] for h in heard if h[0] == 14],
                         [("begin", None), ("value", 7), ("end", None)])
        menus = [e for e in log if e["kind"] == "menu"]
        self.assertEqual([(len(m["items"]), m["chosen"]) for m in menus], [(8, 7)])
        width, height, _ = read_png(self.path("drag.png"))
        self.assertEqual((width, height), (928, 683))

        # Every field the log wrote is one the README's account of the log names.
        account = readme[readme.index("`--log FILE` writes"):readme.index("a script `drag.txt`:")]
        named = set(re.findall(r"`([a-z]+)`", account))
        written = {key for e in log for key in e}
        written |= {key for m in menus for item in m["items"] for key in item}
        self.assertEqual(written - named, set())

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
