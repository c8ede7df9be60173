// The command's operator new and delete: every allocation made with them in
// the kovdgm process goes through the small-block allocator. Linked into the
// command alone, never into the library or a program that embeds it. The
// array, sized and nothrow forms of the standard library call these; the
// over-aligned forms stay the standard library's, a pair of their own.
#include <new>

#include "cli/small_blocks.h"

void* operator new(std::size_t bytes) {
  while (true) {
    if (void* block = kovdgm::cli::AllocateBlock(bytes)) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { kovdgm::cli::FreeBlock(block); }

void operator delete(void* block, std::size_t /*bytes*/) noexcept {
  kovdgm::cli::FreeBlock(block);
}
