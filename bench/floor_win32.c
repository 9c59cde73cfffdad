/* The floor on Windows: the least a Win32 program can do to show the start screen. The picture
   built in (as the launcher has it), decoded with libjpeg and stretched before the window
   exists, a borderless popup centred on the screen, one SetDIBitsToDevice on WM_PAINT. */
#ifndef UNICODE
#define UNICODE
#endif
#define WIN32_LEAN_AND_MEAN
#include <string.h>
#include <windows.h>

#include "background.h"

static uint32_t* pixels;

static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            BITMAPINFO info;
            memset(&info, 0, sizeof info);
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = WINDOW_WIDTH;
            info.bmiHeader.biHeight = -WINDOW_HEIGHT;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0, WINDOW_HEIGHT, pixels,
                              &info, DIB_RGB_COLORS);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR args, int show) {
    (void)previous, (void)args, (void)show;
    pixels = load_background();
    if (!pixels) return 1;
    WNDCLASSW c;
    memset(&c, 0, sizeof c);
    c.lpfnWndProc = proc;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    c.lpszClassName = L"floor";
    RegisterClassW(&c);
    int x = (GetSystemMetrics(SM_CXSCREEN) - WINDOW_WIDTH) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - WINDOW_HEIGHT) / 2;
    HWND window = CreateWindowExW(0, L"floor", L"floor", WS_POPUP, x, y, WINDOW_WIDTH,
                                  WINDOW_HEIGHT, NULL, NULL, instance, NULL);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
