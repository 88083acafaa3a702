/*
 * Drives the channel file through its round trip: ReadChannelFile turns urls.txt into a table of
 * at least 100 entries, and WriteChannelFile puts the table back as a count line followed by one
 * line per entry. The fixture holds the table and passes it between the two, as a window would
 * between start and close. Many tests compare exact bytes, because the format and its line ends
 * are part of what is checked. The rest deal with content the reader passes over, which must reach
 * urls.txt.bak before a rewrite is allowed, and with failures that must leave the old file intact.
 */
#include "core/ChannelFile.h"
#include "core/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

using core::ReadChannelFile;
using core::WriteChannelFile;

// The last line gets its CR LF too, as the writer ends its file.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

class ChannelFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // The table as the window holds it: starts with 100 empty entries.
    std::vector<std::string> table = std::vector<std::string>(100);

    // Reads the file into the table.
    core::ChannelFileReadResult ReadInto(const std::string& defaultUrl)
    {
        // If the read throws, the table keeps what it held, since it is replaced after the call
        // has returned.
        core::ChannelFileContents read = ReadChannelFile(defaultUrl);
        table = std::move(read.entries);
        return read.result;
    }
    // Drops the read's result, for tests that look at the table alone.
    void Read(const std::string& content)
    {
        WriteBytes("urls.txt", content);
        ReadInto("about:blank");
    }
};

TEST_F(ChannelFileTest, NoFileFillsEveryChannelWithTheDefaultAndWritesItBack)
{
    // The default address fills the table when there is no file; a file that is merely short gets
    // the filler " " instead, as the next test shows.
    ReadInto("about:blank");
    EXPECT_EQ(table, std::vector<std::string>(100, "about:blank"));
    EXPECT_FALSE(std::filesystem::exists("urls.txt.bak"));

    WriteChannelFile(table);
    EXPECT_EQ(ReadBytes("urls.txt"), Lines({"100"}) + Lines(std::vector<std::string>(100, "about:blank")));
}

TEST_F(ChannelFileTest, ShortFileGetsFillerAndIsRewrittenWithCount100)
{
    Read("3\r\nA\r\nB\r\nC\r\n");
    ASSERT_EQ(table.size(), 100u);
    EXPECT_EQ(table[0], "A");
    EXPECT_EQ(table[2], "C");
    // The filler is a single blank, distinct from an empty entry, which stands for an empty line
    // in the file.
    for (int i = 3; i < 100; ++i) EXPECT_EQ(table[i], " ") << i;

    WriteChannelFile(table);
    EXPECT_EQ(ReadBytes("urls.txt"),
              Lines({"100", "A", "B", "C"}) + Lines(std::vector<std::string>(97, " ")));
}

TEST_F(ChannelFileTest, WhatTheWriterWritesReadsBackExactly)
{
    // Empty entries, the filler, inner blanks, long addresses and bytes that
    // are not UTF-8 must all come back to their own channel.
    for (int i = 0; i < 100; ++i) table[i] = "http://example.com/" + std::to_string(i);
    table[1] = "";
    table[2] = " ";
    table[3] = "a b\tc";
    table[4] = "http://example.com/" + std::string(5000, 'x');
    table[5] = "http://example.com/\x93\xfa\x96\x7b";
    table[6] = "  leading and trailing  ";
    // A 101st entry comes back only if the count line follows the table's size instead of being
    // fixed at 100.
    table.push_back("beyond 99");
    const std::vector<std::string> written = table;

    WriteChannelFile(table);
    // This default would turn up in the table if the file just written were taken for missing.
    ReadInto("unused");
    EXPECT_EQ(table, written);
}

TEST_F(ChannelFileTest, CountAbove100GrowsTheTableOnlyAsFarAsLinesExist)
{
    std::vector<std::string> lines = {"102"};
    for (int i = 0; i < 102; ++i) lines.push_back(std::string("u").append(std::to_string(i)));
    Read(Lines(lines));
    ASSERT_EQ(table.size(), 102u);
    EXPECT_EQ(table[101], "u101");
    WriteChannelFile(table);
    // The grown table is written with its own count, 102, so the file comes out byte for byte as
    // it was read.
    EXPECT_EQ(ReadBytes("urls.txt"), Lines(lines));

    // The table's size must follow the lines found, not the number claimed: three entries and 97
    // fillers make 100, and nothing is allocated for two billion.
    Read("2000000000\r\nA\r\nB\r\nC\r\n");
    EXPECT_EQ(table.size(), 100u);
    EXPECT_EQ(table[2], "C");
    EXPECT_EQ(table[3], " ");
}

