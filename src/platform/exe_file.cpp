#include "platform/exe_file.h"

#include "platform/elf_file.h"
#include "platform/pe_file.h"

namespace zz {

ExeFormat DetectExeFormat(const ByteReader& file) {
    if (file.Contains(0, 4) && file.Bytes(0, 4, "file signature") == "\x7F"
                                                                     "ELF")
        return ExeFormat::Elf;
    if (file.Contains(0, 2) && file.Bytes(0, 2, "file signature") == "MZ")
        return ExeFormat::Pe;
    return ExeFormat::Other;
}

std::vector<ResourceLeaf> ReadExecutableResources(const ByteReader& file) {
    switch (DetectExeFormat(file)) {
    case ExeFormat::Elf:
        return ReadElfResources(file);
    case ExeFormat::Pe:
        return ReadPeResources(file);
    case ExeFormat::Other:
        break;
    }
    throw NotExecutableError();
}

} // namespace zz
