// Keeps the linked-in C++ runtime within glibc 2.34 when a newer glibc builds the launcher. g++
// 14's runtime reads its exception memory pool's size from GLIBCXX_TUNABLES with strtoul, which
// glibc 2.38's headers made their C23 version, __isoc23_strtoul, that no older C library has.
// The launcher is linked with that call wrapped (--wrap) to the plain strtoul of every glibc:
// the two differ only in reading a 0b prefix, which no tunable has.

// The plain strtoul by its own name: through the headers, a call to strtoul is the C23 one.
extern "C" unsigned long PlainStrtoul(const char* text, char** end, int base) __asm__("strtoul");

extern "C" unsigned long __wrap___isoc23_strtoul(const char* text, char** end, int base) {
    return PlainStrtoul(text, end, base);
}
