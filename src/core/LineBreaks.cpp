/*
 * Both functions copy the text through one filter that skips a given set of characters, so the
 * result is never longer than the input.
 */
#include "core/LineBreaks.h"

namespace core {
namespace {

std::string Without(std::string_view text, std::string_view dropped)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (dropped.find(c) == std::string_view::npos) out += c;
    return out;
}

}  // namespace

std::string WithoutLineBreaks(std::string_view text) { return Without(text, "\r\n"); }

std::string WithoutTabsAndLineBreaks(std::string_view text) { return Without(text, "\r\n\t"); }

}  // namespace core
