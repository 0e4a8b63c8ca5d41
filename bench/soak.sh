#!/bin/bash
# Soak run, on demand: one hour of game time (216,000 drawn frames) of
# scenario 1, stage 1 under the null renderer and virtual time, with random
# key presses (arrows, Z and X) from a seeded generator. It checks that the
# game exits 0 and compares its resident memory near game minute 1 with the
# last sample before the end (goal: within 2 MB). Frames cost alike under the
# null renderer, so the game minute of a sample is taken from its share of
# the run's wall time after loading.
#
#   bench/soak.sh [BUILD_DIR] [SEED]     (defaults: build, 1)
#
# Under a sanitizer build, pass its folder; its reports go to the output.
set -u
build=$(cd "${1:-build}" && pwd)
seed=${2:-1}
frames=216000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/asset" "$work/asset"

# Taps of 2..6 frames every 5..40 frames; keys: Up Down Left Right Z X.
awk -v seed="$seed" -v frames="$frames" 'BEGIN {
    srand(seed); split("200 208 203 205 44 45", keys, " ");
    f = 400;
    while (f < frames - 10) {
        k = keys[int(rand() * 6) + 1]; len = 2 + int(rand() * 5);
        print f, k, "down"; print f + len, k, "up";
        f += len + 5 + int(rand() * 36);
    }
}' > "$work/input.txt"

cd "$work"
start=$(date +%s.%N)
SDL_VIDEODRIVER=offscreen KIT_TIME=virtual KIT_RENDERER=null CM_START=scenario=1,stage=1 \
    KIT_INPUT_SCRIPT="$work/input.txt" KIT_MAX_FRAMES=$frames CM_RUN_REPORT="$work/report.txt" \
    "$build/cobalt-marchers" > "$work/stdout.txt" 2>&1 &
pid=$!
: > "$work/rss.txt"
while kill -0 "$pid" 2> /dev/null; do
    rss=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status 2> /dev/null)
    [ -n "$rss" ] && echo "$(date +%s.%N) $rss" >> "$work/rss.txt"
    sleep 0.2
done
wait "$pid"
code=$?
end=$(date +%s.%N)

echo "exit code: $code"
echo "wall seconds: $(echo "$end - $start" | bc)"
echo "key changes played: $(wc -l < "$work/input.txt")"
echo "run report: $(tr '\n' ' ' < "$work/report.txt" 2> /dev/null)"
# Loading ends where the resident size first stops growing fast; game time is
# spread over the rest. Minute 1 is 1/60 of the way, minute 60 the last sample.
awk -v start="$start" '
    { t[NR] = $1 - start; r[NR] = $2 }
    END {
        if (NR < 10) { print "too few memory samples"; exit 1 }
        load = 1; for (i = 2; i <= NR; i++) if (r[i] - r[i - 1] < 512 && r[i] > r[1] * 2) { load = i; break }
        span = t[NR] - t[load]; m1 = load;
        while (m1 < NR && t[m1] - t[load] < span / 60) m1++;
        printf "rss at game minute 1: %d kB, at minute 60: %d kB, growth: %+d kB (%d samples)\n", r[m1], r[NR], r[NR] - r[m1], NR;
    }' "$work/rss.txt"
grep -E "ERROR: AddressSanitizer|runtime error|LeakSanitizer" "$work/stdout.txt" | head -5
exit "$code"
