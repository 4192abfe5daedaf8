#!/usr/bin/env bash
# build.sh with stand-ins for cmake, ctest, nproc and dpkg-query: "run" builds
# only the program's targets (the mailer only when it exists) and starts
# Quillon; "test" builds everything and runs the tests; the parallel jobs are
# limited by the memory available.
set -euo pipefail

script=${1:?usage: tst_buildsh.sh path/to/build.sh}
# The sanitized run of the suite sets this for everything it starts.
unset QUILLON_SANITIZE
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The jobs build.sh should use for a given core count.
expected_jobs() {
  local cores=$1 mem_kb jobs
  mem_kb=$(awk '/^MemAvailable:/ { print $2; exit }' /proc/meminfo)
  jobs=$(( mem_kb / 1572864 ))
  if [ "$jobs" -gt "$cores" ]; then jobs=$cores; fi
  if [ "$jobs" -lt 1 ]; then jobs=1; fi
  echo "$jobs"
}

# A tree with build.sh and stand-in tools; prints its folder.
make_tree() {
  local tree=$1 cores=$2 postwick=$3
  mkdir -p "$tree/tools" "$tree/home"
  cp "$script" "$tree/build.sh"
  : >"$tree/log"
  cat >"$tree/tools/cmake" <<STUB
#!/usr/bin/env bash
echo "cmake \$*" >>"$tree/log"
if [[ " \$* " == *" --target help "* ]]; then
  echo "[1/1] All primary targets available:"
  echo "quillon: phony"
  echo "quillon-setup: phony"
  echo "tst_frame: phony"
  if [ "$postwick" = yes ]; then echo "postwick: phony"; fi
  exit 0
fi
if [[ " \$* " == *" --build "* ]]; then
  mkdir -p "\$2" "$tree/build/bin"
  for exe in quillon quillon-setup; do
    printf '#!/usr/bin/env bash\necho "%s \$*" >>"%s"\n' "\$exe" "$tree/log" >"$tree/build/bin/\$exe"
    chmod +x "$tree/build/bin/\$exe"
  done
fi
STUB
  printf '#!/usr/bin/env bash\necho "ctest $*" >>"%s"\n' "$tree/log" >"$tree/tools/ctest"
  printf '#!/usr/bin/env bash\necho %s\n' "$cores" >"$tree/tools/nproc"
  printf '#!/usr/bin/env bash\necho "install ok installed"\n' >"$tree/tools/dpkg-query"
  chmod +x "$tree/tools/"*
}

run_tree() {
  local tree=$1 mode=$2
  PATH="$tree/tools:$PATH" QUILLON_HOME="$tree/home" bash "$tree/build.sh" "$mode" >/dev/null 2>&1
}

check_run() {
  local name=$1 cores=$2 postwick=$3 targets=$4
  local tree="$work/$name" before after
  make_tree "$tree" "$cores" "$postwick"
  # The memory available may change while build.sh runs: either reading counts.
  before=$(expected_jobs "$cores")
  run_tree "$tree" run || fail "$name: build.sh run failed"
  after=$(expected_jobs "$cores")
  grep -qx "cmake --build $tree/build -j \($before\|$after\) --target $targets" "$tree/log" \
    || fail "$name: expected the targets '$targets' with -j $before; got: $(grep -- '--build' "$tree/log" | grep -v help)"
  if grep -- '--build' "$tree/log" | grep -v -- '--target' >/dev/null; then
    fail "$name: a build of every target"
  fi
  grep -qx "quillon-setup --folder $tree/home" "$tree/log" || fail "$name: no installation made"
  grep -qx "quillon " "$tree/log" || fail "$name: Quillon not started"
}

check_run "many-cores" 512 no "quillon quillon-setup QNPrint MorPrvw"
check_run "one-core" 1 no "quillon quillon-setup QNPrint MorPrvw"
check_run "with-mailer" 2 yes "quillon quillon-setup QNPrint MorPrvw postwick"

# "test": everything is built, then the tests run, both within the limit.
tree="$work/test-mode"
make_tree "$tree" 512 no
before=$(expected_jobs 512)
run_tree "$tree" test || fail "test-mode: build.sh test failed"
after=$(expected_jobs 512)
grep -qx "cmake --build $tree/build -j \($before\|$after\)" "$tree/log" || fail "test-mode: no full build with -j $before"
grep -qx "ctest --output-on-failure -j \($before\|$after\)" "$tree/log" || fail "test-mode: tests not run with -j $before"
if grep -q '^quillon' "$tree/log"; then fail "test-mode: Quillon started"; fi
grep -q -- "-DQUILLON_SANITIZE=OFF" "$tree/log" || fail "test-mode: not configured without the sanitizers"

# QUILLON_SANITIZE=1: the same test run, sanitized, in a build folder of its own.
tree="$work/sanitize-mode"
make_tree "$tree" 512 no
before=$(expected_jobs 512)
QUILLON_SANITIZE=1 run_tree "$tree" test || fail "sanitize-mode: build.sh test failed"
after=$(expected_jobs 512)
grep -qx "cmake -S $tree -B $tree/build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON" \
  "$tree/log" || fail "sanitize-mode: not configured with the sanitizers in build-sanitize: $(grep -- '-S' "$tree/log")"
grep -qx "cmake --build $tree/build-sanitize -j \($before\|$after\)" "$tree/log" || fail "sanitize-mode: no full build"
grep -qx "ctest --output-on-failure -j \($before\|$after\)" "$tree/log" || fail "sanitize-mode: tests not run"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "PASS: build.sh"
