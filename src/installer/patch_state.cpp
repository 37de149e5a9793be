#include "installer/patch_state.h"

#include "frame/xml_document.h"
#include "model/boolean_text.h"
#include "platform/error.h"

#include <utility>

namespace zz {

namespace {

void ReadOvdata(const TWFXMLNode& ovdata, TPatchState& state) {
    for (size_t i = 0; i < ovdata.ChildCount(); ++i)
        if (ovdata.Child(i).Name() == "ovmainini")
            state.IniChanges = ovdata.Child(i).Text();
}

void ReadClient(const TWFXMLNode& client, TPatchState& state) {
    for (size_t i = 0; i < client.ChildCount(); ++i)
        if (client.Child(i).Name() == "file")
            state.ClientFiles.push_back(TOVFile::CreateFromXml(client.Child(i)));
}

void ReadShortcuts(const TWFXMLNode& shortcuts, TPatchState& state) {
    for (size_t i = 0; i < shortcuts.ChildCount(); ++i)
        if (shortcuts.Child(i).Name() == "add")
            state.Shortcuts.push_back(shortcuts.Child(i).Text());
}

} // namespace

TPatchState ReadPatchDocument(std::string text) {
    const std::unique_ptr<TWFXMLDoc> document = TWFXMLDoc::CreateFromText(std::move(text));
    const TWFXMLNode& root = document->Root();
    // The document model builds a tree from anything; a damaged or foreign payload would
    // otherwise read as a patch with nothing to do that "finishes" without error.
    if (root.Name() != kPatchRootElement)
        throw Exception("The patch is damaged or is not an Orvento patch: its document has no "
                        "orvento element.");
    // A document cut short still builds a tree, and would install truncated files and drop
    // whatever came after the cut; plain document files carry no checksum to tell.
    if (document->EndsInsideCData())
        throw Exception("The patch document is incomplete: it ends inside a CDATA section, so "
                        "it was cut short. Nothing was installed.");
    if (!document->RootClosed())
        throw Exception("The patch document is incomplete: its orvento element is not closed, so "
                        "it was cut short. Nothing was installed.");

    TPatchState state;
    const TWFXMLNodeList folders = root.FindNodes("template_folders");
    if (folders.Count() > 0)
        state.TemplateFoldersXml = folders.Item(0).AsXML();

    state.ShowReadme = ReadBooleanText(root.Attribute("showreadme"));
    state.UpdateOvdata = ReadBooleanText(root.Attribute("updateovdata"));
    state.UpdateScripts = ReadBooleanText(root.Attribute("updatescripts"));
    state.UpdateTemplates = ReadBooleanText(root.Attribute("updatetemplates"));
    state.UpdateClient = ReadBooleanText(root.Attribute("updateclient"));

    for (size_t i = 0; i < root.ChildCount(); ++i) {
        const TWFXMLNode& child = root.Child(i);
        const std::string& name = child.Name();
        if (name == "readme")
            state.ReadmeText = child.Text();
        else if (name == "scripts")
            state.PatchScripts = TOVScripts::CreateFromXml(child);
        else if (name == "scriptlib")
            state.PatchScriptLib = TOVScriptLib::CreateFromXml(child);
        else if (name == "ovdata")
            ReadOvdata(child, state);
        else if (name == "client")
            ReadClient(child, state);
        else if (name == "shortcuts")
            ReadShortcuts(child, state);
    }
    return state;
}

} // namespace zz
