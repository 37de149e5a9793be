#pragma once

#include <string>
#include <string_view>

// Paths inside the program are Windows-1252 text with the native separator "/". Relative
// names inside patch documents keep the Windows "\" so that documents move between
// platforms; they are converted where a document name meets the disk. The helpers keep the
// names of the Delphi run-time library, the vocabulary the rest of the code is written in.
namespace zz {

// The native path separator.
inline constexpr char PathDelim = '/';

// The path the OS sees for a Windows-1252 path: converted to UTF-8 and, where the exact
// spelling does not exist, each component matched to an existing entry ignoring the case of
// A to Z (an exact match wins, then the first match in byte order of the names on disk).
// Components that do not exist are kept as spelled, so new files are created as spelled.
// A "\" is an ordinary character here, not a separator.
std::string OsPath(std::string_view path);

// The path with one trailing separator ensured; an empty path stays empty (it stands for
// the current directory and must not turn into the root).
std::string IncludeTrailingPathDelimiter(std::string_view path);
// The path with one trailing separator removed; the root "/" stays as it is.
std::string ExcludeTrailingPathDelimiter(std::string_view path);

// The directory part up to and including the last separator ("" when there is none).
std::string ExtractFilePath(std::string_view path);
// The directory part without its trailing separator (the root stays "/").
std::string ExtractFileDir(std::string_view path);
// The part after the last separator.
std::string ExtractFileName(std::string_view path);
// The extension of the name part from its last "." on, dot included ("" when none).
std::string ExtractFileExt(std::string_view path);
// The path with its extension replaced by extension (dot included), or appended when none.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// The path with "." components, repeated separators and each ".." with the component before
// it taken out, without asking the disk (links are not followed); ".." at the root stays at
// the root, and leading ".." of a relative path are kept.
std::string LexicallyNormal(std::string_view path);
// True when path, normalised lexically, names an entry strictly below directory (normalised
// the same way); an empty directory holds nothing.
bool LiesInside(std::string_view path, std::string_view directory);

// A relative name read from a patch document ("sub\file.txt") in native form.
std::string DocumentNameToNative(std::string_view name);
// A native relative name in the form patch documents carry.
std::string NativeToDocumentName(std::string_view name);

} // namespace zz
