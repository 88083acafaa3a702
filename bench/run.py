"""Measures Korvane against the floor (a bare GTK window with one WebKit view),
alternating the programs round by round, and prints medians and paired ratios.

Run by scripts/bench, which builds everything and starts the display."""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# The keypad keys "1" and "2" (and the floor's two buttons), client pixels;
# key "1" shows channel 01, key "2" channel 02.
KEYS = ((20, 104), (44, 104))


class Server:
    """The bench server; keeps every request as (monotonic µs, path). With a
    delay, the network: each answer held that long, cacheable resources, and
    a second site on 127.0.0.2."""

    def __init__(self, binary, delay_ms=0):
        command = [binary] + (["--delay", str(delay_ms)] if delay_ms else [])
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
        self.network = bool(delay_ms)
        self.port = int(self.process.stdout.readline().split()[1])
        self.requests = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            stamp, path = line.split(maxsplit=1)
            self.requests.append((int(stamp), path.strip()))

    def url(self, path, site=1):
        return f"http://127.0.0.{site}:{self.port}{path}"

    def channels(self):
        """The two channels' pages; on the network, each on a site of its own."""
        return [self.url(f"/{number}/page.html", number if self.network else 1) for number in (1, 2)]


    def requested_after(self, path, since_us, timeout_s):
        end = time.monotonic() + timeout_s
        while time.monotonic() < end:
            for stamp, seen in list(self.requests):
                if seen == path and stamp >= since_us:
                    return stamp
            time.sleep(0.005)
        return None


def tree(pid):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    ppid = int(stat.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


class WebProcessWatch:
    """Notes when the first web process that was not there before appears:
    the engine's own start, which the window's mapping does not show (a
    program may map its window before it loads the engine, or after)."""

    NAME = "WebKitWebProces"  # the kernel keeps the first 15 characters

    def __init__(self):
        self.before = {int(entry) for entry in os.listdir("/proc") if entry.isdigit()}
        self.seen_us = None
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    @classmethod
    def _web_processes(cls, known):
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) not in known:
                try:
                    with open(f"/proc/{entry}/comm") as comm:
                        if comm.read().strip() == cls.NAME:
                            yield int(entry)
                except OSError:
                    pass

    def _watch(self):
        # Only the processes that were not there before are read, each time
        # again: a child takes its new name at its exec, after its fork.
        end = time.monotonic() + 60
        while not self._stop.is_set() and time.monotonic() < end:
            if any(True for _ in self._web_processes(self.before)):
                self.seen_us = int(time.monotonic() * 1e6)
                return
            time.sleep(0.001)

    def wait(self, timeout_s=30):
        """The monotonic time in µs the web process was first seen, or None."""
        self._thread.join(timeout_s)
        self._stop.set()
        return self.seen_us


def disk_kib(folder):
    """What the files under `folder` take on disk."""
    total = 0
    for base, _, files in os.walk(folder):
        for name in files:
            try:
                total += os.lstat(os.path.join(base, name)).st_blocks * 512
            except OSError:
                pass
    return total / 1024


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_seconds(pids):
    """The CPU time the processes have taken, in seconds: from the kernel's
    count in nanoseconds (schedstat) where it keeps one, else in clock
    ticks (10 ms), too coarse for the idle figures."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0]) / 1e9
            continue
        except (OSError, IndexError, ValueError):
            pass
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
                total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            pass
    return total


def cpu_busy_fraction(interval_s):
    """The share of the machine's CPU time that was busy over the interval."""
    def sample():
        with open("/proc/stat") as stat:
            fields = [int(value) for value in stat.readline().split()[1:]]
        return sum(fields), fields[3] + fields[4]  # all, idle + iowait
    total_before, idle_before = sample()
    time.sleep(interval_s)
    total_after, idle_after = sample()
    total = total_after - total_before
    return 1 - (idle_after - idle_before) / total if total else 0


def wait_until_quiet(limit_s=10):
    """Waits, up to a limit, for the last program's processes to wind down,
    so that one run's tail does not land in the next one's figures."""
    end = time.monotonic() + limit_s
    while time.monotonic() < end and cpu_busy_fraction(0.2) > 0.1:
        pass


def stop(pid):
    pids = tree(pid)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    end = time.monotonic() + 10
    while time.monotonic() < end and os.path.exists(f"/proc/{pid}") and not is_zombie(pid):
        time.sleep(0.02)
    for other in pids:
        try:
            os.kill(other, signal.SIGKILL)
        except ProcessLookupError:
            pass


