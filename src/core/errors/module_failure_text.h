#pragma once

// The player's words, in the message language, for one of its modules that could not be loaded
// (the kit reports what failed: kit/system/module_failure.h, kit/system/module_once.h).

#include <string>

#include "kit/system/module_failure.h"
#include "kit/system/module_once.h"

// The whole account: where the module was looked for and where it belongs, the library it needs
// and the package that holds it, or the system's words.
std::string ModuleFailureText(kit::ModuleName module, const kit::ModuleFailure& failure);

// The account for a line that names a file and says already what cannot be done with it: the
// library the module needs (and its package), or the module missing or refused.
std::string ShortModuleFailureText(kit::ModuleName module, const kit::ModuleFailure& failure);

// What cannot be done without the module, followed by `why` ("movies cannot be played: why").
std::string WithoutModuleText(kit::ModuleName module, const std::string& why);

// The line a failed load gives on the error output, once per module: "pelta: " and what cannot
// be done, with the whole account. When memory is gone it is written from fixed buffers and says
// that memory ran out. The start reports each module's failure here (kit::ModuleEvents).
void SayModuleUnloadable(kit::ModuleName module, const kit::ModuleFailure& failure);
