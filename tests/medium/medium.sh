#!/usr/bin/env bash
# make-medium.sh as a publisher uses it: one medium with the publisher's own (recoloured)
# background, stamp and signature, read back from the image and run from the extracted tree: the
# window shows the new artwork and Install starts this system's installer once, from system/.
# Artwork that does not fit and an unreachable time stamp server replace nothing. The same medium
# made again from another copy of the source, in another build folder, has the same bytes.
# usage: medium.sh SOURCE_DIR BUILD_DIR RENDER_FORM WINDOWS_BUILD_DIR [PE32_WAY]
#   (RENDER_FORM: the shipped artwork's; WINDOWS_BUILD_DIR: build-windows.sh's, as shipped;
#   PE32_WAY: how the Windows tests run the PE32, see tests/windows/wine.sh)
# The extracted tree is kept in BUILD_DIR/extracted for the Windows launcher's test (windows.sh);
# the second copy of the source and its build in BUILD_DIR-again, so a next run builds little.
source "$(dirname "$0")/lib.sh" "$1"
export AUTORUN_MEDIUM_BUILD=$2
SHIPPED_RENDER=$3
WINDOWS_BUILD=$4
HERE=$(dirname "$(realpath "$0")")
# The i686 build ships; the x86_64 one with the artwork is built too only where the Windows
# launcher's test runs it in the PE32's place.
export AUTORUN_WINDOWS_ARCHS=i686
[[ ${5:-stand-in} == stand-in ]] && AUTORUN_WINDOWS_ARCHS="i686 x86_64"

# The medium, as an image over the older one and as a folder over an older one, with a label
# beyond ASCII, the publisher's stamp (a quote and text beyond ASCII among it) and signature.
# Without a time stamp server nothing of it connects to the network: every connect() made is
# noted, and only local ones may be there.
label="测试盘 Test"
stamp=(--company 'ООО "Ромашка" \ Co.' --product "Product 2026" --version 2.1.0.7
    --copyright "© 2026 某公司")
