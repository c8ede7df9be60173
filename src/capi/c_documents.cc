// Documents in one call: load a JSON or BPMN document from a file or from
// memory, lay it out on the library's own host, write it back.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "capi/c_errors.h"
#include "kovdgm/document.h"
#include "kovdgm/kovdgm.h"
#include "kovdgm/layout.h"

namespace kovdgm::capi {
namespace {

// Both layout calls take the same path: check the pointers, turn the C options into LayoutOptions,
// load or parse the document, make sure a named diagram exists, run the layout, then judge its
// report. Output is written only after the whole report came back good, so a failed run leaves no
// file saved and no buffer handed out. Helpers report trouble either by throwing, which the
// documents guard turns into a code, or by returning a code that the caller passes on.
constexpr char kSaveFirstNames[] = "0 (yes), 1 (no) or 2 (cancel)";

// The options a caller gave, checked; a null pointer gives the defaults.
LayoutOptions TakeOptions(const kovdgm_layout_options* given) {
  // Works on a copy, so the defaults fill in below without touching the caller's struct.
  kovdgm_layout_options c = given ? *given : kovdgm_default_layout_options();
  LayoutOptions options;
  // Diagram 0 means none was named and leaves the list empty; the list never gets more than one
  // entry here.
  if (c.diagram != 0) options.diagrams.push_back(c.diagram);
  // A separate flag decides, so 0 is itself a usable seed.
  if (c.has_seed != 0) options.seed = c.seed;
  // A struct the caller zeroed has tries 0, which counts as one try.
  options.tries = c.tries == 0 ? 1 : c.tries;
  switch (c.save_first) {
    case KOVDGM_SAVE_FIRST_YES: options.save_first = SaveFirst::kYes; break;
    case KOVDGM_SAVE_FIRST_NO: options.save_first = SaveFirst::kNo; break;
    case KOVDGM_SAVE_FIRST_CANCEL:
      options.save_first = SaveFirst::kCancel;
      break;
    // The value comes from C and may be any integer, so a number outside the three is refused
    // instead of falling back to a default.
    default:
      throw std::invalid_argument("save_first is " +
                                  std::to_string(c.save_first) + "; give " +
                                  kSaveFirstNames);
  }
  return options;
}

// "json", "bpmn" or "xml"; a null name: from the file name, if any.
std::optional<DocumentFormat> TakeFormat(const char* name) {
  // An empty optional leaves the choice to Document::Load; only the file call can get this far
  // with a null name.
  if (name == nullptr) return std::nullopt;
  std::optional<DocumentFormat> format = FormatNamed(name);
  if (!format) {
    throw std::invalid_argument(std::string("unknown format \"") + name +
                                "\" (use json or bpmn)");
  }
  return format;
}

// KOVDGM_OK when every run completed; else the first failed run's code,
// with the diagram it belongs to in the message.
int32_t Outcome(const LayoutReport& report, const std::string& name) {
  // Stops at the first failure in report order; later failures are not mentioned. An empty report
  // counts as success.
  for (const DiagramResult& result : report.diagrams) {
    if (result.run.ok) continue;
    return Fail(CodeOfRun(result.run.code),
                name + ": layout of diagram " + std::to_string(result.diagram) +
                    " failed: " + result.run.message);
  }
  return Succeed();
}

// The two catches sit inside Guard because its own handler for std::exception would report both
// kinds as an internal error. A bad option or format name thrown by TakeOptions or TakeFormat thus
// reaches the caller as an invalid argument.
template <typename Body>
int32_t GuardDocuments(Body&& body) noexcept {
  return Guard([&]() -> int32_t {
    try {
      return body();
    } catch (const DocumentError& error) {
      return Fail(KOVDGM_E_DOCUMENT, error.what());
    } catch (const std::invalid_argument& error) {
      return Fail(KOVDGM_E_INVALID_ARGUMENT, error.what());
    }
  });
}

// A diagram the options name that the document does not hold, or 0.
int32_t MissingDiagram(const Document& document,
                       const LayoutOptions& options) {
  // With no diagram named the loop does not run and the answer is KOVDGM_OK. The callers test the
  // result as a condition, so they rely on that code being zero.
  for (int32_t wanted : options.diagrams) {
    bool found = false;
    for (const DiagramInfo& diagram : document.diagrams()) {
      found = found || diagram.number == wanted;
    }
    if (!found) {
      return Fail(KOVDGM_E_NO_SUCH_DIAGRAM,
                  document.name() + " has no diagram " +
                      std::to_string(wanted));
    }
  }
  return KOVDGM_OK;
}

// Tells the file call whether writing the input back in place is needed at all.
bool AnySaved(const LayoutReport& report) {
  for (const DiagramResult& result : report.diagrams) {
    if (result.saved) return true;
  }
  return false;
}

}  // namespace
}  // namespace kovdgm::capi

