"""An evening of zapping: ten channels of ordinary heavy pages served on
127.0.0.1 (video, sound, large pictures, long documentation), and a viewer
who clicks from channel to channel on the keypad, staying a moment on each.
Prints the memory of Korvane's process tree (PSS) as the evening goes on,
how soon each channel's page was asked of the site after the click, and how
soon the films and the radio began to play.

Run by scripts/bench --evening, which builds everything and starts the display."""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from run import channel_folder, pss_kib, stop, tree, wait_until_quiet
from localsite import TELL_PLAYING, serve

# The keypad's units keys "0" to "9", client pixels (each key's middle).
DIGITS = {0: (20, 176), 1: (20, 104), 2: (44, 104), 3: (68, 104), 4: (20, 128), 5: (44, 128), 6: (68, 128),
          7: (20, 152), 8: (44, 152), 9: (68, 152)}

PICTURE = "videotestsrc num-buffers={frames} pattern={pattern} ! video/x-raw,width={width},height={height},framerate=25/1"
SOUND = "audiotestsrc num-buffers={buffers} wave={wave} ! audioconvert"


def gst(pipeline, folder):
    subprocess.run(["gst-launch-1.0", "-q"] + pipeline.split(), cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)


def make_films(folder):
    """Two films and a song, made with GStreamer's test sources."""
    film = PICTURE.format(frames=750, pattern="ball", width=1280, height=720)
    sound = SOUND.format(buffers=1300, wave="sine")
    gst(f"{film} ! vp8enc deadline=1 ! webmmux name=mux ! filesink location=film.webm "
        f"{sound} ! vorbisenc ! mux.", folder)
    gst(f"{PICTURE.format(frames=750, pattern='smpte', width=1280, height=720)} ! openh264enc ! h264parse "
        f"! mp4mux faststart=true name=mux ! filesink location=film.mp4 "
        f"{sound} ! avenc_aac ! aacparse ! mux.", folder)
    gst(f"{SOUND.format(buffers=6000, wave='triangle')} ! lamemp3enc ! filesink location=song.mp3", folder)


# The film and radio pages: their titles name them to the site.
MEDIA_PAGES = {
    "video-webm.html": f"<title>film</title><video autoplay loop controls {TELL_PLAYING} src=film.webm "
                       "width=1280></video>",
    "video-mp4.html": f"<title>news</title><video autoplay loop controls {TELL_PLAYING} src=film.mp4 "
                      "width=1280></video>",
    "audio.html": f"<title>radio</title><audio autoplay loop controls {TELL_PLAYING} src=song.mp3></audio>",
}


def make_media(folder):
    """The films, the song and pictures."""
    make_films(folder)
    for number in range(24):
        gst(f"{PICTURE.format(frames=1, pattern=number % 25, width=1920, height=1080)} ! jpegenc "
            f"! filesink location=photo{number}.jpg", folder)
    for number in range(120):
        gst(f"{PICTURE.format(frames=1, pattern=number % 25, width=320, height=240)} ! pngenc "
            f"! filesink location=thumb{number}.png", folder)


def documentation(title, sections, table_rows=0):
    """A long reference page: headings, prose, code, and a table."""
    parts = [f"<!doctype html><meta charset=utf-8><title>{title}</title>"
             "<style>body{font:16px serif;max-width:60em;margin:auto}pre{background:#eee}"
             "td{border:1px solid #ccc}</style>"]
    for section in range(sections):
        parts.append(f"<h2 id=s{section}>Section {section}</h2>")
        parts.append("<p>" + " ".join(f"word{(section * 31 + word) % 977}" for word in range(120)) + "</p>")
        parts.append("<pre>" + "\n".join(f"call_{section}_{line}(argument, {line});" for line in range(12))
                     + "</pre>")
        parts.append("".join(f"<a href=#s{(section + link) % sections}>see {link}</a> " for link in range(8)))
    if table_rows:
        parts.append("<table>" + "".join(f"<tr><td>{row}<td>name{row}<td>{row * 7 % 1000}<td>value {row}"
                                         for row in range(table_rows)) + "</table>")
    return "".join(parts)


