"""Runs the parameter-description program and checks its output with an independent JSON parser."""
import json
import subprocess
import sys

output = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
params = json.loads(output)

failures = []
if not isinstance(params, list) or len(params) != 89:
    sys.exit(f"expected a list of 89 parameters, got {type(params).__name__} of {len(params)}")
if [p.get("id") for p in params] != list(range(89)):
    failures.append("ids are not 0..88 in order")
unnamed = [p["id"] for p in params if p.get("name") == ""]
if unnamed != [17, 23, 24, 25, 63]:
    failures.append(f"unnamed parameters {unnamed}, expected [17, 23, 24, 25, 63]")
expected = {
    0: ("Pitch semi", "enum", 0, 48, 24),
    9: ("REV Decay", "float", 0, 1, 0.7),
    14: ("Num Voices", "enum", 0, 7, 3),
    20: ("AMP Sustain level", "float", 0, 1, 1),
    39: ("SHA Flip", "bool", 0, 1, 0),
    76: ("FM Divider", "enum", 0, 15, 0),
}
for index, (name, kind, low, high, default) in expected.items():
    p = params[index]
    got = (p.get("name"), p.get("type"), p.get("min"), p.get("max"), p.get("default"))
    if got != (name, kind, low, high, default):
        failures.append(f"parameter {index}: got {got}, expected {(name, kind, low, high, default)}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
