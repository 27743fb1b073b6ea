#!/usr/bin/env python3
"""Benchmarks of the real parlomat binary, headless (SDL's dummy video, disk audio).

    bench/host/host_bench.py idle [BINARY]      idle CPU for 15 s on the options and the play screen
    bench/host/host_bench.py latency [BINARY]   Play tap to first played sample, 20 s recording, each effect

BINARY defaults to build/release/parlomat. The microphone is fed from
tests/data/speech-16k-mono.raw (repeated to 21 s for the latency run).

Idle: the program is driven by a script to the screen, which then writes a screenshot and waits;
from that moment the user and system CPU time of the process (/proc/PID/stat) is taken over 15 s
of wall time.

Latency: one run records 20 s (the recording screen's time-out ends it), then for each effect in
turn scrolls to it, takes a screenshot and taps Play at once, and stops the playback 3 s later.
The tap time is the screenshot file's modification time (written just before the tap, so the
figure errs on the long side); the first played sample is the moment the disk driver's output
file starts anew (it is rewritten each time a playback device opens and gets the first buffer of
the clip at once), found by polling every millisecond. Each Play processes the selected effect
over the 20 s recording first (the processing screen), then plays it.
"""
import os
import signal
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
wait 3500
"""
RECORD = """tap 120 207
tap 120 207
wait 300
tap 120 304
"""


def start(binary, tmp, script, mic):
    with open(os.path.join(tmp, "script.txt"), "w") as f:
        f.write(script)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILEIN=mic,
               SDL_DISKAUDIOFILE=os.path.join(tmp, "played.raw"))
    env.pop("PARLOMAT_HOME", None)
    return subprocess.Popen([binary, "--home", os.path.join(tmp, "home"), "--script", "script.txt"], cwd=tmp,
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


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


def idle(binary):
    screens = {
        "options": TO_OPTIONS,
        "play": TO_OPTIONS + RECORD + "wait 2000\ntap 120 304\nwait 3000\n",
    }
    for name, steps in screens.items():
        with tempfile.TemporaryDirectory() as tmp:
            proc = start(binary, tmp, steps + "screenshot ready.png\nwait 600000\nquit\n", SPEECH)
            wait_for(os.path.join(tmp, "ready.png"), proc)
            time.sleep(0.5)
            c0, t0 = cpu_seconds(proc.pid), time.monotonic()
            time.sleep(15)
            c1, t1 = cpu_seconds(proc.pid), time.monotonic()
            proc.send_signal(signal.SIGTERM)
            proc.wait()
            print("%-8s idle CPU %.2f %% of one core (%.2f s of CPU in %.1f s)" %
                  (name, 100 * (c1 - c0) / (t1 - t0), c1 - c0, t1 - t0))


def latency(binary):
    with tempfile.TemporaryDirectory() as tmp:
        speech = open(SPEECH, "rb").read()
        mic = os.path.join(tmp, "mic.raw")
        with open(mic, "wb") as f:
            f.write(speech * (21 * 32000 // len(speech) + 1))
        script = TO_OPTIONS + RECORD + "wait 20500\nwait 3000\n"  # the time-out at 20 s, post-processing
        for i in range(len(EFFECTS)):
            if i:
                script += "tap 220 12\nwait 500\n"  # the next effect
            script += "screenshot tap%d.png\ntap 120 304\nwait 3000\ntap 120 304\nwait 500\n" % i
        proc = start(binary, tmp, script + "quit\n", mic)
        played = os.path.join(tmp, "played.raw")
        results = []
        last = -1
        for i, name in enumerate(EFFECTS):
            shot = os.path.join(tmp, "tap%d.png" % i)
            wait_for(shot, proc)
            tap = os.stat(shot).st_mtime
            while True:  # the output file starts anew when the playback device opens
                try:
                    size = os.stat(played).st_size
                except FileNotFoundError:
                    size = -1
                if 0 < size and (last < 0 or size < last):
                    first = time.time()
                    break
                if proc.poll() is not None:
                    raise SystemExit("the program ended before playing " + name)
                time.sleep(0.001)
            results.append((name, first - tap))
            time.sleep(2.5)  # playing; the size only grows now
            last = os.stat(played).st_size
        proc.wait()
        for name, s in results:
            print("%-16s %4.0f ms" % (name, 1000 * s))
        print("slowest          %4.0f ms" % (1000 * max(s for _, s in results)))


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in ("idle", "latency"):
        raise SystemExit(__doc__)
    binary = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "release", "parlomat"))
    idle(binary) if sys.argv[1] == "idle" else latency(binary)
