// The one error of documents: which file, where in it, and what is wrong.
// Thrown by Document's loading and saving, by LayOut for a diagram the
// document lacks, and by the pictures. May be used from any thread.
#pragma once

#include <stdexcept>
#include <string>

#include "kovdgm/export.h"

namespace kovdgm {

class KOVDGM_API DocumentError : public std::runtime_error {
 public:
  // `where` is "line 4, column 17" for syntax, or "diagram 1, symbol 3,
  // key \"pool\"" for content; empty when the whole file is meant.
  // what() is the three joined, "FILE: WHERE: WHAT", with control
  // characters and broken UTF-8 written as \xHH so it is safe to print.
  DocumentError(std::string file, std::string where, std::string what);

  const std::string& file() const { return file_; }
  const std::string& where() const { return where_; }
  const std::string& what_is_wrong() const { return what_; }

 private:
  std::string file_;
  std::string where_;
  std::string what_;
};

}  // namespace kovdgm
