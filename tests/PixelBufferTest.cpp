// Pixel buffers carved from shared pieces: each is zeroed, aligned, its own (no two overlap, a
// copy does not share), and pieces go back to the system once their buffers are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vcl/PixelBuffer.h"

namespace {

using vcl::PixelBuffer;

bool AllZero(const PixelBuffer& b) {
    return std::all_of(b.data(), b.data() + b.size(), [](std::uint8_t v) { return v == 0; });
}

TEST(PixelBuffer, EachBufferIsZeroedAlignedAndItsOwn) {
    // Small ones share a piece, the frame and a picture nearly fill one, the last is larger than
    // a piece and has its own.
    const std::size_t sizes[] = {
        1, 63, 64, 65, 639 * 481 * 3, 640 * 480 * 3, 135 * 57 * 3, 3 * 1024 * 1024 + 5};
    std::vector<PixelBuffer> buffers;
    for (std::size_t size : sizes) {
        buffers.emplace_back(size);
        const PixelBuffer& b = buffers.back();
        ASSERT_EQ(b.size(), size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % 64, 0u) << size;
        EXPECT_TRUE(AllZero(b)) << size;
    }
    // Filled one after the other, each with its own value: a buffer that overlapped another
    // would show the later value in the earlier one.
    for (std::size_t i = 0; i < buffers.size(); ++i)
        std::fill_n(buffers[i].data(), buffers[i].size(), std::uint8_t(i + 1));
    for (std::size_t i = 0; i < buffers.size(); ++i)
        EXPECT_TRUE(std::all_of(buffers[i].data(), buffers[i].data() + buffers[i].size(),
                                [i](std::uint8_t v) { return v == i + 1; }))
            << "buffer of " << sizes[i] << " bytes";
}

TEST(PixelBuffer, CopiesCopyAndMovesHandOver) {
    PixelBuffer original(1000);
    original.data()[999] = 7;
    PixelBuffer copy(original);
    copy.data()[999] = 9;
    EXPECT_EQ(original.data()[999], 7);
    EXPECT_EQ(copy.size(), 1000u);

    PixelBuffer moved(std::move(copy));
    EXPECT_EQ(moved.data()[999], 9);
    EXPECT_EQ(copy.data(), nullptr);  // a moved-from buffer is empty, and safe to drop
    EXPECT_EQ(copy.size(), 0u);

    original = moved;
    EXPECT_EQ(original.data()[999], 9);
    EXPECT_NE(original.data(), moved.data());
}

// Freed buffers give their pieces back and new ones come zeroed from fresh memory, however many
// come and go (a window resized again and again, a picture loaded again).
TEST(PixelBuffer, BuffersThatComeAndGoAreAlwaysZeroed) {
    PixelBuffer kept(100);  // holds a piece while others around it go
    for (int round = 0; round < 50; ++round) {
        PixelBuffer frame(std::size_t(700 + round) * 500 * 3);
        ASSERT_TRUE(AllZero(frame)) << "round " << round;
        std::fill_n(frame.data(), frame.size(), std::uint8_t(0xAB));
    }
    EXPECT_TRUE(AllZero(kept));
}

}  // namespace
