#include "platform/error.h"
#include "platform/paths.h"
#include "platform/streams.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zz {

size_t StringStream::Read(void* buffer, size_t count) {
    const size_t available = position_ < data_.size() ? data_.size() - position_ : 0;
    const size_t n = std::min(count, available);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

void StringStream::Write(const void* buffer, size_t count) {
    if (position_ > data_.size())
        data_.resize(position_);
    const size_t overlap = std::min(count, data_.size() - position_);
    data_.replace(position_, overlap, static_cast<const char*>(buffer), count);
    position_ += count;
}

void StringStream::Seek(uint64_t position) {
    position_ = size_t(position);
}

size_t MemoryReadStream::Read(void* buffer, size_t count) {
    const size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const size_t n = std::min(count, available);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void MemoryReadStream::Write(const void*, size_t) {
    throw Exception("Stream write error");
}

void MemoryReadStream::Seek(uint64_t position) {
    position_ = size_t(position);
}

FileStream::FileStream(const std::string& path, Mode mode) : path_(path) {
    const std::string osPath = OsPath(path);
    if (mode == Mode::Read)
        fd_ = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    else
        fd_ = ::open(osPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw Exception(Format(mode == Mode::Read ? "Cannot open file %s" : "Cannot create file %s",
                               path.c_str()));
}

FileStream::~FileStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

size_t FileStream::Read(void* buffer, size_t count) {
    size_t total = 0;
    while (total < count) {
        const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Exception(
                Format("Stream read error on %s : %s", path_.c_str(), std::strerror(errno)));
        if (n == 0)
            break;
        total += size_t(n);
    }
    return total;
}

void FileStream::Write(const void* buffer, size_t count) {
    size_t total = 0;
    while (total < count) {
        const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Exception(
                Format("Stream write error on %s : %s", path_.c_str(), std::strerror(errno)));
        total += size_t(n);
    }
}

uint64_t FileStream::Position() const {
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    return position < 0 ? 0 : uint64_t(position);
}

void FileStream::Seek(uint64_t position) {
    if (::lseek(fd_, off_t(position), SEEK_SET) < 0)
        throw Exception(
            Format("Stream seek error on %s : %s", path_.c_str(), std::strerror(errno)));
}

uint64_t FileStream::Size() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? uint64_t(info.st_size) : 0;
}

SubStream::SubStream(std::unique_ptr<Stream> base, uint64_t offset, uint64_t length)
    : base_(std::move(base)), offset_(offset), length_(length) {}

size_t SubStream::Read(void* buffer, size_t count) {
    if (position_ >= length_)
        return 0;
    const size_t n = size_t(std::min<uint64_t>(count, length_ - position_));
    base_->Seek(offset_ + position_);
    const size_t got = base_->Read(buffer, n);
    position_ += got;
    return got;
}

void SubStream::Write(const void*, size_t) {
    throw Exception("Stream write error");
}

void SubStream::Seek(uint64_t position) {
    position_ = position;
}

std::string ReadRest(Stream& stream) {
    std::string result;
    const uint64_t size = stream.Size();
    const uint64_t position = stream.Position();
    if (size > position)
        result.reserve(size_t(size - position));
    char buffer[65536];
    while (const size_t n = stream.Read(buffer, sizeof buffer))
        result.append(buffer, n);
    return result;
}

} // namespace zz
