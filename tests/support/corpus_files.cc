// Listing the corpus folders.
#include "corpus_files.h"

#include <algorithm>
#include <iostream>
#include <mutex>

namespace kovdgm::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> BpmnFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".bpmn") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

fs::path OwnCorpus() { return KOVDGM_OWN_CORPUS_DIR; }

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files = BpmnFilesIn(OwnCorpus());
  const fs::path shared = KOVDGM_SHARED_CORPUS_DIR;
  std::error_code error;
  if (fs::is_directory(shared, error)) {
    std::vector<fs::path> more = BpmnFilesIn(shared);
    files.insert(files.end(), more.begin(), more.end());
  } else {
    static std::once_flag said;
    std::call_once(said, [&] {
      std::cout << "no shared corpus at " << shared.string()
                << "; the repository's own corpus (tests/corpus) only\n";
    });
  }
  return files;
}

}  // namespace kovdgm::testing
