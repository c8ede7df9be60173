// The progress line of a batch on a terminal: a bar, files done of the
// total, the time so far and the rate, redrawn in place, with message lines
// printed above it. Without a terminal only the message lines are printed.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace kovdgm::cli {

class Progress {
 public:
  // `shown`: draw the bar (the stream is a terminal and not --quiet).
  Progress(std::ostream& out, size_t total, bool shown)
      : out_(out), total_(total), shown_(shown) {}

  // Prints a message line, above the bar when there is one.
  void Above(const std::string& line);
  // Redraws the bar for `done` files after `seconds`.
  void Show(size_t done, double seconds);
  // Clears the bar, leaving the message lines.
  void Finish();

 private:
  void Draw();

  std::ostream& out_;
  size_t total_;
  bool shown_;
  std::string bar_;  // the line as last drawn
};

// The bar's text: "[#####-----]  12/40 files  00:03  4.0 files/s".
std::string ProgressLine(size_t done, size_t total, double seconds);

}  // namespace kovdgm::cli
