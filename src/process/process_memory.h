// How the command's process uses its memory: freed blocks stay in the heap
// for reuse, and the heap a layout is about to need is faulted in at once.
#pragma once

#include <cstddef>
#include <string_view>

namespace kovdgm::process {

// Keeps freed blocks in the heap instead of giving each large one back to
// the kernel; from then on ReserveHeap takes effect. For the command's own
// process (main, in a build with KOVDGM_HEAP_RESERVE), not for a program
// that embeds the command. Under valgrind, whose heap is its own, it does
// nothing and returns false; true where it took effect.
bool KeepFreedMemoryForReuse();

// About how much more heap reading, laying out and saving this BPMN text
// takes, on the low side: a base and a share per element, twice as large
// when the file has no drawing yet (the layout then makes every shape and
// edge of it). At most kMostReservedHeap.
inline constexpr size_t kMostReservedHeap = 24u << 20;
size_t HeapForBpmnLayout(std::string_view text);

// Grows the heap by `bytes` and faults its pages in with one call rather
// than one fault per page as they are first touched; a few hundred
// kilobytes or more go on transparent huge pages where the kernel gives
// them, once per process. Does nothing before KeepFreedMemoryForReuse, or
// where the system cannot.
void ReserveHeap(size_t bytes);

}  // namespace kovdgm::process
