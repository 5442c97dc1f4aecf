#!/usr/bin/env bash
# Builds and runs the LZMA decode benchmark in the native tree: our decoder
# against xz -dc of the same stream, in the same run. Arguments go to the
# benchmark (--size MB, --level N, --runs N, or files to use as the payload).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
cmake --build "$build/native" --target codec_lzma_bench -j "${ORVO_JOBS:-8}" >/dev/null
exec "$build/native/bench/codec/codec_lzma_bench" "$@"
