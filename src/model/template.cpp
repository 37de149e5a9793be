#include "model/template.h"

#include "frame/xml_escape.h"
#include "model/base64.h"
#include "model/regex.h"
#include "model/template_errors.h"
#include "model/template_folder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zz {

bool NameHasPathSeparator(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos;
}

void CheckTemplateNameForPath(std::string_view name) {
    if (NameHasPathSeparator(name))
        throw OVExceptionTemplateNameInvalid(
            Format("The template name \"%.*s\" cannot contain \"\\\" or \"/\".", int(name.size()),
                   name.data()));
}

void CheckFolderNameForPath(std::string_view name) {
    if (NameHasPathSeparator(name))
        throw OVExceptionFolderNameInvalid(
            Format("The folder name \"%.*s\" cannot contain \"\\\" or \"/\".", int(name.size()),
                   name.data()));
}

std::string TemplateNameFromFileName(std::string_view fileName) {
    static const Regex digitPrefix("(?i)^\\d_");
    static const Regex textExtension("(?i)\\.txt$");
    return textExtension.Replace(digitPrefix.Replace(fileName, ""), "");
}

TOVTemplate::TOVTemplate(TOVTemplateFolder* folder, int position, std::string_view fileName)
    : Folder(folder), Name(TemplateNameFromFileName(fileName)), FileName(fileName),
      Position(position) {
    if (fileName.empty())
        throw OVExceptionTemplateNameInvalid("You cannot have an empty template name.");
}

std::unique_ptr<TOVTemplate> TOVTemplate::CreateFromData(TOVTemplateFolder* folder, int position,
                                                         std::string_view text,
                                                         std::string_view name) {
    return CreateFromText(folder, position, DecodeTemplateData(text), name);
}

std::unique_ptr<TOVTemplate> TOVTemplate::CreateFromText(TOVTemplateFolder* folder, int position,
                                                         std::string text, std::string_view name) {
    auto result = std::make_unique<TOVTemplate>(folder, position, name);
    result->data_ = std::move(text);
    result->dataLoaded_ = true;
    result->FileName.clear();
    result->State = TemplateState::New;
    result->Highlighted = false;
    return result;
}

std::unique_ptr<TOVTemplate> TOVTemplate::CreateCopy(const TOVTemplate& source) {
    // The name is already a display name; build with a placeholder so it is not derived again.
    auto result = std::make_unique<TOVTemplate>(nullptr, source.Position, "-");
    result->Name = source.Name;
    result->data_ = source.data_;
    result->dataLoaded_ = source.dataLoaded_;
    result->Highlighted = source.Highlighted;
    result->FileName = source.FileName;
    result->State = source.State;
    return result;
}

const std::string& TOVTemplate::GetData() {
    // A flag rather than an empty text marks the loaded state, so that a text emptied on
    // purpose is not read back from the old file.
    if (!dataLoaded_ && data_.empty() && !FileName.empty())
        data_ = ReadWholeFile(GetCurrentPath());
    dataLoaded_ = true;
    return data_;
}

void TOVTemplate::SetData(std::string text) {
    data_ = std::move(text);
    dataLoaded_ = true;
    State = TemplateState::Modified;
}

std::string TOVTemplate::GetTargetFileName() const {
    CheckTemplateNameForPath(Name);
    return Format("%d_%s.txt", Position, Name.c_str());
}

std::string TOVTemplate::GetDisplayPath() const {
    if (Folder && !Folder->IsMain)
        return Folder->Name + "\\" + Name;
    return Name;
}

std::string TOVTemplate::GetCurrentPath() const {
    std::string path;
    if (Folder) {
        if (!Folder->ParentDirectory.empty())
            path = IncludeTrailingPathDelimiter(Folder->ParentDirectory);
        if (!Folder->DiskDirName.empty())
            path += IncludeTrailingPathDelimiter(Folder->DiskDirName);
    }
    return path + FileName;
}

std::string TOVTemplate::GetTargetPath() const {
    std::string directory = Folder ? IncludeTrailingPathDelimiter(Folder->GetFullPath()) : "";
    return directory + GetTargetFileName();
}

std::string TOVTemplate::GetXml() {
    std::string xml = "<template name=\"" + XMLEscape(Name) + "\"><![CDATA[";
    xml += EncodeTemplateData(GetData());
    xml += "]]></template>";
    return xml;
}

void TOVTemplate::AddToTree(TTreeSink& tree) {
    TreeNode = tree.AddNode(Folder ? Folder->TreeNode : kTreeRoot, Name, this);
}

void TOVTemplate::AddToList(TListSink& list) {
    list.AddEntry(Name, this);
}

} // namespace zz
