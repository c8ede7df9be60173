// The heap reserved before a layout: it grows with the file, is smaller
// for a file that is drawn already, and stays bounded for a huge one; where
// it goes on huge pages, what the run allocates next is cut from them;
// under valgrind it stands aside.
#include "process/process_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kovdgm::process {
namespace {

std::string Tasks(size_t count, bool drawn) {
  std::string text = "<definitions><process>";
  for (size_t i = 0; i < count; ++i) text += "<task id=\"t" + std::to_string(i) + "\"/>";
  text += "</process>";
  if (drawn) text += "<bpmndi:BPMNDiagram><bpmndi:BPMNShape/></bpmndi:BPMNDiagram>";
  return text + "</definitions>";
}

TEST(ProcessMemoryTest, TheReservedHeapFollowsTheFileAndStaysBounded) {
  EXPECT_LT(HeapForBpmnLayout(Tasks(10, false)), HeapForBpmnLayout(Tasks(100, false)));
  EXPECT_LT(HeapForBpmnLayout(Tasks(100, true)), HeapForBpmnLayout(Tasks(100, false)));
  // 20 MB of elements would ask for some thirty gigabytes at the rate of a
  // small file.
  const std::string huge(20u << 20, '<');
  EXPECT_LE(HeapForBpmnLayout(huge), kMostReservedHeap);
  EXPECT_GT(HeapForBpmnLayout(huge), kMostReservedHeap / 2);
  EXPECT_LE(HeapForBpmnLayout(std::string(kMostReservedHeap, '<') + "BPMNShape"),
            kMostReservedHeap);
}

TEST(ProcessMemoryTest, ReservingLeavesTheHeapUsable) {
  KeepFreedMemoryForReuse();
  for (size_t bytes : {size_t{0}, size_t{1} << 20, kMostReservedHeap, ~size_t{0}}) {
    ReserveHeap(bytes);
    std::string block(1u << 20, 'x');
    EXPECT_EQ(block[12345], 'x');
  }
}

// Valgrind's heap is its own: under it the heap is left as it is, and the
// reserve does nothing.
TEST(ProcessMemoryDeathTest, UnderValgrindTheHeapIsLeftAsItIs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("LD_PRELOAD", "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so", 1);
        std::exit(KeepFreedMemoryForReuse() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// The huge-page reserve is glibc's heap on x86-64; under AddressSanitizer
// the heap is the sanitizer's own.
#if defined(__SANITIZE_ADDRESS__)
#define KOVDGM_TEST_OWN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVDGM_TEST_OWN_HEAP 0
#endif
#endif
#if !defined(KOVDGM_TEST_OWN_HEAP) && defined(__GLIBC__) && defined(__x86_64__)
#define KOVDGM_TEST_OWN_HEAP 1
#endif

#if defined(KOVDGM_TEST_OWN_HEAP) && KOVDGM_TEST_OWN_HEAP
// The VmFlags line of the mapping in /proc/self/smaps that holds `address`.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t first = 0;
    uintptr_t last = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> first >> dash >> last && dash == '-') {
      inside = first <= at && at < last;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// In a process of its own: whether a block allocated right after a large
// reserve lies in the mapping advised for huge pages.
bool NextBlockIsOnTheHugePages() {
  KeepFreedMemoryForReuse();
  ReserveHeap(1u << 20);
  std::vector<char> block(256u << 10, 'x');
  return MappingFlags(block.data()).find(" hg") != std::string::npos;
}

TEST(ProcessMemoryDeathTest, TheRunAllocatesFromTheHugePagesItReserved) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  }
  // Huge pages are reserved once per process: the test runs in a fresh one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(NextBlockIsOnTheHugePages() ? 0 : 1), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace kovdgm::process
