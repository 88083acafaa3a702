#include "browser/EngineProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace browser {
namespace {

// The kernel keeps 15 characters of a program's name.
constexpr char kWebProcessName[] = "WebKitWebProces\n";
constexpr char kNetworkProcessName[] = "WebKitNetworkPr\n";

// Through the system calls themselves: the C library's header of this
// Debian release declares the wrappers without C linkage.
int OpenProcess(pid_t id) { return static_cast<int>(syscall(SYS_pidfd_open, id, 0)); }

bool Signal(int handle, int signal)
{
    return syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0) == 0;
}

// The start of a small file in /proc (the numbers and names wanted all
// come first), without a stream's cost: there are hundreds to read.
std::string ReadHead(const std::string& path)
{
    char buffer[256];
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

std::optional<pid_t> ParentOf(pid_t id)
{
    const std::string line = ReadHead("/proc/" + std::to_string(id) + "/stat");
    // The name in parentheses may hold spaces and parentheses itself.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + nameEnd + 1, " %c %d", &state, &parent) != 2) return std::nullopt;
    return parent;
}

std::optional<EngineProcess::Kind> KindOf(pid_t id)
{
    const std::string name = ReadHead("/proc/" + std::to_string(id) + "/comm");
    if (name == kWebProcessName) return EngineProcess::Kind::Web;
    if (name == kNetworkProcessName) return EngineProcess::Kind::Network;
    return std::nullopt;
}

std::vector<pid_t> AllProcesses()
{
    std::vector<pid_t> all;
    DIR* proc = opendir("/proc");
    if (!proc) return all;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (id > 0 && !*end) all.push_back(static_cast<pid_t>(id));
    }
    closedir(proc);
    return all;
}

}  // namespace

EngineProcess::EngineProcess(Kind kind, pid_t id, int handle) : kind_(kind), id_(id), handle_(handle) {}

EngineProcess::~EngineProcess()
{
    if (handle_ >= 0) close(handle_);
}

EngineProcess::EngineProcess(EngineProcess&& other) noexcept
    : kind_(other.kind_), id_(other.id_), handle_(std::exchange(other.handle_, -1))
{
}

EngineProcess& EngineProcess::operator=(EngineProcess&& other) noexcept
{
    if (this != &other) {
        if (handle_ >= 0) close(handle_);
        kind_ = other.kind_;
        id_ = other.id_;
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

bool EngineProcess::Alive() const { return handle_ >= 0 && Signal(handle_, 0); }

std::optional<std::uint64_t> EngineProcess::ResidentMiB() const
{
    const std::string statm = ReadHead("/proc/" + std::to_string(id_) + "/statm");
    unsigned long long size = 0, resident = 0, shared = 0;
    // One that has ended but is not yet reaped has no memory left at all.
    if (std::sscanf(statm.c_str(), "%llu %llu %llu", &size, &resident, &shared) != 3 || size == 0 ||
        resident < shared)
        return std::nullopt;
    // Read before the check: while the process lives, its number is its own,
    // so what was read is its.
    if (!Alive()) return std::nullopt;
    static const std::uint64_t pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return (resident - shared) * pageSize >> 20;
}

void EngineProcess::End() const
{
    if (handle_ >= 0) Signal(handle_, SIGKILL);
}

std::vector<EngineProcess> EngineProcessFinder::Find()
{
    const pid_t self = getpid();
    std::map<pid_t, bool> now;
    std::map<pid_t, pid_t> parentOfNew;
    for (const pid_t id : AllProcesses()) {
        if (const auto known = seen_.find(id); known != seen_.end())
            now.emplace(id, known->second);
        else if (const std::optional<pid_t> parent = ParentOf(id))
            parentOfNew.emplace(id, *parent);
    }
    // A new process descends from us if its parent does; parents may be new
    // too, and need not have the lower number.
    for (bool more = true; more;) {
        more = false;
        for (auto process = parentOfNew.begin(); process != parentOfNew.end();) {
            const auto parent = now.find(process->second);
            if (process->second == self || (parent != now.end() && parent->second)) {
                now.emplace(process->first, true);
                process = parentOfNew.erase(process);
                more = true;
            } else {
                ++process;
            }
        }
    }
    for (const auto& [id, parent] : parentOfNew) now.emplace(id, false);
    seen_ = std::move(now);

    std::vector<EngineProcess> found;
    for (const auto& [id, ours] : seen_) {
        // The name is read each time: a process starts under its parent's
        // name and takes its own when it runs the engine's program.
        const std::optional<EngineProcess::Kind> kind = ours ? KindOf(id) : std::nullopt;
        if (!kind) continue;
        const int handle = OpenProcess(id);
        if (handle < 0) continue;
        EngineProcess process(*kind, id, handle);
        // Checked again once the handle is taken: the number could have
        // passed to another process since.
        const std::optional<pid_t> parent = ParentOf(id);
        const auto parentSeen = parent ? seen_.find(*parent) : seen_.end();
        if (KindOf(id) == kind && parent &&
            (*parent == self || (parentSeen != seen_.end() && parentSeen->second)))
            found.push_back(std::move(process));
    }
    return found;
}

}  // namespace browser
