#include "frame/extractor.h"

#include "frame/payload.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/streams.h"
#include "platform/text.h"

#include <filesystem>
#include <random>

namespace zz {

namespace {

// Writes bytes to a temporary file beside path and renames it over path, so that a failure
// never leaves a half-written or emptied output file.
void WriteFileWhole(const std::string& path, std::string_view bytes) {
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::random_device random;
    const std::string tempPath = path.substr(0, nameStart) + "." + path.substr(nameStart) +
                                 Format(".%08x.tmp", unsigned(random()));
    bool created = false;
    try {
        FileStream file(tempPath, FileStream::Mode::Create);
        created = true;
        file.Write(bytes.data(), bytes.size());
    } catch (const Exception&) {
        std::error_code ignored;
        if (created)
            std::filesystem::remove(OsPath(tempPath), ignored);
        throw Exception(Format("Cannot create file %s", path.c_str()));
    }
    std::error_code error;
    std::filesystem::rename(OsPath(tempPath), OsPath(path), error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(OsPath(tempPath), ignored);
        throw Exception(Format("Cannot create file %s", path.c_str()));
    }
}

} // namespace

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
    WriteFileWhole(output, CrLfLines(document));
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
