#!/usr/bin/env bash
# Builds Quillon and then starts it ("run") or runs every test ("test").
# Installs the Debian packages it needs when they are missing (run as root,
# or as a user who may use sudo).
set -euo pipefail

mode=${1:-}
case "$mode" in
  run|test) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
build="$here/build"

packages=(cmake ninja-build g++ pkgconf fonts-dejavu-core qt6-base-dev libqt6sql6-sqlite
          libsqlite3-dev libxlsxwriter-dev libcurl4-openssl-dev unzip)
missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ "$mode" = test ]; then
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
  exit $?
fi

home=${QUILLON_HOME:-$HOME/.local/share/Quillon}
if [ ! -e "$home/Config.ini" ] && [ ! -e "$home/Database/Setup.db" ]; then
  "$build/bin/quillon-setup" --folder "$home"
fi
exec "$build/bin/quillon"
