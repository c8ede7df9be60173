// A document on disk in JSON or BPMN form: format choice, loading, and
// writing the laid-out store back in the same format.
#include "document/document_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "bpmn/bpmn_document.h"
#include "store/document_error.h"
#include "store/file_io.h"
#include "json/json_document.h"

namespace kovdgm::host {
namespace {

// Picks a document's format, reads it into a store, and writes a laid-out store back as text that
// is checked before it replaces anything. Load goes through Parse; for BPMN the BpmnDocument made
// there is kept in bpmn_, whose presence decides where store(), AsWritten and Serialize get their
// answer. Saving runs TextToSave, then SaveText, which puts the text through CheckText before it
// writes. RecoverInterruptedSave belongs before Load, since it may change what the file holds.
std::string LowerExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "v1.bpmn/orders" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return "";
  }
  std::string extension = path.substr(dot + 1);
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold in a non-ASCII name.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

std::optional<DocumentFormat> FormatOfName(const std::string& path) {
  return FormatNamed(LowerExtension(path));
}

DocumentFormat ChooseFormat(const std::string& path,
                            const std::optional<std::string>& format_option) {
  std::error_code error;
  // With an error code the test does not throw: a path that cannot be examined counts as no folder
  // and goes on to the format choice.
  if (path != "-" && std::filesystem::is_directory(path, error)) {
    throw DocumentError(path, "", "is a folder (give the files, e.g. " + path + "/*.bpmn)");
  }
  // The option wins over the extension, and an unknown option is not rescued by it: "a.json" with
  // the option "yaml" is refused below.
  std::optional<DocumentFormat> format =
      FormatNamed(format_option.value_or(LowerExtension(path)));
  if (format) return *format;
  if (format_option) {
    throw DocumentError(path, "", "unknown format \"" + *format_option +
                                      "\" (use json or bpmn)");
  }
  if (path == "-") {
    throw DocumentError("standard input", "",
                        "give --format json or --format bpmn to say what it holds");
  }
  throw DocumentError(path, "",
                      "cannot tell the format from the file name; name it "
                      ".json, .bpmn or .xml, or give --format json|bpmn");
}

DocumentFile::DocumentFile(DocumentFormat format, DiagramStore store)
    : format_(format), store_(std::move(store)) {}
// Defaulted here rather than in the header, which only declares BpmnDocument: destroying the
// unique_ptr to it needs the complete type.
DocumentFile::DocumentFile(DocumentFile&&) noexcept = default;
DocumentFile& DocumentFile::operator=(DocumentFile&&) noexcept = default;
DocumentFile::~DocumentFile() = default;

// A BPMN document's store is its BpmnDocument's, not a copy of it.
const DiagramStore& DocumentFile::store() const {
  return bpmn_ ? bpmn_->store() : store_;
}

DocumentFile DocumentFile::Load(const std::string& path,
                                DocumentFormat format) {
  return Parse(ReadWholeFile(path), path == "-" ? "standard input" : path,
               format);
}

DocumentFile DocumentFile::Parse(std::string text, const std::string& name,
                                 DocumentFormat format) {
  if (format == DocumentFormat::kJson) {
    return DocumentFile(format, ParseJsonDocument(text, name));
  }
  auto bpmn = std::make_unique<BpmnDocument>(BpmnDocument::Parse(std::move(text), name));
  // The store given here stays empty, as store() answers from bpmn_ once that is set.
  DocumentFile file(format, DiagramStore());
  // The warnings are copied before the next line moves the pointer away, which leaves `bpmn` null.
  file.warnings_ = bpmn->warnings();
  file.bpmn_ = std::move(bpmn);
  return file;
}

DiagramStore DocumentFile::AsWritten(const DiagramStore& laid_out) const {
  if (bpmn_) return bpmn_->WrittenStore(laid_out);
  return laid_out;
}

DiagramStore DocumentFile::AsSaved(const std::string& text, DocumentFormat format,
                                   const DiagramStore& laid_out) {
  if (format != DocumentFormat::kBpmn) return laid_out;
  const DocumentFile saved = Parse(text, "the saved document", format);
  // For BPMN nothing of `laid_out` reaches the result: the store read from the text is itself
  // passed through AsWritten. The answer is a value, so it outlives `saved`.
  return saved.AsWritten(saved.store());
}

std::string DocumentFile::Serialize(const DiagramStore& laid_out) const {
  if (bpmn_) return bpmn_->Write(laid_out);
  return WriteJsonDocument(laid_out);
}

namespace {

// How a save names its target in messages, and what becomes of it when the
// save fails. The messages quote the error of the read-back, already
// terminal-safe.
std::string ShownTarget(const std::string& path) {
  return path == "-" ? "standard output" : TerminalSafe(path);
}

std::string KeptTarget(const std::string& path) {
  return path == "-" ? "nothing was written" : ShownTarget(path) + " is left as it was";
}

}  // namespace

std::string DocumentFile::TextToSave(const DiagramStore& laid_out,
                                     const std::string& path) const {
  try {
    return Serialize(laid_out);
  } catch (const DocumentError&) {
    // This handler stands first so that a DocumentError leaves as it is, whatever its base class;
    // the clauses below would otherwise be free to wrap it.
    throw;
  } catch (const std::logic_error& error) {
    // logic_error and runtime_error are separate branches of std::exception, hence two handlers
    // with one message. Anything else, such as std::bad_alloc, passes through unwrapped.
    throw UnreadableOutputError("internal error: the document for " + ShownTarget(path) +
                                " could not be written (" + error.what() + "); " +
                                KeptTarget(path));
  } catch (const std::runtime_error& error) {
    throw UnreadableOutputError("internal error: the document for " + ShownTarget(path) +
                                " could not be written (" + error.what() + "); " +
                                KeptTarget(path));
  }
}

void DocumentFile::SaveText(const std::string& text, DocumentFormat format,
                            const std::string& path, const WriteOptions& options) {
  // The last guard before anything is replaced: what would not read back
  // would leave the user with a file the tool itself refuses. A BPMN text
  // goes through every step of reading that can refuse it, without making
  // the store it would be read into.
  const std::string shown = ShownTarget(path);
  try {
    CheckText(text, shown, format);
  } catch (const DocumentError& error) {
    throw UnreadableOutputError("internal error: the document written for " + shown +
                                " would not read back (" + error.what() + "); " +
                                KeptTarget(path));
  }
  // Outside the try, so that an error in writing is not reported as a text that would not read
  // back. The raw `path` goes in, since `shown` is only for messages.
  WriteFileAtomically(path, text, options);
}

void DocumentFile::CheckText(const std::string& text, const std::string& name,
                             DocumentFormat format) {
  if (format == DocumentFormat::kBpmn) {
    BpmnDocument::Check(text, name);
  } else {
    // The parsed document is dropped at once; what counts is whether Parse throws.
    Parse(text, name, format);
  }
}

std::string RecoverInterruptedSave(const std::string& path, DocumentFormat format) {
  if (path == "-") return "";
  const std::string target = SaveTarget(path);
  const std::string copy = OldContentCopy(target);
  std::error_code error;
  // Without a copy there is nothing to recover, and the document is not even read.
  if (!std::filesystem::is_regular_file(copy, error)) return "";
  bool complete = true;
  try {
    // Reading and checking share the try, so a DocumentError from either marks the document
    // incomplete. The file is read at `target`, while messages name the `path` the user gave.
    DocumentFile::CheckText(ReadWholeFile(target), path, format);
  } catch (const DocumentError&) {
    complete = false;
  }
  if (complete) {
    std::filesystem::remove(copy, error);
    return TerminalSafe(copy) +
           " was left by a save that was cut short after it had written the "
           "document; the document is complete, so the copy was removed";
  }
  // Called outside the try, so a failure to put the content back reaches the caller, and the
  // message below is made only after success.
  RestoreOldContent(target);
  return TerminalSafe(path) +
         " was left incomplete by a save that was cut short; its old content "
         "was put back from " + TerminalSafe(copy);
}

void DocumentFile::Save(const DiagramStore& laid_out, const std::string& path,
                        const WriteOptions& options) const {
  // The whole text exists before SaveText starts, so a document that cannot be serialized fails
  // with the target untouched.
  SaveText(TextToSave(laid_out, path), format_, path, options);
}

}  // namespace kovdgm::host

namespace kovdgm {

// Declared with the public Document: the API, the command and the engine
// name formats alike.
std::optional<DocumentFormat> FormatNamed(const std::string& name) {
  // The comparison is exact. Extensions arrive lowered by LowerExtension, but a format option
  // comes as typed: "Orders.JSON" is recognised by its name, the option "JSON" is not.
  if (name == "json") return DocumentFormat::kJson;
  if (name == "bpmn" || name == "xml") return DocumentFormat::kBpmn;
  return std::nullopt;
}

}  // namespace kovdgm
