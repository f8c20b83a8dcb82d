"""A recording the editor writes with --out: waiting until it is under way, and reading it back
whole; and where in the kernel a host process waits."""

import os
import struct
import time


def wchan(process):
    """Where in the kernel the process waits ("" once it has ended)."""
    try:
        with open(f"/proc/{process.pid}/wchan") as f:
            return f.read()
    except OSError:
        return ""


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


def wait_for_recording(process, folder, min_bytes=4096):
    """Waits up to a minute until PROCESS holds open a file in FOLDER (its recording's unfinished
    file, named or unnamed, or the output itself) that has passed MIN_BYTES; False when the process
    ended first or the minute ran out."""
    fds, folder = f"/proc/{process.pid}/fd", os.path.realpath(folder)
    deadline = time.monotonic() + 60
    while process.poll() is None and time.monotonic() < deadline:
        try:
            for fd in os.listdir(fds):
                path = os.path.join(fds, fd)
                if (os.path.dirname(os.readlink(path)) == folder and
                        os.stat(path).st_size > min_bytes):
                    return True
        except OSError:  # a descriptor closed meanwhile, or the process ended
            pass
        time.sleep(0.02)
    return False
