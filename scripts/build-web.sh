#!/usr/bin/env bash
# Builds the page into web/dist when any of its sources is newer than the last build.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -f package-lock.json ]] || exit 0

stamp=node_modules/.install-stamp
if [[ ! -f "$stamp" || package-lock.json -nt "$stamp" ]]; then
  npm ci --no-audit --no-fund
  touch "$stamp"
fi

inputs=()
for p in src assets public index.html package.json package-lock.json vite.config.ts tsconfig.json; do
  [[ -e "$p" ]] && inputs+=("$p")
done
if [[ -f dist/index.html && -z "$(find "${inputs[@]}" -newer dist/index.html -print -quit)" ]]; then
  exit 0
fi
npm run --silent build
