// A diagram document on disk in either format: loaded into a DiagramStore,
// and written back from a (laid-out) store in the format it came in.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kovdgm/document.h"
#include "store/diagram_store.h"
#include "store/file_io.h"

namespace kovdgm::host {

class BpmnDocument;

// The public API's format, one type for the engine and the API.
using kovdgm::DocumentFormat;

// The format a file name's extension names (.json; .bpmn or .xml), if any.
std::optional<DocumentFormat> FormatOfName(const std::string& path);

// The format named by `format_option` ("json" or "bpmn") or else by the
// path's extension (.json; .bpmn or .xml). DocumentError when neither says.
DocumentFormat ChooseFormat(const std::string& path,
                            const std::optional<std::string>& format_option);

// A run on `path` that finds the old-content copy of an in-place rewrite
// that was cut short (OldContentCopy) puts the document right before it
// reads it: a document that reads as `format` (the rewrite had finished)
// loses the copy; one that does not gets its old content back. Answers
// what was done, for a warning, or "" when there was no copy. Throws
// DocumentError when the old content cannot be put back.
std::string RecoverInterruptedSave(const std::string& path, DocumentFormat format);

class DocumentFile {
 public:
  // Reads `path` ("-" for standard input). Throws DocumentError.
  static DocumentFile Load(const std::string& path, DocumentFormat format);
  // Throws DocumentError when `text` does not read as a document.
  static void CheckText(const std::string& text, const std::string& name,
                        DocumentFormat format);
  // A BPMN document keeps `text`; pass it moved when it is not needed after.
  static DocumentFile Parse(std::string text, const std::string& name,
                            DocumentFormat format);

  DocumentFile(DocumentFile&&) noexcept;
  DocumentFile& operator=(DocumentFile&&) noexcept;
  ~DocumentFile();

  DocumentFormat format() const { return format_; }
  const DiagramStore& store() const;
  // What the reader ignored, one line each.
  const std::vector<std::string>& warnings() const { return warnings_; }
  // The BPMN document behind a BPMN file, nullptr for JSON.
  const BpmnDocument* bpmn() const { return bpmn_.get(); }

  // The document's text with the geometry of `laid_out`.
  std::string Serialize(const DiagramStore& laid_out) const;
  // `laid_out` drawn as Serialize writes it, for pictures: for BPMN what
  // the writer does after the layout (pools apart, groups fitted around what
  // they frame, as group boxes of their own) put into a copy; for JSON
  // `laid_out` itself. Throws DocumentError as Serialize does.
  DiagramStore AsWritten(const DiagramStore& laid_out) const;
  // What a picture of `text`, the saved text of `laid_out`, draws: for BPMN
  // the text read back, drawn as written (AsWritten of the store it reads
  // as), so that the picture shows what the file does; for JSON `laid_out`.
  static DiagramStore AsSaved(const std::string& text, DocumentFormat format,
                              const DiagramStore& laid_out);
  // Serialize, then save into `path` as WriteFileAtomically does ("-"
  // writes standard output).
  void Save(const DiagramStore& laid_out, const std::string& path,
            const WriteOptions& options = {}) const;
  // Save in two halves: the text to save into `path` (a failure to make it
  // is an UnreadableOutputError, as Save reports it), and the saving of
  // such a text, which first makes sure it reads back. Between the two the
  // document may be let go, so that the check reuses its memory.
  std::string TextToSave(const DiagramStore& laid_out, const std::string& path) const;
  static void SaveText(const std::string& text, DocumentFormat format,
                       const std::string& path, const WriteOptions& options = {});

 private:
  DocumentFile(DocumentFormat format, DiagramStore store);

  DocumentFormat format_;
  DiagramStore store_;
  std::vector<std::string> warnings_;
  std::unique_ptr<BpmnDocument> bpmn_;
};

}  // namespace kovdgm::host
