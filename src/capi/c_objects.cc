// The class factory and the Application objects it makes: reference
// counting, calls by method name, the early-bound Run, and the host that
// every Run lays out.
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "capi/c_errors.h"
#include "capi/c_host.h"
#include "capi/c_objects.h"
#include "kovdgm/application.h"
#include "kovdgm/kovdgm.h"

// Opaque to callers. The tag tells an object from a stray pointer in the
// common cases (null, a pointer to something else); it cannot catch a
// pointer to an object already released.
struct kovdgm_object {
  static constexpr uint32_t kTag = 0x4B4F5644;  // "KOVD"
  uint32_t tag = kTag;
  std::atomic<uint32_t> references{1};
  std::optional<uint64_t> seed;
  std::atomic<bool> running{false};
  // Guards the hand-over between a release during a run and the run's end.
  std::mutex lifetime;
  // Released to zero while running: the run's end deletes it.
  bool release_pending = false;
};

namespace kovdgm::capi {
namespace {

std::mutex host_mutex;
std::optional<kovdgm_host> registered_host;

std::optional<kovdgm_host> RegisteredHost() {
  // Hands out a copy made under the lock, so the lock is not held during a run. A host may
  // therefore register another from inside a run without a deadlock, and the run under way keeps
  // the one it started with.
  std::lock_guard<std::mutex> lock(host_mutex);
  return registered_host;
}

bool IsObject(const kovdgm_object* object) {
  // The null test must come first, because reading the tag needs memory that can be read.
  return object != nullptr && object->tag == kovdgm_object::kTag;
}

int32_t NotAnObject() {
  return Fail(KOVDGM_E_INVALID_ARGUMENT,
              "the object pointer is null or names no object of this library");
}

// Deletes a released object, marked so that a stray pointer to it is
// turned away for as long as the memory is not reused.
void Delete(kovdgm_object* object) {
  object->tag = 0;
  delete object;
}

// Clears the object's running mark when the run ends, however it ends, and
// deletes the object when it was released to zero meanwhile (by a host
// callback, say): it could not go while its run still used it.
class RunningMark {
 public:
  explicit RunningMark(kovdgm_object& object) : object_(object) {}
  ~RunningMark() {
    bool release = false;
    {
      std::lock_guard<std::mutex> lock(object_.lifetime);
      object_.running = false;
      // A reference taken again after the release keeps it.
      release = object_.release_pending && object_.references == 0;
      object_.release_pending = false;
    }
    if (release) Delete(&object_);
  }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  kovdgm_object& object_;
};

int32_t Run(kovdgm_object& object, const char* command_line) {
  if (command_line == nullptr) {
    return Fail(KOVDGM_E_INVALID_ARGUMENT, "Run: the command line is null");
  }
  std::optional<kovdgm_host> host = RegisteredHost();
  if (!host) {
    return Fail(KOVDGM_E_NO_HOST,
                "Run: no host is registered; call kovdgm_register_host first");
  }
  // The component is not re-entered: a host that calls Run from inside a
  // run, or a second thread on the same object, is turned away.
  if (object.running.exchange(true)) {
    return Fail(KOVDGM_E_BUSY, "Run: this object is already running a layout");
  }
  // Made only after the exchange found the object idle; made earlier, it would clear the mark of
  // the run already going on when this call is turned away. Being declared first, it is destroyed
  // last, after the application and the services are gone.
  RunningMark mark(object);
  CHostServices services(*host);
  std::unique_ptr<RandomSource> random = MakeRandomSource(object.seed);
  // One services object plays three parts: launcher, message table and message box. It and the
  // random source are declared before the application, so they outlive it.
  Application application(services, services, services, *random);
  RunResult result = application.Run(command_line);
  if (!result.ok) return Fail(CodeOfRun(result.code), result.message);
  return Succeed();
}

// "" returns to the clock; otherwise plain decimal digits of a 64-bit
// unsigned number.
int32_t SetSeedText(kovdgm_object& object, const char* text) {
  if (text == nullptr) {
    return Fail(KOVDGM_E_INVALID_ARGUMENT, "Seed: the seed text is null");
  }
  std::string_view digits(text);
  if (digits.empty()) {
    object.seed.reset();
    return Succeed();
  }
  uint64_t seed = 0;
  // Parses without allowing a sign or leading blanks, so "-1" and " 7" fail at once. "12x" yields
  // 12 but stops before the x, which the end check catches, and 18446744073709551616 is out of
  // range by one.
  auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), seed);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return Fail(KOVDGM_E_INVALID_ARGUMENT,
                "Seed: \"" + std::string(digits) +
                    "\" is not a whole number from 0 to 18446744073709551615");
  }
  // Reached only after a full parse, so a refused text leaves the earlier seed in force.
  object.seed = seed;
  return Succeed();
}

int32_t CheckArgumentCount(const char* method, int32_t given,
                           int32_t wanted) {
  // Returns without touching the last error on a match; the method that runs next records the
  // outcome.
  if (given == wanted) return KOVDGM_OK;
  return Fail(KOVDGM_E_ARGUMENT_COUNT,
              std::string(method) + " takes " + std::to_string(wanted) +
                  " text argument" + (wanted == 1 ? "" : "s") + ", not " +
                  std::to_string(given));
}

