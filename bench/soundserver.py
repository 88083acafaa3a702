"""A sound server of the bench's own, as tests/support/SoundServer starts
one: PipeWire with WirePlumber and its PulseAudio server, or PulseAudio,
on private runtime, state and configuration folders, its own session bus
and no system bus, with a null sink as the default, recorded at 8000
samples a second; a Goertzel filter tells which tone the sink plays."""

import array
import ctypes
import math
import os
import shutil
import signal
import stat
import subprocess
import tempfile
import time

SINK = "korvane-bench-sink"
RATE = 8000
BLOCK = RATE // 20  # 50 ms

# What a program finds a sound server, a session or its folders by.
OWN = ("XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME",
       "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE",
       "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_COOKIE", "PULSE_CLIENTCONFIG", "PIPEWIRE_REMOTE",
       "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_CONFIG_DIR", "WIREPLUMBER_CONFIG_DIR")


def amplitude(samples, frequency):
    """The Goertzel filter's power at `frequency`, as a sine's amplitude."""
    k = 2 * math.cos(2 * math.pi * frequency / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return 2 * math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0)) / len(samples)


def holds_tone(samples, frequency):
    mean_square = sum(x * x for x in samples) / len(samples)
    level = amplitude(samples, frequency)
    return level > 1000 and level * level / 2 > 0.3 * mean_square


# The session bus's own configuration less its service folders: it starts
# nothing of the host's.
BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir={folder}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
"""


def die_with_the_bench():
    """In the child: a session of its own, killed when the bench goes."""
    os.setsid()
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def wait_for(condition, limit=30):
    end = time.monotonic() + limit
    while not condition():
        if time.monotonic() > end:
            raise RuntimeError("the sound server did not start")
        time.sleep(0.01)


def is_socket(path):
    try:
        return stat.S_ISSOCK(os.stat(path).st_mode)
    except FileNotFoundError:
        return False


class SoundServer:
    def __init__(self, stack="pipewire"):
        self.folder = tempfile.mkdtemp(prefix="korvane-bench-sound-")
        self.processes = []
        for sub in ("runtime", "state", "config", "home"):
            os.mkdir(os.path.join(self.folder, sub), 0o700)
        self.runtime = os.path.join(self.folder, "runtime")
        self.socket = os.path.join(self.runtime, "pulse", "native")
        self.env = {name: value for name, value in os.environ.items() if name not in OWN}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, XDG_STATE_HOME=os.path.join(self.folder, "state"),
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        XDG_DATA_HOME=os.path.join(self.folder, "home"), HOME=os.path.join(self.folder, "home"),
                        DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + os.path.join(self.folder, "no-system-bus"))
        try:
            config = os.path.join(self.folder, "bus.conf")
            with open(config, "w") as file:
                file.write(BUS.format(folder=self.runtime))
            bus = self.start("dbus-daemon", ["dbus-daemon", f"--config-file={config}", "--nofork",
                                             "--print-address=1"], output=subprocess.PIPE)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
            (self.start_pipewire if stack == "pipewire" else self.start_pulseaudio)()
            self.recording = os.path.join(self.folder, "heard.wav")
            if stack == "pipewire":
                self.start("pw-record", ["pw-record", "--target", SINK, "--rate", str(RATE), "--channels", "1",
                                         "--format", "s16", "--latency", "20ms", self.recording])
            else:
                self.start("parecord", ["parecord", f"--device={SINK}.monitor", f"--rate={RATE}", "--channels=1",
                                        "--format=s16le", "--latency-msec=20", "--file-format=wav",
                                        self.recording])
            self.header = None
            self.samples = array.array("h")
            wait_for(lambda: self.recorded() >= BLOCK)
        except Exception:
            self.close()
            raise

    def start(self, name, command, output=None):
        log = open(os.path.join(self.folder, name + ".log"), "w")
        process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=output or log, stderr=log, text=True, preexec_fn=die_with_the_bench)
        self.processes.append(process)
        return process

    def run(self, *command):
        done = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=30)
        return done.stdout.strip() if done.returncode == 0 else None

    def start_pipewire(self):
        config = os.path.join(self.folder, "config", "wireplumber")
        for part, text in (("main.lua.d", "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
                                          "libcamera_monitor.enabled = false\n"),
                           ("bluetooth.lua.d", "bluez_monitor.enabled = false\n")):
            os.makedirs(os.path.join(config, part))
            with open(os.path.join(config, part, "51-no-devices.lua"), "w") as file:
                file.write(text)
        self.start("pipewire", ["pipewire"])
        wait_for(lambda: is_socket(os.path.join(self.runtime, "pipewire-0")))
        self.start("wireplumber", ["wireplumber"])
        self.start("pipewire-pulse", ["pipewire-pulse"])
        wait_for(lambda: is_socket(self.socket))
        self.run("pw-cli", "create-node", "adapter", f"{{ factory.name=support.null-audio-sink node.name={SINK} "
                 "media.class=Audio/Sink object.linger=true audio.position=[FL FR] }")
        wait_for(lambda: self.run("pactl", "set-default-sink", SINK) is not None
                 and self.run("pactl", "get-default-sink") == SINK)

    def start_pulseaudio(self):
        script = os.path.join(self.folder, "default.pa")
        with open(script, "w") as file:
            file.write(f"load-module module-native-protocol-unix socket={self.socket}\n"
                       f"load-module module-null-sink sink_name={SINK}\n"
                       "load-module module-stream-restore restore_device=false\n"
                       f"set-default-sink {SINK}\n")
        self.start("pulseaudio", ["pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
                                  "--use-pid-file=no", "--log-target=stderr"])
        wait_for(lambda: is_socket(self.socket) and self.run("pactl", "get-default-sink") == SINK)

    def program_environment(self, env):
        """`env` with the program pointed at this server."""
        env = dict(env)
        env.pop("PULSE_SINK", None)
        env["PULSE_SERVER"] = "unix:" + self.socket
        return env

    def recorded(self):
        """Reads what the recorder wrote since; the samples recorded."""
        try:
            with open(self.recording, "rb") as file:
                if self.header is None:
                    head = file.read(4096)
                    at = head.find(b"data")
                    if not head.startswith(b"RIFF") or at < 0:
                        return 0
                    self.header = at + 8
                file.seek(self.header + 2 * len(self.samples))
                more = file.read()
        except FileNotFoundError:
            return 0
        self.samples.frombytes(more[:len(more) // 2 * 2])
        return len(self.samples)

    def first_heard(self, frequency, since):
        """The first block from sample `since` on that holds `frequency`."""
        self.recorded()
        for at in range(since, len(self.samples) - BLOCK + 1, BLOCK):
            if holds_tone(self.samples[at:at + BLOCK], frequency):
                return at
        return None

    def close(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
        shutil.rmtree(self.folder, ignore_errors=True)
