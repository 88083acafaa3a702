#pragma once

#include "core/CodePage.h"

#include <string>

// While it lives, the program's code page is `codePage`; the one before
// comes back after, also when the test fails half way.
class UsingCodePage {
public:
    explicit UsingCodePage(const std::string& codePage) : saved_(core::SystemCodePage())
    {
        core::UseCodePage(codePage);
    }
    ~UsingCodePage() { core::UseCodePage(saved_); }
    UsingCodePage(const UsingCodePage&) = delete;
    UsingCodePage& operator=(const UsingCodePage&) = delete;

private:
    std::string saved_;
};
