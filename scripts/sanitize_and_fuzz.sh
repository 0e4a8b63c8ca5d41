#!/usr/bin/env bash
# The second and third parts of the test run: the whole suite built with
# clang under AddressSanitizer and UndefinedBehaviorSanitizer in build-san/,
# then every fuzz target of fuzz/ run for a bounded time from its corpus, and
# last a canary target with a bounds check removed, which must be caught.
# Any sanitizer report, leak, crash, hang or failed test fails the script, and
# so does a canary that survives its time.
#
#   FUZZ_SECONDS   seconds per fuzz target (default 15)
#   FUZZ_ONLY=1    skip the sanitized test suite, only build and fuzz
#   CM_JOBS        parallel jobs of the build and the suite (default: the
#                  build tool's own choice, and nproc for the suite)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build-san
seconds=${FUZZ_SECONDS:-15}
jobs=${CM_JOBS:-}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside the system's graphics, font and sound libraries are theirs.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan_suppressions.txt:print_suppressions=0"

# No debug info beyond line tables, light optimisation and precompiled
# headers: the slowest part of this run is compiling it.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DCM_BUILD_FUZZ=ON -DCMAKE_UNITY_BUILD=ON -DCM_PRECOMPILED_HEADERS=ON >/dev/null
bash scripts/unity_build.sh "$build"

# The suite runs without the leak check: the GL driver is unloaded at exit and
# leaves allocations behind that no frame can attribute. The fuzz targets
# below, which open no window, keep it.
if [ "${FUZZ_ONLY:-0}" != 1 ]; then
  (cd "$build" && ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" ctest --output-on-failure -j "${jobs:-$(nproc)}")
fi

# Each target starts from its checked-in corpus (read only) and writes what
# it finds into a scratch folder; a finding is kept under build-san/findings.
# The targets share nothing, so they run side by side, as many at once as the
# suite runs tests; their verdicts are printed in name order once all are done.
findings="$build/findings"
mkdir -p "$findings"
fuzz_target() {
  local target=$1 name scratch status=0
  name=$(basename "$target" _fuzz)
  scratch=$(mktemp -d)
  "$target" "$scratch" "fuzz/corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$name-" -print_final_stats=1 >"$findings/$name.log" 2>&1 || status=$?
  rm -rf "$scratch"
  echo "$status" >"$findings/$name.status"
}
parallel=${jobs:-$(nproc)}
rm -f "$findings"/*.status
for target in "$build"/fuzz/*_fuzz; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_target "$target" &
done
wait
failed=()
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  log="$findings/$name.log"
  if [ "$(cat "$findings/$name.status" 2>/dev/null || echo missing)" = 0 ]; then
    echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz $name: FINDING (see $log)"
    tail -n 40 "$log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets with findings: ${failed[*]}" >&2
  exit 1
fi

# The canary: the save-image target built over a copy of the save-file reader
# with one bounds check compiled out (CM_FUZZ_CANARY). Run from the same
# corpus with the same bound and options as the targets above, it must be
# caught by the sanitizer within that bound, or the clean runs above would
# prove nothing. Its findings go to their own folder, never to findings/ or
# to the corpus.
canary_name=save_image
canary_dir="$build/canary"
rm -rf "$canary_dir"
mkdir -p "$canary_dir"
scratch=$(mktemp -d)
log="$canary_dir/$canary_name.log"
start=$(date +%s%N)
canary_status=0
# (The outer redirection only quiets the shell's "Aborted" notice.)
{ "$build/fuzz/${canary_name}_fuzz_canary" "$scratch" "fuzz/corpus/$canary_name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$canary_dir/$canary_name-" -print_final_stats=1 >"$log" 2>&1; } 2>/dev/null ||
  canary_status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
rm -rf "$scratch"
if [ "$canary_status" -eq 0 ] || ! compgen -G "$canary_dir/$canary_name-crash-*" >/dev/null ||
   ! grep -q 'ERROR: AddressSanitizer' "$log"; then
  echo "fuzz canary $canary_name: NOT CAUGHT within $seconds s (exit $canary_status, see $log):" \
       "the fuzz run would miss a reader that lost a bounds check" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
echo "fuzz canary $canary_name: caught in ${runs:-?} runs / $((elapsed_ms / 1000)).$(printf '%03d' $((elapsed_ms % 1000))) s" \
     "($(grep -m1 -o 'SUMMARY: AddressSanitizer: [a-z-]*' "$log" | cut -d' ' -f3))"
