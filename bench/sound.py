"""How soon a channel's sound is heard: a viewer on a dark channel (00)
clicks a local film or radio channel on the keypad, and the bench times,
from the click's release, the page's request, the media file's request, the
player's start (its `playing` event) and the channel's own tone heard on a
sound server of the bench's own (PipeWire with WirePlumber by default, or
PulseAudio), whose null sink is recorded. Round by round, back to the dark
channel in between, which must fall silent.

Run by scripts/bench --sound, which builds everything and starts the display."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from evening import DIGITS, PICTURE, gst, title_of
from localsite import TELL_PLAYING, serve
from run import channel_folder, stop, wait_until_quiet
from soundserver import RATE, SoundServer

# Channel, page, the media file it plays, and its tone.
CHANNELS = ((1, "video-webm.html", "/film.webm", 500), (2, "video-mp4.html", "/film.mp4", 700),
            (3, "audio.html", "/song.mp3", 900), (4, "opus.html", "/stream/radio.opus", 1100))


def make_site(folder):
    """The films and songs, each with its channel's tone, and their pages."""
    def sound(tone, seconds):
        return f"audiotestsrc freq={tone} num-buffers={seconds * 43} ! audioconvert"
    picture = PICTURE.format(frames=750, pattern="ball", width=1280, height=720)
    gst(f"{picture} ! vp8enc deadline=1 ! webmmux name=mux ! filesink location=film.webm "
        f"{sound(500, 30)} ! vorbisenc ! mux.", folder)
    gst(f"{PICTURE.format(frames=750, pattern='smpte', width=1280, height=720)} ! openh264enc ! h264parse "
        f"! mp4mux faststart=true name=mux ! filesink location=film.mp4 {sound(700, 30)} ! avenc_aac ! aacparse "
        f"! mux.", folder)
    gst(f"{sound(900, 140)} ! lamemp3enc ! filesink location=song.mp3", folder)
    # An Ogg/Opus radio: a second of sound, streamed again and again.
    gst(f"{sound(1100, 1)} ! audioresample ! opusenc ! oggmux ! filesink location=radio.opus", folder)
    pages = {
        "video-webm.html": f"<title>film</title><video autoplay loop {TELL_PLAYING} src=film.webm width=1280>",
        "video-mp4.html": f"<title>news</title><video autoplay loop {TELL_PLAYING} src=film.mp4 width=1280>",
        "audio.html": f"<title>radio</title><audio autoplay loop {TELL_PLAYING} src=song.mp3></audio>",
        "opus.html": f"<title>opus</title><audio autoplay loop {TELL_PLAYING} src=/stream/radio.opus></audio>",
    }
    for name, html in pages.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as page:
            page.write(html)
    return pages


def click(xtool, channel):
    x, y = DIGITS[channel]
    done = subprocess.run([xtool, "click", "Korvane", str(x), str(y)], capture_output=True, text=True,
                          timeout=30, check=True)
    return int(done.stdout.split()[0]) / 1e6


def heard_after(sound, tone, since, released, limit):
    """When `tone` was first heard in what the sink played since sample
    `since`: the time its block was found, looking every 10 ms."""
    end = released + limit
    while time.monotonic() < end:
        if sound.first_heard(tone, since) is not None:
            return time.monotonic()
        time.sleep(0.01)
    return None


def silent_after(sound, released):
    """Whether the sink plays nothing from half a second after the click
    for a second of recording."""
    since = sound.recorded()
    while sound.recorded() < since + int(1.5 * RATE):
        time.sleep(0.02)
    quiet = sound.samples[since + RATE // 2:since + int(1.5 * RATE)]
    return max(abs(x) for x in quiet) < 300


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--stack", choices=("pipewire", "pulseaudio"), default="pipewire")
    args = parser.parse_args()
    xtool = os.path.join(args.build, "bench", "xtool")

    site = tempfile.mkdtemp(prefix="korvane-sound-site-")
    folder = tempfile.mkdtemp(prefix="korvane-sound-")
    server = None
    sound = None
    try:
        print("making the films...", file=sys.stderr, flush=True)
        pages = make_site(site)
        server, port, visits = serve(site)
        sound = SoundServer(args.stack)
        # Channel 00 is an empty one: dark and silent.
        env = sound.program_environment(
            channel_folder(folder, [" "] + [f"http://127.0.0.1:{port}/{name}" for _, name, _, _ in CHANNELS]))

        wait_until_quiet()
        launched = subprocess.run([xtool, "launch", "Korvane", os.path.join(args.build, "korvane")], cwd=folder,
                                  env=env, capture_output=True, text=True, timeout=90, check=True)
        pid = int(launched.stdout.split()[0])
        steps = {name: {"page": [], "media": [], "playing": [], "heard": []} for _, name, _, _ in CHANNELS}
        missed = {name: 0 for _, name, _, _ in CHANNELS}
        loud_dark = 0
        try:
            for _ in range(args.rounds):
                for channel, name, media, tone in CHANNELS:
                    released = click(xtool, 0)
                    if not silent_after(sound, released):
                        loud_dark += 1
                    wait_until_quiet(3)
                    since = sound.recorded()
                    released = click(xtool, channel)
                    heard = heard_after(sound, tone, since, released, 10)
                    playing = visits.wait_for("/playing/" + title_of(pages[name]), released, 1)
                    page = visits.first_after("/" + name, released)
                    asked = visits.first_after(media, released)
                    if None in (heard, playing, page, asked):
                        missed[name] += 1
                        print(f"{name}: " + ", ".join(what for what, stamp in (
                            ("not heard", heard), ("no playing event", playing), ("page not asked", page),
                            ("media not asked", asked)) if stamp is None), file=sys.stderr)
                        continue
                    steps[name]["page"].append(page - released)
                    steps[name]["media"].append(asked - released)
                    steps[name]["playing"].append(playing - released)
                    steps[name]["heard"].append(heard - released)
        finally:
            stop(pid)
        print(f"on {args.stack}, from the click to the channel's tone heard, medians of {args.rounds} rounds "
              "(slowest in brackets), and when on the way the page, its media and the player's start came:")
        for _, name, media, _ in CHANNELS:
            times = steps[name]
            if not times["heard"]:
                print(f"  {name}: never heard")
                continue
            print(f"  {name}: heard {statistics.median(times['heard']):.2f} s ({max(times['heard']):.2f} s); "
                  f"page asked {statistics.median(times['page']):.2f} s, {media[1:]} asked "
                  f"{statistics.median(times['media']):.2f} s, playing {statistics.median(times['playing']):.2f} s"
                  + (f"; {missed[name]} rounds not heard within 10 s" if missed[name] else ""))
        print(f"  the dark channel: {'silent every time' if not loud_dark else f'sound heard {loud_dark} times'}")
    finally:
        if sound:
            sound.close()
        if server:
            server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    main()
