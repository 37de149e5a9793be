#pragma once

#include <condition_variable>
#include <mutex>

// The event through which the wizard releases a worker that waits for the user's answer.
namespace zz {

// A manual-reset event: once set it stays set, releasing every wait, until reset.
class AnswerEvent {
public:
    // Signals the event and wakes every waiting thread.
    void Set();
    // Clears the event; later waits block until the next Set.
    void Reset();
    // Blocks until the event is set; returns at once when it is.
    void Wait();
    // True while the event is set.
    bool IsSet();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

} // namespace zz
