"""Runs the parameter-description program and checks its output with an independent JSON parser,
every parameter against the rows of the parameter list kept in tests/engine/InstrumentParamRows.h."""
import json
import os
import re
import subprocess
import sys

ROWS_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine",
                           "InstrumentParamRows.h")
ROW = re.compile(r'\{(\d+), "[^"]*", "([^"]*)", "[^"]*", (kSetup\w+), (\d+), ([\d.]+), "[^"]*"\},')
TYPES = {"kSetupDouble": "float", "kSetupEnum": "enum", "kSetupBool": "bool", "kSetupNone": None}


def expected_descriptions():
    with open(ROWS_HEADER, encoding="utf-8") as header:
        rows = ROW.findall(header.read())
    if [int(r[0]) for r in rows] != list(range(89)):
        sys.exit(f"could not read 89 rows in order from {ROWS_HEADER}")
    described = []
    for index, name, setup, count, default in rows:
        kind = TYPES[setup]
        high = int(count) - 1 if kind == "enum" else 1
        # Parameters left as constructed have no type; the pieces follow in one fixed order.
        entry = {"id": int(index), "name": name}
        if kind:
            entry["type"] = kind
        entry.update({"min": 0, "max": high, "default": float(default), "rate": "control"})
        described.append(entry)
    return described


output = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
params = json.loads(output)
if not isinstance(params, list) or len(params) != 89:
    sys.exit(f"expected a list of 89 parameters, got {type(params).__name__} of {len(params)}")

failures = []
for got, expected in zip(params, expected_descriptions()):
    if list(got.items()) != list(expected.items()):
        failures.append(f"parameter {expected['id']}: got {got}, expected {expected}")
for failure in failures:
    print(failure)
print(f"{len(params) - len(failures)} of {len(params)} parameter descriptions match the parameter list")
sys.exit(1 if failures else 0)
