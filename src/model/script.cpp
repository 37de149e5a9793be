#include "model/script.h"

#include "frame/xml_document.h"
#include "platform/dir_listing.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {

std::string ScriptNameFault(std::string_view name) {
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (name.empty() || name == "." || name == "..")
        return "The name " + quoted + " names no file";
    if (name.find_first_of(std::string_view("\\/\0", 3)) != std::string_view::npos)
        return "The name " + quoted + " holds a path separator";
    return "";
}

// TWFScriptFile

template <class T>
std::unique_ptr<T> TWFScriptFile::Make(TWFScript* owner, const std::string* path,
                                       const TWFXMLNode* element) {
    auto file = std::make_unique<T>(owner);
    if (path)
        file->LoadFromFile(*path, "");
    else
        file->LoadFromXml(*element);
    return file;
}

std::string TWFScriptFile::NameFault() const {
    const std::string fault = ScriptNameFault(owner_->Name());
    return fault.empty() ? ScriptNameFault(name_) : fault;
}

std::string TWFScriptFile::CompanionPath() const {
    const std::string path = IncludeTrailingPathDelimiter(owner_->Directory()) +
                             std::string(Folder()) + PathDelim + owner_->Name() + PathDelim + name_;
    const std::string fault = NameFault();
    if (!fault.empty())
        RaiseSaveError(path, fault);
    return path;
}

void TWFScriptFile::Install() {
    if (!ShouldWrite())
        return;
    WriteToDisk();
    owner_->AddLog("Updated " + GetFullPath());
}

std::string TWFScriptFile::GetXml() const {
    const std::string tag(ElementName());
    return "<" + tag + " " + GetAttributesXml() + "><data><![CDATA[" + GetEncodedData() +
           "]]></data></" + tag + ">";
}

std::string TWFScriptFile::GetSummary() const {
    return Format("Install script %s file \"%s\" %s", std::string(SummaryKind()).c_str(),
                  name_.c_str(), GetOverwriteDescription().c_str());
}

std::unique_ptr<TWFScriptTemplate> TWFScriptTemplate::CreateFromFile(TWFScript* owner,
                                                                     const std::string& path) {
    return Make<TWFScriptTemplate>(owner, &path, nullptr);
}

std::unique_ptr<TWFScriptTemplate> TWFScriptTemplate::CreateFromXml(TWFScript* owner,
                                                                    const TWFXMLNode& element) {
    return Make<TWFScriptTemplate>(owner, nullptr, &element);
}

std::unique_ptr<TWFScriptData> TWFScriptData::CreateFromFile(TWFScript* owner,
                                                             const std::string& path) {
    return Make<TWFScriptData>(owner, &path, nullptr);
}

std::unique_ptr<TWFScriptData> TWFScriptData::CreateFromXml(TWFScript* owner,
                                                            const TWFXMLNode& element) {
    return Make<TWFScriptData>(owner, nullptr, &element);
}

// TWFScript

template <class T>
void TWFScript::Collect(const std::string& directory, std::vector<std::unique_ptr<T>>& files) {
    for (const DirEntry& entry : ListDirectory(directory, "*")) {
        if (SameText(entry.name, ".svn"))
            continue;
        files.push_back(T::CreateFromFile(this, directory + PathDelim + entry.name));
    }
}

void TWFScript::ReadFromFile(const std::string& path) {
    extension_ = GetExtension();
    LoadFromFile(path, "");
    const size_t cut = extension_.size() + 1;
    name_ = name_.size() > cut ? name_.substr(0, name_.size() - cut) : std::string();
    const std::string directory = ExtractFilePath(path);
    Collect(directory + "templates" + PathDelim + name_, templates_);
    Collect(directory + "data" + PathDelim + name_, dataFiles_);
}

void TWFScript::ReadFromXml(const TWFXMLNode& element) {
    extension_ = GetExtension();
    templates_.clear();
    dataFiles_.clear();
    LoadFromXml(element);
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        const TWFXMLNode& child = element.Child(i);
        if (child.Name() == "scripttemplate")
            templates_.push_back(TWFScriptTemplate::CreateFromXml(this, child));
        else if (child.Name() == "scriptdata")
            dataFiles_.push_back(TWFScriptData::CreateFromXml(this, child));
    }
}

std::string TWFScript::NameFault() const {
    return ScriptNameFault(name_);
}

std::string TWFScript::GetFullPath() const {
    const std::string fault = NameFault();
    if (!fault.empty())
        RaiseSaveError(fullPath_, fault);
    return fullPath_;
}

void TWFScript::SetDirectory(std::string_view directory) {
    directory_ = IncludeTrailingPathDelimiter(directory);
    fullPath_ = directory_ + name_ + "." + extension_;
}

std::string TWFScript::GetXml() const {
    std::string xml =
        "<script " + GetAttributesXml() + "><data><![CDATA[" + GetEncodedData() + "]]></data>";
    for (const auto& file : dataFiles_)
        xml += file->GetXml();
    for (const auto& file : templates_)
        xml += file->GetXml();
    return xml + "</script>";
}

void TWFScript::Install() {
    // A script that is not written takes its companion files with it.
    if (!ShouldWrite())
        return;
    WriteToDisk();
    AddLog("Updated " + GetFullPath());
    for (const auto& file : templates_)
        file->Install();
    for (const auto& file : dataFiles_)
        file->Install();
}

void TWFScript::AddLog(std::string_view message) {
    if (!message.empty())
        log_.emplace_back(message);
}

std::string TWFScript::GetLog() const {
    std::string text;
    for (size_t i = 0; i < log_.size(); ++i)
        text += (i == 0 ? "" : "\r\n") + log_[i];
    return text;
}

void TWFScript::RemoveSubFile(const TWFScriptFile* file) {
    const auto drop = [file](auto& list) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [file](const auto& item) { return item.get() == file; });
        if (found == list.end())
            return false;
        list.erase(found);
        return true;
    };
    if (!drop(templates_))
        drop(dataFiles_);
}

std::string TWFScript::GetSummary() const {
    std::string summary =
        Format("Install script \"%s\" %s", name_.c_str(), GetOverwriteDescription().c_str());
    for (const auto& file : templates_)
        summary += "\r\n" + file->GetSummary();
    for (const auto& file : dataFiles_)
        summary += "\r\n" + file->GetSummary();
    return summary;
}

void TWFScript::AddToTree(TTreeSink& tree) {
    const TreeNodeId node = tree.AddNode(kTreeRoot, name_, this);
    if (!templates_.empty()) {
        const TreeNodeId group = tree.AddNode(node, "templates", nullptr);
        for (const auto& file : templates_)
            tree.AddNode(group, file->Name(), file.get());
    }
    if (!dataFiles_.empty()) {
        const TreeNodeId group = tree.AddNode(node, "data", nullptr);
        for (const auto& file : dataFiles_)
            tree.AddNode(group, file->Name(), file.get());
    }
}

// TOVScript

std::unique_ptr<TOVScript> TOVScript::CreateFromFile(const std::string& path) {
    auto script = std::make_unique<TOVScript>();
    script->ReadFromFile(path);
    return script;
}

std::unique_ptr<TOVScript> TOVScript::CreateFromXml(const TWFXMLNode& element) {
    auto script = std::make_unique<TOVScript>();
    script->ReadFromXml(element);
    return script;
}

} // namespace zz
