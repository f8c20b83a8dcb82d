#!/usr/bin/python3
"""Writes Standard MIDI Files with mido, and next to each NAME.mid a NAME.expected listing what
mido itself reads back: 'length SECONDS', then one line 'SECONDS HEXBYTES' per message in time
order (all tracks merged, times through the tempo map). The reader's tests compare against these.

Usage: write_midi_fixtures.py OUTPUT_FOLDER
"""
import os
import sys

import mido
from mido import Message, MetaMessage, MidiFile, MidiTrack


def format0():
    song = MidiFile(type=0, ticks_per_beat=480)
    track = MidiTrack()
    song.tracks.append(track)
    track.append(MetaMessage('set_tempo', tempo=mido.bpm2tempo(100), time=0))
    track.append(Message('program_change', program=5, time=0))
    for note in (60, 64, 67):  # a chord: three notes at one tick
        track.append(Message('note_on', note=note, velocity=90, time=0))
    track.append(Message('control_change', control=1, value=64, time=240))
    track.append(Message('pitchwheel', pitch=4096, time=120))
    track.append(Message('aftertouch', value=33, time=0))
    track.append(MetaMessage('set_tempo', tempo=mido.bpm2tempo(150), time=0))
    for note in (60, 64, 67):
        track.append(Message('note_off', note=note, velocity=0, time=480 if note == 60 else 0))
    track.append(Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01], time=10))
    track.append(Message('note_on', channel=9, note=36, velocity=127, time=960))
    track.append(Message('note_on', channel=9, note=36, velocity=0, time=1))
    return song


def format1():
    song = MidiFile(type=1, ticks_per_beat=96)
    tempo = MidiTrack()
    tempo.append(MetaMessage('time_signature', numerator=3, denominator=4, time=0))
    tempo.append(MetaMessage('set_tempo', tempo=400000, time=0))
    tempo.append(MetaMessage('set_tempo', tempo=750000, time=192))
    tempo.append(MetaMessage('set_tempo', tempo=250000, time=97))
    lead = MidiTrack()
    lead.append(MetaMessage('track_name', name='lead', time=0))
    for i, note in enumerate((72, 74, 76, 77, 79)):
        lead.append(Message('note_on', channel=0, note=note, velocity=80 + i, time=0))
        lead.append(Message('note_off', channel=0, note=note, velocity=64, time=96))
    bass = MidiTrack()
    bass.append(Message('note_on', channel=1, note=36, velocity=100, time=192))  # on a tempo change
    bass.append(Message('control_change', channel=1, control=64, value=127, time=0))
    bass.append(Message('note_on', channel=1, note=36, velocity=0, time=300))  # a note-off by velocity 0
    bass.append(Message('control_change', channel=1, control=64, value=0, time=5))
    song.tracks.extend([tempo, lead, bass])
    return song


def running_status():
    # Many notes on one channel: mido leaves out repeated status bytes when it writes.
    song = MidiFile(type=0, ticks_per_beat=24)
    track = MidiTrack()
    song.tracks.append(track)
    for i in range(12):
        track.append(Message('note_on', note=48 + i, velocity=70, time=3))
        track.append(Message('note_on', note=48 + i, velocity=0, time=2))
    track.append(Message('pitchwheel', pitch=-8192, time=1))
    track.append(Message('pitchwheel', pitch=8191, time=1))
    return song


def write_expected(path):
    song = MidiFile(path)
    lines = ['length %.9f' % song.length]
    now = 0.0
    for message in song:
        now += message.time
        if message.is_meta:
            continue
        lines.append('%.9f %s' % (now, ''.join('%02X' % b for b in message.bytes())))
    with open(path[:-4] + '.expected', 'w') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, make in (('format0', format0), ('format1', format1), ('running_status', running_status)):
        path = os.path.join(folder, name + '.mid')
        make().save(path)
        write_expected(path)


if __name__ == '__main__':
    main()
