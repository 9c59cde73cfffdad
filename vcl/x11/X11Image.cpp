// Bitmaps to the screen. Where the visual's pixel is the bitmap's own (32 bits, red, green and
// blue in the usual places, the server's byte order ours: nearly every true-colour screen), the
// bitmap's rows are put as they lie; any other true-colour layout is converted pixel by pixel
// through the visual's masks, in bands. Alpha, where a visual has it, is opaque.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "vcl/SysUtils.h"
#include "vcl/x11/X11WindowSystem.h"

namespace vcl::x11 {
namespace {

// One 8-bit channel scaled to the width of mask and moved to its place.
std::uint32_t Channel(std::uint8_t value, std::uint32_t mask) {
    int bits = std::popcount(mask);
    std::uint32_t scaled = bits >= 8 ? std::uint32_t(value) << (bits - 8) : value >> (8 - bits);
    return scaled << std::countr_zero(mask);
}

// The request's own 24 bytes and a big request's length.
constexpr std::size_t kPutImageHeader = 28;

}  // namespace

// Converts part of the bitmap into the buffer, in the server's layout of the visual's pixels,
// and puts it at (x, y) of target in one request.
void X11WindowSystem::PutConverted(xcb_drawable_t target, const TBitmap& bitmap, const Rect& part,
                                   int x, int y) {
    const int bytesPerPixel = bitsPerPixel_ / 8;
    const std::size_t padBytes = std::size_t(scanlinePad_) / 8;
    const std::size_t rowBytes =
        (std::size_t(part.w) * std::size_t(bytesPerPixel) + padBytes - 1) / padBytes * padBytes;
    const std::size_t bytes = rowBytes * std::size_t(part.h);
    if (pixels_.size() < bytes) pixels_ = PixelBuffer(bytes);
    for (int row = 0; row < part.h; ++row) {
        std::uint8_t* to = pixels_.data() + rowBytes * std::size_t(row);
        for (int column = 0; column < part.w; ++column, to += bytesPerPixel) {
            Rgb c = bitmap.Pixel(part.x + column, part.y + row);
            std::uint32_t pixel = opaque_ | Channel(c.r, redMask_) | Channel(c.g, greenMask_) |
                                  Channel(c.b, blueMask_);
            for (int i = 0; i < bytesPerPixel; ++i)
                to[serverLsbFirst_ ? i : bytesPerPixel - 1 - i] = std::uint8_t(pixel >> (8 * i));
        }
    }
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc_.Get(), std::uint16_t(part.w),
                  std::uint16_t(part.h), std::int16_t(x), std::int16_t(y), 0, std::uint8_t(depth_),
                  std::uint32_t(bytes), pixels_.data());
}

// One PutImage request, of any size the server takes (BIG-REQUESTS, turned on as we connected):
// no pixmap for the server to make, fill and copy from. The rows go as they lie when the area
// spans the bitmap's width, else gathered first. False where the server wants a smaller request;
// nothing was sent then.
bool X11WindowSystem::PutInOneRequest(xcb_window_t target, const TBitmap& bitmap,
                                      const Rect& part) {
    const std::size_t bytes = std::size_t(part.w) * std::size_t(part.h) * sizeof(TPixel);
    if (bytes + kPutImageHeader > std::size_t(xcb_get_maximum_request_length(c_)) * 4) return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bitmap.ScanLine(part.y) + part.x);
    if (part.x != 0 || part.w != bitmap.Width()) {
        if (pixels_.size() < bytes) pixels_ = PixelBuffer(bytes);
        auto* to = reinterpret_cast<TPixel*>(pixels_.data());
        for (int y = part.y; y < part.y + part.h; ++y, to += part.w)
            std::copy_n(bitmap.ScanLine(y) + part.x, part.w, to);
        data = pixels_.data();
    }
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc_.Get(), std::uint16_t(part.w),
                  std::uint16_t(part.h), std::int16_t(part.x), std::int16_t(part.y), 0,
                  std::uint8_t(depth_), std::uint32_t(bytes), data);
    return true;
}

// The window gets the whole area in one request: a compositing desktop shows a window as it is
// between two requests, so an area sent in parts (the pressed button, then the notice) could
// reach the screen in two frames. Where that one request cannot be had (another pixel layout,
// converted in bands; a server that takes less), the area is put together in a pixmap on the
// server first and copied into the window at once.
void X11WindowSystem::PutImage(xcb_window_t target, const TBitmap& bitmap, const Rect& area) {
    Rect part = Intersect(area, {0, 0, bitmap.Width(), bitmap.Height()});
    if (part.Empty()) return;
    const bool asTheyLie = bitsPerPixel_ == 32 && redMask_ == 0xFF0000 && greenMask_ == 0xFF00 &&
                           blueMask_ == 0xFF && (opaque_ & ~0xFF000000u) == 0 &&
                           serverLsbFirst_ == (std::endian::native == std::endian::little);
    if (asTheyLie && PutInOneRequest(target, bitmap, part)) return;
    // Converted a band at a time, so our buffer stays small, and each band in one request.
    const std::size_t oneRequest =
        std::min<std::size_t>(65536, xcb_get_maximum_request_length(c_)) * 4 - kPutImageHeader;
    const std::size_t rowBytes = std::size_t(part.w) * 4;
    const int bandRows = int(std::clamp<std::size_t>(oneRequest / rowBytes, 1, 64));
    OwnedPixmap staging;
    xcb_drawable_t to = target;
    int x = part.x, y = part.y;
    if (part.h > bandRows) {
        xcb_pixmap_t pixmap = xcb_generate_id(c_);
        xcb_create_pixmap(c_, std::uint8_t(depth_), pixmap, target, std::uint16_t(part.w),
                          std::uint16_t(part.h));
        staging = OwnedPixmap(c_, pixmap);
        to = pixmap;
        x = y = 0;
    }
    for (int top = part.y; top < part.y + part.h; top += bandRows) {
        Rect band{part.x, top, part.w, std::min(bandRows, part.y + part.h - top)};
        PutConverted(to, bitmap, band, x, y + top - part.y);
    }
    if (staging)
        xcb_copy_area(c_, staging.Get(), target, gc_.Get(), 0, 0, std::int16_t(part.x),
                      std::int16_t(part.y), std::uint16_t(part.w), std::uint16_t(part.h));
}

}  // namespace vcl::x11
