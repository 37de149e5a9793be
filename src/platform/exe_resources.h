#pragma once

#include "platform/streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

// Resources kept inside an executable file: the resource section of PE files, and on Linux a
// non-allocated ELF section ".rsrc" holding the same resource directory layout.
namespace zz {

// A resource type or name: a numeric id or a string.
class ResourceName {
public:
    ResourceName(uint16_t id) : value_(id) {}
    ResourceName(std::string name) : value_(std::move(name)) {}
    ResourceName(const char* name) : value_(std::string(name)) {}

    bool IsId() const { return std::holds_alternative<uint16_t>(value_); }
    uint16_t Id() const { return std::get<uint16_t>(value_); }
    const std::string& Name() const { return std::get<std::string>(value_); }
    // "XML", or "#10" for an id: the text messages show.
    std::string Text() const;

private:
    std::variant<uint16_t, std::string> value_;
};

inline constexpr uint16_t kRtRcData = 10;
inline constexpr uint16_t kLangNeutralSysDefault = 0x0800;

// True when the executable holds a resource of this type and name, in any language. False
// for files that cannot be read, are not executables or have damaged resources.
bool ResourceExists(const std::string& exePath, const ResourceName& type, const ResourceName& name);

// The resource's bytes as a read-only stream over the file (never loaded in one piece).
// Throws "Resource %s not found", or a clear error naming the file when it is not an ELF or
// PE executable or its resource data is damaged.
std::unique_ptr<Stream> OpenResource(const std::string& exePath, const ResourceName& type,
                                     const ResourceName& name);

// Stores the whole content of data as the resource (type, name, language 0x0800) of the
// executable, replacing the same type, name and language and keeping every other resource.
// Throws "An error occurred while updating resource in %s : %s" when the file cannot be
// opened for update, "UpdateResource failed on %s : %s" when the resource cannot be stored.
void UpdateResourceFromStream(const std::string& exePath, const ResourceName& type,
                              const ResourceName& name, Stream& data);

// Path of the running program's own executable.
std::string OwnExecutablePath();

} // namespace zz
