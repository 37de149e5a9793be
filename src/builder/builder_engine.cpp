/*
 * Implements the engine's creation, closing, check box and page state, and the helpers that reach
 * the view and the dialogs. Create resets the state and reads the settings, may build at once in
 * test mode, then hides the pages of the check boxes and loads a project. Close replaces the
 * content with empty objects and stores the output file in the settings. Each change of state is
 * passed to the view through Changed with the part that changed.
 */
#include "builder/builder_engine.h"

#include "frame/dialogs.h"
#include "frame/run_mode.h"
#include "frame/switches.h"
#include "model/patch_document.h"
#include "model/scripts.h"
#include "model/template_folders.h"
#include "platform/text.h"

namespace zz {

namespace {

// Indexed by BuilderPage, so the order must follow that enum: Setup is 0, XML is 8.
constexpr std::array<std::string_view, kBuilderPageCount> kPageCaptions = {
    "Setup", "Readme", "OVDATA", "Scripts", "Templates", "Client", "Shortcuts", "Summary", "XML"};

} // namespace

// Setup, page 0, has no flag, so flags map one page further on: ShowReadme (0) gives Readme (1),
// updateshortcuts (5) gives Shortcuts (6). Reordering either enum breaks this.
BuilderPage PageOfFlag(BuilderFlag flag) {
    return BuilderPage(int(flag) + 1);
}

std::string_view PageCaption(BuilderPage page) {
    // The page must be one of the nine; there is no range check.
    return kPageCaptions[size_t(page)];
}

void NullBuilderView::RunTestInstaller(const std::string&) {
    throw Exception("the installer window is not part of this program");
}

TBuilderEngine::TBuilderEngine(BuilderView& view, Dialogs& dialogs, FileChoices& choices,
                               BuilderTools tools)
    : view_(view), dialogs_(dialogs), choices_(choices), tools_(std::move(tools)),
      folders_(std::make_unique<TOVTemplateFolders>()), promptFolder_(CreatePromptFolder()),
      scripts_(std::make_unique<TOVScripts>()) {
    // Every page starts visible until Create hides the pages of the flags.
    pageVisible_.fill(true);
}

TBuilderEngine::~TBuilderEngine() = default;

BuilderStart BuilderStartFromCommandLine(const CommandLine& commandLine) {
    BuilderStart start;
    start.testMode = commandLine.HasSwitch("test", kWindowSwitchChars);
    start.nosignSwitch = commandLine.HasSwitch("nosign", kWindowSwitchChars);
    if (!commandLine.Arguments().empty())
        start.projectFile = commandLine.Arguments().front();
    return start;
}

void TBuilderEngine::Create(const BuilderStart& start) {
    projectFileName_.clear();
    nosignSwitch_ = start.nosignSwitch;

    nosign = false;
    nosignEnabled = true;
    // Without a signing tool the nosign box is checked and disabled, and the user is told once.
    if (start.probeSigner && !tools_.signer.Probe()) {
        nosign = true;
        nosignEnabled = false;
        Warn(Format("You cannot sign code. Please ensure that %s is in the path.", kSigningTool));
    }
    // Compression is off and its box disabled after each Create, so CompressStep returns at once
    // unless noupx is later cleared.
    noupx = true;
    noupxEnabled = false;

    shortcutstoadd.clear();
    readme.clear();
    lastDocument_.clear();
    ovmaininichanges.clear();
    folderDetailsVisible_ = false;
    overwriteVisible_ = false;

    folders_ = std::make_unique<TOVTemplateFolders>();
    promptFolder_ = CreatePromptFolder();
    promptPaths_.clear();
    scripts_ = std::make_unique<TOVScripts>();
    scriptPaths_.clear();

    settings_ = ReadBuilderSettings();
    outputfile = settings_.outputfile;
    Changed(BuilderPart::Flags);

    testMode_ = start.testMode;
    // The test build runs before the pages are hidden and the project is loaded, with only
    // updateTemplates set.
    if (testMode_) {
        SetFlag(BuilderFlag::updateTemplates, true);
        Build();
    }

    // Hides the page of every flag whatever its state, including updateTemplates set in test mode;
    // Setup, Summary and XML stay visible.
    for (int flag = 0; flag < kBuilderFlagCount; ++flag)
        pageVisible_[size_t(PageOfFlag(BuilderFlag(flag)))] = false;
    Changed(BuilderPart::Pages);

    if (!start.projectFile.empty())
        LoadProject(start.projectFile);
}

void TBuilderEngine::Close() {
    scripts_ = std::make_unique<TOVScripts>();
    folders_ = std::make_unique<TOVTemplateFolders>();
    promptFolder_ = CreatePromptFolder();
    promptPaths_.clear();
    scriptPaths_.clear();
    library_.Clear();
    ForgetSelections();
    // Copying the output file before writing lets the next Create restore it through
    // ReadBuilderSettings.
    settings_.outputfile = outputfile;
    WriteBuilderSettings(settings_);
}

void TBuilderEngine::SetFlag(BuilderFlag flag, bool checked) {
    flags_[size_t(flag)] = checked;
    pageVisible_[size_t(PageOfFlag(flag))] = checked;
    Changed(BuilderPart::Pages);
}

void TBuilderEngine::ChooseOutputFile() {
    if (auto chosen = choices_.ChooseSaveFile("Specify output file", "*.exe", outputfile)) {
        outputfile = *chosen;
        Changed(BuilderPart::Flags);
    }
}

std::string TBuilderEngine::Caption() const {
    if (projectFileName_.empty())
        return kApplicationTitle;
    return std::string(kApplicationTitle) + " - " + projectFileName_;
}

void TBuilderEngine::FillScriptTree(TTreeSink& tree) const {
    scripts_->AddToTree(tree);
}

void TBuilderEngine::FillLibraryTree(TTreeSink& tree) const {
    library_.AddToTree(tree);
}

void TBuilderEngine::FillTemplateTree(TTreeSink& tree) const {
    folders_->AddToTree(tree);
}

void TBuilderEngine::FillPromptList(TListSink& list) const {
    promptFolder_->AddToList(list);
}

void TBuilderEngine::ForgetSelections() {
    // The selections point into content that Close and a load replace, so they are cleared.
    selectedFolder_ = nullptr;
    selectedTemplate_ = nullptr;
    ForgetScriptSelection();
    overwriteVisible_ = false;
    folderDetailsVisible_ = false;
}

void TBuilderEngine::Warn(const std::string& text) {
    dialogs_.MessageBox(text, kApplicationTitle, DialogIcon::Warning, DialogButtons::Ok, false);
}

bool TBuilderEngine::AskYesNo(const std::string& text) {
    return dialogs_.MessageBox(text, kApplicationTitle, DialogIcon::Question, DialogButtons::YesNo,
                               false) == DialogAnswer::Yes;
}

void TBuilderEngine::Changed(BuilderPart part, const TModelObject* select) {
    view_.Changed(part, select);
}

} // namespace zz
