"""How long a drop-down list of many options takes to open: from the press
on the <select> to the list's first pixels on screen, as a person sees it.
The page is served on 127.0.0.1 and shown on channel 01; each round clicks
the list open, then clicks the page beside it to close it.

Run by scripts/bench --options, which builds everything and starts the display."""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from run import channel_folder, stop, wait_until_quiet

KEY_ONE = (20, 104)  # the keypad's "1", client pixels
PAGE = (88, 96)  # the page's top left corner in the window, client pixels
SELECT = (10, 10, 240, 24)  # left, top, width, height on the page


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def page(options):
    left, top, width, height = SELECT
    return ("<!doctype html><meta charset=utf-8><title>options</title><style>body{margin:0}"
            f"select{{position:absolute;left:{left}px;top:{top}px;width:{width}px;height:{height}px}}</style>"
            "<select>" + "".join(f"<option>option {n}</option>" for n in range(options)) + "</select>")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--count", type=int, default=100_000, help="options in the list")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    xtool = os.path.join(args.build, "bench", "xtool")

    site = tempfile.mkdtemp(prefix="korvane-options-site-")
    folder = tempfile.mkdtemp(prefix="korvane-options-")
    server = None
    try:
        with open(os.path.join(site, "options.html"), "w", encoding="utf-8") as out:
            out.write(page(args.count))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        env = channel_folder(folder, ["about:blank", f"http://127.0.0.1:{server.server_address[1]}/options.html"])
        wait_until_quiet()
        launched = subprocess.run([xtool, "launch", "Korvane", os.path.join(args.build, "korvane")], cwd=folder,
                                  env=env, capture_output=True, text=True, timeout=90, check=True)
        pid = int(launched.stdout.split()[0])
        try:
            time.sleep(2)
            subprocess.run([xtool, "click", "Korvane", *map(str, KEY_ONE)], capture_output=True, timeout=30,
                           check=True)
            time.sleep(2)
            left, top, width, height = SELECT
            x, y = PAGE[0] + left + width // 2, PAGE[1] + top + height // 2
            # Where the list shows: below the <select>, as wide as it and more.
            watched = [PAGE[0] + left, PAGE[1] + top + height + 4, 300, 200]
            beside = (PAGE[0] + 600, PAGE[1] + 400)
            times = []
            for round_number in range(args.rounds):
                wait_until_quiet()
                opened = subprocess.run([xtool, "open-list", "Korvane", str(x), str(y), *map(str, watched)],
                                        capture_output=True, text=True, timeout=60)
                if opened.returncode != 0:
                    raise RuntimeError(opened.stderr.strip())
                times.append(int(opened.stdout) / 1000)
                print(f"round {round_number + 1}: {times[-1]:.0f} ms", file=sys.stderr, flush=True)
                wait_until_quiet()
                subprocess.run([xtool, "click", "Korvane", *map(str, beside)], capture_output=True, timeout=30,
                               check=True)
            print(f"{args.count} options, {args.rounds} rounds: press to list on screen, median "
                  f"{statistics.median(times):.0f} ms (least {min(times):.0f}, most {max(times):.0f}); target < 1000 ms")
        finally:
            stop(pid)
    finally:
        if server:
            server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    main()
