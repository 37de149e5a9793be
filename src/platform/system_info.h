#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the program asks of the system about itself and the machine. Texts are Windows-1252.
namespace zz {

// The directory searched first for the product's main ini files: $WINDIR when set, else
// "/etc"; without a trailing separator.
std::string GetWindowsDir();

// The platform identifier of the operating-system version query; always 2 (the NT family).
int GetWindowsPlatform();

// The four-number version ("0.1.0.0") of the given file when it is this program's own
// executable, "" for any other file: only this program's version is known here.
std::string GetFileVersionText(std::string_view file);

// The memory the system can give this program without swapping (MemAvailable), in bytes; 0
// when unknown.
uint64_t AvailableMemory();

// The system's message for the calling thread's last error (errno).
std::string LastErrorText();
// The system's message for an error code (an errno value).
std::string SystemErrorText(int error);

} // namespace zz
