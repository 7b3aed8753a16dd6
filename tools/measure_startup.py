#!/usr/bin/env python3
"""Start-up figures of a returning player, read from the game's log (a
manual measurement, not part of CI).

A data folder is prepared once: a first run deals a random game (the new
player's start ad is switched off by the remote configuration, so nothing
waits on it). Then the game is started N times on that folder, each a fresh
process, and each run gives:

    first frame   "First frame drawn" (the window's first picture)
    playable      "Board playable (resumed)" (the resumed board takes input)
    rss           VmRSS when the board became playable, and 2 s later

Lines carry "[N ms]" since the process started. Medians are printed.

    tools/measure_startup.py [--exe build/app/velmora] [--runs 10] [--display :96]

The game runs in a window under Xvfb: a headless game steps its frames
without waiting for real time, so its log times are no start-up figures.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def ms_of(log, text):
    m = re.search(r"^\[(\d+) ms\] \[\w+\] " + re.escape(text), log, re.M)
    return int(m.group(1)) if m else None


def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except FileNotFoundError:
        return None


def run(exe, data, env, wait_for):
    log_path = os.path.join(data, "velmora.log")
    if os.path.exists(log_path):
        os.remove(log_path)
    args = [exe, "--data-dir", data]
    process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 60
    log = ""
    while time.time() < deadline:
        with open(log_path, errors="replace") if os.path.exists(log_path) else open(os.devnull) as f:
            log = f.read()
        if wait_for in log:
            break
        time.sleep(0.01)
    else:
        process.kill()
        sys.exit("no %r after 60 s" % wait_for)
    rss_ready = rss_mb(process.pid)
    time.sleep(2)
    rss_later = rss_mb(process.pid)
    process.terminate()  # the quit path: the record is flushed
    process.wait()
    return log, rss_ready, rss_later


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", default=os.path.join(ROOT, "build/app/velmora"))
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--display", default=":96")
    args = parser.parse_args()

    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1280x1024x24"],
                            stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = dict(os.environ, DISPLAY=args.display)
    data = tempfile.mkdtemp(prefix="velmora_measure_")
    try:
        with open(os.path.join(data, "remote_config.json"), "w") as f:
            f.write('{"tutorial_style":"play_level","interstitialWithFirstAvailabe":"Closed"}')
        run(args.exe, data, env, "Board playable (dealt)")
        rows = []
        for _ in range(args.runs):
            log, rss_ready, rss_later = run(args.exe, data, env, "Board playable (resumed)")
            rows.append((ms_of(log, "First frame drawn"), ms_of(log, "Board playable (resumed)"),
                         rss_ready, rss_later))
        print("run  first frame  playable  rss at playable  rss 2 s later")
        for i, (first, playable, ready, later) in enumerate(rows):
            print("%3d  %8d ms  %5d ms  %10.1f MB  %10.1f MB" % (i + 1, first, playable, ready, later))
        print("median first frame %d ms, playable %d ms, rss %.1f MB / %.1f MB" % (
            statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows),
            statistics.median(r[2] for r in rows), statistics.median(r[3] for r in rows)))
    finally:
        shutil.rmtree(data, ignore_errors=True)
        xvfb.terminate()
    return 0


if __name__ == "__main__":
    sys.exit(main())
