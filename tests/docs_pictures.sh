#!/usr/bin/env bash
# The README's pictures of the window (docs/ready.png, docs/pending.png) are the window as this
# tree draws it: drawn again by docs/render.sh into a temporary folder and compared.
# Every pixel outside the notice's cell is the same. Inside it, FreeType releases may draw a
# glyph's edge a little differently (2.13.3 and 2.12.1 differ in one pixel of the notice): at
# most 12 of its 3344 pixels may differ; a notice in another colour or place differs in hundreds.
# The rule is shown to refuse the picture with the notice recoloured or one pixel lower.
# usage: docs_pictures.sh SOURCE_DIR RENDER_FORM
set -euo pipefail
source=$(realpath "$1")
render=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/docs"
cp "$source/docs/render.sh" "$work/tree/docs/"
"$work/tree/docs/render.sh" "$render" >/dev/null

# The notice's cell (Label1 in resources/Unit1.dfm, as tall as its face's line), and how many of
# its pixels may differ.
cell=152x22+248+439 box="248,439 399,460" few=12

# first_number TEXT — the count alone: some of ImageMagick 7's compare add the normalised figure.
first_number() { echo "${1%% *}"; }

# unlike EXPECTED SHOWN — nothing when SHOWN is EXPECTED by the rule above; otherwise what differs.
unlike() {
    local outside inside
    convert "$1" -fill black -draw "rectangle $box" "$work/a.png"
    convert "$2" -fill black -draw "rectangle $box" "$work/b.png"
    outside=$(first_number "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)")
    [[ $outside == 0 ]] || { echo "$outside pixels outside the notice"; return; }
    convert "$1" -crop "$cell" +repage "$work/a.png"
    convert "$2" -crop "$cell" +repage "$work/b.png"
    inside=$(first_number "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)")
    [[ $inside =~ ^[0-9]+$ ]] && ((inside <= few)) || echo "$inside pixels of the notice"
}

for look in ready pending; do
    differ=$(unlike "$source/docs/$look.png" "$work/tree/docs/$look.png")
    if [[ -n $differ ]]; then
        echo "FAIL: docs/$look.png: $differ differ from the window as drawn now; run docs/render.sh" >&2
        exit 1
    fi
    echo "ok: docs/$look.png is the window as drawn now"
done

# The rule refuses the pending look with its notice blue instead of red, or one pixel lower.
convert "$work/tree/docs/pending.png" -region "$cell" -fill blue -fuzz 45% -opaque red \
    "$work/recoloured.png"
convert "$work/tree/docs/pending.png" \( +clone -crop "$cell" +repage -roll +0+1 \) \
    -geometry "+${cell#*+}" -composite "$work/moved.png"
for planted in recoloured moved; do
    differ=$(unlike "$source/docs/pending.png" "$work/$planted.png")
    [[ -n $differ ]] || { echo "FAIL: the rule took a $planted notice for the pending look" >&2; exit 1; }
    echo "ok: the rule refuses a $planted notice: $differ"
done
