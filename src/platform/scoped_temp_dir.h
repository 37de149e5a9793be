#pragma once

#include <string>

// Scratch space for files handed to other programs.
namespace zz {

// A new directory only the user may enter, under the system's temporary folder ($TMPDIR when
// set, else /tmp); removed with everything in it when the object goes. Paths are
// Windows-1252.
class ScopedTempDir {
public:
    // Throws "Cannot create a temporary directory : %s" (the system's reason).
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    // The directory, without a trailing separator.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace zz