using kovdgm::capi::Fail;

extern "C" {

kovdgm_layout_options kovdgm_default_layout_options(void) {
  kovdgm_layout_options options;
  // Zeroing everything first means no diagram is named and no seed is set; only the fields whose
  // default differs or should be explicit follow.
  std::memset(&options, 0, sizeof options);
  options.tries = 1;
  options.save_first = KOVDGM_SAVE_FIRST_YES;
  return options;
}

int32_t kovdgm_lay_out_file(const char* input, const char* output,
                            const char* format,
                            const kovdgm_layout_options* options) {
  return kovdgm::capi::GuardDocuments([&]() -> int32_t {
    if (input == nullptr) {
      return Fail(KOVDGM_E_INVALID_ARGUMENT,
                  "kovdgm_lay_out_file: the input path is null");
    }
    kovdgm::LayoutOptions settings = kovdgm::capi::TakeOptions(options);
    kovdgm::Document document =
        kovdgm::Document::Load(input, kovdgm::capi::TakeFormat(format));
    // Checked before the layout starts, so a wrong number fails with its own code and not as a
    // failed run.
    if (int32_t missing = kovdgm::capi::MissingDiagram(document, settings)) {
      return missing;
    }
    kovdgm::LayoutReport report = kovdgm::LayOut(document, settings);
    int32_t code = kovdgm::capi::Outcome(report, document.name());
    if (code != KOVDGM_OK) return code;
    // A document that no run changed stays as it is in place; a separate
    // output always gets the whole document.
    if (output != nullptr || kovdgm::capi::AnySaved(report)) {
      // With no output path the input file itself is overwritten.
      document.Save(output != nullptr ? output : input);
    }
    return kovdgm::capi::Succeed();
  });
}

int32_t kovdgm_lay_out_buffer(const char* text, size_t length,
                              const char* format,
                              const kovdgm_layout_options* options,
                              char** output, size_t* output_length) {
  return kovdgm::capi::GuardDocuments([&]() -> int32_t {
    if (output == nullptr) {
      return Fail(KOVDGM_E_INVALID_ARGUMENT,
                  "kovdgm_lay_out_buffer: the place for the result is null");
    }
    *output = nullptr;
    // Both results are reset before any other check, so after a later failure the caller finds a
    // null pointer and length 0, not leftovers.
    if (output_length != nullptr) *output_length = 0;
    // Unlike the file call, a buffer has no file name to take the format from, so the format must
    // be given. A null text is refused even with length 0.
    if (text == nullptr || format == nullptr) {
      return Fail(KOVDGM_E_INVALID_ARGUMENT,
                  "kovdgm_lay_out_buffer: the text or the format is null");
    }
    kovdgm::LayoutOptions settings = kovdgm::capi::TakeOptions(options);
    // The explicit length lets the text hold NUL bytes or lack a final one. Dereferencing the
    // format is sound because null was refused above and an unknown name throws.
    kovdgm::Document document = kovdgm::Document::Parse(
        std::string(text, length), *kovdgm::capi::TakeFormat(format),
        "the buffer");
    if (int32_t missing = kovdgm::capi::MissingDiagram(document, settings)) {
      return missing;
    }
    kovdgm::LayoutReport report = kovdgm::LayOut(document, settings);
    int32_t code = kovdgm::capi::Outcome(report, document.name());
    if (code != KOVDGM_OK) return code;
    std::string laid_out = document.Serialize();
    // Uses malloc because kovdgm_free releases with free; the caller owns the block from here on.
    char* memory = static_cast<char*>(std::malloc(laid_out.size() + 1));
    if (memory == nullptr) return Fail(KOVDGM_E_OUT_OF_MEMORY, "out of memory");
    // The extra byte copies the closing NUL, while the reported length leaves it out: a text of 10
    // bytes takes 11 and reports 10.
    std::memcpy(memory, laid_out.c_str(), laid_out.size() + 1);
    *output = memory;
    if (output_length != nullptr) *output_length = laid_out.size();
    return kovdgm::capi::Succeed();
  });
}

// Null is allowed, since free ignores it.
void kovdgm_free(void* memory) { std::free(memory); }

}  // extern "C"