// Hand-written files: the count found wherever it stands, words on the
// count's line, and anything the reader passes over kept in the backup.
TEST_F(ChannelFileTest, HandWrittenFilesKeepTheirEntriesOrTheirBackup)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> entries;  // channels from 00; the rest up to 99 hold the filler
        // True when the reader passed over something other than white space, so that a rewrite
        // would lose it.
        bool leftOut;
    };
    // Builds "102 u0 u1 ... u101" on a single line, to show that words can take the table past 100
    // just as lines can.
    std::string words102 = "102";
    std::vector<std::string> entries102;
    for (int i = 0; i < 102; ++i) {
        entries102.push_back("u" + std::to_string(i));
        words102 += " u" + std::to_string(i);
    }
    // A count alone on its line, with enough lines after it, makes each following line one entry,
    // kept whole: "4", "", " ", "a b", "x" gives four entries, blanks included. With text beside
    // the count, entries are words split at white space, so in "+2 channels" the word "channels"
    // becomes entry 00, "A" entry 01, and "B" is left out. Without a usable count nothing is
    // taken, and any text there goes to the backup.
    const Case cases[] = {
        {"one line", "3 A B C", {"A", "B", "C"}, false},
        {"one line with its line end", "3 A B C\r\n", {"A", "B", "C"}, false},
        {"blank line before the count", "\r\n3\r\nA\r\nB\r\nC", {"A", "B", "C"}, false},
        {"blanks and bare line feeds before the count", "\n \n\t3\nA\nB\nC\n", {"A", "B", "C"}, false},
        {"old Mac line ends read as words", "3\rA\rB\rC\r", {"A", "B", "C"}, false},
        {"bare line feeds and no last line end", "3\nA\r\nB\nC", {"A", "B", "C"}, false},
        {"count with blanks and a sign, as scanf reads it", "  +2\r\nA\r\nB\r\n", {"A", "B"}, false},
        {"words past the count", "2 A B C", {"A", "B"}, true},
        {"lines past the count", "2\r\nA\r\nB\r\nC\r\n", {"A", "B"}, true},
        {"only blank lines past the count", "2\r\nA\r\nB\r\n\r\n \t\r\n", {"A", "B"}, false},
        {"words and blank lines mixed",
         "4 http://a/ \r\n\r\nhttp://b/\r\n  \r\nhttp://c/ http://d/",
         {"http://a/", "http://b/", "http://c/", "http://d/"},
         false},
        {"words and blank lines mixed, one too many", "3 A\r\n\r\n B \r\n\r\nC D\r\n", {"A", "B", "C"}, true},
        {"words after the count on its line", "  +2 channels\r\nA\r\nB\r\n", {"channels", "A"}, true},
        {"lines keep empty entries, the filler and blanks",
         "4\r\n\r\n \r\na b\r\nx\r\n",
         {"", " ", "a b", "x"},
         false},
        {"fewer words than the count", "5 A B", {"A", "B"}, false},
        {"fewer lines than the count", "5\r\nA\r\n", {"A"}, false},
        {"count above 100 as words", words102, entries102, false},
        {"huge count as words", "2000000000 A B C", {"A", "B", "C"}, false},
        {"count 0 alone", "0\r\n", {}, false},
        {"count 0 with a line", "0\r\nA\r\n", {}, true},
        {"count 0 with a word", "0 A", {}, true},
        {"empty file", "", {}, false},
        {"only white space", "\r\n \r\n", {}, false},
        {"no count before an entry", "\r\nA\r\n", {}, true},
        {"count not a number", "abc\r\nA\r\n", {}, true},
        {"negative count", "-3\r\nA\r\n", {}, true},
        {"count beyond 32 bits", "99999999999\r\nA\r\n", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A backup from the row before would pass for one made by this row.
        std::filesystem::remove("urls.txt.bak");
        WriteBytes("urls.txt", c.content);
        const core::ChannelFileReadResult result = ReadInto("about:blank");

        // The default address given to the read must not appear here: a file that exists, even an
        // empty one, is padded with the filler.
        std::vector<std::string> expected = c.entries;
        while (expected.size() < 100) expected.push_back(" ");
        EXPECT_EQ(table, expected);
        EXPECT_EQ(result.contentLeftOut, c.leftOut);
        EXPECT_EQ(result.backupKept, c.leftOut);
        EXPECT_FALSE(result.backupFailed);
        // Rewriting is allowed in both cases: either nothing was left out, or the backup holds the
        // whole content.
        EXPECT_TRUE(result.MayRewrite());
        EXPECT_EQ(std::filesystem::exists("urls.txt.bak"), c.leftOut);
        if (c.leftOut) {
            EXPECT_EQ(ReadBytes("urls.txt.bak"), c.content);
        }
        // Reading changes nothing in urls.txt itself; its new form comes with WriteChannelFile.
        EXPECT_EQ(ReadBytes("urls.txt"), c.content);
    }
}

