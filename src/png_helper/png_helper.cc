/*
 * Turns SVG text into PNG bytes by running a separate drawer program and talking to it through its
 * three standard streams. DrawPngsInHelper hands DrawInHelper to the host; that function looks the
 * program up and passes it to DrawPngWith, which starts it, lets Exchange move the data both ways,
 * and then waits for it. The exit status and the amount sent decide between returning the picture
 * and throwing DocumentError. This process must close its copies of the child's ends before
 * Exchange, whose loop ends only when both reading ends are closed or poll fails.
 */
#include "png_helper/png_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "store/document_error.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn, so the helper gets
// the command's environment.
extern char** environ;

#ifndef KOVDGM_PNG_HELPER_FROM_BINDIR
// Taken relative to the folder of the running executable, not the working directory. It has to be
// a string literal, because it is joined to its neighbours by literal concatenation.
#define KOVDGM_PNG_HELPER_FROM_BINDIR "../libexec/kovdgm"
#endif

namespace kovdgm::png_helper {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // A folder can pass the X_OK test as well, hence the check for a regular file; stat follows
  // symbolic links, so a link to a program is accepted.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string OwnFolder() {
  std::vector<char> path(4096);
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return "";
  const std::string own(path.data(), static_cast<size_t>(length));
  const size_t slash = own.find_last_of('/');
  return slash == std::string::npos ? "" : own.substr(0, slash);
}

// A file descriptor closed when it goes out of scope.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  // Two owners of one number would close it twice, and the second close could hit a descriptor
  // opened in between.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    // The reset makes Close repeatable, as the destructor runs after explicit calls, and lets
    // Exchange read a negative fd as a finished stream.
    fd = -1;
  }
};

// The last line the helper wrote on its standard error: its own message
// comes last, after whatever the libraries it loads may have printed.
std::string LastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The trailing line ends are gone by now, so "warning\nbad size\n" gives "bad size" rather than
  // an empty line.
  const size_t newline = text.find_last_of('\n');
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

// A width wins over a scale, and with neither the scale is 1. The flag comes back through the
// parameter because the caller needs both strings alive for argv.
std::string SizeArgument(const host::PngSize& size, std::string& flag) {
  char text[64];
  if (size.width) {
    flag = "--width";
    std::snprintf(text, sizeof text, "%d", *size.width);
  } else {
    flag = "--scale";
    // Seventeen significant digits are enough to read the same double back.
    std::snprintf(text, sizeof text, "%.17g", size.scale.value_or(1.0));
  }
  return text;
}

// Writes the SVG to the helper while reading what comes back, so that
// neither side waits on a full buffer of the other; gives how much of the
// SVG went out.
size_t Exchange(const std::string& svg, Descriptor& input, Descriptor& output,
                Descriptor& errors, std::string& png, std::string& said) {
  size_t sent = 0;
  if (svg.empty()) input.Close();
  // The input does not keep the loop going: a helper that exits early closes its outputs, and the
  // loop ends with `sent` short of the whole.
  while (output.fd >= 0 || errors.fd >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (input.fd >= 0) fds[count++] = {input.fd, POLLOUT, 0};
    if (output.fd >= 0) fds[count++] = {output.fd, POLLIN, 0};
    if (errors.fd >= 0) fds[count++] = {errors.fd, POLLIN, 0};
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t k = 0; k < count; ++k) {
      // Hang-ups and errors arrive here too, not just readiness; the read or send that follows
      // then reports them and closes the stream.
      if (fds[k].revents == 0) continue;
      if (fds[k].fd == input.fd) {
        const ssize_t wrote =
            send(input.fd, svg.data() + sent, svg.size() - sent, MSG_NOSIGNAL);
        if (wrote > 0) sent += static_cast<size_t>(wrote);
        // Only the input is given up here. Reading goes on, so the helper's own message about its
        // failure is still collected.
        if (wrote < 0 && errno != EINTR && errno != EAGAIN) input.Close();
        // Closing is how the helper learns that the SVG is complete.
        if (sent == svg.size()) input.Close();
        continue;
      }
      char buffer[65536];
      const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        (fds[k].fd == output.fd ? png : said).append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        (fds[k].fd == output.fd ? output : errors).Close();
      }
    }
  }
  return sent;
}

