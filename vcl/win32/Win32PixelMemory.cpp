// Memory for pixel buffers on Windows: committed pages straight from the system, zeroed by it.
// Large pages need a privilege a launcher does not have, so the pages are the ordinary ones.
#include <new>

#include "vcl/PixelBuffer.h"
#include "vcl/win32/Win32.h"

namespace vcl {

void* MapPixelMemory(std::size_t size, std::size_t) {
    void* memory = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!memory) throw std::bad_alloc();
    return memory;
}

// Windows commits the pages with the allocation and hands each over zeroed at its first touch:
// nothing to ask ahead.
void PreparePixelMemory(void*, std::size_t) {}

void UnmapPixelMemory(void* memory, std::size_t) {
    VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace vcl
