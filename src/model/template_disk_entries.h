#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The directory entries that template folders are read from and written to.
namespace zz {

// Deletes a directory tree: the recycle bin in use, a stand-in in tests.
using DirectoryRemover = std::function<bool(std::string_view)>;

// Which entries ListEntryNames reports.
enum class EntryKind { Files, Directories };

// The names of the entries of directory that match a Windows mask, in listing order. Hidden
// and system entries are left out when skipHidden is set. Names that do not lead back to
// their entry (characters Windows-1252 lacks) are left out too: such an entry can be neither
// read nor renamed, so it is left alone.
std::vector<std::string> ListEntryNames(std::string_view directory, std::string_view mask,
                                        EntryKind kind, bool skipHidden);

// True when two paths lead to the same entry as the file layer resolves them (a spelling
// that does not exist finds an entry that differs only in letter case).
bool SameDiskEntry(std::string_view a, std::string_view b);

// The number-th name (from 1) that MoveAside tries for the entry at path.
std::string AsidePath(const std::string& path, int number);

// Moves the entry at path to a free name in the same directory that is neither read nor
// cleaned up as a template or folder. Returns true with the new path in aside; false (with
// errno set and aside holding the name tried) when the move failed.
bool MoveAside(const std::string& path, std::string& aside);

} // namespace zz
