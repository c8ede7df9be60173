// One document after another, each failure told where it happened.
#include "cli/many_inputs.h"

#include <algorithm>

#include "cli/jobs.h"
#include "cli/kovdgm_command.h"
#include "cli/messages.h"
#include "document/engine.h"

namespace kovdgm::cli {

int ForEachInput(const std::vector<std::string>& inputs, Console& console,
                 const std::function<int(const InputFile& file, bool several)>& one) {
  // Folders are expanded first, so one folder holding two documents already counts as several.
  const std::vector<InputFile> files = ExpandInputs(inputs);
  const bool several = files.size() > 1;
  // Checked before the first document is run, so that a refused call leaves no partial output.
  if (several && std::any_of(files.begin(), files.end(),
                             [](const InputFile& file) { return file.path == "-"; })) {
    throw UsageError{"- (standard input) can only be the only input"};
  }
  int status = kExitDone;
  for (const InputFile& file : files) {
    // One document alone reports as it always has: its error ends the run.
    if (!several) return one(file, false);
    try {
      // The maximum keeps an earlier failure's status when later documents succeed.
      status = std::max(status, one(file, true));
    } catch (const UsageError& error) {
      PrintError(console.err, error.message);
      // Exceptions of other types are not caught here and end the whole run.
      status = std::max(status, kExitUsage);
    } catch (const host::ReadOnlyFileError& error) {
      // ReadOnlyFileError is a DocumentError, so this handler must stand before the general one or
      // it would never be reached.
      PrintError(console.err, ReadOnlyMessage(error));
      status = std::max(status, kExitBadDocument);
    } catch (const host::DocumentError& error) {
      PrintError(console.err, error.what());
      status = std::max(status, kExitBadDocument);
    }
  }
  return status;
}

}  // namespace kovdgm::cli
