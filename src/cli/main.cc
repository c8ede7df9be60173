// The kovdgm command's entry point.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/kovdgm_command.h"
#include "png_helper/png_helper.h"
#include "process/process_memory.h"

int main(int argc, char** argv) {
#if defined(KOVDGM_HEAP_RESERVE)
  kovdgm::process::KeepFreedMemoryForReuse();
#endif
#if defined(KOVDGM_DRAW_PNG_IN_HELPER)
  // Linked statically, the command cannot load librsvg; kovdgm-png can.
  kovdgm::png_helper::DrawPngsInHelper();
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  kovdgm::cli::Console console{std::cin, std::cout, std::cerr,
                               isatty(STDIN_FILENO) != 0,
                               isatty(STDERR_FILENO) != 0};
  return kovdgm::cli::RunKovdgm(args, console);
}