std::string DrawInHelper(const std::string& svg, const host::PngSize& size,
                         const std::string& name) {
  const std::string helper = FindPngHelper();
  if (helper.empty()) {
    throw host::DocumentError(
        name, "",
        std::string("cannot draw PNG pictures: their drawer ") + kPngHelperName +
            " is neither beside this kovdgm nor in its " KOVDGM_PNG_HELPER_FROM_BINDIR
            " folder (reinstall kovdgm, or write an SVG picture)");
  }
  return DrawPngWith(helper, svg, size, name);
}

}  // namespace

std::string FindPngHelper() {
  const std::string folder = OwnFolder();
  if (folder.empty()) return "";
  // The copy beside the executable is tried first; an empty result means neither place has a
  // usable one.
  for (const std::string& candidate :
       {folder + "/" + kPngHelperName,
        folder + "/" KOVDGM_PNG_HELPER_FROM_BINDIR "/" + kPngHelperName}) {
    if (IsExecutableFile(candidate)) return candidate;
  }
  return "";
}

std::string DrawPngWith(const std::string& helper, const std::string& svg,
                        const host::PngSize& size, const std::string& name) {
  // It always throws; the string return type merely lets callers write `return fail(...)`.
  // Unwinding closes the descriptors opened so far.
  auto fail = [&](const std::string& what) -> std::string {
    throw host::DocumentError(name, "", what);
  };
  // The picture goes out on a socket rather than a pipe, so that a helper
  // that stops reading makes the write fail (MSG_NOSIGNAL) instead of
  // raising SIGPIPE in the command.
  int input_pair[2], output_pipe[2], error_pipe[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_pair) != 0) {
    return fail(std::string("cannot start the PNG drawer: ") + std::strerror(errno));
  }
  // Each pair is handed to these owners as soon as it exists, so a later failure closes the
  // earlier ones.
  Descriptor input, child_input, output, child_output, errors, child_errors;
  input.fd = input_pair[0];
  child_input.fd = input_pair[1];
  if (pipe2(output_pipe, O_CLOEXEC) != 0) {
    return fail(std::string("cannot start the PNG drawer: ") + std::strerror(errno));
  }
  output.fd = output_pipe[0];
  child_output.fd = output_pipe[1];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    return fail(std::string("cannot start the PNG drawer: ") + std::strerror(errno));
  }
  errors.fd = error_pipe[0];
  child_errors.fd = error_pipe[1];

  std::string flag;
  const std::string value = SizeArgument(size, flag);
  std::vector<char*> argv = {const_cast<char*>(helper.c_str()), flag.data(),
                             const_cast<char*>(value.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates lose the close-on-exec flag while the originals keep it. Otherwise the helper
  // would inherit the writing end of its own input and never see it end.
  posix_spawn_file_actions_adddup2(&actions, child_input.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, child_output.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, child_errors.fd, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process still held the writing ends of the pipes, its reads would never reach end
  // of file.
  child_input.Close();
  child_output.Close();
  child_errors.Close();
  if (spawned != 0) {
    // posix_spawn returns its error number, so errno is not consulted.
    return fail("cannot start the PNG drawer " + helper + ": " + std::strerror(spawned));
  }

  std::string png, said;
  const size_t sent = Exchange(svg, input, output, errors, png, said);
  // Closed before the wait, so that a helper still writing stops on it.
  input.Close();
  output.Close();
  errors.Close();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit status 0 is not enough: a run that did not take the whole SVG counts as failed.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent == svg.size()) return png;
  const std::string message = LastLine(said);
  if (!message.empty()) return fail(message);
  if (WIFSIGNALED(status)) {
    return fail("the PNG drawer " + helper + " stopped on signal " +
                std::to_string(WTERMSIG(status)));
  }
  // Here -1 stands for a status that is neither an exit nor a signal.
  return fail("the PNG drawer " + helper + " failed (exit status " +
              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
}

void DrawPngsInHelper() { host::SetPngDrawer(DrawInHelper); }

}  // namespace kovdgm::png_helper
