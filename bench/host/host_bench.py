#!/usr/bin/env python3
"""Benchmarks of the real parlomat binary, headless (SDL's dummy video, disk audio).

    bench/host/host_bench.py idle [BINARY]      idle CPU for 15 s on the options and the play screen
    bench/host/host_bench.py latency [BINARY]   Play tap to first played sample, 20 s recording, each effect
    bench/host/host_bench.py cpu [BINARY]       CPU while recording, playing and dragging, under Xvfb and dummy video
    bench/host/host_bench.py slide [BINARY]     when the slide's frames reach an Xvfb window, after a tap or a release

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

Cpu: the CPU of one core that the process takes over 10 s of wall time, in three activities, each
under two video drivers: x11 with a real window on a private Xvfb server (started by the script,
1280 x 1024 x 24, no window manager; Mesa's software rasteriser when SDL picks OpenGL) and
dummy. "record" is the recording screen from 1 s after the Record soft key; "play" the playing
screen of a 20 s import from 1 s after Play; "drag" drags of 200 px across the effect picture,
left and right without a break (the script's drag: a move every 15 ms). Beside them, under the
same drivers, the yardstick build/bench/bench/host/present_floor (make bench): a bare SDL program
that uploads and presents the whole picture at twice its size every 10 ms. For x11 the Xvfb
server's own CPU over the same 10 s is given too (it copies what is presented into its frame
buffer).

Slide: the program under Xvfb (x11, a real window) with PARLOMAT_FRAME_LOG, on the play screen:
ten taps on the right header arrow, 600 ms apart, then ten drags of 90 px released slowly (the
slide goes on from the drag), and ten of 40 px (slid back). For each, the presents that follow
the release (the tap's release, or the drag's): the time from the release to the first one, and
the gaps between the next ones, in ms; and the display's refresh as SDL reports it.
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
               SDL_DISKAUDIOFILE=os.path.join(tmp, "played.raw"))
    env.update(extra_env or {})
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


def run_seconds(pid):
    """Time on a CPU of every thread of pid, from the scheduler's own clock (nanoseconds): unlike
    the 10 ms ticks it does not charge a whole tick to a task woken by a timer just before it."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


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
        script += "screenshot done.png\nwait 600000\n"  # ended by SIGTERM: a quit would ask about the take
        proc = start(binary, tmp, script, SPEECH, ["--import", wav], {"SDL_DISKAUDIODELAY": "1"})
        results = []
        for i, name in enumerate(EFFECTS):
            shot = os.path.join(tmp, "tap%d.png" % i)
            wait_for(shot, proc)
            tap = os.stat(shot).st_mtime
            results.append((name, first_sound(played) - tap))
            time.sleep(1.0)  # played out by now (the disk driver runs unpaced)
            os.remove(played)  # the next playback device makes it anew
        wait_for(os.path.join(tmp, "done.png"), proc)
        proc.send_signal(signal.SIGTERM)
        proc.wait()
        for name, s in results:
            print("%-16s %4.0f ms" % (name, 1000 * s))
        print("slowest          %4.0f ms" % (1000 * max(s for _, s in results)))


def start_xvfb():
    """A private Xvfb server on the first free display from :90; returns (process, display)."""
    for n in range(90, 120):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.time() + 10
        while time.time() < end and proc.poll() is None:
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                time.sleep(0.2)
                return proc, ":%d" % n
            time.sleep(0.05)
        proc.kill()
        proc.wait()
    raise SystemExit("Xvfb did not start (apt-get install xvfb)")


def measure(proc, others=(), seconds=10.0):
    """CPU % of one core of proc over seconds of wall time, by ticks and by the scheduler's clock,
    then by ticks of each of others."""
    pids = [proc.pid] + [o.pid for o in others]
    c0, r0, t0 = [cpu_seconds(p) for p in pids], run_seconds(proc.pid), time.monotonic()
    time.sleep(seconds)
    c1, r1, t1 = [cpu_seconds(p) for p in pids], run_seconds(proc.pid), time.monotonic()
    ticks = [100 * (b - a) / (t1 - t0) for a, b in zip(c0, c1)]
    return [ticks[0], 100 * (r1 - r0) / (t1 - t0)] + ticks[1:]


DRAGS = "".join("drag 30 100 230 100\ndrag 230 100 30 100\n" for _ in range(60))


