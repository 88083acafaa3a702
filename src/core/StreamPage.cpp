#include "core/StreamPage.h"

#include "core/GLibPtr.h"

#include <glib.h>

#include <cstdio>

namespace core {
namespace {

std::string Valid(const std::string& text)
{
    const GCharPtr valid(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
    return valid.get();
}

std::string Markup(const std::string& text)
{
    const GCharPtr escaped(g_markup_escape_text(Valid(text).c_str(), -1));
    return escaped.get();
}

// A JavaScript string literal that no markup or quote can end: every
// character but letters, digits and a few safe marks is written as \uXXXX.
std::string Script(const std::string& text)
{
    const std::string valid = Valid(text);
    std::string literal = "\"";
    for (const gchar* c = valid.c_str(); *c; c = g_utf8_next_char(c)) {
        const gunichar u = g_utf8_get_char(c);
        if (u < 0x80 && (g_ascii_isalnum(static_cast<char>(u)) ||
                         std::string_view(" .:/-_~%").find(static_cast<char>(u)) != std::string_view::npos)) {
            literal += static_cast<char>(u);
            continue;
        }
        // Outside the basic plane: a surrogate pair.
        const auto unit = [&](unsigned value) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\u%04x", value);
            literal += hex;
        };
        if (u >= 0x10000) {
            unit(0xD800 + ((u - 0x10000) >> 10));
            unit(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            unit(u);
        }
    }
    return literal + "\"";
}

std::string Head(const std::string& title)
{
    return "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; media-src http: "
           "https:; "
           "script-src 'unsafe-inline'; style-src 'unsafe-inline'\"><title>" +
           Markup(title) +
           "</title><style>html,body{margin:0;height:100%;background:#000;color:#ddd;font-family:sans-serif}"
           "video{width:100%;height:100%;display:block}audio{width:100%}p,h1{margin:1em 2em}"
           "p.address{word-break:break-all;color:#aaa}#failure{display:none}</style></head><body>";
}

std::string FailureBlock(const StreamFailure& failure)
{
    return "<div id=\"failure\"><h1>" + Markup(failure.heading) + "</h1><p class=\"address\">" +
           Markup(failure.address) + "</p><p class=\"reason\">" + Markup(failure.reason) + "</p></div>";
}

// Shows the failure in place of the player, which stops.
constexpr const char* kFail =
    "function fail(){player.removeAttribute('src');player.load();player.remove();"
    "document.getElementById('failure').style.display='block';}";

}  // namespace

std::string HoldingPageHtml() { return Head("") + "</body></html>"; }

std::string StreamPageHtml(const std::string& address, const StreamFailure& failure)
{
    return Head(failure.address) + "<video id=\"player\" autoplay controls src=\"" + Markup(address) +
           "\"></video>" + FailureBlock(failure) + "<script>const player=document.getElementById('player');" +
           kFail + "player.addEventListener('error',fail);</script></body></html>";
}

std::string PlaylistPageHtml(const std::vector<PlaylistEntry>& entries, const StreamFailure& failure,
                             int patienceMs)
{
    std::string list = "[";
    for (const PlaylistEntry& entry : entries)
        list += "[" + Script(entry.address) + "," +
                Script(entry.title.empty() ? entry.address : entry.title) + "],";
    list += "]";
    return Head(failure.address) + "<audio id=\"player\" autoplay controls></audio><p id=\"title\"></p>" +
           FailureBlock(failure) + "<script>const player=document.getElementById('player');" + kFail +
           "const entries=" + list +
           ";let at=-1,patience=0;"
           "function next(){clearTimeout(patience);if(++at>=entries.length){fail();"
           "document.getElementById('title').remove();return;}"
           "player.src=entries[at][0];document.getElementById('title').textContent=entries[at][1];"
           "patience=setTimeout(()=>{if(player.readyState<3)next();}," +
           std::to_string(patienceMs) +
           ");}"
           "player.addEventListener('error',next);"
           "player.addEventListener('playing',()=>clearTimeout(patience));next();</script></body></html>";
}

}  // namespace core
