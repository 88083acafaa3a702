#pragma once

#include <csignal>

#include <sys/resource.h>

// While it lives, no file of this process may grow beyond `bytes`: a stand-in
// for a full disk that binds root too. Writes past it fail with EFBIG (the
// signal the kernel would send instead is ignored meanwhile). Both the limit
// and the signal's handling are given back as they were.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &savedSignal_);
        getrlimit(RLIMIT_FSIZE, &savedLimit_);
        rlimit limited = savedLimit_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &savedLimit_);
        sigaction(SIGXFSZ, &savedSignal_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit savedLimit_{};
    struct sigaction savedSignal_ {};
};
