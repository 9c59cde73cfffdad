// Memory for pixel buffers on Linux: anonymous mappings aligned to 2 MB, the part that buffers will
// fill advised to be backed by transparent huge pages, the rest advised not to be (a huge page
// there would cost 2 MB of memory for what may be a few pages used). The advice is only advice:
// where huge pages are off, the pages come one at a time on first touch, as any heap memory
// would.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "vcl/PixelBuffer.h"

namespace vcl {

void* MapPixelMemory(std::size_t size, std::size_t huge) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    // Mapped with room to spare, then trimmed to the aligned part.
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<std::uintptr_t>(mapped);
    std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + size), start + kHugePage - aligned);
    huge = huge < size ? huge : size;
    if (huge) madvise(reinterpret_cast<void*>(aligned), huge, MADV_HUGEPAGE);
    if (huge < size) madvise(reinterpret_cast<void*>(aligned + huge), size - huge, MADV_NOHUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void PreparePixelMemory(void* memory, std::size_t size) {
    constexpr std::uintptr_t kPage = 4096;
    auto start = reinterpret_cast<std::uintptr_t>(memory) & ~(kPage - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(memory) + size + kPage - 1) & ~(kPage - 1);
#ifdef MADV_POPULATE_WRITE
    // Linux 5.14 and later; an older kernel says EINVAL and the pages come as they are touched.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)start, (void)end;
#endif
}

void UnmapPixelMemory(void* memory, std::size_t size) {
    munmap(memory, size);
}

}  // namespace vcl
