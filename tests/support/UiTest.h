#pragma once

#include "app/Reg.h"
#include "browser/BrowserPane.h"
#include "forms/Application.h"
#include "forms/TEdit.h"
#include "forms/TForm.h"
#include "forms/TListBox.h"
#include "support/FakePane.h"
#include "support/Press.h"
#include "support/Pump.h"
#include "support/RecordingPresenter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The main window's form; a test that reaches into its members beyond what
// UiTest offers includes app/WebBrowser.h.
class TForm1;
extern TForm1* Form1;

// The main window and the register dialog: a working directory of their
// own, the fake pane, and boxes that are recorded. Tests of the forms alone
// or of the pane alone take Pump.h and RecordingPresenter.h instead, so that
// they need not be built again when the windows' headers change; and the
// main window's parts most tests need come through the functions below, so
// that only the tests that truly reach into the form are built again when
// its header changes.
class UiTest : public ::testing::Test {
public:
    // The address of channel `channel` in the file WriteChannels writes.
    static std::string ChannelAddress(int channel);

protected:
    TempDir dir;
    RecordingPresenter presenter;

    UiTest();
    ~UiTest() override;

    // Creates the main window and the dialog as the program entry does.
    void Start();
    // The pane the main window makes from now on (the fake one unless said).
    static void MakePanesWith(browser::BrowserPaneFactory factory);
    browser::FakePane& Pane();
    std::vector<std::string> Navigations() const;

    // The main window's parts: the form, its pane, the address box, the
    // channel display and the channel list.
    static forms::TForm& MainForm();
    static browser::BrowserPane& MainPane();
    static forms::TEdit& AddressBox();
    static forms::TEdit& ChannelDisplay();
    static forms::TListBox& ChannelList();
    // The built-in start address.
    static const std::string& StartAddress();

    // Writes a channel file of 100 channels, each holding its
    // ChannelAddress, but for those `others` gives another entry.
    static void WriteChannels(const std::map<int, std::string>& others = {});

private:
    forms::MessagePresenter* previousPresenter_;
    browser::BrowserPaneFactory previousFactory_;
};
