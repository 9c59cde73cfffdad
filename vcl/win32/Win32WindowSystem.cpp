// The Win32 window system: the application window and the main window, their messages turned
// into the layer's events, painting from the layer's frame, cursors, timers and the failure box.
#include "vcl/win32/Win32WindowSystem.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "vcl/SysUtils.h"
#include "vcl/win32/Win32DllSearch.h"
#include "vcl/win32/Win32Exec.h"

namespace vcl {

std::unique_ptr<WindowSystem> CreatePlatformWindowSystem() {
    return std::make_unique<win32::Win32WindowSystem>();
}

namespace win32 {
namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";
constexpr wchar_t kFormClass[] = L"TForm";

int SignedLow(LPARAM l) {
    return int(short(LOWORD(l)));
}
int SignedHigh(LPARAM l) {
    return int(short(HIWORD(l)));
}

// 1 left, 2 middle, 3 right, for a press or a release.
int Button(UINT message) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) return 1;
    return message == WM_MBUTTONDOWN || message == WM_MBUTTONUP ? 2 : 3;
}

Win32WindowSystem* Owner(HWND window) {
    return reinterpret_cast<Win32WindowSystem*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The window system object rides on each window, set from CreateWindowExW's last argument.
void Attach(HWND window, LPARAM l) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HICON icon) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = proc;
    c.hInstance = instance;
    c.hIcon = icon;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = name;
    // No background brush: every pixel is painted from the frame, so nothing flashes first.
    if (!RegisterClassExW(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw EOutOfResources("cannot register the window class");
}

}  // namespace

Win32WindowSystem::Win32WindowSystem() : instance_(GetModuleHandleW(nullptr)) {
    // Making a window loads the system's theme and input libraries: never from our folder.
    EnsureDllSearchNarrowed();
    NoteFirstWindow();
    icon_ = LoadIconW(instance_, L"MAINICON");
    RegisterWindowClass(instance_, kApplicationClass, ApplicationProc, icon_);
    RegisterWindowClass(instance_, kFormClass, FormProc, nullptr);
    // As the component library does: a window of no size with a caption, never seen itself,
    // whose button on the taskbar stands for the program. Timers tick to it.
    Rect monitor = PrimaryMonitor();
    application_ =
        CreateWindowExW(0, kApplicationClass, L"",
                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                        monitor.x + monitor.w / 2, monitor.y + monitor.h / 2, 0, 0, nullptr,
                        nullptr, instance_, this);
    if (!application_) throw EOutOfResources("cannot create the application window");
}

Win32WindowSystem::~Win32WindowSystem() {
    lastFrame_ = nullptr;
    for (int id : timers_) KillTimer(application_, UINT_PTR(id));
    if (form_) DestroyWindow(form_);
    if (application_) DestroyWindow(application_);
}

Rect Win32WindowSystem::PrimaryMonitor() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoW(primary, &info))
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT& r = info.rcMonitor;
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