def is_zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def channel_folder(folder, channels):
    """Makes `folder` a working folder whose channels 00, 01, ... hold
    `channels` (the rest about:blank), and returns the environment of a
    program run there, its data, cache and settings kept in the folder."""
    with open(os.path.join(folder, "urls.txt"), "w", newline="") as urls:
        urls.write("100\r\n" + "".join(f"{channel}\r\n" for channel in channels)
                   + "about:blank\r\n" * (100 - len(channels)))
    env = dict(os.environ)
    for name in ("DATA", "CACHE", "CONFIG"):
        env[f"XDG_{name}_HOME"] = os.path.join(folder, name.lower())
    return env


def measure(program, args, server, idle_s):
    folder = tempfile.mkdtemp(prefix="korvane-bench-")
    try:
        channels = server.channels()
        env = channel_folder(folder, ["about:blank"] + channels)
        title = program["title"]
        command = [args.xtool, "launch", title] + program["command"] + (channels if program["channel_arg"] else [])
        wait_until_quiet()
        watch = WebProcessWatch()
        launched = subprocess.run(command, cwd=folder, env=env, capture_output=True, text=True, timeout=90)
        if launched.returncode != 0:
            raise RuntimeError(launched.stderr.strip())
        pid, startup_us, exec_us = (int(value) for value in launched.stdout.split())
        try:
            engine_us = watch.wait()
            if engine_us is None:
                raise RuntimeError(f"{program['name']}: no web process started")
            time.sleep(args.settle)  # let the start-up load and the engine's processes come to rest
            blank = idle_cpu(pid, idle_s)  # both start on about:blank
            timed = [switch(args.xtool, program, title, click, server) for click in range(args.clicks)]
            switches = [whole for whole, _, _, _ in timed]
            time.sleep(2)
            memory = pss_kib(tree(pid))
            still = idle_cpu(pid, idle_s)  # on the last channel's page
        finally:
            stop(pid)
        disk = disk_kib(os.path.join(folder, "cache")) / 1024
        # Switched on again on a channel seen in the launch before, with
        # what the engine kept of it on disk.
        seen = power_on(program, args, server, folder) if server.network else (0, 0, 0)
        return {"startup": startup_us / 1000, "engine": (engine_us - exec_us) / 1000, "switch": statistics.median(switches), "switches": switches,
                "asked": [asked for _, asked, _, _ in timed], "last": [last for _, _, last, _ in timed],
                "requests": [count for _, _, _, count in timed], "disk": disk,
                "memory": memory / 1024, "idle_blank": blank, "idle_still": still,
                "seen_load": seen[0], "seen_last": seen[1], "seen_requests": seen[2]}
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def power_on(program, args, server, folder=None):
    """Power on to picture: starts the program and presses key "1" the moment
    its window is mapped, as a viewer who switches the set on and picks a
    channel at once; returns the milliseconds from the exec to channel 01's
    load event and to its last resource's request, and how many requests
    the site had for the page. In `folder`, a working folder of an earlier
    launch's (with what its engine kept), else in a new one."""
    own = folder is None
    folder = folder or tempfile.mkdtemp(prefix="korvane-bench-")
    try:
        channels = server.channels()
        env = channel_folder(folder, ["about:blank"] + channels)
        x, y = KEYS[0]
        command = [args.xtool, "launch-click", program["title"], str(x), str(y)] + program["command"] + (
            channels if program["channel_arg"] else [])
        wait_until_quiet()
        launched = subprocess.run(command, cwd=folder, env=env, capture_output=True, text=True, timeout=90)
        if launched.returncode != 0:
            raise RuntimeError(launched.stderr.strip())
        pid, _, exec_us, _ = (int(value) for value in launched.stdout.split())
        try:
            loaded_us = server.requested_after("/1/loaded", exec_us, 30)
            if loaded_us is None:
                raise RuntimeError(f"{program['name']}: channel 01 was not on at power on")
            asked = [stamp for stamp, path in list(server.requests)
                     if path.startswith("/1/") and path != "/1/loaded" and exec_us <= stamp < loaded_us]
            return (loaded_us - exec_us) / 1000, (max(asked) - exec_us) / 1000, len(asked)
        finally:
            stop(pid)
    finally:
        if own:
            shutil.rmtree(folder, ignore_errors=True)


def idle_cpu(pid, idle_s):
    """The CPU the process tree takes over `idle_s` seconds left alone, in %
    of one core (nothing is measured for 0 s)."""
    if idle_s <= 0:
        return 0.0
    before = cpu_seconds(tree(pid))
    time.sleep(idle_s)
    return (cpu_seconds(tree(pid)) - before) / idle_s * 100


