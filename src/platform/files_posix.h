#pragma once

#include <string>

struct stat;

// Pieces of the file layer shared by its POSIX files.
namespace zz {

// Creates a new file with a random name in directory dir (with trailing separator); the
// mode 0666 lets the umask decide the permissions of a file that did not exist before.
// Returns the descriptor, or -1 with errno set.
int CreateTemporaryFile(const std::string& dir, std::string& tempPath);

// Gives the new file what the replaced one had: owner, permission bits, extended attributes
// (the DOS attributes and ACLs live there). Each step is best effort: a file we may write
// but not chown stays ours.
void CopyMetadata(const std::string& osTarget, const struct stat& target, int fd);

} // namespace zz
