#include "model/managed_file.h"

#include "frame/locator.h"
#include "frame/xml_document.h"
#include "frame/xml_escape.h"
#include "model/base64.h"
#include "model/boolean_text.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zz {

namespace {

bool IsNameSeparator(char c) {
    return c == '\\' || c == '/';
}

// The directory text of the name attribute: document separators, one trailing backslash.
std::string DocumentDirectory(std::string_view directory) {
    if (directory.empty())
        return "";
    std::string text = NativeToDocumentName(directory);
    if (text.back() != '\\')
        text += '\\';
    return text;
}

} // namespace

std::string OverwriteDescription(std::string_view mode) {
    if (mode == kOverwriteIfExists)
        return "if it already exists";
    if (mode == kOverwriteNotIfExists)
        return "but only if it doesn't already exist";
    if (mode == kOverwriteAlways)
        return "always";
    return "";
}

bool OverwriteAllows(std::string_view mode, bool targetExists) {
    if (mode == kOverwriteIfExists)
        return targetExists;
    if (mode == kOverwriteNotIfExists)
        return !targetExists;
    return true;
}

void RaiseSaveError(std::string_view path, std::string_view reason) {
    throw Exception(Format("An error occurred while trying to save the file \"%s\" : %s",
                           std::string(path).c_str(), std::string(reason).c_str()));
}

std::string RelativeNameFault(std::string_view name) {
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (name.find('\0') != std::string_view::npos)
        return "The name " + quoted + " holds a NUL character";
    // Documents may come from either platform: both separators count, and so does a drive.
    const bool absolute =
        (!name.empty() && IsNameSeparator(name.front())) ||
        (name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')));
    if (absolute)
        return "The name " + quoted + " is not relative to its target directory";
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < name.size() && !IsNameSeparator(name[end]))
            ++end;
        const std::string_view component = name.substr(start, end - start);
        if (component == "..")
            return "The name " + quoted + " leads out of its target directory";
        if (end == name.size()) {
            if (component.empty() || component == ".")
                return "The name " + quoted + " names no file";
            return "";
        }
        start = end + 1;
    }
}

std::string ReplaceTextIgnoringCase(std::string_view text, std::string_view needle,
                                    std::string_view replacement) {
    if (needle.empty())
        return std::string(text);
    const std::string lowerText = AsciiLowerCase(text);
    const std::string lowerNeedle = AsciiLowerCase(needle);
    std::string result;
    size_t from = 0;
    for (size_t at = lowerText.find(lowerNeedle); at != std::string::npos;
         at = lowerText.find(lowerNeedle, from)) {
        result.append(text.substr(from, at - from));
        result.append(replacement);
        from = at + needle.size();
    }
    result.append(text.substr(from));
    return result;
}

// TWFFile

std::unique_ptr<TWFFile> TWFFile::CreateFromFile(const std::string& path,
                                                 const std::string& subDirectory) {
    auto file = std::make_unique<TWFFile>();
    file->LoadFromFile(path, subDirectory);
    return file;
}

std::unique_ptr<TWFFile> TWFFile::CreateFromXml(const TWFXMLNode& element) {
    auto file = std::make_unique<TWFFile>();
    file->LoadFromXml(element);
    return file;
}

void TWFFile::LoadFromFile(const std::string& path, const std::string& subDirectory) {
    data_ = ReadWholeFile(path);
    encodedData_.reset();
    name_ = ExtractFileName(path);
    subDirectory_ = subDirectory;
    register_ = false;
    overwrite_.clear();
}

void TWFFile::LoadFromXml(const TWFXMLNode& element) {
    name_ = element.Attribute("name");
    SetOverwrite(element.Attribute("overwrite"));
    register_ = ReadBooleanText(element.Attribute("register"));
    // The first data element in pre-order is the record's own: it is written before any
    // nested element that carries data of its own.
    const TWFXMLNode& data = element.FindFirstNode("data");
    // Decoded straight from the document: the encoded text of a large file is not copied.
    std::string storage;
    data_ = data.IsEmpty() ? std::string() : Base64Decode(data.TextView(storage));
    encodedData_.reset();
}

std::string TWFFile::ExpandPath(std::string_view path) const {
    return std::string(path);
}

std::string TWFFile::ComposedPath() const {
    const std::string base = directory_.empty() ? "" : IncludeTrailingPathDelimiter(directory_);
    // Names from documents use "\" whatever platform wrote them.
    return base + DocumentNameToNative(name_);
}

std::string TWFFile::NameFault() const {
    return RelativeNameFault(RelativeTargetName());
}

