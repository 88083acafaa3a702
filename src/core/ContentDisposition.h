#pragma once

#include <optional>
#include <string>
#include <string_view>

// The file name a server suggests in its Content-Disposition header, read
// here rather than by the engine, which knows no character set but UTF-8
// and Latin-1 in an extended name (`filename*=Shift_JIS''...`).
namespace core {

// The bytes a header's value held, from the engine's text of it: the engine
// reads each byte as one Latin-1 character and hands the text over in
// UTF-8. A text with a character past Latin-1 was not read so and is
// given back as it is.
std::string HeaderBytes(std::string_view engineText);

// The name `header` (a Content-Disposition value, as bytes) suggests: the
// extended `filename*` (charset'language'percent-encoded) in UTF-8 when its
// character set is known and its bytes are valid in it, else `filename`
// as sent (a quoted string's escapes undone), for SafeDownloadName to read
// (which reads raw CP932 too). Nullopt when it suggests none.
std::optional<std::string> DispositionFileName(std::string_view header);

}  // namespace core
