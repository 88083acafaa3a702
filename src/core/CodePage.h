#pragma once

#include <string>
#include <string_view>

namespace core {

// The program's text is bytes in the system's code page: the locale's
// character set, with plain ASCII (the C locale) taken as UTF-8, which is what
// the window system and the web engine speak.
const std::string& SystemCodePage();
// Replaces the system's code page for this process (for tests that run the
// program as on a system with another code page).
void UseCodePage(const std::string& codePage);

// Code page to UTF-16. A sequence that is not valid in the code page becomes
// U+FFFD (with UTF-8, after the CP932 reading below); an empty text gives an
// empty string.
std::u16string AnsiToWide(std::string_view text, const std::string& codePage = SystemCodePage());

// UTF-16 to the code page; what the code page cannot represent (and a lone
// surrogate) becomes the code page's default character '?'.
std::string WideToAnsi(std::u16string_view text, const std::string& codePage = SystemCodePage());

// The same two conversions with UTF-8 on the other side, for the window
// system: invalid input becomes U+FFFD, never a warning or a lost character.
//
// With UTF-8 as the code page, a text that is not valid UTF-8 but is valid
// CP932 reads as CP932: a channel file from the older desktop systems holds
// its addresses in Shift_JIS, and they show and load as the text they are.
// Only the reading falls back; the bytes stay as they are wherever they are
// kept. AnsiToWide goes through here, so display and navigation agree.
std::string AnsiToUtf8(std::string_view text, const std::string& codePage = SystemCodePage());
std::string Utf8ToAnsi(std::string_view text, const std::string& codePage = SystemCodePage());

// Between UTF-16 and UTF-8; lone surrogates and invalid UTF-8 become U+FFFD.
std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view text);

}  // namespace core
