#pragma once

#include "forms/MessageBox.h"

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
