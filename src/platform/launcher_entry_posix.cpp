#include "platform/launcher_entry.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <glib.h>

namespace zz {

namespace {

constexpr const char* kGroup = "Desktop Entry";

// Characters that oblige an Exec argument to be quoted.
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#`()";
// Characters that must be escaped with a backslash inside a quoted Exec argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// The target as one Exec argument: a literal "%" doubled so it is no field code, the whole
// argument quoted when it holds a reserved character. The string escapes ("\\" and the
// like) are added afterwards by the key file writer, as the entry format layers them.
std::string ExecArgument(std::string_view target) {
    const bool quoted = target.find_first_of(kReservedInExec) != std::string_view::npos;
    std::string argument;
    if (quoted)
        argument += '"';
    for (char c : target) {
        if (c == '%')
            argument += '%';
        else if (quoted && kEscapedInQuotes.find(c) != std::string_view::npos)
            argument += '\\';
        argument += c;
    }
    if (quoted)
        argument += '"';
    return argument;
}

// The entry's text; values go in as UTF-8 with the string escapes of the entry format: "\\",
// "\n" and "\r" everywhere, "\s" and "\t" for leading blanks (the only ones a reader drops).
std::string EntryText(std::string_view linkPath, const ShellLink& link) {
    GKeyFile* keys = g_key_file_new();
    const auto set = [keys](const char* key, std::string_view value) {
        g_key_file_set_string(keys, kGroup, key, Cp1252ToUtf8(value).c_str());
    };
    set("Type", "Application");
    set("Name", ExtractFileName(linkPath));
    set("Comment", link.description);
    set("Exec", ExecArgument(link.target));
    if (link.workingDirectory.starts_with(PathDelim))
        set("Path", link.workingDirectory);
    gsize length = 0;
    gchar* data = g_key_file_to_data(keys, &length, nullptr);
    std::string text(data, length);
    g_free(data);
    g_key_file_free(keys);
    return text;
}

} // namespace

std::string ShellLinkFileName(std::string_view linkPath) {
    return std::string(linkPath) + ".desktop";
}

void SaveShellLink(std::string_view linkPath, const ShellLink& link) {
    WriteWholeFile(ShellLinkFileName(linkPath), EntryText(linkPath, link));
}

} // namespace zz
