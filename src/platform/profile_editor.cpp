#include "platform/profile.h"

#include "platform/profile_lines.h"
#include "platform/text.h"

namespace zz {

using namespace profile_lines;

// One line: its content and line break, and what it means.
struct ProfileEditor::EditLine {
    // Written lines hold their own content; the others refer to the text.
    std::string owned;
    std::string_view content;
    std::string_view lineBreak;
    LineMeaning meaning;

    void Set(std::string text) {
        owned = std::move(text);
        content = owned;
        meaning = Classify(content);
    }
};

// The first copy of a section: where a new key goes, and its keys (the first of each name).
struct ProfileEditor::Section {
    LineIter lastNonBlank;
    std::unordered_map<std::string, LineIter> keys;
};

ProfileEditor::ProfileEditor(std::string text) : original_(std::move(text)) {
    if (IsUtf16Profile(original_)) {
        utf16_ = true;
        text_ = Utf16ProfileToUtf8(original_, writable_);
    } else {
        text_ = original_;
    }
    // A byte-order mark (in a UTF-16 file, a second one) is no part of the first line.
    if (std::string_view(text_).starts_with(kUtf8Bom))
        bodyBegin_ = kUtf8Bom.size();
    Index();
}

ProfileEditor::~ProfileEditor() = default;

// Splits the text into lines (CR LF, LF and CR each end one) and indexes the first copy of
// every section.
void ProfileEditor::Index() {
    const std::string_view text = text_;
    Section* current = nullptr;
    for (size_t position = bodyBegin_; position < text.size();) {
        size_t end = text.find_first_of("\r\n", position);
        if (end == std::string_view::npos)
            end = text.size();
        size_t next = end;
        if (next < text.size())
            next +=
                (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
        EditLine& line = lines_.emplace_back();
        line.content = text.substr(position, end - position);
        line.lineBreak = text.substr(end, next - end);
        line.meaning = Classify(line.content);
        position = next;
        const LineIter at = std::prev(lines_.end());
        if (line.meaning.kind == LineKind::Section) {
            auto [entry, added] = sections_.try_emplace(AsciiLowerCase(line.meaning.name));
            current = added ? (entry->second = std::make_unique<Section>()).get() : nullptr;
            if (current)
                current->lastNonBlank = at;
            continue;
        }
        if (!current)
            continue;
        if (line.meaning.kind != LineKind::Blank)
            current->lastNonBlank = at;
        if (line.meaning.kind == LineKind::Key)
            current->keys.try_emplace(AsciiLowerCase(line.meaning.name), at);
    }
}

ProfileEditor::LineIter ProfileEditor::Insert(LineIter before, std::string content) {
    const LineIter at = lines_.emplace(before);
    at->Set(std::move(content));
    at->lineBreak = kNewLine;
    return at;
}

const ProfileEditor::Section* ProfileEditor::FindSection(std::string_view name) const {
    const auto at = sections_.find(AsciiLowerCase(name));
    return at == sections_.end() ? nullptr : at->second.get();
}

std::optional<std::string> ProfileEditor::Find(std::string_view section,
                                               std::string_view key) const {
    const std::string sectionText = utf16_ ? Cp1252ToUtf8(section) : std::string(section);
    const std::string keyText = utf16_ ? Cp1252ToUtf8(key) : std::string(key);
    const Section* found = FindSection(TrimBlanks(sectionText));
    if (!found)
        return std::nullopt;
    const auto line = found->keys.find(AsciiLowerCase(TrimBlanks(keyText)));
    if (line == found->keys.end())
        return std::nullopt;
    const std::string value = ReadValue(line->second->meaning.value);
    return utf16_ ? Utf8ToCp1252(value) : value;
}

bool ProfileEditor::Write(std::string_view sectionName, std::string_view keyName,
                          std::string_view valueText) {
    const std::string sectionText = utf16_ ? Cp1252ToUtf8(sectionName) : std::string(sectionName);
    const std::string keyText = utf16_ ? Cp1252ToUtf8(keyName) : std::string(keyName);
    const std::string value = utf16_ ? Cp1252ToUtf8(valueText) : std::string(valueText);
    const std::string_view section = TrimBlanks(sectionText);
    const std::string_view key = TrimBlanks(keyText);
    if (!writable_ || IsUnwritableEntry(section, key, value))
        return false;

    const auto entry = sections_.find(AsciiLowerCase(section));
    if (entry != sections_.end()) {
        Section& found = *entry->second;
        const auto keyLine = found.keys.find(AsciiLowerCase(key));
        if (keyLine != found.keys.end()) {
            EditLine& line = *keyLine->second;
            if (!WriteChangesNothing(line.meaning.value, value))
                line.Set(std::string(line.meaning.name) + "=" + value);
            return true;
        }
        // the section's last line ends the file without a break
        if (found.lastNonBlank->lineBreak.empty())
            found.lastNonBlank->lineBreak = kNewLine;
        const LineIter added =
            Insert(std::next(found.lastNonBlank), std::string(key) + "=" + value);
        found.lastNonBlank = added;
        if (added->meaning.kind == LineKind::Key)
            found.keys.try_emplace(AsciiLowerCase(added->meaning.name), added);
        return true;
    }
    if (!lines_.empty() && lines_.back().lineBreak.empty())
        lines_.back().lineBreak = kNewLine;
    auto created = std::make_unique<Section>();
    Insert(lines_.end(), "[" + std::string(section) + "]");
    const LineIter added = Insert(lines_.end(), std::string(key) + "=" + value);
    created->lastNonBlank = added;
    if (added->meaning.kind == LineKind::Key)
        created->keys.try_emplace(AsciiLowerCase(added->meaning.name), added);
    sections_.emplace(AsciiLowerCase(section), std::move(created));
    return true;
}

std::string ProfileEditor::Text() const {
    std::string text;
    text.reserve(text_.size());
    text.append(text_, 0, bodyBegin_);
    for (const EditLine& line : lines_)
        text.append(line.content).append(line.lineBreak);
    if (!utf16_)
        return text;
    // An unchanged file keeps its bytes even where the UTF-8 form could not hold them.
    return text == text_ ? original_ : Utf8ToUtf16Profile(text);
}

} // namespace zz