std::string TWFFile::GetFullPath() const {
    const std::string fault = NameFault();
    if (!fault.empty())
        RaiseSaveError(ComposedPath(), fault);
    return ExpandPath(ComposedPath());
}

std::string TWFFile::GetDefaultOverwrite() const {
    return std::string(kOverwriteNotIfExists);
}

void TWFFile::SetDirectory(std::string_view directory) {
    directory_ = directory;
}

std::string TWFFile::GetAttributesXml() const {
    const std::string name =
        DocumentDirectory(directory_) + DocumentDirectory(subDirectory_) + name_;
    return Format(" name=\"%s\" overwrite=\"%s\" register=\"%s\" ", XMLEscape(name).c_str(),
                  XMLEscape(GetOverwrite()).c_str(), BooleanText(register_));
}

std::string TWFFile::GetXml() const {
    return "<file " + GetAttributesXml() + "><data><![CDATA[" + GetEncodedData() +
           "]]></data></file>";
}

const std::string& TWFFile::GetEncodedData() const {
    if (!encodedData_)
        encodedData_ = Base64Encode(data_);
    return *encodedData_;
}

void TWFFile::SetData(std::string data) {
    data_ = std::move(data);
    encodedData_.reset();
}

std::string TWFFile::GetOverwrite() const {
    return overwrite_.empty() ? GetDefaultOverwrite() : overwrite_;
}

void TWFFile::SetOverwrite(std::string_view mode) {
    overwrite_ = mode;
}

std::string TWFFile::GetOverwriteDescription() const {
    return OverwriteDescription(GetOverwrite());
}

bool TWFFile::ShouldWrite() const {
    const std::string mode = GetOverwrite();
    if (mode != kOverwriteIfExists && mode != kOverwriteNotIfExists)
        return true;
    return OverwriteAllows(mode, FileExists(GetFullPath()));
}

void TWFFile::WriteToDisk() {
    if (!ShouldWrite())
        return;
    const std::string path = GetFullPath();
    try {
        ForceDirs(ExtractFilePath(path));
        WriteWholeFile(path, data_);
    } catch (const ELinkRefused&) {
        throw; // names the link itself
    } catch (const Exception& error) {
        RaiseSaveError(path, error.what());
    }
    status_ = "Updated " + path;
}

// TOVFile

std::unique_ptr<TOVFile> TOVFile::CreateFromFile(const std::string& path,
                                                 const std::string& subDirectory) {
    auto file = std::make_unique<TOVFile>();
    file->LoadFromFile(path, subDirectory);
    return file;
}

std::unique_ptr<TOVFile> TOVFile::CreateFromXml(const TWFXMLNode& element) {
    auto file = std::make_unique<TOVFile>();
    file->LoadFromXml(element);
    return file;
}

std::string TOVFile::ExpandPath(std::string_view path) const {
    // A fixed literal: a plain case-blind replace inserts the directory verbatim, with no
    // replacement syntax to escape.
    return ReplaceTextIgnoringCase(path, kClientDirPlaceholder,
                                   ExcludeTrailingPathDelimiter(GetClientDir()));
}

std::string TOVFile::NameFault() const {
    const std::string composed = ComposedPath();
    // Only "%clientdir%" and a separator may start the name: without it the file would land
    // relative to the working directory, and "%clientdir%2\x" or "%clientdir%.\x" in a
    // folder beside the client directory.
    const bool placed = StartsWithText(composed, kClientDirPlaceholder) &&
                        composed.size() > kClientDirPlaceholder.size() &&
                        composed[kClientDirPlaceholder.size()] == PathDelim;
    if (!placed)
        return "The name \"" + name_ + "\" does not lie in the client directory";
    return TWFFile::NameFault();
}

std::string TOVFile::GetFullPath() const {
    const std::string composed = ComposedPath();
    const std::string fault = NameFault();
    if (!fault.empty())
        RaiseSaveError(composed, fault);
    // An empty client directory would turn "%clientdir%\x" into the root's "/x".
    if (GetClientDir().empty())
        RaiseSaveError(composed, "The client directory could not be found");
    const std::string path = TWFFile::GetFullPath();
    if (!LiesInside(path, GetClientDir()))
        RaiseSaveError(composed, "The name \"" + name_ + "\" does not lie in the client directory");
    return path;
}

std::string_view TOVFile::RelativeTargetName() const {
    std::string_view name = name_;
    if (StartsWithText(name, kClientDirPlaceholder)) {
        name.remove_prefix(kClientDirPlaceholder.size());
        if (!name.empty() && IsNameSeparator(name.front()))
            name.remove_prefix(1);
    }
    return name;
}

} // namespace zz
