#pragma once

#include "core/Remote.h"

#include <optional>

// What the command line asks for. It is read before anything opens the
// display, so that its errors, --version and the remote need none.
struct CommandLine {
    // Set when the program is to end at once with this status: after
    // --version (0), or after saying what was wrong on standard error,
    // with the usage (2).
    std::optional<int> exitStatus;
    // --remote: what to ask of the program running in the working folder.
    std::optional<core::RemoteRequest> remote;
};

// Reads the options from one table; --help prints the usage and exits 0.
// Takes the options out of argc and argv.
CommandLine ReadCommandLine(int& argc, char**& argv);
