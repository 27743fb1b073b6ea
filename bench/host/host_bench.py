#!/usr/bin/env python3
"""Benchmarks of the real parlomat binary, headless (SDL's dummy video, disk audio).

    bench/host/host_bench.py idle [BINARY]      idle CPU for 15 s on the options and the play screen
    bench/host/host_bench.py latency [BINARY]   Play tap to first played sample, 20 s recording, each effect

BINARY defaults to build/release/parlomat. The sound is the test sentence
tests/data/speech-16k-mono.raw.

Idle: a script leads the program to the screen (the play screen through --import of 3 s of
speech), takes a screenshot and waits; from then on the user and system CPU time of the process
(/proc/PID/stat) is taken over 15 s of wall time.

Latency: one run imports 20 s of speech (--import, a 16 kHz WAV of the test sentence repeated),
then for each effect in turn scrolls to it, takes a screenshot and taps Play at once. Each Play
processes the selected effect over the 20 s recording first (the processing screen), then
plays it. The tap time is the screenshot file's modification time (written just before the tap,
so the figure errs on the long side); the first played sample is the moment the disk driver's
output file first holds a non-zero sample, polled every millisecond. SDL_DISKAUDIODELAY=1 lets
the disk driver take its buffers without waiting for their play time (otherwise it waits a
whole 256 ms device buffer before the first one, which a sound server does not).
"""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SPEECH = os.path.join(ROOT, "tests", "data", "speech-16k-mono.raw")
EFFECTS = ["No effect", "Robot", "Backwards", "High pitch", "Low pitch", "Fast talker", "Drunk", "Intonation flip"]

TO_OPTIONS = """wait 200
tap 120 153
tap 120 153
wait 4000
"""


def start(binary, tmp, script, mic, args=(), extra_env=None):
    with open(os.path.join(tmp, "script.txt"), "w") as f:
        f.write(script)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILEIN=mic,
               SDL_DISKAUDIOFILE=os.path.join(tmp, "played.raw"), **(extra_env or {}))
    env.pop("PARLOMAT_HOME", None)
    return subprocess.Popen([binary, "--home", os.path.join(tmp, "home"), "--script", "script.txt", *args],
                            cwd=tmp, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for(path, proc, limit=120):
    end = time.time() + limit
    while not os.path.exists(path):
        if proc.poll() is not None or time.time() > end:
            raise SystemExit("the program ended or hung before " + path)
        time.sleep(0.01)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def write_wav(path, seconds):
    """The test sentence repeated to seconds, as a 16 kHz mono WAV file."""
    speech = open(SPEECH, "rb").read()
    n = int(seconds * 32000)
    pcm = (speech * (n // len(speech) + 1))[:n]
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 1, 16000, 32000, 2, 16) + b"data" + struct.pack("<I", len(pcm)) + pcm)


def idle(binary):
    for name in ("options", "play"):
        with tempfile.TemporaryDirectory() as tmp:
            args = []
            if name == "play":  # a recording leads to the play screen
                write_wav(os.path.join(tmp, "speech.wav"), 3)
                args = ["--import", "speech.wav"]
            proc = start(binary, tmp, TO_OPTIONS + "wait 2000\nscreenshot ready.png\nwait 600000\nquit\n", SPEECH,
                         args)
            wait_for(os.path.join(tmp, "ready.png"), proc)
            time.sleep(0.5)
            c0, t0 = cpu_seconds(proc.pid), time.monotonic()
            time.sleep(15)
            c1, t1 = cpu_seconds(proc.pid), time.monotonic()
            proc.send_signal(signal.SIGTERM)
            proc.wait()
            print("%-8s idle CPU %.2f %% of one core (%.2f s of CPU in %.1f s)" %
                  (name, 100 * (c1 - c0) / (t1 - t0), c1 - c0, t1 - t0))


def first_sound(path):
    """Seconds since the epoch when the file first holds a non-zero sample (polled every ms)."""
    while True:
        try:
            with open(path, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            data = b""
        if any(data[i] | data[i + 1] for i in range(0, len(data) - 1, 2)):
            return time.time()
        time.sleep(0.001)


def latency(binary):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "speech20.wav")
        write_wav(wav, 20)
        script = TO_OPTIONS + "wait 2000\n"  # the imported recording post-processed: the play screen
        for i in range(len(EFFECTS)):
            if i:
                script += "tap 220 12\nwait 300\n"  # the next effect
            script += "screenshot tap%d.png\ntap 120 304\nwait 2500\n" % i
        played = os.path.join(tmp, "played.raw")
        proc = start(binary, tmp, script + "quit\n", SPEECH, ["--import", wav], {"SDL_DISKAUDIODELAY": "1"})
        results = []
        for i, name in enumerate(EFFECTS):
            shot = os.path.join(tmp, "tap%d.png" % i)
            wait_for(shot, proc)
            tap = os.stat(shot).st_mtime
            results.append((name, first_sound(played) - tap))
            time.sleep(1.0)  # played out by now (the disk driver runs unpaced)
            os.remove(played)  # the next playback device makes it anew
        proc.wait()
        for name, s in results:
            print("%-16s %4.0f ms" % (name, 1000 * s))
        print("slowest          %4.0f ms" % (1000 * max(s for _, s in results)))


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in ("idle", "latency"):
        raise SystemExit(__doc__)
    binary = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "release", "parlomat"))
    idle(binary) if sys.argv[1] == "idle" else latency(binary)
