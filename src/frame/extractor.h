#pragma once

#include "frame/switches.h"

#include <functional>
#include <string>
#include <string_view>

// The extractor role: writes the document another patch executable carries to a file.
namespace zz {

// Shows an error message to the user (the start-up error box).
using ShowErrorFunction = std::function<void(const std::string& message)>;

// The document as a text file: split into lines at CR LF, LF or CR, every line (the last one
// included) followed by CR LF; an empty document stays empty.
std::string CrLfLines(std::string_view document);

// The output name that stands for standard output.
inline constexpr std::string_view kStandardOutputName = "-";

// Writes the payload of the executable source to output with CR LF line ends, as it is
// decompressed. Output "-" is standard output; an existing output that is not a regular file
// (a device, a FIFO) is written in place; output naming source is refused. Throws the
// extractor's messages; a regular output file is left untouched on any error.
void ExtractPayload(const std::string& source, const std::string& output);

// Runs the extractor on the values of the switches extractxml and o, showing any error;
// returns the exit status (0 on success, 1 after an error).
int RunExtractor(const CommandLine& commandLine, const ShowErrorFunction& showError);

} // namespace zz
