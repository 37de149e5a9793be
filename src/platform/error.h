#pragma once

#include <stdexcept>
#include <string>

namespace zz {

// Base of every error the program raises; the message is the text the user sees.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zz
