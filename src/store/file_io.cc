// Whole-file reading, and saving as a careful editor does. A replaced file
// is either the old one or the complete new one, never a part of either; a
// file rewritten in place (for its hard links' sake) has a verified copy of
// its old content beside it until the new content is all on disk, and is
// emptied before the new content goes in, so that a rewrite cut short
// leaves a part of the new document, which never reads, rather than a
// splice of new and old, which might.
#include "store/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>

#include "core/numbers.h"
#include "store/save_signals.h"

namespace kovdgm::host {
namespace {

constexpr char kStandardStream[] = "-";
constexpr int kTemporaryNameAttempts = 100;
// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kLinkHops = 40;
constexpr size_t kWriteChunk = size_t{1} << 20;
// What a read starts with when the file does not tell its length.
constexpr size_t kFirstReadBytes = 4096;
// Keeps a temporary's name within the 255 bytes a file name may have.
constexpr size_t kTemporaryBaseLength = 200;
constexpr char kOldContentSuffix[] = ".kovdgm-old";

std::string Reason(int error_number) { return std::strerror(error_number); }

[[noreturn]] void FailWith(const std::string& path, const std::string& what,
                           int error_number) {
  throw DocumentError(path, "", what + ": " + Reason(error_number));
}

[[noreturn]] void FailOnLinkLoop(const std::string& path) {
  throw DocumentError(path, "", "cannot follow its symbolic links: they form a loop");
}

FileStamp StampOf(const struct stat& file) {
  FileStamp stamp;
  stamp.device = file.st_dev;
  stamp.inode = file.st_ino;
  stamp.size = file.st_size;
  stamp.modified = file.st_mtim;
  return stamp;
}

// Refuses a save over `path` when the file there is no longer the one
// read: gone, replaced by another, or written since.
void CheckUnchanged(const std::string& path, const WriteOptions& options,
                    const struct stat* now) {
  if (!options.unchanged_since) return;
  struct stat file {};
  if (now == nullptr) {
    if (::stat(path.c_str(), &file) != 0) throw ChangedFileError(path);
    now = &file;
  }
  if (!(StampOf(*now) == *options.unchanged_since)) throw ChangedFileError(path);
}

std::atomic<size_t> stream_input_limit{kDefaultStreamInputLimit};

[[noreturn]] void FailTooLong(const std::string& path) {
  throw DocumentError(path, "",
                      "is longer than the " +
                          DecimalText(static_cast<int64_t>(stream_input_limit.load() >> 20)) +
                          " MiB read from a pipe, a device or standard input; give "
                          "--max-input MIB to read more");
}

std::string ReadStandardInput() {
  std::string text;
  char chunk[1 << 16];
  while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(std::cin.gcount()));
    if (text.size() > stream_input_limit.load()) FailTooLong("standard input");
  }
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

// The folder part of `path` ("." when it has none) and its last name.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `content`, going on after short writes and interruptions.
// Returns 0 or the errno of the failure.
int WriteAll(int fd, const std::string& content, const WriteOptions& options) {
  size_t done = 0;
  while (done < content.size()) {
    size_t chunk = std::min(kWriteChunk, content.size() - done);
    ssize_t n = ::write(fd, content.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
    if (options.progress) options.progress(done, content.size());
  }
  return 0;
}

// Reads the open file from where it stands to its end, straight into
// `text`: sized by the file's length, one byte over so that the read which
// finds the end is the second, and grown should the file be longer than it
// said (or say nothing, as a pipe does). `status` is the file's, when the
// caller has it already. Returns 0 or an errno; EFBIG for what is not a
// regular file and goes on past the stream input limit.
int ReadRest(int fd, std::string& text, const struct stat* status = nullptr) {
  struct stat own {};
  if (status == nullptr && ::fstat(fd, &own) == 0) status = &own;
  size_t expected = 0;
  const bool regular = status != nullptr && S_ISREG(status->st_mode);
  if (regular && status->st_size > 0) {
    expected = static_cast<size_t>(status->st_size);
  }
  const size_t limit = regular ? SIZE_MAX : stream_input_limit.load();
  text.assign(std::max(expected + 1, kFirstReadBytes), '\0');
  size_t used = 0;
  while (true) {
    if (used == text.size()) text.resize(text.size() * 2);
    ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      text.clear();
      return error;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    if (used > limit) {
      text.clear();
      return EFBIG;
    }
  }
  text.resize(used);
  return 0;
}

// Reads the whole open file, from its start, into `text`.
int ReadAllFrom(int fd, std::string& text) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  return ReadRest(fd, text);
}

std::string ReadLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0) return "";
  target.resize(static_cast<size_t>(n));
  return target;
}

