#pragma once

#include <string>
#include <string_view>

// A file that grows at its end, such as a log shared by several runs or machines.
namespace zz {

// Each Append lands at the file's end at the moment it is made, also when another process
// appends to the same file meanwhile. Paths are Windows-1252 text mapped with OsPath.
class AppendFile {
public:
    // Opens path for appending, creating the file and missing directories first. Throws
    // "Cannot open file %s for appending : %s" (the system's reason).
    explicit AppendFile(std::string_view path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Writes bytes at the end in one write; throws "Cannot write file %s : %s".
    void Append(std::string_view bytes);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace zz
