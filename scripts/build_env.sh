# Sourced by the build scripts: the compiler, the compiler cache and the program's own build, in one
# place, so that the run command and CI build the program the same way.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Relative paths in the compiler cache let a fresh clone elsewhere reuse earlier builds.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# clang compiles this code about 1.5 to 2 times as fast as g++ (measured on the sheet's and the test
# programs' batches), which keeps a cold build short; scripts/setup.sh installs it.
varnel_compilers=(-DCMAKE_CXX_COMPILER=clang++-19)

# Builds the editor as the run command starts it: optimised, in batches of files. The batches take the
# files in a shuffled order, unlike the test build's sorted one, so a file that compiles only because a
# batch neighbour's header declares what it uses meets other neighbours here and fails in one of the two.
# Without a precompiled header every batch parses the Qt and standard headers itself (about 4 s of
# processor time each), so this build takes larger batches than the test build. -O2 rather than the
# build type's -O3: the optimiser is most of this build's time, and -O3 costs about a fifth more of it
# for no difference a musician waits on.
varnel_build_program() {
    cmake -S "$root" -B "$root/build/release" -G Ninja "${varnel_compilers[@]}" -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
        -DVARNEL_UNITY_BUILD=ON -DVARNEL_UNITY_ORDER=shuffled -DVARNEL_UNITY_BATCH_SIZE=48 -DVARNEL_TESTS=OFF \
        -DVARNEL_BENCH=OFF >/dev/null
    cmake --build "$root/build/release" --target varnel
}
