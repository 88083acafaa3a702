/*
 * Builds the channel page's HTML and the script calls that drive it. ChannelPageHtml puts a fixed
 * script in the page; PlayCall and FailCall return calls to that script's play and fail functions,
 * so they need the page loaded first. Text from outside goes through Valid, then through Markup on
 * its way into HTML or Script on its way into a call.
 */
#include "core/StreamPage.h"

#include "core/GLibPtr.h"

#include <glib.h>

#include <cstdio>
#include <string_view>

namespace core {
namespace {

std::string Valid(const std::string& text)
{
    // With the length given, an embedded NUL counts as invalid and becomes U+FFFD, so the C string
    // calls that follow see the whole text.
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
    const auto unit = [&](unsigned value) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "\\u%04x", value);
        literal += hex;
    };
    // g_utf8_next_char takes its step from the lead byte alone; a broken sequence could carry it
    // past the end, which Valid rules out.
    for (const gchar* c = valid.c_str(); *c; c = g_utf8_next_char(c)) {
        const gunichar u = g_utf8_get_char(c);
        if (u < 0x80 && (g_ascii_isalnum(static_cast<char>(u)) ||
                         std::string_view(" .:/-_~%").find(static_cast<char>(u)) != std::string_view::npos)) {
            literal += static_cast<char>(u);
        } else if (u >= 0x10000) {  // a surrogate pair
            unit(0xD800 + ((u - 0x10000) >> 10));
            unit(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            unit(u);
        }
    }
    return literal + "\"";
}

std::string Arguments(const StreamFailure& failure)
{
    // The order must match the parameters of fail, and the last three of play, in kPlayer.
    return Script(failure.heading) + "," + Script(failure.address) + "," + Script(failure.reason);
}

// The page's own script: no text from outside is in it.
constexpr const char* kPlayer =
    "let player=null,entries=[],at=-1,patience=0,wait=0,failure=[];"
    "function fail(heading,address,reason){clearTimeout(wait);"
    "if(player){player.removeAttribute('src');player.load();player.remove();player=null;}"
    "const f=document.getElementById('failure');f.querySelector('h1').textContent=heading;"
    "f.querySelector('.address').textContent=address;f.querySelector('.reason').textContent=reason;"
    "document.getElementById('title').textContent='';f.style.display='block';}"
    "function next(){clearTimeout(wait);if(++at>=entries.length){fail(...failure);return;}"
    "player.src=entries[at][0];document.getElementById('title').textContent=entries[at][1];"
    "if(patience)wait=setTimeout(()=>{if(player&&player.readyState<3)next();},patience);}"
    "function play(video,list,waitMs,heading,address,reason){entries=list;patience=waitMs;"
    "failure=[heading,address,reason];player=document.createElement(video?'video':'audio');"
    "player.id='player';player.autoplay=true;player.controls=true;"
    "player.addEventListener('error',next);player.addEventListener('playing',()=>clearTimeout(wait));"
    "document.body.prepend(player);next();}";

}  // namespace

std::string ChannelPageHtml(const std::string& address)
{
    return "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; media-src http: "
           "https:; "
           "script-src 'unsafe-inline'; style-src 'unsafe-inline'\"><title>" +
           Markup(address) +
           "</title><style>html,body{margin:0;height:100%;background:#000;color:#ddd;font-family:sans-serif}"
           "video{width:100%;height:100%;display:block}audio{width:100%}p,h1{margin:1em 2em}"
           "p.address{word-break:break-all;color:#aaa}#failure{display:none}</style></head><body>"
           "<p id=\"title\"></p><div id=\"failure\"><h1></h1><p class=\"address\"></p><p "
           "class=\"reason\"></p>"
           "</div><script>" +
           kPlayer + "</script></body></html>";
}

std::string PlayCall(bool video, const std::vector<PlaylistEntry>& entries, int patienceMs,
                     const StreamFailure& failure)
{
    std::string list = "[";
    // Each entry becomes an [address, title] pair, which next reads as [0] and [1]. JavaScript
    // ignores the one comma left at the end, so two entries still give a length of 2.
    for (const PlaylistEntry& entry : entries)
        list += "[" + Script(entry.address) + "," + Script(entry.title) + "],";
    // An empty list is allowed: next finds no entry and shows the failure at once. A patience of 0
    // is false in the script, so no timer starts.
    return std::string("play(") + (video ? "true" : "false") + "," + list + "]," +
           std::to_string(patienceMs) + "," + Arguments(failure) + ");";
}

// Works with or without a player: fail stops the timer and removes a player only if there is one.
std::string FailCall(const StreamFailure& failure) { return "fail(" + Arguments(failure) + ");"; }

}  // namespace core
