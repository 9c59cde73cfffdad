#!/usr/bin/env bash
# make-medium.sh refuses what it cannot make a medium of, before any build, with one line that
# says what to fix, and leaves the output folder as it was.
# usage: refusals.sh SOURCE_DIR
source "$(dirname "$0")/lib.sh" "$1"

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

    "version of three numbers" "--installer $installer --out $out/medium.iso --version 2.1.0"
    "make-medium.sh: version '2.1.0' is not four numbers from 0 to 65535 (X.Y.Z.W, as 2.1.0.7)"

    "version beyond 65535" "--installer $installer --out $out/medium.iso --version 2.1.0.65536"
    "make-medium.sh: version '2.1.0.65536' is not four numbers from 0 to 65535 (X.Y.Z.W, as 2.1.0.7)"

    "company with a control character" "--installer $installer --out $out/medium.iso --company A${tab}B"
    "make-medium.sh: company name 'A${tab}B' has a control character"

    "time stamp server without a key" "--installer $installer --out $out/medium.iso --sign-timestamp http://127.0.0.1:9/"
    "make-medium.sh: --sign-timestamp goes with --sign-pkcs12 FILE: without a key nothing is signed"

    "time stamp server that is no web address" "--installer $installer --out $out/medium.iso --sign-pkcs12 $keys/publisher.p12 --sign-password-file $keys/password --sign-timestamp ftp://127.0.0.1/"
    "make-medium.sh: time stamp server 'ftp://127.0.0.1/' is not an http:// or https:// address"

    "signing key that is no PKCS#12 file" "--installer $installer --out $out/medium.iso --sign-pkcs12 $keys/ca.pem"
    "make-medium.sh: signing key '$keys/ca.pem' is not a PKCS#12 file (.p12 or .pfx)"

    "signing key with the wrong password" "--installer $installer --out $out/medium.iso --sign-pkcs12 $keys/publisher.p12 --sign-password-file $keys/wrong-password"
    "make-medium.sh: wrong password for signing key '$keys/publisher.p12' (from '$keys/wrong-password')"

    "signing key without its password" "--installer $installer --out $out/medium.iso --sign-pkcs12 $keys/publisher.p12"
    "make-medium.sh: signing key '$keys/publisher.p12' has a password: give it with --sign-password-file FILE"

    "expired certificate" "--installer $installer --out $out/medium.iso --sign-pkcs12 $keys/expired.p12 --sign-password-file $keys/password"
    "make-medium.sh: the certificate in '$keys/expired.p12' (CN=expired) expired on 2020-01-02 00:00 UTC"

    "certificate not valid yet" "--installer $installer --out $out/medium.iso --sign-pkcs12 $keys/early.p12 --sign-password-file $keys/password"
    "make-medium.sh: the certificate in '$keys/early.p12' (CN=early) is valid only from 2040-01-01 00:00 UTC"

    "certificate for servers" "--installer $installer --out $out/medium.iso --sign-pkcs12 $keys/server.p12 --sign-password-file $keys/password"
    "make-medium.sh: the certificate in '$keys/server.p12' (CN=server) is not for code signing"

    "key with another's certificate" "--installer $installer --out $out/medium.iso --sign-pkcs12 $keys/mismatch.p12 --sign-password-file $keys/password"
    "make-medium.sh: the private key in '$keys/mismatch.p12' matches none of its certificates"
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    IFS=' ' read -r -a args <<<"${cases[i + 1]}"
    code=$(make_medium "${args[@]}")
    [[ $code != 0 ]] || fail "${cases[i]}: accepted"
    expect_eq "$(cat "$WORK/err")" "${cases[i + 2]}" "${cases[i]}: the one line said"
    expect_untouched "${cases[i]}"
done

