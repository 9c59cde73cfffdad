// A DLL planted beside a program, as someone would plant version.dll or uxtheme.dll beside a
// launcher in a Downloads folder: when it is loaded it leaves FILE.dll.loaded beside itself,
// naming the program that loaded it. Built under the names the tests plant.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// What Wine's user32 takes from version.dll, answered as for a file without a version block, so
// a program that loaded this copy in its place runs on.
__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
    (void)file;
    if (handle) *handle = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

__declspec(dllexport) BOOL WINAPI
    GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data) {
    (void)file, (void)handle, (void)size, (void)data;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}

__declspec(dllexport) BOOL WINAPI
    VerQueryValueW(LPCVOID block, LPCWSTR name, LPVOID* value, PUINT length) {
    (void)block, (void)name, (void)value, (void)length;
    return FALSE;
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[MAX_PATH + 8];
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    lstrcpyW(path + n, L".loaded");
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return TRUE;
    char program[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, program, MAX_PATH - 2);
    program[length++] = '\r';
    program[length++] = '\n';
    DWORD written;
    WriteFile(file, program, length, &written, NULL);
    CloseHandle(file);
    return TRUE;
}
