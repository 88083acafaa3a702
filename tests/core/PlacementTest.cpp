#include "core/Placement.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PlacementTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(PlacementTest, NoFileSuppliesNothing) { EXPECT_EQ(core::ReadPlacementFile(), core::PlacementFile{}); }

TEST_F(PlacementTest, WritesFourLinesWithCrLfAndReadsThemBack)
{
    core::WritePlacementFile({-1280, 4, 1024, 768});
    EXPECT_EQ(ReadBytes("Korvane.ini"), "-1280\r\n4\r\n1024\r\n768\r\n");
    EXPECT_EQ(core::ReadPlacementFile(), (core::PlacementFile{-1280, 4, 1024, 768}));
}

TEST_F(PlacementTest, ValuesTheFileDoesNotSupplyAreNone)
{
    struct Case {
        std::string content;
        core::PlacementFile read;
    };
    const std::vector<Case> cases = {
        {"10\n20\n", {10, 20, {}, {}}},
        {"10\n20\n800\n", {10, 20, 800, {}}},
        {"10\nabc\n800\n600\n", {10, {}, {}, {}}},
        {"", {}},
        {"x", {}},
        {"1 2 3 4 5", {1, 2, 3, 4}},
        {"-20\r\n-5\r\n800\r\n600\r\n", {-20, -5, 800, 600}},
        {"10\n20\n99999999999\n600\n", {10, 20, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteBytes("Korvane.ini", c.content);
        EXPECT_EQ(core::ReadPlacementFile(), c.read);
    }
}

}  // namespace
