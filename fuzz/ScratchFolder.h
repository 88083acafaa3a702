#pragma once

#include <glib.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>

// One folder for the files a file reader's fuzzer feeds it, made once a run
// in $TMPDIR and removed at exit. scripts/fuzz points TMPDIR into /dev/shm:
// the writer flushes every file to disk, which on a real disk slows a run
// down to a few hundred inputs a second.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = std::string(g_get_tmp_dir()) + "/korvane-fuzz-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        if (path_.empty()) abort();
    }
    ~ScratchFolder()
    {
        // Only files the fuzzer named itself are here, plus temporary files
        // the writer renamed away; remove whatever is left.
        if (GDir* dir = g_dir_open(path_.c_str(), 0, nullptr)) {
            while (const char* name = g_dir_read_name(dir)) unlink(File(name).c_str());
            g_dir_close(dir);
        }
        rmdir(path_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Writes `bytes` as the whole content of the file `name`.
    std::string Put(std::string_view name, std::string_view bytes) const
    {
        const std::string file = File(name);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) abort();
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) abort();
            done += static_cast<size_t>(n);
        }
        close(fd);
        return file;
    }

    void Remove(std::string_view name) const { unlink(File(name).c_str()); }

    bool Exists(std::string_view name) const { return access(File(name).c_str(), F_OK) == 0; }

private:
    std::string path_;
};
