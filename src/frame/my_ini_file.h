#pragma once

#include <string>
#include <string_view>

namespace zz {

// An ini file on a path, read and written through the profile API.
class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~TIniFile() = default;

    const std::string& FileName() const { return fileName_; }

    // The value of key in section, or defaultValue when the file, section or key is missing.
    virtual std::string ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const;
    // Writes key=value into section; throws "Unable to write to %s".
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string fileName_;
};

// The ini reader of the locator: string reads expand %NAME% environment references, in the
// value read and in the default alike.
class TMyIniFile : public TIniFile {
public:
    using TIniFile::TIniFile;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
};

} // namespace zz
