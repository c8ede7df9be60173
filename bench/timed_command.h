// Runs a program to its end, its output thrown away, and tells how long it
// took and the most memory it held: for timing whole commands beside each
// other in the benchmark tables.
#pragma once

#include <string>
#include <vector>

namespace kovdgm::bench {

struct CommandRun {
  bool ok = false;           // started, and exited with status 0
  double milliseconds = 0;   // wall-clock time from start to exit
  long peak_kilobytes = 0;   // its peak resident memory (wait4's ru_maxrss)
};

CommandRun RunCommand(const std::vector<std::string>& arguments);

// The same for a run that must succeed to be measured: a command that stops
// at once would look fast. On failure the table ends there, naming it.
CommandRun RunMeasured(const std::vector<std::string>& arguments);

}  // namespace kovdgm::bench
