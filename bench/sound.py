"""How soon a channel's sound starts: a viewer on a dark channel (00) clicks
a local film or radio channel on the keypad, and the bench times, from the
click's release, the page's request, the media file's request and the
player's start (its `playing` event, from which the sound goes to the sound
card). Round by round, back to the dark channel in between.

Run by scripts/bench --sound, which builds everything and starts the display."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from evening import DIGITS, MEDIA_PAGES, make_films, title_of
from localsite import serve
from run import channel_folder, stop, wait_until_quiet

# Channel, page and the media file it plays.
CHANNELS = ((1, "video-webm.html", "/film.webm"), (2, "video-mp4.html", "/film.mp4"), (3, "audio.html", "/song.mp3"))


def click(xtool, channel):
    x, y = DIGITS[channel]
    done = subprocess.run([xtool, "click", "Korvane", str(x), str(y)], capture_output=True, text=True,
                          timeout=30, check=True)
    return int(done.stdout.split()[0]) / 1e6


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    args = parser.parse_args()
    xtool = os.path.join(args.build, "bench", "xtool")

    site = tempfile.mkdtemp(prefix="korvane-sound-site-")
    folder = tempfile.mkdtemp(prefix="korvane-sound-")
    server = None
    try:
        print("making the films...", file=sys.stderr, flush=True)
        make_films(site)
        for name, html in MEDIA_PAGES.items():
            with open(os.path.join(site, name), "w", encoding="utf-8") as page:
                page.write(html)
        server, port, visits = serve(site)
        # Channel 00 is an empty one: dark and silent.
        env = channel_folder(folder, [" "] + [f"http://127.0.0.1:{port}/{name}" for _, name, _ in CHANNELS])

        wait_until_quiet()
        launched = subprocess.run([xtool, "launch", "Korvane", os.path.join(args.build, "korvane")], cwd=folder,
                                  env=env, capture_output=True, text=True, timeout=90, check=True)
        pid = int(launched.stdout.split()[0])
        steps = {name: {"page": [], "media": [], "playing": []} for _, name, _ in CHANNELS}
        missed = {name: 0 for _, name, _ in CHANNELS}
        try:
            for _ in range(args.rounds):
                for channel, name, media in CHANNELS:
                    click(xtool, 0)
                    time.sleep(1)
                    wait_until_quiet(3)
                    released = click(xtool, channel)
                    playing = visits.wait_for("/playing/" + title_of(MEDIA_PAGES[name]), released, 10)
                    page = visits.first_after("/" + name, released)
                    asked = visits.first_after(media, released)
                    if None in (playing, page, asked):
                        missed[name] += 1
                        continue
                    steps[name]["page"].append(page - released)
                    steps[name]["media"].append(asked - page)
                    steps[name]["playing"].append(playing - asked)
        finally:
            stop(pid)
        print(f"from the click to the sound, medians of {args.rounds} rounds (slowest in brackets):")
        for _, name, media in CHANNELS:
            times = steps[name]
            if not times["playing"]:
                print(f"  {name}: never played")
                continue
            total = [sum(parts) for parts in zip(times["page"], times["media"], times["playing"])]
            print(f"  {name}: {statistics.median(total):.2f} s ({max(total):.2f} s) = page asked "
                  f"{statistics.median(times['page']):.2f} s + {media[1:]} asked "
                  f"{statistics.median(times['media']):.2f} s + playing "
                  f"{statistics.median(times['playing']):.2f} s"
                  + (f"; {missed[name]} rounds without sound within 10 s" if missed[name] else ""))
    finally:
        if server:
            server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    main()
