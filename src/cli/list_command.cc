// Counting a document's diagrams' symbols by what they are.
#include "cli/list_command.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "api/document_file.h"
#include "cli/jobs.h"
#include "cli/kovdgm_command.h"
#include "kovdgm/host_model.h"
#include "picture/svg_text.h"

namespace kovdgm::cli {
namespace {

struct Counts {
  size_t symbols = 0;
  size_t connections = 0;
  size_t pools = 0;
  size_t lanes = 0;
};

Counts CountsOf(const host::Diagram& diagram) {
  Counts counts;
  for (const host::Symbol& symbol : diagram.symbols) {
    if (host::IsConnectionType(symbol.type)) {
      ++counts.connections;
    } else if (symbol.type == kTypePool) {
      ++counts.pools;
    } else if (symbol.type == kTypeSwimlane) {
      ++counts.lanes;
    } else {
      ++counts.symbols;
    }
  }
  return counts;
}

// A name on one line of a table.
std::string OneLine(const std::string& name) {
  std::string line = host::CleanText(name);
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

std::string Padded(const std::string& text, size_t width) {
  const size_t shown = host::CharacterCount(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

}  // namespace

int RunListJob(const ListOptions& options, Console& console) {
  host::DocumentFormat format = InputFormat(options.input, options.format);
  host::DocumentFile document = host::DocumentFile::Load(options.input, format);
  const auto& diagrams = document.store().diagrams();
  if (options.json) {
    nlohmann::ordered_json list;
    list["path"] = options.input == "-" ? "standard input" : options.input;
    list["format"] = format == host::DocumentFormat::kJson ? "json" : "bpmn";
    list["diagrams"] = nlohmann::ordered_json::array();
    for (const host::Diagram& diagram : diagrams) {
      const Counts counts = CountsOf(diagram);
      list["diagrams"].push_back({{"number", diagram.number},
                                  {"name", diagram.name},
                                  {"symbols", counts.symbols},
                                  {"connections", counts.connections},
                                  {"pools", counts.pools},
                                  {"lanes", counts.lanes},
                                  {"modified", diagram.modified}});
    }
    console.out << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << "\n";
    return kExitDone;
  }
  size_t name_width = 4;
  for (const host::Diagram& diagram : diagrams) {
    name_width = std::max(name_width, host::CharacterCount(OneLine(diagram.name)));
  }
  name_width = std::min<size_t>(name_width, 48);
  console.out << "   #  " << Padded("name", name_width)
              << "  symbols  connections  pools  lanes  modified\n";
  for (const host::Diagram& diagram : diagrams) {
    const Counts counts = CountsOf(diagram);
    char number[16], figures[96];
    std::snprintf(number, sizeof number, "%4d  ", diagram.number);
    std::snprintf(figures, sizeof figures, "  %7zu  %11zu  %5zu  %5zu  %s\n",
                  counts.symbols, counts.connections, counts.pools, counts.lanes,
                  diagram.modified ? "yes" : "no");
    console.out << number << Padded(OneLine(diagram.name), name_width) << figures;
  }
  if (diagrams.empty()) console.out << "(the document holds no diagram)\n";
  return kExitDone;
}

}  // namespace kovdgm::cli