def switch(xtool, program, title, click, server):
    """Clicks key "1" or "2" in turn, so each click shows another channel, and
    returns the milliseconds from the release to the page's load event (the
    switch), to the page's own request (the program's and the engine's part
    before the site is asked) and to the request for its last resource, and
    how many requests the site had for the page up to its load event."""
    number = click % 2 + 1
    x, y = KEYS[number - 1]
    wait_until_quiet()
    clicked = subprocess.run([xtool, "click", title, str(x), str(y)], capture_output=True, text=True, timeout=30)
    click_us = int(clicked.stdout.split()[0])
    loaded_us = server.requested_after(f"/{number}/loaded", click_us, 30)
    page_us = server.requested_after(f"/{number}/page.html", click_us, 1)
    if loaded_us is None or page_us is None:
        raise RuntimeError(f"{program['name']}: channel {number:02d}'s page was not loaded")
    # What the site was asked for the page up to its load event, from a
    # moment before the click (an engine may ask ahead of the page); the
    # last of it is the page's last resource asked for, or the page itself
    # where everything else came from a cache.
    asked = [stamp for stamp, path in list(server.requests)
             if path.startswith(f"/{number}/") and path != f"/{number}/loaded"
             and click_us - 250000 <= stamp < loaded_us]
    last_us = max(asked)
    return tuple((stamp - click_us) / 1000 for stamp in (loaded_us, page_us, last_us)) + (len(asked),)


def measure_with_retries(program, args, server, idle_s, attempts=3):
    for attempt in range(attempts):
        try:
            values = measure(program, args, server, idle_s)
            values["power_load"], values["power_last"], _ = power_on(program, args, server)
            return values
        except (RuntimeError, ValueError, subprocess.SubprocessError) as error:
            print(f"{program['name']}: attempt {attempt + 1} failed: {error}", file=sys.stderr, flush=True)
    raise RuntimeError(f"{program['name']}: no measurement in {attempts} attempts")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--idle", type=float, default=30.0, help="seconds of each idle measure")
    parser.add_argument("--settle", type=float, default=1.5)
    parser.add_argument("--clicks", type=int, default=10, help="channel switches per launch; each one counts")
    parser.add_argument("--runaway-tries", type=int, default=3, help="launches on each runaway page (0: none)")
    parser.add_argument("--network", action="store_true",
                        help="the site as if far away: answers held --delay ms, cacheable resources, two sites")
    parser.add_argument("--delay", type=int, default=80, help="ms each answer is held on the network")
    args = parser.parse_args()
    args.xtool = os.path.join(args.build, "bench", "xtool")
    programs = [
        {"name": "korvane", "title": "Korvane", "command": [os.path.join(args.build, "korvane")], "channel_arg": False},
        {"name": "floor+gtkmm", "title": "Floor", "command": [os.path.join(args.build, "bench", "floor-gtkmm")], "channel_arg": True},
        {"name": "floor", "title": "Floor", "command": [os.path.join(args.build, "bench", "floor")], "channel_arg": True},
    ]
    server = Server(os.path.join(args.build, "bench", "bench-server"), args.delay if args.network else 0)
    try:
        results = run_rounds(programs, args, server)
    finally:
        server.process.terminate()
    report(results, args)
    if args.runaway_tries and not args.network:
        import runaway  # it takes its helpers from this module

        runaway.run(programs[0]["command"][0], args.xtool, args.runaway_tries)


def run_rounds(programs, args, server):
    results = {program["name"]: [] for program in programs}
    for round_number in range(args.rounds + 1):  # round 0 warms the caches up and is not counted
        order = programs[round_number % 3:] + programs[:round_number % 3]
        row = {}
        for program in order:
            row[program["name"]] = measure_with_retries(program, args, server, args.idle if round_number else 0.5)
        if round_number:
            for name, values in row.items():
                results[name].append(values)
        print(f"round {round_number}: " + ", ".join(
            f"{name} {values['startup']:.0f}/{values['engine']:.0f}/{values['power_load']:.0f}/{values['switch']:.1f} ms "
            f"({' '.join(f'{value:.1f}' for value in values['switches'])})" for name, values in row.items()),
            file=sys.stderr, flush=True)
    return results


