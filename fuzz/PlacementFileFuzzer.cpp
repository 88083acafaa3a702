// The placement file reader over any bytes as Korvane.ini.
#include "Require.h"
#include "ScratchFolder.h"
#include "core/Placement.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

enum Bound { kLeft, kTop, kWidth, kHeight };

// A window that records which bound changed, in order.
class RecordingWindow : public core::PlacementTarget {
public:
    explicit RecordingWindow(std::array<int, 4> start) : bounds(start) {}
    std::array<int, 4> bounds;
    std::vector<Bound> changes;

    int GetLeft() const override { return bounds[kLeft]; }
    int GetTop() const override { return bounds[kTop]; }
    int GetWidth() const override { return bounds[kWidth]; }
    int GetHeight() const override { return bounds[kHeight]; }
    void SetLeft(int value) override { Set(kLeft, value); }
    void SetTop(int value) override { Set(kTop, value); }
    void SetWidth(int value) override { Set(kWidth, value); }
    void SetHeight(int value) override { Set(kHeight, value); }

private:
    void Set(Bound bound, int value)
    {
        bounds[bound] = value;
        changes.push_back(bound);
    }
};

// The numbers at the start of the file as scanf's "%d" reads them, as far
// as the C library can say: it stops before a number whose digits run so
// long that its overflow behaviour would decide.
std::vector<int> ScanfNumbers(const std::string& bytes, bool& complete)
{
    std::vector<int> numbers;
    complete = true;
    const char* p = bytes.c_str();
    while (numbers.size() < 4) {
        int value = 0;
        int end = 0;
        if (std::sscanf(p, "%d%n", &value, &end) != 1) break;
        int digits = 0;
        for (int i = end - 1; i >= 0 && p[i] >= '0' && p[i] <= '9'; --i) ++digits;
        if (digits > 9) {
            complete = false;
            break;
        }
        numbers.push_back(value);
        p += end;
    }
    return numbers;
}

const ScratchFolder& Folder()
{
    static const ScratchFolder folder;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ScratchFolder& folder = Folder();
    const std::string path = folder.Put("Korvane.ini", bytes);

    const std::array<int, 4> designed = {305, 250, 939, 707};
    RecordingWindow window(designed);
    core::ReadPlacementFile(window, path);

    // The file supplies Left, Top, Width, Height in that order, so the values
    // it gives are always the first n of them; they apply in the order
    // Width, Height, Left, Top, each once.
    const std::size_t n = window.changes.size();
    Require(n <= 4, "each bound changes at most once");
    std::vector<Bound> expected;
    for (const Bound bound : {kWidth, kHeight, kLeft, kTop})
        if (static_cast<std::size_t>(bound) < n) expected.push_back(bound);
    Require(window.changes == expected, "the file's first n values apply as Width, Height, Left, Top");
    for (std::size_t i = n; i < 4; ++i) Require(window.bounds[i] == designed[i], "the rest keep their value");

    bool complete = false;
    const std::vector<int> numbers = ScanfNumbers(bytes, complete);
    if (complete) {
        Require(numbers.size() == n, "as many values as scanf reads");
        for (std::size_t i = 0; i < n; ++i) Require(window.bounds[i] == numbers[i], "the values scanf reads");
    }

    // Whatever the window holds, written and read back into another window,
    // gives the same four bounds.
    const std::string copy = folder.File("copy.ini");
    core::WritePlacementFile(window, copy);
    RecordingWindow other({1, 2, 3, 4});
    core::ReadPlacementFile(other, copy);
    Require(other.bounds == window.bounds, "bounds written and read back are the same bounds");
    return 0;
}
