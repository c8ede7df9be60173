// Error code names and the one helper per code that raises a LayoutError.
#include "core/layout_error.h"

namespace kovdgm {

// The switch has no default, so compilers that check enum switches can point out a code added
// without a name. The final return serves values outside the listed codes.
const char* ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::kNone: return "none";
    case ErrorCode::kOverflow: return "overflow";
    case ErrorCode::kIndexOutOfRange: return "index out of range";
    case ErrorCode::kInvalidArgument: return "invalid argument";
    case ErrorCode::kTypeMismatch: return "type mismatch";
    case ErrorCode::kHostCallFailed: return "host call failed";
  }
  return "unknown";
}

// The prefix repeats the name ErrorCodeName gives for this code; the two are separate literals, so
// a rewording has to be made in both, here and in the helpers below.
void ThrowOverflow(const std::string& what) {
  throw LayoutError(ErrorCode::kOverflow, "overflow: " + what);
}

void ThrowIndexOutOfRange(const std::string& what) {
  throw LayoutError(ErrorCode::kIndexOutOfRange, "index out of range: " + what);
}

void ThrowInvalidArgument(const std::string& what) {
  throw LayoutError(ErrorCode::kInvalidArgument, "invalid argument: " + what);
}

void ThrowTypeMismatch(const std::string& what) {
  throw LayoutError(ErrorCode::kTypeMismatch, "type mismatch: " + what);
}

// Raises HostCallError rather than LayoutError, and passes no code.
void ThrowHostCallFailed(const std::string& what) {
  throw HostCallError("host call failed: " + what);
}

}  // namespace kovdgm
