#!/usr/bin/env bash
# make-medium.sh as a packager uses it: refused inputs leave nothing behind; then one medium with
# the packager's own (recoloured) background, read back from the image and run from the
# extracted tree: the window shows the new artwork and Install starts this system's installer
# once, from system/.
# usage: medium.sh SOURCE_DIR BUILD_DIR RENDER_FORM   (RENDER_FORM: the shipped artwork's)
# The extracted tree is kept in BUILD_DIR/extracted for the Windows launcher's test (windows.sh).
source "$(dirname "$0")/../e2e/lib.sh" "$0"
SOURCE=$(realpath "$1")
export AUTORUN_MEDIUM_BUILD=$2
SHIPPED_RENDER=$3
# Both Windows builds with the artwork: the x86_64 one runs where 32-bit programs cannot.
export AUTORUN_WINDOWS_ARCHS="i686 x86_64"
[[ -x $SOURCE/build-windows.sh ]] || {
    echo "not run: this tree has no Windows build (build-windows.sh), which every medium needs"
    exit 77
}

# The packager's installer folder: this system's installer (system/setup), which notes each
# start outside the medium, beside the Windows one, and a long file name.
installer=$WORK/Product-2026
mkdir -p "$installer/docs"
printf '#!/bin/sh\necho "linux $PWD" >>"%s/started"\n' "$WORK" >"$installer/setup"
chmod +x "$installer/setup"
printf 'MZ stand-in\n' >"$installer/setup.exe"
echo "read me" >"$installer/docs/a-long-file-name-kept-on-both-systems.txt"
art=$WORK/art
mkdir -p "$art"
convert "$SOURCE/resources/background.jpg" -negate "$art/background.jpg"
out=$WORK/out
mkdir -p "$out"
echo "an older image" >"$out/medium.iso"

# make_medium ARGS... — make-medium.sh; its exit code, and what it said in $WORK/said, $WORK/err.
make_medium() {
    local code=0
    "$SOURCE/make-medium.sh" "$@" >"$WORK/said" 2>"$WORK/err" || code=$?
    echo "$code"
}

# expect_untouched WHAT — the older image is as it was, and no temporary file is left beside it.
expect_untouched() {
    expect_eq "$(cat "$out/medium.iso")" "an older image" "$1: the older image is kept"
    expect_eq "$(ls -A "$out" | tr '\n' ' ')" "medium.iso " "$1: nothing else in the output folder"
}

