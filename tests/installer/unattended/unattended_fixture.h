#pragma once

#include "../installation_fixture.h"
#include "installer/unattended/unattended_run.h"
#include "model/base64.h"
#include "platform/exe_resources.h"
#include "platform/system_info.h"

#include <sstream>
#include <string>
#include <vector>

namespace zz::installer_test {

// A patch with one template in a "prompt" folder: it asks where it goes.
inline std::string PromptTemplatePatch(const std::string& name, const std::string& text) {
    return PatchDocument(false, false, true, false, false,
                         "<template_folders deleteallbeforeupdate=\"FALSE\"><folder name=\"\" "
                         "installmode=\"prompt\" desiredposition=\"\" readonly=\"FALSE\"><template "
                         "name=\"" +
                             name + "\"><![CDATA[" + EncodeTemplateData(text) +
                             "]]></template></folder></template_folders>");
}

// The example installation run unattended in-process, with a document file on the command line.
class UnattendedRun : public Installation {
protected:
    // Writes the document and runs with it and the given switches.
    int Run(const std::string& document, std::vector<std::string> switches) {
        WriteBytes(Path("patch.xml"), document);
        std::vector<std::string> arguments = {"-xml", Path("patch.xml"), "-silent"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return RunUnattended(CommandLine(arguments), out_, err_);
    }

    std::string StartLine() const {
        return "ZIZoduz v" + GetFileVersionText(OwnExecutablePath()) + " started";
    }

    // Standard output's lines.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::ostringstream out_;
    std::ostringstream err_;
};

} // namespace zz::installer_test
