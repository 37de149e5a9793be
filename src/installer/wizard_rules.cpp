#include "installer/wizard_rules.h"

#include "installer/installer_engine.h"
#include "installer/templates_tree_controller.h"
#include "platform/error.h"
#include "platform/text.h"

#include <exception>
#include <optional>

namespace zz {

ButtonPlacement ArrangeButtons(int windowWidth, int cancelWidth) {
    ButtonPlacement placement;
    placement.cancelLeft = windowWidth / 2 - cancelWidth / 2;
    placement.nextLeft = placement.cancelLeft + cancelWidth + kNextButtonGap;
    return placement;
}

namespace {

void PlaceInTreeFolders(TInstallerEngine& engine, const TemplatesTreeController& tree) {
    tree.CheckTemplateMoved();
    if (tree.Folders() == nullptr)
        throw Exception("An error occurred while setting the templates");
    // Read back through the document form: the tree's copy stays the tree's.
    const std::string xml = tree.Folders()->GetXml(true, "", "");
    engine.SetDestFolders(TOVTemplateFolders::CreateFromXml(xml, engine.GetDialogs()));
}

void PlaceInNewFolder(TInstallerEngine& engine, const std::string& name) {
    if (name.empty())
        throw Exception("You must specify a name for the new folder");
    TOVTemplateFolders* dest = engine.DestFolders();
    TOVTemplate* item = engine.PromptTemplate();
    if (dest == nullptr || item == nullptr)
        throw Exception("An error occurred while setting the templates");
    if (dest->FindFolderByName(name) != nullptr)
        throw Exception(Format("There is already a folder called %s", name.c_str()));
    TOVTemplateFolder& folder = dest->AddFolder(name, false);
    try {
        // Checked as a name inside the folder, so that a refused name leaves nothing behind.
        folder.CopyTemplate(*item, std::nullopt, false);
    } catch (const std::exception&) {
        // A folder made for a template it could not take would block the next try's name.
        dest->DeleteFolder(folder);
        throw;
    }
}

} // namespace

void AnswerInsertTemplate(TInstallerEngine& engine, InsertChoice choice,
                          const std::string& newFolderName, const TemplatesTreeController& tree) {
    switch (choice) {
    case InsertChoice::None:
        throw Exception("You must specify where you wish to put the template");
    case InsertChoice::ExistingFolder:
        PlaceInTreeFolders(engine, tree);
        break;
    case InsertChoice::NewFolder:
        PlaceInNewFolder(engine, newFolderName);
        break;
    }
    engine.Answer().Set();
}

} // namespace zz
