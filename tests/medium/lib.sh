# Sourced by the medium's tests: the end-to-end kit, and what a publisher brings to
# make-medium.sh: an installer folder (this system's installer beside the Windows one, and a long
# file name), recoloured artwork, an output folder holding an older image, and signing keys from
# a throwaway certificate authority (good ones and each kind a publisher may get wrong).
#   source "$(dirname "$0")/lib.sh" SOURCE_DIR
# What it gives a script: SOURCE, installer, art, out, keys, make_medium, expect_untouched; and
# from the e2e kit WORK, fail, expect_eq and the rest.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$0"
SOURCE=$(realpath "$1")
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

# A throwaway certificate authority, and keys with certificates from it, in $WORK/keys.
keys=$WORK/keys
mkdir -p "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/ca.key" -out "$keys/ca.pem" -days 2 \
    -subj "/CN=Medium Test CA" -addext basicConstraints=critical,CA:true \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
cat >"$keys/ca.cnf" <<EOF
[ca]
default_ca = test_ca
[test_ca]
database = $keys/index.txt
new_certs_dir = $keys
serial = $keys/serial
certificate = $keys/ca.pem
private_key = $keys/ca.key
default_md = sha256
policy = any_name
unique_subject = no
[any_name]
commonName = supplied
[code_signing]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
[server]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
EOF
: >"$keys/index.txt"
echo 01 >"$keys/serial"
echo "medium test" >"$keys/password"
echo "not it" >"$keys/wrong-password"
# certificate NAME FROM UNTIL EXTENSIONS — NAME.key, and NAME.pem for it from the CA (CN=NAME).
certificate() {
    openssl req -newkey rsa:2048 -nodes -keyout "$keys/$1.key" -out "$keys/$1.csr" -subj "/CN=$1" \
        2>/dev/null
    openssl ca -batch -config "$keys/ca.cnf" -in "$keys/$1.csr" -out "$keys/$1.pem" -notext \
        -startdate "$2" -enddate "$3" -extensions "$4" >/dev/null 2>&1 || fail "openssl ca: $1"
}
# p12 NAME KEY CERTIFICATE — NAME.p12 with that key and certificate, and the CA's, under the password.
p12() {
    openssl pkcs12 -export -inkey "$keys/$2.key" -in "$keys/$3.pem" -certfile "$keys/ca.pem" \
        -passout "file:$keys/password" -out "$keys/$1.p12" || fail "openssl pkcs12: $1"
}
now=$(date -u +%s)
utc() { date -u -d "@$1" +%y%m%d%H%M%SZ; }
certificate publisher "$(utc $((now - 3600)))" "$(utc $((now + 86400)))" code_signing
certificate expired 200101000000Z 200102000000Z code_signing
certificate early 400101000000Z 400102000000Z code_signing
certificate server "$(utc $((now - 3600)))" "$(utc $((now + 86400)))" server
p12 publisher publisher publisher
p12 expired expired expired
p12 early early early
p12 server server server
# A key with a certificate that is not its own: openssl keeps the certificate as a loose one.
openssl pkcs12 -export -inkey "$keys/server.key" -nocerts -certfile "$keys/publisher.pem" \
    -passout "file:$keys/password" -out "$keys/mismatch.p12" 2>/dev/null
tab=$'\t'

# make_medium ARGS... — make-medium.sh (under the command in WRAP, if any); its exit code, and
# what it said in $WORK/said, $WORK/err.
WRAP=()
make_medium() {
    local code=0
    "${WRAP[@]}" "$SOURCE/make-medium.sh" "$@" >"$WORK/said" 2>"$WORK/err" || code=$?
    echo "$code"
}

# expect_untouched WHAT — the older image is as it was, and no temporary file is left beside it.
expect_untouched() {
    expect_eq "$(cat "$out/medium.iso")" "an older image" "$1: the older image is kept"
    expect_eq "$(ls -A "$out" | tr '\n' ' ')" "medium.iso " "$1: nothing else in the output folder"
}

