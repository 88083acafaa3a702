#include "support/WebProcess.h"

#include "support/TempDir.h"

#include <filesystem>
#include <string>

#include <signal.h>
#include <unistd.h>

namespace {

// The parent's id from /proc/<pid>/stat: the field after the command in
// parentheses and the state.
pid_t ParentOf(pid_t pid)
{
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) return 0;
    return parent;
}

bool DescendsFromUs(pid_t pid)
{
    for (int depth = 0; pid > 1 && depth < 16; ++depth) {
        pid = ParentOf(pid);
        if (pid == getpid()) return true;
    }
    return false;
}

}  // namespace

int KillWebProcesses()
{
    int killed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        // The kernel keeps 15 characters of the command name.
        if (ReadBytes(entry.path() / "comm").rfind("WebKitWebProces", 0) != 0) continue;
        if (DescendsFromUs(pid) && kill(pid, SIGKILL) == 0) ++killed;
    }
    return killed;
}
