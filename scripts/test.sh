#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test, builds and
# runs the tests of the threads with ThreadSanitizer, checks the install into a temporary prefix, then
# runs each fuzz target on its seeds for a short while.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/setup.sh"
source "$here/build_env.sh"
build="$root/build/test"
# Batches of files, one precompiled header for all of them and line tables only (enough for the
# sanitizers' stack traces) keep a cold build short. The fuzz targets are built here too, on the
# libraries the tests use.
cmake -S "$root" -B "$build" -G Ninja "${varnel_compilers[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DVARNEL_UNITY_BUILD=ON -DVARNEL_SHARED_PCH=ON -DVARNEL_SANITIZE=ON -DVARNEL_FUZZ=ON -DVARNEL_BENCH=OFF \
    -DVARNEL_UPDATE_TEST_MODE=ON >/dev/null
cmake --build "$build"
# Each test program runs once, all its tests in one process; a failure prints the program's output.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L program
# The code that runs off the interface thread, under ThreadSanitizer: one program of the tests that run
# it on several threads, built alone with the libraries it needs. The first report fails it.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja "${varnel_compilers[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DVARNEL_UNITY_BUILD=ON -DVARNEL_SHARED_PCH=ON -DVARNEL_TSAN=ON -DVARNEL_BENCH=OFF -DVARNEL_UPDATE_TEST_MODE=ON >/dev/null
cmake --build "$tsan" --target test_threads
# A test that forks a child to drop the superuser's rights carries on in the child; the sanitizer's own
# lines name the source lines when LLVM's symbolizer is there.
options="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$root/tests/support/tsan.supp"
if symbolizer=$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer); then
    options+=" external_symbolizer_path=$symbolizer"
fi
TSAN_OPTIONS="$options" ctest --test-dir "$tsan" --output-on-failure -L threads
# The program as `cmake --install` puts it on a desktop: entry, song file type, assets, second start.
bash "$root/scripts/install_check.sh" "$build"
bash "$root/scripts/fuzz.sh" "${VARNEL_FUZZ_SECONDS:-30}" "$build"
