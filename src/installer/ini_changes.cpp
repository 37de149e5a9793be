#include "installer/ini_changes.h"

#include "platform/error.h"
#include "platform/profile.h"
#include "platform/text.h"

#include <unordered_map>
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
    // The value of a key is the one of the first section of that name that has it, and in it
    // the first line naming it: indexed once, as one lookup per key would be quadratic.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string_view>> values;
    for (const Section& section : sections) {
        auto& keys = values[AsciiLowerCase(section.name)];
        for (std::string_view line : section.lines)
            keys.try_emplace(AsciiLowerCase(KeyOf(line)), ValueOf(line));
    }
    std::vector<TIniChange> changes;
    for (const Section& section : sections) {
        const auto& keys = values.at(AsciiLowerCase(section.name));
        for (std::string_view line : section.lines) {
            const std::string_view key = KeyOf(line);
            if (!key.empty())
                changes.push_back(
                    {section.name, std::string(key), std::string(keys.at(AsciiLowerCase(key)))});
        }
    }
    return changes;
}

TIniMerge MergeIniText(std::string text, const std::vector<TIniChange>& changes,
                       const std::string& path) {
    ProfileEditor editor(std::move(text));
    TIniMerge merge;
    for (const TIniChange& change : changes) {
        TIniKeyUpdate update{change, editor.Find(change.Section, change.Key), {}};
        if (!editor.Write(change.Section, change.Key, change.Value))
            throw Exception(Format("Unable to write to %s", path.c_str()));
        update.NewValue = editor.Find(change.Section, change.Key).value_or(std::string());
        merge.Keys.push_back(std::move(update));
    }
    merge.Text = editor.Text();
    return merge;
}

} // namespace zz
