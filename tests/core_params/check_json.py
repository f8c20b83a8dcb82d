"""Parses the parameter descriptions printed by the sample program with Python's json module."""
import json
import subprocess
import sys

out = subprocess.run([sys.argv[1]], check=True, capture_output=True).stdout
params = json.loads(out.decode("utf-8"))
expected_names = ["plain", 'say "hi"', "back\\slash", "tab\tnew\nline\x01\x1f", "M\u00e4rz \u20ac",
                  "bad \ufffd byte", "cut \ufffd\ufffd", '{"id":1}', "", ""]
assert [p["name"] for p in params] == expected_names, [p["name"] for p in params]
for i, p in enumerate(params[:-1]):
    assert p == {"id": i, "name": expected_names[i], "type": "float", "min": -1.5, "max": 2.75,
                 "default": 0.25, "rate": "control"}, p
assert "type" not in params[-1], params[-1]
print(f"{len(params)} parameter descriptions parse")
