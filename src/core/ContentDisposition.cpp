#include "core/ContentDisposition.h"

#include "core/GLibPtr.h"

#include <glib.h>

#include <array>

namespace core {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// One parameter's value from `at` on: a quoted string (its escapes undone,
// running to the end if it is never closed) or a token up to the next ";".
// Leaves `at` past it.
std::string ParameterValue(std::string_view header, std::size_t& at)
{
    while (at < header.size() && IsBlank(header[at])) ++at;
    std::string value;
    if (at < header.size() && header[at] == '"') {
        for (++at; at < header.size() && header[at] != '"'; ++at) {
            if (header[at] == '\\' && at + 1 < header.size()) ++at;
            value += header[at];
        }
        if (at < header.size()) ++at;  // the closing quote
        while (at < header.size() && header[at] != ';') ++at;
        return value;
    }
    const std::size_t end = std::min(header.find(';', at), header.size());
    value = Trimmed(header.substr(at, end - at));
    at = end;
    return value;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character set a label names, as the converter knows it: the labels
// of Shift_JIS all mean Microsoft's code page 932, as on the web.
std::string Converter(std::string_view label)
{
    const core::GCharPtr lower(g_ascii_strdown(std::string(label).c_str(), -1));
    static constexpr std::array<std::string_view, 8> kShiftJis{
        "shift_jis", "shift-jis", "sjis", "ms_kanji", "csshiftjis", "windows-31j", "x-sjis", "ms932"};
    for (const std::string_view name : kShiftJis)
        if (name == lower.get()) return "CP932";
    return lower.get();
}

// An extended value, charset'language'percent-encoded, in UTF-8; nullopt
// when it is malformed, its character set unknown, or its bytes invalid in it.
std::optional<std::string> ExtendedValue(std::string_view value)
{
    const std::size_t first = value.find('\'');
    const std::size_t second = first == std::string_view::npos ? first : value.find('\'', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view charset = value.substr(0, first);
    const std::string_view encoded = value.substr(second + 1);
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            bytes += encoded[i];
            continue;
        }
        const int high = i + 2 < encoded.size() ? HexDigit(encoded[i + 1]) : -1;
        const int low = high < 0 ? -1 : HexDigit(encoded[i + 2]);
        if (low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (charset.empty()) return std::nullopt;
    const std::string from = Converter(charset);
    if (from == "utf-8" || from == "utf8") {
        if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return std::nullopt;
        return bytes;
    }
    gsize written = 0;
    const core::GCharPtr converted(g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                                             from.c_str(), nullptr, &written, nullptr));
    if (!converted) return std::nullopt;
    return std::string(converted.get(), written);
}

bool Named(std::string_view name, std::string_view wanted)
{
    return name.size() == wanted.size() && g_ascii_strncasecmp(name.data(), wanted.data(), name.size()) == 0;
}

}  // namespace

std::string HeaderBytes(std::string_view engineText)
{
    std::string bytes;
    const char* at = engineText.data();
    const char* const end = at + engineText.size();
    while (at < end) {
        if (*at == '\0') {  // which the validation takes for a cut-off character
            bytes += *at++;
            continue;
        }
        const gunichar c = g_utf8_get_char_validated(at, end - at);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c > 0xFF)
            return std::string(engineText);
        bytes += static_cast<char>(c);
        at = g_utf8_next_char(at);
    }
    return bytes;
}

std::optional<std::string> DispositionFileName(std::string_view header)
{
    std::optional<std::string> plain;
    std::optional<std::string> extended;
    std::size_t at = header.find(';');  // past the disposition's type
    while (at < header.size()) {
        ++at;  // the ";"
        const std::size_t nameEnd = std::min(header.find_first_of("=;", at), header.size());
        const std::string_view name = Trimmed(header.substr(at, nameEnd - at));
        at = nameEnd;
        if (at >= header.size() || header[at] == ';') continue;  // a parameter without a value
        ++at;                                                    // the "="
        const std::string value = ParameterValue(header, at);
        if (Named(name, "filename*") && !extended)
            extended = ExtendedValue(value);
        else if (Named(name, "filename") && !plain)
            plain = value;
    }
    if (extended && !extended->empty()) return extended;
    if (plain && !plain->empty()) return plain;
    return std::nullopt;
}

}  // namespace core
