#!/usr/bin/env bash
# Installs what the project needs from Debian's registry and cross-builds the
# libraries Debian ships only as sources. Idempotent: a second run checks and
# returns in seconds. Usage: scripts/bootstrap.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cache=$build/deps-cache
mkdir -p "$cache"

packages=(g++-mingw-w64-i686 wine wine32 xvfb xauth libz-mingw-w64-dev lzma-dev
          clang libclang-rt-14-dev nlohmann-json3-dev cmake ninja-build dpkg-dev
          googletest zlib1g-dev libbz2-dev xz-utils lua5.4 imagemagick x11-apps
          fonts-vlgothic openssl osslsigncode)

missing=()
for p in "${packages[@]}"; do
  a=$p; [ "$p" = wine32 ] && a=wine32:i386
  dpkg-query -W -f='${Status}' "$a" 2>/dev/null | grep -q 'install ok installed' || missing+=("$a")
done
need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
src_list=/etc/apt/sources.list.d/orvo-deb-src.sources
need_src=0
[ -f "$src_list" ] || need_src=1
[ -d "$cache/src/bzip2" ] && [ -d "$cache/src/libjpeg-turbo" ] && need_src=0

if [ ${#missing[@]} -gt 0 ] || [ $need_i386 = 1 ] || [ $need_src = 1 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "bootstrap: run as root, or install these yourself:" >&2
    [ $need_i386 = 1 ] && echo "  dpkg --add-architecture i386" >&2
    [ $need_src = 1 ] && echo "  deb-src lines for the configured Debian suites" >&2
    [ ${#missing[@]} -gt 0 ] && echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  [ $need_i386 = 1 ] && dpkg --add-architecture i386
  if [ ! -f "$src_list" ]; then
    # deb-src twins of the Debian suites already configured (deb822 or one-line form)
    : > "$src_list.tmp"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >> "$src_list.tmp"
    fi
    if [ -f /etc/apt/sources.list ]; then
      grep -E '^deb .*debian' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' \
        > /etc/apt/sources.list.d/orvo-deb-src.list || true
    fi
    mv "$src_list.tmp" "$src_list"
  fi
  apt-get update -qq
  [ ${#missing[@]} -gt 0 ] && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- sources of bzip2 and libjpeg-turbo, cross-built for mingw ---
toolchain=$here/cmake/mingw-i686.cmake
mkdir -p "$cache/src" "$cache/mingw/lib" "$cache/mingw/include"
fetch() { # name
  [ -d "$cache/src/$1" ] && return
  local t; t=$(mktemp -d "$cache/src/.fetch.XXXX")
  (cd "$t" && apt-get source -qq --download-only "$1" >/dev/null 2>&1 || apt-get source -qq "$1" >/dev/null)
  (cd "$t" && { ls -d */ >/dev/null 2>&1 || dpkg-source -x --no-check ./*.dsc >/dev/null; })
  local d; d=$(cd "$t" && ls -d */ | head -n1)
  mv "$t/$d" "$cache/src/$1"; rm -rf "$t"
}
if [ ! -f "$cache/mingw/lib/libbz2.a" ]; then
  fetch bzip2
  b=$cache/build-bzip2; rm -rf "$b"; mkdir -p "$b"
  for f in blocksort huffman crctable randtable compress decompress bzlib; do
    i686-w64-mingw32-gcc -O2 -D_FILE_OFFSET_BITS=64 -c "$cache/src/bzip2/$f.c" -o "$b/$f.o"
  done
  i686-w64-mingw32-ar rcs "$cache/mingw/lib/libbz2.a" "$b"/*.o
  cp "$cache/src/bzip2/bzlib.h" "$cache/mingw/include/"
fi
if [ ! -f "$cache/mingw/lib/libjpeg.a" ]; then
  fetch libjpeg-turbo
  b=$cache/build-jpeg; rm -rf "$b"
  cmake -S "$cache/src/libjpeg-turbo" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DCMAKE_INSTALL_PREFIX="$cache/mingw" >"$cache/jpeg-configure.log" 2>&1
  cmake --build "$b" --target install >"$cache/jpeg-build.log" 2>&1
  [ -f "$cache/mingw/lib/libjpeg.a" ] || { echo "bootstrap: libjpeg cross-build failed, see $cache/jpeg-build.log" >&2; exit 1; }
fi
echo "bootstrap: dependencies ready"
