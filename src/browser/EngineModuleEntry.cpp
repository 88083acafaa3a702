// The entry of the engine's module (korvane-engine.so), which the program
// finds by name once it loads the module (EngineModule.h).

#include "browser/EngineContext.h"
#include "browser/EngineModule.h"
#include "browser/WebKitPane.h"

#include <memory>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) browser::BrowserPaneFactory* korvane_engine_panes(
    const browser::EngineSettings& settings)
{
    return new browser::BrowserPaneFactory(
        browser::WebKitPaneFactory(std::make_shared<browser::EngineContext>(settings)));
}

// The program looks the entry up by this name and calls it through this type.
static_assert(std::is_same_v<decltype(&korvane_engine_panes), browser::EngineModuleEntry>);
