#pragma once

#include "app/Reg.h"
#include "app/WebBrowser.h"
#include "forms/Application.h"
#include "forms/MessageBox.h"
#include "support/FakePane.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Records the boxes a person would have seen, without blocking.
struct RecordingPresenter : forms::MessagePresenter {
    struct Box {
        std::string kind;  // "error" or "message"
        std::string caption;
        std::string text;
    };
    std::vector<Box> boxes;
    void ShowError(const std::string& caption, const std::string& text) override
    {
        boxes.push_back({"error", caption, text});
    }
    void ShowMessage(const std::string& caption, const std::string& text) override
    {
        boxes.push_back({"message", caption, text});
    }
};

// Handles pending events for a while, or until `done` holds.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
void Pump(std::chrono::milliseconds time);

// A working directory of its own, the fake pane, and boxes that are recorded.
class UiTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingPresenter presenter;

    UiTest();
    ~UiTest() override;

    // Creates the main window and the dialog as the program entry does.
    void Start();
    browser::FakePane& Pane() { return static_cast<browser::FakePane&>(*Form1->CppWebBrowser1); }
    std::vector<std::string> Navigations() const;

private:
    forms::MessagePresenter* previousPresenter_;
    browser::BrowserPaneFactory previousFactory_;
};
