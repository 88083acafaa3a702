/*
 * Turns typed text into a loadable address by trying cases in order: nothing left after trimming,
 * a file path, an address with a scheme, and last a bare host. The checks look only at the text
 * itself; no name is looked up. The scheme check must precede the choice of prefix, which is put
 * before whatever reaches it.
 */
#include "core/AddressFixup.h"

#include "core/GLibPtr.h"

#include <glib.h>

#include <memory>

namespace core {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool AllDigits(std::string_view text)
{
    if (text.empty()) return false;
    for (const char c : text)
        if (!g_ascii_isdigit(c)) return false;
    return true;
}

// "about:blank" and "https://x" have a scheme; "localhost:8080/x" has a port.
bool HasScheme(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !g_ascii_isalpha(text[0])) return false;
    for (const char c : text.substr(0, colon))
        if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    const std::string_view rest = text.substr(colon + 1);
    const std::string_view port = rest.substr(0, rest.find_first_of("/?#"));
    return !AllDigits(port);
}

bool IsLocalHost(std::string_view text)
{
    if (!text.empty() && text.front() == '[') return true;  // IPv6 literal
    const std::string_view host = text.substr(0, text.find_first_of(":/?#"));
    if (g_ascii_strcasecmp(std::string(host).c_str(), "localhost") == 0) return true;
    int dots = 0;
    for (const char c : host) {
        if (c == '.')
            ++dots;
        else if (!g_ascii_isdigit(c))
            return false;
    }
    return dots == 3;
}

}  // namespace

std::string FixUpAddress(std::string_view utf8)
{
    while (!utf8.empty() && IsBlank(utf8.front())) utf8.remove_prefix(1);
    while (!utf8.empty() && IsBlank(utf8.back())) utf8.remove_suffix(1);
    if (utf8.empty()) return {};

    std::string text(utf8);
    if (text.front() == '/' || text.rfind("~/", 0) == 0) {
        if (text.front() == '~') text = std::string(g_get_home_dir()) + text.substr(1);
        const GCharPtr uri(g_filename_to_uri(text.c_str(), nullptr, nullptr));
        return uri ? uri.get() : "file://" + text;
    }
    if (HasScheme(text)) return text;
    return (IsLocalHost(text) ? "http://" : "https://") + text;
}

}  // namespace core
