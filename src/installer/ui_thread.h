#pragma once

#include <functional>

// The synchronized call of the template worker: work handed to the UI thread, the caller
// blocked until it is done.
namespace zz {

class UiThread {
public:
    virtual ~UiThread() = default;
    // Runs work on the UI thread and returns once it has run; its exceptions reach the caller.
    virtual void RunAndWait(const std::function<void()>& work) = 0;
};

// For a caller that is the UI thread already (tests, the console run).
class InlineUiThread final : public UiThread {
public:
    void RunAndWait(const std::function<void()>& work) override { work(); }
};

} // namespace zz