// The end of the chain of symbolic links that starts at `path`, which need
// not exist (a dangling link names the file a save creates).
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat link {};
    if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      return current;
    }
    std::string next = ReadLink(current);
    if (next.empty()) return current;
    current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
  }
  FailOnLinkLoop(path);
}

// The real path of an existing file, or `path` when it has none.
std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string text = real;
  std::free(real);
  return text;
}

// No write permission for anyone (which root would ignore), or none for
// this process. A read-only file system is not meant: --force would not
// help there, and the write reports it.
bool IsReadOnly(const std::string& target, const struct stat& file) {
  if ((file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 &&
         errno == EACCES;
}

// Creates a new, empty file beside `path` and answers its name and open
// descriptor. O_EXCL keeps it from ever being someone else's file.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  static std::atomic<int> counter{0};
  std::string stem = FolderOf(path) + "/" +
                     BaseOf(path).substr(0, kTemporaryBaseLength) +
                     ".kovdgm-tmp-" + DecimalText(::getpid()) + "-";
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = stem + DecimalText(++counter);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A temporary file that the guard's signal handlers remove; created with
// the signals held, so none falls between creating and tracking it.
int CreateTrackedTemporary(TemporaryFileGuard& guard, const std::string& path,
                           std::string& temporary) {
  HeldSignals hold;
  int fd = CreateTemporaryBeside(path, temporary);
  int error = errno;
  if (fd >= 0) guard.Track(temporary);
  errno = error;
  return fd;
}

void RemoveTrackedTemporary(TemporaryFileGuard& guard,
                            const std::string& temporary) {
  HeldSignals hold;
  ::unlink(temporary.c_str());
  guard.Forget();
}

// Gives the new file the old one's owner and group. False when this
// process may not (the file is someone else's).
bool KeepOwner(int fd, const struct stat& old_file) {
  struct stat fresh {};
  if (::fstat(fd, &fresh) != 0) return false;
  if (fresh.st_uid == old_file.st_uid && fresh.st_gid == old_file.st_gid) {
    return true;
  }
  return ::fchown(fd, old_file.st_uid, old_file.st_gid) == 0;
}

// Fills, flushes and closes the temporary file. Returns 0 or an errno.
int FillTemporary(int fd, const struct stat* old_file,
                  const std::string& content, const WriteOptions& options) {
  int error = 0;
  if (old_file != nullptr && ::fchmod(fd, old_file->st_mode & 07777) != 0) {
    error = errno;
  }
  if (error == 0) error = WriteAll(fd, content, options);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Makes a rename in `folder` durable; a folder that cannot be synced
// still has the new file, so failures are not reported.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

enum class Replaced { kDone, kOwnerNotKept };

int RenameOver(const std::string& temporary, const std::string& target) {
  return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

// Swaps two paths' files in one step where the system can (Linux's
// renameat2); elsewhere (WebAssembly's file system, say) it fails with
// ENOSYS, and the caller checks, then renames.
int ExchangeFiles(const std::string& first, const std::string& second) {
#if defined(RENAME_EXCHANGE)
  return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
#else
  (void)first;
  (void)second;
  errno = ENOSYS;
  return -1;
#endif
}

// Puts the temporary in the target's place only while the target is the
// file that was read. The two trade places in one step, and the file that
// comes out is checked: someone else's (saved since the read) goes back,
// so that no check-then-rename leaves a moment in which another save is
// lost. Where the file system cannot trade places, check, then rename.
// `changed` tells that the target was left as someone else made it; the
// temporary, holding the new content, is then the caller's to remove.
int ExchangeIfUnchanged(const std::string& temporary, const std::string& target,
                        const WriteOptions& options, bool& changed) {
  changed = false;
  struct stat ours {};
  if (::stat(temporary.c_str(), &ours) != 0) return errno;
  if (ExchangeFiles(temporary, target) != 0) {
    if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) return errno;
    try {
      CheckUnchanged(target, options, nullptr);
    } catch (const ChangedFileError&) {
      changed = true;
      return 0;
    }
    return RenameOver(temporary, target);
  }
  struct stat displaced {};
  if (::stat(temporary.c_str(), &displaced) == 0 &&
      StampOf(displaced) == *options.unchanged_since) {
    return ::unlink(temporary.c_str()) == 0 ? 0 : errno;
  }
  changed = true;
  // Trade back, unless yet another save has replaced ours meanwhile: then
  // that newer save stays, and the displaced file, older than it, goes as
  // that save would have replaced it.
  struct stat now {};
  if (::stat(target.c_str(), &now) == 0 && now.st_dev == ours.st_dev &&
      now.st_ino == ours.st_ino) {
    ExchangeFiles(temporary, target);
  }
  return 0;
}

// Temporary beside `target`, then rename over it. `old_file` is the file
// replaced, if any: its owner and mode carry over. When the owner cannot
// be kept nothing is replaced and the answer says so.
Replaced ReplaceFile(const std::string& shown, const std::string& target,
                     const struct stat* old_file, const std::string& content,
                     const WriteOptions& options) {
  TemporaryFileGuard guard;
  std::string temporary;
  int fd = CreateTrackedTemporary(guard, target, temporary);
  if (fd < 0) {
    FailWith(shown, "cannot create a temporary file beside it", errno);
  }
  if (old_file != nullptr && !KeepOwner(fd, *old_file)) {
    ::close(fd);
    RemoveTrackedTemporary(guard, temporary);
    return Replaced::kOwnerNotKept;
  }
  int error = FillTemporary(fd, old_file, content, options);
  if (error != 0) {
    RemoveTrackedTemporary(guard, temporary);
    FailWith(shown, "cannot write the new content", error);
  }
  {
    HeldSignals hold;
    bool changed = false;
    error = options.unchanged_since ? ExchangeIfUnchanged(temporary, target, options, changed)
                                    : RenameOver(temporary, target);
    guard.Forget();
    if (error != 0 || changed) ::unlink(temporary.c_str());
    if (changed) throw ChangedFileError(shown);
  }
  if (error != 0) FailWith(shown, "cannot replace the file", error);
  SyncFolder(FolderOf(target));
  return Replaced::kDone;
}

// Empties the open file, then writes `content` into it. Emptied first, so
// that what is there at any moment is a part of one content, never old
// bytes behind new ones; the emptying reaches the disk before the first
// new byte does.
int OverwriteFile(int fd, const std::string& content,
                  const WriteOptions& options) {
  if (::ftruncate(fd, 0) != 0 || ::fdatasync(fd) != 0) return errno;
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  int error = WriteAll(fd, content, options);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  return error;
}

// Writes a copy of `old_content` into OldContentCopy(target), reads it back
// and compares. Returns 0 or an errno (EEXIST: a copy is there already,
// which may hold the only old content of an earlier rewrite; it is kept);
// on failure the new copy is gone.
int WriteVerifiedCopy(TemporaryFileGuard& guard, const std::string& target,
                      const std::string& old_content, std::string& copy) {
  copy = OldContentCopy(target);
  int fd = -1;
  {
    HeldSignals hold;
    fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    guard.Track(copy);
  }
  int error = FillTemporary(fd, nullptr, old_content, WriteOptions{});
  if (error == 0) {
    std::string read_back;
    int read_fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    error = read_fd < 0 ? errno : ReadAllFrom(read_fd, read_back);
    if (read_fd >= 0) ::close(read_fd);
    if (error == 0 && read_back != old_content) error = EIO;
  }
  if (error != 0) RemoveTrackedTemporary(guard, copy);
  return error;
}

// Reads the open file's old content for its rewrite, refusing when it is
// not the file that was read. Returns 0 or an errno.
int ReadOldContent(int fd, const std::string& shown, const WriteOptions& options,
                   std::string& old_content) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  try {
    CheckUnchanged(shown, options, &now);
  } catch (const ChangedFileError&) {
    ::close(fd);
    throw;
  }
  return ReadAllFrom(fd, old_content);
}

[[noreturn]] void FailToKeepCopy(const std::string& shown, const std::string& copy,
                                 int error) {
  if (error == EEXIST) {
    throw DocumentError(shown, "",
                        "cannot write it in place: " + copy +
                            " is there, the old content kept by an earlier "
                            "save that was cut short; lay the document out "
                            "again with kovdgm to put it right, or remove it");
  }
  FailWith(shown, "cannot keep a copy of its old content beside it", error);
}

// Rewrites the file itself, so that every hard link and the owner stay:
// first a verified copy of the old content beside it, then the new content
// over the old with the three signals held back; a failed write puts the
// old content back, or leaves the copy and names it.
void WriteInPlace(const std::string& shown, const std::string& target,
                  const std::string& content, const WriteOptions& options) {
  TemporaryFileGuard guard;
  int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) FailWith(shown, "cannot open it to write it in place", errno);
  std::string old_content;
  int error = ReadOldContent(fd, shown, options, old_content);
  std::string copy;
  if (error == 0) error = WriteVerifiedCopy(guard, target, old_content, copy);
  if (error != 0) {
    ::close(fd);
    FailToKeepCopy(shown, copy, error);
  }
  HeldSignals hold;
  guard.Forget();
  error = OverwriteFile(fd, content, options);
  if (error == 0 && ::close(fd) != 0) error = errno;
  if (error == 0) {
    ::unlink(copy.c_str());
    return;
  }
  int restore_error = OverwriteFile(fd, old_content, WriteOptions{});
  ::close(fd);
  if (restore_error != 0) {
    throw DocumentError(shown, "",
                        "cannot write it in place: " + Reason(error) +
                            "; its old content is kept in " + copy);
  }
  ::unlink(copy.c_str());
  FailWith(shown, "cannot write it in place (its old content was put back)",
           error);
}

// A device, a pipe or a socket: written as it stands, never replaced.
void WriteStream(const std::string& path, const std::string& content,
                 const WriteOptions& options) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) FailWith(path, "cannot open it for writing", errno);
  int error = WriteAll(fd, content, options);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) FailWith(path, "cannot write it", error);
}

}  // namespace

