// The build: the patch document, a copy of the program carrying it compressed, the compressor
// and the signing tool.
#include "builder/builder_engine.h"

#include "frame/dialogs.h"
#include "frame/payload.h"
#include "frame/run_mode.h"
#include "frame/zlib_streams.h"
#include "model/patch_document.h"
#include "model/scripts.h"
#include "model/template_folders.h"
#include "platform/exe_resources.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace zz {

namespace {

// A file the build made on the way; deleted unless the build keeps it.
class TemporaryBuildFile {
public:
    explicit TemporaryBuildFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryBuildFile() {
        if (!path_.empty())
            DeleteFile(path_);
    }
    TemporaryBuildFile(const TemporaryBuildFile&) = delete;
    TemporaryBuildFile& operator=(const TemporaryBuildFile&) = delete;
    const std::string& Path() const { return path_; }
    // The file is kept (renamed into place or handed on).
    void Release() { path_.clear(); }
    // The build goes on with another file; the old one is gone.
    void Replace(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
};

// Whether the executable still carries exactly the payload written into it.
bool PayloadIntact(const std::string& file, const std::string& payload) {
    try {
        const auto stream = OpenResource(file, kRtRcData, kPayloadResourceName);
        return stream->Size() == payload.size() && ReadRest(*stream) == payload;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

PatchContent TBuilderEngine::Content() {
    PatchContent content;
    content.ShowReadme = Flag(BuilderFlag::ShowReadme);
    content.updateOVDATA = Flag(BuilderFlag::updateOVDATA);
    content.updateScripts = Flag(BuilderFlag::updateScripts);
    content.updateTemplates = Flag(BuilderFlag::updateTemplates);
    content.updateclient = Flag(BuilderFlag::updateclient);
    content.updateshortcuts = Flag(BuilderFlag::updateshortcuts);
    content.readme = readme;
    content.ovmainIni = ovmaininichanges;
    content.DeleteAllTemplates = DeleteAllTemplates;
    content.deletelibraryfirst = deletelibraryfirst;
    content.folders = folders_.get();
    content.promptFolder = promptFolder_.get();
    content.scripts = scripts_.get();
    for (const TWFFile* file : library_.Files())
        content.libraryFiles.push_back(file);
    content.clientFiles = clientfiles_;
    content.shortcuts = shortcutstoadd;
    content.confirmDeleteAllTemplates = [this] {
        if (!AskYesNo("You have selected that this patch should delete ALL existing templates "
                      "before being applied.\r\n\r\nAre you sure?"))
            throw ECancelBuild();
    };
    return content;
}

BuildOutcome TBuilderEngine::Build() {
    view_.SetBusy(true);
    bool signedFile = false;
    try {
        BuildSteps(signedFile);
    } catch (const ECancelBuild&) {
        view_.SetBusy(false);
        return BuildOutcome::Cancelled;
    } catch (const std::exception& error) {
        // Out of memory for a huge document included: the build fails, the window stays.
        view_.SetBusy(false);
        Warn(std::string("Unable to build executable : ") + error.what());
        return BuildOutcome::Failed;
    }
    view_.SetBusy(false);
    if (!testMode_) {
        dialogs_.MessageBox(signedFile ? "The file has been built and signed successfully."
                                       : "The file has been built successfully.",
                            kApplicationTitle, DialogIcon::Information, DialogButtons::Ok, false);
    } else {
        try {
            view_.RunTestInstaller(lastDocument_);
        } catch (const std::exception& error) {
            Warn(std::string("Test mode failed : ") + error.what());
        }
        view_.EndApplication();
    }
    return signedFile ? BuildOutcome::BuiltAndSigned : BuildOutcome::Built;
}

void TBuilderEngine::BuildSteps(bool& signedFile) {
    lastDocument_ = WritePatchDocument(Content());
    Changed(BuilderPart::Document);

    // The patch is made beside the output file and renamed over it only when complete, so a
    // failed build leaves the previous patch as it was and no patch without its payload.
    const std::string output = outputfile;
    if (output.empty())
        throw Exception("Unable to copy file : no output file is given");
    const std::string source =
        tools_.sourceExecutable.empty() ? OwnExecutablePath() : tools_.sourceExecutable;
    TemporaryBuildFile building(CopyToTemporaryFile(source, output));
    if (building.Path().empty())
        throw Exception(Format("Unable to copy file : %s", LastErrorText().c_str()));

    std::string payload;
    {
        MemoryReadStream document(lastDocument_);
        StringStream compressed;
        CompressStream(document, compressed, kPayloadCompressionLevel);
        UpdateResourceFromStream(building.Path(), kRtRcData, kPayloadResourceName, compressed);
        payload = compressed.TakeData();
    }

    std::string file = building.Path();
    CompressStep(file, payload);
    building.Replace(file);
    signedFile = SignStep(building.Path());

    if (!MoveFileReplacing(building.Path(), output))
        throw Exception(
            Format("Cannot write file %s : %s", output.c_str(), LastErrorText().c_str()));
    building.Release();
}

void TBuilderEngine::CompressStep(std::string& file, const std::string& payload) {
    if (noupx || !tools_.compressor.Probe())
        return;
    try {
        view_.SetBusy(true);
        dialogs_.MessageBox("about to compress " + outputfile, kApplicationTitle, DialogIcon::None,
                            DialogButtons::Ok, false);
        // The compressor works on a copy: a packer that drops the payload section must not
        // cost the build its patch.
        TemporaryBuildFile packed(CopyToTemporaryFile(file, file));
        if (packed.Path().empty())
            throw Exception(Format("Unable to compress \"%s\" due to error : %s",
                                   outputfile.c_str(), LastErrorText().c_str()));
        tools_.compressor.Compress(packed.Path(), outputfile);
        view_.SetBusy(false);
        if (!PayloadIntact(packed.Path(), payload)) {
            Warn(Format("The compressed file lost its patch document, so \"%s\" is built "
                        "without compression.",
                        outputfile.c_str()));
            return;
        }
        DeleteFile(file);
        file = packed.Path();
        packed.Release();
    } catch (const Exception& error) {
        view_.SetBusy(false);
        Warn(error.what());
    }
}

bool TBuilderEngine::SignStep(const std::string& file) {
    // A checked nosign box skips signing too: that is what the box says.
    if (nosignSwitch_ || nosign || !tools_.signer.Probe())
        return false;
    try {
        view_.SetBusy(true);
        tools_.signer.Sign(file, kSignDescription, outputfile);
        view_.SetBusy(false);
        return true;
    } catch (const Exception& error) {
        view_.SetBusy(false);
        Warn(error.what());
        return false;
    }
}

} // namespace zz
