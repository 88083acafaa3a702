/*
 * Puts fakes into the program's global hooks for one test and takes them out again. The
 * constructor swaps the message presenter and the pane factory before Start creates the forms, so
 * that the main form gets a fake pane. The accessors that go through Form1 can be used only after
 * Start.
 */
#include "support/UiTest.h"

#include "app/WebBrowser.h"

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
    // The forms go, and what they left pending is pumped, while the fakes are still in place.
    // presenter dies with this object, so it must not stay installed.
    forms::Application->DestroyForms();
    PumpPending();
    CreateBrowserPane = previousFactory_;
    forms::SetMessagePresenter(previousPresenter_);
}

void UiTest::Start()
{
    forms::Application->CreateForm(Form1);
    forms::Application->CreateForm(Regist);
}

void UiTest::MakePanesWith(browser::BrowserPaneFactory factory) { CreateBrowserPane = std::move(factory); }

// The cast is unchecked: once MakePanesWith has set a factory for another kind of pane, neither
// this nor Navigations may be called.
browser::FakePane& UiTest::Pane() { return static_cast<browser::FakePane&>(MainPane()); }

std::vector<std::string> UiTest::Navigations() const
{
    std::vector<std::string> result;
    for (const auto& call : static_cast<browser::FakePane&>(MainPane()).calls)
        if (call.rfind("Navigate:", 0) == 0) result.push_back(call.substr(9));
    return result;
}

forms::TForm& UiTest::MainForm() { return *Form1; }
browser::BrowserPane& UiTest::MainPane() { return *Form1->CppWebBrowser1; }
forms::TEdit& UiTest::AddressBox() { return Form1->Edit1; }
forms::TEdit& UiTest::ChannelDisplay() { return Form1->Edit2; }
forms::TListBox& UiTest::ChannelList() { return Form1->ListBox1; }
const std::string& UiTest::StartAddress() { return DefaultURL; }

std::string UiTest::ChannelAddress(int channel)
{
    return "http://ch" + std::to_string(channel) + ".example/";
}

void UiTest::WriteChannels(const std::map<int, std::string>& others)
{
    std::string file = "100\r\n";
    for (int channel = 0; channel < 100; ++channel) {
        const auto other = others.find(channel);
        file += (other == others.end() ? ChannelAddress(channel) : other->second) + "\r\n";
    }
    WriteBytes("urls.txt", file);
}
