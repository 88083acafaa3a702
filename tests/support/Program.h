#pragma once

// The korvane program itself, started as a person or a desktop starts it.
// Header-only: the path of the program is known to the end-to-end tier.

#include "support/XWindows.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Variables to set in the program's environment; one without a value is
// taken out of it.
using ProgramEnvironment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Starts the program in the working directory with `arguments` and this
// test's environment changed by `environment`; its standard error goes into
// `stderrFile`.
inline pid_t StartProgram(const std::vector<std::string>& arguments = {},
                          const ProgramEnvironment& environment = {},
                          const std::string& stderrFile = "stderr.txt")
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        if (!std::freopen(stderrFile.c_str(), "w", stderr)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(KORVANE_BINARY)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(KORVANE_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

// The program's exit status (128 + the signal when a signal ended it), or -1
// when it has not ended within `limit`; it is then killed.
inline int WaitForExit(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    int status = 0;
    const bool ended = XWindows::WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
