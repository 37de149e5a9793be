#include "frame/extractor.h"

#include "frame/payload.h"
#include "frame/zlib_streams.h"
#include "platform/error.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <filesystem>
#include <memory>

namespace zz {

namespace {

// The document as it comes, passed on as text lines ending in CR LF. The line breaks of a
// whole document are found piece by piece: a CR that ends one piece may pair with the LF
// that starts the next.
class CrLfLineStream : public Stream {
public:
    CrLfLineStream(Stream& output, std::string outputName)
        : output_(output), outputName_(std::move(outputName)) {}

    size_t Read(void*, size_t) override { return 0; }
    void Write(const void* buffer, size_t count) override {
        std::string_view piece(static_cast<const char*>(buffer), count);
        written_ += count;
        while (!piece.empty()) {
            if (afterCr_ && piece.front() == '\n')
                piece.remove_prefix(1);
            afterCr_ = false;
            const size_t end = piece.find_first_of("\r\n");
            const size_t lineEnd = end == std::string_view::npos ? piece.size() : end;
            Put(piece.substr(0, lineEnd));
            lineOpen_ = lineOpen_ || lineEnd > 0;
            if (lineEnd == piece.size())
                break;
            Put("\r\n");
            lineOpen_ = false;
            afterCr_ = piece[lineEnd] == '\r';
            piece.remove_prefix(lineEnd + 1);
        }
        Flush(kBufferSize);
    }
    uint64_t Position() const override { return written_; }
    void Seek(uint64_t) override {}
    uint64_t Size() const override { return written_; }

    // Ends the last line when the document does not.
    void Finish() {
        if (lineOpen_)
            Put("\r\n");
        lineOpen_ = false;
        Flush(1);
    }

private:
    static constexpr size_t kBufferSize = 256 * 1024;

    void Put(std::string_view text) { buffer_.append(text); }
    void Flush(size_t atLeast) {
        if (buffer_.size() < atLeast)
            return;
        try {
            output_.Write(buffer_.data(), buffer_.size());
        } catch (const Exception&) {
            // A full disk or a closed pipe is the output's fault, told as the output's error.
            throw Exception(Format("Cannot create file %s", outputName_.c_str()));
        }
        buffer_.clear();
    }

    Stream& output_;
    std::string outputName_;
    std::string buffer_;
    uint64_t written_ = 0;
    bool afterCr_ = false;
    bool lineOpen_ = false;
};

} // namespace

std::string CrLfLines(std::string_view document) {
    StringStream text;
    CrLfLineStream lines(text, "");
    lines.Write(document.data(), document.size());
    lines.Finish();
    return text.TakeData();
}

void ExtractPayload(const std::string& source, const std::string& output) {
    if (source.empty())
        throw Exception("You must specify the file to extract xml from");
    if (output.empty())
        throw Exception("You must specify an output file with -o");
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(OsPath(source), ignored))
        throw Exception(Format("\"%s\" does not exist", source.c_str()));
    const bool toStandardOutput = output == kStandardOutputName;
    // Replacing the patch while it is read would destroy the document it carries.
    if (!toStandardOutput && IsSameFile(source, output))
        throw Exception(Format("Cannot create file %s : it is the patch the document is read from",
                               output.c_str()));

    // The document streams from the payload to the output: memory does not grow with it.
    const std::unique_ptr<Stream> payload = OpenExecutablePayload(source);
    std::unique_ptr<OutputFileStream> file;
    try {
        file = toStandardOutput ? OutputFileStream::StandardOutput()
                                : std::make_unique<OutputFileStream>(output);
    } catch (const Exception&) {
        throw Exception(Format("Cannot create file %s", output.c_str()));
    }
    CrLfLineStream lines(*file, output);
    DecompressStream(*payload, lines);
    lines.Finish();
    try {
        file->Commit();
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
