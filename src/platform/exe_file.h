#pragma once

#include "platform/byte_reader.h"
#include "platform/resource_tree.h"

#include <string>
#include <string_view>
#include <vector>

// Telling executable formats apart, and the file access the resource writer needs.
namespace zz {

// The file is not an executable of a kind we read. The detail names the kind when the file
// is an executable we do not support (for example big-endian ELF); it is empty otherwise.
class NotExecutableError : public Exception {
public:
    explicit NotExecutableError(std::string detail = {})
        : Exception(detail.empty() ? "not an executable file" : detail),
          detail_(std::move(detail)) {}
    const std::string& Detail() const { return detail_; }

private:
    std::string detail_;
};

enum class ExeFormat { Elf, Pe, Other };

// The format the file's first bytes announce.
ExeFormat DetectExeFormat(const ByteReader& file);

// Every resource of an ELF or PE file. Throws NotExecutableError or ExeFormatError.
std::vector<ResourceLeaf> ReadExecutableResources(const ByteReader& file);

// The whole file, for rewriting; throws Exception carrying the system's error text.
std::string ReadExecutableImage(const std::string& path);
// Replaces the file by bytes through a temporary file in its directory and a rename, keeping
// its permission bits; throws Exception carrying the system's error text.
void ReplaceExecutableImage(const std::string& path, std::string_view bytes);

} // namespace zz
