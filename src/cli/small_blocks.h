// The command's own allocator for the many small blocks a run makes and
// frees (record texts, vectors of points, list nodes): cut from slabs and
// kept on per-thread free lists, so that taking and returning one is a few
// instructions instead of a walk through the C library's bins.
#pragma once

#include <cstddef>

namespace kovdgm::cli {

// Blocks up to this many bytes come from the slabs; larger ones from
// malloc, behind the same kind of header, so that FreeBlock tells them
// apart by the block alone.
inline constexpr size_t kLargestSmallBlock = 248;

// A block of at least `bytes` bytes (one for zero), aligned for any scalar
// type (16 bytes); nullptr when no memory is left.
void* AllocateBlock(size_t bytes) noexcept;

// Returns a block from AllocateBlock, of this thread or another; nullptr is
// ignored. A small block goes onto this thread's free list for its size and
// is not given back to the system before the process ends.
void FreeBlock(void* block) noexcept;

// This thread's next small blocks come from a new slab: after the heap has
// been reserved, so that they lie on the pages just faulted in rather than
// on the untouched rest of a slab cut before.
void LeaveCurrentSlab() noexcept;

}  // namespace kovdgm::cli