int32_t Invoke(kovdgm_object& object, const char* method,
               int32_t argument_count, const char* const* arguments) {
  if (method == nullptr) {
    return Fail(KOVDGM_E_INVALID_ARGUMENT, "the method name is null");
  }
  // A null list is fine with a count of 0, so a missing argument is then reported as a wrong
  // count, not as a missing list.
  if (argument_count < 0 || (argument_count > 0 && arguments == nullptr)) {
    return Fail(KOVDGM_E_INVALID_ARGUMENT,
                std::string(method) + ": the argument list is missing");
  }
  std::string_view name(method);
  // Names are compared exactly, so "run" is unknown.
  if (name == "Run" || name == "Seed") {
    int32_t checked = CheckArgumentCount(method, argument_count, 1);
    if (checked != KOVDGM_OK) return checked;
    // The count check guarantees that arguments[0] exists; whether that entry is null is checked
    // by the method called.
    return name == "Run" ? Run(object, arguments[0])
                         : SetSeedText(object, arguments[0]);
  }
  return Fail(KOVDGM_E_UNKNOWN_METHOD,
              "KovDgmLayout.Application has no method \"" + std::string(name) +
                  "\" (it has Run and Seed)");
}

}  // namespace

// Plain new may throw for lack of memory; the Guard in kovdgm_create_object turns that into a
// code.
kovdgm_object* NewApplication() { return new kovdgm_object(); }

}  // namespace kovdgm::capi

using kovdgm::capi::Fail;
using kovdgm::capi::Guard;
using kovdgm::capi::IsObject;
using kovdgm::capi::NotAnObject;
using kovdgm::capi::Succeed;

extern "C" {

int32_t kovdgm_register_host(const kovdgm_host* host) {
  return Guard([&] {
    std::lock_guard<std::mutex> lock(kovdgm::capi::host_mutex);
    if (host == nullptr) {
      kovdgm::capi::registered_host.reset();
    } else {
      // Copies the struct, so the caller may discard its own, but the context and functions in it
      // must stay usable while registered and during any run that took a copy. Null above removes
      // the host, and later runs fail with KOVDGM_E_NO_HOST.
      kovdgm::capi::registered_host = *host;
    }
    return Succeed();
  });
}

int32_t kovdgm_create_object(const char* class_name, kovdgm_object** object) {
  return Guard([&] {
    if (object == nullptr) {
      return Fail(KOVDGM_E_INVALID_ARGUMENT,
                  "kovdgm_create_object: the place for the object is null");
    }
    *object = nullptr;
    // The result was already set to null, so every failure from here on leaves the caller with no
    // object.
    if (class_name == nullptr) {
      return Fail(KOVDGM_E_INVALID_ARGUMENT,
                  "kovdgm_create_object: the class name is null");
    }
    if (std::strcmp(class_name, KOVDGM_CLASS_APPLICATION) != 0) {
      return Fail(KOVDGM_E_CLASS_NOT_AVAILABLE,
                  std::string("no class \"") + class_name +
                      "\" here; the one class is " KOVDGM_CLASS_APPLICATION);
    }
    *object = kovdgm::capi::NewApplication();
    return Succeed();
  });
}

uint32_t kovdgm_add_ref(kovdgm_object* object) {
  if (!IsObject(object)) return 0;
  // Answers the new count, so 0 can only mean the pointer was refused. The last error is left
  // alone here and in kovdgm_release.
  return ++object->references;
}

uint32_t kovdgm_release(kovdgm_object* object) {
  if (!IsObject(object)) return 0;
  uint32_t left = --object->references;
  if (left != 0) return left;
  {
    // Released from inside its own run: the run's end deletes it.
    std::lock_guard<std::mutex> lock(object->lifetime);
    if (object->running) {
      object->release_pending = true;
      return 0;
    }
  }
  kovdgm::capi::Delete(object);
  return 0;
}

int32_t kovdgm_invoke(kovdgm_object* object, const char* method,
                      int32_t argument_count, const char* const* arguments) {
  return Guard([&] {
    if (!IsObject(object)) return NotAnObject();
    return kovdgm::capi::Invoke(*object, method, argument_count, arguments);
  });
}

int32_t kovdgm_application_run(kovdgm_object* application,
                               const char* command_line) {
  return Guard([&] {
    if (!IsObject(application)) return NotAnObject();
    // Takes the same path as invoking "Run" by name, so the busy and host checks apply equally.
    return kovdgm::capi::Run(*application, command_line);
  });
}

int32_t kovdgm_application_set_seed(kovdgm_object* application,
                                    uint64_t seed) {
  return Guard([&] {
    if (!IsObject(application)) return NotAnObject();
    // Takes the number directly, so no text can be refused; 0 is a seed like any other, and
    // clearing needs the call below.
    application->seed = seed;
    return Succeed();
  });
}

int32_t kovdgm_application_clear_seed(kovdgm_object* application) {
  return Guard([&] {
    if (!IsObject(application)) return NotAnObject();
    // Has the same effect as invoking "Seed" with an empty text.
    application->seed.reset();
    return Succeed();
  });
}

}  // extern "C"
