// Where a save keeps the name of its temporary file so that SIGINT, SIGTERM
// and SIGHUP can remove it: a static buffer that an async-signal-safe
// handler reads, and a scope in which those signals wait.
#pragma once

#include <mutex>
#include <string>

namespace kovdgm::host {

// One save at a time per process: while alive, the handlers of the three
// signals remove the tracked temporary file, put back the action the
// signal had before and raise it again. Signals the process ignores stay
// ignored. The destructor puts every action back.
class TemporaryFileGuard {
 public:
  TemporaryFileGuard();
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
  ~TemporaryFileGuard();

  // Call while signals are held (HeldSignals), so that no signal falls
  // between creating or renaming the file and these calls.
  void Track(const std::string& temporary);
  void Forget();

 private:
  std::unique_lock<std::mutex> lock_;
};

// While alive, the three signals wait, on whichever thread they arrive;
// when it ends, a signal that came meanwhile takes its course (and removes
// a tracked temporary file). Scopes may nest; the outermost one counts.
class HeldSignals {
 public:
  HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  ~HeldSignals();
};

}  // namespace kovdgm::host
