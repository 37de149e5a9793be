#pragma once

#include "model/template_folders.h"

#include <string>

namespace zz::testing {

// "Folder:a,b|Folder:c" for the folders and their templates' names in display order; with
// texts, each name is followed by "=" and the template's text.
inline std::string TemplateLayout(const TOVTemplateFolders& folders, bool withTexts) {
    std::string layout;
    for (const auto& folder : folders.Folders()) {
        if (!layout.empty())
            layout += "|";
        layout += folder->Name + ":";
        bool first = true;
        for (const auto& item : folder->Templates()) {
            layout += (first ? "" : ",") + item->Name;
            if (withTexts)
                layout += "=" + item->GetData();
            first = false;
        }
    }
    return layout;
}

} // namespace zz::testing
