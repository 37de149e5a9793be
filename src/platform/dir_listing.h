#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Directory listing with Windows file masks.
namespace zz {

// One entry of a directory listing.
struct DirEntry {
    std::string name;         // Windows-1252; characters the code page lacks read as "¿"
    bool isDirectory = false; // links count as what they point to
    uint64_t size = 0;
    std::time_t modified = 0; // seconds since the epoch, UTC
};

// What ListDirectory reports besides the entries that match.
struct ListOptions {
    bool includeDotEntries = false; // "." and ".." (first, when the mask matches them)
    bool skipHidden = false;        // names starting with "." count as hidden
};

// True when a name matches a Windows file mask: "*" stands for any run of characters, "?"
// for exactly one, every other character for itself ignoring the case of A to Z ("[" too);
// a mask ending in ".*" also matches the name without that extension, so "*.*" matches
// every name.
bool MatchesFileMask(std::string_view name, std::string_view mask);

// The entries of directory that match mask, sorted by name ignoring the case of A to Z
// (then by the bytes of the names on disk), so callers see the same order on every file
// system. A directory that cannot be read gives an empty list; a link on the way (or the
// directory itself a link) that belongs to another user than the running one or root throws
// ELinkRefused (see files.h).
std::vector<DirEntry> ListDirectory(std::string_view directory, std::string_view mask = "*",
                                    const ListOptions& options = {});

} // namespace zz