ReadOnlyFileError::ReadOnlyFileError(const std::string& path)
    : DocumentError(path, "", "the file is read-only, so it was left as it is") {}

void SetStreamInputLimit(size_t bytes) { stream_input_limit.store(bytes); }

ChangedFileError::ChangedFileError(const std::string& path)
    : DocumentError(path, "",
                    "changed while being laid out, so it was left as it is now "
                    "(lay it out again to lay out the new content)") {}

bool FileStamp::operator==(const FileStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

std::string OldContentCopy(const std::string& target) {
  return FolderOf(target) + "/" + BaseOf(target).substr(0, kTemporaryBaseLength) +
         kOldContentSuffix;
}

void RestoreOldContent(const std::string& target) {
  const std::string copy = OldContentCopy(target);
  std::string old_content = ReadWholeFile(copy);
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) FailWith(target, "cannot open it to put its old content back", errno);
  int error = 0;
  {
    HeldSignals hold;
    error = OverwriteFile(fd, old_content, WriteOptions{});
    if (::close(fd) != 0 && error == 0) error = errno;
  }
  if (error != 0) {
    FailWith(target, "cannot put its old content back from " + copy, error);
  }
  ::unlink(copy.c_str());
}

std::string ReadWholeFile(const std::string& path, std::optional<FileStamp>* stamp) {
  if (path == kStandardStream) return ReadStandardInput();
  auto folder_error = [&] {
    return DocumentError(path, "", "is a folder (give the files, e.g. " + path + "/*.bpmn)");
  };
  struct stat status {};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) throw folder_error();
    if (error == ELOOP) FailOnLinkLoop(path);
    FailWith(path, "cannot open the file", error);
  }
  const bool known = ::fstat(fd, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    ::close(fd);
    throw folder_error();
  }
  if (stamp != nullptr && known && S_ISREG(status.st_mode)) stamp->emplace(StampOf(status));
  std::string text;
  int error = ReadRest(fd, text, known ? &status : nullptr);
  ::close(fd);
  if (error == EFBIG) FailTooLong(path);
  if (error != 0) FailWith(path, "cannot read the file", error);
  return text;
}

