// Removing a save's temporary file on SIGINT, SIGTERM and SIGHUP. The
// handler touches only a static buffer and calls only unlink, sigaction and
// raise, which are safe in a signal handler.
#include "store/save_signals.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace kovdgm::host {
namespace {

constexpr int kSaveSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSaveSignalCount = 3;

std::mutex save_mutex;
char temporary_path[PATH_MAX + 1];
volatile sig_atomic_t has_temporary = 0;
struct sigaction previous_actions[kSaveSignalCount];
bool installed[kSaveSignalCount];

sigset_t SaveSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kSaveSignals) sigaddset(&set, signal_number);
  return set;
}

extern "C" void RemoveTemporaryAndRaiseAgain(int signal_number) {
  if (has_temporary != 0) {
    has_temporary = 0;
    ::unlink(temporary_path);
  }
  for (int i = 0; i < kSaveSignalCount; ++i) {
    if (kSaveSignals[i] == signal_number) {
      ::sigaction(signal_number, &previous_actions[i], nullptr);
    }
  }
  // Blocked until this handler returns; then the action the process had
  // (by default: end with the signal's usual status) takes over.
  ::raise(signal_number);
}

}  // namespace

TemporaryFileGuard::TemporaryFileGuard() : lock_(save_mutex) {
  SaveSignalsBlocked blocked;
  has_temporary = 0;
  for (int i = 0; i < kSaveSignalCount; ++i) {
    installed[i] = false;
    struct sigaction current {};
    if (::sigaction(kSaveSignals[i], nullptr, &current) != 0) continue;
    bool ignored = (current.sa_flags & SA_SIGINFO) == 0 &&
                   current.sa_handler == SIG_IGN;
    if (ignored) continue;
    previous_actions[i] = current;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndRaiseAgain;
    action.sa_mask = SaveSignalSet();
    action.sa_flags = SA_RESTART;
    installed[i] = ::sigaction(kSaveSignals[i], &action, nullptr) == 0;
  }
}

TemporaryFileGuard::~TemporaryFileGuard() {
  SaveSignalsBlocked blocked;
  has_temporary = 0;
  for (int i = 0; i < kSaveSignalCount; ++i) {
    if (installed[i]) ::sigaction(kSaveSignals[i], &previous_actions[i], nullptr);
    installed[i] = false;
  }
}

void TemporaryFileGuard::Track(const std::string& temporary) {
  if (temporary.size() >= sizeof temporary_path) return;
  std::memcpy(temporary_path, temporary.c_str(), temporary.size() + 1);
  has_temporary = 1;
}

void TemporaryFileGuard::Forget() { has_temporary = 0; }

SaveSignalsBlocked::SaveSignalsBlocked() {
  sigset_t set = SaveSignalSet();
  restore_ = ::pthread_sigmask(SIG_BLOCK, &set, &previous_) == 0;
}

// The mask as it was, so that nested scopes and signals the caller had
// blocked stay blocked.
SaveSignalsBlocked::~SaveSignalsBlocked() {
  if (restore_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kovdgm::host
