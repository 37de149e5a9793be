#include "model/scripts.h"

#include "frame/xml_document.h"
#include "model/boolean_text.h"
#include "platform/error.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {

// TWFScripts

void TWFScripts::ReadFromXml(const TWFXMLNode& element) {
    for (const TWFXMLNode* node : element.FindNodes("script")) {
        std::unique_ptr<TWFScript> script = NewScript();
        script->ReadFromXml(*node);
        scripts_.push_back(std::move(script));
    }
}

TWFScript* TWFScripts::AddFromFile(const std::string& path) {
    std::unique_ptr<TWFScript> script = NewScript();
    script->ReadFromFile(path);
    for (const auto& existing : scripts_)
        if (SameText(existing->Name(), script->Name()))
            throw Exception(Format("The script \"%s\" already exists", existing->Name().c_str()));
    scripts_.push_back(std::move(script));
    return scripts_.back().get();
}

void TWFScripts::Remove(const TModelObject* item) {
    const auto found = std::find_if(scripts_.begin(), scripts_.end(),
                                    [item](const auto& script) { return script.get() == item; });
    if (found != scripts_.end()) {
        scripts_.erase(found);
        return;
    }
    // Only template files are removed here; data files stay, as the builder always had it.
    const auto* file = dynamic_cast<const TWFScriptTemplate*>(item);
    if (!file)
        return;
    for (const auto& script : scripts_)
        if (script.get() == file->Owner()) {
            script->RemoveSubFile(file); // frees the file
            return;
        }
}

void TWFScripts::SetDirectory(std::string_view directory) {
    for (const auto& script : scripts_)
        script->SetDirectory(directory);
}

std::string TWFScripts::GetXml() const {
    std::string xml = "<scripts>";
    for (const auto& script : scripts_)
        xml += script->GetXml();
    return xml + "</scripts>";
}

std::string TWFScripts::GetSummary() const {
    std::string summary;
    for (const auto& script : scripts_) {
        const std::string lines = script->GetSummary();
        if (lines.empty())
            continue;
        if (!summary.empty())
            summary += "\r\n";
        summary += lines;
    }
    return summary;
}

void TWFScripts::AddToTree(TTreeSink& tree) {
    for (const auto& script : scripts_)
        script->AddToTree(tree);
}

std::unique_ptr<TOVScripts> TOVScripts::CreateFromXml(const TWFXMLNode& element) {
    auto scripts = std::make_unique<TOVScripts>();
    scripts->ReadFromXml(element);
    return scripts;
}

// TWFScriptLib

void TWFScriptLib::ReadFromXml(const TWFXMLNode& element) {
    const std::string& replaceAll = element.Attribute("replaceall");
    if (!replaceAll.empty())
        replaceAll_ = ReadBooleanText(replaceAll);
    for (const TWFXMLNode* node : element.FindNodes("file"))
        files_.push_back(TWFFile::CreateFromXml(*node));
}

void TWFScriptLib::SetDirectory(std::string_view directory) {
    for (const auto& file : files_)
        file->SetDirectory(directory);
}

std::string TWFScriptLib::GetXml() const {
    std::string xml = std::string("<scriptlib replaceall=\"") + BooleanText(replaceAll_) + "\">";
    for (const auto& file : files_)
        xml += file->GetXml();
    return xml + "</scriptlib>";
}

std::unique_ptr<TOVScriptLib> TOVScriptLib::CreateFromXml(const TWFXMLNode& element) {
    auto library = std::make_unique<TOVScriptLib>();
    library->ReadFromXml(element);
    return library;
}

} // namespace zz
