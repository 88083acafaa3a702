// The check of a shared library against its own headers, over any bytes.
#include "Require.h"
#include "core/ElfExtent.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

core::ElfExtent Check(const std::string& bytes)
{
    return core::CheckElfExtent(bytes.size(), [&](std::uint64_t offset, void* into, std::size_t length) {
        Require(offset <= bytes.size() && length <= bytes.size() - offset, "reads only inside the file");
        std::memcpy(into, bytes.data() + offset, length);
        return true;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const core::ElfExtent extent = Check(bytes);
    // The format's magic number decides whether the file is judged at all.
    if (size < 4 || std::memcmp(data,
                                "\x7f"
                                "ELF",
                                4) != 0)
        Require(extent == core::ElfExtent::NotThisMachines, "only an ELF file is judged");
    // What lies inside a file stays inside a longer one.
    const core::ElfExtent longer = Check(bytes + std::string(4096, '\0'));
    if (extent == core::ElfExtent::Whole)
        Require(longer == core::ElfExtent::Whole, "a longer file stays whole");
    if (extent == core::ElfExtent::NotThisMachines && size >= 64)
        Require(longer == core::ElfExtent::NotThisMachines, "a longer file is still another's");
    return 0;
}
