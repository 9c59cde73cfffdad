// TJPEGImage: a JPEG stream, decoded by libjpeg into a bitmap on its first paint.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vcl/Graphics.h"

namespace vcl {

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;
    TJPEGImage(const TJPEGImage&) = delete;  // stream_ may point into copy_
    TJPEGImage& operator=(const TJPEGImage&) = delete;

    // Keeps the stream (built-in data by reference, anything else as a copy) and reads its
    // header; throws EInvalidGraphic if it is no JPEG.
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Decodes at full scale on the first call; throws EInvalidGraphic.
    const TBitmap& Bitmap() override;

private:
    std::span<const std::uint8_t> stream_;
    std::vector<std::uint8_t> copy_;  // the stream, when it is not the program's own data
    int width_ = 0;
    int height_ = 0;
    TBitmap bitmap_;
    bool decoded_ = false;
};

// What the header of a picture says, read without decoding it.
struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
};
JpegInfo ReadJpegInfo(std::span<const std::uint8_t> bytes);  // throws EInvalidGraphic

}  // namespace vcl
