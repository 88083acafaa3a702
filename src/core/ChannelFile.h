#pragma once

#include "core/FileError.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace core {

inline constexpr int kChannelCount = 100;
inline constexpr const char* kChannelFileName = "urls.txt";
// What a channel holds when the channel file does not list it.
inline constexpr const char* kChannelFiller = " ";

// What reading the channel file did besides giving the entries.
struct ChannelFileReadResult {
    // The reader passed over something that is not white space: a count it
    // could not use, entries past the count. The close would lose it.
    bool contentLeftOut = false;
    // The file, as it was, was then copied to "<path>.bak"...
    bool backupKept = false;
    // ...or the copy failed for this reason. The file must then not be
    // rewritten, so that what the reader left out survives.
    std::optional<FileError> backupFailed;

    bool MayRewrite() const { return !backupFailed; }
};

// The channel file's entries, and what reading it did.
struct ChannelFileContents {
    std::vector<std::string> entries;
    ChannelFileReadResult result;
};

// Reads channels 0 to 99 (and, past them, as many further entries as the
// file holds for a count above 100) from the channel file; without a file
// every channel holds `defaultUrl`.
//
// The count is read as scanf's "%d" does, white space and line ends before
// it skipped. A file whose count stands alone on its line is read a line an
// entry, as the writer writes it, so empty entries, the filler and entries
// with blanks come back as written. When the count's line holds more than the
// count, the file was written by hand, and the entries are the white-space
// separated words that follow the count. Channels the file does not reach
// hold the filler.
//
// Throws FileError when the file exists but cannot be read.
ChannelFileContents ReadChannelFile(const std::string& defaultUrl,
                                    const std::string& path = kChannelFileName);

// Writes the count line and one line per entry, CR LF after each. An entry
// never spans lines: CR and LF inside one are dropped, as an address parser
// drops them. Throws FileError (the old file untouched) when the file cannot
// be written.
void WriteChannelFile(std::span<const std::string> entries, const std::string& path = kChannelFileName);

}  // namespace core
