// Reading a whole file and saving one the way a careful editor does: a
// regular file is replaced atomically (temporary file beside it, then
// rename) keeping its owner and mode, a symbolic link is followed, a device
// or pipe is written as a stream, a hard-linked file is rewritten in place
// behind a verified copy of its old content (NAME.kovdgm-old, which an
// interrupted rewrite leaves for the next run to find). Failures are
// DocumentErrors.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "store/document_error.h"

namespace kovdgm::host {

// Which file was read and how it stood: enough to tell that it was
// replaced, rewritten or touched since.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileStamp& other) const;
};

struct WriteOptions {
  // Writes a read-only file too; it stays read-only.
  bool force = false;
  // Called as the content goes out, with the bytes written so far and the
  // total; long saves can show progress with it.
  std::function<void(size_t done, size_t total)> progress;
  // The file as it was read: a save over it replaces it only while it is
  // still that file, unmodified (checked again just before the rename),
  // else ChangedFileError and the file is left as someone else made it.
  std::optional<FileStamp> unchanged_since;
};

// The save refused to write over a read-only file (WriteOptions::force
// was not given). The command names its flag in the message it shows.
class ReadOnlyFileError : public DocumentError {
 public:
  explicit ReadOnlyFileError(const std::string& path);
};

// The file someone else replaced or modified after it was read; the save
// left it as it now is. The command counts it as a failed layout.
class ChangedFileError : public DocumentError {
 public:
  explicit ChangedFileError(const std::string& path);
};

// Input from a pipe, a device or standard input, which tell no length, is
// read up to a limit, 1 GiB unless set otherwise; past it the read is a
// DocumentError that names the limit. Regular files are read whole.
inline constexpr size_t kDefaultStreamInputLimit = size_t{1} << 30;
void SetStreamInputLimit(size_t bytes);

// Reads the whole file ("-": standard input). `stamp`, when given, gets
// a regular file's identity as it was read, and stays empty for others.
std::string ReadWholeFile(const std::string& path,
                          std::optional<FileStamp>* stamp = nullptr);

// The copy of a hard-linked document's old content that its in-place
// rewrite keeps beside it until the new content is all on disk: TARGET's
// name with ".kovdgm-old". Found there, it tells of a rewrite that was cut
// short (a kill, a crash): the document is then either complete or empty
// or a part of the new content, never a mix of new and old.
std::string OldContentCopy(const std::string& target);
// Puts the copy's content back into `target` in place (its links stay)
// and removes the copy. Throws DocumentError.
void RestoreOldContent(const std::string& target);

// "-" writes standard output. SIGINT, SIGTERM and SIGHUP during the save
// remove its temporary file before they take their usual course.
void WriteFileAtomically(const std::string& path, const std::string& content,
                         const WriteOptions& options = {});

// The file a save of `path` writes: the end of a chain of symbolic links,
// even a dangling one, or `path` itself; "-" stays "-". DocumentError when
// the links form a loop.
std::string SaveTarget(const std::string& path);

// Throws ReadOnlyFileError when `path` (after links) is an existing regular
// file that may not be written and `force` is false: the check a save makes
// first, for callers that want to refuse before any work is done. A loop
// of symbolic links is a DocumentError naming `path`.
void CheckWritable(const std::string& path, bool force);

}  // namespace kovdgm::host
