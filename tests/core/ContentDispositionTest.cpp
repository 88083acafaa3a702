/*
 * Checks how a download's suggested name is taken from a Content-Disposition header. HeaderBytes
 * turns the engine's text back into the bytes the server sent, and DispositionFileName finds the
 * name in such bytes. Both are tested apart, on tables and single values, without files or shared
 * state.
 */
#include "core/ContentDisposition.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentDispositionTest, TheNameIsReadFromTheBytesSent)
{
    struct Case {
        const char* name;
        std::string header;
        // Empty when the header gives no usable name; an empty quoted name counts as none.
        std::optional<std::string> suggested;
    };
    // A plain filename comes back as the bytes sent, with its character set left undecided, so
    // Shift_JIS stays Shift_JIS. filename* names its set and comes back as UTF-8: %93%FA%96%7B in
    // Shift_JIS becomes 日本. It wins in either order, but if its set, percent codes or quotes are
    // unusable, the plain name counts.
    const Case cases[] = {
        {"quoted", "attachment; filename=\"report.pdf\"", "report.pdf"},
        {"token", "attachment; filename=report.pdf", "report.pdf"},
        {"blanks and case", "Attachment ;  FileName = report.pdf ; size=3", "report.pdf"},
        {"escapes undone", R"(attachment; filename="a \"b\" \\c.txt")", R"(a "b" \c.txt)"},
        {"a semicolon in quotes", "attachment; filename=\"a;b.txt\"; x=y", "a;b.txt"},
        {"never closed", "attachment; filename=\"open.txt", "open.txt"},
        {"raw Shift_JIS kept as bytes", "attachment; filename=\"\x93\xfa\x96\x7b.txt\"",
         "\x93\xfa\x96\x7b.txt"},
        {"raw UTF-8 kept", "attachment; filename=\"日本.txt\"", "日本.txt"},
        {"extended UTF-8", "attachment; filename*=UTF-8''%E6%97%A5%E6%9C%AC.txt", "日本.txt"},
        {"extended Shift_JIS", "attachment; filename*=Shift_JIS''%93%FA%96%7B.txt", "日本.txt"},
        {"extended Shift_JIS, CP932's own character", "attachment; filename*=shift_jis'ja'%87%40.txt",
         "①.txt"},
        {"extended Latin-1", "attachment; filename*=ISO-8859-1''caf%E9.txt", "café.txt"},
        {"extended wins, whichever comes first", "attachment; filename*=UTF-8''new.txt; filename=\"old.txt\"",
         "new.txt"},
        {"extended wins after plain", "attachment; filename=\"old.txt\"; filename*=UTF-8''new.txt",
         "new.txt"},
        {"unknown character set: the plain one", "attachment; filename*=x-none''a.txt; filename=b.txt",
         "b.txt"},
        {"invalid UTF-8: the plain one", "attachment; filename*=UTF-8''%FF.txt; filename=b.txt", "b.txt"},
        {"bad percent: the plain one", "attachment; filename*=UTF-8''a%4.txt; filename=b.txt", "b.txt"},
        {"no quotes in extended: the plain one", "attachment; filename*=UTF-8a.txt; filename=b.txt", "b.txt"},
        {"extended alone, unusable", "attachment; filename*=x-none''a.txt", std::nullopt},
        {"no name", "attachment", std::nullopt},
        {"empty name", "attachment; filename=\"\"", std::nullopt},
        {"a parameter without value", "attachment; filename; filename=c.txt", "c.txt"},
        {"inline with a name", "inline; filename=page.html", "page.html"},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(core::DispositionFileName(c.header), c.suggested) << c.name;
}

// The engine hands each byte over as a Latin-1 character in UTF-8.
TEST(ContentDispositionTest, TheEnginesTextGivesTheBytesBack)
{
    EXPECT_EQ(core::HeaderBytes("report.pdf"), "report.pdf");
    // C2 93 is U+0093 and gives byte 93, C3 BA is U+00FA and gives FA, C2 96 gives 96, and 7B
    // stands for itself.
    EXPECT_EQ(core::HeaderBytes("\xc2\x93\xc3\xba\xc2\x96\x7b"), "\x93\xfa\x96\x7b");  // Shift_JIS "日本"
    EXPECT_EQ(core::HeaderBytes("caf\xc3\xa9"), "caf\xe9");
    // Text no Latin-1 reading gives stays as it is.
    EXPECT_EQ(core::HeaderBytes("日本"), "日本");
    // A lone FF is not UTF-8, so there are no characters to turn back into bytes.
    EXPECT_EQ(core::HeaderBytes("\xff"), "\xff");
    EXPECT_EQ(core::HeaderBytes(""), "");
}

}  // namespace
