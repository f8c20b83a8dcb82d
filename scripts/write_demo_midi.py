#!/usr/bin/python3
"""Writes the demo song the project ships (resources/demo.mid): a short phrase in A minor at
96 beats per minute, with chords, a melody, a pitch bend into the last note and the modulation
wheel rising under the held chord. Needs Debian's python3-mido.

Usage: write_demo_midi.py [OUTPUT]   (default: resources/demo.mid next to this script's folder)
"""
import os
import sys

import mido
from mido import Message, MetaMessage, MidiFile, MidiTrack

BEAT = 480


def events_to_track(events, name):
    """Turns (tick, message) pairs into a track of delta times."""
    track = MidiTrack()
    track.append(MetaMessage('track_name', name=name, time=0))
    now = 0
    for tick, message in sorted(events, key=lambda e: e[0]):
        track.append(message.copy(time=tick - now))
        now = tick
    return track


def chord(events, start, length, notes, velocity):
    for note in notes:
        events.append((start, Message('note_on', note=note, velocity=velocity)))
        events.append((start + length, Message('note_off', note=note, velocity=0)))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'resources', 'demo.mid')

    song = MidiFile(type=1, ticks_per_beat=BEAT)
    tempo = MidiTrack()
    tempo.append(MetaMessage('time_signature', numerator=4, denominator=4, time=0))
    tempo.append(MetaMessage('set_tempo', tempo=mido.bpm2tempo(96), time=0))
    song.tracks.append(tempo)

    harmony = []
    progression = [(57, 60, 64), (53, 57, 60), (55, 59, 62), (52, 56, 59, 64)]  # Am F G E
    for bar, notes in enumerate(progression):
        chord(harmony, bar * 4 * BEAT, 4 * BEAT - 40, notes, 72)
    # The modulation wheel rises through the last chord and falls back.
    for step in range(17):
        value = min(127, step * 8)
        harmony.append((12 * BEAT + step * BEAT // 4, Message('control_change', control=1, value=value)))
    harmony.append((16 * BEAT, Message('control_change', control=1, value=0)))
    song.tracks.append(events_to_track(harmony, 'chords'))

    melody = []
    line = [(0, 76, 1), (1, 74, 1), (2, 72, 2), (4, 69, 1), (5, 72, 1), (6, 74, 2),
            (8, 71, 1), (9, 74, 1), (10, 79, 2), (12, 76, 3.5)]
    for beat, note, beats in line:
        start = int(beat * BEAT)
        melody.append((start, Message('note_on', channel=1, note=note, velocity=96)))
        melody.append((start + int(beats * BEAT) - 20, Message('note_off', channel=1, note=note, velocity=0)))
    # Bend the held G up a whole tone over its second beat, back to centre before the last note.
    for step in range(9):
        melody.append((11 * BEAT + step * BEAT // 8, Message('pitchwheel', channel=1, pitch=step * 512)))
    melody.append((12 * BEAT - 10, Message('pitchwheel', channel=1, pitch=0)))
    song.tracks.append(events_to_track(melody, 'melody'))

    song.save(output)
    print('wrote %s (%.1f s)' % (output, song.length))


if __name__ == '__main__':
    main()
