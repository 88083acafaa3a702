#pragma once

#include "core/TextList.h"

#include <string>

namespace core {

inline constexpr int kChannelCount = 100;
inline constexpr const char* kChannelFileName = "urls.txt";
// What a channel holds when the channel file does not list it.
inline constexpr const char* kChannelFiller = " ";

// Fills channels 0 to 99 (and, past them, as many further entries as the file
// holds lines for) from the channel file; without a file every channel gets
// `defaultUrl`. A file whose count line is missing, not a number or negative
// is first copied to "<path>.bak", so the close cannot overwrite what a
// person wrote. Throws FileError when the file exists but cannot be read.
void ReadChannelFile(TextList& table, const std::string& defaultUrl,
                     const std::string& path = kChannelFileName);

// Writes the count line and one line per entry, CR LF after each. Throws
// FileError (the old file untouched) when the file cannot be written.
void WriteChannelFile(const TextList& table, const std::string& path = kChannelFileName);

}  // namespace core
