#pragma once

#include <string>

// What the installer wizard decides itself, apart from its window: where its two buttons go
// and what the answer on the insert_template page does.
namespace zz {

class TInstallerEngine;
class TemplatesTreeController;

// The gap between the centred Cancel button and the Next button to its right.
inline constexpr int kNextButtonGap = 5;

struct ButtonPlacement {
    int cancelLeft = 0;
    int nextLeft = 0;
};

// Cancel centred in the window (each half truncated), Next 5 pixels to its right.
ButtonPlacement ArrangeButtons(int windowWidth, int cancelWidth);

// The radio button chosen on the insert_template page.
enum class InsertChoice { None, ExistingFolder, NewFolder };

// Next on the insert_template page: checks the choice, puts the engine's PromptTemplate where
// the user said (the tree's placement replaces DestFolders, or a new folder takes it) and
// releases the waiting worker. Throws the page's messages; nothing changes then.
void AnswerInsertTemplate(TInstallerEngine& engine, InsertChoice choice,
                          const std::string& newFolderName, const TemplatesTreeController& tree);

} // namespace zz
