#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Reads the case lists of tests/fixtures/winapi_corpus: one operation per line, fields separated
// by tabs, with \\ \t \r \n and \xHH escaping bytes inside a field.
namespace zz::testing {

struct CorpusLine {
    int number = 0;
    std::vector<std::string> fields;

    const std::string& Field(size_t index) const {
        static const std::string empty;
        return index < fields.size() ? fields[index] : empty;
    }
};

inline std::string UnescapeCorpusField(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char code = text[++i];
        if (code == 't')
            out += '\t';
        else if (code == 'r')
            out += '\r';
        else if (code == 'n')
            out += '\n';
        else if (code == 'x' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += code;
    }
    return out;
}

// The lines that hold an operation; comments and blank lines are left out.
inline std::vector<CorpusLine> ReadCorpus(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<CorpusLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        CorpusLine line;
        line.number = number;
        std::stringstream fields(text);
        std::string field;
        while (std::getline(fields, field, '\t'))
            line.fields.push_back(UnescapeCorpusField(field));
        if (text.back() == '\t')
            line.fields.emplace_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// The expected result of lines[index]: a following "windows" line overrides the reference's.
inline std::string ExpectedResult(const std::vector<CorpusLine>& lines, size_t index,
                                  size_t resultField) {
    if (index + 1 < lines.size() && lines[index + 1].Field(0) == "windows")
        return lines[index + 1].Field(1);
    return lines[index].Field(resultField);
}

} // namespace zz::testing
