#pragma once

#include "app/Reg.h"
#include "app/WebBrowser.h"
#include "forms/Application.h"
#include "support/FakePane.h"
#include "support/Pump.h"
#include "support/RecordingPresenter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The main window and the register dialog: a working directory of their
// own, the fake pane, and boxes that are recorded. Tests of the forms alone
// or of the pane alone take Pump.h and RecordingPresenter.h instead, so that
// they need not be built again when the windows' headers change.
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
    browser::FakePane& Pane() { return static_cast<browser::FakePane&>(*Form1->CppWebBrowser1); }
    std::vector<std::string> Navigations() const;

    // Writes a channel file of 100 channels, each holding its
    // ChannelAddress, but for those `others` gives another entry.
    static void WriteChannels(const std::map<int, std::string>& others = {});

private:
    forms::MessagePresenter* previousPresenter_;
    browser::BrowserPaneFactory previousFactory_;
};
