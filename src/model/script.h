#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/managed_file.h"
#include "model/tree_sink.h"

// A script of the product and its companion files: template files under
// "templates/<script>" and data files under "data/<script>" beside it.
namespace zz {

class TWFScript;

// Why a script or companion name may not become one component of a path (a separator, a NUL,
// empty, "." or ".."); "" when it may.
std::string ScriptNameFault(std::string_view name);

// A companion file of a script.
class TWFScriptFile : public TWFFile {
public:
    explicit TWFScriptFile(TWFScript* owner) : owner_(owner) {}

    // The script the file belongs to (not owned).
    TWFScript* Owner() const { return owner_; }
    // Writes the file when its mode allows and logs it with the owner.
    void Install();
    // The element: "<tag" + attribute text + "><data><![CDATA[" ... "]]></data></tag>".
    std::string GetXml() const override;
    // "Install script <kind> file \"%s\" %s".
    std::string GetSummary() const;
    // Refuses a script or file name that is not one path component.
    std::string NameFault() const override;

protected:
    // The companion directory kind: "templates" or "data".
    virtual std::string_view Folder() const = 0;
    // The element name.
    virtual std::string_view ElementName() const = 0;
    // The word the summary uses: "template" or "data".
    virtual std::string_view SummaryKind() const = 0;
    // <owner's directory><folder>/<owner's name>/<name>; refuses unsafe names.
    std::string CompanionPath() const;

    template <class T>
    static std::unique_ptr<T> Make(TWFScript* owner, const std::string* path,
                                   const TWFXMLNode* element);

private:
    TWFScript* owner_;
};

// A script template file; written always by default.
class TWFScriptTemplate : public TWFScriptFile {
public:
    using TWFScriptFile::TWFScriptFile;
    static std::unique_ptr<TWFScriptTemplate> CreateFromFile(TWFScript* owner,
                                                             const std::string& path);
    static std::unique_ptr<TWFScriptTemplate> CreateFromXml(TWFScript* owner,
                                                            const TWFXMLNode& element);

    std::string GetFullPath() const override { return CompanionPath(); }
    std::string GetDefaultOverwrite() const override { return std::string(kOverwriteAlways); }

protected:
    std::string_view Folder() const override { return "templates"; }
    std::string_view ElementName() const override { return "scripttemplate"; }
    std::string_view SummaryKind() const override { return "template"; }
};

// A script data file; written only when missing by default.
class TWFScriptData : public TWFScriptFile {
public:
    using TWFScriptFile::TWFScriptFile;
    static std::unique_ptr<TWFScriptData> CreateFromFile(TWFScript* owner, const std::string& path);
    static std::unique_ptr<TWFScriptData> CreateFromXml(TWFScript* owner,
                                                        const TWFXMLNode& element);

    std::string GetFullPath() const override { return CompanionPath(); }
    std::string GetDefaultOverwrite() const override { return std::string(kOverwriteNotIfExists); }

protected:
    std::string_view Folder() const override { return "data"; }
    std::string_view ElementName() const override { return "scriptdata"; }
    std::string_view SummaryKind() const override { return "data"; }
};

// A script with its companion files; written only over an existing script by default.
class TWFScript : public TWFFile {
public:
    // Reads the script file and collects its companion files from disk (".svn" skipped,
    // missing directories give none); throws the file layer's read error.
    void ReadFromFile(const std::string& path);
    // Reads a "script" element: its first data element in pre-order is the script's content.
    void ReadFromXml(const TWFXMLNode& element);

    // The script file's extension, without the dot.
    virtual std::string GetExtension() const = 0;
    // FullPath; refuses a name that is not one path component.
    std::string GetFullPath() const override;
    std::string NameFault() const override;
    std::string GetDefaultOverwrite() const override { return std::string(kOverwriteIfExists); }
    // Directory becomes the scripts directory with a separator, FullPath the script file in it.
    void SetDirectory(std::string_view directory) override;
    std::string GetXml() const override;

    // When ShouldWrite: writes the script, then each template file and each data file by its
    // own mode; a write error stops the rest.
    void Install();
    void AddLog(std::string_view message);
    // The log lines joined by CR LF.
    std::string GetLog() const;
    // Removes and frees a template or data file of this script; other objects are ignored.
    void RemoveSubFile(const TWFScriptFile* file);
    // The script line, then one line per template file and per data file.
    std::string GetSummary() const;
    // The script node, then "templates" and "data" groups with a node per file.
    void AddToTree(TTreeSink& tree);

    const std::string& FullPath() const { return fullPath_; }
    const std::string& Extension() const { return extension_; }
    const std::vector<std::unique_ptr<TWFScriptTemplate>>& Templates() const { return templates_; }
    const std::vector<std::unique_ptr<TWFScriptData>>& DataFiles() const { return dataFiles_; }
    const std::vector<std::string>& Log() const { return log_; }

private:
    template <class T>
    void Collect(const std::string& directory, std::vector<std::unique_ptr<T>>& files);

    std::string fullPath_;
    std::string extension_;
    std::vector<std::unique_ptr<TWFScriptTemplate>> templates_;
    std::vector<std::unique_ptr<TWFScriptData>> dataFiles_;
    std::vector<std::string> log_;
};

// The product's encoded scripts.
class TOVScript : public TWFScript {
public:
    static std::unique_ptr<TOVScript> CreateFromFile(const std::string& path);
    static std::unique_ptr<TOVScript> CreateFromXml(const TWFXMLNode& element);

    std::string GetExtension() const override { return "tcl.enc"; }
};

} // namespace zz
