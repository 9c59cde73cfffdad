// Drawn text as rows of '#' (ink) and '.', cut to the box that holds the ink, so that two
// drawings can be compared wherever on the line they lie.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace vcl {

// Cuts rows of '#' and '.' to the box that holds every '#'.
inline std::vector<std::string> CutToInk(const std::vector<std::string>& rows) {
    std::size_t top = rows.size(), bottom = 0, left = std::string::npos, right = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::size_t first = rows[y].find('#');
        if (first == std::string::npos) continue;
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, first);
        right = std::max(right, rows[y].rfind('#') + 1);
    }
    std::vector<std::string> cut;
    for (std::size_t y = top; y < bottom; ++y) cut.push_back(rows[y].substr(left, right - left));
    return cut;
}

}  // namespace vcl
