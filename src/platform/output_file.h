#pragma once

#include "platform/streams.h"

#include <memory>
#include <string>
#include <string_view>

// An output written from start to end, as the extractor writes its document.
namespace zz {

// A regular file (or a new one) is written to a temporary file beside it and renamed over it
// by Commit, so a failure leaves the old file untouched; anything else that exists at the
// path (a device, a FIFO, a terminal, a link to one) is opened and written in place, never
// replaced by a regular file. Write-only; errors throw "Cannot write file %s : %s".
class OutputFileStream : public Stream {
public:
    explicit OutputFileStream(const std::string& path);
    // Removes the temporary file when Commit did not run.
    ~OutputFileStream() override;
    OutputFileStream(const OutputFileStream&) = delete;
    OutputFileStream& operator=(const OutputFileStream&) = delete;

    // Standard output, written in place and left open.
    static std::unique_ptr<OutputFileStream> StandardOutput();

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return written_; }
    void Seek(uint64_t position) override;
    uint64_t Size() const override { return written_; }

    // Finishes the output: the temporary file replaces the target.
    void Commit();

private:
    OutputFileStream() = default;
    [[noreturn]] void Fail(int error);

    std::string path_;
    // The file the temporary one replaces, and the temporary file; empty when written in
    // place.
    std::string osTarget_;
    std::string tempPath_;
    int fd_ = -1;
    bool ownsDescriptor_ = true;
    bool replacing_ = false;
    uint64_t written_ = 0;
};

// True when both paths name the same existing file, links followed.
bool IsSameFile(std::string_view first, std::string_view second);

} // namespace zz
