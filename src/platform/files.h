#pragma once

#include <string>
#include <string_view>

// Files and directories. Paths are Windows-1252 text with "/" separators; every function
// maps them to the OS with OsPath, so a name matches an existing entry ignoring the case of
// A to Z. Functions with a bool result behave like their Windows counterparts: false on
// failure, with errno telling why (for LastErrorText).
//
// Symbolic links: the functions that create, replace, delete, move or read a file follow a
// link on the way (and at the end, where a link's target is what they act on) only when the
// link belongs to the running user or to root; any other link throws ELinkRefused "Refused to
// follow the symbolic link %s : it belongs to another user (uid %u)", whatever their result
// type. The
// walk opens each directory in turn, so a link swapped in meanwhile is not followed either.
// Temporary files of a replace are named ".zizoduz-<random>-<pid>-<host>.tmp"; the first
// replace in a directory removes those whose writer on this machine no longer runs.
namespace zz {

// True when path names an existing file (anything but a directory).
bool FileExists(std::string_view path);
// True when path names an existing directory.
bool DirExists(std::string_view path);

// Creates every missing directory along path: one trailing separator is removed, the path is
// split at separators, and each directory from the second component on is created when it
// does not exist; the first component (the root, or the first relative name) is never
// created. Failures to create are ignored.
void ForceDirs(std::string_view path);
// Creates one directory whose parent exists.
bool CreateDir(std::string_view path);
// Removes one empty directory.
bool RemoveDir(std::string_view path);

// Deletes one file (not a directory).
bool DeleteFile(std::string_view path);
// The name of a replace's temporary file made by process pid on this machine, random being its
// random part (".zizoduz-<random>-<pid>-<host>.tmp").
std::string TemporaryFileName(std::string_view random, long pid);
// Throws the refusal above when a write to path would follow a link of another user; does
// nothing else (a preview asks this where the run would write).
void CheckLinksOnPath(std::string_view path);
// Moves or renames a file or directory, replacing an existing target file or empty target
// directory; a target that differs from the source only in letter case renames the source.
bool MoveFileReplacing(std::string_view from, std::string_view to);

// The whole content of a file; throws "Cannot open file %s : %s" or "Cannot read file %s : %s".
std::string ReadWholeFile(std::string_view path);
// Replaces the content of a file atomically: the bytes go to a temporary file in the same
// directory, which is then renamed over the target, so readers see the old or the new
// content, never a part. An existing target keeps its owner, permissions and extended
// attributes. Throws "Cannot write file %s : %s" (no temporary file is left behind).
void WriteWholeFile(std::string_view path, std::string_view bytes);

// Copies the file at from, bytes and permission bits, to a new file with a unique name in
// the directory of beside (a file there need not exist) and returns the new file's path; the
// caller renames or deletes it. Empty on failure, with errno telling why.
std::string CopyToTemporaryFile(std::string_view from, std::string_view beside);

// True when the running user may create files in the directory at path.
bool IsWritableDirectory(std::string_view path);

} // namespace zz
