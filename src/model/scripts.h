#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/managed_file.h"
#include "model/script.h"
#include "model/tree_sink.h"

// The "scripts" and "scriptlib" sections of a patch.
namespace zz {

class TWFXMLNode;

// The scripts of a patch, in insertion order.
class TWFScripts {
public:
    TWFScripts() = default;
    virtual ~TWFScripts() = default;
    TWFScripts(const TWFScripts&) = delete;
    TWFScripts& operator=(const TWFScripts&) = delete;

    // A new, empty script of the collection's class.
    virtual std::unique_ptr<TWFScript> NewScript() const = 0;
    // The extension of the collection's script files, without the dot.
    virtual std::string GetExtension() const = 0;

    // Appends a script for every "script" element in the subtree, in document order.
    void ReadFromXml(const TWFXMLNode& element);
    // Reads a script from disk and appends it; throws "The script \"%s\" already exists"
    // (naming the script already there) when a name matches ignoring the case of A to Z.
    TWFScript* AddFromFile(const std::string& path);
    // Frees a script of the collection, or a template file of one of its scripts; any other
    // object is left alone.
    void Remove(const TModelObject* item);
    // SetDirectory on every script.
    void SetDirectory(std::string_view directory);
    // "<scripts>" + every script's element + "</scripts>".
    std::string GetXml() const;
    // The non-empty script summaries joined by CR LF.
    std::string GetSummary() const;
    void AddToTree(TTreeSink& tree);

    const std::vector<std::unique_ptr<TWFScript>>& Scripts() const { return scripts_; }

private:
    std::vector<std::unique_ptr<TWFScript>> scripts_;
};

// The product's scripts ("tcl.enc").
class TOVScripts : public TWFScripts {
public:
    static std::unique_ptr<TOVScripts> CreateFromXml(const TWFXMLNode& element);

    std::unique_ptr<TWFScript> NewScript() const override { return std::make_unique<TOVScript>(); }
    std::string GetExtension() const override { return "tcl.enc"; }
};

// The files of the script library; names are relative to the library directory.
class TWFScriptLib {
public:
    TWFScriptLib() = default;
    virtual ~TWFScriptLib() = default;
    TWFScriptLib(const TWFScriptLib&) = delete;
    TWFScriptLib& operator=(const TWFScriptLib&) = delete;

    // ReplaceAll from a non-empty "replaceall" attribute; a file for every "file" element.
    void ReadFromXml(const TWFXMLNode& element);
    void AddFile(std::unique_ptr<TWFFile> file) { files_.push_back(std::move(file)); }
    // SetDirectory on every file.
    void SetDirectory(std::string_view directory);
    // "<scriptlib replaceall=\"TRUE|FALSE\">" + the files' elements + "</scriptlib>".
    std::string GetXml() const;

    const std::vector<std::unique_ptr<TWFFile>>& Files() const { return files_; }
    // Whether the installer empties the library directory before writing the files.
    bool ReplaceAll() const { return replaceAll_; }
    void SetReplaceAll(bool value) { replaceAll_ = value; }

private:
    std::vector<std::unique_ptr<TWFFile>> files_;
    bool replaceAll_ = false;
};

// The library class the installer reads.
class TOVScriptLib : public TWFScriptLib {
public:
    static std::unique_ptr<TOVScriptLib> CreateFromXml(const TWFXMLNode& element);
};

} // namespace zz
