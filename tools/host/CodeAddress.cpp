// Names the function around a code address from the module's ELF symbol
// table (dladdr sees only exported symbols, and a plug-in exports almost none).
#include "AllocationCounter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace filigree::host
{
namespace
{
// __cxa_demangle returns a malloc'd string only on success (status 0). Otherwise the name is
// returned as given, as for C symbols, and freeing the null result does nothing.
std::string Demangle (const char* name)
{
    int status = 0;
    char* text = abi::__cxa_demangle (name, nullptr, nullptr, &status);
    std::string result = status == 0 && text != nullptr ? text : name;
    std::free (text);
    return result;
}

// The function whose [value, value + size) holds `offset`, or "".
std::string FunctionAt (const std::string& path, uint64_t offset)
{
    std::ifstream file (path, std::ios::binary);
    const std::string image ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // The whole file is read into memory. Anything shorter than an ELF header, without the ELF
    // magic or not 64-bit yields "".
    if (image.size() < sizeof (Elf64_Ehdr) || std::memcmp (image.data(), ELFMAG, SELFMAG) != 0 || image[EI_CLASS] != ELFCLASS64)
        return {};
    Elf64_Ehdr header;
    std::memcpy (&header, image.data(), sizeof header);
    // A section index whose header would run past the file returns a zeroed header, whose type
    // SHT_NULL the loop skips.
    const auto sectionAt = [&] (size_t i) {
        Elf64_Shdr s {};
        const size_t at = header.e_shoff + i * header.e_shentsize;
        if (at + sizeof s <= image.size())
            std::memcpy (&s, image.data() + at, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        const auto symbols = sectionAt (i);
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_entsize != sizeof (Elf64_Sym))
            continue;
        // A symbol table's sh_link gives the index of its string table, into which st_name is an
        // offset.
        const auto strings = sectionAt (symbols.sh_link);
        // The loop stops at whichever ends first, the section or the file, so a truncated file is
        // not read past its end.
        for (size_t at = symbols.sh_offset; at + sizeof (Elf64_Sym) <= symbols.sh_offset + symbols.sh_size && at + sizeof (Elf64_Sym) <= image.size();
             at += sizeof (Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy (&symbol, image.data() + at, sizeof symbol);
            if (ELF64_ST_TYPE (symbol.st_info) != STT_FUNC || offset < symbol.st_value || offset >= symbol.st_value + symbol.st_size)
                continue;
            const size_t name = strings.sh_offset + symbol.st_name;
            if (name < image.size())
                return Demangle (image.c_str() + name);
        }
    }
    return {};
}
} // namespace

std::string DescribeCodeAddress (const void* address)
{
    Dl_info info {};
    // When no module holds the address, the raw pointer is printed.
    if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return fmt::format ("{}", address);
    // The return address points just past the call.
    const auto offset = (uint64_t) ((const char*) address - (const char*) info.dli_fbase) - 1;
    const char* slash = std::strrchr (info.dli_fname, '/');
    const std::string module = slash != nullptr ? slash + 1 : info.dli_fname;
    const auto function = FunctionAt (info.dli_fname, offset);
    return fmt::format ("{}+{:#x} ({})", module, offset + 1, function.empty() ? "?" : function);
}
} // namespace filigree::host
