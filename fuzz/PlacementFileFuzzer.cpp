// The placement file reader over any bytes as Korvane.ini.
#include "Require.h"
#include "ScratchFolder.h"
#include "core/Placement.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The file's values in the order it holds them.
std::vector<std::optional<int>> InFileOrder(const core::PlacementFile& file)
{
    return {file.Left, file.Top, file.Width, file.Height};
}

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

    const core::PlacementFile read = core::ReadPlacementFile(path);

    // The file supplies Left, Top, Width, Height in that order, so the values
    // it gives are always the first n of them.
    const std::vector<std::optional<int>> values = InFileOrder(read);
    std::size_t n = 0;
    while (n < values.size() && values[n]) ++n;
    for (std::size_t i = n; i < values.size(); ++i) Require(!values[i], "no value after a missing one");

    bool complete = false;
    const std::vector<int> numbers = ScanfNumbers(bytes, complete);
    if (complete) {
        Require(numbers.size() == n, "as many values as scanf reads");
        for (std::size_t i = 0; i < n; ++i) Require(*values[i] == numbers[i], "the values scanf reads");
    }

    // The bounds a window holds after it (the designed ones where the file
    // says nothing), written and read back, are the same bounds.
    const core::ScreenRect bounds{read.Left.value_or(305), read.Top.value_or(250), read.Width.value_or(939),
                                  read.Height.value_or(707)};
    const std::string copy = folder.File("copy.ini");
    core::WritePlacementFile(bounds, copy);
    Require(core::ReadPlacementFile(copy) ==
                core::PlacementFile{bounds.Left, bounds.Top, bounds.Width, bounds.Height},
            "bounds written and read back are the same bounds");
    return 0;
}
