// The command line's message box: the save question and the warnings.
#include "cli/console_message_box.h"

#include <cctype>
#include <istream>
#include <ostream>

#include "cli/messages.h"

namespace kovdgm::cli {

// Separates the Yes/No/Cancel question from other boxes, which are recorded as warnings, printed
// unless quiet, and answered OK. A question is settled by --save-first or passed to AskOnTerminal;
// without a terminal it becomes Cancel and no_terminal_ is set. The flags and the last answer stay
// in the object for its accessors.
int32_t ConsoleMessageBox::Show(const std::string& text,
                                const std::string& title, int32_t style) {
  if (style != kStyleYesNoCancelQuestion) {
    warned_ = true;
    if (!quiet_) PrintWarning(console_.err, text);
    return kAnswerOk;
  }
  asked_ = true;
  switch (save_first_) {
    case SaveFirst::kYes: answer_ = kAnswerYes; break;
    case SaveFirst::kNo: answer_ = kAnswerNo; break;
    case SaveFirst::kAsk:
      if (console_.input_is_terminal) {
        answer_ = AskOnTerminal(text, title);
      } else {
        no_terminal_ = true;
        answer_ = kAnswerCancel;
      }
      break;
  }
  return answer_;
}

int32_t ConsoleMessageBox::AskOnTerminal(const std::string& text,
                                         const std::string& /*title*/) {
  while (true) {
    // The question's title is the component's name; the command's messages
    // all start with the command's own.
    console_.err << "kovdgm: " << text << " [y]es / [n]o / [c]ancel: ";
    console_.err.flush();
    std::string line;
    if (!std::getline(console_.in, line)) return kAnswerCancel;
    char first = line.empty() ? '\0'
                              : static_cast<char>(std::tolower(
                                    static_cast<unsigned char>(line[0])));
    if (first == 'y') return kAnswerYes;
    if (first == 'n') return kAnswerNo;
    if (first == 'c') return kAnswerCancel;
  }
}

}  // namespace kovdgm::cli
