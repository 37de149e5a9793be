#include "model/template_folder.h"

#include "frame/xml_document.h"
#include "frame/xml_escape.h"
#include "model/base64.h"
#include "model/boolean_text.h"
#include "model/move_in_list.h"
#include "model/regex.h"
#include "model/template_errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {
namespace {

// The last element of a directory name given with separators, without a trailing one.
std::string_view BaseName(std::string_view dirName) {
    while (!dirName.empty() && (dirName.back() == '\\' || dirName.back() == '/'))
        dirName.remove_suffix(1);
    size_t separator = dirName.find_last_of("\\/");
    return separator == std::string_view::npos ? dirName : dirName.substr(separator + 1);
}

// Splits a text into lines at CR LF, LF or CR and ends each line with CR LF.
std::string JoinLinesWithCrLf(std::string_view text) {
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        result.append(text.substr(at, end - at));
        result.append("\r\n");
        if (end == text.size())
            break;
        bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        at = end + (crLf ? 2 : 1);
    }
    return result;
}

} // namespace

TOVTemplateFolder::TOVTemplateFolder(std::string_view parentDirectory, bool isMain, int position,
                                     std::string_view dirName)
    : ParentDirectory(parentDirectory.empty() ? std::string()
                                              : IncludeTrailingPathDelimiter(parentDirectory)),
      DiskDirName(dirName), Position(position), IsProtected(dirName.starts_with("__")) {
    static const Regex digitPrefix("(?i)^\\d_");
    std::string_view base = BaseName(dirName);
    IsMain = isMain || base.empty();
    Name = IsMain ? std::string(kMainFolderName) : digitPrefix.Replace(base, "");
}

TOVTemplateFolder::~TOVTemplateFolder() = default;

std::unique_ptr<TOVTemplateFolder> TOVTemplateFolder::CreateFromXml(const TWFXMLNode& element,
                                                                    int position) {
    const std::string& name = element.Attribute("name");
    auto folder = std::make_unique<TOVTemplateFolder>("", name.empty(), position, "");
    folder->DiskDirName.clear();
    folder->IsProtected = false;
    if (!name.empty()) {
        // The document's name is the display name itself: no number is stripped from it.
        folder->Name = name;
        folder->IsMain = false;
    }
    folder->InstallMode = element.Attribute("installmode");
    const std::string& readOnly = element.Attribute("readonly");
    folder->ReadOnly = !readOnly.empty() && ReadBooleanText(readOnly);
    folder->DesiredPosition = element.Attribute("desiredposition");
    return folder;
}

bool TOVTemplateFolder::Holds(const TOVTemplate& item) const {
    return IndexOf(item) >= 0;
}

int TOVTemplateFolder::IndexOf(const TOVTemplate& item) const {
    for (size_t i = 0; i < templates_.size(); i++)
        if (templates_[i].get() == &item)
            return int(i);
    return -1;
}

void TOVTemplateFolder::InsertTemplate(int index, std::unique_ptr<TOVTemplate> item) {
    item->Folder = this;
    index = std::clamp(index, 0, TemplateCount());
    templates_.insert(templates_.begin() + index, std::move(item));
}

TOVTemplate& TOVTemplateFolder::AppendTemplate(std::unique_ptr<TOVTemplate> item) {
    InsertTemplate(TemplateCount(), std::move(item));
    return *templates_.back();
}

TOVTemplate* TOVTemplateFolder::FindTemplateByName(std::string_view name) const {
    for (const auto& item : templates_)
        if (SameText(item->Name, name))
            return item.get();
    return nullptr;
}

TOVTemplate& TOVTemplateFolder::AddTemplate(std::string_view name, std::string text,
                                            bool allowReplace) {
    if (TOVTemplate* found = FindTemplateByName(name)) {
        if (!allowReplace)
            throw OVExceptionTemplateNameAlreadyExists(
                Format("Unable to add template \"%.*s\" to folder \"%s\" because a template with "
                       "that name already exists.",
                       int(name.size()), name.data(), Name.c_str()));
        auto copy = TOVTemplate::CreateCopy(*found);
        copy->Folder = this;
        copy->SetData(std::move(text));
        int index = IndexOf(*found);
        // The replaced template stays alive until Renumber: tree nodes may still refer to it.
        replaced_.push_back(std::move(templates_[size_t(index)]));
        templates_[size_t(index)] = std::move(copy);
        return *templates_[size_t(index)];
    }
    if (TemplateCount() >= kMaxTemplatesPerFolder)
        throw OVExceptionTooManyTemplatesInFolder(
            Format("Unable to add template to folder because there is a maximum of %d templates "
                   "per folder.",
                   kMaxTemplatesPerFolder));
    templates_.push_back(
        TOVTemplate::CreateFromText(this, TemplateCount() + 1, std::move(text), name));
    return *templates_.back();
}

TOVTemplate& TOVTemplateFolder::AddTemplateFromXml(const TWFXMLNode& element, bool allowReplace) {
    // Decoded here, where the text leaves the document, so that a template's own text is
    // never mistaken for encoded data later (a copy, a replacement).
    std::string storage;
    return AddTemplate(element.Attribute("name"), DecodeTemplateData(element.TextView(storage)),
                       allowReplace);
}

