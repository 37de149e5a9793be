#pragma once

#include <string>
#include <string_view>

// Shell links: a start-menu entry that starts a target. On Linux a link is a freedesktop.org
// launcher entry, a ".desktop" file of type Application.
namespace zz {

// What a link holds besides its own name.
struct ShellLink {
    // The file the link starts (Exec).
    std::string target;
    // The directory the target starts in (Path); left out unless it is a native absolute path
    // (a Windows drive path names nothing here).
    std::string workingDirectory;
    // The link's description (Comment).
    std::string description;
};

// The file SaveShellLink writes for a link path given without extension: the path followed
// by ".desktop".
std::string ShellLinkFileName(std::string_view linkPath);

// Creates or replaces the link file of linkPath (a native path without extension) atomically;
// the link is named after the last component of linkPath. The folder that holds it must
// exist: it is not created. Throws "Cannot write file %s : %s" when the file cannot be written.
void SaveShellLink(std::string_view linkPath, const ShellLink& link);

} // namespace zz
