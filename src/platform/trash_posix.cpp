#include "platform/trash.h"

#include "platform/paths.h"
#include "platform/trusted_path_posix.h"

#include <gio/gio.h>

namespace zz {

namespace {

// The Windows shell call takes the path in a 256-byte buffer ending in two NULs; longer
// paths are refused rather than cut, here as there.
constexpr size_t kMaxTrashPath = 254;

} // namespace

bool DeleteToRecycleBin(std::string_view path) {
    if (path.empty() || path.size() > kMaxTrashPath)
        return false;
    const std::string osPath = OsPath(path);
    // The tree that goes is the one named, not one a planted link on the way leads to.
    if (posix::OpenParent(osPath, false).error != 0)
        return false;
    GFile* file = g_file_new_for_path(osPath.c_str());
    GError* error = nullptr;
    const bool trashed = g_file_trash(file, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return trashed;
}

} // namespace zz
