#pragma once

#include "../support/temp_dir.h"
#include "frame/payload.h"
#include "frame/zlib_streams.h"
#include "platform/exe_resources.h"
#include "platform/streams.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zz::frame_test {

// A small executable of the system to carry payloads in tests.
inline std::string SystemExecutable() {
    for (const char* path : {"/usr/bin/true", "/bin/true"})
        if (std::filesystem::is_regular_file(path))
            return path;
    return {};
}

// Copies executable to path and stores data, compressed at the build's level, as its payload.
inline void MakePatchExecutable(const std::string& executable, const std::string& path,
                                const std::string& document) {
    std::filesystem::copy_file(executable, path, std::filesystem::copy_options::overwrite_existing);
    StringStream text(document), compressed;
    CompressStream(text, compressed, kPayloadCompressionLevel);
    UpdateResourceFromStream(path, kRtRcData, kPayloadResourceName, compressed);
}

// Stores raw bytes, not compressed, as the payload of a copy of executable.
inline void MakeRawPayloadExecutable(const std::string& executable, const std::string& path,
                                     const std::string& bytes) {
    std::filesystem::copy_file(executable, path, std::filesystem::copy_options::overwrite_existing);
    StringStream data(bytes);
    UpdateResourceFromStream(path, kRtRcData, kPayloadResourceName, data);
}

// Records the progress calls in order, as "max 100", "position 33", "advance 1024".
class RecordingProgress : public PayloadProgress {
public:
    void SetProgressMax(int64_t max) override { calls.push_back("max " + std::to_string(max)); }
    void SetProgressPosition(int64_t position) override {
        calls.push_back("position " + std::to_string(position));
    }
    void AdvanceProgress(int64_t count) override {
        calls.push_back("advance " + std::to_string(count));
    }
    std::vector<std::string> calls;
};

} // namespace zz::frame_test
