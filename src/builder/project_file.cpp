// The project file (*.ovp): the flags, the output file and the texts of a composition, then
// the rest of the composition (project_composition.cpp).
#include "builder/builder_engine.h"

#include "frame/dialogs.h"
#include "frame/run_mode.h"
#include "frame/xml_cdata.h"
#include "frame/xml_document.h"
#include "frame/xml_escape.h"
#include "model/boolean_text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zz {

namespace {

constexpr const char* kProjectFilter = "ZIZoduz files (*.ovp)|*.ovp|All files (*.*)|*.*";

// The root's flag attributes in the order written, with their check boxes.
struct ProjectFlag {
    const char* attribute;
    BuilderFlag flag;
};
// One table serves both ProjectText and LoadProject, so each entry is written and read under the
// same attribute name, in this order.
constexpr ProjectFlag kProjectFlags[] = {
    {"ShowReadMe", BuilderFlag::ShowReadme},
    {"updateOVDATA", BuilderFlag::updateOVDATA},
    {"updateScripts", BuilderFlag::updateScripts},
    {"updatetemplates", BuilderFlag::updateTemplates},
    {"updateclient", BuilderFlag::updateclient},
};

} // namespace

// Produces the XML text with CRLF line ends. The root element carries one attribute per
// kProjectFlags entry. It is followed by the escaped output file, the readme and ini changes as
// CDATA, and then the composition, with paths relative to the project file's directory.
std::string TBuilderEngine::ProjectText(const std::string& projectPath) const {
    std::string text = "<?xml version=\"1.0\"?>\r\n<zizoduz";
    for (const ProjectFlag& entry : kProjectFlags)
        text += Format(" %s=\"%s\"", entry.attribute, BooleanText(Flag(entry.flag)));
    text += ">\r\n";
    text += "<outputfile>" + XMLEscape(outputfile) + "</outputfile>\r\n";
    text += "<readme>" + CDataSection(readme) + "</readme>\r\n";
    text += "<ovmaininichanges>" + CDataSection(ovmaininichanges) + "</ovmaininichanges>\r\n";
    text += CompositionText(ExtractFilePath(projectPath));
    text += "</zizoduz>\r\n";
    return text;
}

void TBuilderEngine::SaveProject(const std::string& path) const {
    // The whole text is built before it is written in one call; projectFileName_ is not changed
    // here.
    WriteWholeFile(path, ProjectText(path));
}

// Loads over the current state in place. An Exception from reading or parsing is shown through
// Warn and returns false, leaving projectFileName_ unchanged. Missing composition files only add
// to loadWarnings_; these are shown together and the load still returns true.
bool TBuilderEngine::LoadProject(const std::string& path) {
    loadWarnings_.clear();
    try {
        const auto document = TWFXMLDoc::CreateFromText(ReadWholeFile(path));
        const TWFXMLNode& root = document->NodeByPath("/zizoduz");
        for (const ProjectFlag& entry : kProjectFlags) {
            std::string value = root.Attribute(entry.attribute);
            // An absent attribute counts as false, so a project without updateclient turns that
            // flag off.
            if (value.empty())
                value = "false";
            SetFlag(entry.flag, ReadBooleanText(value));
        }
        outputfile = document->NodeByPath("/zizoduz/outputfile").Text();
        // The readme and the ini changes are read only when their flag is set; otherwise the
        // engine keeps its current texts.
        if (Flag(BuilderFlag::ShowReadme))
            readme = document->NodeByPath("/zizoduz/readme").Text();
        if (Flag(BuilderFlag::updateOVDATA))
            ovmaininichanges = document->NodeByPath("/zizoduz/ovmaininichanges").Text();
        LoadComposition(root, ExtractFilePath(path));
        Changed(BuilderPart::Flags);
    } catch (const Exception& error) {
        // Some flags may have been set before the failure, so the Flags change is signalled on
        // both paths.
        Changed(BuilderPart::Flags);
        Warn(Format("An error occurred while loading the ZIZoduz file \"%s\" : %s", path.c_str(),
                    error.what()));
        return false;
    }
    projectFileName_ = path;
    Changed(BuilderPart::Caption);
    if (!loadWarnings_.empty()) {
        // All composition warnings are joined into one message, one per CRLF-separated line.
        std::string text = "Some parts of the project could not be restored:";
        for (const std::string& line : loadWarnings_)
            text += "\r\n" + line;
        Warn(text);
    }
    return true;
}

void TBuilderEngine::SaveCommand() {
    if (projectFileName_.empty())
        SaveAsCommand();
    else
        SaveProject(projectFileName_);
}

void TBuilderEngine::SaveAsCommand() {
    // Asks for another name after No. Saves after Yes, or at once when the file does not exist.
    // Stops on a cancelled choice or any other answer.
    for (;;) {
        const auto chosen = choices_.ChooseSaveFile("Save File", kProjectFilter, projectFileName_);
        if (!chosen)
            return;
        if (!FileExists(*chosen)) {
            SaveProject(*chosen);
            return;
        }
        const DialogAnswer answer = dialogs_.MessageBox(
            Format("The file \"%s\" already exists.%sAre you sure you want to overwrite it?",
                   chosen->c_str(), "\r\n\r\n"),
            kApplicationTitle, DialogIcon::None, DialogButtons::YesNoCancel, false);
        if (answer == DialogAnswer::Yes) {
            SaveProject(*chosen);
            return;
        }
        if (answer != DialogAnswer::No)
            return;
    }
}

void TBuilderEngine::OpenCommand() {
    // Browsing starts in the current project's folder, or with no folder when there is no project
    // yet; LoadProject reports its own errors through Warn.
    const std::string start = projectFileName_.empty() ? "" : ExtractFileDir(projectFileName_);
    if (const auto chosen = choices_.ChooseOpenFile("Select File", kProjectFilter, start))
        LoadProject(*chosen);
}

} // namespace zz
