// The lock that makes runs on one document take turns: a run waits for the
// holder, and gives up with a message naming the document when the wait
// runs out; a file swapped in while it waits is the one it locks.
#include "store/document_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "store/document_error.h"

namespace kovdgm::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DocumentLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (fs::temp_directory_path() /
             ("kovdgm-lock-" + std::to_string(::getpid()) + ".json"))
                .string();
    std::ofstream(path_) << "{}";
  }
  void TearDown() override { fs::remove(path_); }

  // Another process holds the lock on `path_` for `hold`; answers its pid
  // once it holds it.
  pid_t HoldElsewhere(std::chrono::milliseconds hold) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      const int fd = ::open(path_.c_str(), O_RDONLY);
      ::flock(fd, LOCK_EX);
      (void)!::write(ready[1], "x", 1);
      std::this_thread::sleep_for(hold);
      ::_exit(0);
    }
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return child;
  }

  std::string path_;
};

TEST_F(DocumentLockTest, WaitsForTheHolderThenTakesIt) {
  const pid_t holder = HoldElsewhere(150ms);
  const auto start = std::chrono::steady_clock::now();
  const DocumentLock lock = DocumentLock::Take(path_, 10s);
  EXPECT_TRUE(lock.locked());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  ::waitpid(holder, nullptr, 0);
}

TEST_F(DocumentLockTest, GivesUpAfterItsWaitNamingTheDocument) {
  const pid_t holder = HoldElsewhere(3s);
  try {
    DocumentLock::Take(path_, 200ms);
    ADD_FAILURE() << "the lock was taken while another process held it";
  } catch (const DocumentError& error) {
    EXPECT_NE(std::string(error.what()).find(path_ + ": another run is laying it out"),
              std::string::npos)
        << error.what();
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
}

// A save that renames a new file over the document while this run waits:
// the lock taken is the new file's, which the next save must respect.
TEST_F(DocumentLockTest, FileReplacedWhileWaitingIsTheOneLocked) {
  const pid_t holder = HoldElsewhere(150ms);
  std::thread replace([&] {
    std::this_thread::sleep_for(50ms);
    std::ofstream(path_ + ".new") << "{ }";
    fs::rename(path_ + ".new", path_);
  });
  const DocumentLock lock = DocumentLock::Take(path_, 10s);
  replace.join();
  ASSERT_TRUE(lock.locked());
  // The new file is locked: another taker must wait, and give up.
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      DocumentLock::Take(path_, 100ms);
    } catch (const DocumentError&) {
      ::_exit(7);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  ::waitpid(holder, nullptr, 0);
}

TEST_F(DocumentLockTest, WhatIsNoRegularFileIsNotLocked) {
  EXPECT_FALSE(DocumentLock::Take("-").locked());
  EXPECT_FALSE(DocumentLock::Take(path_ + ".missing").locked());
  EXPECT_FALSE(DocumentLock::Take("/dev/null").locked());
}

}  // namespace
}  // namespace kovdgm::host
