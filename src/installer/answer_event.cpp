#include "installer/answer_event.h"

namespace zz {

void AnswerEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_all();
}

void AnswerEvent::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

void AnswerEvent::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
}

bool AnswerEvent::IsSet() {
    std::lock_guard lock(mutex_);
    return signalled_;
}

} // namespace zz
