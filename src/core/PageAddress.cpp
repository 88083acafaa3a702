/*
 * Classifies an address by cutting it up as text, without a full URL parse. Each question first
 * trims the ends and drops tabs and line breaks, then takes the scheme up to the first colon. The
 * host and port questions go on to the authority, which is read for http and https only, and look
 * there for the user info and the port. No state is kept between calls.
 */
#include "core/PageAddress.h"

#include "core/LineBreaks.h"

#include <glib.h>

#include <algorithm>
#include <iterator>

namespace core {
namespace {

// What the engine skips around an address before parsing it: blanks and
// control characters at either end.
std::string_view Trimmed(std::string_view address)
{
    while (!address.empty() && static_cast<unsigned char>(address.front()) <= 0x20) address.remove_prefix(1);
    while (!address.empty() && static_cast<unsigned char>(address.back()) <= 0x20) address.remove_suffix(1);
    return address;
}

}  // namespace

std::string AddressScheme(std::string_view address)
{
    const std::string text = WithoutTabsAndLineBreaks(Trimmed(address));
    const std::size_t colon = text.find(':');
    // A colon found past index 0 also guarantees that text[0] exists.
    if (colon == std::string::npos || colon == 0 || !g_ascii_isalpha(text[0])) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        // In "a/b:c" the slash comes before the colon, so the colon ends no scheme and the result
        // is empty.
        if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += g_ascii_tolower(c);
    }
    return scheme;
}

bool IsWebAddress(std::string_view address)
{
    const std::string scheme = AddressScheme(address);
    return scheme == "http" || scheme == "https";
}

bool MayDownloadFrom(std::string_view address)
{
    const std::string scheme = AddressScheme(address);
    return scheme == "http" || scheme == "https" || scheme == "data" || scheme == "blob";
}

// The authority of an http(s) address: after "http:", any number of slashes
// of either kind, then up to the path, query or fragment.
std::optional<std::string> Authority(std::string_view address)
{
    if (!IsWebAddress(address)) return std::nullopt;
    const std::string text = WithoutTabsAndLineBreaks(Trimmed(address));
    // IsWebAddress found a scheme in this same cleaned text, so the colon is there and find cannot
    // fail.
    std::size_t start = text.find(':') + 1;
    while (start < text.size() && (text[start] == '/' || text[start] == '\\')) ++start;
    // Without a delimiter find_first_of gives npos, which min brings back to the end of the text.
    // The authority still holds user info and port: "http:\\name@host:25/x" gives "name@host:25".
    const std::size_t end = std::min(text.find_first_of("/\\?#", start), text.size());
    return text.substr(start, end - start);
}

std::optional<std::string> HostBehindUserInfo(std::string_view address)
{
    const auto authority = Authority(address);
    if (!authority) return std::nullopt;
    const std::size_t at = authority->rfind('@');
    if (at == std::string::npos) return std::nullopt;
    return authority->substr(at + 1);
}

bool HasBlockedPort(std::string_view address)
{
    static constexpr int kBlocked[] = {
        0,    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,    42,   43,
        53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,  111,  113,  115,   117,  119,
        123,  135,  137,  139,  143,  161,  179,  389,  427,  465,  512,  513,  514,  515,  526,   530,  531,
        532,  540,  548,  554,  556,  563,  587,  601,  636,  989,  990,  993,  995,  1719, 1720,  1723, 2049,
        3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080, 65535};
    const auto authority = Authority(address);
    if (!authority) return false;
    const std::size_t at = authority->rfind('@');
    // User info goes first, since it may hold a colon of its own that is no port separator.
    const std::string host = at == std::string::npos ? *authority : authority->substr(at + 1);
    // The port follows the last colon, unless that is inside an IPv6 address.
    const std::size_t colon = host.rfind(':');
    // In "[::1]" a bracket follows the last colon, so there is no port; in "[::1]:25" none does,
    // and 25 is the port.
    if (colon == std::string::npos || host.find(']', colon) != std::string::npos) return false;
    const std::string digits = host.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // One to five digits are left at this point, so stoi neither throws nor overflows.
    const int port = std::stoi(digits);
    return std::find(std::begin(kBlocked), std::end(kBlocked), port) != std::end(kBlocked);
}

}  // namespace core
