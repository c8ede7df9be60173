// Read, lay out and write, as the command does, for both formats. The first
// bytes choose the format, the answer to the save question, the diagram and
// the seed; the rest is the document. What the run saved is written and
// must read back.
#include <cstring>
#include <memory>

#include "document/document_file.h"
#include "core/numbers.h"
#include "fuzz_support.h"
#include "kovdgm/application.h"
#include "store/document_error.h"
#include "store/memory_host.h"

namespace {

using namespace kovdgm;

constexpr size_t kHeader = 10;

class AnsweringBox : public MessageBox {
 public:
  explicit AnsweringBox(int32_t answer) : answer_(answer) {}
  int32_t Show(const std::string&, const std::string&, int32_t style) override {
    return style == kStyleYesNoCancelQuestion ? answer_ : kAnswerOk;
  }

 private:
  int32_t answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const host::DocumentFormat format =
      (data[0] & 1) != 0 ? host::DocumentFormat::kBpmn : host::DocumentFormat::kJson;
  const int32_t answers[] = {kAnswerYes, kAnswerNo, kAnswerCancel, kAnswerYes};
  const int32_t answer = answers[(data[0] >> 1) & 3];
  uint64_t seed = 0;
  std::memcpy(&seed, data + 2, sizeof seed);
  std::unique_ptr<host::DocumentFile> document;
  try {
    document = std::make_unique<host::DocumentFile>(host::DocumentFile::Parse(
        fuzz::TextOf(data + kHeader, size - kHeader), "fuzz", format));
  } catch (const host::DocumentError&) {
    return 0;
  }
  const auto& diagrams = document->store().diagrams();
  if (diagrams.empty()) return 0;
  const int32_t diagram = diagrams[data[1] % diagrams.size()].number;

  host::MemoryHost model(document->store(), diagram);
  host::MemoryLauncher launcher(model);
  host::MemoryStringTable strings;
  AnsweringBox box(answer);
  std::unique_ptr<RandomSource> random = MakeRandomSource(seed);
  Application application(launcher, strings, box, *random);
  application.Run(DecimalText(diagram));
  if (!model.has_saved()) return 0;

  std::string written;
  try {
    written = document->Serialize(model.saved());
  } catch (const host::DocumentError& error) {
    fuzz::Finding("the laid-out diagrams cannot be written", error.what());
  }
  try {
    host::DocumentFile::Parse(written, "written", format);
  } catch (const host::DocumentError& error) {
    fuzz::Finding("the laid-out document does not read back", error.what(), written);
  }
  return 0;
}
