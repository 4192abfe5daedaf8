#!/usr/bin/env bash
# Builds Quillon and then starts it ("run") or runs every test ("test").
# With QUILLON_SANITIZE=1 in the environment everything is built under
# AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/.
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
sanitize=OFF
if [ "${QUILLON_SANITIZE:-0}" = 1 ]; then
  build="$here/build-sanitize"
  sanitize=ON
fi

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

# One compiler per core can run the machine out of memory where there is
# little memory per core: at most one job per ~1.5 GiB of available memory,
# never more jobs than cores, and at least one.
build_jobs() {
  local cores mem_kb by_memory jobs
  cores=$(nproc)
  mem_kb=$(awk '/^MemAvailable:/ { print $2; exit }' /proc/meminfo 2>/dev/null || true)
  jobs=$cores
  if [ -n "$mem_kb" ]; then
    by_memory=$(( mem_kb / 1572864 ))
    if [ "$by_memory" -lt "$jobs" ]; then jobs=$by_memory; fi
  fi
  if [ "$jobs" -lt 1 ]; then jobs=1; fi
  echo "$jobs"
}
jobs=$(build_jobs)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=$sanitize >/dev/null

if [ "$mode" = test ]; then
  cmake --build "$build" -j "$jobs"
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
  exit $?
fi

# "run" builds only what the program needs: the two programs and the two
# component libraries, and the mailer once that target exists.
targets=(quillon quillon-setup QNPrint MorPrvw)
known=$(cmake --build "$build" --target help 2>/dev/null || true)
if grep -Eq '^(\.\.\. )?postwick(:|$)' <<<"$known"; then
  targets+=(postwick)
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

home=${QUILLON_HOME:-$HOME/.local/share/Quillon}
if [ ! -e "$home/Config.ini" ] && [ ! -e "$home/Database/Setup.db" ]; then
  "$build/bin/quillon-setup" --folder "$home"
fi
exec "$build/bin/quillon"
