/* The tests' eyes and hands inside Wine:
     winprobe windows           the launcher's two windows: text, class, place, state
     winprobe close             a close request (WM_CLOSE) to the launcher's window
     winprobe endsession WHICH  the end of the user's session, as the system announces it: the
                                question to both windows, then the end to the one named (form
                                or application) and nothing after it, so that no later message
                                can wake the launcher's loop
     winprobe box               the text and caption of a message box, if one shows
     winprobe ok                presses the message box's OK button
     winprobe cursor            where Wine has the mouse pointer: X,Y on the screen
     winprobe start SHOW EXE    starts EXE with STARTUPINFO asking for show command SHOW, waits
                                for it and returns its exit code */
#define UNICODE
#define WIN32_LEAN_AND_MEAN
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static void Utf8(const wchar_t* text) {
    char out[2048];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, NULL, NULL);
    fputs(out, stdout);
}

static void Describe(const char* what, HWND w) {
    wchar_t text[256] = L"", cls[256] = L"";
    RECT r = {0};
    GetWindowTextW(w, text, 256);
    GetClassNameW(w, cls, 256);
    GetWindowRect(w, &r);
    RECT c = {0};
    GetClientRect(w, &c);
    printf("%s text=", what);
    Utf8(text);
    printf(" class=");
    Utf8(cls);
    printf(
        " rect=%ld,%ld,%ld,%ld client=%ldx%ld visible=%d iconic=%d zoomed=%d foreground=%d"
        " icon=%d\n",
        r.left, r.top, r.right - r.left, r.bottom - r.top, c.right, c.bottom,
        IsWindowVisible(w) ? 1 : 0, IsIconic(w) ? 1 : 0, IsZoomed(w) ? 1 : 0,
        GetForegroundWindow() == w ? 1 : 0,
        (SendMessageW(w, WM_GETICON, ICON_BIG, 0) || GetClassLongPtrW(w, GCLP_HICON)) ? 1 : 0);
}

static HWND Form(void) {
    return FindWindowW(L"TForm", NULL);
}

static BOOL CALLBACK PrintStatic(HWND w, LPARAM unused) {
    (void)unused;
    wchar_t cls[64] = L"", text[512] = L"";
    GetClassNameW(w, cls, 64);
    GetWindowTextW(w, text, 512);
    if (!wcscmp(cls, L"Static") && text[0]) {
        printf("text=");
        Utf8(text);
        printf("\n");
    }
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    HWND form = Form();
    if (!wcscmp(argv[1], L"windows")) {
        if (!form) return puts("no window"), 1;
        Describe("form", form);
        HWND owner = GetWindow(form, GW_OWNER);
        if (owner) Describe("application", owner);
        return 0;
    }
    if (!wcscmp(argv[1], L"close")) return form && PostMessageW(form, WM_CLOSE, 0, 0) ? 0 : 1;
    if (!wcscmp(argv[1], L"endsession") && argc == 3) {
        if (!form) return 1;
        HWND owner = GetWindow(form, GW_OWNER);
        HWND all[] = {owner, form};
        for (int i = 0; i < 2; ++i)
            if (all[i] && !SendMessageW(all[i], WM_QUERYENDSESSION, 0, 0)) return 3;
        HWND last = !wcscmp(argv[2], L"form") ? form : owner;
        if (!last) return 1;
        SendMessageW(last, WM_ENDSESSION, TRUE, 0);
        return 0;
    }
    if (!wcscmp(argv[1], L"box")) {
        /* Shown only once its caption and texts are set. */
        HWND box = FindWindowW(L"#32770", NULL);
        if (!box || !IsWindowVisible(box)) return puts("no box"), 1;
        wchar_t caption[256] = L"";
        GetWindowTextW(box, caption, 256);
        printf("caption=");
        Utf8(caption);
        printf("\n");
        EnumChildWindows(box, PrintStatic, 0);
        return 0;
    }
    if (!wcscmp(argv[1], L"ok")) {
        HWND box = FindWindowW(L"#32770", NULL);
        return box && PostMessageW(box, WM_COMMAND, IDOK, 0) ? 0 : 1;
    }
    if (!wcscmp(argv[1], L"cursor")) {
        POINT at;
        if (!GetCursorPos(&at)) return 1;
        printf("%ld,%ld\n", at.x, at.y);
        return 0;
    }
    if (!wcscmp(argv[1], L"start") && argc == 4) {
        STARTUPINFOW info;
        memset(&info, 0, sizeof info);
        info.cb = sizeof info;
        info.dwFlags = STARTF_USESHOWWINDOW;
        info.wShowWindow = (WORD)_wtoi(argv[2]);
        PROCESS_INFORMATION process;
        wchar_t line[MAX_PATH + 2];
        swprintf(line, MAX_PATH + 2, L"\"%ls\"", argv[3]);
        if (!CreateProcessW(argv[3], line, NULL, NULL, FALSE, 0, NULL, NULL, &info, &process))
            return printf("cannot start: %lu\n", GetLastError()), 4;
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        return (int)code;
    }
    return 2;
}
