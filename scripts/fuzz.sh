#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each of them on its seeds for a while. A crash, a leak, undefined behaviour or a broken
# promise fails the run; the input that showed it is kept under build/fuzz/artifacts/<target>/.
# Usage: scripts/fuzz.sh [seconds per target, default 30]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/build_env.sh"
seconds=${1:-30}
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -G Ninja "${varnel_compilers[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_FUZZ=ON \
    -DVARNEL_SANITIZE=ON -DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF -DVARNEL_UNITY_BUILD=ON >/dev/null
cmake --build "$build" --target fuzz_song_file fuzz_chord
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"

status=0
for target in song_file chord; do
    # The fuzzer adds what it finds to the working corpus; the seeds in the tree stay as they are.
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    cp "$root/fuzz/seeds/$target/"* "$corpus/"
    options=()
    case "$target" in
    song_file) cp "$root"/assets/examples/*.vrn "$root"/assets/presets/*.vrn "$corpus/" ;;
    chord) options+=(-max_len=256) ;;
    esac
    echo "== fuzz_$target for $seconds s"
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "${options[@]}" "$corpus"; then
        echo "fuzz_$target failed: see $artifacts" >&2
        status=1
    fi
done
exit "$status"
