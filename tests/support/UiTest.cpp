#include "support/UiTest.h"

#include <glib.h>

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    return true;
}

void Pump(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

UiTest::UiTest()
    : previousPresenter_(forms::SetMessagePresenter(&presenter)), previousFactory_(CreateBrowserPane)
{
    CreateBrowserPane = [](forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder) {
        return std::make_unique<browser::FakePane>(parent, bounds, tabOrder);
    };
    RegistOK = 0;
    RegistChannel = 0;
}

UiTest::~UiTest()
{
    forms::Application->DestroyForms();
    Pump(std::chrono::milliseconds(5));
    CreateBrowserPane = previousFactory_;
    forms::SetMessagePresenter(previousPresenter_);
}

void UiTest::Start()
{
    forms::Application->CreateForm(Form1);
    forms::Application->CreateForm(Regist);
}

std::vector<std::string> UiTest::Navigations() const
{
    std::vector<std::string> result;
    for (const auto& call : static_cast<browser::FakePane&>(*Form1->CppWebBrowser1).calls)
        if (call.rfind("Navigate:", 0) == 0) result.push_back(call.substr(9));
    return result;
}
