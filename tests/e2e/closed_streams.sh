#!/usr/bin/env bash
# Started with standard streams closed, as some file managers start programs, the launcher
# behaves as with all three open: Install starts the installer once (or, with none there, says
# so where nobody listens) and the launcher ends with exit code 0, never hanging.
source "$(dirname "$0")/lib.sh" "$@"

start_x 1024x768
make_medium
while read -r closed; do
    for installer in present missing; do
        rm -f "$MEDIUM/started"
        [[ $installer == missing ]] && mv "$MEDIUM/system" "$MEDIUM/elsewhere"
        launch bash -c "exec $closed \"\$@\"" bash "$MEDIUM/autorun"
        window=$(wait_window autorun)
        click "$window" 190 370
        expect_exit 0 "exit code after Install, closed: $closed, installer $installer"
        if [[ $installer == present ]]; then
            expect_starts 1 "installer started once, closed: $closed"
        else
            mv "$MEDIUM/elsewhere" "$MEDIUM/system"
            expect_starts 0 "nothing started, closed: $closed"
        fi
    done
done <<CASES
0<&-
1>&-
2>&-
0<&- 1>&- 2>&-
CASES
