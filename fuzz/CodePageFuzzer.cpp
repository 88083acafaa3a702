// The code-page conversions over any bytes, read as text in each code page a
// system might use, and as UTF-16.
#include "Require.h"
#include "core/CodePage.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Code pages the program may meet as a system's locale; ISO-2022-JP is the
// one that shifts state, GB18030 has four-byte sequences.
constexpr const char* kCodePages[] = {"UTF-8",      "CP932",  "EUC-JP", "ISO-2022-JP",
                                      "ISO-8859-1", "CP1252", "ASCII",  "GB18030"};
constexpr char16_t kReplacement = 0xFFFD;

// Valid UTF-8, apart from NUL bytes, which some code pages carry over as
// they are (GLib counts a NUL as invalid).
bool IsUtf8AllowingNul(std::string_view text)
{
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        if (!g_utf8_validate(text.data() + start, static_cast<gssize>(end - start), nullptr)) return false;
        start = end + 1;
    }
    return true;
}

bool IsUtf8(std::string_view text)
{
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Every surrogate in a pair.
bool IsWellFormedUtf16(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            ++i;
        else if (IsHigh(text[i]) || IsLow(text[i]))
            return false;
    }
    return true;
}

// Plain ASCII without NUL: the same bytes in every code page but ISO-2022-JP,
// where ESC, SO and SI shift.
bool IsPlainAscii(std::string_view text)
{
    for (const char c : text)
        if (c <= 0 || c > 0x7F) return false;
    return true;
}

// ISO-2022-JP's own shift controls (ESC, SO, SI) cannot stand in its text:
// the writer passes them through, and the reader takes them as shifts.
bool CanCarry(std::string_view codePage, std::u16string_view text)
{
    return codePage != "ISO-2022-JP" || text.find_first_of(u"\x1b\x0e\x0f") == std::u16string_view::npos;
}

void CheckBytesInCodePage(std::string_view bytes, const std::string& codePage)
{
    const std::string utf8 = core::AnsiToUtf8(bytes, codePage);
    Require(IsUtf8AllowingNul(utf8), "any bytes in any code page give valid UTF-8");
    const std::u16string wide = core::AnsiToWide(bytes, codePage);
    Require(IsWellFormedUtf16(wide), "any bytes in any code page give well-formed UTF-16");
    Require(wide == core::Utf8ToWide(utf8), "UTF-16 directly or through UTF-8 is the same text");
    if (utf8.find('\0') == std::string::npos)
        Require(core::WideToUtf8(wide) == utf8, "the UTF-16 text is the UTF-8 text");
    if (IsPlainAscii(bytes) && codePage != "ISO-2022-JP")
        Require(utf8 == bytes, "plain ASCII is the same in every code page");

    // Text read from the code page has only characters the code page holds,
    // so writing it back and reading it again gives the same text.
    if (wide.find(kReplacement) == std::u16string::npos && CanCarry(codePage, wide)) {
        const std::string encoded = core::WideToAnsi(wide, codePage);
        Require(core::AnsiToWide(encoded, codePage) == wide, "decoded text survives encoding again");
        // UTF-8 reads text that is not UTF-8 as CP932 if it can, so only
        // valid UTF-8 comes back as the very bytes.
        if ((codePage == "UTF-8" && IsUtf8(bytes)) || codePage == "ISO-8859-1" || codePage == "CP1252")
            Require(encoded == bytes, "single-mapping code pages give back the very bytes");
    }
}

// The bytes as UTF-16 (two bytes, little end first, a code unit).
void CheckUtf16(std::string_view bytes)
{
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                             static_cast<std::uint8_t>(bytes[i + 1]) << 8));

    // Lone surrogates become U+FFFD; so does NUL, which UTF-8 text for the
    // window system cannot carry.
    std::u16string expected;
    std::string latin1;  // what ISO-8859-1 can hold of it, '?' for the rest
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (IsHigh(c) && i + 1 < wide.size() && IsLow(wide[i + 1])) {
            expected += c;
            expected += wide[++i];
            latin1 += '?';
        } else if (IsHigh(c) || IsLow(c) || c == 0) {
            expected += kReplacement;
            latin1 += '?';
        } else {
            expected += c;
            latin1 += c <= 0xFF ? static_cast<char>(c) : '?';
        }
    }

    const std::string utf8 = core::WideToUtf8(wide);
    Require(IsUtf8AllowingNul(utf8), "any UTF-16 gives valid UTF-8");
    Require(core::Utf8ToWide(utf8) == expected, "UTF-16 through UTF-8 and back keeps every character");
    Require(core::WideToAnsi(wide, "ISO-8859-1") == latin1, "what a code page cannot hold becomes '?'");
    Require(IsPlainAscii(core::WideToAnsi(wide, "ASCII")), "ASCII gives plain ASCII");
    // The writer writes only what the code page can read back.
    const auto replacements = [](std::u16string_view text) {
        return std::count(text.begin(), text.end(), kReplacement);
    };
    for (const char* codePage : kCodePages) {
        if (!CanCarry(codePage, wide)) continue;
        const std::u16string back = core::AnsiToWide(core::WideToAnsi(wide, codePage), codePage);
        Require(replacements(back) <= replacements(expected), "text written in a code page reads back whole");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* codePage : kCodePages) CheckBytesInCodePage(bytes, codePage);

    if (IsUtf8(bytes)) {
        // Valid UTF-8 (which has no NUL) survives every way through UTF-16.
        const std::u16string wide = core::Utf8ToWide(bytes);
        Require(core::WideToUtf8(wide) == bytes, "valid UTF-8 to UTF-16 and back gives the same bytes");
        Require(core::AnsiToUtf8(bytes, "UTF-8") == bytes, "valid UTF-8 stays as it is");
        Require(core::Utf8ToAnsi(bytes, "UTF-8") == bytes, "valid UTF-8 stays as it is");
        Require(core::WideToAnsi(wide, "UTF-8") == bytes, "valid UTF-8 from UTF-16 gives the same bytes");
    }

    // Text that is not UTF-8 but is CP932 from start to end (an address
    // written on an older desktop system) reads as CP932 on a UTF-8 system.
    if (!IsUtf8(bytes)) {
        const std::string cp932 = core::AnsiToUtf8(bytes, "CP932");
        if (cp932.find('\0') == std::string::npos && cp932.find("\xEF\xBF\xBD") == std::string::npos)
            Require(core::AnsiToUtf8(bytes, "UTF-8") == cp932, "UTF-8 reads valid CP932 as CP932");
    }

    CheckUtf16(bytes);
    return 0;
}