def cpu(binary):
    floor = os.path.join(ROOT, "build", "bench", "bench", "host", "present_floor")
    xvfb, display = start_xvfb()
    rows = []
    try:
        for video in ("x11", "dummy"):
            env = {"SDL_VIDEODRIVER": video, "DISPLAY": display}
            others = [xvfb] if video == "x11" else []
            with tempfile.TemporaryDirectory() as tmp:
                for what, mode in (("present", []), ("wake", ["wake"])):
                    if not os.path.exists(floor):
                        break
                    proc = subprocess.Popen([floor, "13"] + mode, env=dict(os.environ, **env),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    time.sleep(2)
                    rows.append(("floor: %s every 10 ms" % what, video, measure(proc, others)))
                    proc.wait()
                mark = os.path.join(tmp, "mark.png")
                write_wav(os.path.join(tmp, "speech20.wav"), 20)
                write_wav(os.path.join(tmp, "speech3.wav"), 3)
                runs = [("record", "tap 120 153\ntap 120 153\nwait 300\ntap 120 304\nscreenshot mark.png\n", ()),
                        ("play", "wait 2000\ntap 120 304\nscreenshot mark.png\n", ["--import", "speech20.wav"]),
                        ("drag", "wait 2000\nscreenshot mark.png\n" + DRAGS, ["--import", "speech3.wav"])]
                for what, steps, args in runs:
                    proc = start(binary, tmp, TO_OPTIONS + steps + "wait 600000\n", SPEECH, args, env)
                    wait_for(mark, proc)
                    time.sleep(1)
                    rows.append((what, video, measure(proc, others)))
                    proc.send_signal(signal.SIGTERM)
                    proc.wait()
                    os.remove(mark)
    finally:
        xvfb.terminate()
        xvfb.wait()
    print("%-28s %-6s %8s %10s" % ("", "video", "ticks", "scheduler"))
    for what, video, c in rows:
        extra = "   (Xvfb %.1f %%)" % c[2] if len(c) > 2 else ""
        print("%-28s %-6s %6.2f %% %8.2f %% of one core%s" % (what, video, c[0], c[1], extra))


def slide(binary):
    xvfb, display = start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as tmp:
            write_wav(os.path.join(tmp, "speech3.wav"), 3)
            script = TO_OPTIONS + "wait 2000\n"
            script += "tap 220 12\nwait 600\n" * 10
            for dx in [-90] * 10 + [-40] * 10:
                script += "down 180 100\n"
                for i in range(1, 10):
                    script += "wait 30\nmove %d 100\n" % (180 + dx * i // 9)
                script += "wait 200\nup %d 100\nwait 600\n" % (180 + dx)
            log = os.path.join(tmp, "frames.log")
            # Ended by SIGTERM: a quit would ask first whether to discard the unsaved take.
            proc = start(binary, tmp, script + "screenshot done.png\nwait 600000\n", SPEECH,
                         ["--import", "speech3.wav"],
                         {"SDL_VIDEODRIVER": "x11", "DISPLAY": display, "PARLOMAT_FRAME_LOG": log})
            wait_for(os.path.join(tmp, "done.png"), proc)
            proc.send_signal(signal.SIGTERM)
            proc.wait()
            lines = [l.split() for l in open(log)]
    finally:
        xvfb.terminate()
        xvfb.wait()
    runs, cur = [], None
    for l in lines:
        t, what = float(l[0]), l[1]
        if what == "release":
            cur = [t]
            runs.append(cur)
        elif what == "press":
            cur = None
        elif what == "present" and cur is not None and t - cur[0] < 300:
            cur.append(t)
    runs = runs[2:]  # the two taps of the language list
    for name, group in (("tap on the arrow", runs[0:10]), ("drag of 90 px", runs[10:20]), ("drag of 40 px", runs[20:30])):
        first = [r[1] - r[0] for r in group if len(r) > 1]
        gaps = [b - a for r in group for a, b in zip(r[1:], r[2:])]
        counts = sorted(set(len(r) - 1 for r in group))
        print("%-18s frames %s; release to first frame %.1f..%.1f ms; gaps %.1f..%.1f ms (median %.1f)" %
              (name, "/".join(map(str, counts)), min(first), max(first), min(gaps), max(gaps),
               sorted(gaps)[len(gaps) // 2]))


if __name__ == "__main__":
    modes = {"idle": idle, "latency": latency, "cpu": cpu, "slide": slide}
    if len(sys.argv) < 2 or sys.argv[1] not in modes:
        raise SystemExit(__doc__)
    binary = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "release", "parlomat"))
    modes[sys.argv[1]](binary)
