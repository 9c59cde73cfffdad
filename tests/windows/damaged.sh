#!/usr/bin/env bash
# The launcher with a built-in resource damaged in place (the build refuses such artwork, so the
# executable itself is patched): a picture whose scan is cut by a marker leaves libjpeg by
# longjmp from deep in the decoder, and a definition cut short leaves the reader by a C++
# exception through the layer. On the PE32 both paths are its own (no unwind tables in libjpeg,
# DWARF exceptions); either way the end is the same as on x86_64: the control that cannot be
# drawn is left out with one line on stderr and Install and Exit still work; a definition that
# does not read ends the launcher with 1 and one line naming where, before any window shows.
source "$(dirname "$0")/lib.sh" "$@"
RESOURCES=$(realpath "$(dirname "$0")/../../resources")

# damage EXE FILE HOW — the bytes of FILE (one of resources/) inside EXE, changed in place so
# that the resource keeps its size: HOW is scan (the marker FF D5 in the middle of a JPEG's
# entropy-coded data) or cut (a text blanked from its last object on).
damage() {
    perl -e '
        my ($exe, $file, $how) = @ARGV;
        local $/;
        open my $e, "+<:raw", $exe or die "$exe: $!\n";
        my $bin = <$e>;
        open my $f, "<:raw", $file or die "$file: $!\n";
        my $res = <$f>;
        my $at = index($bin, $res);
        die "$file is not inside $exe\n" if $at < 0;
        if ($how eq "scan") {
            my $sos = index($res, "\xFF\xDA");
            my $scan = $sos + 2 + unpack("n", substr($res, $sos + 2, 2));
            substr($res, $scan + int((length($res) - 2 - $scan) / 2), 2) = "\xFF\xD5";
        } else {
            my $cut = rindex($res, "  object ");
            substr($res, $cut) = " " x (length($res) - $cut);
        }
        seek $e, $at, 0;
        print $e $res;
        close $e or die "$exe: $!\n";' "$@" || fail "could not damage $2 inside $1"
}

start_x 1024x768
while IFS='|' read -r file how action code said; do
    what="$file, $how"
    rm -rf "$WORK/medium"
    make_medium
    damage "$MEDIUM/autorun.exe" "$RESOURCES/$file" "$how"
    launch_medium
    if [[ $action == none ]]; then
        expect_exit "$code" "exit code with $what"
        [[ -z $(probe windows | grep '^form') ]] || fail "a window showed with $what"
    else
        locate_form "$(wait_form)"
        case $action in
            Install) click_at 190 370 ;;
            Exit) click_at 440 370 ;;
        esac
        expect_exit "$code" "exit code after $action with $what"
    fi
    expect_starts "$([[ $action == Install ]] && echo 1 || echo 0)" "installer starts with $what"
    expect_eq "$(tr -d '\r' <"$WORK/app.err")" "$said" "what the launcher said with $what"
done <<'CASES'
background.jpg|scan|Exit|0|autorun: Image1 is not shown: Cannot read JPEG picture: Corrupt JPEG data: premature end of data segment
background.jpg|scan|Install|0|autorun: Image1 is not shown: Cannot read JPEG picture: Corrupt JPEG data: premature end of data segment
install-pressed.jpg|scan|Install|0|autorun: Image4 is not shown: Cannot read JPEG picture: Corrupt JPEG data: premature end of data segment
Unit1.dfm|cut|none|1|autorun: TFORM1 line 68: missing 'end' for Form1 (opened at line 1)
CASES
