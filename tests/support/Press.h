#pragma once

#include "forms/TButton.h"

#include <string>

// The main window's key with this caption, as the keypad's keys and the
// buttons read: "1" to "9", "0", "00", "10" to "90", "戻る", "進む", "更新",
// "登録", "Go". A caption the window does not have fails the test (and
// gives "Go").
forms::TButton& Key(const std::string& caption);

// Clicks the main window's key with this caption.
void Press(const std::string& caption);
