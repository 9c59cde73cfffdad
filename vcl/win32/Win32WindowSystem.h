// The window system on Windows: an application window that carries the taskbar entry (title
// and MAINICON), the borderless main window it owns, painted from the layer's frame, and the
// thread's message queue turned into the layer's events.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "vcl/WindowSystem.h"
#include "vcl/win32/Win32.h"

namespace vcl::win32 {

class Win32WindowSystem : public WindowSystem {
public:
    // Registers the two window classes and creates the application window (hidden).
    Win32WindowSystem();
    ~Win32WindowSystem() override;

    Rect PrimaryMonitor() override;
    void CreateWindow(const WindowSettings& settings) override;
    void ShowWindow(ShowCommand command, const Rect& bounds) override;
    void Present(const TBitmap& frame, const Rect& area) override;
    void SetCursor(CursorShape shape) override;
    int StartTimer(unsigned intervalMs) override;
    void StopTimer(int id) override;
    WindowEvent WaitEvent(int timeoutMs) override;
    void MessageBox(const std::string& caption, const std::string& text) override;
    unsigned StartProgram(const std::string& commandLine, unsigned showCommand) override;
    ShowCommand StartupShowCommand() override;

private:
    static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT FormMessage(UINT message, WPARAM w, LPARAM l);
    LRESULT ApplicationMessage(UINT message, WPARAM w, LPARAM l);

    void Post(WindowEvent event) { queue_.push_back(event); }
    void PostMouse(WindowEvent::Kind kind, LPARAM l, int button);
    // Puts area of frame on dc, converted to the rows a device-independent bitmap wants.
    void Draw(HDC dc, const TBitmap& frame, const Rect& area);
    HCURSOR CursorHandle() const;
    // The application window, which stands for the program on the taskbar, shown once the main
    // window has its first look; the main window is brought to the front with it.
    void ShowTaskbarEntry();

    HINSTANCE instance_;
    HICON icon_ = nullptr;
    HWND application_ = nullptr;  // the taskbar entry
    HWND form_ = nullptr;         // the main window
    Rect bounds_;
    bool formShown_ = false;
    bool taskbarEntryDue_ = false;
    CursorShape cursor_ = CursorShape::Arrow;
    const TBitmap* lastFrame_ = nullptr;  // repaints the window while a box is up
    std::deque<WindowEvent> queue_;
    std::set<int> timers_;
    int nextTimer_ = 1;
};

}  // namespace vcl::win32
