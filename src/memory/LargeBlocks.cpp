// The programs' operator new: a block of several megabytes is backed by huge
// pages where the system lends them on request. A press with a 64 MiB field
// copies its text a few times over, and every copy of that size is a fresh
// mapping: in 4 KiB pages that is some 16,000 page faults each, which on a
// virtual machine cost more than the conversions themselves. Freeing is the
// C library's own: a block from here is an ordinary malloc block.
//
// Linked only into the programs, never into a library, and left out of
// sanitizer builds, whose run-time brings its own operator new.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TAVO_SANITIZED 1
#endif
#endif

#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(TAVO_SANITIZED)

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block gains too little from the huge pages inside it: its
// head and tail up to the 2 MiB boundaries stay in small pages.
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

void* Allocate(std::size_t size) {
    for (;;) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            if (size >= kLargeBlock) {
                // Only the whole huge pages inside the block are advised, so
                // the advice reaches no other block's pages; they are found by
                // pointer steps, so that no integer turns back into an address.
                char* const begin = static_cast<char*>(block);
                const auto offset = reinterpret_cast<std::uintptr_t>(begin) % kHugePage;
                char* const first = begin + (offset == 0 ? 0 : kHugePage - offset);
                char* const last = begin + size - (offset + size) % kHugePage;
                // Only advice: where the system refuses, the pages stay small.
                if (last > first) {
                    static_cast<void>(
                        madvise(first, static_cast<std::size_t>(last - first), MADV_HUGEPAGE));
                }
            }
            return block;
        }
        // As the standard operator new does: the handler may free memory.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

#endif
