// Result codes, their names, and the per-thread message of the last failure.
#include "capi/c_errors.h"

namespace kovdgm::capi {
namespace {

// Each thread has its own message, so a failure on one thread never overwrites what another is
// about to read. Fail sets it, Succeed empties it, and kovdgm_last_error lends it out, so the text
// always matches the latest of those two calls on that thread.
thread_local std::string last_error;

}  // namespace

int32_t Fail(int32_t code, const std::string& message) {
  try {
    // Copying the text can itself run out of memory; the message is then dropped so that the code
    // still gets back.
    last_error = message;
  } catch (...) {
    last_error.clear();
  }
  return code;
}

int32_t Succeed() {
  last_error.clear();
  return KOVDGM_OK;
}

int32_t CodeOfRun(ErrorCode code) {
  // Success is singled out so it does not become 100 plus something; an error with value 3 becomes
  // 103, apart from the interface's own low codes.
  return code == ErrorCode::kNone ? KOVDGM_OK
                                  : 100 + static_cast<int32_t>(code);
}

}  // namespace kovdgm::capi

extern "C" {

const char* kovdgm_last_error(void) {
  // The pointer refers to the thread's own string and holds only until the next Fail or Succeed
  // there; callers must copy it to keep it and must not free it.
  return kovdgm::capi::last_error.c_str();
}

const char* kovdgm_code_name(int32_t code) {
  switch (code) {
    case KOVDGM_OK: return "ok";
    case KOVDGM_E_INVALID_ARGUMENT: return "invalid argument";
    case KOVDGM_E_CLASS_NOT_AVAILABLE: return "class not available";
    case KOVDGM_E_UNKNOWN_METHOD: return "unknown method";
    case KOVDGM_E_ARGUMENT_COUNT: return "wrong number of arguments";
    case KOVDGM_E_NO_HOST: return "no host registered";
    case KOVDGM_E_DOCUMENT: return "document error";
    case KOVDGM_E_NO_SUCH_DIAGRAM: return "no such diagram";
    case KOVDGM_E_OUT_OF_MEMORY: return "out of memory";
    case KOVDGM_E_INTERNAL: return "internal error";
    case KOVDGM_E_BUSY: return "busy";
    case KOVDGM_E_OVERFLOW: return "overflow";
    case KOVDGM_E_INDEX_OUT_OF_RANGE: return "index out of range";
    case KOVDGM_E_LAYOUT_ARGUMENT: return "invalid argument in the layout";
    case KOVDGM_E_TYPE_MISMATCH: return "type mismatch";
    case KOVDGM_E_HOST_CALL_FAILED: return "host call failed";
    default: return "unknown code";
  }
}

const char* kovdgm_version(void) { return KOVDGM_VERSION_TEXT; }

}  // extern "C"
