// The document error's one-line text: file, place, what is wrong.
#include "store/document_error.h"

namespace kovdgm {
namespace {

std::string Compose(const std::string& file, const std::string& where,
                    const std::string& what) {
  std::string text;
  text.reserve(file.size() + where.size() + what.size() + 4);
  text.append(file);
  if (!where.empty()) text.append(": ").append(where);
  text.append(": ").append(what);
  return text;
}

}  // namespace

DocumentError::DocumentError(std::string file, std::string where,
                             std::string what)
    : std::runtime_error(Compose(file, where, what)),
      file_(std::move(file)),
      where_(std::move(where)),
      what_(std::move(what)) {}

}  // namespace kovdgm
