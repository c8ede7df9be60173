// The message box of the command line: the save question is answered from
// --save-first or asked on the terminal; warnings are printed.
#pragma once

#include <string>

#include "cli/console.h"
#include "kovdgm/host_model.h"

namespace kovdgm::cli {

enum class SaveFirst { kAsk, kYes, kNo };

class ConsoleMessageBox : public MessageBox {
 public:
  // `quiet` keeps the warnings to itself.
  ConsoleMessageBox(Console& console, SaveFirst save_first, bool quiet = false)
      : console_(console), save_first_(save_first), quiet_(quiet) {}

  // Questions (Yes/No/Cancel) get an answer; every other box is a warning,
  // printed as "kovdgm: warning: TEXT" and answered OK.
  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override;

  bool asked() const { return asked_; }
  int32_t answer() const { return answer_; }
  // True when the question was answered Cancel for want of a terminal.
  bool cancelled_without_terminal() const { return no_terminal_; }
  bool warned() const { return warned_; }

 private:
  int32_t AskOnTerminal(const std::string& text, const std::string& title);

  Console& console_;
  SaveFirst save_first_;
  bool quiet_ = false;
  bool asked_ = false;
  int32_t answer_ = 0;
  bool no_terminal_ = false;
  bool warned_ = false;
};

}  // namespace kovdgm::cli
