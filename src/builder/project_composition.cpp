// The part of the project file that keeps the rest of the composition: the scripts, the
// library, the template folders, the prompt templates, the client files and the shortcuts,
// each restored from disk when the project is loaded. Paths under the project file's
// directory are kept relative to it, so a project moves with its sources.
#include "builder/builder_engine.h"

#include "frame/xml_cdata.h"
#include "frame/xml_document.h"
#include "frame/xml_escape.h"
#include "model/boolean_text.h"
#include "model/patch_document.h"
#include "model/scripts.h"
#include "model/template_folders.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {

namespace {

// A path as the project keeps it: relative (with "\" separators) below projectDir.
std::string StoredPath(const std::string& path, const std::string& projectDir) {
    // The path is made relative only when it lies strictly below projectDir, by a case-sensitive
    // prefix match. With projectDir "/p/", the path "/p/s/a.ovs" is stored as "s/a.ovs" in
    // document form. The path "/p/" itself, paths in other folders, and any path when projectDir
    // is empty are kept unchanged.
    if (!projectDir.empty() && path.size() > projectDir.size() && path.starts_with(projectDir))
        return NativeToDocumentName(path.substr(projectDir.size()));
    return path;
}

// The path a stored one stands for, given where the project file now lies.
std::string RestoredPath(const std::string& stored, const std::string& projectDir) {
    // An empty path or one starting with the path delimiter is treated as absolute and returned as
    // is. Anything else is a stored relative path, converted to native form and appended to
    // projectDir.
    if (stored.empty() || stored.front() == PathDelim)
        return stored;
    return projectDir + DocumentNameToNative(stored);
}

std::string PathAttribute(const std::string& path, const std::string& projectDir) {
    return " path=\"" + XMLEscape(StoredPath(path, projectDir)) + "\"";
}

std::string ModeAttributes(const char* nameAttribute, const std::string& name,
                           const std::string& mode) {
    return Format(" %s=\"%s\" overwrite=\"%s\"", nameAttribute, XMLEscape(name).c_str(),
                  XMLEscape(mode).c_str());
}

std::string FlagElement(const char* name, bool value) {
    return Format("<%s>%s</%s>\r\n", name, BooleanText(value), name);
}

// The element's children of that name, in document order.
std::vector<const TWFXMLNode*> ChildrenNamed(const TWFXMLNode& element, std::string_view name) {
    // Names are compared with SameText, so the case of an element name does not matter.
    std::vector<const TWFXMLNode*> children;
    for (size_t i = 0; i < element.ChildCount(); ++i)
        if (SameText(element.Child(i).Name(), name))
            children.push_back(&element.Child(i));
    return children;
}

// The root's first child element of that name; the empty node when there is none.
const TWFXMLNode& ChildNamed(const TWFXMLNode& element, std::string_view name) {
    const auto children = ChildrenNamed(element, name);
    return children.empty() ? EmptyNode() : *children.front();
}

template <class File>
void ApplyCompanionModes(const TWFXMLNode& element, std::string_view elementName,
                         const std::vector<std::unique_ptr<File>>& files,
                         const std::string& scriptPath, std::vector<std::string>& warnings) {
    // Sets the overwrite mode on every companion file whose name equals the name attribute
    // exactly, not just the first match. A name that matches no file of the script adds a warning
    // with the script's path instead of failing the load.
    for (const TWFXMLNode* child : ChildrenNamed(element, elementName)) {
        const std::string& name = child->Attribute("name");
        bool found = false;
        for (const auto& file : files)
            if (file->Name() == name) {
                file->SetOverwrite(child->Attribute("overwrite"));
                found = true;
            }
        if (!found)
            warnings.push_back(Format("The file \"%s\" of the script \"%s\" was not found.",
                                      name.c_str(), scriptPath.c_str()));
    }
}

} // namespace

