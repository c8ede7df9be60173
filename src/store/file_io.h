// Reading a whole file and saving one the way a careful editor does: a
// regular file is replaced atomically (temporary file beside it, then
// rename) keeping its owner and mode, a symbolic link is followed, a device
// or pipe is written as a stream, a hard-linked file is rewritten in place
// behind a verified copy of its old content. Failures are DocumentErrors.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "store/document_error.h"

namespace kovdgm::host {

struct WriteOptions {
  // Writes a read-only file too; it stays read-only.
  bool force = false;
  // Called as the content goes out, with the bytes written so far and the
  // total; long saves can show progress with it.
  std::function<void(size_t done, size_t total)> progress;
};

// The save refused to write over a read-only file (WriteOptions::force
// was not given). The command names its flag in the message it shows.
class ReadOnlyFileError : public DocumentError {
 public:
  explicit ReadOnlyFileError(const std::string& path);
};

std::string ReadWholeFile(const std::string& path);

// "-" writes standard output. SIGINT, SIGTERM and SIGHUP during the save
// remove its temporary file before they take their usual course.
void WriteFileAtomically(const std::string& path, const std::string& content,
                         const WriteOptions& options = {});

// The file a save of `path` writes: the end of a chain of symbolic links,
// even a dangling one, or `path` itself; "-" stays "-".
std::string SaveTarget(const std::string& path);

// Throws ReadOnlyFileError when `path` (after links) is an existing regular
// file that may not be written and `force` is false: the check a save makes
// first, for callers that want to refuse before any work is done.
void CheckWritable(const std::string& path, bool force);

}  // namespace kovdgm::host
