// The Win32 window system for real (under Wine in the test run): the windows it makes, and the
// system's messages as the layer's events — the mouse captured between press and release, the
// hand cursor answered to WM_SETCURSOR, close requests, and timers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vcl/win32/Win32WindowSystem.h"

namespace vcl::win32 {
namespace {

using Kind = WindowEvent::Kind;

class Win32WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws = std::make_unique<Win32WindowSystem>();
        WindowSettings settings;
        settings.bounds = {100, 50, 639, 481};
        settings.title = "autorun";
        settings.caption = "Form1";
        ws->CreateWindow(settings);
        EnumThreadWindows(GetCurrentThreadId(), FindForm, reinterpret_cast<LPARAM>(&form));
        ASSERT_NE(form, nullptr);
    }

    static BOOL CALLBACK FindForm(HWND window, LPARAM found) {
        wchar_t name[32] = L"";
        GetClassNameW(window, name, 32);
        if (std::wstring(name) == L"TForm") *reinterpret_cast<HWND*>(found) = window;
        return TRUE;
    }

    // The next event that is not a repaint, or None after timeoutMs.
    WindowEvent Next(int timeoutMs = 1000) {
        for (;;) {
            WindowEvent e = ws->WaitEvent(timeoutMs);
            if (e.kind != Kind::Expose) return e;
        }
    }

    static std::wstring Text(HWND window) {
        wchar_t text[64] = L"";
        GetWindowTextW(window, text, 64);
        return text;
    }

    std::unique_ptr<Win32WindowSystem> ws;
    HWND form = nullptr;
};

TEST_F(Win32WindowSystemTest, MakesABorderlessWindowOwnedByTheTaskbarEntry) {
    ws->ShowWindow(ShowCommand::Normal, {100, 50, 639, 481});
    RECT outer, client;
    GetWindowRect(form, &outer);
    GetClientRect(form, &client);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
    EXPECT_EQ(client.right, 639);
    EXPECT_EQ(client.bottom, 481);
    LONG style = GetWindowLongW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_EQ(Text(form), L"Form1");
    HWND entry = GetWindow(form, GW_OWNER);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Text(entry), L"autorun");
    EXPECT_NE(SendMessageW(entry, WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(Win32WindowSystemTest, HoldsTheMouseFromPressToRelease) {
    SendMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(190, 370));
    EXPECT_EQ(GetCapture(), form);
    WindowEvent down = Next();
    EXPECT_EQ(down.kind, Kind::ButtonDown);
    EXPECT_EQ(down.button, 1);
    EXPECT_EQ(down.pos.x, 190);
    EXPECT_EQ(down.pos.y, 370);
    // Released off the window, to its left: the position comes negative, the release still here.
    SendMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(WORD(-5), 370));
    EXPECT_EQ(GetCapture(), nullptr);
    WindowEvent up = Next();
    EXPECT_EQ(up.kind, Kind::ButtonUp);
    EXPECT_EQ(up.pos.x, -5);
}

TEST_F(Win32WindowSystemTest, AnswersWmSetCursorWithTheShapeAskedFor) {
    struct Case {
        CursorShape shape;
        const wchar_t* cursor;
    };
    for (const Case& c :
         {Case{CursorShape::HandPoint, IDC_HAND}, Case{CursorShape::Arrow, IDC_ARROW}}) {
        ws->SetCursor(c.shape);
        SetCursor(nullptr);
        EXPECT_TRUE(
            SendMessageW(form, WM_SETCURSOR, WPARAM(form), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor));
    }
}

TEST_F(Win32WindowSystemTest, CloseRequestsBecomeOneCloseEvent) {
    struct Case {
        const char* name;
        bool toEntry;
        UINT message;
        WPARAM w;
        Kind expected;
    };
    const Case cases[] = {
        {"WM_CLOSE to the window", false, WM_CLOSE, 0, Kind::Close},
        {"WM_CLOSE to the taskbar entry", true, WM_CLOSE, 0, Kind::Close},
        {"the session ends", false, WM_ENDSESSION, TRUE, Kind::Close},
        {"the session goes on after all", false, WM_ENDSESSION, FALSE, Kind::None},
    };
    for (const Case& c : cases) {
        HWND target = c.toEntry ? GetWindow(form, GW_OWNER) : form;
        PostMessageW(target, c.message, c.w, 0);
        EXPECT_EQ(Next(200).kind, c.expected) << c.name;
        EXPECT_EQ(Next(50).kind, Kind::None) << c.name;
        EXPECT_TRUE(IsWindow(form)) << c.name << ": the layer decides, not the system";
    }
}

// What another thread or program sends (not posts) to a window, as the system sends the end of
// the session, goes out as an event at once, not when something else next arrives.
struct Sent {
    HWND target;
    UINT message;
    WPARAM w;
};

DWORD WINAPI SendFromAnotherThread(LPVOID sent) {
    const auto* s = static_cast<const Sent*>(sent);
    SendMessageW(s->target, s->message, s->w, 0);
    return 0;
}

TEST_F(Win32WindowSystemTest, SentMessagesBecomeEventsAtOnce) {
    for (HWND target : {form, GetWindow(form, GW_OWNER)}) {
        Sent sent{target, WM_ENDSESSION, TRUE};
        HANDLE sender = CreateThread(nullptr, 0, SendFromAnotherThread, &sent, 0, nullptr);
        ASSERT_NE(sender, nullptr);
        EXPECT_EQ(Next(5000).kind, Kind::Close) << (target == form ? "window" : "taskbar entry");
        EXPECT_EQ(WaitForSingleObject(sender, 5000), WAIT_OBJECT_0);
        CloseHandle(sender);
        EXPECT_EQ(Next(50).kind, Kind::None);
    }
}

TEST_F(Win32WindowSystemTest, TimersTickUntilStopped) {
    int id = ws->StartTimer(10);
    ASSERT_GT(id, 0);
    for (int tick = 0; tick < 2; ++tick) {
        WindowEvent e = Next();
        EXPECT_EQ(e.kind, Kind::Timer);
        EXPECT_EQ(e.timer, id);
    }
    ws->StopTimer(id);
    EXPECT_EQ(Next(60).kind, Kind::None);
}

}  // namespace
}  // namespace vcl::win32
