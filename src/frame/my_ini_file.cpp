#include "frame/my_ini_file.h"

#include "platform/environment.h"
#include "platform/profile.h"

namespace zz {

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    return ReadProfileString(fileName_, section, key, defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    WriteProfileString(fileName_, section, key, value);
}

std::string TMyIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    return ExpandEnvVars(TIniFile::ReadString(section, key, defaultValue));
}

} // namespace zz
