// The file name a Content-Disposition header suggests, and the header's
// bytes back from the engine's text of them.
#include "Require.h"
#include "core/ContentDisposition.h"

#include <glib.h>

#include <cstdint>
#include <string>

namespace {

// The name written as the header's quoted string, its quote and backslash
// escaped.
std::string Quoted(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The name written as an extended value's percent-encoding, every byte.
std::string PercentEncoded(const std::string& name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 15];
    }
    return encoded;
}

// Each byte as the Latin-1 character it is, in UTF-8.
std::string AsLatin1Text(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes) {
        char utf8[6];
        text.append(utf8, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<unsigned char>(c), utf8)));
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    const auto any = core::DispositionFileName(input);
    Require(!any || !any->empty(), "a name suggested is never empty");

    Require(core::HeaderBytes(AsLatin1Text(input)) == input,
            "the engine's Latin-1 text gives its bytes back");

    if (input.empty()) return 0;
    Require(core::DispositionFileName("attachment; filename=" + Quoted(input)) == input,
            "a quoted name reads back byte for byte");
    const bool utf8 = g_utf8_validate(input.data(), static_cast<gssize>(input.size()), nullptr);
    const auto extended = core::DispositionFileName("attachment; filename*=UTF-8''" + PercentEncoded(input) +
                                                    "; filename=plain");
    Require(extended == (utf8 ? input : std::string("plain")),
            "an extended UTF-8 name reads back when it is UTF-8, and gives way to the plain one when not");
    return 0;
}
