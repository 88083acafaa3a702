#pragma once

#include "browser/BrowserPane.h"
#include "browser/EngineSettings.h"

#include <string>
#include <vector>

namespace browser {

// The web engine's pane is built into a module of its own, which the
// program loads once its window is on screen: loading the engine's
// libraries takes longer than everything else the window needs before it
// appears. The program itself links no part of the engine.
//
// The program's own file, as the kernel has it; empty when it cannot tell.
std::string ProgramFile();

// Where the module is looked for: where an install puts it, relative to
// the program's own file, then beside the program (a build folder). Only
// there: nothing the program is given or started in steers the search.
std::vector<std::string> EngineModulePlaces(const std::string& programFile);

// The folder of what the engine's web processes load (src/webprocess),
// looked for in the same two places, by the same rule; empty when neither
// holds one.
std::string WebProcessFolder(const std::string& programFile);

// Loads the module (once for the process; it stays loaded) and returns the
// maker of panes that share one engine set up from `settings`. Throws
// forms::Exception, saying where and why, when it cannot be loaded.
BrowserPaneFactory LoadEnginePanes(const EngineSettings& settings);

// The module's one entry, by the name kEngineModuleEntry: a new maker of
// panes, which the caller owns.
using EngineModuleEntry = BrowserPaneFactory* (*)(const EngineSettings& settings);
inline constexpr const char* kEngineModuleEntry = "korvane_engine_panes";

}  // namespace browser