def report(results, args):
    # Every switch counts, paired with the floor's switch of the same round
    # and the same place in its launch's sequence: the first switches after
    # start take twice as long as the later ones (the engine warms up), so a
    # launch's own median lands between the two and magnifies small shifts.
    # The first two switches of a launch are each channel's first visit, the
    # rest revisits.
    per_switch = {"switch": "switches", "asked": "asked", "last": "last", "requests": "requests"}
    places = {"all": lambda place: True, "first": lambda place: place < 2, "again": lambda place: place >= 2}

    def samples(name, metric, which="all"):
        if metric in per_switch:
            return [value for values in results[name] for place, value in enumerate(values[per_switch[metric]])
                    if places[which](place)]
        return [values[metric] for values in results[name]]

    def pairs(metric, floor, which="all"):
        if metric in per_switch:
            key = per_switch[metric]
            return [(k, f) for kv, fv in zip(results["korvane"], results[floor])
                    for place, (k, f) in enumerate(zip(kv[key], fv[key])) if places[which](place)]
        return [(kv[metric], fv[metric]) for kv, fv in zip(results["korvane"], results[floor])]

    def median(name, metric, which="all"):
        return statistics.median(samples(name, metric, which))

    def ratio(metric, floor, which="all"):
        paired = [k / f for k, f in pairs(metric, floor, which) if f]
        return statistics.median(paired) if paired else float("nan")

    where = (f"the site {args.delay} ms away (each answer held so long), nine resources kept for an hour, "
             "the two channels on two sites" if args.network else "the site on 127.0.0.1 answering at once")
    print(f"{args.rounds} rounds after a warm-up, {args.clicks} channel switches a launch, {where}; medians; "
          "ratios are medians of paired ratios (switches paired by round and by place in the launch)")
    print()
    print("| measure | Korvane | floor + gtkmm | floor | Korvane / its floor | target |")
    print("|---|---|---|---|---|---|")
    rows = [("startup", "all", "start-up (exec to window mapped)", "ms", "floor+gtkmm", "≤ 1.10"),
            ("engine", "all", "engine started (exec to its web process seen)", "ms", "floor+gtkmm", "-"),
            ("power_load", "all", "power on to picture (exec to channel 01's load event, pressed as the window shows)",
             "ms", "floor+gtkmm", "≤ 1.10"),
            ("power_last", "all", "power on, to channel 01's last resource asked for", "ms", "floor+gtkmm", "≤ 1.10"),
            ("switch", "all", "channel switch (click to the page's load event)", "ms", "floor", "≤ 1.10"),
            ("last", "all", "channel switch (click to its last resource asked for)", "ms", "floor", "≤ 1.10")]
    if args.network:
        rows += [("switch", "first", "first visit (click to the page's load event)", "ms", "floor", "≤ 1.10"),
                 ("switch", "again", "revisit (click to the page's load event)", "ms", "floor", "≤ 1.10"),
                 ("last", "again", "revisit (click to its last resource asked for)", "ms", "floor", "≤ 1.10"),
                 ("requests", "first", "requests to the site a first visit", "", "floor", "-"),
                 ("requests", "again", "requests to the site a revisit", "", "floor", "≤ floor"),
                 ("seen_load", "all", "power on to a channel seen in the launch before (to its load event)", "ms",
                  "floor+gtkmm", "≤ 1.10"),
                 ("seen_requests", "all", "requests to the site at that power on", "", "floor+gtkmm", "≤ floor"),
                 ("disk", "all", f"disk cache after a launch's {args.clicks} switches", "MiB", "floor", "-")]
    rows.append(("memory", "all", "memory (PSS of the process tree)", "MiB", "floor", "≤ 1.10"))
    for metric, which, label, unit, floor, target in rows:
        digits = 0 if metric.endswith("requests") else 2 if metric == "disk" else 1
        cells = " | ".join(f"{median(name, metric, which):.{digits}f} {unit}".strip()
                           for name in ("korvane", "floor+gtkmm", "floor"))
        print(f"| {label} | {cells} | {ratio(metric, floor, which):.2f} (vs {floor}) | {target} |")
    if args.idle > 0:
        for metric, label in (("idle_blank", "on about:blank"), ("idle_still", "on a still page")):
            difference = statistics.median(k - f for k, f in pairs(metric, "floor"))
            print(f"| idle CPU {label} over {args.idle:.0f} s | {median('korvane', metric):.2f} % "
                  f"| {median('floor+gtkmm', metric):.2f} % | {median('floor', metric):.2f} % "
                  f"| {difference:+.2f} % of a core (vs floor) | ≤ floor + 0.1 % |")

    def first(name):
        return [values["switches"][0] for values in results[name]]

    print()
    print("Channel switch in parts (medians): click to the page's request, to its last resource's request, "
          "to its load event: " +
          ", ".join(f"{name} {median(name, 'asked'):.1f}, {median(name, 'last'):.1f}, "
                    f"{median(name, 'switch'):.1f} ms" for name in results))
    print(f"First switch after start: Korvane {statistics.median(first('korvane')):.1f} ms, "
          f"floor {statistics.median(first('floor')):.1f} ms, "
          f"ratio {statistics.median(k / f for k, f in zip(first('korvane'), first('floor'))):.2f}")
    print(f"Load average: {' '.join(f'{value:.2f}' for value in os.getloadavg())} (1, 5, 15 minutes) at the end")


if __name__ == "__main__":
    main()
