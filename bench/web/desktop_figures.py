#!/usr/bin/env python3
"""The desktop Release build's cells of the web figures, on a later start (consent given): when the game
loader starts (the "01_StartGameLoader" event, in the first frames), when level 1 starts ("LevelStart";
playable once the scene's fade has gone, 0.33 s later) and the CPU time the whole process uses per second
while nothing moves (from /proc). Windowed on SDL's offscreen video driver (no display needed), so the loop
sleeps when idle as on a real desktop:

    python3 bench/web/desktop_figures.py [--size 390x844] [--idle-seconds 30]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GAME = os.path.join(ROOT, "build", "release", "peekaboo")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run(size, script, data, on_line=lambda t, line, pid: None):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(script)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    start = time.monotonic()
    p = subprocess.Popen([GAME, "--size", size, "--data-dir", data, "--script", f.name], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, env=env)
    for line in p.stdout:
        on_line(time.monotonic() - start, line, p.pid)
    p.wait()
    os.unlink(f.name)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--size", default="390x844")
    a.add_argument("--idle-seconds", type=float, default=30)
    o = a.parse_args()
    marks, samples = {}, {}

    def note(t, line, pid):
        if "loader" not in marks and "-> Technical" in line:
            marks["loader"] = t
        if "level" not in marks and "-> LevelStart" in line:
            marks["level"] = t
            samples["pid"] = pid

    with tempfile.TemporaryDirectory() as data:
        run(o.size, "wait 4.5\ntap-node AcceptButton\nwait 4\nquit\n", data)  # the first start's consent
        run(o.size, "wait %g\nquit\n" % (o.idle_seconds + 12), data, note)
        # The idle stretch: from 4 s after the level started (its opening effects over).
    print(f"desktop Release {o.size}: loader {marks['loader']:.2f} s, level 1 started {marks['level']:.2f} s")
    with tempfile.TemporaryDirectory() as data:
        run(o.size, "wait 4.5\ntap-node AcceptButton\nwait 4\nquit\n", data)

        def idle(t, line, pid):
            if "-> LevelStart" in line and "a" not in samples:
                time.sleep(4)
                samples["a"] = (time.monotonic(), cpu_seconds(pid))
                time.sleep(o.idle_seconds)
                samples["b"] = (time.monotonic(), cpu_seconds(pid))

        run(o.size, "wait %g\nquit\n" % (o.idle_seconds + 12), data, idle)
    (t0, c0), (t1, c1) = samples["a"], samples["b"]
    print(f"idle: {100 * (c1 - c0) / (t1 - t0):.1f} % of one core over {t1 - t0:.0f} s")


if __name__ == "__main__":
    sys.exit(main())
