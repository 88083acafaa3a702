#include "browser/WebProcesses.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace browser {
namespace {

// The kernel keeps 15 characters of a program's name.
constexpr char kWebProcessName[] = "WebKitWebProces";

// Through the system calls themselves: the C library's header of this
// Debian release declares the wrappers without C linkage.
int OpenProcess(pid_t id) { return static_cast<int>(syscall(SYS_pidfd_open, id, 0)); }

bool Signal(int handle, int signal)
{
    return syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0) == 0;
}

std::optional<pid_t> ParentOf(pid_t id)
{
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The name in parentheses may hold spaces and parentheses itself.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + nameEnd + 1, " %c %d", &state, &parent) != 2) return std::nullopt;
    return parent;
}

bool IsWebProcess(pid_t id)
{
    std::ifstream comm("/proc/" + std::to_string(id) + "/comm");
    std::string name;
    return std::getline(comm, name) && name == kWebProcessName;
}

std::multimap<pid_t, pid_t> ChildrenOfAll()
{
    std::multimap<pid_t, pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc) return children;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (id <= 0 || *end) continue;
        if (const std::optional<pid_t> parent = ParentOf(static_cast<pid_t>(id)))
            children.emplace(*parent, static_cast<pid_t>(id));
    }
    closedir(proc);
    return children;
}

}  // namespace

WebProcess::WebProcess(pid_t id, int handle) : id_(id), handle_(handle) {}

WebProcess::~WebProcess()
{
    if (handle_ >= 0) close(handle_);
}

WebProcess::WebProcess(WebProcess&& other) noexcept
    : id_(other.id_), handle_(std::exchange(other.handle_, -1))
{
}

WebProcess& WebProcess::operator=(WebProcess&& other) noexcept
{
    if (this != &other) {
        if (handle_ >= 0) close(handle_);
        id_ = other.id_;
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

bool WebProcess::Alive() const { return handle_ >= 0 && Signal(handle_, 0); }

std::optional<std::uint64_t> WebProcess::ResidentMiB() const
{
    std::ifstream statm("/proc/" + std::to_string(id_) + "/statm");
    std::uint64_t size = 0, resident = 0, shared = 0;
    if (!(statm >> size >> resident >> shared) || resident < shared) return std::nullopt;
    // Read before the check: while the process lives, its number is its own,
    // so what was read is its.
    if (!Alive()) return std::nullopt;
    static const std::uint64_t pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return (resident - shared) * pageSize >> 20;
}

void WebProcess::End() const
{
    if (handle_ >= 0) Signal(handle_, SIGKILL);
}

std::vector<WebProcess> FindWebProcesses()
{
    const std::multimap<pid_t, pid_t> children = ChildrenOfAll();
    std::vector<WebProcess> found;
    std::vector<pid_t> todo{getpid()};
    while (!todo.empty()) {
        const pid_t current = todo.back();
        todo.pop_back();
        const auto [first, last] = children.equal_range(current);
        for (auto child = first; child != last; ++child) {
            todo.push_back(child->second);
            if (!IsWebProcess(child->second)) continue;
            const int handle = OpenProcess(child->second);
            // Checked again after the handle is taken: the number could have
            // passed to another process since the walk.
            if (handle < 0) continue;
            WebProcess process(child->second, handle);
            if (IsWebProcess(child->second) && ParentOf(child->second) == current)
                found.push_back(std::move(process));
        }
    }
    return found;
}

}  // namespace browser
