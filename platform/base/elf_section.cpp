/*
 * Pulls the raw bytes of one named section out of a 64-bit ELF file with plain file reads.
 * ReadElfSection checks the ELF header, loads the table of section names, then walks the section
 * headers in file order until a name and type match. The result holds bytes with error 0, or an
 * error without bytes, or neither, which means a readable file that lacks the section.
 */
#include "platform/base/elf_section.h"

#include <elf.h>

#include <cstring>
#include <fstream>

#include "platform/base/winerror.h"

namespace ombrix::kernel {

namespace {

// Reads a whole object at an offset; false when the file is too short.
template <class T>
bool ReadAt(std::ifstream& in, std::uint64_t offset, T& out) {
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(&out), sizeof out);
  // A short read also leaves the stream in a failed state, so callers give up instead of reading
  // on.
  return static_cast<std::size_t>(in.gcount()) == sizeof out;
}

bool ReadBytes(std::ifstream& in, std::uint64_t offset, std::uint64_t size, std::vector<BYTE>& out) {
  constexpr std::uint64_t kLimit = 1ull << 30;  // no section of a module is this large
  // Tested before the resize, so that a damaged size field cannot ask for a huge allocation.
  if (size > kLimit) return false;
  out.resize(static_cast<std::size_t>(size));
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  return static_cast<std::uint64_t>(in.gcount()) == size;
}

}  // namespace

SectionRead ReadElfSection(const std::filesystem::path& file, std::string_view sectionName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return {std::nullopt, ERROR_FILE_NOT_FOUND};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, ERROR_ACCESS_DENIED};

  Elf64_Ehdr header{};
  // The entry size must equal the struct's, because the offsets below are computed with
  // sizeof(Elf64_Shdr).
  const bool elf64 = ReadAt(in, 0, header) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                     header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr);
  if (!elf64) return {std::nullopt, ERROR_BAD_EXE_FORMAT};

  Elf64_Shdr names{};
  if (header.e_shstrndx >= header.e_shnum ||
      !ReadAt(in, header.e_shoff + std::uint64_t{header.e_shstrndx} * sizeof(Elf64_Shdr), names))
    return {std::nullopt, ERROR_BAD_EXE_FORMAT};
  std::vector<BYTE> nameTable;
  if (!ReadBytes(in, names.sh_offset, names.sh_size, nameTable)) return {std::nullopt, ERROR_BAD_EXE_FORMAT};

  for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section{};
    if (!ReadAt(in, header.e_shoff + i * sizeof(Elf64_Shdr), section)) return {std::nullopt, ERROR_BAD_EXE_FORMAT};
    // Skipping an offset outside the name table also keeps the subtraction below from wrapping
    // around.
    if (section.sh_name >= nameTable.size()) continue;
    const auto* name = reinterpret_cast<const char*>(nameTable.data() + section.sh_name);
    const std::size_t length = strnlen(name, nameTable.size() - section.sh_name);
    // A section of the right name but another type, such as SHT_NOBITS with no bytes in the file,
    // does not end the search.
    if (std::string_view(name, length) != sectionName || section.sh_type != SHT_PROGBITS) continue;
    std::vector<BYTE> bytes;
    if (!ReadBytes(in, section.sh_offset, section.sh_size, bytes)) return {std::nullopt, ERROR_BAD_EXE_FORMAT};
    return {std::move(bytes), 0};
  }
  return {std::nullopt, 0};
}

}  // namespace ombrix::kernel
