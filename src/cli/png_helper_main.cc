// kovdgm-png [--scale S | --width W]: the PNG picture of the SVG picture on
// standard input, written to standard output. The kovdgm command runs it to
// draw its PNG pictures; what is wrong is one line on standard error, with
// exit status 1 (2 for a wrong call).
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/engine.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: kovdgm-png [--scale S | --width W] <SVG >PNG\n"
                       "(the kovdgm command runs it to draw PNG pictures)\n");
  return 2;
}

bool WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kovdgm::host::PngSize size;
  if (argc == 3 && std::strcmp(argv[1], "--scale") == 0) {
    char* end = nullptr;
    size.scale = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0') return Usage();
  } else if (argc == 3 && std::strcmp(argv[1], "--width") == 0) {
    char* end = nullptr;
    const long width = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || width < 1 || width > INT_MAX) return Usage();
    size.width = static_cast<int>(width);
  } else if (argc != 1) {
    return Usage();
  }
  std::string svg;
  char buffer[65536];
  for (ssize_t got; (got = read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::fprintf(stderr, "cannot read the SVG picture: %s\n", std::strerror(errno));
      return 1;
    }
    svg.append(buffer, static_cast<size_t>(got));
  }
  try {
    if (!WriteAll(kovdgm::host::RenderPngHere(svg, size, "-"))) {
      std::fprintf(stderr, "cannot write the PNG picture: %s\n", std::strerror(errno));
      return 1;
    }
  } catch (const kovdgm::host::DocumentError& error) {
    std::fprintf(stderr, "%s\n", kovdgm::host::TerminalSafe(error.what_is_wrong()).c_str());
    return 1;
  }
  return 0;
}
