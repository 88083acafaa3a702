/*
 * Runs a private sound stack for a test and measures what reaches its null sink. The constructor
 * builds up in order: folders, session bus, the chosen stack, the test's own PULSE variables, then
 * a recorder that writes a WAV file. Each step needs the ones before it, and the first to fail
 * leaves its reason in failure_ and ends the construction. The listening methods first call
 * Recorded(), which appends the file's new samples to samples_, and then judge whole blocks of
 * them. Each child process goes through Start() into processes_, which the destructor ends in
 * reverse before it removes the folder.
 */
#include "support/SoundServer.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Put unquoted into PipeWire's node properties and PulseAudio's script, so it must hold no spaces
// or quotes. Both stacks use the same name, which lets the default-sink checks and the recorder
// share it.
constexpr const char* kSink = "korvane-test-sink";

// The variables by which a program finds a sound server, a session, its
// folders: the sound server's processes get the server's own, never the
// host's.
constexpr const char* kOwnVariables[] = {
    "XDG_RUNTIME_DIR",
    "XDG_STATE_HOME",
    "XDG_CONFIG_HOME",
    "XDG_DATA_HOME",
    "HOME",
    "DBUS_SESSION_BUS_ADDRESS",
    "DBUS_SYSTEM_BUS_ADDRESS",
    "PULSE_SERVER",
    "PULSE_SINK",
    "PULSE_SOURCE",
    "PULSE_RUNTIME_PATH",
    "PULSE_STATE_PATH",
    "PULSE_COOKIE",
    "PULSE_CLIENTCONFIG",
    "PIPEWIRE_REMOTE",
    "PIPEWIRE_RUNTIME_DIR",
    "PIPEWIRE_CONFIG_DIR",
    "WIREPLUMBER_CONFIG_DIR",
};

// Takes an entry of environ, "NAME=value". The '=' must follow the name at once, so "HOME=/x"
// matches HOME but "HOMEPAGE=/x" does not. Reading variable[length] stays within the string,
// because the first `length` characters have just matched.
bool IsOwn(const char* variable)
{
    for (const char* name : kOwnVariables) {
        const std::size_t length = std::strlen(name);
        if (std::strncmp(variable, name, length) == 0 && variable[length] == '=') return true;
    }
    return false;
}

