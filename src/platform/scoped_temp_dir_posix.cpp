#include "platform/scoped_temp_dir.h"

#include "platform/environment.h"
#include "platform/error.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zz {

ScopedTempDir::ScopedTempDir() {
    std::string base = GetEnv("TMPDIR");
    // A relative TMPDIR would put the files wherever the program happens to run.
    if (base.empty() || base.front() != '/')
        base = "/tmp";
    std::string pattern = Cp1252ToUtf8(base) + "/zizoduz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw Exception(Format("Cannot create a temporary directory : %s", std::strerror(errno)));
    path_ = Utf8ToCp1252(pattern);
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Cp1252ToUtf8(path_), ignored);
}

} // namespace zz