TEST_F(ChannelFileTest, HandWrittenEntriesSurviveTheClose)
{
    Read("3 A B C");
    // The write turns the one-line form into one line per entry, so the second read goes by lines,
    // and the fillers must still come back as fillers.
    WriteChannelFile(table);
    Read(ReadBytes("urls.txt"));
    EXPECT_EQ(table[2], "C");
    EXPECT_EQ(table[3], " ");
    EXPECT_FALSE(std::filesystem::exists("urls.txt.bak"));
}

TEST_F(ChannelFileTest, ABackupThatCannotBeWrittenIsReportedAndLeavesTheFileAlone)
{
    const std::string content = "2 http://a.example/ http://b.example/ http://c.example/";
    WriteBytes("urls.txt", content);
    core::ChannelFileReadResult result;
    {
        // The content is 55 bytes, so a backup limited to 10 cannot be completed. urls.txt is
        // written before the limit starts, and the block ends it before the checks.
        FileSizeLimit full(10);
        result = ReadInto("about:blank");
    }
    EXPECT_EQ(table[1], "http://b.example/");
    EXPECT_TRUE(result.contentLeftOut);
    EXPECT_FALSE(result.backupKept);
    ASSERT_TRUE(result.backupFailed);
    EXPECT_EQ(result.backupFailed->Path(), "urls.txt.bak");
    EXPECT_EQ(result.backupFailed->Operation(), core::FileOperation::Write);
    EXPECT_EQ(result.backupFailed->Error(), EFBIG);
    // A rewrite now would lose the third address for good, as neither the table nor a backup has
    // it.
    EXPECT_FALSE(result.MayRewrite());
    EXPECT_EQ(ReadBytes("urls.txt"), content);
    // One directory entry means urls.txt alone: no partial backup and no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ChannelFileTest, AnEntryNeverSpansLinesInTheFile)
{
    // CR and LF inside an entry are dropped, as an address parser drops
    // them; every other character, tabs and blanks too, stays.
    table[0] = "http://example.com/a\r\nb";
    // An entry of nothing but line breaks becomes an empty line; dropping the line too would move
    // the later channels up by one.
    table[1] = "\n";
    table[2] = "x\ry\tz w";
    table[3] = "\r\n\r\n";
    WriteChannelFile(table);
    const std::string written = ReadBytes("urls.txt");
    const std::string head = "100\r\nhttp://example.com/ab\r\n\r\nxy\tz w\r\n\r\n";
    EXPECT_EQ(written.substr(0, head.size()), head);
    // One count line and 100 entries make 101 line ends, so no stray CR or LF came through from an
    // entry.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 101);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), 101);

    ReadInto("unused");
    EXPECT_EQ(table[0], "http://example.com/ab");
    EXPECT_EQ(table[2], "xy\tz w");
    EXPECT_EQ(table[4], "");
}

TEST_F(ChannelFileTest, FailedWriteReportsFileAndReasonAndKeepsTheOldFile)
{
    WriteBytes("urls.txt", "1\r\nold\r\n");
    ReadInto("unused");
    // One entry of 4096 bytes is enough to exceed the limit of 100 set below.
    table[0] = std::string(4096, 'x');
    std::string message;
    try {
        // The limit ends as the exception leaves the block, before the checks. If nothing is
        // thrown, the message stays empty and the searches below fail.
        FileSizeLimit full(100);
        WriteChannelFile(table);
    } catch (const core::FileError& e) {
        message = e.what();
    }

    EXPECT_NE(message.find("\"urls.txt\""), std::string::npos) << message;
    // This is the system's text for EFBIG in an untranslated locale.
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes("urls.txt"), "1\r\nold\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ChannelFileTest, AFileThatExistsButCannotBeReadIsAnErrorNotAnEmptyTable)
{
    // Filling the table with defaults here would overwrite the file at close.
    std::filesystem::create_directory("urls.txt");
    try {
        ReadInto("about:blank");
        FAIL() << "read should fail";
    } catch (const core::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("\"urls.txt\""), std::string::npos) << e.what();
    }
}

TEST_F(ChannelFileTest, WriteLeavesNoTemporaryFilesBehind)
{
    // The first write creates the file and the second replaces it; both ways must end with a
    // single directory entry.
    WriteChannelFile(table);
    WriteChannelFile(table);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