TOVTemplate& TOVTemplateFolder::AddTemplateFromFile(std::string_view path) {
    return AddTemplate(ExtractFileName(path), JoinLinesWithCrLf(ReadWholeFile(path)), true);
}

TOVTemplate& TOVTemplateFolder::CopyTemplate(TOVTemplate& source,
                                             const std::optional<std::string>& newName,
                                             bool allowReplace) {
    std::string name = newName ? *newName : source.Name;
    CheckTemplateNameForPath(name);
    bool highlighted = source.Highlighted;
    TOVTemplate& result = AddTemplate(name, source.GetData(), allowReplace);
    result.Highlighted = highlighted;
    result.FileName.clear();
    return result;
}

void TOVTemplateFolder::DeleteTemplate(TOVTemplate& item) {
    auto remove = [&item](TTemplateList& list) {
        auto at = std::find_if(list.begin(), list.end(),
                               [&item](const auto& entry) { return entry.get() == &item; });
        if (at == list.end())
            return false;
        list.erase(at);
        return true;
    };
    if (!remove(templates_))
        remove(replaced_);
    Renumber();
}

void TOVTemplateFolder::ClearTemplates() {
    templates_.clear();
}

void TOVTemplateFolder::Renumber() {
    for (size_t i = 0; i < templates_.size(); i++)
        templates_[i]->Position = int(i) + 1;
    ReleaseReplaced();
}

void TOVTemplateFolder::ReleaseReplaced() {
    replaced_.clear();
}

void TOVTemplateFolder::MoveTemplate(TOVTemplate& item, const TOVTemplate& target, bool before) {
    int from = IndexOf(item), to = IndexOf(target);
    // A replaced target has no place in the list any more: nothing moves.
    if (from >= 0 && to >= 0)
        MoveInList(templates_, size_t(from), size_t(to), before);
    Renumber();
}

void TOVTemplateFolder::RenameTemplate(TOVTemplate& item, std::string_view newName) {
    if (newName.empty())
        throw OVExceptionFolderNameInvalid("The template name cannot be empty.");
    for (const auto& other : templates_)
        if (other.get() != &item && SameText(other->Name, newName))
            throw Exception(Format("There is already a template called \"%.*s\".",
                                   int(newName.size()), newName.data()));
    CheckTemplateNameForPath(newName);
    item.Name = newName;
}

void TOVTemplateFolder::SetName(std::string_view newName) {
    // Every text is loaded before anything changes, so a file that cannot be read leaves
    // the folder as it was.
    for (const auto& item : templates_)
        item->GetData();
    Name = newName;
    for (const auto& item : templates_) {
        item->FileName.clear();
        item->State = TemplateState::Modified;
    }
}

bool TOVTemplateFolder::IsOverwrite() const {
    return InstallMode.find("overwrite") != std::string::npos;
}

std::string TOVTemplateFolder::GetDirName() const {
    if (IsMain)
        return "";
    CheckFolderNameForPath(Name);
    return Format("%d_%s", Position, Name.c_str());
}

std::string TOVTemplateFolder::GetFullPath() const {
    return IncludeTrailingPathDelimiter(ParentDirectory) + GetDirName();
}

TOVTemplate* TOVTemplateFolder::FindTemplateByData(std::string_view text) {
    for (const auto& item : templates_)
        if (item->GetData() == text)
            return item.get();
    return nullptr;
}

std::string TOVTemplateFolder::GetXml(bool withInstallAttributes) {
    std::string xml = "<folder name=\"";
    if (!IsMain)
        xml += XMLEscape(Name);
    xml += "\"";
    if (withInstallAttributes) {
        // Escaped although the values are plain words, so that a value read from an
        // outside document cannot break the document written from it.
        xml += " installmode=\"" + XMLEscape(InstallMode) + "\"";
        xml += " desiredposition=\"" + XMLEscape(DesiredPosition) + "\"";
    }
    xml += ReadOnly ? " readonly=\"TRUE\">" : " readonly=\"FALSE\">";
    for (const auto& item : templates_)
        xml += item->GetXml();
    xml += "</folder>";
    return xml;
}

std::string TOVTemplateFolder::GetSummary() const {
    if (templates_.empty())
        return "";
    std::string summary = !SummaryHeading.empty()
                              ? SummaryHeading
                              : Format("%s folder \"%s\", with %d template(s) :",
                                       InstallMode == "overwrite" ? "Overwrite " : "Install",
                                       Name.c_str(), TemplateCount());
    for (const auto& item : templates_)
        summary += "\r\n" + item->Name;
    return summary;
}

std::string TOVTemplateFolder::GetLog() const {
    std::string log = Status;
    for (const auto& item : templates_) {
        if (item->Status.empty())
            continue;
        if (!log.empty())
            log += "\r\n";
        log += item->Status;
    }
    return log;
}

void TOVTemplateFolder::AddToTree(TTreeSink& tree) {
    TreeNode = tree.AddNode(kTreeRoot, Name, this);
    for (const auto& item : templates_)
        item->AddToTree(tree);
}

void TOVTemplateFolder::AddToList(TListSink& list) {
    for (const auto& item : templates_)
        item->AddToList(list);
}

} // namespace zz
