#!/usr/bin/env bash
# Makes an install medium in one command: both launchers built with the packager's artwork,
# the medium's tree (launchers, autorun.inf, icon, licence and third-party notices, the installer
# as system/) and its disc image.
# Nothing is left at an output path unless it is complete. The builds are kept in build/medium
# (AUTORUN_MEDIUM_BUILD elsewhere) so that the next run rebuilds only what changed.
set -euo pipefail
usage="usage: make-medium.sh --installer DIR (--out FILE.iso | --folder OUTDIR)... [--art DIR] [--label NAME]
  [--company NAME] [--product NAME] [--version X.Y.Z.W] [--copyright TEXT]
  [--sign-pkcs12 FILE [--sign-password-file FILE] [--sign-timestamp URL] [--publisher-url URL]]"
# Refusals are one line, so they name the usage in short.
brief="usage: make-medium.sh --installer DIR (--out FILE.iso | --folder OUTDIR)... [options]; see --help"
me=make-medium.sh
die() {
  echo "$me: $*" >&2
  exit 1
}

# What --art may hold: the names the launcher's resources/ gives them.
art_names=(background.jpg install-pressed.jpg autorun.ico Unit1.dfm)

installer="" out="" folder="" art="" label=""
company="" product="" version="" copyright=""
sign_pkcs12="" sign_password_file="" sign_timestamp="" publisher_url=""
while (($# > 0)); do
  case $1 in
    --installer | --out | --folder | --art | --label | --company | --product | --version | \
      --copyright | --sign-pkcs12 | --sign-password-file | --sign-timestamp | --publisher-url)
      (($# > 1)) || die "$1 needs a value; $brief"
      name=${1#--}
      declare "${name//-/_}=$2"
      shift 2
      ;;
    -h | --help)
      echo "$usage"
      exit 0
      ;;
    *) die "unknown argument '$1'; $brief" ;;
  esac
done
# Relative paths are the caller's, before this script moves to the source tree.
absolute() { [[ -z $1 || $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
installer=$(absolute "$installer") out=$(absolute "$out") folder=$(absolute "$folder")
art=$(absolute "$art") sign_pkcs12=$(absolute "$sign_pkcs12")
sign_password_file=$(absolute "$sign_password_file")
cd "$(dirname "$0")"
root=$PWD
build=${AUTORUN_MEDIUM_BUILD:-$root/build/medium}

# --- Everything that can be refused without building, first ---------------------------------
[[ -n $installer ]] || die "no installer folder given (--installer DIR); $brief"
[[ -d $installer ]] || die "installer folder '$installer' does not exist"
[[ -f $installer/setup.exe ]] || die "installer folder '$installer' holds no setup.exe"
[[ -n $out || -n $folder ]] || die "nothing to write: give --out FILE.iso, --folder OUTDIR or both"

# The label: Joliet (what Windows shows) keeps 16 UCS-2 characters, ISO 9660 (what xorriso
# writes for other systems) 32 bytes; neither takes control characters, and autorun.inf's
# reader would cut a value at ';' or take quotes as its own.
# Characters are counted in UTF-8 whatever the caller's locale; a name cut at a space loses it.
default_label() {
  local LC_ALL=C.UTF-8 name
  name=$(basename "$installer" | LC_ALL=C sed 's|[[:cntrl:]*/:;?\\"]|_|g')
  name=${name:0:16}
  sed 's/^ *//; s/ *$//' <<<"$name"
}
[[ -n $label ]] || label=$(default_label)
[[ -n $label ]] || die "no label: give one with --label NAME"
iconv -f UTF-8 -t UTF-16LE <<<"$label" >/dev/null 2>&1 || die "label '$label' is not UTF-8 text"
chars=$(LC_ALL=C.UTF-8 && echo ${#label})
bytes=$(printf '%s' "$label" | wc -c)
((chars <= 16)) || die "label '$label' is too long: $chars characters, at most 16 (Joliet)"
((bytes <= 32)) || die "label '$label' is too long: $bytes bytes in UTF-8, at most 32 (ISO 9660)"
LC_ALL=C grep -q '[[:cntrl:]*/:;?\\"]' <<<"$label" &&
  die "label '$label' has a character the formats refuse: none of * / : ; ? \\ \" or control characters"
[[ $label =~ ^[[:space:]]|[[:space:]]$ ]] && die "label '$label' begins or ends with a space"

if [[ -n $art ]]; then
  [[ -d $art ]] || die "artwork folder '$art' does not exist"
  for file in "$art"/* "$art"/.[!.]*; do
    [[ -e $file ]] || continue
    name=$(basename "$file")
    [[ " ${art_names[*]} " == *" $name "* && -f $file ]] ||
      die "artwork folder holds '$name': it takes only ${art_names[*]}"
  done
fi

# The publisher's stamp on the Windows launcher's version block, written by windres from a
# header of defines (resources/version.h holds the defaults). Texts are UTF-8 without control
# characters; quotes and backslashes are escaped for the .rc string.
has_control() { [[ $1 == *[[:cntrl:]]* ]]; }
stamp_text() { # WHAT VALUE
  [[ -n $2 ]] || die "$1 is empty"
  iconv -f UTF-8 -t UTF-16LE <<<"$2" >/dev/null 2>&1 || die "$1 '$2' is not UTF-8 text"
  LC_ALL=C has_control "$2" && die "$1 '$2' has a control character"
  local chars
  chars=$(LC_ALL=C.UTF-8 && value=$2 && echo ${#value})
  ((chars <= 200)) || die "$1 is too long: $chars characters, at most 200"
}
[[ -z $company ]] || stamp_text "company name" "$company"
[[ -z $product ]] || stamp_text "product name" "$product"
[[ -z $copyright ]] || stamp_text "copyright text" "$copyright"
if [[ -n $version ]]; then
  part='(0|[1-9][0-9]{0,4})'
  [[ $version =~ ^$part\.$part\.$part\.$part$ ]] &&
    ((BASH_REMATCH[1] <= 65535 && BASH_REMATCH[2] <= 65535 && BASH_REMATCH[3] <= 65535 &&
      BASH_REMATCH[4] <= 65535)) ||
    die "version '$version' is not four numbers from 0 to 65535 (X.Y.Z.W, as 2.1.0.7)"
fi

# Signing: the options that go with a key only go with a key; addresses are http(s) URLs.
if [[ -z $sign_pkcs12 ]]; then
  for option in sign-password-file sign-timestamp publisher-url; do
    value=${option//-/_}
    [[ -z ${!value} ]] || die "--$option goes with --sign-pkcs12 FILE: without a key nothing is signed"
  done
fi
url_check() { # WHAT URL
  [[ $2 =~ ^https?://[^/[:space:]]+ ]] && ! LC_ALL=C has_control "$2" && [[ $2 != *[[:space:]]* ]] ||
    die "$1 '$2' is not an http:// or https:// address"
}
[[ -z $sign_timestamp ]] || url_check "time stamp server" "$sign_timestamp"
[[ -z $publisher_url ]] || url_check "publisher address" "$publisher_url"

[[ -x $root/build-windows.sh ]] ||
  die "this tree cannot build the Windows launcher (build-windows.sh is missing)"

scripts/deps.sh build medium

# Each output is first written beside itself under a temporary name, so a failure leaves the
# old one (or nothing) in place. Work files live in one private folder.
image_tmp="" folder_tmp="" stage="" looks_tmp=()
work=$(mktemp -d)
cleanup() { rm -rf "$image_tmp" "$folder_tmp" "$stage" "${looks_tmp[@]}" "$work"; }
trap cleanup EXIT

# The signing key is opened here as osslsigncode will open it, before anything is built, so a
# refusal can say what is wrong with it. Its private key only passes through a pipe.
signer=""
check_signing_key() {
  local p12=$sign_pkcs12 pass=(-passin pass:) legacy=() said cert found=""
  [[ -f $p12 && -r $p12 ]] || die "signing key '$p12' cannot be read"
  if [[ -n $sign_password_file ]]; then
    [[ -f $sign_password_file && -r $sign_password_file ]] ||
      die "password file '$sign_password_file' cannot be read"
    pass=(-passin "file:$sign_password_file")
  fi
  # PKCS#12 is DER: a sequence of the version, 3, and the data it carries.
  said=$(openssl asn1parse -inform DER -in "$p12" 2>/dev/null) &&
    awk 'NR == 2 && /INTEGER +:03$/ { v = 1 } NR == 4 && /:pkcs7-(data|signedData)$/ { d = 1 }
         END { exit !(v && d) }' <<<"$said" ||
    die "signing key '$p12' is not a PKCS#12 file (.p12 or .pfx)"
  p12() { openssl pkcs12 -in "$p12" "${pass[@]}" "${legacy[@]}" "$@"; }
  if ! said=$(p12 -noout 2>&1); then
    if grep -qi 'mac verify' <<<"$said"; then
      [[ -n $sign_password_file ]] ||
        die "signing key '$p12' has a password: give it with --sign-password-file FILE"
      die "wrong password for signing key '$p12' (from '$sign_password_file')"
    fi
    # Keys exported by older systems are encrypted with ciphers OpenSSL 3 keeps apart.
    legacy=(-legacy)
    said=$(p12 -noout 2>&1) ||
      die "signing key '$p12' cannot be opened: $(grep -m 1 . <<<"$said")"
  fi
  p12 -nocerts -nodes 2>/dev/null | openssl pkey -pubout >"$work/key.pub" 2>/dev/null &&
    [[ -s $work/key.pub ]] || die "signing key '$p12' holds no private key"
  p12 -nokeys 2>/dev/null | awk -v dir="$work" '/-----BEGIN CERTIFICATE-----/ { n++; on = 1 }
    on { print > (dir "/cert" n ".pem") } /-----END CERTIFICATE-----/ { on = 0 }'
  for cert in "$work"/cert*.pem; do
    [[ -e $cert ]] || continue
    if cmp -s "$work/key.pub" <(openssl x509 -in "$cert" -noout -pubkey 2>/dev/null); then
      found=$cert
      break
    fi
  done
  [[ -n $found ]] || die "the private key in '$p12' matches none of its certificates"
  signer=$(openssl x509 -in "$found" -noout -subject -nameopt RFC2253 | sed 's/^subject=//')
  local start end
  start=$(openssl x509 -in "$found" -noout -startdate | sed 's/^notBefore=//')
  end=$(openssl x509 -in "$found" -noout -enddate | sed 's/^notAfter=//')
  openssl x509 -in "$found" -noout -checkend 0 >/dev/null ||
    die "the certificate in '$p12' ($signer) expired on $(date -u -d "$end" '+%Y-%m-%d %H:%M UTC')"
  (($(date -d "$start" +%s) <= $(date +%s))) ||
    die "the certificate in '$p12' ($signer) is valid only from $(date -u -d "$start" '+%Y-%m-%d %H:%M UTC')"
  said=$(openssl x509 -in "$found" -noout -ext extendedKeyUsage 2>/dev/null || true)
  [[ $said != *"Extended Key Usage"* || $said == *"Code Signing"* ]] ||
    die "the certificate in '$p12' ($signer) is not for code signing"
}
[[ -z $sign_pkcs12 ]] || check_signing_key

# The one time every time stamp of the medium carries: SOURCE_DATE_EPOCH when given, else the
# newest commit's time, else the newest input's. Two runs with the same inputs, in two clones
# at two times, give the same bytes.
if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
  [[ $SOURCE_DATE_EPOCH =~ ^[0-9]{1,10}$ ]] ||
    die "SOURCE_DATE_EPOCH '$SOURCE_DATE_EPOCH' is not a time in seconds since 1970"
elif [[ $(git -C "$root" rev-parse --show-toplevel 2>/dev/null) -ef $root ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
else
  SOURCE_DATE_EPOCH=$(find "$root" "$installer" ${art:+"$art"} -path "$root/build*" -prune -o \
    -printf '%T@\n' | sort -n | tail -n 1 | cut -d . -f 1)
fi
export SOURCE_DATE_EPOCH
if [[ -n $out ]]; then
  [[ -d $out ]] && die "output '$out' is a folder; give a file name for the image"
  image_tmp=$(mktemp "$(dirname "$out")/.$(basename "$out").XXXXXX" 2>/dev/null) ||
    die "cannot write the image beside '$out': $(dirname "$out") is not a writable folder"
fi
if [[ -n $folder ]]; then
  [[ -e $folder && ! -d $folder ]] && die "output folder '$folder' is a file"
  folder_tmp=$(mktemp -d "$(dirname "$folder")/.$(basename "$folder").XXXXXX" 2>/dev/null) ||
    die "cannot write the folder beside '$folder': $(dirname "$folder") is not a writable folder"
fi
# The window as the medium's launcher draws it, ready and after Install, beside the image (or
# the folder: never in it, where it would go onto the medium).
looks_dir=$(dirname "${out:-$folder}")
for look in ready pending; do
  looks_tmp+=("$(mktemp "$looks_dir/.$look.png.XXXXXX")")
done

# --- The packager's resources: a copy of ours with their artwork laid over it -----------------
# Kept in the build folder under one name, so a second run rebuilds only what changed; every
# file is touched, so the build never takes an older picture for an already embedded one.
resources=$build/resources
rm -rf "$resources"
mkdir -p "$build"
cp -RL resources "$resources"
for name in "${art_names[@]}"; do
  if [[ -n $art && -f $art/$name ]]; then cp "$art/$name" "$resources/$name"; fi
done
# The publisher's stamp: defines for the version block, in the copy's version.h.
rc_string() {
  local text=${1//\\/\\\\}
  printf '"%s"' "${text//\"/\"\"}"
}
{
  echo "// Written by make-medium.sh: the publisher's stamp on the version block."
  if [[ -n $version ]]; then
    echo "#define AUTORUN_VERSION ${version//./,}"
    echo "#define AUTORUN_VERSION_TEXT $(rc_string "$version")"
  fi
  if [[ -n $product ]]; then
    echo "#define AUTORUN_PRODUCT $(rc_string "$product")"
    echo "#define AUTORUN_DESCRIPTION $(rc_string "$product")"
  fi
  [[ -z $company ]] || echo "#define AUTORUN_COMPANY $(rc_string "$company")"
  [[ -z $copyright ]] || echo "#define AUTORUN_COPYRIGHT $(rc_string "$copyright")"
  cat resources/version.h
} >"$resources/version.h"
find "$resources" -type f -exec touch {} +

log=$build/build.log
: >"$log"
run() { "$@" >>"$log" 2>&1 || die "the build failed; see $log"; }

# rescomp alone first: refused artwork is said in rescomp's own words, naming the packager's
# file, before the long builds.
echo "== checking the artwork"
run cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DAUTORUN_TESTS=OFF \
  -DAUTORUN_RESOURCES_DIR="$resources"
run cmake --build "$build/linux" -j2 --target rescomp
if ! "$build/linux/rescomp" "$resources" "$build/checked.cpp" 2>"$build/rescomp.err"; then
  for name in "${art_names[@]}"; do
    if [[ -n $art && -f $art/$name ]]; then
      sed -i "s|$resources/$name|$art/$name|g" "$build/rescomp.err"
    fi
  done
  sed -i -e "s|$resources/|resources/|g" -e '/^rescomp: /d' "$build/rescomp.err"
  cat "$build/rescomp.err" >&2
  exit 1
fi

echo "== building the Linux launcher"
run cmake --build "$build/linux" -j2 --target autorun render_form
echo "== building the Windows launcher"
# Linked again at every run, so its header carries this run's SOURCE_DATE_EPOCH (the linker
# takes it from the environment).
rm -f "$build"/windows/*/autorun.exe
# The i686 build is the one that ships; the tests ask for the x86_64 one too, for machines that
# cannot run 32-bit programs.
run env AUTORUN_RESOURCES_DIR="$resources" AUTORUN_WINDOWS_BUILD="$build/windows" \
  AUTORUN_HOST_RESCOMP="$build/linux/rescomp" \
  AUTORUN_WINDOWS_ARCHS="${AUTORUN_WINDOWS_ARCHS:-i686}" "$root/build-windows.sh"

# --- The medium's tree -----------------------------------------------------------------------
# Windows reads autorun.inf with CRLF line ends, in the system's ANSI code page or, with a byte
# order mark, as UTF-16LE: a label beyond ASCII goes in UTF-16LE, never in UTF-8.
autorun_inf() {
  local text=$'[autorun]\r\nopen=autorun.exe\r\nicon=autorun.ico\r\nlabel='"$label"$'\r\n'
  if LC_ALL=C grep -q '[^[:print:][:space:]]' <<<"$label"; then
    printf '\xff\xfe'
    printf '%s' "$text" | iconv -f UTF-8 -t UTF-16LE
  else
    printf '%s' "$text"
  fi
}

if [[ -n $folder ]]; then stage=$folder_tmp; else stage=$(mktemp -d "$build/stage.XXXXXX"); fi
cp "$build/windows/i686/autorun.exe" "$stage/autorun.exe"
if [[ -n $sign_pkcs12 ]]; then
  # Authenticode with SHA-256, as Windows checks it. The signing time is SOURCE_DATE_EPOCH, so
  # the same key gives the same bytes; a time stamp server's answer is new at every run.
  echo "== signing the Windows launcher"
  sign=(osslsigncode sign -pkcs12 "$sign_pkcs12" -h sha256 -n "${product:-autorun}"
    -st "$SOURCE_DATE_EPOCH")
  if [[ -n $sign_password_file ]]; then sign+=(-readpass "$sign_password_file"); else sign+=(-pass ""); fi
  [[ -z $publisher_url ]] || sign+=(-i "$publisher_url")
  [[ -z $sign_timestamp ]] || sign+=(-ts "$sign_timestamp")
  rm -f "$stage/autorun.exe"
  if ! "${sign[@]}" -in "$build/windows/i686/autorun.exe" -out "$stage/autorun.exe" \
    >"$build/sign.log" 2>&1 </dev/null; then
    # OpenSSL names the system's reason (a refused connection, a name not found) in its error
    # stack; osslsigncode's own lines say which step failed.
    # osslsigncode built with curl says the transfer's failure in a line of its own instead.
    reason=$(grep -m 1 -o -E 'system library:[^:]+:[^:]+' "$build/sign.log" | cut -d : -f 3 || true)
    [[ -n $reason ]] || reason=$(sed -n 's/^CURL failure: //p' "$build/sign.log" | head -n 1)
    [[ -n $reason ]] ||
      reason=$(grep -i -E 'fail|error|unable' "$build/sign.log" | grep -v -E '^[0-9A-F]{8,}:' | head -n 1 || true)
    if [[ -n $sign_timestamp ]] && grep -q -i 'timestamping failed' "$build/sign.log"; then
      die "no time stamp from '$sign_timestamp': ${reason:-see $build/sign.log}"
    fi
    die "osslsigncode could not sign autorun.exe: ${reason:-see $build/sign.log}"
  fi
fi
# The name the desktops' autostart-after-mount looks for (.autorun first, then autorun): the
# launcher itself, started with the medium's root as its working directory.
strip -o "$stage/autorun" "$build/linux/autorun"
cp "$resources/autorun.ico" "$stage/autorun.ico"
# Anyone may ship it: the project's licence, and one notices file for both launchers, since a
# medium holds both and each licence in it (libjpeg-turbo's, the Song face's) is then there once.
# It is made from what the two links took, and checked against them before it goes on.
cp LICENSE "$stage/LICENSE"
launchers=("$build/windows/i686/autorun.exe" "$build/linux/autorun")
python3 tools/notices.py --fonts "$resources/fonts" -o "$stage/THIRD-PARTY-NOTICES.txt" \
  "${launchers[@]}" 2>>"$log" || die "the third-party notices could not be written; see $log"
python3 tools/notices.py --fonts "$resources/fonts" --check "$stage/THIRD-PARTY-NOTICES.txt" \
  "${launchers[@]}" >"$build/notices.log" ||
  die "the third-party notices leave out what a launcher carries: $(head -n 1 "$build/notices.log")"
autorun_inf >"$stage/autorun.inf"
cp -R "$installer" "$stage/system"
chmod -R u+rwX,go+rX,go-w "$stage"
chmod 0755 "$stage" "$stage/autorun" "$stage/autorun.exe"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

echo "== drawing the window"
# As docs/render.sh draws the shipped one: with no face of this user's own.
draw() { env HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" "$build/linux/render_form" "$@"; }
{ draw "${looks_tmp[0]}" && draw --pending "${looks_tmp[1]}"; } 2>"$build/render.err" ||
  die "render_form could not draw the window: $(head -n 1 "$build/render.err")"
chmod 0644 "${looks_tmp[@]}"

if [[ -n $out ]]; then
  echo "== making the image"
  # Rock Ridge keeps execute bits and long names for Linux, Joliet (with names up to 103
  # characters) the long names for Windows.
  # Every time in it is SOURCE_DATE_EPOCH (the volume's, as "uuid", and every file's), and
  # every file belongs to root.
  xorriso -no_rc -outdev "$image_tmp" -volid "$label" -joliet on -rockridge on \
    -compliance joliet_long_names \
    -volume_date uuid "$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y%m%d%H%M%S00)" \
    -volume_date all_file_dates "=$SOURCE_DATE_EPOCH" -iso_nowtime "=$SOURCE_DATE_EPOCH" \
    -map "$stage" / -chown_r 0 / -- -chgrp_r 0 / -- >"$build/xorriso.log" 2>&1 ||
    die "xorriso could not make the image: $(grep -m 1 -E 'FAILURE|SORRY' "$build/xorriso.log")"
  chmod 0644 "$image_tmp"
  mv -f "$image_tmp" "$out"
  image_tmp=""
fi
if [[ -n $folder ]]; then
  # The old folder goes only once the new one is complete.
  old=""
  if [[ -e $folder ]]; then
    old=$(mktemp -d "$(dirname "$folder")/.$(basename "$folder").old.XXXXXX")
    mv "$folder" "$old/"
  fi
  mv "$folder_tmp" "$folder"
  folder_tmp="" stage=""
  if [[ -n $old ]]; then rm -rf "$old"; fi
fi
mv -f "${looks_tmp[0]}" "$looks_dir/ready.png"
mv -f "${looks_tmp[1]}" "$looks_dir/pending.png"
looks_tmp=()

# --- Summary -----------------------------------------------------------------------------------
files=$(find "${folder:-$stage}" -type f | wc -l)
if [[ -n $out ]]; then
  size=$(stat -c %s "$out")
  where="image $out"
else
  size=$(du -sb "$folder" | cut -f 1)
  where="folder $folder"
fi
# An 80-minute CD-R holds 359,847 sectors of 2048 bytes; a single-layer DVD 2,295,104.
if ((size <= 359847 * 2048)); then
  fits="fits a 700 MB CD"
elif ((size <= 2295104 * 2048)); then
  fits="needs a DVD"
else
  fits="needs a dual-layer DVD or a USB stick"
fi
echo "medium: $where"
if [[ -n $out && -n $folder ]]; then echo "medium: folder $folder"; fi
echo "window: $looks_dir/ready.png, after Install: $looks_dir/pending.png"
[[ -z $sign_pkcs12 ]] || echo "signed: autorun.exe by $signer${sign_timestamp:+, time stamp from $sign_timestamp}"
echo "source date: $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC') (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
if [[ -n $out ]]; then echo "sha256: $(sha256sum "$out" | cut -d ' ' -f 1)  $(basename "$out")"; fi
echo "files: $files, size: $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1e6 }') MB), label: $label, $fits"
