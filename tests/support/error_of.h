#pragma once

#include "platform/error.h"

#include <functional>
#include <string>

namespace zz::testing {

// The message of the zz::Exception that action throws, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace zz::testing
