#!/usr/bin/env bash
# Window managers and taskbars see the program's title, derived from its file name (cut at the
# first full stop, lower case after the first character), its class, process and icon.
source "$(dirname "$0")/lib.sh" "$@"

start_x 1024x768
launch
window=$(wait_window autorun)
expect_eq "$(property "$window" _NET_WM_NAME)" '"autorun"' "UTF-8 name"
expect_eq "$(property "$window" WM_NAME)" '"autorun"' "name"
expect_eq "$(property "$window" WM_CLASS)" '"autorun", "Autorun"' "class"
expect_eq "$(property "$window" _NET_WM_PID)" "$APP_PID" "process"
expect_eq "$(property "$window" WM_CLIENT_MACHINE)" "\"$(uname -n)\"" "machine"
expect_eq "$(icon_size "$window")" 32x32 "icon"
send_close "$window"
expect_exit 0 "exit code after a close request"

cp "$AUTORUN" "$WORK/Setup-Helper.bin"
launch "$WORK/Setup-Helper.bin"
window=$(wait_window Setup-helper)
expect_eq "$(property "$window" _NET_WM_NAME)" '"Setup-helper"' "name of the renamed copy"
expect_eq "$(property "$window" WM_CLASS)" '"Setup-helper", "Setup-helper"' "class of the renamed copy"

# ICCCM's class hint is Latin-1: a name beyond it is folded there, while the UTF-8 name keeps it.
send_close "$window"
expect_exit 0 "exit code after a close request"
cp "$AUTORUN" "$WORK/CAFÉ-安装.BIN"
# Lowered in every script; started in the POSIX locale, as file managers and containers often
# start it: the launcher reads and writes UTF-8 itself.
launch env -u LANG -u LANGUAGE LC_ALL=POSIX "$WORK/CAFÉ-安装.BIN"
window=$(wait_window Café-安装)
expect_eq "$(property "$window" _NET_WM_NAME)" '"Café-安装"' "UTF-8 name of a copy named in two scripts"
# xprop shows the one byte of é in Latin-1 as octal 351.
expect_eq "$(property "$window" WM_CLASS)" '"Caf\351-??", "Caf\351-??"' \
    "class of a copy named in two scripts, in Latin-1"
