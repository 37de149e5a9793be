#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// Byte streams with a position, as the payload and resource code use them.
namespace zz {

class Stream {
public:
    virtual ~Stream() = default;
    // Reads up to count bytes at the position; returns how many were read (0 at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes all count bytes at the position or throws.
    virtual void Write(const void* buffer, size_t count) = 0;
    virtual uint64_t Position() const = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Size() const = 0;
};

// A growable in-memory stream over a string (the Delphi string stream and memory stream).
class StringStream : public Stream {
public:
    StringStream() = default;
    explicit StringStream(std::string data) : data_(std::move(data)) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return position_; }
    void Seek(uint64_t position) override;
    uint64_t Size() const override { return data_.size(); }

    const std::string& Data() const { return data_; }
    std::string TakeData() {
        position_ = 0;
        return std::move(data_);
    }

private:
    std::string data_;
    size_t position_ = 0;
};

// A read-only stream over bytes owned by someone else.
class MemoryReadStream : public Stream {
public:
    explicit MemoryReadStream(std::string_view bytes) : bytes_(bytes) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return position_; }
    void Seek(uint64_t position) override;
    uint64_t Size() const override { return bytes_.size(); }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

// A file opened for reading, or created (truncated) for writing. Paths are Windows-1252
// text; the file layer maps them to the OS.
class FileStream : public Stream {
public:
    enum class Mode { Read, Create };
    // Throws "Cannot open file %s" / "Cannot create file %s".
    FileStream(const std::string& path, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override;
    void Seek(uint64_t position) override;
    uint64_t Size() const override;

private:
    std::string path_;
    int fd_ = -1;
};

// A read-only window [offset, offset + length) of another stream, positioned from 0.
class SubStream : public Stream {
public:
    SubStream(std::unique_ptr<Stream> base, uint64_t offset, uint64_t length);

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return position_; }
    void Seek(uint64_t position) override;
    uint64_t Size() const override { return length_; }

private:
    std::unique_ptr<Stream> base_;
    uint64_t offset_;
    uint64_t length_;
    uint64_t position_ = 0;
};

// Reads the rest of a stream into a string.
std::string ReadRest(Stream& stream);

} // namespace zz
