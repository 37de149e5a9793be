#pragma once

#include "platform/registry_store.h"

#include <string>
#include <string_view>
#include <vector>

// Registry export files (.reg), the text format the Windows registry editor exports and
// imports: a header line ("Windows Registry Editor Version 5.00" or "REGEDIT4"), "[key]"
// lines, and value lines such as "name"="text", "n"=dword:0000002a, "b"=hex:01,02 and
// "e"=hex(2):25,00,00,00 under them.
namespace zz {

// The registry a file describes once imported: keys in the order they first appear, each
// with its values in order. Names are UTF-8 and compared ignoring ASCII case; key paths are
// full ("HKEY_CURRENT_USER\Software\Maker"). Comment lines travel with the key or value
// that follows them, so that rewriting a file keeps them.
class RegFile {
public:
    struct Value {
        std::string name; // "" for the default value ("@")
        RegistryValue value;
        std::vector<std::string> comments;
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
        std::vector<std::string> comments;
    };

    // Imports a file's bytes: UTF-16LE with a byte-order mark, or 8-bit text (UTF-8 when it
    // is valid UTF-8, else Windows-1252). Deletions ("[-key]", "name"=-) are applied in
    // order. With a root name, every key must lie under that root. A file that cannot be
    // parsed throws zz::Exception naming fileName (Windows-1252) and the line.
    static RegFile Parse(std::string_view bytes, std::string_view fileName,
                         std::string_view rootName = {});

    // Version 5 text in UTF-8 with CR LF line ends.
    std::string Serialize() const;

    // True for a path of non-empty parts without control characters.
    static bool IsValidKeyPath(std::string_view path);
    // True for a name that fits on a value line (no line breaks).
    static bool IsValidValueName(std::string_view name);

    // A key exists when it was named or when a key below it was.
    bool KeyExists(std::string_view path) const;
    const RegistryValue* FindValue(std::string_view keyPath, std::string_view name) const;

    // Adds the key after its nearest relative unless it exists; true when it was added.
    bool CreateKey(std::string_view path);
    // Replaces the value in place (keeping its name's spelling) or appends it, creating the key.
    void SetValue(std::string_view keyPath, std::string_view name, RegistryValue value);
    // True when the value was there.
    bool DeleteValue(std::string_view keyPath, std::string_view name);
    // Removes the key and every key below it.
    void DeleteKey(std::string_view path);

    const std::vector<Key>& Keys() const { return keys_; }

private:
    Key* FindKey(std::string_view path);
    const Key* FindKey(std::string_view path) const;

    std::vector<Key> keys_;
    std::vector<std::string> trailingComments_;

    friend class RegFileParser;
};

} // namespace zz
