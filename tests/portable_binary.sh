#!/usr/bin/env bash
# The launcher runs on other distributions than the one it was built on: it needs the C library
# alone (the X client libraries are linked in; FreeType, fontconfig and Wayland's are loaded when
# needed, never named), and no C library symbol newer than glibc 2.34 (libXdmcp's arc4random, 2.36,
# stays out: the connection's code takes only its XDM-AUTHORIZATION-1 wrapping). The same check
# is shown to refuse a program built the ordinary way (the unit tests: shared C++ runtime).
# usage: portable_binary.sh <autorun> <an ordinarily linked program>
set -euo pipefail
failures=0

# problems BINARY — one line for each library or symbol version the binary should not need.
problems() {
    local interpreter
    interpreter=$(readelf -l "$1" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]/\1/p')
    # The dynamic loader is glibc's own; it comes with the C library wherever that is.
    local allowed=" libc.so.6 ${interpreter##*/} "
    readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r library; do
        [[ $allowed == *" $library "* ]] || echo "needs $library"
    done
    objdump -T "$1" | grep -o '([A-Za-z_]*[0-9][0-9.]*)' | tr -d '()' | sort -u | while read -r version; do
        if [[ $version =~ ^GLIBC_([0-9]+)\.([0-9]+) ]]; then
            local major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]}
            ((major < 2 || (major == 2 && minor <= 34))) || echo "needs symbol version $version"
        else
            echo "needs symbol version $version"
        fi
    done
}

found=$(problems "$1")
if [[ -n $found ]]; then
    echo "FAIL: $1:" >&2
    echo "$found" | sed 's/^/  /' >&2
    failures=1
else
    echo "ok: $(basename "$1") needs $(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')and glibc 2.34 at most"
fi

found=$(problems "$2")
if [[ $found == *"needs libstdc++.so.6"* && $found == *"needs symbol version GLIBCXX_"* ]]; then
    echo "ok: the check refuses $(basename "$2"): $(echo "$found" | head -n 2 | tr '\n' ' ')"
else
    echo "FAIL: the check did not refuse $2 for its shared C++ runtime: $found" >&2
    failures=1
fi
exit $failures
