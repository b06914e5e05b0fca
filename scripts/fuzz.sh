#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each of them on its seeds for a while. A crash, a leak, undefined behaviour or a broken
# promise fails the run; the input that showed it is kept under <build>/artifacts/<target>/.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [build folder]
# Without a build folder the targets are built optimised in build/fuzz (build/fuzz/artifacts/...);
# with one, its targets are run as they are (the test command's, built with -DVARNEL_FUZZ=ON).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/build_env.sh"
seconds=${1:-30}
if [ -n "${2:-}" ]; then
    build=$(cd "$2" && pwd)
else
    build="$root/build/fuzz"
    cmake -S "$root" -B "$build" -G Ninja "${varnel_compilers[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_FUZZ=ON \
        -DVARNEL_SANITIZE=ON -DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF -DVARNEL_UNITY_BUILD=ON >/dev/null
    cmake --build "$build" --target fuzz_song_file fuzz_chord fuzz_musicxml fuzz_bar_edits
fi
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"

# The targets run side by side, each for the whole time: a fuzzer is one process, and the time is what
# bounds the run. Each writes its own log; a failing target's log is printed whole.
run_target() {
    local target=$1 corpus="$build/corpus/$1" artifacts="$build/artifacts/$1"
    mkdir -p "$corpus" "$artifacts"
    # The fuzzer adds what it finds to the working corpus; the seeds in the tree stay as they are.
    cp "$root/fuzz/seeds/$target/"* "$corpus/"
    local options=()
    case "$target" in
    song_file) cp "$root"/assets/examples/*.vrn "$root"/assets/presets/*.vrn "$corpus/" ;;
    chord) options+=(-max_len=256) ;;
    esac
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "${options[@]}" "$corpus" > "$build/logs/$target.log" 2>&1
}

targets=(song_file chord musicxml bar_edits)
mkdir -p "$build/logs"
echo "== fuzzing ${targets[*]} for $seconds s each, side by side"
pids=()
for target in "${targets[@]}"; do
    run_target "$target" &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "$build/logs/$target.log" | tr -d ' ') ok"
    else
        cat "$build/logs/$target.log" >&2
        echo "fuzz_$target failed: see $build/artifacts/$target" >&2
        status=1
    fi
done
exit "$status"
