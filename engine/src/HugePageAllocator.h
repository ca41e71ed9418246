// An allocator for large buffers that are filled once, such as a recording's
// copied samples: the heap's memory as usual, with the huge pages inside a
// buffer of a few megabytes or more asked for where the system offers them.
// Each fresh page costs a fault when it is first written, and at 4 KiB a page
// the copy of a 48 kHz recording took a third of the processor time of its
// decoding (memory the heap has had before is written without faults either
// way).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace dvd {

template <class T> struct HugePageAllocator {
    using value_type = T;

    static constexpr size_t kHugePage = size_t{2} << 20; // bytes
    // Buffers of this size on hold at least one whole huge page.
    static constexpr size_t kAdvisedFrom = 2 * kHugePage;

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U> &) { }

    T *allocate(size_t n)
    {
        if (n > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        void *memory = ::operator new(bytes);
        if (bytes >= kAdvisedFrom) {
            const auto from = reinterpret_cast<uintptr_t>(memory);
            const uintptr_t first = (from + kHugePage - 1) / kHugePage * kHugePage;
            const uintptr_t end = (from + bytes) / kHugePage * kHugePage;
            // Only advice: without it the pages are small.
            madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
        }
        return static_cast<T *>(memory);
    }

    void deallocate(T *p, size_t) { ::operator delete(p); }

    template <class U> bool operator==(const HugePageAllocator<U> &) const { return true; }
};

} // namespace dvd
