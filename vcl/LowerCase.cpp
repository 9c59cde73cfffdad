// Lower case on Linux by Unicode's simple mapping, from a table built into the program: a title
// must not depend on the locale the launcher was started in (often none, from a file manager).
#include <algorithm>

#include "vcl/LowerCaseTable.h"
#include "vcl/SysUtils.h"

namespace vcl {
namespace {

char32_t LowerCaseOf(char32_t c) {
    const auto* run =
        std::upper_bound(std::begin(kLowerCaseRuns), std::end(kLowerCaseRuns), c,
                         [](char32_t v, const LowerCaseRun& r) { return v < r.first; });
    if (run == std::begin(kLowerCaseRuns)) return c;
    --run;
    if (c > run->last || (c - run->first) % run->step != 0) return c;
    return char32_t(std::int32_t(c) + run->delta);
}

}  // namespace

std::string AnsiLowerCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = Utf8SequenceLength(utf8.substr(i));
        // A byte that starts no well-formed character (a file name is any bytes) is kept as is.
        if (length == 0) {
            out += utf8[i++];
            continue;
        }
        auto byte = [&](std::size_t k) {
            return char32_t(static_cast<unsigned char>(utf8[i + k]));
        };
        char32_t c = length == 1   ? byte(0)
                     : length == 2 ? (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F)
                     : length == 3
                         ? (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F)
                         : (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                               (byte(3) & 0x3F);
        AppendUtf8(out, LowerCaseOf(c));
        i += length;
    }
    return out;
}

}  // namespace vcl
