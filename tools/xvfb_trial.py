#!/usr/bin/env python3
"""A person's first session, played under Xvfb with xdotool (a manual check,
not part of CI).

From an empty data folder: the game starts, the start ad's close button is
pressed once it shows, the install tutorial is won by the taps kept in
content/tutorial/play_tutorial_taps.txt (each tap lands on the top card of
its column, found on the screen), the completion box is answered, the back
key opens the quit dialog and its confirm is pressed. The process is then
killed with SIGKILL (nothing more may be saved) and started again on the
same data folder: it must resume the game it left. Screenshots of every
stage go to the output folder, for a person to look at.

    tools/xvfb_trial.py [--exe build/app/velmora] [--out /tmp/velmora_trial]
                        [--display :95]

Needs Xvfb, xdotool and ImageMagick's import (Debian: xvfb, xdotool,
imagemagick).
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Screen:
    def __init__(self, display):
        self.display = display

    def env(self):
        return dict(os.environ, DISPLAY=self.display)

    def grab(self):
        data = subprocess.run(["import", "-display", self.display, "-window", "root",
                               "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        magic, size, _maxval, pixels = data.split(b"\n", 3)
        assert magic == b"P6", magic
        self.width, self.height = map(int, size.split())
        self.pixels = pixels

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def save(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True)

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"],
                       env=self.env(), check=True)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env(), check=True)

    def window(self):
        out = subprocess.run(["xdotool", "search", "--name", "Velmora Spider"],
                             env=self.env(), capture_output=True, text=True).stdout.split()
        if not out:
            return None
        geo = subprocess.run(["xdotool", "getwindowgeometry", out[0]], env=self.env(),
                             capture_output=True, text=True, check=True).stdout
        x, y = map(int, re.search(r"Position: (\d+),(\d+)", geo).groups())
        w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", geo).groups())
        return x, y, w, h


def card_face(rgb):
    r, g, b = rgb
    return r > 200 and g > 200 and b > 180


class Game:
    def __init__(self, exe, screen, xdg, log):
        self.log_path = log
        self.process = subprocess.Popen([exe], env=dict(screen.env(), XDG_DATA_HOME=xdg),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_log(self, text, seconds=60, after=0):
        deadline = time.time() + seconds
        while time.time() < deadline:
            at = self.log().find(text, after)
            if at >= 0:
                return at
            if self.process.poll() is not None:
                sys.exit("the game ended while waiting for %r" % text)
            time.sleep(0.1)
        sys.exit("no %r in the log after %d s" % (text, seconds))


def top_card_y(screen, x, wy, wh):
    """A point on the top card of the column at x: just above the lowest card
    face pixel above the foundations; None for an empty column."""
    screen.grab()
    bottom = max((y for y in range(wy + 100, wy + wh - 200) if card_face(screen.pixel(x, y))),
                 default=None)
    return None if bottom is None else bottom - 12


def settle(screen, top, bottom, seconds=8):
    """Waits until the rows top..bottom stop changing (the move, a collection
    and the turn of the uncovered card are over)."""
    time.sleep(0.3)
    screen.grab()
    last = screen.pixels[top * screen.width * 3:bottom * screen.width * 3]
    still = 0
    deadline = time.time() + seconds
    while still < 2 and time.time() < deadline:
        time.sleep(0.1)
        screen.grab()
        now = screen.pixels[top * screen.width * 3:bottom * screen.width * 3]
        still = still + 1 if now == last else 0
        last = now


def read_taps():
    taps = []
    with open(os.path.join(ROOT, "content/tutorial/play_tutorial_taps.txt")) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line == "deal":
                taps.append(None)
            elif line.startswith("tap "):
                taps.append(int(line[4:]))
    return taps


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", default=os.path.join(ROOT, "build/app/velmora"))
    parser.add_argument("--out", default="/tmp/velmora_trial")
    parser.add_argument("--display", default=":95")
    args = parser.parse_args()

    shutil.rmtree(args.out, ignore_errors=True)
    xdg = os.path.join(args.out, "xdg")
    os.makedirs(xdg)
    log = os.path.join(xdg, "velmora", "velmora.log")
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1280x1024x24"],
                            stderr=subprocess.DEVNULL)
    time.sleep(1)
    screen = Screen(args.display)
    # Leaving needs a window manager: without one, minimising the window does
    # nothing and the game never hears that it went to the background.
    wm = None
    if shutil.which("twm"):
        rc = os.path.join(args.out, "twmrc")
        with open(rc, "w") as f:
            f.write("RandomPlacement\nNoTitle\n")
        wm = subprocess.Popen(["twm", "-f", rc], env=screen.env(),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    else:
        print("no twm: the confirm cannot minimise the window (apt-get install twm)")
    shots = []

    def shot(name):
        path = os.path.join(args.out, name + ".png")
        screen.save(path)
        shots.append(path)

    try:
        game = Game(args.exe, screen, xdg, log)
        game.wait_log("firstAd_start")
        time.sleep(0.5)
        shot("01_start_ad")
        wx, wy, ww, wh = screen.window()
        # The close button shows when the countdown has run out, top right.
        time.sleep(5.5)
        shot("02_start_ad_closable")
        screen.click(wx + ww - 41, wy + 35)
        game.wait_log("Board playable")
        time.sleep(0.3)
        shot("03_tutorial_dealt")

        # Ten columns across the window's width, 51 px apart at this size.
        column_x = [wx + 34 + round(i * (ww - 19) / 10) for i in range(10)]
        # The rightmost pack: the stock shrinks towards the right edge as it deals.
        stock = (wx + ww - 25, wy + wh - 150)
        for n, tap in enumerate(read_taps()):
            if tap is None:
                screen.click(*stock)
            else:
                y = top_card_y(screen, column_x[tap], wy, wh)
                if y is None:
                    sys.exit("no card in column %d at tap %d" % (tap, n))
                screen.click(column_x[tap], y)
            settle(screen, wy + 110, wy + wh - 200)
            if n % 10 == 0:
                shot("04_tutorial_tap_%02d" % n)
        game.wait_log("completed_tutorial", seconds=20)
        time.sleep(2)
        shot("05_tutorial_won")
        # The completion box's one button deals the first random game.
        playable = game.log().rfind("Board playable")
        screen.click(wx + ww // 2, wy + 643)
        game.wait_log("Board playable", after=playable + 1)
        time.sleep(0.5)
        shot("06_random_dealt")
        for x in column_x:
            y = top_card_y(screen, x, wy, wh)
            if y is not None:
                screen.click(x, y)
                settle(screen, wy + 110, wy + wh - 200)
        shot("07_random_played")
        table = (wy + 110, wy + wh - 90)  # the columns, the stock and the foundations
        screen.grab()
        before = screen.pixels[table[0] * screen.width * 3:table[1] * screen.width * 3]
        screen.key("Escape")
        time.sleep(1.0)
        shot("08_quit_dialog")
        leaving = len(game.log())
        screen.click(wx + round(ww * 0.694), wy + 586)  # "Yes"
        time.sleep(1.5)
        shot("09_after_quit")
        print("log after the confirm:")
        print(game.log()[leaving:].strip() or "(nothing)")
        if wm:
            # Back from the background: the window shown again.
            returning = len(game.log())
            subprocess.run(["xdotool", "search", "--name", "Velmora Spider", "windowmap"],
                           env=screen.env(), check=True)
            game.wait_log("Back after", seconds=10, after=returning)
            time.sleep(0.5)
            shot("09b_back")
            print(game.log()[returning:].strip())
        # Nothing more may be saved: whatever the next start finds was saved by now.
        game.process.send_signal(signal.SIGKILL)
        game.process.wait()

        game = Game(args.exe, screen, xdg, log)
        game.wait_log("Board playable (resumed)")
        time.sleep(0.5)
        shot("10_resumed")
        screen.grab()
        after = screen.pixels[table[0] * screen.width * 3:table[1] * screen.width * 3]
        if after != before:
            differing = sum(1 for i in range(0, len(after), 3) if after[i:i + 3] != before[i:i + 3])
            print("the resumed table differs from the one left in %d pixels" % differing)
            return 1
        print("the resumed table is the one left, pixel for pixel")
        return 0
    finally:
        try:
            shot("99_last")
        except subprocess.CalledProcessError:
            pass
        print("\n".join(shots))
        if "game" in locals() and game.process.poll() is None:
            game.process.send_signal(signal.SIGKILL)
        if wm:
            wm.terminate()
        xvfb.terminate()


if __name__ == "__main__":
    sys.exit(main())
