// Spawning a command with its output to /dev/null and waiting for it with
// wait4, which gives the child's peak memory beside its exit status.
#include "timed_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Starts a program, looked up through PATH and given this process's environment, and fills a
// CommandRun from its exit. RunMeasured wraps RunCommand and ends the whole process on failure, so
// its callers only see successful runs.
extern char** environ;

namespace kovdgm::bench {

CommandRun RunCommand(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    // Borrows the strings of `arguments`, which must stay unchanged until the spawn.
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  CommandRun run;
  // Started before the spawn, so process creation counts in the time.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number; ok stays false and the figures zero.
  if (spawned != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.milliseconds = std::chrono::duration<double, std::milli>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  run.peak_kilobytes = usage.ru_maxrss;
  // A child killed by a signal counts as failed, though its time and memory are filled in.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

CommandRun RunMeasured(const std::vector<std::string>& arguments) {
  CommandRun run = RunCommand(arguments);
  if (run.ok) return run;
  std::string command;
  for (const std::string& argument : arguments) command += " " + argument;
  // Puts buffered table rows out before the message.
  std::fflush(stdout);
  std::fprintf(stderr, "this command failed, so it cannot be timed:%s\n", command.c_str());
  std::exit(1);
}

}  // namespace kovdgm::bench
