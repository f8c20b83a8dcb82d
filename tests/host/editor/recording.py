"""A recording the editor writes with --out: waiting until it is under way, and reading it back
whole."""

import os
import struct
import time


def wav_frames(path):
    """The frames of a whole float stereo WAV file: its RIFF and data sizes must match the file."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file"
    assert struct.unpack("<I", data[4:8])[0] == len(data) - 8, "the RIFF size is not the file's"
    pos = 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"data":
            assert pos + 8 + size == len(data), "the data chunk is not the rest of the file"
            return size // 8
        pos += 8 + size + (size & 1)
    raise AssertionError("no data chunk")


def unfinished_bytes(process, folder):
    """How much of its output the process has written to a file in FOLDER that has no name yet
    (or only a hidden one): the most over its open files there, or -1 for none."""
    folder, fds, most = os.path.realpath(folder), "/proc/%d/fd" % process.pid, -1
    try:
        names = os.listdir(fds)
    except OSError:
        return most
    for fd in names:
        try:
            target = os.readlink(os.path.join(fds, fd))
            name = os.path.basename(target)
            if os.path.dirname(target) == folder and (target.endswith(" (deleted)") or
                                                      name.startswith(".")):
                most = max(most, os.stat(os.path.join(fds, fd)).st_size)
        except OSError:
            pass
    return most


def wait_for_recording(process, folder):
    """Waits up to a minute until the process's unfinished output in FOLDER has passed 4 KiB;
    False when the process ended first or the minute ran out."""
    deadline = time.monotonic() + 60
    while process.poll() is None and time.monotonic() < deadline:
        if unfinished_bytes(process, folder) > 4096:
            return True
        time.sleep(0.02)
    return False
