// Listing the corpus folders.
#include "corpus_files.h"

#include <algorithm>
#include <iostream>
#include <mutex>

namespace kovdgm::testing {
namespace {

namespace fs = std::filesystem;

// Collects the .bpmn files the tests run on, first the repository's own and then the shared ones
// if that folder exists. Each folder is sorted, because directory order is unspecified, but the
// joined list is not sorted again. A folder that cannot be opened gives no files.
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

std::string WithoutDrawing(std::string text) {
  for (const char* tag : {"bpmndi:BPMNDiagram", "BPMNDiagram"}) {
    const std::string open = std::string("<") + tag, close = std::string("</") + tag + ">";
    // The tag must be followed by a space or ">", so a longer name with the same beginning is left
    // alone.
    for (size_t begin; (begin = text.find(open + " ")) != std::string::npos ||
                       (begin = text.find(open + ">")) != std::string::npos;) {
      const size_t end = text.find(close, begin);
      // Without a closing tag nothing is erased, and the search would find the same place forever.
      if (end == std::string::npos) break;
      text.erase(begin, end + close.size() - begin);
    }
  }
  return text;
}

fs::path OwnCorpus() { return KOVDGM_OWN_CORPUS_DIR; }

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files = BpmnFilesIn(OwnCorpus());
  const fs::path shared = KOVDGM_SHARED_CORPUS_DIR;
  std::error_code error;
  if (fs::is_directory(shared, error)) {
    std::vector<fs::path> more = BpmnFilesIn(shared);
    files.insert(files.end(), more.begin(), more.end());
  } else {
    // Tells this once per process, however often the list is requested.
    static std::once_flag said;
    std::call_once(said, [&] {
      std::cout << "no shared corpus at " << shared.string()
                << "; the repository's own corpus (tests/corpus) only\n";
    });
  }
  return files;
}

}  // namespace kovdgm::testing
