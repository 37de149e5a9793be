#include "installer/patch_state.h"

#include "frame/payload.h"
#include "frame/xml_document.h"
#include "model/boolean_text.h"
#include "platform/error.h"
#include "platform/memory.h"

#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace zz {

namespace {

// The document is read front to back, once: the character data of an element already taken
// (decoded file data, copied texts) is given back to the system at once, so a document of
// encoded files is never held beside all of its decoded files. The document is dropped when
// reading ends; nothing reads the element again.
// source is the document's text: other character data lives in allocations of its own and
// is left alone.
void DiscardReadText(const TWFXMLNode& element, std::string_view source) {
    const auto inSource = [&](std::string_view data) {
        return std::less_equal<>()(source.data(), data.data()) &&
               std::less_equal<>()(data.data() + data.size(), source.data() + source.size());
    };
    const char* first = nullptr;
    const char* last = nullptr;
    std::vector<const TWFXMLNode*> pending{&element};
    while (!pending.empty()) {
        const TWFXMLNode* node = pending.back();
        pending.pop_back();
        if (node->IsCharacterData()) {
            const std::string_view data = static_cast<const TWFXMLCNode*>(node)->Data();
            if (!data.empty() && inSource(data)) {
                if (!first || data.data() < first)
                    first = data.data();
                if (!last || data.data() + data.size() > last)
                    last = data.data() + data.size();
            }
        }
        pending.insert(pending.end(), node->Children().begin(), node->Children().end());
    }
    if (first)
        DiscardMemoryPages(const_cast<char*>(first), size_t(last - first));
}

void ReadOvdata(const TWFXMLNode& ovdata, TPatchState& state) {
    for (size_t i = 0; i < ovdata.ChildCount(); ++i)
        if (ovdata.Child(i).Name() == "ovmainini")
            state.IniChanges = ovdata.Child(i).Text();
}

void ReadClient(const TWFXMLNode& client, TPatchState& state, std::string_view source) {
    for (size_t i = 0; i < client.ChildCount(); ++i)
        if (client.Child(i).Name() == "file") {
            state.ClientFiles.push_back(TOVFile::CreateFromXml(client.Child(i)));
            DiscardReadText(client.Child(i), source);
        }
}

void ReadShortcuts(const TWFXMLNode& shortcuts, TPatchState& state) {
    for (size_t i = 0; i < shortcuts.ChildCount(); ++i)
        if (shortcuts.Child(i).Name() == "add")
            state.Shortcuts.push_back(shortcuts.Child(i).Text());
}

// Every name the run would write is judged before the first write: a refused companion file
// must not turn up after its script was written.
void CheckNames(const TPatchState& state) {
    std::vector<const TWFFile*> files;
    // Scripts and the library are written only by a patch that updates scripts.
    if (state.UpdateScripts && state.PatchScripts)
        for (const auto& script : state.PatchScripts->Scripts()) {
            files.push_back(script.get());
            for (const auto& file : script->Templates())
                files.push_back(file.get());
            for (const auto& file : script->DataFiles())
                files.push_back(file.get());
        }
    if (state.UpdateScripts && state.PatchScriptLib)
        for (const auto& file : state.PatchScriptLib->Files())
            files.push_back(file.get());
    for (const auto& file : state.ClientFiles)
        files.push_back(file.get());
    for (const TWFFile* file : files) {
        const std::string fault = file->NameFault();
        if (!fault.empty())
            throw Exception("The patch is refused: " + fault + ".");
    }
}

TPatchState ReadDocument(std::string text) {
    // The document takes the text's buffer over: its CDATA sections are views into it.
    const std::string_view source(text.data(), text.size());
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
            ReadClient(child, state, source);
        else if (name == "shortcuts")
            ReadShortcuts(child, state);
        DiscardReadText(child, source);
    }
    CheckNames(state);
    return state;
}

} // namespace

TPatchState ReadPatchDocument(std::string text) {
    const uint64_t size = text.size();
    try {
        return ReadDocument(std::move(text));
    } catch (const std::bad_alloc&) {
        // The tree and the decoded files did not fit: said as such, not as "std::bad_alloc".
        RaiseDocumentTooLarge(size, DocumentMemoryLimit());
    }
}

} // namespace zz