void Win32WindowSystem::CreateWindow(const WindowSettings& settings) {
    SetWindowTextW(application_, Widen(settings.title).c_str());
    SendMessageW(application_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    style |= settings.borderless ? WS_POPUP : WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{settings.bounds.x, settings.bounds.y, settings.bounds.x + settings.bounds.w,
               settings.bounds.y + settings.bounds.h};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    bounds_ = settings.bounds;
    // Owned by the application window: no taskbar button of its own, always above its owner.
    form_ = CreateWindowExW(0, kFormClass, Widen(settings.caption).c_str(), style, outer.left,
                            outer.top, outer.right - outer.left, outer.bottom - outer.top,
                            application_, nullptr, instance_, this);
    if (!form_)
        throw EOutOfResources("cannot create a window of " + std::to_string(settings.bounds.w) +
                              " x " + std::to_string(settings.bounds.h) + " pixels");
}

void Win32WindowSystem::ShowWindow(ShowCommand command, const Rect& bounds) {
    if (!form_) return;
    // Made with these bounds already, unless the window is shown maximised.
    if (bounds != bounds_)
        SetWindowPos(form_, nullptr, bounds.x, bounds.y, bounds.w, bounds.h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    bounds_ = bounds;
    formShown_ = true;
    switch (command) {
        case ShowCommand::Minimized:
            // The taskbar entry shows minimised; the window comes when it is restored.
            ::ShowWindow(application_, SW_SHOWMINNOACTIVE);
            break;
        case ShowCommand::Maximized:
            ::ShowWindow(form_, SW_SHOWMAXIMIZED);
            taskbarEntryDue_ = true;
            break;
        case ShowCommand::Normal:
            ::ShowWindow(form_, SW_SHOWNORMAL);
            taskbarEntryDue_ = true;
            break;
    }
}

void Win32WindowSystem::ShowTaskbarEntry() {
    taskbarEntryDue_ = false;
    ::ShowWindow(application_, SW_SHOWNOACTIVATE);
    SetForegroundWindow(form_);
}

// The frame's rows are a 32-bit DIB as they lie: the system reads the area straight from them.
void Win32WindowSystem::Draw(HDC dc, const TBitmap& frame, const Rect& wanted) {
    Rect area = Intersect(wanted, {0, 0, frame.Width(), frame.Height()});
    if (area.Empty()) return;
    // A DIB of the area's rows only, so no reading of where its first row lies can differ.
    BITMAPINFO info = TopDownBitmapInfo(frame.Width(), area.h);
    SetDIBitsToDevice(dc, area.x, area.y, DWORD(area.w), DWORD(area.h), area.x, 0, 0, UINT(area.h),
                      frame.ScanLine(area.y), &info, DIB_RGB_COLORS);
}

void Win32WindowSystem::Present(const TBitmap& frame, const Rect& area) {
    if (!form_) return;
    lastFrame_ = &frame;
    // Painted now, through WM_PAINT like every other paint of the window: the system puts a
    // finished paint on the screen at once, where pixels drawn outside it wait for the program
    // to go idle. A tick must not overtake a painted look either.
    RECT r{area.x, area.y, area.x + area.w, area.y + area.h};
    RedrawWindow(form_, &r, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    GdiFlush();
    // Showing a second window costs as much as the first; the user sees the window first.
    if (taskbarEntryDue_) ShowTaskbarEntry();
}

HCURSOR Win32WindowSystem::CursorHandle() const {
    return LoadCursorW(nullptr, cursor_ == CursorShape::HandPoint ? IDC_HAND : IDC_ARROW);
}

void Win32WindowSystem::SetCursor(CursorShape shape) {
    if (shape == cursor_) return;
    cursor_ = shape;
    // The system asks again only when the mouse moves: change it now when it is over us.
    POINT p;
    if (form_ && GetCursorPos(&p) && (WindowFromPoint(p) == form_ || GetCapture() == form_))
        ::SetCursor(CursorHandle());
}

int Win32WindowSystem::StartTimer(unsigned intervalMs) {
    int id = nextTimer_;
    if (!SetTimer(application_, UINT_PTR(id), intervalMs, nullptr)) return 0;
    ++nextTimer_;
    timers_.insert(id);
    return id;
}

void Win32WindowSystem::StopTimer(int id) {
    if (!timers_.erase(id)) return;
    KillTimer(application_, UINT_PTR(id));
    // A tick already taken from the queue but not delivered never arrives.
    std::erase_if(queue_, [id](const WindowEvent& e) {
        return e.kind == WindowEvent::Kind::Timer && e.timer == id;
    });
}

WindowEvent Win32WindowSystem::WaitEvent(int timeoutMs) {
    ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (!queue_.empty()) {
            WindowEvent event = queue_.front();
            queue_.pop_front();
            return event;
        }
        MSG msg;
        // Windows hands out paints before timers; the window procedures queue what they get.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                Post(MakeEvent(WindowEvent::Kind::Close));
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        // Messages sent from outside (the end of the session is sent, not posted) are handled
        // inside PeekMessageW, which then reports nothing: what they queued goes out first.
        if (!queue_.empty()) continue;
        DWORD wait = INFINITE;
        if (timeoutMs >= 0) {
            ULONGLONG now = GetTickCount64();
            if (now >= deadline) return {};
            wait = DWORD(deadline - now);
        }
        if (MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
            WAIT_TIMEOUT)
            return {};
    }
}

namespace {

// The current common controls, made current for as long as it lives: the failure box's manifest
// (resource 100) rather than the program's, which would load them at every start. Without it
// (no such resource, a system that refuses) the box comes in the classic look.
class CurrentCommonControls {
public:
    CurrentCommonControls() {
        ACTCTXW context{};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.hModule = GetModuleHandleW(nullptr);
        context.lpResourceName = MAKEINTRESOURCEW(100);
        std::wstring path(32768, L'\0');
        path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
        context.lpSource = path.c_str();
        handle_ = CreateActCtxW(&context);
        if (handle_ != INVALID_HANDLE_VALUE && !ActivateActCtx(handle_, &cookie_)) {
            ReleaseActCtx(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }
    ~CurrentCommonControls() {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        DeactivateActCtx(0, cookie_);
        ReleaseActCtx(handle_);
    }
    CurrentCommonControls(const CurrentCommonControls&) = delete;
    CurrentCommonControls& operator=(const CurrentCommonControls&) = delete;

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

}  // namespace

void Win32WindowSystem::MessageBox(const std::string& caption, const std::string& text) {
    CurrentCommonControls controls;
    // Modal to the main window; its repaints meanwhile come from the last frame.
    MessageBoxW(form_ ? form_ : application_, Widen(text).c_str(), Widen(caption).c_str(),
                MB_OK | MB_ICONERROR);
}

unsigned Win32WindowSystem::StartProgram(const std::string& commandLine, unsigned showCommand) {
    return win32::StartProgram(commandLine, showCommand);
}

ShowCommand Win32WindowSystem::StartupShowCommand() {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    if (!(info.dwFlags & STARTF_USESHOWWINDOW)) return ShowCommand::Normal;
    switch (info.wShowWindow) {
        case SW_SHOWMAXIMIZED:
            return ShowCommand::Maximized;
        case SW_SHOWMINNOACTIVE:
            return ShowCommand::Minimized;
        default:
            return ShowCommand::Normal;
    }
}

// ---- messages -----------------------------------------------------------------------------

LRESULT CALLBACK Win32WindowSystem::ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) Attach(window, l);
    Win32WindowSystem* self = Owner(window);
    if (self && self->application_ == window) return self->ApplicationMessage(message, w, l);
    return DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK Win32WindowSystem::FormProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) Attach(window, l);
    Win32WindowSystem* self = Owner(window);
    if (self && self->form_ == window) return self->FormMessage(message, w, l);
    return DefWindowProcW(window, message, w, l);
}

LRESULT Win32WindowSystem::ApplicationMessage(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_TIMER:
            if (timers_.count(int(w))) {
                WindowEvent tick = MakeEvent(WindowEvent::Kind::Timer);
                tick.timer = int(w);
                Post(tick);
            }
            return 0;
        case WM_SIZE:
            // The taskbar entry minimised or restored: the main window goes and comes with it.
            if (form_ && formShown_) ::ShowWindow(form_, w == SIZE_MINIMIZED ? SW_HIDE : SW_SHOWNA);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(w) != WA_INACTIVE && form_ && IsWindowVisible(form_)) SetFocus(form_);
            return 0;
        case WM_CLOSE:
        case WM_ENDSESSION:
            if (message == WM_CLOSE || w) Post(MakeEvent(WindowEvent::Kind::Close));
            return 0;
        default:
            return DefWindowProcW(application_, message, w, l);
    }
}

