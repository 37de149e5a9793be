#pragma once

#include "platform/error.h"

#include <string_view>

// The errors of the template folder model; each carries the message the user sees.
namespace zz {

// Upper bounds the product can show: templates per folder, folders per collection.
inline constexpr int kMaxTemplatesPerFolder = 6;
inline constexpr int kMaxFolders = 10;

// A template name that is empty, or that would leave its folder's directory.
class OVExceptionTemplateNameInvalid : public Exception {
public:
    using Exception::Exception;
};
// A template of that name is already in the folder and replacing is not allowed.
class OVExceptionTemplateNameAlreadyExists : public Exception {
public:
    using Exception::Exception;
};
// The folder already holds the most templates it may.
class OVExceptionTooManyTemplatesInFolder : public Exception {
public:
    using Exception::Exception;
};
// A template with the same text is already in the collection.
class OVExceptionTemplateAlreadyExists : public Exception {
public:
    using Exception::Exception;
};
// A folder name (or, when renaming, a template name) that is empty or would leave its
// directory.
class OVExceptionFolderNameInvalid : public Exception {
public:
    using Exception::Exception;
};
// Another folder already has that name.
class OVExceptionFolderNameAlreadyExists : public Exception {
public:
    using Exception::Exception;
};

// Names come from patch documents, which are input from outside: a name that holds a path
// separator would make the installer write outside the directory it belongs to.
bool NameHasPathSeparator(std::string_view name);
// Raises OVExceptionTemplateNameInvalid when name cannot be a template file's name.
void CheckTemplateNameForPath(std::string_view name);
// Raises OVExceptionFolderNameInvalid when name cannot be a folder directory's name.
void CheckFolderNameForPath(std::string_view name);

} // namespace zz
