// The command's memory: freed blocks kept in the heap, and the heap a layout
// will need faulted in with one call, on huge pages where it is large.
#include "process/process_memory.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace kovdgm::process {
namespace {

// Measured on generated processes and real files: beyond what the command
// holds when it reserves (some 150 kB), a layout of a file takes 650 to
// 1,600 bytes of heap per element. A page reserved and never used is as
// dear as one faulted in, so the reservation stays on the low side
// (bench/README.md has the figures).
constexpr size_t kFixedHeap = 64u << 10;
constexpr size_t kHeapPerDrawnElement = 600;
constexpr size_t kHeapPerUndrawnElement = 1200;
// Below this the faults saved do not pay for the call.
constexpr size_t kLeastReservedHeap = 64u << 10;
// Blocks up to this size come from the heap (M_MMAP_THRESHOLD below), so
// the reserved block and what later reuses it are the same pages.
constexpr int kLargestHeapBlock = 32 << 20;

bool heap_kept = false;

#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

uintptr_t RoundUp(uintptr_t value, uintptr_t unit) { return (value + unit - 1) & ~(unit - 1); }

// Grows the heap's top by `bytes` and faults its pages in; freed again, the
// block is what the run's next allocations are cut from.
void ReserveOnPages(size_t bytes) {
  char* block = static_cast<char*>(std::malloc(bytes));
  if (block == nullptr) return;
  const uintptr_t page = PageSize();
  const uintptr_t first = RoundUp(reinterpret_cast<uintptr_t>(block), page);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  // An older kernel refuses the advice; the pages are then faulted in as
  // they are used, as without it.
  if (last > first) {
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
  std::free(block);
}

#if defined(MADV_HUGEPAGE) && defined(__x86_64__)
#define KOVDGM_HUGE_PAGE_HEAP 1
// A huge page is 2 MB on x86-64. Measured with the whole command (see
// bench/README.md), one pays for itself from about this much heap on.
constexpr size_t kHugePage = 2u << 20;
constexpr size_t kLeastHugePageHeap = 320u << 10;

// The heap below the first huge page, held so that nothing is cut from it:
// reachable for the process's lifetime, never touched. Huge pages are
// reserved once per process, by the first caller that asks for enough.
void* held_below_huge_pages = nullptr;
std::atomic<bool> huge_pages_reserved{false};

// A block that reaches a huge-page boundary and `bytes` beyond it, marked
// for huge pages from the boundary on and faulted in. The block is then
// shrunk in place to the part below the boundary, which is kept: what is cut
// off joins the heap's top, so the run's next allocations come from the
// huge pages. (Freeing the block and allocating the lower part anew is not
// the same: that allocation may be served from a free block elsewhere, and
// the run then fills the small pages below the boundary first.) Where the
// kernel has none (transparent huge pages off, or none free), the same range
// is faulted in as small pages.
void ReserveOnHugePages(size_t bytes) {
  const size_t span = RoundUp(bytes, kHugePage);
  char* block = static_cast<char*>(std::malloc(span + kHugePage));
  if (block == nullptr) return;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t boundary = RoundUp(start, kHugePage);
  (void)madvise(reinterpret_cast<void*>(boundary), span, MADV_HUGEPAGE);
  (void)madvise(reinterpret_cast<void*>(boundary), RoundUp(bytes, PageSize()),
                MADV_POPULATE_WRITE);
  // At least one byte is kept, so that the shrink never frees the block.
  const size_t below = std::max<size_t>(boundary - start, 1);
  held_below_huge_pages = std::realloc(block, below);
  if (held_below_huge_pages == nullptr) std::free(block);
}
#endif  // KOVDGM_HUGE_PAGE_HEAP

#endif

// Valgrind runs a program with its preload libraries named in LD_PRELOAD,
// statically linked programs too.
[[maybe_unused]] bool RunningUnderValgrind() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

}  // namespace

// A layout allocates and frees blocks of a few hundred kilobytes (the grid,
// the document's text) again and again. By default glibc gives each its own
// mapping and returns it to the kernel when it is freed, so every use
// faults its pages in anew. Kept in the heap, they are reused: a
// 150-activity layout faults 610 pages instead of 795. The memory kept is
// the run's peak, given back at exit.
bool KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  if (RunningUnderValgrind()) return false;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock);
  heap_kept = true;
  return true;
#else
  return false;
#endif
}

size_t HeapForBpmnLayout(std::string_view text) {
  size_t elements = 0;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at != end; ++at, ++elements) {
    at = static_cast<const char*>(std::memchr(at, '<', static_cast<size_t>(end - at)));
    if (at == nullptr) break;
  }
  const bool drawn = text.find("BPMNShape") != std::string_view::npos;
  const size_t per_element = drawn ? kHeapPerDrawnElement : kHeapPerUndrawnElement;
  const size_t most_elements = (kMostReservedHeap - kFixedHeap) / per_element;
  return kFixedHeap + std::min(elements, most_elements) * per_element;
}

void ReserveHeap(size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  if (!heap_kept || bytes < kLeastReservedHeap) return;
  bytes = std::min(bytes, kMostReservedHeap);
#if defined(KOVDGM_HUGE_PAGE_HEAP)
  if (bytes >= kLeastHugePageHeap && !huge_pages_reserved.exchange(true)) {
    ReserveOnHugePages(bytes);
    return;
  }
#endif
  ReserveOnPages(bytes);
#else
  (void)bytes;
#endif
}

}  // namespace kovdgm::process