void Win32WindowSystem::PostMouse(WindowEvent::Kind kind, LPARAM l, int button) {
    WindowEvent event = MakeEvent(kind);
    event.pos = {SignedLow(l), SignedHigh(l)};
    event.button = button;
    Post(event);
}

LRESULT Win32WindowSystem::FormMessage(UINT message, WPARAM w, LPARAM l) {
    using Kind = WindowEvent::Kind;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the frame covers everything
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(form_, &ps);
            Rect area{int(ps.rcPaint.left), int(ps.rcPaint.top),
                      int(ps.rcPaint.right - ps.rcPaint.left),
                      int(ps.rcPaint.bottom - ps.rcPaint.top)};
            // A frame of the window's size is up to date whenever messages are read (the loop
            // paints before it waits): show it at once, even under a modal box. Before the
            // first frame, or after a resize, the loop paints it.
            if (lastFrame_ && lastFrame_->Width() == bounds_.w && lastFrame_->Height() == bounds_.h)
                Draw(dc, *lastFrame_, area);
            else
                Post(MakeEvent(Kind::Expose, area));
            EndPaint(form_, &ps);
            return 0;
        }
        case WM_SIZE:
            if (w == SIZE_MINIMIZED) return 0;
            if (LOWORD(l) != bounds_.w || HIWORD(l) != bounds_.h) {
                bounds_.w = LOWORD(l);
                bounds_.h = HIWORD(l);
                Post(MakeEvent(Kind::Resize, {0, 0, bounds_.w, bounds_.h}));
            }
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(l) == HTCLIENT) {
                ::SetCursor(CursorHandle());
                return TRUE;
            }
            break;
        case WM_MOUSEMOVE:
            PostMouse(Kind::MouseMove, l, 0);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // Held until the release, so the release comes here even off the window.
            SetCapture(form_);
            PostMouse(Kind::ButtonDown, l, Button(message));
            return 0;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            if (GetCapture() == form_) ReleaseCapture();
            PostMouse(Kind::ButtonUp, l, Button(message));
            return 0;
        case WM_CLOSE:
            Post(MakeEvent(Kind::Close));
            return 0;
        case WM_ENDSESSION:
            if (w) Post(MakeEvent(Kind::Close));
            return 0;
        default:
            break;
    }
    return DefWindowProcW(form_, message, w, l);
}

}  // namespace win32
}  // namespace vcl
