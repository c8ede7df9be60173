/*
 * Builds error messages such as "a.bpmn: task: bad id", leaving out an empty place, and keeps the
 * parts.
 */
#include "host/document_error.h"

namespace kovdgm::host {
namespace {

std::string Compose(const std::string& file, const std::string& where,
                    const std::string& what) {
  std::string text = file;
  if (!where.empty()) text += ": " + where;
  return text + ": " + what;
}

}  // namespace

// The base is initialised first, so Compose reads the strings before they are moved.
DocumentError::DocumentError(std::string file, std::string where,
                             std::string what)
    : std::runtime_error(Compose(file, where, what)),
      file_(std::move(file)),
      where_(std::move(where)),
      what_(std::move(what)) {}

}  // namespace kovdgm::host
