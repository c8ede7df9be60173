// Writes generated BPMN processes without diagram information, for timing
// the command on many files: N files of a random 30 to 100 tasks each, in 0
// to 4 lanes, the same files for the same seed.
//
// Usage: kovdgm_generate_processes DIR [--files N] [--seed S]
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "process_generator.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: kovdgm_generate_processes DIR [--files N] [--seed S]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  int files = 1000;
  uint64_t seed = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--files") files = std::atoi(argv[i + 1]);
    else if (option == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
    else {
      std::cerr << "unknown option " << option << "\n";
      return 2;
    }
  }
  std::filesystem::create_directories(dir);
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> activities(30, 100);
  std::uniform_int_distribution<int> lanes(0, 4);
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
