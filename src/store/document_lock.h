// An exclusive advisory lock on a document for the read, layout and save
// of one run, so that runs on one document (through any of its names)
// take turns instead of writing over each other.
#pragma once

#include <chrono>
#include <string>

namespace kovdgm::host {

class DocumentLock {
 public:
  // How long a run waits for another run's lock on its document.
  static constexpr std::chrono::seconds kWait{120};

  // Locks the regular file `path` names (links followed), waiting at most
  // `wait` for whoever holds it. Should the file be replaced while this
  // waits (a save renames a new file over it), the new file is the one
  // locked. Standard input, devices, pipes and missing files are not
  // locked; reading them reports what is wrong. DocumentError naming
  // `path` when the wait runs out.
  static DocumentLock Take(const std::string& path,
                           std::chrono::milliseconds wait = kWait);

  DocumentLock(DocumentLock&& other) noexcept;
  DocumentLock& operator=(DocumentLock&& other) noexcept;
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;
  ~DocumentLock();

  bool locked() const { return fd_ >= 0; }

 private:
  explicit DocumentLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace kovdgm::host
