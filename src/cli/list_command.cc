// Listing a document's diagrams with what they hold, through the public
// Document.
#include "cli/list_command.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/batch_report.h"
#include <ostream>
#include <vector>

#include "cli/jobs.h"
#include "cli/kovdgm_command.h"
#include "kovdgm/document.h"
#include "document/engine.h"

namespace kovdgm::cli {
namespace {

// A name on one line of a table.
std::string OneLine(const std::string& name) {
  // A line feed left in the cleaned text becomes a space, so that a name cannot split its table
  // row in two.
  std::string line = host::CleanText(name);
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

// Measures with CharacterCount, not in bytes, so that columns line up for names beyond ASCII. A
// text at or past the width comes back whole; the test also keeps the unsigned `width - shown`
// from wrapping around.
std::string Padded(const std::string& text, size_t width) {
  const size_t shown = host::CharacterCount(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

}  // namespace

int RunListJob(const ListOptions& options, Console& console) {
  host::DocumentFormat format = InputFormat(options.input, options.format);
  // The host's format is mapped to the public enum; whatever is not kJson is loaded as BPMN.
  const Document document = Document::Load(
      options.input, format == host::DocumentFormat::kJson
                         ? DocumentFormat::kJson
                         : DocumentFormat::kBpmn);
  const std::vector<DiagramInfo> diagrams = document.diagrams();
  if (options.json) {
    nlohmann::ordered_json list;
    list["path"] = options.input == "-" ? "standard input" : JsonPathText(options.input);
    list["format"] = format == host::DocumentFormat::kJson ? "json" : "bpmn";
    // Set to an array up front, so that a document without diagrams gives [] and not null.
    list["diagrams"] = nlohmann::ordered_json::array();
    for (const DiagramInfo& diagram : diagrams) {
      list["diagrams"].push_back({{"number", diagram.number},
                                  {"name", diagram.name},
                                  {"symbols", diagram.symbol_count},
                                  {"connections", diagram.connection_count},
                                  {"pools", diagram.pool_count},
                                  {"lanes", diagram.lane_count},
                                  {"modified", diagram.modified}});
    }
    // An indent of -1 keeps the whole object on one line. The replace handler puts U+FFFD for
    // bytes that are not UTF-8, where the default handler would throw.
    console.out << list.dump(options.several ? -1 : 2, ' ', false,
                             nlohmann::json::error_handler_t::replace)
                << "\n";
    return kExitDone;
  }
  // Starts at 4, the length of the heading "name".
  size_t name_width = 4;
  for (const DiagramInfo& diagram : diagrams) {
    name_width = std::max(name_width, host::CharacterCount(OneLine(diagram.name)));
  }
  // A name of 60 characters is still printed whole; it only pushes the figures of its own row to
  // the right.
  name_width = std::min<size_t>(name_width, 48);
  if (options.several) console.out << options.input << ":\n";
  console.out << "   #  " << Padded("name", name_width)
              << "  symbols  connections  pools  lanes  modified\n";
  for (const DiagramInfo& diagram : diagrams) {
    // The numbers have bounded lengths and fit these buffers; the name does not, so it goes
    // straight to the stream between them.
    char number[16], figures[96];
    std::snprintf(number, sizeof number, "%4d  ", diagram.number);
    std::snprintf(figures, sizeof figures, "  %7d  %11d  %5d  %5d  %s\n",
                  diagram.symbol_count, diagram.connection_count,
                  diagram.pool_count, diagram.lane_count,
                  diagram.modified ? "yes" : "no");
    console.out << number << Padded(OneLine(diagram.name), name_width) << figures;
  }
  if (diagrams.empty()) console.out << "(the document holds no diagram)\n";
  return kExitDone;
}

}  // namespace kovdgm::cli