def make_channels(folder):
    """The ten pages, channels 00 to 09."""
    pages = {
        **MEDIA_PAGES,
        "photos.html": "<title>photos</title>" + "".join(f"<img src=photo{n}.jpg width=960>" for n in range(24)),
        "manual.html": documentation("manual", 1500),
        "tables.html": documentation("tables", 200, table_rows=8000),
        "canvas.html": "<title>canvas</title><canvas width=1280 height=720></canvas><script>"
                       "const c = document.querySelector('canvas').getContext('2d'); let t = 0;"
                       "(function frame() { t++; for (let i = 0; i < 200; i++) {"
                       "c.fillStyle = `hsl(${(t + i) % 360},70%,50%)`;"
                       "c.fillRect((i * 37 + t) % 1280, (i * 53 + t) % 720, 40, 40); }"
                       "requestAnimationFrame(frame); })();</script>",
        "thumbs.html": "<title>thumbs</title>" + "".join(f"<img src=thumb{n}.png>" for n in range(120)),
        "reference.html": documentation("reference", 3000),
        "news.html": "<title>front</title>" + documentation("front", 60).split("</style>", 1)[1]
                     + "".join(f"<img src=thumb{n}.png width=160>" for n in range(20)),
    }
    for name, html in pages.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as page:
            page.write(html)
    return list(pages)


def title_of(html):
    return html.split("<title>", 1)[1].split("</title>", 1)[0]


def spread(values):
    """Median and largest, in seconds."""
    return f"median {statistics.median(values):.2f} s, slowest {max(values):.2f} s" if values else "none"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--zaps", type=int, default=300)
    parser.add_argument("--dwell", type=float, default=2.0, help="seconds on each channel")
    parser.add_argument("--verbose", action="store_true", help="a line for each zap")
    args = parser.parse_args()
    xtool = os.path.join(args.build, "bench", "xtool")

    site = tempfile.mkdtemp(prefix="korvane-evening-site-")
    folder = tempfile.mkdtemp(prefix="korvane-evening-")
    server = None
    try:
        print("making the channels' media...", file=sys.stderr, flush=True)
        make_media(site)
        names = make_channels(site)
        server, port, visits = serve(site)
        env = channel_folder(folder, [f"http://127.0.0.1:{port}/{name}" for name in names])

        wait_until_quiet()
        launched = subprocess.run([xtool, "launch", "Korvane", os.path.join(args.build, "korvane")], cwd=folder,
                                  env=env, capture_output=True, text=True, timeout=90, check=True)
        pid = int(launched.stdout.split()[0])
        try:
            time.sleep(3)
            figures = [(0, pss_kib(tree(pid)) / 1024)]
            print(f"start: {figures[0][1]:.0f} MiB", flush=True)
            choose = random.Random(1)
            channel = 0
            asked = []  # seconds from each click to its page's request; None: never asked
            playing = []  # seconds from each film or radio click to its playing
            for zap in range(1, args.zaps + 1):
                channel = choose.choice([c for c in DIGITS if c != channel])
                x, y = DIGITS[channel]
                clicked = subprocess.run([xtool, "click", "Korvane", str(x), str(y)], capture_output=True,
                                         text=True, timeout=30, check=True)
                released = int(clicked.stdout.split()[0]) / 1e6
                time.sleep(args.dwell)
                stamp = visits.first_after("/" + names[channel], released)
                asked.append(None if stamp is None else stamp - released)
                if names[channel] in MEDIA_PAGES:
                    stamp = visits.first_after("/playing/" + title_of(MEDIA_PAGES[names[channel]]), released)
                    playing.append(None if stamp is None else stamp - released)
                if args.verbose:
                    print(f"zap {zap}: {names[channel]} asked after {asked[-1]}"
                          + (f", playing after {playing[-1]}" if names[channel] in MEDIA_PAGES else ""),
                          file=sys.stderr)
                if zap % 50 == 0:
                    figures.append((zap, pss_kib(tree(pid)) / 1024))
                    print(f"after {zap} zaps: {figures[-1][1]:.0f} MiB", flush=True)
            time.sleep(10)
            last = pss_kib(tree(pid)) / 1024
            print(f"10 s after the last zap: {last:.0f} MiB "
                  f"(largest on the way: {max([last] + [value for _, value in figures]):.0f} MiB)")
            seen = [delay for delay in asked if delay is not None]
            print(f"page asked for within 1 s of the click: {sum(delay <= 1 for delay in seen)} of {len(asked)} "
                  f"zaps (never: {len(asked) - len(seen)}; {spread(seen)})")
            seen = [delay for delay in playing if delay is not None]
            print(f"film or radio playing within {args.dwell:g} s of the click: {len(seen)} of {len(playing)} "
                  f"(within 1 s: {sum(delay <= 1 for delay in seen)}; {spread(seen)})")
        finally:
            stop(pid)
    finally:
        if server:
            server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    main()
