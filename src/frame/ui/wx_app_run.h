#pragma once

#include <functional>

class wxApp;

namespace zz {

// Makes the application with makeApp and runs its window loop to the end: 0. Without a display
// that can be opened nothing is made: noDisplayMessage goes to standard error and the result
// is 1.
int RunWxApp(const std::function<wxApp*()>& makeApp, const char* noDisplayMessage, int argc,
             char** argv);

} // namespace zz
