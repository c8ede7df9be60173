// The host's one error value for documents: which file, where in it, and
// what is wrong. The command turns it into one line and exit status 3.
// Also the helpers that make text taken from a document fit such a line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "kovdgm/document_error.h"

namespace kovdgm::host {

// The public DocumentError under the host's name. Its one-line text
// (what()) is safe for a terminal: see TerminalSafe.
using DocumentError = kovdgm::DocumentError;

// A document that the host wrote would not read back: a fault of the host,
// not of the user's document, which is left as it was. The command exits
// with status 1 for it.
class UnreadableOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `text` with every byte that could act on a terminal or is no UTF-8
// (control characters, DEL, C1 controls, broken sequences) written as
// \xHH, and backslashes doubled; valid UTF-8 letters stay as they are.
std::string TerminalSafe(std::string_view text);

// Text quoted from a document for a message: between double quotes, cut
// after 40 bytes with the full length named (the error's line then makes it
// terminal-safe).
std::string QuotedInput(std::string_view text);

// A number's text from a document for a message: itself when short, else
// its first digits and how many characters it has.
std::string ShortNumberText(std::string_view text);

}  // namespace kovdgm::host
