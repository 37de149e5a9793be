#include "installer/run_preview.h"

#include "model/managed_file.h"
#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {

std::string FileWritePreview(std::string_view verb, const TWFFile& file, bool targetExists) {
    const std::string path = file.GetFullPath();
    // The write would be refused a planted link: the preview says so as the run would.
    CheckLinksOnPath(path);
    if (!OverwriteAllows(file.GetOverwrite(), targetExists))
        return Format("Would skip %s (written %s)", path.c_str(),
                      file.GetOverwriteDescription().c_str());
    return Format("%.*s %s (%s)", int(verb.size()), verb.data(), path.c_str(),
                  targetExists ? "replaces the file there" : "new file");
}

std::string FileWritePreview(std::string_view verb, const TWFFile& file) {
    return FileWritePreview(verb, file, FileExists(file.GetFullPath()));
}

std::vector<std::string> IniMergePreview(const std::string& target, bool fileExists,
                                         const TIniMerge& merge) {
    CheckLinksOnPath(target);
    const bool changes = std::any_of(merge.Keys.begin(), merge.Keys.end(),
                                     [](const TIniKeyUpdate& key) { return key.Changes(); });
    std::vector<std::string> lines;
    if (!fileExists)
        lines.push_back("Would create " + target);
    else if (changes)
        lines.push_back("Would update " + target);
    else
        lines.push_back("Would leave " + target + " unchanged");
    for (const TIniKeyUpdate& key : merge.Keys) {
        const std::string name = "  [" + key.Change.Section + "] " + key.Change.Key + " : ";
        const std::string before = key.OldValue ? "\"" + *key.OldValue + "\"" : "(not set)";
        if (key.Changes())
            lines.push_back(name + before + " -> \"" + key.NewValue + "\"");
        else
            lines.push_back(name + before + " (unchanged)");
    }
    return lines;
}

} // namespace zz
