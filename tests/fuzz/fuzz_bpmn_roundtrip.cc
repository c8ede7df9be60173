// The BPMN reader on any input: a document it reads is written, as read and
// with every symbol moved, and what is written must read back.
#include <algorithm>
#include <limits>

#include "bpmn/bpmn_document.h"
#include "fuzz_support.h"
#include "store/document_error.h"

namespace {

using namespace kovdgm;

// Writes the given diagrams through the document they came from and parses the result. Finding
// aborts the process, so the second step runs only on text that was written in full. The parsed
// document is dropped: a refusal counts here, a difference in content does not.
void MustReadBack(const host::BpmnDocument& document, const host::DiagramStore& laid_out,
                  const char* what) {
  std::string written;
  try {
    written = document.Write(laid_out);
  } catch (const host::DocumentError& error) {
    fuzz::Finding(std::string("the writer refused its own document's diagrams ") + what,
                  error.what());
  }
  try {
    host::BpmnDocument::Parse(written, "written.bpmn");
  } catch (const host::DocumentError& error) {
    fuzz::Finding(std::string("the BPMN written ") + what + " does not read back", error.what(),
                  written);
  }
}

// Keeps the sum within 0 to 32767: 32760 moved by 25 gives 32767, and -50 moved by 25 gives 0.
int32_t Moved(int32_t value, int by) {
  int moved = std::clamp(value + by, 0, static_cast<int>(std::numeric_limits<int16_t>::max()));
  return static_cast<int32_t>(moved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<host::BpmnDocument> document;
  // Input that the reader refuses is a normal end, not a finding.
  try {
    document = std::make_unique<host::BpmnDocument>(
        host::BpmnDocument::Parse(fuzz::TextOf(data, size), "fuzz.bpmn"));
  } catch (const host::DocumentError&) {
    return 0;
  }
  MustReadBack(*document, document->store(), "as read");
  host::DiagramStore moved = document->store();
  for (host::Diagram& diagram : moved.diagrams()) {
    for (host::Symbol& symbol : diagram.symbols) {
      if (host::IsConnectionType(symbol.type)) continue;
      // The shift across depends on the symbol's own width, so symbols also move relative to one
      // another: one 100 wide at 580 goes to 720, one 36 wide at 250 goes to 326.
      symbol.position = {Moved(symbol.position[0], 40 + symbol.size[0]),
                         Moved(symbol.position[1], 25)};
    }
  }
  MustReadBack(*document, moved, "with its symbols moved");
  return 0;
}
