// A small program on the X11 window system for the end-to-end scripts: a window that shows a
// known gradient (also written to a PPM file to compare screenshots with) and, once shown, with
// --box puts up a message box with that text, or with --timer starts a timer of that many
// milliseconds. It says on stdout what reaches its loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "vcl/SysUtils.h"
#include "vcl/x11/X11WindowSystem.h"

using namespace vcl;

namespace {

TBitmap Gradient(int width, int height) {
    TBitmap frame(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            frame.ScanLine(y)[x] =
                PackPixel({std::uint8_t(x * 255 / (width - 1)),
                           std::uint8_t(y * 255 / (height - 1)), std::uint8_t((x + y) % 256)});
        }
    return frame;
}

void WritePpm(const TBitmap& frame, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) throw Exception(std::string("cannot write ") + path);
    std::fprintf(file, "P6\n%d %d\n255\n", frame.Width(), frame.Height());
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            Rgb c = frame.Pixel(x, y);
            std::uint8_t rgb[3] = {c.r, c.g, c.b};
            std::fwrite(rgb, 1, 3, file);
        }
    std::fclose(file);
}

void Say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11_probe FRAME.ppm [--box TEXT | --timer MS]\n");
        return 2;
    }
    const char* boxText = argc > 3 && std::strcmp(argv[2], "--box") == 0 ? argv[3] : nullptr;
    unsigned timerMs =
        argc > 3 && std::strcmp(argv[2], "--timer") == 0 ? unsigned(std::atoi(argv[3])) : 0;
    std::chrono::steady_clock::time_point armed;
    try {
        x11::X11WindowSystem windows;
        Rect screen = windows.PrimaryMonitor();
        Rect bounds{(screen.w - 639) / 2, (screen.h - 481) / 2, 639, 481};
        TBitmap frame = Gradient(bounds.w, bounds.h);
        WritePpm(frame, argv[1]);
        WindowSettings settings;
        settings.bounds = bounds;
        settings.title = "probe";
        windows.CreateWindow(settings);
        windows.ShowWindow(ShowCommand::Normal, bounds);
        for (;;) {
            WindowEvent event = windows.WaitEvent(-1);
            switch (event.kind) {
                case WindowEvent::Kind::Expose:
                    windows.Present(frame, event.area);
                    Say("painted");
                    if (boxText) {
                        windows.MessageBox("Box", std::exchange(boxText, nullptr));
                        Say("dismissed");
                    }
                    if (timerMs) {
                        armed = std::chrono::steady_clock::now();
                        windows.StartTimer(std::exchange(timerMs, 0));
                    }
                    break;
                case WindowEvent::Kind::Timer: {
                    // Its first tick only: how long after it was started, in microseconds.
                    auto after = std::chrono::steady_clock::now() - armed;
                    windows.StopTimer(event.timer);
                    std::printf(
                        "tick after %lld us\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(after).count()));
                    std::fflush(stdout);
                    break;
                }
                case WindowEvent::Kind::ButtonDown:
                    Say("input");
                    break;
                case WindowEvent::Kind::Close:
                    Say("close");
                    return 0;
                default:
                    break;
            }
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "x11_probe: %s\n", e.Message().c_str());
        return 1;
    }
}
