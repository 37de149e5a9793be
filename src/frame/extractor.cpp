#include "frame/extractor.h"

#include "frame/payload.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <filesystem>

namespace zz {

std::string CrLfLines(std::string_view document) {
    std::string text;
    text.reserve(document.size() + document.size() / 32 + 2);
    size_t position = 0;
    while (position < document.size()) {
        const size_t end = document.find_first_of("\r\n", position);
        const size_t lineEnd = end == std::string_view::npos ? document.size() : end;
        text.append(document.substr(position, lineEnd - position));
        text.append("\r\n");
        position = lineEnd;
        if (position < document.size() && document[position] == '\r')
            ++position;
        if (position < document.size() && document[position] == '\n')
            ++position;
    }
    return text;
}

void ExtractPayload(const std::string& source, const std::string& output) {
    if (source.empty())
        throw Exception("You must specify the file to extract xml from");
    if (output.empty())
        throw Exception("You must specify an output file with -o");
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(OsPath(source), ignored))
        throw Exception(Format("\"%s\" does not exist", source.c_str()));
    const std::string document = ReadExecutablePayload(source);
    try {
        WriteWholeFile(output, CrLfLines(document));
    } catch (const Exception&) {
        throw Exception(Format("Cannot create file %s", output.c_str()));
    }
}

int RunExtractor(const CommandLine& commandLine, const ShowErrorFunction& showError) {
    try {
        ExtractPayload(commandLine.SwitchValue("extractxml"), commandLine.SwitchValue("o"));
        return 0;
    } catch (const std::exception& error) {
        showError(error.what());
        return 1;
    }
}

} // namespace zz
