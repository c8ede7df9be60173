// One helper per error code, so every layout error message has the same shape.
#pragma once

#include <string>

#include "kovdgm/errors.h"

namespace kovdgm {

[[noreturn]] void ThrowOverflow(const std::string& what);
[[noreturn]] void ThrowIndexOutOfRange(const std::string& what);
[[noreturn]] void ThrowInvalidArgument(const std::string& what);
[[noreturn]] void ThrowTypeMismatch(const std::string& what);
[[noreturn]] void ThrowHostCallFailed(const std::string& what);

}  // namespace kovdgm
