#include "core/Placement.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records each change in order, as the window would see them.
class RecordingWindow : public core::PlacementTarget {
public:
    int left = 305, top = 250, width = 939, height = 707;
    std::vector<std::string> changes;

    int GetLeft() const override { return left; }
    int GetTop() const override { return top; }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    void SetLeft(int v) override { Set(left, "Left", v); }
    void SetTop(int v) override { Set(top, "Top", v); }
    void SetWidth(int v) override { Set(width, "Width", v); }
    void SetHeight(int v) override { Set(height, "Height", v); }

private:
    void Set(int& value, const char* name, int v)
    {
        value = v;
        changes.push_back(name + ("=" + std::to_string(v)));
    }
};

class PlacementTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingWindow window;
};

TEST_F(PlacementTest, NoFileChangesNothing)
{
    core::ReadPlacementFile(window);
    EXPECT_TRUE(window.changes.empty());
}

TEST_F(PlacementTest, AppliesWidthHeightLeftTopInThatOrder)
{
    WriteBytes("Korvane.ini", "-20\r\n-5\r\n800\r\n600\r\n");
    core::ReadPlacementFile(window);
    EXPECT_EQ(window.changes, (std::vector<std::string>{"Width=800", "Height=600", "Left=-20", "Top=-5"}));
}

TEST_F(PlacementTest, WritesFourLinesWithCrLfAndReadsThemBack)
{
    window.left = -1280;
    window.top = 4;
    window.width = 1024;
    window.height = 768;
    core::WritePlacementFile(window);
    EXPECT_EQ(ReadBytes("Korvane.ini"), "-1280\r\n4\r\n1024\r\n768\r\n");

    RecordingWindow other;
    core::ReadPlacementFile(other);
    EXPECT_EQ(other.left, -1280);
    EXPECT_EQ(other.top, 4);
    EXPECT_EQ(other.width, 1024);
    EXPECT_EQ(other.height, 768);
}

TEST_F(PlacementTest, ValuesTheFileDoesNotSupplyKeepTheWindowsValue)
{
    struct Case {
        std::string content;
        std::vector<std::string> changes;
    };
    const std::vector<Case> cases = {
        {"10\n20\n", {"Left=10", "Top=20"}},
        {"10\n20\n800\n", {"Width=800", "Left=10", "Top=20"}},
        {"10\nabc\n800\n600\n", {"Left=10"}},
        {"", {}},
        {"x", {}},
        {"1 2 3 4 5", {"Width=3", "Height=4", "Left=1", "Top=2"}},
        {"10\n20\n99999999999\n600\n", {"Left=10", "Top=20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteBytes("Korvane.ini", c.content);
        RecordingWindow fresh;
        core::ReadPlacementFile(fresh);
        EXPECT_EQ(fresh.changes, c.changes);
    }
}

}  // namespace
