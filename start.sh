#!/usr/bin/env bash
# Builds the launcher and starts it on this display. Without one, it makes ready what shows the
# launcher anyway (a virtual X server and a screenshot tool, installed as root) and says how.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build
cmake -S . -B build/app -DCMAKE_BUILD_TYPE=Release -DAUTORUN_TESTS=OFF >/dev/null
cmake --build build/app -j2 --target autorun render_form
if [[ -z "${DISPLAY:-}" ]]; then
  echo "start.sh: no X display here. To look at the launcher anyway:" >&2
  echo "  build/app/render_form launcher.png    # draws it to a PNG file (--pending: the look after Install)" >&2
  # The virtual X server's way needs xvfb-run, xauth and ImageMagick's import: installed here as
  # root, otherwise deps.sh names them.
  if scripts/deps.sh display; then
    echo "  xvfb-run -a sh -c 'build/app/autorun & sleep 2; import -window root launcher.png; kill \$!'" >&2
    echo "                                        # runs it on a virtual X server and takes a screenshot" >&2
  else
    echo "  then: xvfb-run -a sh -c 'build/app/autorun & sleep 2; import -window root launcher.png; kill \$!'" >&2
  fi
  exit 1
fi
exec build/app/autorun
