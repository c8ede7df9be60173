// check, list and render on many documents: each input (a folder stands for
// the documents in it) in turn, a document that fails told and the others
// still done.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/input_files.h"

namespace kovdgm::cli {

// Runs `one` on each input; `several` tells it that there is more than one,
// so that its output names each document. A document error, a read-only
// output or a usage error of one document (a --diagram it lacks) is told
// and the others go on. Answers the highest status.
int ForEachInput(const std::vector<std::string>& inputs, Console& console,
                 const std::function<int(const InputFile& file, bool several)>& one);

}  // namespace kovdgm::cli
