// A diagram document in the native JSON format or in BPMN 2.0 XML: loaded
// from a file or from memory, laid out with LayOut, saved in its own format.
//
// Threads: a Document is used by one thread at a time (its reading calls
// too, which fill caches of their own); different Documents may be used on
// different threads at once. The free functions here may be called from
// any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kovdgm/document_error.h"
#include "kovdgm/export.h"

namespace kovdgm {

enum class DocumentFormat { kJson, kBpmn };

// The two formats of a document, as files and in memory.
// The format a name gives: "json"; "bpmn" or "xml". nullopt for others.
KOVDGM_API std::optional<DocumentFormat> FormatNamed(const std::string& name);
// The format a file name's extension gives (.json; .bpmn or .xml), if any.
KOVDGM_API std::optional<DocumentFormat> FormatOfFileName(
    const std::string& path);

// One diagram of a document as it stands.
struct DiagramInfo {
  int32_t number = 0;
  std::string name;
  bool modified = false;  // unsaved changes: a run asks before laying out
  // What it holds: symbols (everything but connections, pools and lanes),
  // connections, pools and lanes.
  int32_t symbol_count = 0;
  int32_t connection_count = 0;
  int32_t pool_count = 0;
  int32_t lane_count = 0;
};

class KOVDGM_API Document {
 public:
  // Reads `path` ("-" for standard input) in `format`, or in the format its
  // extension names. Throws DocumentError naming the file, the place in it
  // and what is wrong; also when the format cannot be told.
  static Document Load(const std::string& path,
                       std::optional<DocumentFormat> format = std::nullopt);
  // Reads a document held in memory; `name` stands for it in errors. Throws
  // DocumentError naming the place in the text and what is wrong.
  static Document Parse(const std::string& text, DocumentFormat format,
                        const std::string& name = "document");

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  // The accessors below never fail.
  DocumentFormat format() const;
  // The name it was loaded under (a path, "standard input", or Parse's name).
  const std::string& name() const;
  // Its diagrams in document order, with their geometry as it stands now
  // (after LayOut: as the runs saved it).
  std::vector<DiagramInfo> diagrams() const;
  // What the reader met and ignored, one line each.
  const std::vector<std::string>& warnings() const;

  // The document's text in its own format, with the current geometry.
  // Throws only on a fault of the library (DocumentError or another
  // std::exception naming what could not be written).
  std::string Serialize() const;
  // Writes Serialize() to `path` through a temporary file beside it, so a
  // failure leaves the old file as it was ("-" writes standard output).
  // Throws DocumentError when it cannot write (the message names the file
  // and why) or when the text would not read back; the old file is then
  // left as it was.
  void Save(const std::string& path) const;

 private:
  friend class DocumentAccess;
  struct Impl;
  explicit Document(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace kovdgm
