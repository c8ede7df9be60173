// Where a save keeps the name of its temporary file so that SIGINT, SIGTERM
// and SIGHUP can remove it: a static buffer that an async-signal-safe
// handler reads, and a scope that blocks those signals.
#pragma once

#include <signal.h>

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

  // Call with the signals blocked (SaveSignalsBlocked), so that no signal
  // falls between creating or renaming the file and these calls.
  void Track(const std::string& temporary);
  void Forget();

 private:
  std::unique_lock<std::mutex> lock_;
};

// Blocks SIGINT, SIGTERM and SIGHUP on this thread for its lifetime; a
// signal that comes meanwhile is delivered when the scope ends.
class SaveSignalsBlocked {
 public:
  SaveSignalsBlocked();
  SaveSignalsBlocked(const SaveSignalsBlocked&) = delete;
  SaveSignalsBlocked& operator=(const SaveSignalsBlocked&) = delete;
  ~SaveSignalsBlocked();

 private:
  sigset_t previous_;
  bool restore_;
};

}  // namespace kovdgm::host
