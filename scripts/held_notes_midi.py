#!/usr/bin/env python3
"""Writes a Standard MIDI File of four notes held together for a number of seconds:
held_notes_midi.py OUT.mid SECONDS"""

import struct
import sys

TICKS_PER_BEAT = 480  # at the default tempo of 120 beats a minute, 960 ticks a second


def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def main():
    path, seconds = sys.argv[1], float(sys.argv[2])
    notes = [48, 55, 60, 64]
    events = b"".join(varlen(0) + bytes([0x90, n, 100]) for n in notes)
    events += varlen(round(seconds * 2 * TICKS_PER_BEAT)) + bytes([0x80, notes[0], 0])
    events += b"".join(varlen(0) + bytes([0x80, n, 0]) for n in notes[1:])
    events += varlen(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_BEAT))
        f.write(b"MTrk" + struct.pack(">I", len(events)) + events)


if __name__ == "__main__":
    main()
