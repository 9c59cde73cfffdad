// Bitmaps to the screen. Where the visual's pixel is the bitmap's own (32 bits, red, green and
// blue in the usual places: nearly every true-colour screen), the bitmap's rows are put as they
// lie; any other true-colour layout is converted pixel by pixel through the visual's masks, in
// bands. Alpha, where a visual has it, is opaque.
#include "vcl/x11/X11WindowSystem.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

#include "vcl/SysUtils.h"

namespace vcl::x11 {
namespace {

// The pixels belong to a bitmap or to X11WindowSystem's buffer, never to the image.
struct DestroyImage {
    void operator()(XImage* image) const {
        image->data = nullptr;
        XDestroyImage(image);
    }
};
using ImagePtr = std::unique_ptr<XImage, DestroyImage>;

// One 8-bit channel scaled to the width of mask and moved to its place.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
    int bits = std::popcount(mask);
    unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
    return scaled << std::countr_zero(mask);
}

// Whether the visual's pixels are TPixels: 32 bits, 0x00RRGGBB, and any alpha in the top byte,
// which TPixels hold opaque.
bool IsTPixel(const XImage& image, unsigned long opaque) {
    return image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
           image.blue_mask == 0xFF && (opaque & ~0xFF000000ul) == 0;
}

void ConvertByMasks(const TBitmap& bitmap, const Rect& area, unsigned long opaque, XImage& image) {
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) {
            Rgb c = bitmap.Pixel(area.x + x, area.y + y);
            XPutPixel(&image, x, y,
                      opaque | Channel(c.r, image.red_mask) | Channel(c.g, image.green_mask) |
                          Channel(c.b, image.blue_mask));
        }
    }
}

// An image of depth's pixels over data (nullptr: set later).
ImagePtr MakeImage(Display* display, Visual* visual, int depth, char* data, int width, int height,
                   int bytesPerLine) {
    ImagePtr image(XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr,
                                unsigned(width), unsigned(height), 32, bytesPerLine));
    if (!image)
        throw EOutOfResources("cannot make an image of " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels");
    // Pixels are in this machine's byte order; Xlib swaps them if the server's differs.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image->data = data;
    return image;
}

}  // namespace

// Converts part of the bitmap into the image buffer and puts it at (x, y) of target.
void X11WindowSystem::PutConverted(Drawable target, const TBitmap& bitmap, const Rect& part, int x,
                                   int y) {
    ImagePtr image = MakeImage(display_.get(), visual_, depth_, nullptr, part.w, part.h, 0);
    std::size_t bytes = std::size_t(image->bytes_per_line) * std::size_t(part.h);
    if (pixels_.size() < bytes) pixels_ = PixelBuffer(bytes);
    image->data = reinterpret_cast<char*>(pixels_.data());
    ConvertByMasks(bitmap, part, opaque_, *image);
    XPutImage(display_.get(), target, gc_.Get(), image.get(), 0, 0, x, y, unsigned(part.w),
              unsigned(part.h));
}

// One PutImage request through XCB, which sends a request of any size the server takes
// (BIG-REQUESTS, which Xlib turned on as it connected), where Xlib cuts an image into requests
// of 256 KB: no pixmap for the server to make, fill and copy from. The rows go as they lie when
// the area spans the bitmap's width, else gathered first. False where the server wants another
// byte order or a smaller request; nothing was sent then.
bool X11WindowSystem::PutInOneRequest(Window target, const TBitmap& bitmap, const Rect& part) {
    Display* display = display_.get();
    const int ours = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    xcb_connection_t* connection = XGetXCBConnection(display);
    const std::size_t bytes = std::size_t(part.w) * std::size_t(part.h) * sizeof(TPixel);
    constexpr std::size_t kHeader = 28;  // the request's own 24 bytes and a big request's length
    if (ImageByteOrder(display) != ours ||
        bytes + kHeader > std::size_t(xcb_get_maximum_request_length(connection)) * 4)
        return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bitmap.ScanLine(part.y) + part.x);
    if (part.x != 0 || part.w != bitmap.Width()) {
        if (pixels_.size() < bytes) pixels_ = PixelBuffer(bytes);
        auto* to = reinterpret_cast<TPixel*>(pixels_.data());
        for (int y = part.y; y < part.y + part.h; ++y, to += part.w)
            std::copy_n(bitmap.ScanLine(y) + part.x, part.w, to);
        data = pixels_.data();
    }
    XFlushGC(display, gc_.Get());
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target, XGContextFromGC(gc_.Get()),
                  std::uint16_t(part.w), std::uint16_t(part.h), std::int16_t(part.x),
                  std::int16_t(part.y), 0, std::uint8_t(depth_), std::uint32_t(bytes), data);
    return true;
}

// The window gets the whole area in one request: a compositing desktop shows a window as it is
// between two requests, so an area sent in parts (the pressed button, then the notice) could
// reach the screen in two frames. Where that one request cannot be had (another pixel layout,
// converted in bands; a server that takes less), the area is put together in a pixmap on the
// server first and copied into the window at once.
void X11WindowSystem::PutImage(Window target, const TBitmap& bitmap, const Rect& area) {
    Rect part = Intersect(area, {0, 0, bitmap.Width(), bitmap.Height()});
    if (part.Empty()) return;
    Display* display = display_.get();
    // The bitmap's own rows as an image; const only in Xlib's eyes, it reads them.
    auto* data = const_cast<char*>(reinterpret_cast<const char*>(bitmap.ScanLine(0)));
    ImagePtr rows = MakeImage(display, visual_, depth_, data, bitmap.Width(), bitmap.Height(),
                              int(bitmap.Stride()));
    const bool asTheyLie = IsTPixel(*rows, opaque_);
    if (asTheyLie && PutInOneRequest(target, bitmap, part)) return;
    constexpr int kBandRows = 64;  // converted a band at a time, so our buffer stays small
    const long oneRequest = std::min(65536l, XMaxRequestSize(display)) * 4 - 64;
    const long bytes = long(part.w) * long(part.h) * 4;
    const bool inOne = bytes <= oneRequest && (asTheyLie || part.h <= kBandRows);
    OwnedPixmap staging;
    Drawable to = target;
    int x = part.x, y = part.y;
    if (!inOne) {
        staging = OwnedPixmap(display, XCreatePixmap(display, target, unsigned(part.w),
                                                     unsigned(part.h), unsigned(depth_)));
        to = staging.Get();
        x = y = 0;
    }
    if (asTheyLie) {
        XPutImage(display, to, gc_.Get(), rows.get(), part.x, part.y, x, y, unsigned(part.w),
                  unsigned(part.h));
    } else {
        for (int top = part.y; top < part.y + part.h; top += kBandRows) {
            Rect band{part.x, top, part.w, std::min(kBandRows, part.y + part.h - top)};
            PutConverted(to, bitmap, band, x, y + top - part.y);
        }
    }
    if (staging)
        XCopyArea(display, staging.Get(), target, gc_.Get(), 0, 0, unsigned(part.w),
                  unsigned(part.h), part.x, part.y);
}

}  // namespace vcl::x11
