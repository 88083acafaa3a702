#include "core/ElfExtent.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace core {
namespace {

// Whether [offset, offset + length) lies inside a file of `size` bytes,
// without overflow for any values the headers hold.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// A table of `count` entries of `entry` bytes at `offset`, read whole once
// it is known to lie inside the file.
template <typename Entry>
bool ReadTable(std::uint64_t offset, std::uint64_t count, std::uint64_t size, const ReadAt& read,
               std::vector<Entry>& table)
{
    if (count > size / sizeof(Entry) || !Inside(offset, count * sizeof(Entry), size)) return false;
    table.resize(static_cast<std::size_t>(count));
    return count == 0 || read(offset, table.data(), table.size() * sizeof(Entry));
}

}  // namespace

ElfExtent CheckElfExtent(std::uint64_t size, const ReadAt& read)
{
    unsigned char ident[EI_NIDENT] = {};
    const std::size_t identLength = size < EI_NIDENT ? static_cast<std::size_t>(size) : EI_NIDENT;
    if (identLength < SELFMAG || !read(0, ident, identLength) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return ElfExtent::NotThisMachines;
    // Cut inside the identification itself: nothing tells whose it was.
    if (identLength < EI_NIDENT) return ElfExtent::CutShort;
    constexpr unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char ownData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_CLASS] != ownClass || ident[EI_DATA] != ownData) return ElfExtent::NotThisMachines;

    ElfW(Ehdr) header;
    if (size < sizeof header) return ElfExtent::CutShort;
    if (!read(0, &header, sizeof header)) return ElfExtent::CutShort;

    // Entries of another size than this machine's the loader refuses itself.
    if (header.e_phnum > 0 && header.e_phentsize == sizeof(ElfW(Phdr))) {
        std::vector<ElfW(Phdr)> segments;
        if (!ReadTable(header.e_phoff, header.e_phnum, size, read, segments)) return ElfExtent::CutShort;
        for (const ElfW(Phdr) & segment : segments)
            if (!Inside(segment.p_offset, segment.p_filesz, size)) return ElfExtent::CutShort;
    }

    if (header.e_shoff != 0 && header.e_shentsize == sizeof(ElfW(Shdr))) {
        // A count past the header's field is kept in the first section's size.
        std::uint64_t count = header.e_shnum;
        if (count == 0) {
            std::vector<ElfW(Shdr)> first;
            if (!ReadTable(header.e_shoff, 1, size, read, first)) return ElfExtent::CutShort;
            count = first.front().sh_size;
        }
        std::vector<ElfW(Shdr)> sections;
        if (!ReadTable(header.e_shoff, count, size, read, sections)) return ElfExtent::CutShort;
        for (const ElfW(Shdr) & section : sections)
            if (section.sh_type != SHT_NOBITS && !Inside(section.sh_offset, section.sh_size, size))
                return ElfExtent::CutShort;
    }
    return ElfExtent::Whole;
}

ElfExtent CheckElfFileExtent(int fd)
{
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return ElfExtent::NotThisMachines;
    return CheckElfExtent(static_cast<std::uint64_t>(status.st_size),
                          [fd](std::uint64_t offset, void* into, std::size_t length) {
                              auto* bytes = static_cast<char*>(into);
                              while (length > 0) {
                                  const ssize_t got = pread(fd, bytes, length, static_cast<off_t>(offset));
                                  if (got < 0 && errno == EINTR) continue;
                                  if (got <= 0) return false;
                                  bytes += got;
                                  offset += static_cast<std::uint64_t>(got);
                                  length -= static_cast<std::size_t>(got);
                              }
                              return true;
                          });
}

}  // namespace core
