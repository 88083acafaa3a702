/*
 * Builds a self-contained HTML page from three texts, each passed through Escaped before it is
 * placed in the markup.
 */
#include "core/ErrorPage.h"

#include "core/GLibPtr.h"

#include <glib.h>

namespace core {
namespace {

std::string Escaped(const std::string& text)
{
    // Repair comes first because the markup escaping expects valid UTF-8.
    const GCharPtr valid(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
    const GCharPtr escaped(g_markup_escape_text(valid.get(), -1));
    return escaped.get();
}

}  // namespace

std::string ErrorPageHtml(const std::string& heading, const std::string& address, const std::string& reason)
{
    // The policy blocks everything but inline styles, so a script or image added to this page
    // would not load.
    return "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
           "'unsafe-inline'\">"
           "<title>" +
           Escaped(heading) +
           "</title><style>body{font-family:sans-serif;margin:2em;color:#222}"
           "p.address{word-break:break-all;color:#555}</style></head><body><h1>" +
           Escaped(heading) + "</h1><p class=\"address\">" + Escaped(address) + "</p><p class=\"reason\">" +
           Escaped(reason) + "</p></body></html>";
}

}  // namespace core
