// Whole-file reading and atomic replacement for documents. A replaced file is
// either the old one or the complete new one, never a part of either.
#include "store/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>

#include "store/document_error.h"
#include "core/numbers.h"

namespace kovdgm::host {
namespace {

constexpr char kStandardStream[] = "-";
constexpr int kTemporaryNameAttempts = 100;

std::string Reason(int error_number) { return std::strerror(error_number); }

[[noreturn]] void FailWith(const std::string& path, const std::string& what,
                           int error_number) {
  throw DocumentError(path, "", what + ": " + Reason(error_number));
}

std::string ReadStandardInput() {
  std::string text((std::istreambuf_iterator<char>(std::cin)),
                   std::istreambuf_iterator<char>());
  if (std::cin.bad()) {
    throw DocumentError("standard input", "", "cannot read it");
  }
  return text;
}

void WriteStandardOutput(const std::string& content) {
  size_t written = std::fwrite(content.data(), 1, content.size(), stdout);
  if (written != content.size() || std::fflush(stdout) != 0) {
    FailWith("standard output", "cannot write it", errno);
  }
}

// Writes all of `content`, going on after short writes and interruptions.
// Returns 0 or the errno of the failure.
int WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Creates a new, empty file beside `path` and answers its name and open
// descriptor. O_EXCL keeps it from ever being someone else's file.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  static std::atomic<int> counter{0};
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = path + ".kovdgm-tmp-" + DecimalText(::getpid()) + "-" +
                DecimalText(++counter);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Fills, flushes and closes the temporary file. The new file keeps the
// permissions of the file it replaces. Returns 0 or an errno.
int FillTemporary(int fd, const std::string& path, const std::string& content) {
  struct stat old_file {};
  int error = 0;
  if (::stat(path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode) &&
      ::fchmod(fd, old_file.st_mode & 07777) != 0) {
    error = errno;
  }
  if (error == 0) error = WriteAll(fd, content);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  if (path == kStandardStream) return ReadStandardInput();
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    throw DocumentError(path, "",
                        "is a folder, not a document; give the documents in "
                        "it, for example " + path + "/*.bpmn");
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) FailWith(path, "cannot open the file", errno);
  std::string text;
  char block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
    text.append(block, n);
  }
  int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error != 0) FailWith(path, "cannot read the file", error);
  return text;
}

void WriteFileAtomically(const std::string& path, const std::string& content) {
  if (path == kStandardStream) return WriteStandardOutput(content);
  std::string temporary;
  int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) {
    FailWith(path, "cannot create a temporary file beside it", errno);
  }
  int error = FillTemporary(fd, path, content);
  if (error != 0) {
    ::unlink(temporary.c_str());
    FailWith(path, "cannot write the new content", error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    FailWith(path, "cannot replace the file", error);
  }
}

}  // namespace kovdgm::host
