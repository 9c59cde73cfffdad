// Memory for pixels (the window's frame, decoded pictures). Such buffers are large and written all
// over at once, so most of their cost is the first touch of each 4 KB page. They are carved in
// order out of pieces of memory whose first 2 MB the kernel may back with one huge page: one page
// fault instead of hundreds. What lies beyond comes page by page as it is touched, so a piece
// costs no more memory than its buffers use past that first huge page. Where the kernel backs
// nothing with huge pages (transparent huge pages switched off), every page comes on its own, as
// from the heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vcl {

// Zeroed bytes, 64-byte aligned; copying copies them. One thread, as all painting is.
class PixelBuffer {
public:
    PixelBuffer() = default;
    explicit PixelBuffer(std::size_t size);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    struct Piece;  // a 2 MB-aligned mapping the buffer was carved from

private:
    void Release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    Piece* piece_ = nullptr;
};

// Zeroed memory for pixel buffers from the system, each platform its own (PixelMemory.cpp,
// win32/Win32PixelMemory.cpp): size bytes, a multiple of 2 MB, aligned to 2 MB where the system
// can back its first huge bytes (a multiple of 2 MB) with huge pages; the rest with ordinary
// pages. Throws std::bad_alloc.
void* MapPixelMemory(std::size_t size, std::size_t huge);
// Asks for the pages of a new buffer all at once, where the system can: one call instead of a
// page fault at the first touch of each 4 KB page (dear in a virtual machine) where no huge page
// backs them. Only a hint: where it cannot, the pages come as they are touched.
void PreparePixelMemory(void* memory, std::size_t size);
void UnmapPixelMemory(void* memory, std::size_t size);

}  // namespace vcl