// Writes the composition in a fixed order: the three flags, the scripts with their templates and
// data files inline, the library root and its files, the template folders, the prompt templates,
// the client files, and the shortcuts text as CDATA. LoadComposition reads these same element
// names back. Every path goes through StoredPath, so paths below projectDir are stored relative to
// it.
std::string TBuilderEngine::CompositionText(const std::string& projectDir) const {
    std::string text;
    text += FlagElement("updateshortcuts", Flag(BuilderFlag::updateshortcuts));
    text += FlagElement("deletealltemplates", DeleteAllTemplates);
    text += FlagElement("deletelibraryfirst", deletelibraryfirst);

    text += "<scripts>\r\n";
    for (const auto& script : scripts_->Scripts()) {
        const auto path = scriptPaths_.find(script.get());
        // A script with no recorded path could not be found again on load, so it is left out.
        if (path == scriptPaths_.end())
            continue;
        text += "<script" + PathAttribute(path->second, projectDir) + " overwrite=\"" +
                XMLEscape(script->Overwrite()) + "\">";
        for (const auto& file : script->Templates())
            text +=
                "<scripttemplate" + ModeAttributes("name", file->Name(), file->Overwrite()) + "/>";
        for (const auto& file : script->DataFiles())
            text += "<scriptdata" + ModeAttributes("name", file->Name(), file->Overwrite()) + "/>";
        text += "</script>\r\n";
    }
    text += "</scripts>\r\n";

    // The root is written even when it is empty, giving path="". RestoredPath returns that
    // unchanged, and LoadLibrary treats it as no library folder.
    text += "<scriptlib" + PathAttribute(library_.Root(), projectDir) + ">\r\n";
    // Library files are named by LibraryFileLine, the same key LoadLibrary matches them by after
    // rereading the folder.
    for (const TWFFile* file : library_.Files())
        text +=
            "<file" + ModeAttributes("name", LibraryFileLine(*file), file->Overwrite()) + "/>\r\n";
    text += "</scriptlib>\r\n";

    text += "<template_folders>\r\n";
    // A folder's path is ParentDirectory followed by DiskDirName.
    for (const auto& folder : folders_->Folders())
        text += "<folder" +
                PathAttribute(folder->ParentDirectory + folder->DiskDirName, projectDir) +
                Format(" main=\"%s\"", BooleanText(folder->IsMain)) + " installmode=\"" +
                XMLEscape(folder->InstallMode) + "\" desiredposition=\"" +
                XMLEscape(folder->DesiredPosition) + "\"/>\r\n";
    text += "</template_folders>\r\n";

    text += "<prompt_templates>\r\n";
    for (const auto& item : promptFolder_->Templates()) {
        // Only templates with an entry in promptPaths_ are written; the others cannot be located
        // on load.
        const auto path = promptPaths_.find(item.get());
        if (path != promptPaths_.end())
            text += "<template" + PathAttribute(path->second, projectDir) + "/>\r\n";
    }
    text += "</prompt_templates>\r\n";

    text += "<clientfiles>\r\n";
    for (const std::string& path : clientfiles_)
        text += "<file" + PathAttribute(path, projectDir) + "/>\r\n";
    text += "</clientfiles>\r\n";

    text += "<shortcutstoadd>" + CDataSection(shortcutstoadd) + "</shortcutstoadd>\r\n";
    return text;
}

// Reads back what CompositionText writes. Each flag, the shortcuts text and each section changes
// only when its element is present. For example, a project without <clientfiles> leaves the
// current client files in place.
void TBuilderEngine::LoadComposition(const TWFXMLNode& root, const std::string& projectDir) {
    if (const TWFXMLNode& flag = ChildNamed(root, "updateshortcuts"); !flag.IsEmpty())
        SetFlag(BuilderFlag::updateshortcuts, ReadBooleanText(flag.Text()));
    if (const TWFXMLNode& flag = ChildNamed(root, "deletealltemplates"); !flag.IsEmpty())
        DeleteAllTemplates = ReadBooleanText(flag.Text());
    if (const TWFXMLNode& flag = ChildNamed(root, "deletelibraryfirst"); !flag.IsEmpty())
        deletelibraryfirst = ReadBooleanText(flag.Text());
    if (const TWFXMLNode& text = ChildNamed(root, "shortcutstoadd"); !text.IsEmpty())
        shortcutstoadd = text.Text();

    // The objects the selections point at may be replaced below.
    ForgetSelections();
    // The script and folder details are marked changed because the selections they showed have
    // just been dropped.
    Changed(BuilderPart::ScriptDetails);
    Changed(BuilderPart::FolderDetails);
    // Scripts are loaded first, then the library, template folders, prompt templates and client
    // files. Each loader records per-entry problems in loadWarnings_ and continues with the next
    // entry.
    if (const TWFXMLNode& element = ChildNamed(root, "scripts"); !element.IsEmpty())
        LoadScripts(element, projectDir);
    if (const TWFXMLNode& element = ChildNamed(root, "scriptlib"); !element.IsEmpty())
        LoadLibrary(element, projectDir);
    if (const TWFXMLNode& element = ChildNamed(root, "template_folders"); !element.IsEmpty())
        LoadTemplateFolders(element, projectDir);
    if (const TWFXMLNode& element = ChildNamed(root, "prompt_templates"); !element.IsEmpty())
        LoadPromptTemplates(element, projectDir);
    if (const TWFXMLNode& element = ChildNamed(root, "clientfiles"); !element.IsEmpty())
        LoadClientFiles(element, projectDir);
}

void TBuilderEngine::LoadScripts(const TWFXMLNode& element, const std::string& projectDir) {
    // The whole script list is replaced, so earlier scripts are dropped even when every entry
    // fails.
    scripts_ = std::make_unique<TOVScripts>();
    scriptPaths_.clear();
    for (const TWFXMLNode* child : ChildrenNamed(element, "script")) {
        const std::string path = RestoredPath(child->Attribute("path"), projectDir);
        if (!FileExists(path)) {
            loadWarnings_.push_back(Format("The script \"%s\" was not found.", path.c_str()));
            continue;
        }
        try {
            AddScriptFile(path);
        } catch (const Exception& error) {
            loadWarnings_.push_back(error.what());
            continue;
        }
        // This relies on AddScriptFile having appended the new script at the back. The overwrite
        // modes of the script, its templates and its data files are then taken from the element.
        TWFScript& script = *scripts_->Scripts().back();
        script.SetOverwrite(child->Attribute("overwrite"));
        ApplyCompanionModes(*child, "scripttemplate", script.Templates(), path, loadWarnings_);
        ApplyCompanionModes(*child, "scriptdata", script.DataFiles(), path, loadWarnings_);
    }
    Changed(BuilderPart::ScriptTree);
}

