# Sourced by the tests of the wait after Install, after lib.sh: the stand-in installer (fourth
# argument), what it notes in $WORK/standin.log, and when the launcher ended.
# It runs from a copy of the test's own, as the launcher does (make_medium): a build of the same
# folder beside the tests could otherwise replace it just as the installer starts it, and the
# installer's session would end with no stand-in ever run.
TOOLS=$(dirname "$(realpath "${4:?the stand-in installer is the fourth argument}")")
STANDIN=$WORK/standin_installer
cp "$TOOLS/standin_installer" "$STANDIN"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# standin_at WHAT — when (ms since the epoch) the stand-in did WHAT; empty if it has not.
standin_at() {
    local what at
    while read -r what at; do
        [[ $what == "$1" ]] && echo $((at / 1000000)) && return
    done <"$WORK/standin.log" 2>/dev/null || true
}

# standin_story — what the stand-in noted, in one line; where it noted nothing, that it never ran
# (its start failed: the launcher then rightly ends with the installer's session).
standin_story() {
    if [[ -s $WORK/standin.log ]]; then
        echo "the stand-in noted: $(cut -d' ' -f1 "$WORK/standin.log" | tr '\n' ' ')"
    else
        echo "the stand-in never ran: no note in $WORK/standin.log"
    fi
}

# note_end PID — writes when (ms) that process ended to $WORK/ended, watching its state: the
# script may be busy elsewhere (a screenshot) just then, and an ended child stays as a zombie
# until the script waits for it.
note_end() {
    local stat
    while read -r stat 2>/dev/null <"/proc/$1/stat"; do
        stat=${stat##*) }
        [[ ${stat%% *} == Z ]] && break
        sleep 0.02
    done
    now_ms >"$WORK/ended"
}


# ended_after AT WHAT [HELD_MS [SECONDS]] — the launcher ended (ENDED, ms) no earlier than AT, the
# moment the thing that ends its wait was asked for (plus HELD_MS where the launcher holds on for
# a window that never comes), and within SECONDS (2) of it; how long after is only shown.
ended_after() {
    local gap=$((ENDED - $1)) held=${3:-0} limit=${4:-2}
    ((gap >= held)) || fail "$2: the launcher ended $gap ms after it, not after holding on ${held} ms"
    ((gap <= limit * 1000)) || fail "$2: the launcher still ran $limit s after it ($gap ms)"
    echo "ok: $2: the launcher ended after it, within $limit s ($gap ms)"
}
