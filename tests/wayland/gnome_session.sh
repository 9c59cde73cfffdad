# Sourced: GNOME's compositor as a GNOME session runs it, headless. start_gnome_session FOLDER
# [x11] starts, in the D-Bus session of the caller (dbus-run-session), PipeWire, WirePlumber and
# mutter on a virtual monitor of 1280 x 1024 (its screen cast and remote desktop need both), with
# everything the session keeps in FOLDER and GNOME's default settings; with x11, mutter's XWayland
# too, as a GNOME session has it. It exports WAYLAND_DISPLAY, and with x11 DISPLAY and XAUTHORITY;
# GNOME_SESSION_PIDS lists what it started, for end_gnome_session.
GNOME_SESSION_PIDS=()

start_gnome_session() {
    local folder=$1 x11=${2:-} x11_flag=--no-x11
    [[ $x11 == x11 ]] && x11_flag=""
    export HOME=$folder/home XDG_CONFIG_HOME=$folder/home/.config XDG_STATE_HOME=$folder/home/.state
    export XDG_DATA_HOME=$folder/home/.data XDG_RUNTIME_DIR=$folder/runtime GSETTINGS_BACKEND=keyfile
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_STATE_HOME" "$XDG_DATA_HOME"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    touch "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
    pipewire >"$folder/pipewire.log" 2>&1 &
    GNOME_SESSION_PIDS+=($!)
    # WirePlumber gives up at once where PipeWire does not answer yet: without it no stream is linked.
    for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/pipewire-0 ]] && break; sleep 0.05; done
    wireplumber >"$folder/wireplumber.log" 2>&1 &
    GNOME_SESSION_PIDS+=($!)
    # The X display sockets' folder, as the system makes it at boot and any X server would: mutter
    # makes it with the caller's umask where it is missing, then refuses it as not writable.
    [[ $x11 != x11 || -d /tmp/.X11-unix ]] || install -d -m 1777 /tmp/.X11-unix
    touch "$folder/mutter.started"
    # shellcheck disable=SC2086
    mutter --headless --wayland $x11_flag --virtual-monitor 1280x1024 --wayland-display=autorun-mutter \
        >"$folder/mutter.log" 2>&1 &
    GNOME_SESSION_PIDS+=($!)
    local up=""
    for _ in $(seq 150); do
        if [[ -S $XDG_RUNTIME_DIR/autorun-mutter ]] &&
            gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop \
                --object-path /org/gnome/Mutter/RemoteDesktop >/dev/null 2>&1; then
            up=1
            break
        fi
        sleep 0.1
    done
    [[ -n $up ]] || { echo "mutter did not start: $(tail -n 3 "$folder/mutter.log")" >&2; return 1; }
    export WAYLAND_DISPLAY=autorun-mutter
    [[ $x11 == x11 ]] || return 0
    # mutter's XWayland: its display from its command line, its key from mutter's file. A mutter
    # that starts XWayland on demand only listens on the display's socket until a client comes:
    # then the display is the socket it made, and our first request starts XWayland.
    local xwayland=""
    for _ in $(seq 30); do
        xwayland=$(pgrep -a -P "${GNOME_SESSION_PIDS[-1]}" Xwayland | grep -o ' :[0-9]*' | head -n 1) || true
        [[ -n $xwayland ]] && break
        sleep 0.1
    done
    if [[ -z $xwayland ]]; then
        local socket
        socket=$(find /tmp/.X11-unix -name 'X[0-9]*' -newer "$folder/mutter.started" 2>/dev/null | head -n 1)
        [[ -n $socket ]] && xwayland=" :${socket##*/X}"
    fi
    [[ -n $xwayland ]] || { echo "mutter started no XWayland and listens on no X display" >&2; return 1; }
    export DISPLAY=${xwayland# } XAUTHORITY
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "mutter does not manage XWayland's windows" >&2
    return 1
}

# mutter, asked to end while a remote desktop session is on, may spin instead: it gets 2 s.
end_gnome_session() {
    ((${#GNOME_SESSION_PIDS[@]})) || return 0
    kill "${GNOME_SESSION_PIDS[@]}" 2>/dev/null || true
    for _ in $(seq 20); do
        kill -0 "${GNOME_SESSION_PIDS[@]}" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "${GNOME_SESSION_PIDS[@]}" 2>/dev/null || true
    GNOME_SESSION_PIDS=()
}
