#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs each of them; arguments go to every benchmark
# (for example --benchmark_filter=PageState).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/setup.sh"
source "$here/build_env.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja "${varnel_compilers[@]}" -DCMAKE_BUILD_TYPE=Release -DVARNEL_UNITY_BUILD=ON \
    -DVARNEL_UNITY_ORDER=shuffled -DVARNEL_TESTS=OFF >/dev/null
cmake --build "$build"
for b in "$build"/bench_*; do
    [ -x "$b" ] && "$b" "$@"
done
