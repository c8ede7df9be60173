// The one error type of the layout library and the codes it carries.
// Raised where a fault is found, caught once in Application::Run, which
// hands it back as a RunResult: it never leaves the library from a run.
// Host implementations may throw it (HostCallError) to fail a call. The
// types and ErrorCodeName may be used from any thread.
#pragma once

#include <stdexcept>
#include <string>

#include "kovdgm/export.h"

namespace kovdgm {

// Error codes; shown to users by name, so never renumber.
enum class ErrorCode {
  kNone = 0,
  kOverflow,          // a 16- or 32-bit value or a list went out of range
  kIndexOutOfRange,   // a list position or grid cell outside its bounds
  kInvalidArgument,   // a value a procedure cannot work with
  kTypeMismatch,      // the launcher answered with something that is no model
  kHostCallFailed,    // a host operation reported failure of the call itself
};

// Short lower-case name of a code ("overflow", "host call failed" ...);
// "unknown" for a value that is no code. Never fails.
KOVDGM_API const char* ErrorCodeName(ErrorCode code);

// A fault that ends the layout run. The message names what went wrong and
// where (which list, which id, which key).
class KOVDGM_API LayoutError : public std::runtime_error {
 public:
  LayoutError(ErrorCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

// Thrown by a host implementation when one of its calls fails as a call
// (as opposed to handing back a non-zero status, which is an ordinary value).
class KOVDGM_API HostCallError : public LayoutError {
 public:
  explicit HostCallError(const std::string& message)
      : LayoutError(ErrorCode::kHostCallFailed, message) {}
};

}  // namespace kovdgm
