#!/usr/bin/env bash
# Installs what the build and the tests need. Idempotent: when every package is
# already present it does nothing, so a warm machine goes straight to building.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libzip-dev libssl-dev
  libargon2-dev libvips-dev uuid-dev libfmt-dev libspdlog-dev libboost-dev
  libhowardhinnant-date-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libglib2.0-bin
  xvfb xauth dbus dbus-x11 webkit2gtk-driver x11-utils python3
  chromium fonts-noto-cjk fonts-noto-color-emoji
  rclone minisign
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# nodejs/npm may come from outside Debian's packages on some machines
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p")
  done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ -f web/package-lock.json ]]; then
  stamp=web/node_modules/.install-stamp
  if [[ ! -f "$stamp" || web/package-lock.json -nt "$stamp" ]]; then
    (cd web && npm ci --no-audit --no-fund)
    touch "$stamp"
  fi
fi
