// The streams and terminal facts the command works with, so that tests can
// run it in-process with string streams.
#pragma once

#include <iosfwd>

namespace kovdgm::cli {

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool input_is_terminal = false;
  bool error_is_terminal = false;  // progress is drawn on `err` only then
};

}  // namespace kovdgm::cli
