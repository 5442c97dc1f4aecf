#!/usr/bin/env bash
# Signs a copy of the fake toolbar installer with a throwaway self-signed
# certificate ("Orvo Test Publisher") and makes a copy whose signed code was
# changed afterwards. Usage: make_signed_fixtures.sh UNSIGNED.EXE OUTDIR
set -euo pipefail
in=$1 out=$2
mkdir -p "$out"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/test-key.pem" -out "$out/test-cert.pem" -days 3650 \
  -subj "/CN=Orvo Test Publisher" >/dev/null 2>&1
rm -f "$out/signed.exe"
osslsigncode sign -certs "$out/test-cert.pem" -key "$out/test-key.pem" -n "Fake toolbar" -h sha256 \
  -in "$in" -out "$out/signed.exe" >/dev/null
# One byte of the code (past the headers) changed: the digest no longer matches.
cp "$out/signed.exe" "$out/tampered.exe"
python3 - "$out/tampered.exe" <<'PY'
import sys
p = sys.argv[1]
b = bytearray(open(p, "rb").read())
b[0x600] ^= 0xFF
open(p, "wb").write(b)
PY
