// The heap reserved before a layout: it grows with the file, is smaller
// for a file that is drawn already, and stays bounded for a huge one.
#include "cli/process_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace kovdgm::cli {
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

}  // namespace
}  // namespace kovdgm::cli
