#!/usr/bin/env bash
# Makes an install medium in one command: both launchers built with the packager's artwork,
# the medium's tree (launchers, autorun.inf, icon, the installer as system/) and its disc image.
# Nothing is left at an output path unless it is complete. The builds are kept in build/medium
# (AUTORUN_MEDIUM_BUILD elsewhere) so that the next run rebuilds only what changed.
set -euo pipefail
usage="usage: make-medium.sh --installer DIR (--out FILE.iso | --folder OUTDIR)... [--art DIR] [--label NAME]"
me=make-medium.sh
die() {
  echo "$me: $*" >&2
  exit 1
}

# What --art may hold: the names the launcher's resources/ gives them.
art_names=(background.jpg install-pressed.jpg autorun.ico Unit1.dfm)

installer="" out="" folder="" art="" label=""
while (($# > 0)); do
  case $1 in
    --installer | --out | --folder | --art | --label)
      (($# > 1)) || die "$1 needs a value; $usage"
      declare "${1#--}=$2"
      shift 2
      ;;
    -h | --help)
      echo "$usage"
      exit 0
      ;;
    *) die "unknown argument '$1'; $usage" ;;
  esac
done
# Relative paths are the caller's, before this script moves to the source tree.
absolute() { [[ -z $1 || $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
installer=$(absolute "$installer") out=$(absolute "$out") folder=$(absolute "$folder")
art=$(absolute "$art")
cd "$(dirname "$0")"
root=$PWD
build=${AUTORUN_MEDIUM_BUILD:-$root/build/medium}

# --- Everything that can be refused without building, first ---------------------------------
[[ -n $installer ]] || die "no installer folder given (--installer DIR); $usage"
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

# Each output is first written beside itself under a temporary name, so a failure leaves the
# old one (or nothing) in place.
image_tmp="" folder_tmp="" stage=""
cleanup() { rm -rf "$image_tmp" "$folder_tmp" "$stage"; }
trap cleanup EXIT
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
[[ -x $root/build-windows.sh ]] ||
  die "this tree cannot build the Windows launcher (build-windows.sh is missing)"

scripts/deps.sh build medium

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
# The i686 build is the one that ships; the tests ask for the x86_64 one too, for machines that
# cannot run 32-bit programs.
run env AUTORUN_RESOURCES_DIR="$resources" AUTORUN_WINDOWS_BUILD="$build/windows" \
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
# The name the desktops' autostart-after-mount looks for (.autorun first, then autorun): the
# launcher itself, started with the medium's root as its working directory.
strip -o "$stage/autorun" "$build/linux/autorun"
cp "$resources/autorun.ico" "$stage/autorun.ico"
autorun_inf >"$stage/autorun.inf"
cp -R "$installer" "$stage/system"
chmod -R u+rwX,go+rX,go-w "$stage"
chmod 0755 "$stage" "$stage/autorun" "$stage/autorun.exe"

if [[ -n $out ]]; then
  echo "== making the image"
  # Rock Ridge keeps execute bits and long names for Linux, Joliet (with names up to 103
  # characters) the long names for Windows.
  xorriso -no_rc -outdev "$image_tmp" -volid "$label" -joliet on -rockridge on \
    -compliance joliet_long_names -map "$stage" / >"$build/xorriso.log" 2>&1 ||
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
echo "files: $files, size: $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1e6 }') MB), label: $label, $fits"
