// The command at the machine's limits: no thread may be started, memory
// runs out, input that never ends.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/kovdgm_command.h"
#include "command_test_files.h"
#include "process_generator.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs `body` in a child process and answers its exit status; a child
// that has not ended within `bound` is killed (-1).
int InChild(const std::function<int()>& body, std::chrono::seconds bound) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  const Clock::time_point deadline = Clock::now() + bound;
  while (true) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// In the child: no new thread or process may be started. Root is exempt
// from the limit, so a child of root becomes nobody first. False when
// that cannot be done here.
bool ForbidNewThreads() {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return false;
  struct rlimit none = {0, 0};
  if (::setrlimit(RLIMIT_NPROC, &none) != 0) return false;
  std::thread probe;
  try {
    probe = std::thread([] {});
  } catch (const std::system_error&) {
    return true;
  }
  probe.join();
  return false;
}

class CommandAtLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kovdgm_limits");
    fs::permissions(dir_, fs::perms::all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    return path;
  }

  fs::path dir_;
};

constexpr int kCannotTest = 77;

// Without a thread to start, the batch and the tries lay out on the
// calling thread: every file done, status 0, no temporary left.
TEST_F(CommandAtLimits, NoThreadToStartFallsBackToTheCallingThread) {
  testing::ProcessOptions process;
  process.activities = 20;
  process.lanes = 2;
  std::vector<std::string> batch = {"layout", "-j", "4", "--seed", "1", "--quiet"};
  std::vector<std::string> originals;
  for (int i = 0; i < 6; ++i) {
    process.seed = static_cast<uint64_t>(i + 1);
    originals.push_back(testing::GenerateProcess(process).bpmn);
    batch.push_back(Write("d" + std::to_string(i) + ".bpmn", originals.back()).string());
  }
  const std::vector<std::string> tries = {"layout", batch[6], "-o", (dir_ / "tried.bpmn").string(),
                                          "--seed", "1", "--tries", "4", "--quiet"};
  for (const auto& args : {batch, tries}) {
    const int status = InChild(
        [&] {
          if (!ForbidNewThreads()) return kCannotTest;
          std::istringstream in;
          std::ostringstream out, err;
          Console console{in, out, err, false};
          return RunKovdgm(args, console);
        },
        std::chrono::seconds(120));
    if (status == kCannotTest) GTEST_SKIP() << "no thread limit can be set here";
    EXPECT_EQ(status, kExitDone) << args[1];
  }
  for (int i = 0; i < 6; ++i) {
    EXPECT_NE(ReadFile(batch[6 + i]), originals[i]) << batch[6 + i];
  }
  EXPECT_TRUE(fs::exists(dir_ / "tried.bpmn"));
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().find("kovdgm-tmp"), std::string::npos) << entry.path();
  }
}

int RunIn(const std::vector<std::string>& args, std::string* messages = nullptr) {
  std::istringstream in;
  std::ostringstream out, err;
  Console console{in, out, err, false};
  const int status = RunKovdgm(args, console);
  if (messages != nullptr) *messages = err.str();
  return status;
}

// A device or pipe that never ends is read up to the limit, which
// --max-input sets, before or after the command.
TEST_F(CommandAtLimits, InputWithoutEndIsReadUpToTheLimit) {
  const std::vector<std::vector<std::string>> cases = {
      {"list", "/dev/zero", "--format", "json", "--max-input", "1"},
      {"--max-input", "2", "check", "/dev/zero", "--format", "bpmn"},
      {"layout", "/dev/zero", "-o", "-", "--format", "json", "--max-input", "1"},
  };
  for (const auto& args : cases) {
    const int status = InChild(
        [&] {
          std::string messages;
          const int status = RunIn(args, &messages);
          const bool named = messages.find("/dev/zero: is longer than the") != std::string::npos &&
                             messages.find("--max-input") != std::string::npos;
          return named ? status : 100 + status;
        },
        std::chrono::seconds(60));
    EXPECT_EQ(status, kExitBadDocument) << args[0];
  }
}

// Out of memory while reading is an error of that file, status 3, never
// an abort, alone as in a batch (where it is told as such, not as
// "std::bad_alloc").
// GCC tells an AddressSanitizer build by __SANITIZE_ADDRESS__, clang by
// __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define KOVDGM_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVDGM_TEST_UNDER_ASAN 1
#endif
#endif

TEST_F(CommandAtLimits, OutOfMemoryIsAnErrorOfTheFile) {
#if defined(KOVDGM_TEST_UNDER_ASAN)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#else
  const std::string other = Write("small.json", R"({"kovdgm": 1, "diagrams": []})").string();
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"check", "/dev/zero", "--format", "json", "--max-input", "4096"},
       "/dev/zero: out of memory"},
      {{"layout", "/dev/zero", other, "--format", "json", "--max-input", "4096", "-j", "1"},
       "/dev/zero: out of memory while laying it out"},
  };
  for (const Case& c : cases) {
    const int status = InChild(
        [&] {
          struct rlimit memory = {size_t{768} << 20, size_t{768} << 20};
          if (::setrlimit(RLIMIT_AS, &memory) != 0) return kCannotTest;
          std::string messages;
          const int status = RunIn(c.args, &messages);
          const bool told = messages.find(c.said) != std::string::npos &&
                            messages.find("bad_alloc") == std::string::npos;
          return told ? status : 100 + status;
        },
        std::chrono::seconds(60));
    if (status == kCannotTest) GTEST_SKIP() << "no memory limit can be set here";
    EXPECT_EQ(status, kExitBadDocument) << c.args[0];
  }
#endif
}

}  // namespace
}  // namespace kovdgm::cli