// Waits up to 30 s for `condition`, looking every 10 ms: what is waited for
// is another process's doing.
template <typename Condition>
bool WaitFor(Condition condition)
{
    // The deadline is looked at only between calls, so a condition that itself blocks, such as one
    // that runs a command, can hold this longer than 30 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// False as well when nothing exists at the path yet, which makes it fit for polling while a server
// starts.
bool IsSocket(const std::filesystem::path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// WirePlumber without its device monitors: the test's server opens no
// sound card, camera or Bluetooth device of the host's.
constexpr const char* kNoDevices =
    "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n";

// The Goertzel filter's power at `frequency` over `count` samples, as the
// amplitude of a sine (of 32767) that would give it.
double Amplitude(const short* samples, std::size_t count, double frequency)
{
    // Blocks of 400 samples at 8000 a second resolve steps of 20 Hz. A tone at a multiple of 20 Hz
    // fits whole cycles into a block and is measured at its true amplitude; one in between reads
    // somewhat lower.
    const double k = 2 * std::cos(2 * M_PI * frequency / SoundServer::kRate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double s = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // A sine of amplitude A gives a power of (A * count / 2)², so the root times 2 / count gives A
    // back. Rounding can leave a tiny negative power where the tone is absent, hence the max
    // before the root. `count` must not be zero.
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

double MeanSquare(const short* samples, std::size_t count)
{
    // Summed as double: one square of a 16-bit sample fits an int, but the sum over a block of 400
    // loud ones would not.
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return sum / static_cast<double>(count);
}

// A block holds the tone when the tone is loud and carries a good part of
// the block's energy (a sine of amplitude A has a mean square of A²/2): two
// tones at once are both heard, noise is not.
bool HoldsTone(const short* samples, std::size_t count, double frequency)
{
    const double amplitude = Amplitude(samples, count, frequency);
    // With two tones of amplitude 8000 each has 32 million of a mean square of 64 million, half
    // and so above 0.3. Four equal tones would have a quarter each, and none would count as held.
    // The floor of 1000 keeps a faint tone in near silence from counting.
    return amplitude > 1000 && amplitude * amplitude / 2 > 0.3 * MeanSquare(samples, count);
}

}  // namespace

const char* NameOf(SoundStack stack) { return stack == SoundStack::PipeWire ? "PipeWire" : "PulseAudio"; }

SoundServer::SoundServer(SoundStack stack) : stack_(stack)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-sound-XXXXXX").string();
    // mkdtemp writes the name it chose into `pattern` itself. On failure folder_ stays empty,
    // which tells the destructor that there is nothing to remove.
    if (!mkdtemp(pattern.data())) {
        failure_ = "no folder";
        return;
    }
    folder_ = pattern;
    for (const char* sub : {"runtime", "state", "config", "home"})
        std::filesystem::create_directory(folder_ / sub);
    // create_directory leaves the mode to the umask, while a runtime folder is expected to be open
    // to its owner alone.
    chmod((folder_ / "runtime").c_str(), 0700);
    bus_ = std::make_unique<PrivateBus>();
    if (bus_->Address().empty()) {
        failure_ = "no session bus";
        return;
    }
    if (!(stack_ == SoundStack::PipeWire ? StartPipeWire() : StartPulseAudio())) return;
    // The programs the test starts, and the engine's web processes, play
    // here.
    const std::string server = "unix:" + (folder_ / "runtime" / "pulse" / "native").string();
    // PULSE_SINK is unset so that programs play on the default sink, the one being recorded, and
    // not on one named by the host's setting. The earlier values are kept first, an unset variable
    // as nullopt, so the destructor can tell unset from empty.
    for (const auto& [name, value] :
         {std::pair<const char*, const char*>{"PULSE_SERVER", server.c_str()}, {"PULSE_SINK", nullptr}}) {
        const char* before = g_getenv(name);
        previous_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        if (value)
            g_setenv(name, value, TRUE);
        else
            g_unsetenv(name);
    }
    StartRecorder();
}

SoundServer::~SoundServer()
{
    // In reverse, so that players and the recorder end before the servers they are connected to.
    // Waiting for each also means that none still writes into the folder when it is removed. A
    // tone that finished long ago is still unreaped, so its pid cannot have passed to another
    // process.
    for (auto process = processes_.rbegin(); process != processes_.rend(); ++process) {
        if (process->pid <= 0) continue;
        kill(process->pid, SIGTERM);
        waitpid(process->pid, nullptr, 0);
    }
    bus_.reset();
    for (const auto& [name, value] : previous_) {
        if (value)
            g_setenv(name.c_str(), value->c_str(), TRUE);
        else
            g_unsetenv(name.c_str());
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

// Needs bus_ to be set. The PULSE and PIPEWIRE variables are dropped without a replacement, even
// the PULSE_SERVER the constructor sets: these processes find their server through
// XDG_RUNTIME_DIR.
std::vector<std::string> SoundServer::Environment() const
{
    std::vector<std::string> variables{
        "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
        "XDG_STATE_HOME=" + (folder_ / "state").string(),
        "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
        "XDG_DATA_HOME=" + (folder_ / "home").string(),
        "HOME=" + (folder_ / "home").string(),
        "DBUS_SESSION_BUS_ADDRESS=" + bus_->Address(),
        // No system bus: nothing of the host's (real-time grants, Bluetooth).
        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (folder_ / "no-system-bus").string(),
    };
    for (char** variable = environ; *variable; ++variable)
        if (!IsOwn(*variable)) variables.emplace_back(*variable);
    return variables;
}

// True means only that the fork worked. A program that is not installed ends its child with 127,
// and the caller notices only when the socket or recording it waits for does not appear. Output
// goes to a log named after `name`, which a second start under the same name overwrites.
bool SoundServer::Start(const std::string& name, const std::vector<std::string>& command)
{
    // Formed before fork: the child of a threaded process may only exec.
    std::vector<std::string> variables = Environment();
    std::vector<char*> envp;
    // These pointers reach into `variables`, so that vector must not change or go away before the
    // fork.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string log = (folder_ / (name + ".log")).string();
    const pid_t pid = fork();
    if (pid == 0) {
        // The kernel sends this when the thread that forked ends, so the server has to be made on
        // a thread that outlives it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // goes with the test, even one that crashed
        const int null = open("/dev/null", O_RDONLY);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        // _exit and not exit: the child must not run the test's exit handlers or flush its copies
        // of the buffers.
        _exit(127);
    }
    if (pid < 0) {
        failure_ = "could not start " + name;
        return false;
    }
    processes_.push_back({name, pid});
    return true;
}

// Blocks until the command ends; true only if it ran and exited with 0. `output` gets standard
// output without surrounding white space, so a printed name can be compared directly; it is empty
// when the command could not be started.
bool SoundServer::Run(const std::vector<std::string>& command, std::string* output)
{
    std::vector<std::string> variables = Environment();
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    const gboolean ran =
        g_spawn_sync(nullptr, argv.data(), envp.data(),
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH_FROM_ENVP | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, &out, nullptr, &status, nullptr);
    if (output) *output = out ? g_strstrip(out) : "";
    g_free(out);
    return ran && g_spawn_check_wait_status(status, nullptr);
}

bool SoundServer::StartPipeWire()
{
    const std::filesystem::path config = folder_ / "config" / "wireplumber";
    std::filesystem::create_directories(config / "main.lua.d");
    std::filesystem::create_directories(config / "bluetooth.lua.d");
    // Written before wireplumber starts, since it reads its configuration then.
    std::ofstream(config / "main.lua.d" / "51-no-devices.lua") << kNoDevices;
    std::ofstream(config / "bluetooth.lua.d" / "51-no-devices.lua") << "bluez_monitor.enabled = false\n";
    // The socket has to be there first: wireplumber and pipewire-pulse both connect to it as
    // clients.
    if (!Start("pipewire", {"pipewire"}) ||
        !WaitFor([&] { return IsSocket(folder_ / "runtime" / "pipewire-0"); })) {
        failure_ = "pipewire did not start";
        return false;
    }
    if (!Start("wireplumber", {"wireplumber"}) || !Start("pipewire-pulse", {"pipewire-pulse"}) ||
        !WaitFor([&] { return IsSocket(folder_ / "runtime" / "pulse" / "native"); })) {
        failure_ = "pipewire-pulse did not start";
        return false;
    }
    // object.linger keeps the node after pw-cli, the client that creates it, has exited.
    const std::string sink = std::string("{ factory.name=support.null-audio-sink node.name=") + kSink +
                             " media.class=Audio/Sink object.linger=true audio.position=[FL FR] }";
    if (!Run({"pw-cli", "create-node", "adapter", sink})) {
        failure_ = "no null sink";
        return false;
    }
    // WirePlumber's policy names the default once it runs.
    std::string current;
    // Set and read back on each round, because a setting made before the policy runs may fail or
    // not hold.
    if (!WaitFor([&] {
            return Run({"pactl", "set-default-sink", kSink}) &&
                   Run({"pactl", "get-default-sink"}, &current) && current == kSink;
        })) {
        failure_ = "the null sink is not the default";
        return false;
    }
    return true;
}

bool SoundServer::StartPulseAudio()
{
    const std::filesystem::path script = folder_ / "default.pa";
    std::ofstream(script) << "load-module module-native-protocol-unix socket="
                          << (folder_ / "runtime" / "pulse" / "native").string() << "\n"
                          << "load-module module-null-sink sink_name=" << kSink << "\n"
                          << "load-module module-stream-restore restore_device=false\n"
                          << "set-default-sink " << kSink << "\n";
    std::string current;
    // With --daemonize=no the forked pid remains the server itself, so the destructor's signal
    // reaches it. -n leaves out the default script, and an idle time of -1 keeps the server up
    // while nothing plays.
    if (!Start("pulseaudio", {"pulseaudio", "-n", "-F", script.string(), "--daemonize=no",
                              "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr"}) ||
        !WaitFor([&] { return IsSocket(folder_ / "runtime" / "pulse" / "native"); }) || !WaitFor([&] {
            // The socket comes from the script's first line, so its presence does not yet show
            // that the sink was made and chosen.
            return Run({"pactl", "get-default-sink"}, &current) && current == kSink;
        })) {
        failure_ = "pulseaudio did not start";
        return false;
    }
    return true;
}

bool SoundServer::StartRecorder()
{
    recording_ = folder_ / "heard.wav";
    const std::string rate = std::to_string(kRate);
    // PulseAudio offers what a sink plays as a source named after it with ".monitor". Both
    // recorders are asked for 16-bit mono at kRate, the layout Recorded() copies straight into
    // samples_.
    const bool started =
        stack_ == SoundStack::PipeWire
            ? Start("pw-record", {"pw-record", "--target", kSink, "--rate", rate, "--channels", "1",
                                  "--format", "s16", "--latency", "20ms", recording_.string()})
            : Start("parecord", {"parecord", "--device=" + std::string(kSink) + ".monitor", "--rate=" + rate,
                                 "--channels=1", "--format=s16le", "--latency-msec=20", "--file-format=wav",
                                 recording_.string()});
    if (!started || !WaitFor([&] { return Recorded() >= kBlock; })) {
        failure_ = "the recorder records nothing";
        return false;
    }
    return true;
}

std::size_t SoundServer::Recorded()
{
    std::ifstream file(recording_, std::ios::binary);
    if (!file) return 0;
    // Parsed once. If the header is not fully written yet, 0 is returned and the next call begins
    // again from the top.
    if (headerBytes_ == 0) {
        // RIFF, its size, WAVE; then chunks (four letters, a size) up to
        // the samples' "data", whose size is written only at the end.
        char head[12];
        if (!file.read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0) return 0;
        std::size_t at = 12;
        for (;;) {
            char chunk[8];
            if (!file.read(chunk, sizeof chunk)) return 0;
            if (std::memcmp(chunk, "data", 4) == 0) {
                headerBytes_ = at + 8;
                break;
            }
            std::uint32_t size = 0;
            std::memcpy(&size, chunk + 4, 4);
            // A chunk of odd size is followed by a padding byte. With a 16-byte format chunk, `at`
            // goes from 12 to 36, and the samples begin at 44.
            at += 8 + size + (size & 1);
            file.seekg(static_cast<std::streamoff>(at));
        }
    }
    file.clear();
    file.seekg(static_cast<std::streamoff>(headerBytes_ + samples_.size() * sizeof(short)));
    const std::string more((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Half a sample at the end is left for the next call: of 801 new bytes 400 samples are taken,
    // and the next read starts at the odd byte.
    const std::size_t count = more.size() / sizeof(short);
    const std::size_t had = samples_.size();
    if (count == 0) return had;  // nothing new (and no buffer yet to copy into)
    samples_.resize(had + count);
    std::memcpy(samples_.data() + had, more.data(), count * sizeof(short));
    return samples_.size();
}

// Blocks are counted from `from`, so the answer is `from` plus a multiple of kBlock. With 2000
// samples and `from` 1000, the blocks at 1000 and 1400 are judged; the one at 1800 is incomplete
// and waits for a later call. nullopt therefore means not heard so far.
std::optional<std::size_t> SoundServer::FirstHeard(double frequency, std::size_t from)
{
    Recorded();
    for (std::size_t at = from; at + kBlock <= samples_.size(); at += kBlock)
        if (HoldsTone(samples_.data() + at, kBlock, frequency)) return at;
    return std::nullopt;
}

std::size_t SoundServer::BlocksHeard(double frequency, std::size_t from, std::size_t to)
{
    Recorded();
    std::size_t heard = 0;
    for (std::size_t at = from; at + kBlock <= std::min(to, samples_.size()); at += kBlock)
        if (HoldsTone(samples_.data() + at, kBlock, frequency)) ++heard;
    return heard;
}

std::size_t SoundServer::BlocksWithSound(std::size_t from, std::size_t to)
{
    Recorded();
    std::size_t loud = 0;
    // A root mean square above 100, which a sine reaches at an amplitude of about 141: far below
    // the 1000 that HoldsTone asks for.
    for (std::size_t at = from; at + kBlock <= std::min(to, samples_.size()); at += kBlock)
        if (MeanSquare(samples_.data() + at, kBlock) > 100.0 * 100.0) ++loud;
    return loud;
}

// Without HoldsTone's test of the share, so other sound in a block can add to the figure. 0 when
// the range holds no whole block.
double SoundServer::Loudest(double frequency, std::size_t from, std::size_t to)
{
    Recorded();
    double loudest = 0;
    for (std::size_t at = from; at + kBlock <= std::min(to, samples_.size()); at += kBlock)
        loudest = std::max(loudest, Amplitude(samples_.data() + at, kBlock, frequency));
    return loudest;
}

// Runs without a shell, so each "!" is passed as it is. At 44100 samples a second 441 make 10 ms,
// so 2.5 seconds become 250 buffers; a remainder under 10 ms is cut off. The player stays in
// processes_ until the destructor reaps it.
void SoundServer::PlayTone(double frequency, const std::string& role, double seconds)
{
    // Buffers of 10 ms.
    std::vector<std::string> command{"gst-launch-1.0",
                                     "-q",
                                     "audiotestsrc",
                                     "freq=" + std::to_string(frequency),
                                     "samplesperbuffer=441",
                                     "num-buffers=" + std::to_string(static_cast<int>(seconds * 100)),
                                     "!",
                                     "audioconvert",
                                     "!",
                                     "pulsesink"};
    if (!role.empty()) command.push_back("stream-properties=props,media.role=" + role);
    Start("tone", command);
}

// A file that does not exist yet gives an empty string, as nothing is copied into `text`.
std::string SoundServer::StoredStreamState() const
{
    std::ifstream file(folder_ / "state" / "wireplumber" / "restore-stream");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
