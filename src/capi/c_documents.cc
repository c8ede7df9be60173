// Documents in one call: load a JSON or BPMN document from a file or from
// memory, lay it out on the library's own host, write it back; its quality
// figures and its pictures from memory.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "capi/c_errors.h"
#include "kovdgm/document.h"
#include "kovdgm/kovdgm.h"
#include "kovdgm/layout.h"
#include "kovdgm/picture.h"
#include "kovdgm/quality.h"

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
  kovdgm_layout_options c = given ? *given : kovdgm_default_layout_options();
  LayoutOptions options;
  if (c.diagram != 0) options.diagrams.push_back(c.diagram);
  if (c.has_seed != 0) options.seed = c.seed;
  options.tries = c.tries == 0 ? 1 : c.tries;
  options.literal = c.literal != 0;
  switch (c.save_first) {
    case KOVDGM_SAVE_FIRST_YES: options.save_first = SaveFirst::kYes; break;
    case KOVDGM_SAVE_FIRST_NO: options.save_first = SaveFirst::kNo; break;
    case KOVDGM_SAVE_FIRST_CANCEL:
      options.save_first = SaveFirst::kCancel;
      break;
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
// with the document and diagram it belongs to in the message, worded as the
// command words it: 'orders.bpmn: diagram 1 "Orders": layout failed
// (overflow): ...'.
int32_t Outcome(const LayoutReport& report, const Document& document) {
  for (const DiagramResult& result : report.diagrams) {
    if (result.run.ok) continue;
    std::string diagram_name;
    for (const DiagramInfo& info : document.diagrams()) {
      if (info.number == result.diagram) diagram_name = info.name;
    }
    return Fail(CodeOfRun(result.run.code),
                document.name() + ": diagram " + std::to_string(result.diagram) + " \"" +
                    diagram_name + "\": layout failed (" + ErrorCodeName(result.run.code) +
                    "): " + result.run.message);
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

// KOVDGM_E_NO_SUCH_DIAGRAM when `wanted` is not 0 and the document does not
// hold it, naming the numbers it has; else 0. A document of no diagrams has
// none to draw or check either.
int32_t MissingDiagram(const Document& document, int32_t wanted) {
  std::string numbers;
  for (const DiagramInfo& diagram : document.diagrams()) {
    if (diagram.number == wanted) return KOVDGM_OK;
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(diagram.number);
  }
  if (wanted == 0 && !numbers.empty()) return KOVDGM_OK;
  if (numbers.empty()) {
    return Fail(KOVDGM_E_NO_SUCH_DIAGRAM,
                document.name() + ": the document holds no diagram");
  }
  return Fail(KOVDGM_E_NO_SUCH_DIAGRAM,
              document.name() + " has no diagram " + std::to_string(wanted) +
                  " (it has " + numbers + ")");
}

// A diagram the options name that the document does not hold, or 0.
int32_t MissingDiagram(const Document& document,
                       const LayoutOptions& options) {
  for (int32_t wanted : options.diagrams) {
    if (int32_t missing = MissingDiagram(document, wanted)) return missing;
  }
  return KOVDGM_OK;
}

// Checks the arguments every buffer call shares and clears the result, so
// that a failure leaves NULL and 0 there; 0 when they are usable.
int32_t TakeOutput(const char* function, const char* text, const char* format,
                   char** output, size_t* output_length) {
  if (output == nullptr) {
    return Fail(KOVDGM_E_INVALID_ARGUMENT,
                std::string(function) + ": the place for the result is null");
  }
  *output = nullptr;
  if (output_length != nullptr) *output_length = 0;
  if (text == nullptr || format == nullptr) {
    return Fail(KOVDGM_E_INVALID_ARGUMENT,
                std::string(function) + ": the text or the format is null");
  }
  return KOVDGM_OK;
}

Document ParseBuffer(const char* text, size_t length, const char* format,
                     const char* name) {
  return Document::Parse(std::string(text, length), *TakeFormat(format),
                         name != nullptr ? name : "the buffer");
}

// A copy of `result` in memory the caller frees with kovdgm_free, with a
// NUL after it (PNG bytes may hold NULs themselves: the length tells).
int32_t HandOut(const std::string& result, char** output,
                size_t* output_length) {
  char* memory = static_cast<char*>(std::malloc(result.size() + 1));
  if (memory == nullptr) return Fail(KOVDGM_E_OUT_OF_MEMORY, "out of memory");
  std::memcpy(memory, result.data(), result.size());
  memory[result.size()] = '\0';
  *output = memory;
  if (output_length != nullptr) *output_length = result.size();
  return Succeed();
}

// The PNG size the options ask for: a width, else a scale, else 1.
PngSize TakePngSize(const kovdgm_picture_options& options) {
  PngSize size;
  if (options.width < 0) {
    throw std::invalid_argument("the PNG width is " +
                                std::to_string(options.width) +
                                "; give a number of pixels, or 0");
  }
  if (!(options.scale >= 0)) {
    throw std::invalid_argument("the PNG scale is " +
                                std::to_string(options.scale) +
                                "; give pixels per unit above 0 (0 means 1)");
  }
  if (options.width > 0) size.width = options.width;
  if (options.scale > 0) size.scale = options.scale;
  return size;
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
    if (int32_t missing = kovdgm::capi::MissingDiagram(document, settings)) {
      return missing;
    }
    kovdgm::LayoutReport report = kovdgm::LayOut(document, settings);
    int32_t code = kovdgm::capi::Outcome(report, document);
    if (code != KOVDGM_OK) return code;
    // A document that no run changed stays as it is in place; a separate
    // output always gets the whole document.
    if (output != nullptr || kovdgm::capi::AnySaved(report)) {
      document.Save(output != nullptr ? output : input);
    }
    return kovdgm::capi::Succeed();
  });
}

int32_t kovdgm_lay_out_buffer(const char* text, size_t length,
                              const char* format,
                              const kovdgm_layout_options* options,
                              char** output, size_t* output_length) {
  return kovdgm_lay_out_named_buffer(text, length, format, nullptr, options,
                                     output, output_length);
}

int32_t kovdgm_lay_out_named_buffer(const char* text, size_t length,
                                    const char* format, const char* name,
                                    const kovdgm_layout_options* options,
                                    char** output, size_t* output_length) {
  return kovdgm::capi::GuardDocuments([&]() -> int32_t {
    if (int32_t refused = kovdgm::capi::TakeOutput(
            "kovdgm_lay_out_buffer", text, format, output, output_length)) {
      return refused;
    }
    kovdgm::LayoutOptions settings = kovdgm::capi::TakeOptions(options);
    kovdgm::Document document =
        kovdgm::capi::ParseBuffer(text, length, format, name);
    if (int32_t missing = kovdgm::capi::MissingDiagram(document, settings)) {
      return missing;
    }
    kovdgm::LayoutReport report = kovdgm::LayOut(document, settings);
    int32_t code = kovdgm::capi::Outcome(report, document);
    if (code != KOVDGM_OK) return code;
    return kovdgm::capi::HandOut(document.Serialize(), output, output_length);
  });
}

int32_t kovdgm_check_buffer(const char* text, size_t length,
                            const char* format, const char* name,
                            int32_t diagram, char** output,
                            size_t* output_length) {
  return kovdgm::capi::GuardDocuments([&]() -> int32_t {
    if (int32_t refused = kovdgm::capi::TakeOutput(
            "kovdgm_check_buffer", text, format, output, output_length)) {
      return refused;
    }
    kovdgm::Document document =
        kovdgm::capi::ParseBuffer(text, length, format, name);
    if (int32_t missing = kovdgm::capi::MissingDiagram(document, diagram)) {
      return missing;
    }
    return kovdgm::capi::HandOut(kovdgm::CheckJson(document, diagram), output,
                                 output_length);
  });
}

int32_t kovdgm_render_buffer(const char* text, size_t length,
                             const char* format, const char* name,
                             const kovdgm_picture_options* options,
                             char** output, size_t* output_length) {
  return kovdgm::capi::GuardDocuments([&]() -> int32_t {
    if (int32_t refused = kovdgm::capi::TakeOutput(
            "kovdgm_render_buffer", text, format, output, output_length)) {
      return refused;
    }
    kovdgm_picture_options given{};
    if (options != nullptr) given = *options;
    kovdgm::PngSize size = kovdgm::capi::TakePngSize(given);
    kovdgm::Document document =
        kovdgm::capi::ParseBuffer(text, length, format, name);
    int32_t diagram = given.diagram;
    if (diagram == 0 && !document.diagrams().empty()) {
      diagram = document.diagrams().front().number;
    }
    if (int32_t missing = kovdgm::capi::MissingDiagram(document, diagram)) {
      return missing;
    }
    return kovdgm::capi::HandOut(given.png != 0
                                     ? kovdgm::RenderPng(document, diagram, size)
                                     : kovdgm::RenderSvg(document, diagram),
                                 output, output_length);
  });
}

// Null is allowed, since free ignores it.
void kovdgm_free(void* memory) { std::free(memory); }

}  // extern "C"
