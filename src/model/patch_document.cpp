#include "model/patch_document.h"

#include "frame/xml_cdata.h"
#include "frame/xml_escape.h"
#include "model/boolean_text.h"
#include "model/managed_file.h"
#include "model/scripts.h"
#include "model/template_folders.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zz {

namespace {

void AppendFlag(std::string& xml, const char* name, bool value) {
    xml += Format("%s=\"%s\" ", name, BooleanText(value));
}

void AppendTemplateFolders(std::string& xml, const PatchContent& content) {
    if (content.DeleteAllTemplates && content.confirmDeleteAllTemplates)
        content.confirmDeleteAllTemplates();
    TOVTemplateFolders noFolders;
    TOVTemplateFolders& folders = content.folders ? *content.folders : noFolders;
    std::unique_ptr<TOVTemplateFolder> noPromptFolder;
    TOVTemplateFolder* promptFolder = content.promptFolder;
    if (!promptFolder) {
        noPromptFolder = CreatePromptFolder();
        promptFolder = noPromptFolder.get();
    }
    folders.DeleteAllBeforeUpdate = content.DeleteAllTemplates;
    xml += folders.GetXml(true, promptFolder->GetXml(true), "");
}

void AppendScripts(std::string& xml, const PatchContent& content) {
    xml += content.scripts ? content.scripts->GetXml() : "<scripts></scripts>";
    xml += Format("<scriptlib replaceall=\"%s\">", BooleanText(content.deletelibraryfirst));
    for (const TWFFile* file : content.libraryFiles)
        xml += file->GetXml();
    xml += "</scriptlib>";
}

void AppendClientFiles(std::string& xml, const PatchContent& content) {
    xml += "<client>";
    for (const std::string& path : content.clientFiles) {
        const auto file = TOVFile::CreateFromFile(path, "");
        file->SetOverwrite(kOverwriteAlways);
        file->SetDirectory(kClientDirPlaceholder);
        file->SetRegister(IsRegisteredClientFile(path));
        xml += file->GetXml();
    }
    xml += "</client>";
}

void AppendShortcuts(std::string& xml, const PatchContent& content) {
    xml += "<shortcuts>";
    // Escaped so that markup characters in a line read back as written.
    for (const std::string& line : TextLines(content.shortcuts))
        xml += "<add>" + XMLEscape(line) + "</add>";
    xml += "</shortcuts>";
}

} // namespace

std::string WritePatchDocument(const PatchContent& content) {
    if (!content.updateOVDATA && !content.updateScripts && !content.updateTemplates &&
        !content.updateclient && !content.updateshortcuts)
        throw Exception("Nothing to do!");

    std::string xml = "<?xml version=\"1.0\"?>\r\n<orvento ";
    AppendFlag(xml, "updateovdata", content.updateOVDATA);
    AppendFlag(xml, "updatescripts", content.updateScripts);
    AppendFlag(xml, "updatetemplates", content.updateTemplates);
    AppendFlag(xml, "showreadme", content.ShowReadme);
    AppendFlag(xml, "updateclient", content.updateclient);
    AppendFlag(xml, "updateshortcuts", content.updateshortcuts);
    xml += ">";
    if (content.ShowReadme)
        xml += "<readme>" + CDataSection(content.readme) + "</readme>";
    if (content.updateOVDATA)
        xml += "<ovdata><ovmainini>" + CDataSection(content.ovmainIni) + "</ovmainini></ovdata>";
    if (content.updateTemplates)
        AppendTemplateFolders(xml, content);
    if (content.updateScripts)
        AppendScripts(xml, content);
    if (content.updateclient)
        AppendClientFiles(xml, content);
    if (content.updateshortcuts)
        AppendShortcuts(xml, content);
    xml += "</orvento>";
    return xml;
}

bool IsRegisteredClientFile(std::string_view path) {
    const std::string name = ExtractFileName(path);
    return SameText(name, "orvento.ocx") || SameText(name, "ovutil.dll") ||
           SameText(name, "ve_dido.dll");
}

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

std::unique_ptr<TOVTemplateFolder> CreatePromptFolder() {
    auto folder = std::make_unique<TOVTemplateFolder>("", true, 0, "inserted");
    folder->SummaryHeading =
        "Install the following templates prompting the user for the destination folder:";
    folder->InstallMode = "prompt";
    return folder;
}

} // namespace zz
