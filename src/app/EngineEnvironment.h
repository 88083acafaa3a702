#pragma once

#include "browser/EngineSettings.h"

// The web engine's settings as this user and machine have them: its
// folders under the user's data and cache folders ("korvane" in each), each
// engine process's memory limit for this machine's memory, and downloads
// into the user's download folder, keeping the reserve for its disk.
browser::EngineSettings EngineSettingsFromEnvironment();
