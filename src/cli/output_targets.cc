// Checks of the command's output files before any work is done.
#include "cli/output_targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/jobs.h"
#include "document/engine.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

// The file `path` names, if it exists: standard output's own for "-".
bool StatOf(const std::string& path, struct stat& file) {
  if (path == "-") return ::fstat(STDOUT_FILENO, &file) == 0;
  return ::stat(path.c_str(), &file) == 0;
}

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

bool SameOutputFile(const std::string& a, const std::string& b) {
  if (a == "-" && b == "-") return true;
  struct stat file_a {};
  struct stat file_b {};
  bool a_exists = StatOf(a, file_a);
  bool b_exists = StatOf(b, file_b);
  if (a_exists && b_exists) {
    return file_a.st_dev == file_b.st_dev && file_a.st_ino == file_b.st_ino &&
           !S_ISCHR(file_a.st_mode);
  }
  if (a_exists || b_exists || a == "-" || b == "-") return false;
  return FileToBeMade(a) == FileToBeMade(b);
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
