"""Runs the parameter-description program and checks its output with an independent JSON parser,
every parameter against the rows of the parameter list kept in tests/engine/InstrumentParamRows.h."""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine"))
from instrument_param_rows import read_rows  # noqa: E402

TYPES = {"kSetupDouble": "float", "kSetupEnum": "enum", "kSetupBool": "bool", "kSetupNone": None}


def expected_descriptions():
    described = []
    for index, _, name, _, setup, count, default, _ in read_rows():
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
expected = expected_descriptions()
if not isinstance(params, list) or len(params) != len(expected):
    sys.exit(f"expected a list of {len(expected)} parameters, got {type(params).__name__} of "
             f"{len(params)}")

failures = []
for got, want in zip(params, expected):
    if list(got.items()) != list(want.items()):
        failures.append(f"parameter {want['id']}: got {got}, expected {want}")
for failure in failures:
    print(failure)
print(f"{len(params) - len(failures)} of {len(params)} parameter descriptions match the parameter list")
sys.exit(1 if failures else 0)
