// The JSON reader on any input: a document it reads is written and must
// read back as the same diagrams.
#include "fuzz_support.h"
#include "json/json_document.h"
#include "store/document_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovdgm;
  host::DiagramStore store;
  try {
    store = host::ParseJsonDocument(fuzz::TextOf(data, size), "fuzz.json");
  } catch (const host::DocumentError&) {
    return 0;
  }
  const std::string written = host::WriteJsonDocument(store);
  host::DiagramStore again;
  try {
    again = host::ParseJsonDocument(written, "written.json");
  } catch (const host::DocumentError& error) {
    fuzz::Finding("the JSON written does not read back", error.what(), written);
  }
  if (!(again == store)) fuzz::Finding("the JSON written reads back other diagrams", "", written);
  return 0;
}
