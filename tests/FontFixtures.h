// What font tests share: a font folder of the test's own, and drawn text as rows of '#' (ink)
// and '.' cut to the box that holds the ink, so that two drawings compare wherever they lie.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vcl {

// DejaVu Serif under the family name SimSun (made by tests/fonts/rename_face.py).
inline const std::filesystem::path kSimSunFixture =
    std::filesystem::path(AUTORUN_SOURCE_DIR) / "tests/fonts/simsun.ttf";

// A font folder of the test's own, holding copies of the files it is given.
class FontFolder {
public:
    explicit FontFolder(const std::vector<std::filesystem::path>& files) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("autorun-fonts-" + std::to_string(getpid()) + "-" + test->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        for (const auto& file : files) std::filesystem::copy_file(file, path_ / file.filename());
    }
    ~FontFolder() { std::filesystem::remove_all(path_); }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::vector<std::string> List() const { return {path_.string()}; }

private:
    std::filesystem::path path_;
};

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
