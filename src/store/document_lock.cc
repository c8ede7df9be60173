// Taking a document's lock: flock on the file, polled until a deadline so
// that a stuck holder ends in a message rather than a hang.
#include "store/document_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/numbers.h"
#include "store/document_error.h"

namespace kovdgm::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kLongestPoll = std::chrono::milliseconds(100);

// True while `fd` is still the file `path` names: a save that renamed a
// new file over it leaves the lock on a file no one reads any more.
bool StillNamed(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens the regular file at `path` for locking; -1 when there is none to
// lock. O_NONBLOCK keeps a pipe swapped in meanwhile from blocking the open.
int OpenToLock(const std::string& path) {
  struct stat file {};
  if (path == "-" || ::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
    return -1;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

DocumentLock DocumentLock::Take(const std::string& path,
                                std::chrono::milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  auto pause = kPollInterval;
  while (true) {
    int fd = OpenToLock(path);
    if (fd < 0) return DocumentLock(-1);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (StillNamed(fd, path)) return DocumentLock(fd);
      ::close(fd);
      continue;
    }
    const int error = errno;
    ::close(fd);
    // A file system without locks: the run goes on as it did without them.
    if (error != EWOULDBLOCK && error != EINTR) return DocumentLock(-1);
    if (Clock::now() >= deadline) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
      throw DocumentError(path, "",
                          "another run is laying it out (it stayed locked for " +
                              DecimalText(static_cast<int64_t>(seconds.count())) +
                              " s); try again when that run is done");
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kLongestPoll));
  }
}

DocumentLock::DocumentLock(DocumentLock&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

DocumentLock& DocumentLock::operator=(DocumentLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DocumentLock::~DocumentLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kovdgm::host
