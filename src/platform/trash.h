#pragma once

#include <string_view>

// The recycle bin: on Linux the freedesktop.org trash of the user.
namespace zz {

// Moves a file or a whole directory tree to the trash, silently, so that it can be restored.
// False on any failure, and for an empty path or one longer than 254 characters. A link at the
// end of path goes itself; a link on the way that belongs to another user than the running one
// or root throws ELinkRefused (see files.h).
bool DeleteToRecycleBin(std::string_view path);

} // namespace zz
