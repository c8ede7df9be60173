// The BPMN files the tests run over: the repository's own hand-made corpus
// (tests/corpus), and the real-world files of the shared corpus when that
// folder is there (KOVDGM_SHARED_CORPUS at configure time, by default
// ../shared/corpus beside the repository). Nothing outside the repository
// is needed: without the shared corpus the tests say so in one line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovdgm::testing {

// The .bpmn files of tests/corpus, then those of the shared corpus, each
// folder sorted by name. Prints one line (once per program) when the shared
// corpus is absent.
std::vector<std::filesystem::path> CorpusFiles();

// `text` of a BPMN file with its BPMNDiagram elements (prefixed or not)
// removed, as a tool that writes no drawing would write it.
std::string WithoutDrawing(std::string text);

// The repository's own corpus folder.
std::filesystem::path OwnCorpus();

}  // namespace kovdgm::testing
