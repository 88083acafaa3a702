/*
 * Looks up one of Form1's buttons by its caption for tests, and clicks it. Both entry points share
 * one linear search, which records a test failure when no caption matches.
 */
#include "support/Press.h"

#include "app/WebBrowser.h"

#include <gtest/gtest.h>

namespace {

forms::TButton* Find(const std::string& caption)
{
    for (forms::TButton* key :
         {&Form1->Button6,  &Form1->Button7,  &Form1->Button8,  &Form1->Button9,  &Form1->Button10,
          &Form1->Button11, &Form1->Button12, &Form1->Button15, &Form1->Button16, &Form1->Button17,
          &Form1->Button13, &Form1->Button14, &Form1->Button18, &Form1->Button19, &Form1->Button20,
          &Form1->Button21, &Form1->Button22, &Form1->Button23, &Form1->Button24, &Form1->Button25,
          &Form1->Button1,  &Form1->Button2,  &Form1->Button3,  &Form1->Button4,  &Form1->Button5})
        if (key->Caption() == caption) return key;
    ADD_FAILURE() << "no key \"" << caption << "\" on the main window";
    return nullptr;
}

}  // namespace

forms::TButton& Key(const std::string& caption)
{
    forms::TButton* key = Find(caption);
    // After a miss the reference still needs a live button, so the test carries on with its
    // failure recorded instead of dereferencing null.
    return key ? *key : Form1->Button5;
}

void Press(const std::string& caption)
{
    if (forms::TButton* key = Find(caption)) key->Click();
}
