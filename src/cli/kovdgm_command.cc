// The kovdgm command's options and subcommands, and where errors become
// messages and exit statuses.
#include "cli/kovdgm_command.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>
#include <ostream>

#include "cli/check_command.h"
#include "cli/jobs.h"
#include "store/document_error.h"
#include "store/file_io.h"

namespace kovdgm::cli {
namespace {

constexpr const char* kVersion = "kovdgm 0.1.0";
constexpr const char* kCommands[] = {"layout", "render", "check"};

// A validator that accepts only a whole decimal number of `Number`'s range.
// CLI11's own conversion would take "-1" as the largest unsigned value and
// saturate numbers past the range, so a mistyped seed gave another layout.
template <typename Number>
CLI::Validator WholeNumber(const std::string& meaning) {
  const std::string range =
      std::to_string(std::numeric_limits<Number>::min()) + " to " +
      std::to_string(std::numeric_limits<Number>::max());
  return CLI::Validator(
      [meaning, range](std::string& text) -> std::string {
        Number value{};
        const char* end = text.data() + text.size();
        auto [stop, error] = std::from_chars(text.data(), end, value);
        if (!text.empty() && error == std::errc() && stop == end) return "";
        return text + " is not " + meaning + " (a whole number from " + range +
               ")";
      },
      "", "whole number");
}

// CLI11 reports a first word that is no command as a missing command; say
// what the word is instead.
bool IsUnknownCommand(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty() || args[0][0] == '-') return false;
  for (const char* command : kCommands) {
    if (args[0] == command) return false;
  }
  return true;
}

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

void AddDiagramOption(CLI::App& command, std::optional<int32_t>& diagram,
                      const std::string& description) {
  command.add_option("--diagram", diagram, description)
      ->check(WholeNumber<int32_t>("a diagram number"));
}

CLI::App* AddLayoutCommand(CLI::App& app, LayoutOptions& options,
                           std::string& save_first) {
  CLI::App* layout = app.add_subcommand(
      "layout", "Lay out the diagrams of a document and save it (in place, or into -o "
      "OUTPUT)");
  layout->add_option("INPUT", options.input, "Document (.json, .bpmn; - for stdin)")
      ->required();
  layout->add_option("-o,--output", options.output,
                     "Write the laid-out document here instead of in place");
  AddDiagramOption(*layout, options.diagram,
                   "Lay out only this diagram (default: every diagram)");
  layout
      ->add_option("--seed", options.seed,
                   "Seed for the random walks, for a repeatable layout")
      ->check(WholeNumber<uint64_t>("a seed"));
  layout
      ->add_option("--tries", options.tries,
                   "Lay out each diagram N times with the seeds S, S+1, ... and "
                   "keep the best drawing")
      ->check(WholeNumber<int32_t>("a number of tries"))
      ->check(CLI::Range(1, 1000));
  layout
      ->add_option("--save-first", save_first,
                   "Answer to 'save unsaved changes first?': ask, yes or no")
      ->check(CLI::IsMember({"ask", "yes", "no"}));
  layout->add_option("--svg", options.svg, "Also draw the result as SVG here");
  layout->add_flag("--force", options.force,
                   "Write read-only outputs too (they stay read-only)");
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
  AddDiagramOption(*render, options.diagram,
                   "Number of the diagram (default: the document's first)");
  AddFormatOption(*render, options.format);
  render->add_flag("--force", options.force,
                   "Write a read-only output too (it stays read-only)");
  return render;
}

// CLI11 parses argv-style arrays; keep the strings alive for it.
int Parse(CLI::App& app, const std::vector<std::string>& args,
          Console& console) {
  if (IsUnknownCommand(args)) {
    console.err << "kovdgm: " << args[0]
                << " is not a command; the commands are layout, render and check\n"
                << "Run 'kovdgm --help' for usage.\n";
    return kExitUsage;
  }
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
  CheckOptions check_options;
  CLI::App* check = AddCheckCommand(app, check_options);

  int parsed = Parse(app, args, console);
  if (parsed >= 0) return parsed;
  try {
    if (layout->parsed()) {
      layout_options.save_first = SaveFirstAnswer(save_first);
      return RunLayoutJob(layout_options, console);
    }
    if (check->parsed()) return RunCheckJob(check_options, console);
    return RunRenderJob(render_options, console);
  } catch (const UsageError& error) {
    console.err << "kovdgm: " << error.message << "\n";
    return kExitUsage;
  } catch (const host::ReadOnlyFileError& error) {
    console.err << "kovdgm: " << error.file()
                << ": the file is read-only, so nothing was written to it; "
                   "give --force to write it anyway (it stays read-only)\n";
    return kExitBadDocument;
  } catch (const host::DocumentError& error) {
    console.err << "kovdgm: " << error.what() << "\n";
    return kExitBadDocument;  } catch (const host::UnreadableOutputError& error) {
    console.err << "kovdgm: " << error.what() << "\n";
    return kExitInternalError;
  }
}

}  // namespace kovdgm::cli
