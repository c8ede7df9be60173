// Small blocks cut from slabs, with per-thread free lists.
//
// Every block has an 8-byte header just before it. For a small block it
// holds kSmallTag and the block's size class; the block is 16-aligned and
// its class's size is 16 * class + 8 bytes, so that header and block fill
// a multiple of 16 and the next header again lies 8 bytes below a 16-byte
// boundary. A large block is malloc'd with 16 bytes in front, the header in
// the last 8 of them.
//
// The state is per thread and trivially constructible, so it is usable at
// any time, also while static objects are destroyed at exit. A block freed
// by another thread than the one that cut it joins the freeing thread's
// list; slabs are shared by nobody, so no lock is ever taken.
#include "cli/small_blocks.h"

#include <cstdint>
#include <cstdlib>

namespace kovdgm::cli {
namespace {

constexpr size_t kClasses = (kLargestSmallBlock - 8) / 16 + 1;
static_assert(16 * (kClasses - 1) + 8 == kLargestSmallBlock);
constexpr uint64_t kSmallTag = 0x6b6f76646700ull << 16;  // the class in the low 16 bits
constexpr uint64_t kLargeTag = 0x6b6f766467ffull << 16;
// A slab serves blocks of every class in turn; what is left at its end
// when the next block does not fit (less than 256 bytes) stays unused.
constexpr size_t kSlabBytes = 64u << 10;

struct FreeBlockLink {
  FreeBlockLink* next;
};

struct ThreadBlocks {
  FreeBlockLink* free[kClasses];
  char* next;  // where the next block starts, 8 bytes past its header
  char* end;
};

thread_local ThreadBlocks blocks;

uint64_t& HeaderOf(void* block) {
  return *reinterpret_cast<uint64_t*>(static_cast<char*>(block) - 8);
}

void* AllocateLarge(size_t bytes) {
  if (bytes > SIZE_MAX - 16) return nullptr;
  char* raw = static_cast<char*>(std::malloc(bytes + 16));
  if (raw == nullptr) return nullptr;
  void* block = raw + 16;
  HeaderOf(block) = kLargeTag;
  return block;
}

// A block of class `size_class` from the current slab, or from a new one.
void* CutBlock(ThreadBlocks& own, size_t size_class) {
  const size_t stride = 16 * (size_class + 1);
  if (static_cast<size_t>(own.end - own.next) < stride) {
    char* slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (slab == nullptr) return nullptr;
    // malloc's blocks are 16-aligned: the first header takes bytes 8 to 16.
    own.next = slab + 16;
    own.end = slab + kSlabBytes + 8;
  }
  void* block = own.next;
  own.next += stride;
  HeaderOf(block) = kSmallTag | size_class;
  return block;
}

}  // namespace

void* AllocateBlock(size_t bytes) noexcept {
  if (bytes > kLargestSmallBlock) return AllocateLarge(bytes);
  const size_t size_class = (bytes + 7) / 16;
  ThreadBlocks& own = blocks;
  if (FreeBlockLink* reused = own.free[size_class]) {
    own.free[size_class] = reused->next;
    return reused;
  }
  return CutBlock(own, size_class);
}

void FreeBlock(void* block) noexcept {
  if (block == nullptr) return;
  const uint64_t header = HeaderOf(block);
  if (header == kLargeTag) {
    std::free(static_cast<char*>(block) - 16);
    return;
  }
  const size_t size_class = static_cast<size_t>(header & 0xffff);
  // Anything else was never a block of ours, or its header was written
  // over: going on would corrupt the lists.
  if ((header & ~uint64_t{0xffff}) != kSmallTag || size_class >= kClasses) std::abort();
  ThreadBlocks& own = blocks;
  auto* link = static_cast<FreeBlockLink*>(block);
  link->next = own.free[size_class];
  own.free[size_class] = link;
}

void LeaveCurrentSlab() noexcept {
  blocks.next = nullptr;
  blocks.end = nullptr;
}

}  // namespace kovdgm::cli
