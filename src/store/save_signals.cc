// Removing a save's temporary file on SIGINT, SIGTERM and SIGHUP. The
// handler touches only a static buffer and lock-free atomics and calls
// only unlink, sigaction and raise, which are safe in a signal handler.
#include "store/save_signals.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace kovdgm::host {
namespace {

constexpr int kSaveSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSaveSignalCount = 3;

static_assert(std::atomic<int>::is_always_lock_free);

std::mutex save_mutex;
char temporary_path[PATH_MAX + 1];
std::atomic<int> has_temporary{0};
// While held (by one scope or more), the handler only notes the signal;
// the end of the outermost HeldSignals raises it.
std::atomic<int> held{0};
std::atomic<int> waiting_signal{0};
struct sigaction previous_actions[kSaveSignalCount];
bool installed[kSaveSignalCount];

extern "C" void RemoveTemporaryAndRaiseAgain(int signal_number) {
  if (held.load() != 0) {
    waiting_signal.store(signal_number);
    return;
  }
  if (has_temporary.exchange(0) != 0) ::unlink(temporary_path);
  for (int i = 0; i < kSaveSignalCount; ++i) {
    if (kSaveSignals[i] == signal_number && installed[i]) {
      ::sigaction(signal_number, &previous_actions[i], nullptr);
    }
  }
  // Inside a handler the signal waits until the handler returns; then the
  // action the process had (by default: end with the signal's usual
  // status) takes over.
  ::raise(signal_number);
}

sigset_t SaveSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kSaveSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

HeldSignals::HeldSignals() { held.fetch_add(1); }

HeldSignals::~HeldSignals() {
  if (held.fetch_sub(1) != 1) return;
  int signal_number = waiting_signal.exchange(0);
  if (signal_number != 0) RemoveTemporaryAndRaiseAgain(signal_number);
}

TemporaryFileGuard::TemporaryFileGuard() : lock_(save_mutex) {
  HeldSignals hold;
  has_temporary.store(0);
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
  HeldSignals hold;
  has_temporary.store(0);
  for (int i = 0; i < kSaveSignalCount; ++i) {
    if (installed[i]) {
      ::sigaction(kSaveSignals[i], &previous_actions[i], nullptr);
    }
    installed[i] = false;
  }
}

void TemporaryFileGuard::Track(const std::string& temporary) {
  if (temporary.size() >= sizeof temporary_path) return;
  std::memcpy(temporary_path, temporary.c_str(), temporary.size() + 1);
  has_temporary.store(1);
}

void TemporaryFileGuard::Forget() { has_temporary.store(0); }

}  // namespace kovdgm::host
