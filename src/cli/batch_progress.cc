// Drawing the progress line with a carriage return and erase-to-end-of-line,
// which every terminal understands.
#include "cli/batch_progress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace kovdgm::cli {
namespace {

// Cells between the two brackets, so the bar itself is always 32 characters wide.
constexpr size_t kBarWidth = 30;
constexpr char kEraseLine[] = "\r\033[K";

}  // namespace

std::string ProgressLine(size_t done, size_t total, double seconds) {
  // Capping done at total keeps the fill within the bar, and an empty batch shows a full bar
  // instead of dividing by zero. With 12 of 40 files, 12 * 30 / 40 fills 9 cells.
  const size_t filled =
      total == 0 ? kBarWidth : std::min(done, total) * kBarWidth / total;
  std::string line(kBarWidth + 2, '-');
  line.front() = '[';
  line.back() = ']';
  line.replace(1, filled, filled, '#');
  // Fractions of a second are dropped, and minutes run on past 59: 3725 seconds shows as 62:05.
  const long whole = static_cast<long>(seconds);
  char text[96];
  std::snprintf(text, sizeof text, " %zu/%zu files  %02ld:%02ld  %.1f files/s",
                done, total, whole / 60, whole % 60,
                seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
  return line + text;
}

void Progress::Above(const std::string& line) {
  // bar_ is empty before the first Show and after Finish, when there is nothing to erase.
  if (shown_ && !bar_.empty()) out_ << kEraseLine;
  out_ << line << "\n";
  if (shown_ && !bar_.empty()) Draw();
  out_.flush();
}

void Progress::Show(size_t done, double seconds) {
  if (!shown_) return;
  bar_ = ProgressLine(done, total_, seconds);
  Draw();
  out_.flush();
}

void Progress::Draw() { out_ << kEraseLine << bar_; }

void Progress::Finish() {
  if (shown_ && !bar_.empty()) out_ << kEraseLine;
  out_.flush();
  bar_.clear();
}

}  // namespace kovdgm::cli
