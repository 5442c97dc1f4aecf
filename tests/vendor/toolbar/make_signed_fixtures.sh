#!/usr/bin/env bash
# Signs a copy of the fake toolbar installer with a throwaway self-signed
# certificate ("Orvo Test Publisher"), another copy with a second one ("Someone
# Else"), and makes a copy of the first whose signed code was changed
# afterwards. Usage: make_signed_fixtures.sh UNSIGNED.EXE OUTDIR
set -euo pipefail
in=$1 out=$2
mkdir -p "$out"
sign() { # common-name output
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/$2-key.pem" -out "$out/$2-cert.pem" -days 3650 \
    -subj "/CN=$1" >/dev/null 2>&1
  rm -f "$out/$2.exe"
  osslsigncode sign -certs "$out/$2-cert.pem" -key "$out/$2-key.pem" -n "Fake toolbar" -h sha256 \
    -in "$in" -out "$out/$2.exe" >/dev/null
}
sign "Orvo Test Publisher" signed
sign "Someone Else" foreign
# One byte of the code (past the headers) changed: the digest no longer matches.
cp "$out/signed.exe" "$out/tampered.exe"
python3 - "$out/tampered.exe" <<'PY'
import sys
p = sys.argv[1]
b = bytearray(open(p, "rb").read())
b[0x600] ^= 0xFF
open(p, "wb").write(b)
PY
