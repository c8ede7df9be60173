// The kovdgm command's options and subcommands, and where errors become
// messages and exit statuses.
#include "cli/kovdgm_command.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/jobs.h"
#include "host/document_error.h"

namespace kovdgm::cli {
namespace {

constexpr const char* kVersion = "kovdgm 0.1.0";

SaveFirst SaveFirstAnswer(const std::string& text) {
  if (text == "yes") return SaveFirst::kYes;
  if (text == "no") return SaveFirst::kNo;
  return SaveFirst::kAsk;
}

void AddFormatOption(CLI::App& command, std::optional<std::string>& format) {
  command
      .add_option("--format", format,
                  "Document format for '-' or an unusual file name")
      ->check(CLI::IsMember({"json", "bpmn"}));
}

void AddDiagramOption(CLI::App& command, std::optional<int32_t>& diagram) {
  command.add_option("--diagram", diagram,
                     "Number of the diagram (default: the document's first)");
}

CLI::App* AddLayoutCommand(CLI::App& app, LayoutOptions& options,
                           std::string& save_first) {
  CLI::App* layout = app.add_subcommand(
      "layout", "Lay out a diagram and save it (in place, or into -o OUTPUT)");
  layout->add_option("INPUT", options.input, "Document (.json, .bpmn; - for stdin)")
      ->required();
  layout->add_option("-o,--output", options.output,
                     "Write the laid-out document here instead of in place");
  AddDiagramOption(*layout, options.diagram);
  layout->add_option("--seed", options.seed,
                     "Seed for the random walks, for a repeatable layout");
  layout
      ->add_option("--save-first", save_first,
                   "Answer to 'save unsaved changes first?': ask, yes or no")
      ->check(CLI::IsMember({"ask", "yes", "no"}));
  layout->add_option("--svg", options.svg, "Also draw the result as SVG here");
  AddFormatOption(*layout, options.format);
  return layout;
}

CLI::App* AddRenderCommand(CLI::App& app, RenderOptions& options) {
  CLI::App* render =
      app.add_subcommand("render", "Draw a diagram as it stands, as SVG");
  render->add_option("INPUT", options.input, "Document (.json, .bpmn; - for stdin)")
      ->required();
  render->add_option("-o,--output", options.output, "SVG file to write")
      ->required();
  AddDiagramOption(*render, options.diagram);
  AddFormatOption(*render, options.format);
  return render;
}

// CLI11 parses argv-style arrays; keep the strings alive for it.
int Parse(CLI::App& app, const std::vector<std::string>& args,
          Console& console) {
  std::vector<const char*> argv = {"kovdgm"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    console.out << app.help();
    return kExitDone;
  } catch (const CLI::CallForAllHelp&) {
    console.out << app.help("", CLI::AppFormatMode::All);
    return kExitDone;
  } catch (const CLI::CallForVersion&) {
    console.out << kVersion << "\n";
    return kExitDone;
  } catch (const CLI::ParseError& error) {
    std::string command = "kovdgm";
    for (const CLI::App* sub : app.get_subcommands()) {
      command += " " + sub->get_name();
    }
    console.err << command << ": " << error.what() << "\n"
                << "Run '" << command << " --help' for usage.\n";
    return kExitUsage;
  }
  return -1;
}

}  // namespace

int RunKovdgm(const std::vector<std::string>& args, Console& console) {
  CLI::App app{"kovdgm lays out process diagrams: pools, lanes, symbols, "
               "connections and group boxes, planned on a grid.",
               "kovdgm"};
  app.set_version_flag("--version", kVersion);
  app.require_subcommand(1);
  LayoutOptions layout_options;
  RenderOptions render_options;
  std::string save_first = "ask";
  CLI::App* layout = AddLayoutCommand(app, layout_options, save_first);
  AddRenderCommand(app, render_options);

  int parsed = Parse(app, args, console);
  if (parsed >= 0) return parsed;
  try {
    if (layout->parsed()) {
      layout_options.save_first = SaveFirstAnswer(save_first);
      return RunLayoutJob(layout_options, console);
    }
    return RunRenderJob(render_options, console);
  } catch (const UsageError& error) {
    console.err << "kovdgm: " << error.message << "\n";
    return kExitUsage;
  } catch (const host::DocumentError& error) {
    console.err << "kovdgm: " << error.what() << "\n";
    return kExitBadDocument;
  }
}

}  // namespace kovdgm::cli
