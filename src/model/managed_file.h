#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/tree_sink.h"

// Files carried in the patch document: their bytes, the name they get on the target machine,
// when an existing file may be replaced, and whether the installer registers them.
namespace zz {

class TWFXMLNode;

// The overwrite modes; any other text writes always.
inline constexpr std::string_view kOverwriteIfExists = "if_exists";
inline constexpr std::string_view kOverwriteNotIfExists = "not_if_exists";
inline constexpr std::string_view kOverwriteAlways = "always";

// The summary text of a mode ("" for a text that is none of the three, letter case counts).
std::string OverwriteDescription(std::string_view mode);
// Whether a mode lets a file be written, given whether one exists at its path.
bool OverwriteAllows(std::string_view mode, bool targetExists);

// Throws "An error occurred while trying to save the file \"%s\" : %s".
[[noreturn]] void RaiseSaveError(std::string_view path, std::string_view reason);

// Why a relative name taken from a patch document may not be written below a directory
// (absolute, a ".." component, no file name, a NUL); "" when it may.
std::string RelativeNameFault(std::string_view name);

// A file carried in the patch; also the base of the script classes.
class TWFFile : public TModelObject {
public:
    TWFFile() = default;
    ~TWFFile() override = default;
    TWFFile(const TWFFile&) = delete;
    TWFFile& operator=(const TWFFile&) = delete;

    // Reads a file from disk; Name is its file name. Throws the file layer's read error.
    static std::unique_ptr<TWFFile> CreateFromFile(const std::string& path,
                                                   const std::string& subDirectory);
    // Reads a "file" element.
    static std::unique_ptr<TWFFile> CreateFromXml(const TWFXMLNode& element);

    // Why the target name may not be written (it would leave its directory); "" when it may.
    // The document reader asks this of every file before the run writes anything.
    virtual std::string NameFault() const;
    // The path with its placeholders replaced.
    virtual std::string ExpandPath(std::string_view path) const;
    // The path the file is written to, in native form; throws the save error for a name that
    // would leave its directory.
    virtual std::string GetFullPath() const;
    // The mode used while Overwrite is empty.
    virtual std::string GetDefaultOverwrite() const;
    // Stores the base directory the file is written below.
    virtual void SetDirectory(std::string_view directory);
    // The whole "file" element.
    virtual std::string GetXml() const;

    // The attribute text: ` name="%s" overwrite="%s" register="%s" `.
    std::string GetAttributesXml() const;
    // The base64 text of Data, built on first use.
    const std::string& GetEncodedData() const;
    std::string GetOverwrite() const;
    // Stores the mode unchecked ("" selects the class default).
    void SetOverwrite(std::string_view mode);
    std::string GetOverwriteDescription() const;
    // Whether the mode allows writing, given what exists at the full path.
    bool ShouldWrite() const;
    // Writes Data to the full path (creating its directories) when ShouldWrite; throws the save
    // error.
    void WriteToDisk();
    // "Updated " and the full path after a write, "" before.
    const std::string& GetStatus() const { return status_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }
    const std::string& SubDirectory() const { return subDirectory_; }
    const std::string& Directory() const { return directory_; }
    const std::string& Overwrite() const { return overwrite_; }
    const std::string& Data() const { return data_; }
    void SetData(std::string data);
    bool Register() const { return register_; }
    void SetRegister(bool value) { register_ = value; }

protected:
    // Fills the record from a file on disk / from a "file"-like element.
    void LoadFromFile(const std::string& path, const std::string& subDirectory);
    void LoadFromXml(const TWFXMLNode& element);
    // The part of Name that must stay below the base directory.
    virtual std::string_view RelativeTargetName() const { return name_; }
    // Directory and Name joined in native form, before expansion and unchecked.
    std::string ComposedPath() const;

    std::string name_;
    std::string subDirectory_;
    std::string directory_;
    std::string overwrite_;
    std::string data_;
    std::string status_;
    bool register_ = false;

private:
    mutable std::optional<std::string> encodedData_;
};

// The placeholder that client file names begin with.
inline constexpr std::string_view kClientDirPlaceholder = "%CLIENTDIR%";

// A client file: "%clientdir%" (any letter case) in its path stands for the client directory.
class TOVFile : public TWFFile {
public:
    static std::unique_ptr<TOVFile> CreateFromFile(const std::string& path,
                                                   const std::string& subDirectory);
    static std::unique_ptr<TOVFile> CreateFromXml(const TWFXMLNode& element);

    std::string ExpandPath(std::string_view path) const override;
    // Also refuses a placeholder while no client directory is installed.
    std::string GetFullPath() const override;
    // Also refuses a name that does not start with "%clientdir%" and a separator.
    std::string NameFault() const override;

protected:
    std::string_view RelativeTargetName() const override;
};

// Every occurrence of needle, matched ignoring the case of A to Z, replaced by replacement.
std::string ReplaceTextIgnoringCase(std::string_view text, std::string_view needle,
                                    std::string_view replacement);

} // namespace zz
