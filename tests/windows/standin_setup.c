/* The tests' stand-in for system\setup.exe: appends one line to starts.txt beside itself (its
   working directory, its command line, and how its STARTUPINFO asked it to show), then, when
   hold.txt lies beside it, waits for release.txt before it becomes ready for input, so the
   launcher's WinExec is still waiting while the test looks at the screen. Its last act is a line
   in ends.txt: once ends.txt has as many lines as starts.txt, no start is still on its way. */
#define UNICODE
#define WIN32_LEAN_AND_MEAN
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static wchar_t dir[MAX_PATH];

static int Exists(const wchar_t* name) {
    wchar_t path[MAX_PATH * 2];
    swprintf(path, MAX_PATH * 2, L"%ls%ls", dir, name);
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

static void Append(const wchar_t* file, const wchar_t* line) {
    wchar_t path[MAX_PATH * 2];
    char utf8[4096];
    swprintf(path, MAX_PATH * 2, L"%ls%ls", dir, file);
    int n = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, NULL, NULL);
    FILE* f = _wfopen(path, L"ab");
    if (!f) return;
    fwrite(utf8, 1, n > 0 ? (size_t)n - 1 : 0, f);
    fputc('\n', f);
    fclose(f);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR args, int show) {
    (void)instance, (void)previous, (void)args, (void)show;
    DWORD n = GetModuleFileNameW(NULL, dir, MAX_PATH);
    while (n > 0 && dir[n - 1] != L'\\' && dir[n - 1] != L'/') --n;
    dir[n] = 0;
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    STARTUPINFOW info;
    memset(&info, 0, sizeof info);
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    wchar_t line[2048];
    swprintf(line, 2048, L"cwd=%ls|cmdline=%ls|useshowwindow=%d|show=%d", cwd, GetCommandLineW(),
             (info.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0, (int)info.wShowWindow);
    Append(L"starts.txt", line);
    if (Exists(L"hold.txt"))
        for (int i = 0; i < 600 && !Exists(L"release.txt"); ++i) Sleep(50);
    /* Ready for input: a message loop that finds nothing to do ends WinExec's wait. */
    MSG msg;
    for (int i = 0; i < 10; ++i) {
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    }
    Append(L"ends.txt", L"ended");
    return 0;
}
