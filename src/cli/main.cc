// The kovdgm command's entry point.
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <iostream>
#include <string>
#include <vector>

#include "cli/kovdgm_command.h"

namespace {

// A layout allocates and frees blocks of a few hundred kilobytes (the grid,
// the document's text) again and again. By default glibc gives each its own
// mapping and returns it to the kernel when it is freed, so every use
// faults its pages in anew; on a virtual machine a page fault costs about
// as much as ten thousand instructions. Kept in the heap, they are reused:
// a 150-activity layout faults 610 pages instead of 795. The memory kept is
// the run's peak, given back at exit.
void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();
  std::vector<std::string> args(argv + 1, argv + argc);
  kovdgm::cli::Console console{std::cin, std::cout, std::cerr,
                               isatty(STDIN_FILENO) != 0,
                               isatty(STDERR_FILENO) != 0};
  return kovdgm::cli::RunKovdgm(args, console);
}
