#!/usr/bin/env bash
# Draws the window as it ships, for the README: docs/ready.png and docs/pending.png (after
# Install), the way make-medium.sh draws a medium's: render_form, with no face of this user's
# own (only the system's font folders and the faces the launcher carries). The test
# docs_pictures fails when they no longer match the render.
# usage: docs/render.sh [RENDER_FORM]   (without it, builds build/release's)
set -euo pipefail
cd "$(dirname "$0")/.."
render=${1:-}
if [[ -z $render ]]; then
  scripts/deps.sh build
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j2 --target render_form
  render=build/release/render_form
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
draw() { env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$render" "$@"; }
draw docs/ready.png
draw --pending docs/pending.png
echo "docs/ready.png, docs/pending.png"
