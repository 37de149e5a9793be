#pragma once

#include <string>

// What the run engine needs of the installer wizard's window. The wizard implements it; the
// engine never calls a toolkit itself.
namespace zz {

// The wizard's pages, by index.
inline constexpr int kReadmePage = 0;
inline constexpr int kPracticePage = 1;
inline constexpr int kInsertTemplatePage = 2;
inline constexpr int kFinishedPage = 3;

class InstallerView {
public:
    virtual ~InstallerView() = default;

    // Makes a page the active one and does the window's own part of the page change (button
    // visibility, the insert_template page's contents). The engine does the run's part.
    virtual void ShowPage(int page) = 0;
    // Appends one line (without line breaks) to the log.
    virtual void AddLogLine(const std::string& line) = 0;
    // Shows the progress bar and its label.
    virtual void ShowProgress() = 0;
    virtual void SetProgressText(const std::string& text) = 0;
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgressPosition(int position) = 0;
    // Renames the Cancel button; makeDefault lets Enter press it.
    virtual void SetCancelCaption(const std::string& caption, bool makeDefault) = 0;
    // The hourglass while a client file is written.
    virtual void SetBusyCursor(bool busy) = 0;
    // Lets the window repaint and handle input in the middle of a step.
    virtual void ProcessPendingMessages() = 0;
};

} // namespace zz
