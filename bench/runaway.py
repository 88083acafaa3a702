"""A runaway page: one that takes memory as fast as it can and never gives it
back. Korvane tunes to it (channel 01, key "1"), and the bench watches the web process's peak
resident size (the kernel's high-water mark, read every few milliseconds)
until the process is ended, then prints how far past the program's memory
limit it got. Two pages: one that grows in steps and gives its main thread
back between them, and one that grows in a single loop that holds it.

Run by scripts/bench after the rounds, or alone on a display with the bench
built:  python3 bench/runaway.py --build build-bench [--korvane PATH]"""

import argparse
import functools
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import time

from run import KEYS, channel_folder, stop, tree

# Each page takes 20 MiB blocks, filled so that they are really held, and
# gives up at `cap` MiB so that a program without a limit does not take
# the machine.
GROW = ("const kept = []; let total = 0; const cap = Number(new URLSearchParams(location.search).get('cap'));"
        "function block() { const b = new Uint8Array(20 << 20); b.fill(1); kept.push(b); total += 20; }")
PAGES = {
    "steps": f"<title>runaway</title><script>{GROW}"
             "function grow() { for (let i = 0; i < 5 && total < cap; ++i) block();"
             " if (total < cap) setTimeout(grow, 0); } grow();</script>",
    "loop": f"<title>runaway</title><script>{GROW}"
            "setTimeout(() => { while (total < cap) block(); }, 0);</script>",
}


def limit_mib():
    """Korvane's limit for a web process: a quarter of the machine's memory,
    at least 512 MiB and at most 3 GiB (src/browser/MemoryCeiling.cpp)."""
    with open("/proc/meminfo") as meminfo:
        total_kib = int(meminfo.readline().split()[1])
    return min(max(total_kib // 4 // 1024, 512), 3072)


def web_processes(pid):
    found = []
    for child in tree(pid):
        try:
            with open(f"/proc/{child}/comm") as comm:
                if comm.read().startswith("WebKitWebProces"):
                    found.append(child)
        except OSError:
            pass
    return found


def high_water_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) // 1024
    except OSError:
        pass
    return None


def serve(folder):
    for name, page in PAGES.items():
        with open(os.path.join(folder, f"{name}.html"), "w") as out:
            out.write(page)
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def measure(korvane, xtool, url, cap_mib, limit_s=120):
    """Starts Korvane on `url` and returns the peak resident MiB of the web
    process that grew, and whether it was ended before the page's cap."""
    folder = tempfile.mkdtemp(prefix="korvane-runaway-")
    try:
        env = channel_folder(folder, ["about:blank", url])
        launched = subprocess.run([xtool, "launch", "Korvane", korvane], cwd=folder, env=env,
                                  capture_output=True, text=True, timeout=90)
        if launched.returncode != 0:
            raise RuntimeError(launched.stderr.strip())
        pid = int(launched.stdout.split()[0])
        try:
            subprocess.run([xtool, "click", "Korvane"] + [str(value) for value in KEYS[0]], check=True,
                           capture_output=True, timeout=30)
            peaks = {}
            grower = None
            end = time.monotonic() + limit_s
            while time.monotonic() < end:
                if grower is None:
                    for process in web_processes(pid):
                        peak = high_water_mib(process)
                        if peak is not None and peak > 200:
                            grower = process
                            peaks[grower] = peak
                    time.sleep(0.005)
                    continue
                peak = high_water_mib(grower)
                if peak is None:
                    return peaks[grower], True
                peaks[grower] = peak
                if peak > cap_mib:
                    return peak, False
                time.sleep(0.002)
            raise RuntimeError("the runaway page did not grow, or was neither ended nor done in time")
        finally:
            stop(pid)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run(korvane, xtool, tries=3):
    """Prints the overshoot past the limit for each page, median of `tries`."""
    limit = limit_mib()
    cap = limit + 2048
    folder = tempfile.mkdtemp(prefix="korvane-runaway-pages-")
    server = serve(folder)
    try:
        print()
        print(f"Runaway page (memory limit {limit} MiB, the page gives up at {cap} MiB; "
              f"peak resident size of its web process, median of {tries}):")
        print()
        print("| page | peak | past the limit | ended | target |")
        print("|---|---|---|---|---|")
        for name in PAGES:
            url = f"http://127.0.0.1:{server.server_address[1]}/{name}.html?cap={cap}"
            results = [measure(korvane, xtool, url, cap) for _ in range(tries)]
            peaks = sorted(peak for peak, _ in results)
            peak = peaks[len(peaks) // 2]
            ended = sum(1 for _, was in results if was)
            print(f"| {name} | {peak} MiB | {peak - limit} MiB | {ended} of {tries} | ≤ 1024 MiB past |", flush=True)
    finally:
        server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--korvane", help="the program to measure (default: the build's)")
    parser.add_argument("--tries", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    run(os.path.abspath(args.korvane or os.path.join(build, "korvane")), os.path.join(build, "bench", "xtool"), args.tries)


if __name__ == "__main__":
    main()
