#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace core {

// Whether a file in this machine's ELF format (a shared library) holds all
// that its own headers point to. The system's loader maps the file's
// segments as they are described; a part past the file's end is mapped
// too, and the first touch of it kills the process (SIGBUS), so a file cut
// short must be refused before it is loaded. A file of another format or
// machine is not judged here: the loader refuses it with its own reason.
enum class ElfExtent { NotThisMachines, Whole, CutShort };

// Reads `length` bytes at `offset` into `into`; false when it cannot.
using ReadAt = std::function<bool(std::uint64_t offset, void* into, std::size_t length)>;

// Checks a file of `size` bytes: its header, the program headers and every
// segment's bytes, and the section headers and every section with bytes
// in the file, each inside the file.
ElfExtent CheckElfExtent(std::uint64_t size, const ReadAt& read);
// The same of an open file.
ElfExtent CheckElfFileExtent(int fd);

}  // namespace core
