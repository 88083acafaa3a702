/*
 * Converts text between a byte code page, UTF-8 and UTF-16, with UTF-8 as the middle form: the
 * direct wide-to-byte routes are chains of two conversions. Input that cannot be converted is
 * replaced rather than reported; only a code page that iconv does not know throws. When the code
 * page is UTF-8 itself, iconv is bypassed and the text is validated or repaired instead. The
 * current code page is one string shared by the process, taken from the locale on first use and
 * replaceable later.
 */
#include "core/CodePage.h"

#include "core/GLibPtr.h"

#include <glib.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace core {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

bool IsUtf8(const std::string& codePage)
{
    return g_ascii_strcasecmp(codePage.c_str(), "UTF-8") == 0 ||
           g_ascii_strcasecmp(codePage.c_str(), "UTF8") == 0;
}

std::string MakeValidUtf8(std::string_view text)
{
    // The repair also replaces embedded zero bytes, so building the result from a C string does
    // not cut it short.
    const GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return valid.get();
}

// The text read as CP932 (Shift_JIS as the older desktop systems wrote it),
// or nullopt when it is not valid CP932 from start to end. A zero byte is
// no character of an address in either code page.
std::optional<std::string> StrictCp932ToUtf8(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    gsize written = 0;
    const GCharPtr converted(g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8", "CP932",
                                       nullptr, &written, nullptr));
    if (!converted) return std::nullopt;
    return std::string(converted.get(), written);
}

// Runs iconv over `text`; at a sequence it cannot convert it appends
// `replacement` and skips as many input bytes as `skip` says.
std::string Convert(std::string_view text, const std::string& to, const std::string& from,
                    std::string_view replacement, const std::function<std::size_t(std::string_view)>& skip)
{
    GIConv cd = g_iconv_open(to.c_str(), from.c_str());
    // Callers pass "UTF-8" as one of the two sides, so the message names the other.
    if (cd == reinterpret_cast<GIConv>(-1))
        throw std::invalid_argument("unknown code page: " + (to == "UTF-8" ? from : to));

    std::string out;
    char buffer[4096];
    gchar* in = const_cast<gchar*>(text.data());
    gsize inLeft = text.size();
    while (inLeft > 0) {
        gchar* outPtr = buffer;
        gsize outLeft = sizeof buffer;
        const gsize result = g_iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // With E2BIG only the buffer is full: iconv has moved past what it converted, and the next
        // round goes on from there with an empty buffer.
        if (result != static_cast<gsize>(-1) || errno == E2BIG) continue;
        // EILSEQ or EINVAL (a sequence cut off by the end of the text). Back
        // to the initial shift state first, writing the sequence that says
        // so: in ISO-2022-JP a '?' after a kanji would read as half a kanji.
        outPtr = buffer;
        outLeft = sizeof buffer;
        g_iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        out.append(replacement);
        // The cap keeps inLeft, which is unsigned, from wrapping if a skip reaches past the end.
        const std::size_t n = std::min<std::size_t>(skip(std::string_view(in, inLeft)), inLeft);
        in += n;
        inLeft -= n;
    }
    // Needed even when every character converted: ISO-2022-JP text ending in a kanji still owes
    // the sequence that returns to ASCII.
    gchar* outPtr = buffer;
    gsize outLeft = sizeof buffer;
    g_iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // flush shift state
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    g_iconv_close(cd);
    return out;
}

std::string& CurrentCodePage()
{
    static std::string codePage = [] {
        const char* charset = nullptr;
        g_get_charset(&charset);
        std::string name = charset ? charset : "UTF-8";
        // ASCII is a subset of UTF-8, so plain text reads the same, and other characters are not
        // turned into replacements.
        if (name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") name = "UTF-8";
        return name;
    }();
    return codePage;
}

}  // namespace

// The reference is to the shared string itself, so a caller that keeps it sees later changes by
// UseCodePage.
const std::string& SystemCodePage() { return CurrentCodePage(); }

void UseCodePage(const std::string& codePage) { CurrentCodePage() = codePage; }

std::string AnsiToUtf8(std::string_view text, const std::string& codePage)
{
    if (IsUtf8(codePage)) {
        // The order matters: bytes that are valid UTF-8 may also pass as CP932, so UTF-8 is tried
        // first, and repair, which loses bytes, comes last.
        if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
        if (std::optional<std::string> legacy = StrictCp932ToUtf8(text)) return *std::move(legacy);
        return MakeValidUtf8(text);
    }
    // Skipping a single byte lets decoding resume at the very next one, so a stray byte does not
    // take good text with it.
    return Convert(text, "UTF-8", codePage, kReplacementUtf8,
                   [](std::string_view) { return std::size_t{1}; });
}

std::string Utf8ToAnsi(std::string_view text, const std::string& codePage)
{
    const std::string valid = MakeValidUtf8(text);
    if (IsUtf8(codePage)) return valid;
    // A whole character is skipped, so a two-byte "é" gives one "?" and not two. The repair above
    // makes the step by lead byte reliable.
    return Convert(valid, codePage, "UTF-8", "?", [](std::string_view rest) {
        return static_cast<std::size_t>(g_utf8_next_char(rest.data()) - rest.data());
    });
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            c = 0xFFFD;
        }
        char bytes[6];
        const gint n = g_unichar_to_utf8(static_cast<gunichar>(c), bytes);
        out.append(bytes, static_cast<std::size_t>(n));
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view text)
{
    const std::string valid = MakeValidUtf8(text);
    std::u16string out;
    out.reserve(valid.size());
    for (const gchar* p = valid.c_str(); p < valid.c_str() + valid.size(); p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (c >= 0x10000) {
            // The reverse split: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
            // and lower ten bits 0x200 give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::u16string AnsiToWide(std::string_view text, const std::string& codePage)
{
    return Utf8ToWide(AnsiToUtf8(text, codePage));
}

std::string WideToAnsi(std::u16string_view text, const std::string& codePage)
{
    return Utf8ToAnsi(WideToUtf8(text), codePage);
}

}  // namespace core
