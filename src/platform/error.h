#pragma once

#include <stdexcept>
#include <string>

namespace zz {

// Base of every error the program raises; the message is the text the user sees.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A symbolic link another user may have planted stood in the way of a file operation. Asking
// again cannot help, so no retry question is put.
class ELinkRefused : public Exception {
public:
    using Exception::Exception;
};

} // namespace zz
