"""The rows of InstrumentParamRows.h for the Python suites: the instrument's parameter list kept
apart from the plug-in's table, so a count or a row taken from here checks what the plug-in says."""

import os
import re

ROWS_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "InstrumentParamRows.h")
# index, descriptor name, parameter name, group, set-up, number of values, default, help text
ROW = re.compile(r'^\s*\{(\d+), "([^"]*)", "([^"]*)", "([^"]*)", (kSetup\w+), (\d+), ([\d.]+), '
                 r'"([^"]*)"\},', re.MULTILINE)


def read_rows():
    """Every row as a tuple of texts, in index order; an error when the rows do not run 0, 1, ..."""
    with open(ROWS_HEADER, encoding="utf-8") as header:
        rows = ROW.findall(header.read())
    if not rows or [int(r[0]) for r in rows] != list(range(len(rows))):
        raise ValueError(f"the rows of {ROWS_HEADER} do not run 0, 1, ... in order")
    return rows


PARAM_COUNT = len(read_rows())