std::string SaveTarget(const std::string& path) {
  if (path == kStandardStream) return path;
  struct stat file {};
  if (::stat(path.c_str(), &file) == 0) {
    return S_ISREG(file.st_mode) ? RealPath(path) : path;
  }
  if (errno == ELOOP) FailOnLinkLoop(path);
  return errno == ENOENT ? FollowLinks(path) : path;
}

void CheckWritable(const std::string& path, bool force) {
  if (path == kStandardStream) return;
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) {
    if (errno == ELOOP) FailOnLinkLoop(path);
    return;
  }
  if (force || !S_ISREG(file.st_mode)) return;
  if (IsReadOnly(RealPath(path), file)) throw ReadOnlyFileError(path);
}

void WriteFileAtomically(const std::string& path, const std::string& content,
                         const WriteOptions& options) {
  if (path == kStandardStream) return WriteStandardOutput(content);
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) {
    // A loop of links is no file to replace: the link would be lost.
    const int error = errno;
    if (error == ELOOP) FailOnLinkLoop(path);
    // The document read is gone: nothing to replace.
    if (options.unchanged_since) throw ChangedFileError(path);
    // Nothing there yet (or only a dangling link): a new file.
    std::string target = error == ENOENT ? FollowLinks(path) : path;
    ReplaceFile(path, target, nullptr, content, options);
    return;
  }
  CheckUnchanged(path, options, &file);
  if (S_ISDIR(file.st_mode)) {
    throw DocumentError(path, "", "it is a folder, not a file");
  }
  if (!S_ISREG(file.st_mode)) return WriteStream(path, content, options);
  std::string target = RealPath(path);
  if (!options.force && IsReadOnly(target, file)) {
    throw ReadOnlyFileError(path);
  }
  if (file.st_nlink > 1 ||
      ReplaceFile(path, target, &file, content, options) ==
          Replaced::kOwnerNotKept) {
    WriteInPlace(path, target, content, options);
  }
}

}  // namespace kovdgm::host
