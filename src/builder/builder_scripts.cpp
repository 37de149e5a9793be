// The builder's "Scripts" page: scripts with their companion files, and the script library.
#include "builder/builder_engine.h"

#include "model/scripts.h"
#include "platform/paths.h"

namespace zz {

// The chosen file's folder becomes the next starting folder before the script is added, so it is
// kept even when adding fails; on failure the user is warned and the tree is not redrawn.
void TBuilderEngine::AddScript() {
    const auto chosen = choices_.ChooseOpenFile(
        "Select script", "Orvento Extensions (*.tcl.enc)|*.tcl.enc", settings_.scriptdir);
    if (!chosen)
        return;
    settings_.scriptdir = ExtractFileDir(*chosen);
    try {
        AddScriptFile(*chosen);
        // The refill selects the last script of the list.
        Changed(BuilderPart::ScriptTree, scripts_->Scripts().back().get());
    } catch (const Exception& error) {
        Warn(std::string("Unable to add script : ") + error.what());
    }
}

void TBuilderEngine::AddScriptFile(const std::string& path) {
    // AddFromFile's result is the key under which the path the script was read from is recorded.
    scriptPaths_[scripts_->AddFromFile(path)] = path;
}

// All three are cleared together, so that at most one selection is set at a time.
void TBuilderEngine::ForgetScriptSelection() {
    selectedScript_ = nullptr;
    selectedScriptData_ = nullptr;
    selectedScriptTemplate_ = nullptr;
}

// Were more than one set, a script would win over a data file, and a data file over a companion.
TWFFile* TBuilderEngine::SelectedScriptObject() const {
    if (selectedScript_)
        return selectedScript_;
    if (selectedScriptData_)
        return selectedScriptData_;
    return selectedScriptTemplate_;
}

void TBuilderEngine::SelectScriptObject(TModelObject* object) {
    ForgetScriptSelection();
    // An object of none of the three kinds, or null, leaves nothing selected and hides the
    // overwrite controls.
    if (auto* script = dynamic_cast<TWFScript*>(object))
        selectedScript_ = script;
    else if (auto* data = dynamic_cast<TWFScriptData*>(object))
        selectedScriptData_ = data;
    else if (auto* companion = dynamic_cast<TWFScriptTemplate*>(object))
        selectedScriptTemplate_ = companion;
    overwriteVisible_ = SelectedScriptObject() != nullptr;
    Changed(BuilderPart::ScriptDetails);
}

std::string TBuilderEngine::OverwriteText() const {
    const TWFFile* selected = SelectedScriptObject();
    return selected ? selected->GetOverwrite() : std::string();
}

bool TBuilderEngine::DeleteScriptVisible() const {
    return SelectedScriptObject() != nullptr;
}

void TBuilderEngine::SetScriptOverwrite(std::string_view mode) {
    if (TWFFile* selected = SelectedScriptObject())
        selected->SetOverwrite(mode);
}

void TBuilderEngine::DeleteScriptObject() {
    // A script leaves the list, while a data file or companion is removed from the script that
    // owns it; with nothing selected the method returns without redrawing.
    if (selectedScript_) {
        // The path entry is erased while the script still exists, as its address is the key.
        scriptPaths_.erase(selectedScript_);
        scripts_->Remove(selectedScript_);
    } else if (selectedScriptData_)
        selectedScriptData_->Owner()->RemoveSubFile(selectedScriptData_);
    else if (selectedScriptTemplate_)
        selectedScriptTemplate_->Owner()->RemoveSubFile(selectedScriptTemplate_);
    else
        return;
    ForgetScriptSelection();
    overwriteVisible_ = false;
    Changed(BuilderPart::ScriptTree);
    Changed(BuilderPart::ScriptDetails);
}

void TBuilderEngine::ChooseScriptLibrary() {
    // The confirmation is asked only when the library already holds files.
    if (!library_.Empty() &&
        !AskYesNo("Selecting a library will clear the existing list of library files.\r\n\r\n"
                  "Are you sure?"))
        return;
    const auto chosen =
        choices_.ChooseFolder("Select script library folder", settings_.scriptlibdir);
    if (!chosen)
        return;
    // The folder is kept without its trailing separator, and the old list is cleared before
    // loading; a load failure is warned about, and the tree is redrawn in either case.
    settings_.scriptlibdir = ExcludeTrailingPathDelimiter(*chosen);
    library_.Clear();
    try {
        library_.LoadFromFolder(settings_.scriptlibdir);
    } catch (const Exception& error) {
        Warn(error.what());
    }
    Changed(BuilderPart::LibraryTree);
}

void TBuilderEngine::DeleteLibraryNode(const TModelObject* node) {
    // No selection, or a node that is already gone, is no error here.
    if (library_.Delete(node))
        Changed(BuilderPart::LibraryTree);
}

} // namespace zz
