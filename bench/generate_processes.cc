// Writes generated BPMN processes without diagram information, for timing
// the command on many files: N files of a random 30 to 100 tasks each (or
// as --activities gives), in 0 to 4 lanes (or as --lanes gives), the same
// files for the same seed.
//
// Usage: kovdgm_generate_processes DIR [--files N] [--seed S]
//            [--activities MIN-MAX] [--lanes MIN-MAX]
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "process_generator.h"

namespace {

constexpr const char* kUsage =
    "usage: kovdgm_generate_processes DIR [--files N] [--seed S] [--activities MIN-MAX]\n"
    "           [--lanes MIN-MAX]\n";

int Usage(const std::string& problem, const std::string& what = "") {
  std::cerr << "kovdgm_generate_processes: " << problem << what << "\n"
            << kUsage;
  return 2;
}

// "MIN-MAX" (or one number) of whole numbers within [least, most].
bool ParseRange(const std::string& text, int least, int most, int& low, int& high) {
  const size_t dash = text.find('-');
  const std::string first = text.substr(0, dash);
  const std::string second = dash == std::string::npos ? first : text.substr(dash + 1);
  char* end = nullptr;
  const long a = std::strtol(first.c_str(), &end, 10);
  if (first.empty() || *end != '\0') return false;
  const long b = std::strtol(second.c_str(), &end, 10);
  if (second.empty() || *end != '\0') return false;
  if (a < least || b > most || a > b) return false;
  low = static_cast<int>(a);
  high = static_cast<int>(b);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no folder given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    std::cout << kUsage;
    return 0;
  }
  // A folder name that looks like an option is a mistyped command line, not
  // a folder to fill with a thousand files.
  if (first.empty() || first[0] == '-') return Usage("no folder given");
  const std::filesystem::path dir = first;
  int files = 1000;
  uint64_t seed = 1;
  int least_activities = 30, most_activities = 100;
  int least_lanes = 0, most_lanes = 4;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage(option, " needs a value");
    const std::string value = argv[i + 1];
    char* end = nullptr;
    if (option == "--files") {
      const long count = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || count < 1 || count > 1000000) {
        return Usage("--files needs a count from 1 to 1000000, not ", value);
      }
      files = static_cast<int>(count);
    } else if (option == "--seed") {
      seed = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0') {
        return Usage("--seed needs a whole number, not ", value);
      }
    } else if (option == "--activities") {
      if (!ParseRange(value, 1, 10000, least_activities, most_activities)) {
        return Usage("--activities needs MIN-MAX from 1 to 10000, not ", value);
      }
    } else if (option == "--lanes") {
      if (!ParseRange(value, 0, 50, least_lanes, most_lanes)) {
        return Usage("--lanes needs MIN-MAX from 0 to 50, not ", value);
      }
    } else {
      return Usage("unknown option ", option);
    }
  }
  std::filesystem::create_directories(dir);
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> activities(least_activities, most_activities);
  std::uniform_int_distribution<int> lanes(least_lanes, most_lanes);
  for (int i = 0; i < files; ++i) {
    kovdgm::testing::ProcessOptions options;
    options.seed = random();
    options.activities = activities(random);
    options.lanes = lanes(random);
    const std::string name = "process-" + std::to_string(10000 + i) + ".bpmn";
    std::ofstream(dir / name, std::ios::binary)
        << kovdgm::testing::GenerateProcess(options).bpmn;
  }
  std::cout << files << " files in " << dir.string() << "\n";
  return 0;
}
