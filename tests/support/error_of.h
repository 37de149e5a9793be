#pragma once

#include "platform/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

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

// Expects call to raise exactly type E (not a subclass of it, nor a base) with message.
template <typename E, typename F> void ExpectError(F&& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const Exception& error) {
        EXPECT_EQ(typeid(error), typeid(E)) << typeid(error).name();
        EXPECT_EQ(error.what(), message);
    }
}

} // namespace zz::testing
