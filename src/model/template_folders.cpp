/*
 * Keeps the ordered collection of template folders and works across it: it builds the collection
 * from a patch document, finds folders and templates, adds, copies, moves, renames and deletes
 * folders and templates, and writes the collection out as XML, summary, log and tree. The shared
 * state is Directory, which every new folder gets as its parent directory, and folders_, whose
 * order is the display order; reordering calls end with Renumber so that each Position equals its
 * index. A template moved between folders is copied into the target folder and then deleted from
 * its own, so callers must go on with the returned copy.
 */
#include "model/template_folders.h"

#include "frame/run_mode.h"

#include "frame/dialogs.h"
#include "frame/xml_document.h"
#include "frame/xml_escape.h"
#include "model/boolean_text.h"
#include "model/move_in_list.h"
#include "model/template_errors.h"
#include "platform/text.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace zz {
namespace {

[[noreturn]] void ThrowNotInFolder(const TOVTemplate& item) {
    throw Exception(Format("The template \"%s\" is not in a folder.", item.Name.c_str()));
}

} // namespace

std::unique_ptr<TOVTemplateFolders> TOVTemplateFolders::CreateFromXml(std::string_view text,
                                                                      Dialogs& dialogs) {
    // Returned even when parsing fails, holding whatever was read up to the error.
    auto folders = std::make_unique<TOVTemplateFolders>();
    try {
        auto document = TWFXMLDoc::CreateFromText(text);
        const TWFXMLNode& root = document->Root();
        // The children are read before the root's name is checked, so with a wrongly named root
        // the folders already read stay in the result and only the warning reports the problem.
        folders->ReadElement(root);
        if (root.Name() != "template_folders")
            throw Exception("Invalid xml structure");
        // An empty or missing attribute leaves DeleteAllBeforeUpdate at its default.
        const std::string& deleteAll = root.Attribute("deleteallbeforeupdate");
        if (!deleteAll.empty())
            folders->DeleteAllBeforeUpdate = ReadBooleanText(deleteAll);
    } catch (const std::exception& error) {
        // What was read before the error is kept: the rest of the patch still applies.
        dialogs.MessageBox(std::string("Unable to parse xml : ") + error.what(), kApplicationTitle,
                           DialogIcon::Warning, DialogButtons::Ok, true);
    }
    return folders;
}

