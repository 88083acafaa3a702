#include "support/ProgramDriver.h"

#include <utility>

using namespace std::chrono_literals;

ProgramDriver::ProgramDriver(XWindows& x, pid_t pid, Wait wait) : x_(x), pid_(pid), wait_(std::move(wait)) {}

std::vector<ProgramDriver::Window> ProgramDriver::WindowsOnceThereAre(std::size_t count)
{
    std::vector<Window> shown;
    wait_(
        [&] {
            shown = x_.ShownWindowsOf(pid_);
            return shown.size() == count;
        },
        30s);
    return shown.size() == count ? shown : std::vector<Window>{};
}

bool ProgramDriver::BecomesActive(Window window)
{
    return wait_([&] { return x_.ActiveWindow() == window; }, 30s);
}

ProgramDriver::Window ProgramDriver::OpenRegisterDialog(Window main)
{
    Click(main, 264, 20);  // "登録": at 240,8, 49 x 25
    const auto shown = WindowsOnceThereAre(2);
    if (shown.empty() || x_.Title(shown.back()) != "登録" || !BecomesActive(shown.back())) return 0;
    return shown.back();
}

void ProgramDriver::Register(Window dialog, const std::string& text)
{
    Type(text);
    Click(dialog, 168, 88);  // OK: at 144,80
}
