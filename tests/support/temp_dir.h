#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

// Temporary directories and whole-file helpers shared by the tests. Paths are the bytes on
// disk (UTF-8), not the program's Windows-1252 paths.
namespace zz::testing {

// Replaces the file at path with bytes; throws when the file cannot be written.
inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write test file " + path);
}

// Writes bytes to path as a file anyone may run (mode 0755).
inline void WriteExecutable(const std::string& path, std::string_view bytes) {
    WriteBytes(path, bytes);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

// The whole content of the file at path; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory under the system's temporary directory, removed with everything in it
// (also after a test took away its write permission).
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zz_test_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, without a trailing separator.
    const std::string& Path() const { return path_; }
    // The directory followed by "/" and a relative name.
    std::string operator/(std::string_view relative) const {
        return path_ + "/" + std::string(relative);
    }

    void MakeDir(std::string_view relative) const {
        std::filesystem::create_directories(*this / relative);
    }
    void WriteFile(std::string_view relative, std::string_view content = {}) const {
        WriteBytes(*this / relative, content);
    }
    std::string ReadFile(std::string_view relative) const { return ReadBytes(*this / relative); }
    // True when an entry of that name exists (a dangling link counts).
    bool Exists(std::string_view relative) const {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(*this / relative, ignored));
    }

private:
    std::string path_;
};

} // namespace zz::testing
