// Folders walked for their documents.
#include "cli/input_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/jobs.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

// The comparison is case-sensitive, so "a.BPMN" in a folder is passed over.
bool IsDocumentName(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".bpmn" || extension == ".json";
}

// A path that can't be examined counts as no folder rather than throwing, so a missing file stays
// in the list as a plain input.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return path != "-" && fs::is_directory(path, error);
}

// The documents in `folder` and below it, sorted by their path.
std::vector<InputFile> DocumentsIn(const std::string& folder) {
  std::vector<InputFile> found;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
  // A failure to open or advance ends the walk and throws below, so a partial list is never
  // returned.
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const fs::path& path = walk->path();
    if (path.filename().string().rfind('.', 0) == 0) {
      // Skipping the entry alone would still descend into a hidden folder; this keeps the walk out
      // of it.
      if (walk->is_directory(error)) walk.disable_recursion_pending();
      continue;
    }
    if (walk->is_regular_file(error) && IsDocumentName(path)) {
      found.push_back({path.string(), path.lexically_relative(folder).string()});
    }
  }
  if (error) {
    throw UsageError{folder + ": cannot walk the folder: " + error.message()};
  }
  // Directory iteration has no specified order; sorting makes it repeatable.
  std::sort(found.begin(), found.end(),
            [](const InputFile& a, const InputFile& b) { return a.path < b.path; });
  if (found.empty()) {
    throw UsageError{folder + " is a folder with no .bpmn or .json documents in it; give "
                     "the documents themselves, for example " + folder + "/*.xml"};
  }
  return found;
}

}  // namespace

// Inputs keep their given order and repeats are not removed: a file named both directly and
// through its folder appears twice.
std::vector<InputFile> ExpandInputs(const std::vector<std::string>& inputs) {
  std::vector<InputFile> files;
  for (const std::string& input : inputs) {
    if (!IsFolder(input)) {
      files.push_back({input, input == "-" ? input : fs::path(input).filename().string()});
      continue;
    }
    std::vector<InputFile> found = DocumentsIn(input);
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

bool AnyFolder(const std::vector<std::string>& inputs) {
  return std::any_of(inputs.begin(), inputs.end(), IsFolder);
}

// Only the last extension changes and subfolders stay: "a/x.v2.json" with ".svg" gives
// "a/x.v2.svg".
std::string PictureName(const std::string& name, const std::string& extension) {
  return fs::path(name).replace_extension(extension).string();
}

}  // namespace kovdgm::cli
