"""An evening of zapping: ten channels of ordinary heavy pages served on
127.0.0.1 (video, sound, large pictures, long documentation), and a viewer
who clicks from channel to channel on the keypad, staying a moment on each.
Prints the memory of Korvane's process tree (PSS) as the evening goes on.

Run by scripts/bench --evening, which builds everything and starts the display."""

import argparse
import functools
import http.server
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from run import channel_folder, pss_kib, stop, tree, wait_until_quiet

# The keypad's units keys "0" to "9", client pixels (each key's middle).
DIGITS = {0: (20, 176), 1: (20, 104), 2: (44, 104), 3: (68, 104), 4: (20, 128), 5: (44, 128), 6: (68, 128),
          7: (20, 152), 8: (44, 152), 9: (68, 152)}

PICTURE = "videotestsrc num-buffers={frames} pattern={pattern} ! video/x-raw,width={width},height={height},framerate=25/1"
SOUND = "audiotestsrc num-buffers={buffers} wave={wave} ! audioconvert"


def gst(pipeline, folder):
    subprocess.run(["gst-launch-1.0", "-q"] + pipeline.split(), cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)


def make_media(folder):
    """Two films, a song and pictures, made with GStreamer's test sources."""
    film = PICTURE.format(frames=750, pattern="ball", width=1280, height=720)
    sound = SOUND.format(buffers=1300, wave="sine")
    gst(f"{film} ! vp8enc deadline=1 ! webmmux name=mux ! filesink location=film.webm "
        f"{sound} ! vorbisenc ! mux.", folder)
    gst(f"{PICTURE.format(frames=750, pattern='smpte', width=1280, height=720)} ! openh264enc ! h264parse "
        f"! mp4mux faststart=true name=mux ! filesink location=film.mp4 "
        f"{sound} ! avenc_aac ! aacparse ! mux.", folder)
    gst(f"{SOUND.format(buffers=6000, wave='triangle')} ! lamemp3enc ! filesink location=song.mp3", folder)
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
        "video-webm.html": "<title>film</title><video autoplay loop controls src=film.webm width=1280></video>",
        "video-mp4.html": "<title>news</title><video autoplay loop controls src=film.mp4 width=1280></video>",
        "audio.html": "<title>radio</title><audio autoplay loop controls src=song.mp3></audio>",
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


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class QuietServer(http.server.ThreadingHTTPServer):
    # A viewer who zaps away drops the answers on the way: no trace for that.
    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--zaps", type=int, default=300)
    parser.add_argument("--dwell", type=float, default=2.0, help="seconds on each channel")
    args = parser.parse_args()
    xtool = os.path.join(args.build, "bench", "xtool")

    site = tempfile.mkdtemp(prefix="korvane-evening-site-")
    folder = tempfile.mkdtemp(prefix="korvane-evening-")
    server = None
    try:
        print("making the channels' media...", file=sys.stderr, flush=True)
        make_media(site)
        names = make_channels(site)
        server = QuietServer(("127.0.0.1", 0),
                         functools.partial(QuietHandler, directory=site))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        port = server.server_address[1]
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
            for zap in range(1, args.zaps + 1):
                channel = choose.choice([c for c in DIGITS if c != channel])
                x, y = DIGITS[channel]
                subprocess.run([xtool, "click", "Korvane", str(x), str(y)], capture_output=True, timeout=30,
                               check=True)
                time.sleep(args.dwell)
                if zap % 50 == 0:
                    figures.append((zap, pss_kib(tree(pid)) / 1024))
                    print(f"after {zap} zaps: {figures[-1][1]:.0f} MiB", flush=True)
            time.sleep(10)
            last = pss_kib(tree(pid)) / 1024
            print(f"10 s after the last zap: {last:.0f} MiB "
                  f"(largest on the way: {max([last] + [value for _, value in figures]):.0f} MiB)")
        finally:
            stop(pid)
    finally:
        if server:
            server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    main()
