// Keeps the linked-in C++ runtime and X client libraries within glibc 2.34 when a newer glibc
// builds the launcher. g++ 14's runtime reads its exception memory pool's size from
// GLIBCXX_TUNABLES with strtoul, XCB the display's number with it, and the cursor library the
// cursor size with strtol, which glibc 2.38's headers made their C23 versions, __isoc23_strtoul
// and __isoc23_strtol, that no older C library has. The launcher is linked with those calls
// wrapped (--wrap) to the plain ones of every glibc: the two differ only in reading a 0b prefix,
// which no tunable, display or size has.

// The plain strtoul by its own name: through the headers, a call to strtoul is the C23 one.
extern "C" unsigned long PlainStrtoul(const char* text, char** end, int base) __asm__("strtoul");

extern "C" unsigned long __wrap___isoc23_strtoul(const char* text, char** end, int base) {
    return PlainStrtoul(text, end, base);
}

extern "C" long PlainStrtol(const char* text, char** end, int base) __asm__("strtol");

extern "C" long __wrap___isoc23_strtol(const char* text, char** end, int base) {
    return PlainStrtol(text, end, base);
}