void TBuilderEngine::LoadLibrary(const TWFXMLNode& element, const std::string& projectDir) {
    // The library is cleared first. An empty stored root means no library, and in that case the
    // file entries add no warnings.
    library_.Clear();
    const std::string root = RestoredPath(element.Attribute("path"), projectDir);
    if (!root.empty()) {
        if (!DirExists(root)) {
            loadWarnings_.push_back(
                Format("The script library folder \"%s\" was not found.", root.c_str()));
        } else {
            try {
                library_.LoadFromFolder(root);
                // scriptlibdir follows the library only when the folder was read without an error.
                settings_.scriptlibdir = library_.Root();
            } catch (const Exception& error) {
                loadWarnings_.push_back(error.what());
            }
        }
    }
    // Files are collected after reading, so the stored modes apply to the newly created TWFFile
    // objects.
    const auto files = library_.Files();
    for (const TWFXMLNode* child : ChildrenNamed(element, "file")) {
        const std::string& name = child->Attribute("name");
        bool found = false;
        for (TWFFile* file : files)
            if (LibraryFileLine(*file) == name) {
                file->SetOverwrite(child->Attribute("overwrite"));
                found = true;
            }
        // A missing library file is reported only when the folder exists. This way a missing
        // folder yields one warning, not one per file. If reading an existing folder threw, the
        // files it did not reach are reported as well.
        if (!found && !root.empty() && DirExists(root))
            loadWarnings_.push_back(Format("The library file \"%s\" was not found in \"%s\".",
                                           name.c_str(), root.c_str()));
    }
    Changed(BuilderPart::LibraryTree);
}

void TBuilderEngine::LoadTemplateFolders(const TWFXMLNode& element, const std::string& projectDir) {
    folders_ = std::make_unique<TOVTemplateFolders>();
    for (const TWFXMLNode* child : ChildrenNamed(element, "folder")) {
        const std::string path = RestoredPath(child->Attribute("path"), projectDir);
        // An empty path is reported like a missing one, with empty quotes in the message.
        if (path.empty() || !DirExists(path)) {
            loadWarnings_.push_back(
                Format("The template folder \"%s\" was not found.", path.c_str()));
            continue;
        }
        try {
            // The trailing delimiter is removed before the folder is created. The main attribute
            // is parsed by ReadBooleanText, and an error from CreateFolder skips only this folder.
            TOVTemplateFolder& folder = folders_->CreateFolder(
                ExcludeTrailingPathDelimiter(path), ReadBooleanText(child->Attribute("main")));
            folder.InstallMode = child->Attribute("installmode");
            folder.DesiredPosition = child->Attribute("desiredposition");
        } catch (const Exception& error) {
            loadWarnings_.push_back(error.what());
        }
    }
    Changed(BuilderPart::TemplateTree);
}

void TBuilderEngine::LoadPromptTemplates(const TWFXMLNode& element, const std::string& projectDir) {
    // A fresh prompt folder and path map replace the old ones; CompositionText later writes only
    // templates that have an entry in promptPaths_.
    promptFolder_ = CreatePromptFolder();
    promptPaths_.clear();
    for (const TWFXMLNode* child : ChildrenNamed(element, "template")) {
        const std::string path = RestoredPath(child->Attribute("path"), projectDir);
        if (!FileExists(path)) {
            loadWarnings_.push_back(Format("The template \"%s\" was not found.", path.c_str()));
            continue;
        }
        try {
            AddPromptTemplateFile(path);
        } catch (const Exception& error) {
            loadWarnings_.push_back(error.what());
        }
    }
    Changed(BuilderPart::PromptList);
}

void TBuilderEngine::LoadClientFiles(const TWFXMLNode& element, const std::string& projectDir) {
    clientfiles_.clear();
    for (const TWFXMLNode* child : ChildrenNamed(element, "file")) {
        const std::string path = RestoredPath(child->Attribute("path"), projectDir);
        if (!FileExists(path)) {
            loadWarnings_.push_back(Format("The client file \"%s\" was not found.", path.c_str()));
            continue;
        }
        // Only the first occurrence of each restored path is kept, compared exactly, so a file
        // listed twice is carried once.
        if (std::find(clientfiles_.begin(), clientfiles_.end(), path) == clientfiles_.end())
            clientfiles_.push_back(path);
    }
    Changed(BuilderPart::ClientFiles);
}

} // namespace zz
