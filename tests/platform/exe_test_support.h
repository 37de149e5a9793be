#pragma once

// Helpers shared by the executable-resource tests: fixture paths, zlib and external tools.

#include "../support/temp_dir.h"
#include "platform/byte_reader.h"
#include "platform/exe_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/wait.h>
#include <zlib.h>

namespace zz::testing {

// The whole data of a resource, read through the stream the resource layer hands out.
inline std::string ReadResource(const std::string& path, const ResourceName& type,
                                const ResourceName& name) {
    std::unique_ptr<Stream> stream = OpenResource(path, type, name);
    return ReadRest(*stream);
}

inline std::string Fixture(const std::string& name) {
    return std::string(ZIZODUZ_FIXTURES) + "/exe_resources/" + name;
}

inline std::string SourceRoot() {
    return std::string(ZIZODUZ_FIXTURES) + "/../..";
}

inline std::string Compress(const std::string& text) {
    if (text.empty())
        return {};
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9);
    out.resize(size);
    return out;
}

inline std::string Inflate(const std::string& data) {
    if (data.empty())
        return {};
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    std::string out;
    char buffer[4096];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    EXPECT_EQ(result, Z_STREAM_END) << "payload is not one complete zlib stream";
    return out;
}

// Exit status of a shell command (its output is discarded unless redirected), -1 on failure.
inline int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Standard output of a shell command.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The first of the named programs found on PATH, or an empty string.
inline std::string FindTool(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (Run(std::string("command -v ") + name + " >/dev/null 2>&1") == 0)
            return name;
    return {};
}

// A change made to a copy of an executable's bytes, to see how the damage is reported.
using Damage = std::function<void(std::string&)>;

// Cuts the bytes to size.
inline Damage Cut(size_t size) {
    return [=](std::string& bytes) { bytes.resize(size); };
}
// Puts a little-endian value at an offset.
inline Damage Put8(size_t at, uint8_t value) {
    return [=](std::string& bytes) { bytes[at] = char(value); };
}
inline Damage Put16(size_t at, uint16_t value) {
    return [=](std::string& bytes) { PutU16(bytes, at, value); };
}
inline Damage Put32(size_t at, uint32_t value) {
    return [=](std::string& bytes) { PutU32(bytes, at, value); };
}
inline Damage Put64(size_t at, uint64_t value) {
    return [=](std::string& bytes) { PutU64(bytes, at, value); };
}

inline std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

} // namespace zz::testing