// Walks the elements depth first in document order. Each folder element is appended with position
// FolderCount() + 1 and its children are walked. Each template element goes to the most recently
// read folder, which need not be the one enclosing it. Any other element is only descended into.
// For example, <template_folders><folder/><x><template/></x></template_folders> puts the template
// into the first folder.
void TOVTemplateFolders::ReadElement(const TWFXMLNode& element) {
    // Walked with an explicit stack: a hostile document may nest elements very deeply.
    std::vector<std::pair<const TWFXMLNode*, size_t>> stack{{&element, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before anything is pushed, because a push may reallocate the stack and
        // leave the node and next bindings dangling.
        const TWFXMLNode& child = node->Child(next++);
        if (child.Name() == "folder") {
            folders_.push_back(TOVTemplateFolder::CreateFromXml(child, FolderCount() + 1));
            stack.emplace_back(&child, 0);
        } else if (child.Name() == "template") {
            if (folders_.empty())
                throw Exception(Format("The template \"%s\" is not in a folder.",
                                       child.Attribute("name").c_str()));
            // allowReplace is true, so a later template of the same name replaces the earlier one.
            folders_.back()->AddTemplateFromXml(child, true);
        } else {
            stack.emplace_back(&child, 0);
        }
    }
}

// Existing folders are pointed at the new directory as well, so their later disk updates write
// there.
void TOVTemplateFolders::SetDirectory(std::string_view directory) {
    Directory = directory;
    for (const auto& folder : folders_)
        folder->ParentDirectory = directory;
}

// Returns the first match in collection order, compared with SameText.
TOVTemplateFolder* TOVTemplateFolders::FindFolderByName(std::string_view name) const {
    for (const auto& folder : folders_)
        if (SameText(folder->Name, name))
            return folder.get();
    return nullptr;
}

TOVTemplate* TOVTemplateFolders::FindTemplateByData(std::string_view text) {
    for (const auto& folder : folders_)
        if (TOVTemplate* found = folder->FindTemplateByData(text))
            return found;
    return nullptr;
}

int TOVTemplateFolders::GetTemplateCount() const {
    int count = 0;
    for (const auto& folder : folders_)
        count += folder->TemplateCount();
    return count;
}

int TOVTemplateFolders::IndexOf(const TOVTemplateFolder& folder) const {
    for (size_t i = 0; i < folders_.size(); i++)
        if (folders_[i].get() == &folder)
            return int(i);
    return -1;
}

std::string TemplateInPlaceText(const TOVTemplate& item) {
    return Format("Template \"%s\" is already in place", item.GetDisplayPath().c_str());
}

// A template without a folder is looked up in the main folder. It counts as in place only when a
// template of the same name also has exactly the same text.
TOVTemplate* TOVTemplateFolders::FindTemplateInPlace(TOVTemplate& item) const {
    const std::string folderName = item.Folder ? item.Folder->Name : std::string(kMainFolderName);
    const TOVTemplateFolder* folder = FindFolderByName(folderName);
    TOVTemplate* found = folder ? folder->FindTemplateByName(item.Name) : nullptr;
    return found && found->GetData() == item.GetData() ? found : nullptr;
}

// Without overwrite, identical text anywhere in the collection refuses the placement, whatever its
// name. Both names are checked for path use before any folder is created.
TOVTemplate& TOVTemplateFolders::PlaceTemplate(TOVTemplate& item, bool overwrite) {
    if (!overwrite)
        if (TOVTemplate* existing = FindTemplateByData(item.GetData()))
            throw OVExceptionTemplateAlreadyExists(Format("The template already exists as \"%s\".",
                                                          existing->GetDisplayPath().c_str()));
    std::string folderName = item.Folder ? item.Folder->Name : std::string(kMainFolderName);
    CheckFolderNameForPath(folderName);
    CheckTemplateNameForPath(item.Name);
    TOVTemplateFolder* folder = FindFolderByName(folderName);
    bool added = false;
    if (!folder) {
        folder = &AddFolder(folderName, false);
        added = true;
    }
    try {
        return folder->CopyTemplate(item, std::nullopt, overwrite);
    } catch (...) {
        // A failed placement leaves the collection as it was.
        if (added)
            folders_.pop_back();
        throw;
    }
}

// The limit is checked before the name, so a full collection reports the limit even for a
// duplicate name.
void TOVTemplateFolders::CheckCanAddFolder(std::string_view name) const {
    if (FolderCount() >= kMaxFolders)
        throw Exception(Format("Unable to add folder \"%.*s\" as there is already the maximum "
                               "number of folders (%d).",
                               int(name.size()), name.data(), kMaxFolders));
    if (FindFolderByName(name))
        throw Exception(
            Format("Unable to add folder \"%.*s\" as there is already folder with that name.",
                   int(name.size()), name.data()));
}

// force skips only the limit and duplicate checks; the path check always runs. Position is
// FolderCount(), which is the index the folder gets once it is appended.
TOVTemplateFolder& TOVTemplateFolders::AddFolder(std::string_view name, bool force) {
    CheckFolderNameForPath(name);
    if (!force)
        CheckCanAddFolder(name);
    // Not read from disk: a directory that happens to bear the name is not this folder's.
    auto folder = std::make_unique<TOVTemplateFolder>(Directory, false, FolderCount(), name);
    folder->DiskDirName.clear();
    folders_.push_back(std::move(folder));
    return *folders_.back();
}

// The limit and the duplicate check first run on name as given. After reading, the derived Name is
// checked again: for example, a path ending in "2_Work" gives Name "Work", and an existing "Work"
// makes CheckCanAddFolder throw.
TOVTemplateFolder& TOVTemplateFolders::CreateFolder(std::string_view name, bool main) {
    CheckCanAddFolder(name);
    // name may be a whole directory path (the builder's chosen folder); the folder is named
    // after its last element and reads the templates found there.
    auto folder = TOVTemplateFolder::CreateFromDir(Directory, main, FolderCount(), name);
    if (!folder->IsMain && FindFolderByName(folder->Name))
        CheckCanAddFolder(folder->Name);
    folders_.push_back(std::move(folder));
    return *folders_.back();
}

// The unique_ptr erase frees the folder and its templates. An unknown folder is ignored, but the
// collection is still renumbered.
void TOVTemplateFolders::DeleteFolder(TOVTemplateFolder& folder) {
    int index = IndexOf(folder);
    if (index >= 0)
        folders_.erase(folders_.begin() + index);
    Renumber();
}

void TOVTemplateFolders::DeleteTemplate(TOVTemplate& item) {
    if (item.Folder)
        item.Folder->DeleteTemplate(item);
}

void TOVTemplateFolders::Renumber() {
    for (size_t i = 0; i < folders_.size(); i++)
        folders_[i]->Position = int(i);
}

// Placing a folder after the main folder is allowed; only insertion before it and moving the main
// folder itself are refused.
void TOVTemplateFolders::MoveFolder(TOVTemplateFolder& folder, TOVTemplateFolder& target,
                                    bool before) {
    if (target.IsMain && before)
        throw Exception("You cannot insert a folder before the main folder.");
    if (folder.IsMain)
        throw Exception("You cannot move the main folder.");
    int from = IndexOf(folder), to = IndexOf(target);
    if (from >= 0 && to >= 0)
        MoveInList(folders_, size_t(from), size_t(to), before);
    Renumber();
}

TOVTemplateFolder& TOVTemplateFolders::CopyFolder([[maybe_unused]] TOVTemplateFolder& reference,
                                                  TOVTemplateFolder& source, bool before,
                                                  std::string_view newName) {
    // Checks run in order: empty name, duplicate name, path use, then the limit.
    if (newName.empty())
        throw OVExceptionFolderNameInvalid("The folder name cannot be empty.");
    if (FindFolderByName(newName))
        throw OVExceptionFolderNameAlreadyExists(Format(
            "There is already a folder called \"%.*s\".", int(newName.size()), newName.data()));
    CheckFolderNameForPath(newName);
    // The copy counts against the limit like any other folder: numbers past 9 are never
    // read back from disk.
    if (FolderCount() >= kMaxFolders)
        throw Exception(Format("Unable to add folder \"%.*s\" as there is already the maximum "
                               "number of folders (%d).",
                               int(newName.size()), newName.data(), kMaxFolders));
    // Never a main folder, even when dropped on the main folder: two main folders would
    // write their templates into the same directory.
    auto folder = std::make_unique<TOVTemplateFolder>(Directory, false, source.Position, newName);
    folder->DiskDirName.clear();
    // allowReplace is true, so if two source templates share a name, the later copy replaces the
    // earlier one.
    for (const auto& item : source.Templates())
        folder->CopyTemplate(*item, std::nullopt, true);
    // The copy goes before or after the source. For example, with the source at index 2 and before
    // false, it is inserted at 3, the later folders shift, and Renumber updates them. For a source
    // outside the collection, the position is taken relative to the last folder.
    int index = IndexOf(source);
    if (index < 0)
        index = FolderCount() - 1;
    TOVTemplateFolder& result = *folder;
    folders_.insert(folders_.begin() + (before ? index : index + 1), std::move(folder));
    Renumber();
    return result;
}

void TOVTemplateFolders::RenameFolder(TOVTemplateFolder& folder, std::string_view newName) {
    if (newName.empty())
        throw Exception("The folder name cannot be empty.");
    // The folder itself is skipped, so a rename that changes only letter case passes.
    for (const auto& other : folders_)
        if (other.get() != &folder && SameText(other->Name, newName))
            throw Exception(Format("There is already a folder called \"%.*s\".",
                                   int(newName.size()), newName.data()));
    CheckFolderNameForPath(newName);
    folder.SetName(newName);
}

void TOVTemplateFolders::RemoveFromFolder(TOVTemplate& item) {
    if (item.Folder)
        item.Folder->DeleteTemplate(item);
}

// Within one folder the template is only reordered and item is returned. Across folders it is
// copied, placed next to target, and then deleted from its old folder, which frees item, so only
// the returned copy stays valid. An item without a folder is copied and left as it is.
TOVTemplate& TOVTemplateFolders::MoveTemplateTo(TOVTemplate& item, TOVTemplate& target, bool before,
                                                bool allowReplace,
                                                const std::optional<std::string>& newName) {
    if (&target == &item)
        return item;
    if (!target.Folder)
        ThrowNotInFolder(target);
    TOVTemplateFolder& folder = *target.Folder;
    if (item.Folder == &folder) {
        folder.MoveTemplate(item, target, before);
        return item;
    }
    // Throws before anything changes when the name is refused, so item is then still in its
    // folder.
    TOVTemplate& copy = folder.CopyTemplate(item, newName, allowReplace);
    // When the copy replaced the target, the target is in Replaced and nothing moves.
    folder.MoveTemplate(copy, target, before);
    RemoveFromFolder(item);
    return copy;
}

TOVTemplate& TOVTemplateFolders::CopyTemplateTo(TOVTemplate& item, TOVTemplate& target,
                                                bool allowReplace,
                                                const std::optional<std::string>& newName) {
    if (!target.Folder)
        ThrowNotInFolder(target);
    return target.Folder->CopyTemplate(item, newName, allowReplace);
}

TOVTemplate& TOVTemplateFolders::MoveTemplateToFolder(TOVTemplate& item, TOVTemplateFolder& folder,
                                                      bool allowReplace,
                                                      const std::optional<std::string>& newName) {
    // The copy comes first, so a refused copy leaves item where it was.
    TOVTemplate& copy = folder.CopyTemplate(item, newName, allowReplace);
    RemoveFromFolder(item);
    return copy;
}

TOVTemplate& TOVTemplateFolders::CopyTemplateToFolder(TOVTemplate& item, TOVTemplateFolder& folder,
                                                      bool allowReplace,
                                                      const std::optional<std::string>& newName) {
    return folder.CopyTemplate(item, newName, allowReplace);
}

void TOVTemplateFolders::ReleaseReplaced() {
    for (const auto& folder : folders_)
        folder->ReleaseReplaced();
}

// The comment is escaped, while extraXml is inserted as given, after the folders.
std::string TOVTemplateFolders::GetXml(bool withInstallAttributes, std::string_view extraXml,
                                       std::string_view comment) {
    std::string xml = "<template_folders deleteallbeforeupdate=\"";
    xml += BooleanText(DeleteAllBeforeUpdate);
    xml += "\">";
    if (!comment.empty())
        xml += "<comment>" + XMLEscape(comment) + "</comment>";
    for (const auto& folder : folders_)
        xml += folder->GetXml(withInstallAttributes);
    xml += extraXml;
    xml += "</template_folders>";
    return xml;
}

// Every folder contributes, so a folder without templates adds an empty line between separators.
std::string TOVTemplateFolders::GetSummary() const {
    std::string summary;
    for (size_t i = 0; i < folders_.size(); i++) {
        if (i > 0)
            summary += "\r\n";
        summary += folders_[i]->GetSummary();
    }
    return summary;
}

// Unlike the summary, folders with an empty log are skipped, so no blank lines appear.
std::string TOVTemplateFolders::GetLog() const {
    std::string log;
    for (const auto& folder : folders_) {
        std::string folderLog = folder->GetLog();
        if (folderLog.empty())
            continue;
        if (!log.empty())
            log += "\r\n";
        log += folderLog;
    }
    return log;
}

void TOVTemplateFolders::AddToTree(TTreeSink& tree) {
    for (const auto& folder : folders_)
        folder->AddToTree(tree);
}

} // namespace zz
