#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace browser {

// One of the engine's processes, seen from the program's side: a web
// process (one or more pages) or the network process (every page's
// connections, cookies and Blobs, shared by all views). It is held by a
// process file descriptor, so a process number that the system has given to
// another process since is never read nor signalled.
class EngineProcess {
public:
    enum class Kind { Web, Network };

    EngineProcess(Kind kind, pid_t id, int handle);
    ~EngineProcess();
    EngineProcess(EngineProcess&& other) noexcept;
    EngineProcess& operator=(EngineProcess&& other) noexcept;
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    Kind What() const { return kind_; }
    pid_t Id() const { return id_; }

    // The memory the process has written to and holds (resident anonymous
    // memory, one read of /proc/<id>/statm: microseconds), or nothing once
    // it has ended.
    std::optional<std::uint64_t> ResidentMiB() const;

    // Kills the process at once: a page that holds its main thread cannot
    // stop it.
    void End() const;

private:
    bool Alive() const;

    Kind kind_;
    pid_t id_;
    int handle_;  // the process file descriptor; -1 once moved from
};

// Finds the engine's web processes and its network process among this
// process's descendants (the sandbox puts a helper between), by their
// names. The first look reads every process's entry in /proc, a few
// milliseconds; each later one only the entries of processes started since,
// and of our own.
class EngineProcessFinder {
public:
    std::vector<EngineProcess> Find();

private:
    // The processes seen at the last look, and whether they descend from us.
    std::map<pid_t, bool> seen_;
};

}  // namespace browser
