// Checks of the command's output files before any work is done.
#include "cli/output_targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/jobs.h"
#include "document/engine.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

// Where a save of `path` would make its file: links followed, the folders
// resolved as far as they exist.
std::string FileToBeMade(const std::string& path) {
  std::error_code error;
  fs::path target = fs::absolute(host::SaveTarget(path), error);
  if (error) return path;
  fs::path resolved = fs::weakly_canonical(target, error);
  return error ? target.lexically_normal().string() : resolved.string();
}

}  // namespace

std::string FileIdentity(const std::string& path) {
  struct stat file {};
  if (path == "-") {
    if (::fstat(STDOUT_FILENO, &file) != 0 || S_ISCHR(file.st_mode)) return "-";
  } else if (::stat(path.c_str(), &file) != 0) {
    if (errno == ELOOP) {
      throw host::DocumentError(path, "",
                                "cannot follow its symbolic links: they form a loop");
    }
    return "path " + FileToBeMade(path);
  }
  if (S_ISCHR(file.st_mode)) return "";
  return "file " + std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino);
}

bool SameOutputFile(const std::string& a, const std::string& b) {
  const std::string identity = FileIdentity(a);
  return !identity.empty() && identity == FileIdentity(b);
}

void CheckOutputs(const std::vector<NamedOutput>& outputs,
                  const std::string& input, bool force) {
  // An input that cannot be read is told as such, not as an output that
  // cannot be written (a file without any permission has no write
  // permission either).
  if (input != "-" && ::access(input.c_str(), R_OK) != 0 && errno == EACCES) {
    throw host::DocumentError(input, "", std::string("cannot read the file: ") +
                                             std::strerror(EACCES));
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedOutput& output = outputs[i];
    // Every output's folder is there before any work, so that no output is
    // written when a later one could not be.
    const fs::path folder = fs::path(output.path).parent_path();
    std::error_code error;
    if (output.path != "-" && !folder.empty() && !fs::is_directory(folder, error)) {
      throw UsageError{output.shown + ": there is no folder " + folder.string() +
                       " to write it in"};
    }
    if (output.is_picture && input != "-" && SameOutputFile(output.path, input)) {
      throw UsageError{output.shown + ": that is the input document; draw "
                                      "the picture into a file of its own"};
    }
    for (size_t j = 0; j < i; ++j) {
      if (SameOutputFile(outputs[j].path, output.path)) {
        throw UsageError{output.shown + " and " + outputs[j].shown +
                         " are the same file; give each output a file of "
                         "its own"};
      }
    }
  }
  for (const NamedOutput& output : outputs) {
    host::CheckWritable(output.path, force);
  }
}

}  // namespace kovdgm::cli
