#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace zz::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
// Names given to its helpers are the bytes on disk (UTF-8).
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zz_test_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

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
        std::ofstream out(*this / relative, std::ios::binary);
        out.write(content.data(), std::streamsize(content.size()));
        if (!out)
            throw std::runtime_error("cannot write test file");
    }
    std::string ReadFile(std::string_view relative) const {
        std::ifstream in(*this / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(std::string_view relative) const {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(*this / relative, ignored));
    }

private:
    std::string path_;
};

} // namespace zz::testing
