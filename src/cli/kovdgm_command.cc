// The kovdgm command's options and subcommands, and where errors become
// messages and exit statuses.
#include "cli/kovdgm_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <ostream>

#include "cli/batch_runner.h"
#include "cli/check_command.h"
#include "cli/jobs.h"
#include "cli/list_command.h"
#include "cli/many_inputs.h"
#include "cli/messages.h"
#include "cli/option_checks.h"
#include "document/engine.h"
#include "kovdgm/layout.h"

namespace kovdgm::cli {
namespace {

// Turns an argument list into one run of layout, render, check or list, and that run into an exit
// status. RunKovdgm builds a CLI11 parser whose options write by reference into option structs on
// its own stack, so those structs must stay alive and in place until the parse is over. Parse
// either settles the matter itself (help, version, usage error) or answers -1, and then the
// subcommand that was parsed decides which job runs. Rules that CLI11 was not told about are
// checked after the parse and thrown as UsageError. Jobs and these checks run inside Reporting,
// which maps the exceptions it knows to a message and a status.
constexpr const char* kVersion = "kovdgm 0.1.0";
// These names must match those given to add_subcommand and to wanted() in RunKovdgm. A command
// left out here would be refused by IsUnknownCommand before CLI11 ever saw it.
constexpr const char* kCommands[] = {"layout", "render", "check", "list"};

// Tells in words what the kExit constants hold, so the two must change together. Status 1 is
// shared by kExitLayoutFailed, kExitWouldChange and kExitInternalError.
constexpr const char* kExitStatuses =
    "Exit status:\n"
    "  0  done: laid out, declined, or nothing to lay out (the message says "
    "which)\n"
    "  1  a layout failed or the host refused writes (the error is printed); "
    "check --strict: a diagram fails; layout --check: a file would change\n"
    "  2  usage error\n"
    "  3  a document could not be read, is malformed, or could not be "
    "written\n"
    "With several files, the highest status of any file.";

// The footer of each command's help: where the exit statuses are told (once,
// in the top-level help and the manual page), then one example.
std::string CommandFooter(const std::string& example) {
  return "Exit status: see 'kovdgm --help'.\nExample: " + example;
}

// CLI11 reports a first word that is no command as a missing command; say
// what the word is instead.
bool IsUnknownCommand(const std::vector<std::string>& args) {
  // No words, an empty word or a leading dash are left to CLI11: "--max-input 64 layout a.bpmn"
  // starts with an option, and the command is found further on. "kovdgm order.bpmn" gets past this
  // line, matches no command and answers true.
  if (args.empty() || args[0].empty() || args[0][0] == '-') return false;
  for (const char* command : kCommands) {
    if (args[0] == command) return false;
  }
  return true;
}

// The IsMember check on --save-first lets only ask, yes and no through, so the last return stands
// for "ask", which is also the text RunKovdgm starts with.
SaveFirst SaveFirstAnswer(const std::string& text) {
  if (text == "yes") return SaveFirst::kYes;
  if (text == "no") return SaveFirst::kNo;
  return SaveFirst::kAsk;
}

// Inputs go into `batch` even for a single document, because IsBatch is asked only after the
// parse; RunKovdgm then copies a lone input into LayoutOptions. `save_first` and `seed` are kept
// as text and converted there too.
CLI::App* AddLayoutCommand(CLI::App& app, LayoutOptions& options,
                           BatchOptions& batch, std::string& save_first,
                           std::string& seed) {
  CLI::App* layout = app.add_subcommand(
      "layout", "Lay out the diagrams of documents and save them (in place, "
      "into -o OUTPUT, or into --out-dir DIR)");
  layout->add_option("INPUT", batch.inputs,
                     "Documents (.json, .bpmn, .xml; - alone for stdin), or folders of "
                     ".bpmn and .json documents")
      ->required();
  layout
      ->add_option("-j,--jobs", batch.jobs,
                   "Files laid out at a time (default: the machine's cores)")
      ->check(WholeNumber<int32_t>("a number of jobs", 1));
  layout->add_option("--out-dir", batch.out_dir,
                     "Write each laid-out document into this folder");
  layout->add_option("--report", batch.report,
                     "Write one JSON line per file here (JSON lines)");
  layout->add_option("--svg-dir", batch.svg_dir,
                     "Draw each laid-out document as DIR/NAME.svg (its first diagram, "
                     "or --diagram's)");
  layout->add_option("--png-dir", batch.png_dir,
                     "Draw each laid-out document as DIR/NAME.png");
  // The handle is kept so that --verbose can exclude it. Giving both is a parse error and ends
  // with kExitUsage, in whichever order they stand.
  CLI::Option* quiet =
      layout->add_flag("-q,--quiet", options.quiet, "Print errors only");
  layout
      ->add_flag("-v,--verbose", options.verbose,
                 "Also print every warning, and the time of each diagram")
      ->excludes(quiet);
  layout->add_option("-o,--output", options.output,
                     "Write the laid-out document here instead of in place");
  AddDiagramOption(*layout, options.diagram,
                   "Lay out only this diagram (default: every diagram)");
  // The check only accepts or refuses the text; SeedOf makes the number after the parse. An empty
  // string means the option was not given.
  layout
      ->add_option("--seed", seed,
                   "Seed for the random walks (default: one from each diagram's "
                   "model, so the same file always gets the same layout), or "
                   "'random' for one from the clock")
      ->type_name("N|random")
      ->check(SeedText());
  layout->add_flag("--check", options.check,
                   "Lay out in memory only: exit 1 naming each file that laying "
                   "out would change, 0 when all are laid out already; writes "
                   "nothing");
  // With seed 7 and 3 tries, the seeds are 7, 8 and 9. A value below 1 or above kMostTries fails
  // in the parse, before any document is read.
  layout
      ->add_option("--tries", options.tries,
                   "Lay out each diagram N times with the seeds S, S+1, ... and "
                   "keep the best drawing")
      ->check(WholeNumber<int32_t>("a number of tries", 1, kMostTries));
  layout->add_flag("--literal", options.literal,
                   "Lay out exactly as the component's steps do: 16-bit positions, "
                   "no flow-based columns, no row ordering");
  layout
      ->add_option("--save-first", save_first,
                   "Answer to 'save unsaved changes first?': ask, yes or no")
      ->check(CLI::IsMember({"ask", "yes", "no"}));
  layout->add_option("--svg", options.pictures.svg,
                     "Also draw the result as SVG here (FILE.svg, - for stdout)");
  layout->add_option("--png", options.pictures.png,
                     "Also draw the result as PNG here (FILE.png)");
  AddPngSizeOptions(*layout, options.pictures);
  layout->add_flag("--force", options.force,
                   "Write read-only outputs too (they stay read-only)");
  AddFormatOption(*layout, options.format);
  layout->footer(CommandFooter(
      "kovdgm layout order.bpmn --svg order.svg  (lays out order.bpmn in place and "
      "draws it; 'kovdgm layout --check order.bpmn' then exits 0)"));
  return layout;
}

// Neither -o nor --out-dir is marked as required, since either will do; RunRenderJobs refuses a
// call that has neither.
CLI::App* AddRenderCommand(CLI::App& app, RenderOptions& options) {
  CLI::App* render = app.add_subcommand(
      "render", "Draw a diagram as it stands, as SVG or PNG");
  render->add_option("INPUT", options.inputs,
                     "Documents (.json, .bpmn; - for stdin), or folders of them")
      ->required();
  CLI::Option* output =
      render->add_option("-o,--output", options.output,
                         "Picture to write: FILE.svg, FILE.png, or - for SVG on stdout");
  CLI::Option* out_dir = render->add_option(
      "--out-dir", options.out_dir,
      "Draw each document as DIR/NAME.svg (or .png with --picture png)");
  // CLI11 records an exclusion on both options, so declaring it once is enough.
  output->excludes(out_dir);
  // The value also serves as the file extension in RunRenderJobs, so each word allowed here must
  // be a valid extension as well.
  render->add_option("--picture", options.picture, "With --out-dir: svg or png")
      ->check(CLI::IsMember({"svg", "png"}));
  AddPngSizeOptions(*render, options.sizes);
  AddDiagramOption(*render, options.diagram,
                   "Number of the diagram (default: the document's first)");
  AddFormatOption(*render, options.format);
  render->add_flag("--force", options.force,
                   "Write a read-only output too (it stays read-only)");
  render->footer(CommandFooter("kovdgm render order.bpmn -o order.png --width 1200"));
  return render;
}

CLI::App* AddListCommand(CLI::App& app, ListOptions& options) {
  CLI::App* list = app.add_subcommand(
      "list", "List the diagrams of a document: number, name, symbols, "
              "connections, pools, lanes, modified");
  list->add_option("INPUT", options.inputs,
                   "Documents (.json, .bpmn; - alone for stdin), or folders of them")
      ->required();
  list->add_flag("--json", options.json, "Print JSON, for scripts");
  AddFormatOption(*list, options.format);
  list->footer(CommandFooter("kovdgm list examples/order-handling.json --json"));
  return list;
}

// CLI11 parses argv-style arrays; keep the strings alive for it.
int Parse(CLI::App& app, const std::vector<std::string>& args,
          Console& console) {
  if (IsUnknownCommand(args)) {
    PrintError(console.err, args[0] + " is not a command; the commands are "
                                      "layout, render, check and list");
    console.err << "Run 'kovdgm --help' for usage.\n";
    return kExitUsage;
  }
  // CLI11 takes the first entry as the program's name, and `args` comes without one. The pointers
  // refer to the strings inside `args`, which must not change before the parse returns.
  std::vector<const char*> argv = {"kovdgm"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // The help and version signals derive from CLI::ParseError, so their handlers have to come
  // before the one for ParseError. Otherwise --help would be told as a usage error.
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    // CLI11 passes this on to the subcommand that was parsed, so "kovdgm layout --help" prints the
    // help of layout and not the top level's.
    console.out << app.help();
    return kExitDone;
  } catch (const CLI::CallForAllHelp&) {
    console.out << app.help("", CLI::AppFormatMode::All);
    return kExitDone;
  } catch (const CLI::CallForVersion&) {
    console.out << kVersion << "\n";
    return kExitDone;
  } catch (const CLI::ParseError& error) {
    // Without arguments get_subcommands gives those met in the parse. For "layout --tries 0" the
    // name becomes "kovdgm layout", so both the error and the hint point at that command's help.
    std::string command = "kovdgm";
    for (const CLI::App* sub : app.get_subcommands()) {
      command += " " + sub->get_name();
    }
    // The error line names the command already when it is kovdgm itself.
    PrintError(console.err, command == "kovdgm"
                                ? std::string(error.what())
                                : command + ": " + error.what());
    console.err << "Run '" << command << " --help' for usage.\n";
    return kExitUsage;
  }
  // Lies outside the exit statuses, which start at 0: the caller takes it as "go on and run the
  // command".
  return -1;
}

// render on each input: into -o for one document, else into --out-dir,
// each picture named after its document.
int RunRenderJobs(const RenderOptions& options, Console& console) {
  if (options.output.empty() && !options.out_dir) {
    throw UsageError{"render needs -o PICTURE, or --out-dir DIR for a picture of each "
                     "document; see 'kovdgm render --help'"};
  }
  // A single folder is refused as well, since it may hold several documents while -o names just
  // one picture.
  if (!options.out_dir && (options.inputs.size() > 1 || AnyFolder(options.inputs))) {
    throw UsageError{"-o names one picture; give --out-dir DIR to draw several documents"};
  }
  // The error_code overload keeps a failure from throwing filesystem_error, for which Reporting
  // has no handler. The result is not looked at here, and the run goes on to the drawing.
  if (options.out_dir) {
    std::error_code error;
    std::filesystem::create_directories(*options.out_dir, error);
  }
  return ForEachInput(options.inputs, console, [&](const InputFile& file, bool) {
    // Each input works on its own copy, so the input and output set for one document do not carry
    // over to the next.
    RenderOptions one = options;
    one.input = file.path;
    if (options.out_dir) {
      one.output = (std::filesystem::path(*options.out_dir) /
                    PictureName(file.name, "." + options.picture))
                       .string();
      std::error_code error;
      // The picture's path may have folders below --out-dir, so its direct parent is created too,
      // not just the folder named by the option.
      std::filesystem::create_directories(std::filesystem::path(one.output).parent_path(),
                                          error);
    }
    return RunRenderJob(one, console);
  });
}

// --check writes nothing, so the options that name what to write are
// refused with it.
void CheckModeOptions(const LayoutOptions& layout, const BatchOptions& batch) {
  // Runs after the parse and before the choice between batch and single document, so both are held
  // to the same rule. One message names all the refused options, whichever of them was given.
  if (!layout.check) return;
  if (layout.output || batch.out_dir || layout.pictures.any() || batch.svg_dir ||
      batch.png_dir) {
    throw UsageError{"--check writes nothing; leave out -o, --out-dir, --svg, --png, "
                     "--svg-dir and --png-dir"};
  }
}

// The optional stays empty when the option is absent, and RunKovdgm then leaves the stream limit
// as it is. CLI11 subcommands copy the fallthrough setting when they are created, so this has to
// be called before any command is added; otherwise "kovdgm layout a.bpmn --max-input 64" would be
// refused.
void AddMaxInputOption(CLI::App& app, std::optional<int32_t>& max_input_mib) {
  app.add_option("--max-input", max_input_mib,
                 "Read at most this many MiB from a pipe, a device or standard "
                 "input (default 1024); files are read whole")
      ->check(WholeNumber<int32_t>("a number of MiB", 1));
  // --max-input may come after the command too.
  app.fallthrough();
}

// Runs a parsed command: the one place where its errors become messages
// and exit statuses. `document` names the input of a one-file command.
template <typename Document, typename Command>
int Reporting(Console& console, const Document& document, const Command& command) {
  // The first matching handler wins, so the narrower file errors stand before DocumentError: a
  // read-only file gets its own wording, and a changed file ends with status 1 instead of 3. An
  // exception of a type not listed here passes through to the caller.
  try {
    return command();
  } catch (const UsageError& error) {
    PrintError(console.err, error.message);
    return kExitUsage;
  } catch (const host::ChangedFileError& error) {
    PrintError(console.err, error.what());
    return kExitLayoutFailed;
  } catch (const host::ReadOnlyFileError& error) {
    PrintError(console.err, ReadOnlyMessage(error));
    return kExitBadDocument;
  } catch (const host::DocumentError& error) {
    PrintError(console.err, error.what());
    return kExitBadDocument;
  } catch (const host::UnreadableOutputError& error) {
    PrintError(console.err, error.what());
    return kExitInternalError;
  } catch (const std::bad_alloc&) {
    // bad_alloc carries no file name, so the name is asked for only now, through the callable. "-"
    // is put into words, and a real name goes through TerminalSafe before it is printed.
    const std::string input = document();
    PrintError(console.err, (input == "-" ? std::string("standard input")
                                          : host::TerminalSafe(input)) +
                                ": out of memory while reading, laying out or writing it; "
                                "nothing was written over it (free memory, or lay out "
                                "fewer files at a time)");
    return kExitBadDocument;
  }
}

}  // namespace

int RunKovdgm(const std::vector<std::string>& args, Console& console) {
  CLI::App app{"kovdgm lays out process diagrams: pools, lanes, symbols, "
               "connections and group boxes, planned on a grid.",
               "kovdgm"};
  app.set_version_flag("-V,--version", kVersion);
  // Exactly one command must be given. The dispatch below relies on this when it takes list as
  // what remains.
  app.require_subcommand(1);
  // Subcommands inherit the footer that is set when they are created; each one then replaces it
  // with its own CommandFooter.
  app.footer(kExitStatuses);
  std::optional<int32_t> max_input_mib;
  AddMaxInputOption(app, max_input_mib);
  LayoutOptions layout_options;
  BatchOptions batch_options;
  RenderOptions render_options;
  ListOptions list_options;
  std::string save_first = "ask";
  std::string seed;
  CheckOptions check_options;
  // Only the command that is run gets its options made: setting up all four
  // costs a quarter of laying out a small file. The top level's help and
  // errors (no command, an option first) still see every command.
  const bool named = !args.empty() &&
                     std::find(std::begin(kCommands), std::end(kCommands),
                               args[0]) != std::end(kCommands);
  auto wanted = [&](const char* command) {
    return !named || args[0] == command;
  };
  // Stays null when another command was named, so each later use tests the pointer before calling
  // parsed().
  CLI::App* layout =
      wanted("layout")
          ? AddLayoutCommand(app, layout_options, batch_options, save_first, seed)
          : nullptr;
  CLI::App* render =
      wanted("render") ? AddRenderCommand(app, render_options) : nullptr;
  // The footer is added here because CommandFooter is local to this file, while AddCheckCommand is
  // declared elsewhere.
  CLI::App* check = nullptr;
  if (wanted("check")) {
    check = AddCheckCommand(app, check_options);
    check->footer(CommandFooter("kovdgm check order.bpmn --strict --max-crossings 2"));
  }
  if (wanted("list")) AddListCommand(app, list_options);

  int parsed = Parse(app, args, console);
  if (parsed >= 0) return parsed;
  // Has to come before any job reads its input. 64 MiB becomes 64 << 20 = 67108864 bytes; the cast
  // comes first because a 32-bit signed shift would overflow from 2048 MiB on.
  if (max_input_mib) host::SetStreamInputLimit(static_cast<size_t>(*max_input_mib) << 20);
  // The document a one-file command works on, for a message without one.
  auto document = [&] {
    // Starts from list's inputs and switches if another command was parsed, the same fallback as
    // in the dispatch below. It is called only when memory runs out.
    const std::vector<std::string>* inputs = &list_options.inputs;
    if (layout != nullptr && layout->parsed()) inputs = &batch_options.inputs;
    if (check != nullptr && check->parsed()) inputs = &check_options.inputs;
    if (render != nullptr && render->parsed()) inputs = &render_options.inputs;
    return inputs->empty() ? std::string("-") : inputs->front();
  };
  // Converting the options and checking them sits inside the callable too, so that a UsageError
  // thrown there becomes a message and kExitUsage.
  return Reporting(console, document, [&] {
    if (layout != nullptr && layout->parsed()) {
      layout_options.save_first = SaveFirstAnswer(save_first);
      // Without --seed the optional stays empty, which leaves each diagram to the seed from its
      // own model. This must be set before the branch below, as batch and single runs both read
      // it.
      if (!seed.empty()) layout_options.seed = SeedOf(seed);
      CheckModeOptions(layout_options, batch_options);
      if (IsBatch(batch_options)) {
        return RunBatch(batch_options, layout_options, console);
      }
      // front() is valid because INPUT is a required option, so a successful parse leaves at least
      // one entry.
      layout_options.input = batch_options.inputs.front();
      return RunLayoutJob(layout_options, console);
    }
    if (check != nullptr && check->parsed()) {
      return ForEachInput(check_options.inputs, console, [&](const InputFile& file, bool several) {
        // The parsed options serve as a template: each document gets a copy with its own path and
        // the `several` flag that ForEachInput passes in.
        CheckOptions one = check_options;
        one.input = file.path;
        one.several = several;
        return RunCheckJob(one, console);
      });
    }
    if (render != nullptr && render->parsed()) {
      return RunRenderJobs(render_options, console);
    }
    // No test for list is needed: exactly one command was parsed, and the other three have
    // returned by now.
    return ForEachInput(list_options.inputs, console, [&](const InputFile& file, bool several) {
      ListOptions one = list_options;
      one.input = file.path;
      one.several = several;
      return RunListJob(one, console);
    });
  });
}

}  // namespace kovdgm::cli
