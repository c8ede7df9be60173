// How the C interface hands back failures: a code for the caller, the
// message kept per thread for kovdgm_last_error, and a guard that turns
// every C++ exception into a code before it could reach C.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "kovdgm/errors.h"
#include "kovdgm/kovdgm.h"

namespace kovdgm::capi {

// Records `message` as the thread's last error and answers `code`.
int32_t Fail(int32_t code, const std::string& message);
// Clears the thread's last error and answers KOVDGM_OK.
int32_t Succeed();
// The C code of a failed run's error code: 100 + its value.
int32_t CodeOfRun(ErrorCode code);

// Runs `body` (which answers a code) and turns whatever it throws into a
// code and a message.
template <typename Body>
int32_t Guard(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(KOVDGM_E_OUT_OF_MEMORY, "out of memory");
  } catch (const std::exception& error) {
    return Fail(KOVDGM_E_INTERNAL, error.what());
  } catch (...) {
    return Fail(KOVDGM_E_INTERNAL, "an unknown fault inside the library");
  }
}

}  // namespace kovdgm::capi