signing=(--sign-pkcs12 "$keys/publisher.p12" --sign-password-file "$keys/password"
    --publisher-url https://example.invalid/product)
mkdir -p "$WORK/usb/stale"
WRAP=(strace -f -qq --seccomp-bpf -e trace=connect -o "$WORK/connects")
code=$(make_medium --installer "$installer" --out "$out/medium.iso" --art "$art" --label "$label" \
    --folder "$WORK/usb" "${stamp[@]}" "${signing[@]}")
WRAP=()
[[ $code == 0 ]] || fail "make-medium.sh failed ($code): $(cat "$WORK/err")"
network=$(grep -E 'AF_INET6?' "$WORK/connects" || true)
[[ -z $network ]] || fail "signing without a time stamp server connected: $network"
echo "ok: no connection to the network ($(grep -c 'connect(' "$WORK/connects") local ones)"
expect_eq "$(tail -n 1 "$WORK/said" | sed 's/size: [0-9]* bytes ([0-9.]* MB)/size: …/')" \
    "files: 9, size: …, label: $label, fits a 700 MB CD" "summary"
expect_eq "$(stat -c %s "$out/medium.iso")" \
    "$(sed -n 's/.*size: \([0-9]*\) bytes.*/\1/p' "$WORK/said")" "size said is the image's"
expect_eq "$(grep '^signed: ' "$WORK/said")" "signed: autorun.exe by CN=publisher" "signer said"
expect_eq "$(grep '^window: ' "$WORK/said")" \
    "window: $out/ready.png, after Install: $out/pending.png" "pictures of the window said"
# The default time: the newest commit's, where the source is a clone.
epoch=$(sed -n 's/^source date: .*(SOURCE_DATE_EPOCH=\([0-9]*\))$/\1/p' "$WORK/said")
if git -C "$SOURCE" rev-parse --show-toplevel >/dev/null 2>&1; then
    expect_eq "$epoch" "$(git -C "$SOURCE" log -1 --format=%ct)" "time of the medium: the newest commit's"
fi

# Refused artwork, now that rescomp is built: rescomp's own words, naming the packager's file.
spoiled=$WORK/spoiled
mkdir -p "$spoiled"
cp "$out/medium.iso" "$WORK/good.iso"
cp "$out/ready.png" "$WORK/good-ready.png"
# nothing_else WHAT — the image and the pictures of the window are as the medium left them.
nothing_else() {
    cmp -s "$out/medium.iso" "$WORK/good.iso" || fail "$1: the image was replaced"
    cmp -s "$out/ready.png" "$WORK/good-ready.png" || fail "$1: the picture was replaced"
    expect_eq "$(ls -A "$out" | tr '\n' ' ')" "medium.iso pending.png ready.png " "$1: nothing else written"
}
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
    nothing_else "${art_cases[i]}"
done

# A time stamp server that cannot be reached, found out only once the launchers are built: one
# line, and nothing replaced. (The medium's build stays as it was: same artwork and stamp.)
code=$(make_medium --installer "$installer" --out "$out/medium.iso" --art "$art" --label "$label" \
    "${stamp[@]}" "${signing[@]}" --sign-timestamp http://127.0.0.1:9/)
[[ $code != 0 ]] || fail "unreachable time stamp server: accepted"
[[ $(wc -l <"$WORK/err") == 1 &&
    $(cat "$WORK/err") == "make-medium.sh: no time stamp from 'http://127.0.0.1:9/': "?* ]] ||
    fail "unreachable time stamp server: got: $(cat "$WORK/err")"
echo "ok: unreachable time stamp server: $(cat "$WORK/err")"
nothing_else "unreachable time stamp server"

# The image's directory: Rock Ridge names and modes, Joliet names, the volume's label.
listing() {
    xorriso -no_rc "$@" -indev "$out/medium.iso" -find / -type f -exec lsdl 2>/dev/null |
        awk '{ print $1, $3 ":" $4, $NF }' | sort -k 3
}
expect_eq "$(listing)" "$(printf '%s\n' "-rw-r--r-- 0:0 '/autorun.ico'" "-rw-r--r-- 0:0 '/autorun.inf'" \
    "-rw-r--r-- 0:0 '/system/docs/a-long-file-name-kept-on-both-systems.txt'" \
    "-rw-r--r-- 0:0 '/system/setup.exe'" "-rw-r--r-- 0:0 '/LICENSE'" \
    "-rw-r--r-- 0:0 '/THIRD-PARTY-NOTICES.txt'" "-rwxr-xr-x 0:0 '/autorun'" "-rwxr-xr-x 0:0 '/autorun.exe'" \
    "-rwxr-xr-x 0:0 '/system/setup'" | sort -k 3)" "Rock Ridge names, modes and owners"
expect_eq "$(listing -read_fs norock | awk '{ print $3 }' | tr '\n' ' ')" \
    "$(listing | awk '{ print $3 }' | tr '\n' ' ')" "Joliet names"
expect_eq "$(xorriso -no_rc -indev "$out/medium.iso" -pvd_info 2>/dev/null |
    sed -n 's/^\(Creation\|Modif\.\) Time *: //p' | tr '\n' ' ')" \
    "$(date -u -d "@$epoch" +%Y%m%d%H%M%S00) $(date -u -d "@$epoch" +%Y%m%d%H%M%S00) " \
    "the volume's times: the medium's"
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
expect_eq "$(find "$medium" -newermt "@$epoch" -o ! -newermt "@$((epoch - 1))" | wc -l)" 0 \
    "files and folders with a time other than the medium's"

# The licence, and notices that name everything either launcher carries of others'.
cmp -s "$medium/LICENSE" "$SOURCE/LICENSE" || fail "LICENSE on the medium is not the project's"
python3 "$SOURCE/tools/notices.py" --check "$medium/THIRD-PARTY-NOTICES.txt" \
    "$AUTORUN_MEDIUM_BUILD/windows/i686/autorun.exe" "$AUTORUN_MEDIUM_BUILD/linux/autorun" ||
    fail "the medium's notices leave out what a launcher carries"
for named in "autorun.exe (Windows i686) carries:" "autorun (Linux x86_64) carries:" \
    "libjpeg-turbo" "Noto Serif CJK SC" "SIL OPEN FONT LICENSE"; do
    grep -q -F "$named" "$medium/THIRD-PARTY-NOTICES.txt" || fail "the medium's notices do not say '$named'"
done
echo "ok: LICENSE and THIRD-PARTY-NOTICES.txt on the medium, naming what both launchers carry"

# The signature on autorun.exe holds against the test's authority, and only for these bytes.
verify() { osslsigncode verify -CAfile "$keys/ca.pem" -in "$1" >"$WORK/verify.log" 2>&1; }
verify "$medium/autorun.exe" || fail "the signature does not verify: $(grep -i -m 3 'fail\|error' "$WORK/verify.log")"
grep -q 'Subject: /CN=publisher' "$WORK/verify.log" || fail "the signer is not the publisher's key"
echo "ok: signed by CN=publisher, verified against the test's authority"
cp "$medium/autorun.exe" "$WORK/tampered.exe"
middle=$(($(stat -c %s "$WORK/tampered.exe") / 2))
byte=$(od -An -tu1 -j "$middle" -N 1 "$WORK/tampered.exe" | tr -d ' ')
printf "\\x$(printf %02x $(((byte + 1) % 256)))" |
    dd of="$WORK/tampered.exe" bs=1 seek="$middle" conv=notrunc status=none
! verify "$WORK/tampered.exe" || fail "a changed byte still verifies"
echo "ok: one byte changed, the signature fails: $(grep -m 1 -i 'mismatch\|fail' "$WORK/verify.log")"

# The version block as Windows shows it, on the medium and as shipped, every resource in the
# language the block names; the header's time is the medium's.
version_block() { /usr/bin/python3 "$HERE/version_block.py" "$1"; }
expect_eq "$(version_block "$medium/autorun.exe")" "fixed FileVersion=2.1.0.7
fixed ProductVersion=2.1.0.7
block=080403a8
CompanyName=ООО \"Ромашка\" \\ Co.
FileDescription=Product 2026
FileVersion=2.1.0.7
InternalName=autorun
LegalCopyright=© 2026 某公司
OriginalFilename=autorun.exe
ProductName=Product 2026
ProductVersion=2.1.0.7
Translation=0x0804 0x03a8
resource languages=0x0804" "the medium's version block"
expect_eq "$(version_block "$WINDOWS_BUILD/i686/autorun.exe")" "fixed FileVersion=1.0.0.0
fixed ProductVersion=1.0.0.0
block=080403a8
FileDescription=Install medium start-up window
FileVersion=1.0.0.0
InternalName=autorun
OriginalFilename=autorun.exe
ProductName=autorun
ProductVersion=1.0.0.0
Translation=0x0804 0x03a8
resource languages=0x0804" "the shipped version block"
expect_eq "$(/usr/bin/python3 -c 'import pefile, sys; print(pefile.PE(sys.argv[1], fast_load=True).FILE_HEADER.TimeDateStamp)' "$medium/autorun.exe")" \
    "$epoch" "autorun.exe's header time"
# Nothing of where it was built.
expect_eq "$(strings -a "$medium/autorun.exe" "$medium/autorun" | grep -c -F -e "$SOURCE" -e "$(realpath "$AUTORUN_MEDIUM_BUILD")" -e "$WORK")" \
    0 "build paths in the launchers"

# The pictures beside the image are the window as the medium's own build draws it.
"$AUTORUN_MEDIUM_BUILD/linux/render_form" "$WORK/expected.png"
"$AUTORUN_MEDIUM_BUILD/linux/render_form" --pending "$WORK/expected-pending.png"
expect_eq "$(differing_pixels "$out/ready.png" "$WORK/expected.png")" 0 "ready.png: pixels differing from the render"
expect_eq "$(differing_pixels "$out/pending.png" "$WORK/expected-pending.png")" 0 \
    "pending.png: pixels differing from the render after Install"
pending_differs=$(differing_pixels "$out/ready.png" "$out/pending.png")
((pending_differs > 1000)) || fail "pending.png shows the ready look ($pending_differs pixels differ)"

# The same medium again, from a second copy of the source in another folder, built in another
# build folder, later, under another umask, with the time the first one said: the same bytes.
again=$AUTORUN_MEDIUM_BUILD-again
mkdir -p "$again/source" "$WORK/again"
# The copy (without build folders or git's own) keeps the times of files that did not change,
# so its build folder rebuilds little.
(cd "$SOURCE" && find . \( -path './build*' -type d -o -path ./.git \) -prune -o -type f -print0 |
    xargs -0 cp -a -u --parents -t "$again/source")
if [[ -d $SOURCE/build/windows/deps && ! -e $again/source/build/windows/deps ]]; then
    mkdir -p "$again/source/build/windows"
    ln -s "$SOURCE/build/windows/deps" "$again/source/build/windows/deps"
fi
(umask 077 && SOURCE_DATE_EPOCH=$epoch AUTORUN_MEDIUM_BUILD=$again/build AUTORUN_WINDOWS_ARCHS=i686 \
    "$again/source/make-medium.sh" --installer "$installer" --out "$WORK/again/medium.iso" \
    --art "$art" --label "$label" "${stamp[@]}" "${signing[@]}" >"$WORK/said" 2>"$WORK/err") ||
    fail "make-medium.sh in the copy failed: $(cat "$WORK/err")"
xorriso -no_rc -osirrox on -indev "$WORK/again/medium.iso" -extract / "$WORK/again/tree" \
    >/dev/null 2>&1 || fail "xorriso could not extract the second image"
for pair in "unsigned autorun.exe:$AUTORUN_MEDIUM_BUILD/windows/i686/autorun.exe:$again/build/windows/i686/autorun.exe" \
    "signed autorun.exe:$medium/autorun.exe:$WORK/again/tree/autorun.exe" \
    "Linux autorun:$medium/autorun:$WORK/again/tree/autorun" \
    "notices:$medium/THIRD-PARTY-NOTICES.txt:$WORK/again/tree/THIRD-PARTY-NOTICES.txt" \
    "image:$out/medium.iso:$WORK/again/medium.iso"; do
    IFS=: read -r what first second <<<"$pair"
    cmp "$first" "$second" >&2 || fail "$what: the second build's differs"
    echo "ok: $what: the same bytes from both builds"
done

# The Linux launcher from the extracted tree shows the packager's background and starts
# system/setup once.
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
