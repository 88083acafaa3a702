#pragma once

#include <glib.h>

#include <filesystem>
#include <string>

// Makes a media file with GStreamer's own test sources and Debian's encoders:
// runs `gst-launch-1.0 -q <pipeline>`, which is to write `file`. False if
// that failed.
inline bool MakeMedia(const std::string& pipeline, const std::string& file)
{
    const std::string command = "gst-launch-1.0 -q " + pipeline;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(command.c_str(), nullptr, &argv, nullptr)) return false;
    gint status = 0;
    const gboolean ran = g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                                      nullptr, &status, nullptr);
    g_strfreev(argv);
    std::error_code error;
    return ran && g_spawn_check_wait_status(status, nullptr) && std::filesystem::file_size(file, error) > 0;
}
