// A shared library checked against its own headers before it is loaded:
// one cut short anywhere is refused, whole ones and other files are not
// judged cut.

#include "core/ElfExtent.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

core::ElfExtent Check(const std::string& bytes)
{
    return core::CheckElfExtent(bytes.size(), [&](std::uint64_t offset, void* into, std::size_t length) {
        // The check never asks for bytes the file does not have.
        EXPECT_LE(offset + length, bytes.size());
        if (offset + length > bytes.size()) return false;
        std::memcpy(into, bytes.data() + offset, length);
        return true;
    });
}

// This test program: an ELF file of this machine's, with its section
// headers at the end.
std::string OwnFile() { return ReadBytes("/proc/self/exe"); }

ElfW(Ehdr) HeaderOf(const std::string& bytes)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

TEST(ElfExtentTest, AFileCutAnywhereIsCutShort)
{
    const std::string whole = OwnFile();
    ASSERT_GT(whole.size(), 300000u);
    EXPECT_EQ(Check(whole), core::ElfExtent::Whole);
    EXPECT_EQ(Check(whole + std::string(4096, '\0')), core::ElfExtent::Whole)
        << "longer than its headers say";
    for (const std::size_t length :
         {std::size_t{5}, std::size_t{EI_NIDENT}, sizeof(ElfW(Ehdr)) - 1, sizeof(ElfW(Ehdr)),
          std::size_t{100000}, std::size_t{300000}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Check(whole.substr(0, length)), core::ElfExtent::CutShort);
    }
}

TEST(ElfExtentTest, WithoutSectionHeadersTheSegmentsAndTheirHeadersStillCount)
{
    // The section headers struck from the header, as a loader needs none:
    // the file reaches as far as its farthest segment.
    std::string bytes = OwnFile();
    ElfW(Ehdr) header = HeaderOf(bytes);
    header.e_shoff = 0;
    header.e_shnum = 0;
    std::memcpy(bytes.data(), &header, sizeof header);
    std::uint64_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        end = std::max<std::uint64_t>(end, segment.p_offset + segment.p_filesz);
    }
    ASSERT_LT(end, bytes.size());
    EXPECT_EQ(Check(bytes.substr(0, end)), core::ElfExtent::Whole);
    EXPECT_EQ(Check(bytes.substr(0, end - 1)), core::ElfExtent::CutShort);
    EXPECT_EQ(Check(bytes.substr(0, header.e_phoff + header.e_phnum * sizeof(ElfW(Phdr)) - 1)),
              core::ElfExtent::CutShort)
        << "inside the program headers";
}

TEST(ElfExtentTest, OtherFilesAreTheLoadersToRefuse)
{
    std::string otherClass = OwnFile().substr(0, 4096);
    otherClass[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
    std::string otherOrder = OwnFile().substr(0, 4096);
    otherOrder[EI_DATA] = otherOrder[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
    for (const std::string& bytes :
         {std::string(),
          std::string("\x7f"
                      "EL"),
          std::string("not a library\n"), std::string(100000, '\xa5'), otherClass, otherOrder})
        EXPECT_EQ(Check(bytes), core::ElfExtent::NotThisMachines) << bytes.substr(0, 16);
}

TEST(ElfExtentTest, AnOpenFileIsCheckedByItsOwnSize)
{
    TempDir dir;
    const std::string whole = OwnFile();
    WriteBytes("whole", whole);
    WriteBytes("cut", whole.substr(0, 200000));
    for (const auto& [name, expected] :
         {std::pair{"whole", core::ElfExtent::Whole}, std::pair{"cut", core::ElfExtent::CutShort}}) {
        const int fd = open(name, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(core::CheckElfFileExtent(fd), expected) << name;
        close(fd);
    }
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(core::CheckElfFileExtent(folder), core::ElfExtent::NotThisMachines);
    close(folder);
}

}  // namespace
