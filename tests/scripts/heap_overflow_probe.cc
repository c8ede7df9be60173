// The command's start-up and a layout, then one byte written past the end
// of a block on the heap. Built only with a sanitizer and linked as the
// command is (kovdgm_release_command): AddressSanitizer must stop it.
// Usage: heap_overflow_probe INPUT.bpmn OUTPUT.bpmn
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/kovdgm_command.h"
#include "png_helper/png_helper.h"
#include "process/process_memory.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
#if defined(KOVDGM_HEAP_RESERVE)
  kovdgm::process::KeepFreedMemoryForReuse();
#endif
#if defined(KOVDGM_DRAW_PNG_IN_HELPER)
  kovdgm::png_helper::DrawPngsInHelper();
#endif
  const std::vector<std::string> args = {"layout", argv[1], "-o", argv[2], "--seed", "1", "-q"};
  kovdgm::cli::Console console{std::cin, std::cout, std::cerr, false, false};
  if (kovdgm::cli::RunKovdgm(args, console) != 0) {
    std::fprintf(stderr, "the layout failed\n");
    return 1;
  }
  // The block's size and the index are read at run time, so that the
  // compiler cannot see the overflow.
  volatile size_t size = 16;
  char* block = new char[size];
  block[static_cast<size_t>(size)] = 'x';
  std::printf("no error: the byte past the block was written (%c)\n", block[0]);
  delete[] block;
  return 0;
}
