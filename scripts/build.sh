#!/usr/bin/env bash
# build.sh DIR TYPE [cmake options...]: configures once, then builds.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; type=$2; shift 2
# The program embeds the built page, so it is built first.
bash scripts/build-web.sh
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
fi
cmake --build "$dir" -j "$(nproc)"
