#include "installer/ini_changes.h"

#include "platform/error.h"
#include "platform/profile.h"
#include "platform/text.h"

#include <utility>

namespace zz {

namespace {

struct Section {
    std::string name;
    std::vector<std::string_view> lines;
};

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::string_view KeyOf(std::string_view line) {
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
}

std::string_view ValueOf(std::string_view line) {
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
}

// The value of key in the sections named name: the first section that has the key, and in it
// the first line that names it.
std::string_view LookUp(const std::vector<Section>& sections, std::string_view name,
                        std::string_view key) {
    for (const Section& section : sections) {
        if (!SameText(section.name, name))
            continue;
        for (std::string_view line : section.lines)
            if (SameText(KeyOf(line), key))
                return ValueOf(line);
    }
    return {};
}

} // namespace

std::vector<TIniChange> ParseIniChanges(std::string_view text) {
    std::vector<Section> sections;
    for (std::string_view line : SplitLines(text)) {
        if (line.empty() || line.front() == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
        else if (!sections.empty())
            sections.back().lines.push_back(line);
    }
    std::vector<TIniChange> changes;
    for (const Section& section : sections)
        for (std::string_view line : section.lines) {
            const std::string_view key = KeyOf(line);
            if (!key.empty())
                changes.push_back({section.name, std::string(key),
                                   std::string(LookUp(sections, section.name, key))});
        }
    return changes;
}

TIniMerge MergeIniText(std::string text, const std::vector<TIniChange>& changes,
                       const std::string& path) {
    TIniMerge merge;
    merge.Text = std::move(text);
    for (const TIniChange& change : changes) {
        TIniKeyUpdate update{change, FindProfileText(merge.Text, change.Section, change.Key), {}};
        std::optional<std::string> updated =
            WriteProfileText(merge.Text, change.Section, change.Key, change.Value);
        if (!updated)
            throw Exception(Format("Unable to write to %s", path.c_str()));
        merge.Text = std::move(*updated);
        update.NewValue = ReadProfileText(merge.Text, change.Section, change.Key, "");
        merge.Keys.push_back(std::move(update));
    }
    return merge;
}

} // namespace zz
