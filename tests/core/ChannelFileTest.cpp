#include "core/ChannelFile.h"
#include "core/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using core::ReadChannelFile;
using core::WriteChannelFile;

// The table as the window holds it: starts with 100 empty entries.
class VectorList : public core::TextList {
public:
    std::vector<std::string> items = std::vector<std::string>(100);
    int Count() const override { return static_cast<int>(items.size()); }
    std::string Get(int index) const override { return items.at(static_cast<size_t>(index)); }
    void Put(int index, const std::string& text) override
    {
        if (index == Count())
            items.push_back(text);
        else
            items.at(static_cast<size_t>(index)) = text;
    }
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

class ChannelFileTest : public ::testing::Test {
protected:
    TempDir dir;
    VectorList table;

    void Read(const std::string& content)
    {
        WriteBytes("urls.txt", content);
        ReadChannelFile(table, "about:blank");
    }
};

TEST_F(ChannelFileTest, NoFileFillsEveryChannelWithTheDefaultAndWritesItBack)
{
    ReadChannelFile(table, "about:blank");
    EXPECT_EQ(table.items, std::vector<std::string>(100, "about:blank"));
    EXPECT_FALSE(std::filesystem::exists("urls.txt.bak"));

    WriteChannelFile(table);
    EXPECT_EQ(ReadBytes("urls.txt"), Lines({"100"}) + Lines(std::vector<std::string>(100, "about:blank")));
}

TEST_F(ChannelFileTest, ShortFileGetsFillerAndIsRewrittenWithCount100)
{
    Read("3\r\nA\r\nB\r\nC\r\n");
    ASSERT_EQ(table.Count(), 100);
    EXPECT_EQ(table.items[0], "A");
    EXPECT_EQ(table.items[2], "C");
    for (int i = 3; i < 100; ++i) EXPECT_EQ(table.items[i], " ") << i;

    WriteChannelFile(table);
    EXPECT_EQ(ReadBytes("urls.txt"),
              Lines({"100", "A", "B", "C"}) + Lines(std::vector<std::string>(97, " ")));
}

TEST_F(ChannelFileTest, CountZeroGivesAllFillerWithoutBackup)
{
    Read("0\r\n");
    EXPECT_EQ(table.items, std::vector<std::string>(100, " "));
    EXPECT_FALSE(std::filesystem::exists("urls.txt.bak"));
}

TEST_F(ChannelFileTest, WhatTheWriterWritesReadsBackExactly)
{
    // Empty entries, the filler, inner blanks, long addresses and bytes that
    // are not UTF-8 must all come back to their own channel.
    for (int i = 0; i < 100; ++i) table.items[i] = "http://example.com/" + std::to_string(i);
    table.items[1] = "";
    table.items[2] = " ";
    table.items[3] = "a b\tc";
    table.items[4] = "http://example.com/" + std::string(5000, 'x');
    table.items[5] = "http://example.com/\x93\xfa\x96\x7b";
    table.items[6] = "  leading and trailing  ";
    table.items.push_back("beyond 99");
    const VectorList written = table;

    WriteChannelFile(table);
    table = VectorList();
    ReadChannelFile(table, "unused");
    EXPECT_EQ(table.items, written.items);
}

TEST_F(ChannelFileTest, BareLineFeedsAndAMissingLastLineEndReadTheSame)
{
    Read("3\nA\r\nB\nC");
    EXPECT_EQ(table.items[0], "A");
    EXPECT_EQ(table.items[1], "B");
    EXPECT_EQ(table.items[2], "C");
    EXPECT_EQ(table.items[3], " ");
}

TEST_F(ChannelFileTest, CountAbove100GrowsTheTableOnlyAsFarAsLinesExist)
{
    std::vector<std::string> lines = {"102"};
    for (int i = 0; i < 102; ++i) lines.push_back(std::string("u").append(std::to_string(i)));
    Read(Lines(lines));
    ASSERT_EQ(table.Count(), 102);
    EXPECT_EQ(table.items[101], "u101");
    WriteChannelFile(table);
    EXPECT_EQ(ReadBytes("urls.txt"), Lines(lines));

    table = VectorList();
    Read("2000000000\r\nA\r\nB\r\nC\r\n");
    EXPECT_EQ(table.Count(), 100);
    EXPECT_EQ(table.items[2], "C");
    EXPECT_EQ(table.items[3], " ");
}

TEST_F(ChannelFileTest, ExtraLinesBeyondTheCountAreIgnored)
{
    Read("2\r\nA\r\nB\r\nC\r\n");
    EXPECT_EQ(table.items[1], "B");
    EXPECT_EQ(table.items[2], " ");
}

TEST_F(ChannelFileTest, CountLineIsReadLikeScanfAndTheRestIgnored)
{
    Read("  +2 channels\r\nA\r\nB\r\n");
    EXPECT_EQ(table.items[0], "A");
    EXPECT_EQ(table.items[1], "B");
    EXPECT_FALSE(std::filesystem::exists("urls.txt.bak"));
}

TEST_F(ChannelFileTest, UnreadableCountMeansZeroAndKeepsTheOriginalAsBackup)
{
    for (const std::string& content : {std::string(""), std::string("\r\nA\r\n"), std::string("abc\r\nA\r\n"),
                                       std::string("-3\r\nA\r\n"), std::string("99999999999\r\nA\r\n")}) {
        SCOPED_TRACE(content);
        std::filesystem::remove("urls.txt.bak");
        table = VectorList();
        Read(content);
        EXPECT_EQ(table.items, std::vector<std::string>(100, " "));
        EXPECT_EQ(ReadBytes("urls.txt.bak"), content);
    }
}

TEST_F(ChannelFileTest, FailedWriteReportsFileAndReasonAndKeepsTheOldFile)
{
    WriteBytes("urls.txt", "1\r\nold\r\n");
    ReadChannelFile(table, "unused");
    table.items[0] = std::string(4096, 'x');
    std::string message;
    try {
        FileSizeLimit full(100);
        WriteChannelFile(table);
    } catch (const core::FileError& e) {
        message = e.what();
    }

    EXPECT_NE(message.find("\"urls.txt\""), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes("urls.txt"), "1\r\nold\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ChannelFileTest, AFileThatExistsButCannotBeReadIsAnErrorNotAnEmptyTable)
{
    // Filling the table with defaults here would overwrite the file at close.
    std::filesystem::create_directory("urls.txt");
    try {
        ReadChannelFile(table, "about:blank");
        FAIL() << "read should fail";
    } catch (const core::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("\"urls.txt\""), std::string::npos) << e.what();
    }
}

TEST_F(ChannelFileTest, WriteLeavesNoTemporaryFilesBehind)
{
    WriteChannelFile(table);
    WriteChannelFile(table);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
