#!/usr/bin/env bash
# Builds the launcher and starts it on this desktop: as a Wayland client where WAYLAND_DISPLAY is
# set, else on the X display. Without either, it makes ready what shows the launcher anyway (a
# virtual X server and a screenshot tool, installed as root) and says how, last.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build
cmake -S . -B build/app -DCMAKE_BUILD_TYPE=Release -DAUTORUN_TESTS=OFF >/dev/null
cmake --build build/app -j2 --target autorun render_form
# Said before it starts, as the launcher itself says nothing while it runs. (It takes X11 where the
# compositor does not answer; AUTORUN_WINDOW_SYSTEM=x11 asks for X11 outright.)
if [[ -n "${WAYLAND_DISPLAY:-}" && ${AUTORUN_WINDOW_SYSTEM:-} != x11 ]]; then
  echo "start.sh: starting the launcher on Wayland display $WAYLAND_DISPLAY (AUTORUN_WINDOW_SYSTEM=x11 for X11)" >&2
  exec build/app/autorun
fi
if [[ -n "${DISPLAY:-}" ]]; then
  echo "start.sh: starting the launcher on X display $DISPLAY" >&2
  exec build/app/autorun
fi

# No display. Whatever installs comes first, so the hints are the last lines on the screen.
# The virtual X server's way needs xvfb-run, xauth and ImageMagick's import: installed here as
# root, otherwise deps.sh names them.
virtual=yes
scripts/deps.sh display || virtual=no
screenshot="xvfb-run -a sh -c 'build/app/autorun & sleep 2; import -window root launcher.png; kill \$!'"
{
  echo
  echo "start.sh: the launcher is built (build/app/autorun), but there is no Wayland or X display here to show it on."
  echo "To look at it anyway:"
  echo "  build/app/render_form launcher.png    # draws it to a PNG file (--pending: the look after Install)"
  echo "  $screenshot"
  echo "                                        # runs it on a virtual X server and takes a screenshot"
  [[ $virtual == yes ]] || echo "  (the virtual X server's way once the packages named above are installed)"
} >&2
