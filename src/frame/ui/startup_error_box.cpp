#include "frame/ui/startup_error_box.h"

#include <cstdio>

namespace zz {

void ShowStartupErrorBox(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

} // namespace zz
