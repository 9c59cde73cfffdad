#!/usr/bin/env bash
# The README's pictures of the window (docs/ready.png, docs/pending.png) are the window as this
# tree draws it: drawn again by docs/render.sh into a temporary folder, every pixel the same.
# usage: docs_pictures.sh SOURCE_DIR RENDER_FORM
set -euo pipefail
source=$(realpath "$1")
render=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/docs"
cp "$source/docs/render.sh" "$work/tree/docs/"
"$work/tree/docs/render.sh" "$render" >/dev/null
for look in ready pending; do
    differ=$(compare -metric AE "$source/docs/$look.png" "$work/tree/docs/$look.png" null: 2>&1 || true)
    if [[ $differ != 0 ]]; then
        echo "FAIL: docs/$look.png: $differ pixels differ from the window as drawn now; run docs/render.sh" >&2
        exit 1
    fi
    echo "ok: docs/$look.png is the window as drawn now"
done
