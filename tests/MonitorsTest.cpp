// The monitor the window is centred on, chosen from RandR's list as the X server answers it: a
// reply written here byte by byte, each monitor followed by its outputs. The X servers we run
// the end-to-end tests on list the primary monitor first, so only this test sees a primary
// monitor further down the list.
#include "vcl/x11/Monitors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vcl::x11 {
namespace {

struct Monitor {
    Rect bounds;
    bool primary = false;
    int outputs = 0;
};

// The reply in 32-bit words, as XCB hands it over aligned.
std::vector<std::uint32_t> Reply(const std::vector<Monitor>& monitors) {
    std::vector<std::uint8_t> bytes(sizeof(xcb_randr_get_monitors_reply_t));
    xcb_randr_get_monitors_reply_t header{};
    header.response_type = 1;
    header.nMonitors = std::uint32_t(monitors.size());
    for (const Monitor& m : monitors) {
        xcb_randr_monitor_info_t info{};
        info.primary = m.primary;
        info.nOutput = std::uint16_t(m.outputs);
        info.x = std::int16_t(m.bounds.x);
        info.y = std::int16_t(m.bounds.y);
        info.width = std::uint16_t(m.bounds.w);
        info.height = std::uint16_t(m.bounds.h);
        const std::size_t at = bytes.size();
        bytes.resize(at + sizeof info + 4 * std::size_t(m.outputs), 0xEE);
        std::memcpy(bytes.data() + at, &info, sizeof info);
        header.nOutputs += std::uint32_t(m.outputs);
    }
    header.length = std::uint32_t((bytes.size() - 32) / 4);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::vector<std::uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

std::string Text(const Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

TEST(PrimaryMonitorOf, IsThePrimaryWhereverItIsListed) {
    const Rect screen{0, 0, 1824, 768};
    const Rect left{0, 0, 800, 600}, right{800, 0, 1024, 768}, narrow{800, 0, 500, 400};
    const struct {
        std::string what;
        std::vector<Monitor> monitors;
        Rect expected;
    } cases[] = {
        {"the primary second of two", {{left, false, 1}, {right, true, 0}}, right},
        {"the primary last of three, after monitors with outputs",
         {{left, false, 2}, {narrow, false, 1}, {right, true, 1}},
         right},
        {"the primary first", {{right, true, 1}, {left, false, 1}}, right},
        {"none primary: the first", {{right, false, 0}, {left, false, 0}}, right},
        {"left of the screen's origin",
         {{left, false, 0}, {{-1024, 0, 1024, 768}, true, 0}},
         {-1024, 0, 1024, 768}},
        {"no monitor: the screen", {}, screen},
        {"a primary of no size: the screen", {{left, false, 0}, {{800, 0, 0, 0}, true, 0}}, screen},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint32_t> reply = Reply(c.monitors);
        const auto* monitors =
            reinterpret_cast<const xcb_randr_get_monitors_reply_t*>(reply.data());
        EXPECT_EQ(Text(PrimaryMonitorOf(*monitors, screen)), Text(c.expected)) << c.what;
    }
}

}  // namespace
}  // namespace vcl::x11