# Refused before any build: each a name, the arguments, and the line make-medium.sh says.
mkdir -p "$WORK/no-setup" "$WORK/art-extra" && touch "$WORK/art-extra/logo.png"
cases=(
    "missing installer folder" "--installer $WORK/nothing --out $out/medium.iso"
    "make-medium.sh: installer folder '$WORK/nothing' does not exist"

    "installer folder without setup.exe" "--installer $WORK/no-setup --out $out/medium.iso"
    "make-medium.sh: installer folder '$WORK/no-setup' holds no setup.exe"

    "label of 17 characters" "--installer $installer --out $out/medium.iso --label ABCDEFGHIJKLMNOPQ"
    "make-medium.sh: label 'ABCDEFGHIJKLMNOPQ' is too long: 17 characters, at most 16 (Joliet)"

    "label of 33 bytes" "--installer $installer --out $out/medium.iso --label 安装光盘安装光盘安装光"
    "make-medium.sh: label '安装光盘安装光盘安装光' is too long: 33 bytes in UTF-8, at most 32 (ISO 9660)"

    "label with a semicolon" "--installer $installer --out $out/medium.iso --label A;B"
    "make-medium.sh: label 'A;B' has a character the formats refuse: none of * / : ; ? \\ \" or control characters"

    "output folder that does not exist" "--installer $installer --out $WORK/nowhere/medium.iso"
    "make-medium.sh: cannot write the image beside '$WORK/nowhere/medium.iso': $WORK/nowhere is not a writable folder"

    "output that is a folder" "--installer $installer --out $out"
    "make-medium.sh: output '$out' is a folder; give a file name for the image"

    "artwork of an unknown name" "--installer $installer --out $out/medium.iso --art $WORK/art-extra"
    "make-medium.sh: artwork folder holds 'logo.png': it takes only background.jpg install-pressed.jpg autorun.ico Unit1.dfm"

    "no output" "--installer $installer"
    "make-medium.sh: nothing to write: give --out FILE.iso, --folder OUTDIR or both"
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    IFS=' ' read -r -a args <<<"${cases[i + 1]}"
    code=$(make_medium "${args[@]}")
    [[ $code != 0 ]] || fail "${cases[i]}: accepted"
    expect_eq "$(cat "$WORK/err")" "${cases[i + 2]}" "${cases[i]}: the one line said"
    expect_untouched "${cases[i]}"
done

# The medium, as an image over the older one and as a folder over an older one, with a label
# beyond ASCII.
label="测试盘 Test"
mkdir -p "$WORK/usb/stale"
code=$(make_medium --installer "$installer" --out "$out/medium.iso" --art "$art" --label "$label" \
    --folder "$WORK/usb")
[[ $code == 0 ]] || fail "make-medium.sh failed ($code): $(cat "$WORK/err")"
expect_eq "$(tail -n 1 "$WORK/said" | sed 's/size: [0-9]* bytes ([0-9.]* MB)/size: …/')" \
    "files: 7, size: …, label: $label, fits a 700 MB CD" "summary"
expect_eq "$(stat -c %s "$out/medium.iso")" \
    "$(sed -n 's/.*size: \([0-9]*\) bytes.*/\1/p' "$WORK/said")" "size said is the image's"

# Refused artwork, now that rescomp is built: rescomp's own words, naming the packager's file.
spoiled=$WORK/spoiled
mkdir -p "$spoiled"
cp "$out/medium.iso" "$WORK/good.iso"
art_cases=(
    "pressed button of the wrong size" "convert -size 140x57 xc:gray $spoiled/install-pressed.jpg"
    "$spoiled/install-pressed.jpg: 140 x 57 pixels, but Image4 is 135 x 57 and does not stretch: make the picture 135 x 57"

    "background that is no JPEG" "convert -size 640x480 xc:gray png:$spoiled/background.jpg"
    "$spoiled/background.jpg: Cannot read JPEG picture: Not a JPEG file"
)
for ((i = 0; i < ${#art_cases[@]}; i += 3)); do
    rm -f "$spoiled"/* && eval "${art_cases[i + 1]}"
    code=$(make_medium --installer "$installer" --out "$out/medium.iso" --art "$spoiled")
    [[ $code != 0 ]] || fail "${art_cases[i]}: accepted"
    [[ $(wc -l <"$WORK/err") == 1 && $(cat "$WORK/err") == "${art_cases[i + 2]}"* ]] ||
        fail "${art_cases[i]}: expected '${art_cases[i + 2]}', got: $(cat "$WORK/err")"
    echo "ok: ${art_cases[i]}: $(cat "$WORK/err")"
    cmp -s "$out/medium.iso" "$WORK/good.iso" || fail "${art_cases[i]}: the image was replaced"
    expect_eq "$(ls -A "$out" | tr '\n' ' ')" "medium.iso " "${art_cases[i]}: nothing else written"
done

# The image's directory: Rock Ridge names and modes, Joliet names, the volume's label.
listing() {
    xorriso -no_rc "$@" -indev "$out/medium.iso" -find / -type f -exec lsdl 2>/dev/null |
        awk '{ print $1, $NF }' | sort -k 2
}
expect_eq "$(listing)" "$(printf '%s\n' "-rw-r--r-- '/autorun.ico'" "-rw-r--r-- '/autorun.inf'" \
    "-rw-r--r-- '/system/docs/a-long-file-name-kept-on-both-systems.txt'" \
    "-rw-r--r-- '/system/setup.exe'" "-rwxr-xr-x '/autorun'" "-rwxr-xr-x '/autorun.exe'" \
    "-rwxr-xr-x '/system/setup'" | sort -k 2)" "Rock Ridge names and modes"
expect_eq "$(listing -read_fs norock | awk '{ print $2 }' | tr '\n' ' ')" \
    "$(listing | awk '{ print $2 }' | tr '\n' ' ')" "Joliet names"
expect_eq "$(xorriso -no_rc -indev "$out/medium.iso" -pvd_info 2>/dev/null |
    sed -n 's/^Volume Id *: //p')" "$label" "volume label"

medium=$AUTORUN_MEDIUM_BUILD/extracted
rm -rf "$medium"
xorriso -no_rc -osirrox on -indev "$out/medium.iso" -extract / "$medium" >/dev/null 2>&1 ||
    fail "xorriso could not extract the image"
diff -r "$medium" "$WORK/usb" >/dev/null || fail "the folder differs from the image's tree"
echo "ok: the folder holds the image's tree, and only that"
expect_eq "$(head -c 2 "$medium/autorun.inf" | od -An -tx1 | tr -d ' ')" "fffe" \
    "autorun.inf starts with the UTF-16LE byte order mark"
expect_eq "$(tail -c +3 "$medium/autorun.inf" | iconv -f UTF-16LE -t UTF-8 | od -An -c |
    tr -s ' \n' ' ' | grep -o '\\r \\n' | wc -l)" 4 "autorun.inf's lines end in CRLF"
expect_eq "$(tail -c +3 "$medium/autorun.inf" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' |
    tr '\n' '|')" "[autorun]|open=autorun.exe|icon=autorun.ico|label=$label|" "autorun.inf"
expect_eq "$(objdump -f "$medium/autorun.exe" | grep -o 'file format .*')" "file format pei-i386" \
    "autorun.exe is the 32-bit Windows launcher"
cmp -s "$medium/autorun.ico" "$SOURCE/resources/autorun.ico" || fail "the icon is not the launcher's"

# The Linux launcher from the extracted tree shows the packager's background and starts
# system/setup once.
"$AUTORUN_MEDIUM_BUILD/linux/render_form" "$WORK/expected.png"
"$SHIPPED_RENDER" "$WORK/shipped.png"
shipped_differs=$(differing_pixels "$WORK/expected.png" "$WORK/shipped.png")
((shipped_differs > 100000)) || fail "the render with the packager's art is the shipped one"
start_x 1024x768
mkdir -p "$WORK/elsewhere" && cd "$WORK/elsewhere"
launch "$medium/autorun"
window=$(wait_window autorun)
expect_shows "$window" "$WORK/expected.png" "pixels differing from the render with the packager's art"
click "$window" 190 370
expect_exit 0 "exit code after Install"
MEDIUM=$WORK
expect_starts 1 "installer started once"
expect_eq "$(cat "$WORK/started")" "linux $WORK/elsewhere" "this system's installer, started here"
