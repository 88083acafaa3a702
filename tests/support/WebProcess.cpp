#include "support/WebProcess.h"

#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

// The state and the parent's id from /proc/<pid>/stat: the fields after
// the command in parentheses.
std::pair<char, pid_t> StateAndParentOf(pid_t pid)
{
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return {0, 0};
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) return {0, 0};
    return {state, parent};
}

pid_t ParentOf(pid_t pid) { return StateAndParentOf(pid).second; }

bool DescendsFromUs(pid_t pid)
{
    for (int depth = 0; pid > 1 && depth < 16; ++depth) {
        pid = ParentOf(pid);
        if (pid == getpid()) return true;
    }
    return false;
}

// Our descendants whose command name starts with `command` (the kernel
// keeps 15 characters of it).
std::vector<pid_t> OurProcesses(const std::string& command)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (ReadBytes(entry.path() / "comm").rfind(command, 0) != 0) continue;
        if (DescendsFromUs(pid)) found.push_back(pid);
    }
    return found;
}

}  // namespace

int KillWebProcesses()
{
    int killed = 0;
    for (const pid_t pid : OurProcesses("WebKitWebProces"))
        if (kill(pid, SIGKILL) == 0) ++killed;
    return killed;
}

pid_t NetworkProcessId()
{
    // One killed but not yet reaped is listed too.
    for (const pid_t pid : OurProcesses("WebKitNetworkPr"))
        if (StateAndParentOf(pid).first != 'Z') return pid;
    return 0;
}

bool AWebProcessRuns() { return !OurProcesses("WebKitWebProces").empty(); }
