// Pixel buffers carved in order out of 4 MB pieces, 2 MB-aligned; a piece goes back to the system
// when the last buffer carved from it goes. No byte is handed out twice, so every buffer still
// holds the zeros the kernel mapped and needs no clearing pass.
#include "vcl/PixelBuffer.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else  // a compiler without the sanitizers: the marks are nothing
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include <cstring>
#include <utility>

namespace vcl {

// Kept at the start of its own mapping.
struct PixelBuffer::Piece {
    std::size_t size;     // of the whole mapping
    std::size_t used;     // bytes handed out, this header included
    std::size_t buffers;  // carved and still alive
};

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;  // on x86-64 and arm64
// A piece holds the window's frame and its pictures beside each other (two 32-bit pictures of
// 640 x 480 take 2.4 MB): its first huge page is filled at once, and the rest is only address
// space until it is touched.
constexpr std::size_t kPieceSize = 2 * kHugePage;
constexpr std::size_t kAlign = 64;

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

constexpr std::size_t kHeader = (sizeof(PixelBuffer::Piece) + kAlign - 1) / kAlign * kAlign;

PixelBuffer::Piece* current = nullptr;  // where the next buffers are carved from

// A shared piece is sure to fill its first huge page; a buffer's own mapping, every huge page it
// covers whole.
PixelBuffer::Piece* MapPiece(std::size_t size, std::size_t used) {
    std::size_t huge = size == kPieceSize ? kHugePage : used / kHugePage * kHugePage;
    void* memory = MapPixelMemory(size, huge);
    // The sanitizer's marks outlive a mapping: these addresses may have been another piece's.
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
    auto* piece = static_cast<PixelBuffer::Piece*>(memory);
    *piece = {size, kHeader, 0};
    // Bytes not handed out are off limits, so the sanitizer still sees a write past a buffer.
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(piece) + kHeader, size - kHeader);
    return piece;
}

}  // namespace

PixelBuffer::PixelBuffer(std::size_t size) {
    if (size == 0) return;
    std::size_t need = RoundUp(size, kAlign);
    if (!current || current->size - current->used < need) {
        // A buffer larger than a piece has its mapping to itself; the others share the newest.
        piece_ = MapPiece(RoundUp(kHeader + need, kPieceSize), kHeader + need);
        if (piece_->size == kPieceSize) current = piece_;
    } else {
        piece_ = current;
    }
    data_ = reinterpret_cast<std::uint8_t*>(piece_) + piece_->used;
    size_ = size;
    piece_->used += need;
    ++piece_->buffers;
    ASAN_UNPOISON_MEMORY_REGION(data_, size_);
    // Pixel buffers are written all over as soon as they are made.
    PreparePixelMemory(data_, size_);
}

PixelBuffer::PixelBuffer(const PixelBuffer& other) : PixelBuffer(other.size_) {
    if (size_) std::memcpy(data_, other.data_, size_);
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    if (this != &other) *this = PixelBuffer(other);
    return *this;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      piece_(std::exchange(other.piece_, nullptr)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        piece_ = std::exchange(other.piece_, nullptr);
    }
    return *this;
}

PixelBuffer::~PixelBuffer() {
    Release();
}

void PixelBuffer::Release() {
    if (!piece_) return;
    ASAN_POISON_MEMORY_REGION(data_, size_);
    if (--piece_->buffers == 0) {
        if (piece_ == current) current = nullptr;
        std::size_t size = piece_->size;
        ASAN_UNPOISON_MEMORY_REGION(piece_, size);  // for whoever maps these addresses next
        UnmapPixelMemory(piece_, size);
    }
    data_ = nullptr;
    size_ = 0;
    piece_ = nullptr;
}

}  // namespace vcl
