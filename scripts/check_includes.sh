#!/usr/bin/env bash
# Compiles source files one by one, syntax only, as a plain (unbatched) build would: a file that uses a
# name only a batch neighbour's header declares fails here. With no arguments it checks the .cpp files
# that differ from main (committed or not); with arguments, the given files.
#   bash scripts/check_includes.sh                 # files changed against main
#   bash scripts/check_includes.sh src/sheet/x.cpp # these files
#   bash scripts/check_includes.sh --all           # every source file (slow: minutes)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/build_env.sh"
cd "$root"
build="$root/build/include-check"
# Configure only: the compile commands are all this needs. Tests and benchmarks are sources too.
cmake -S "$root" -B "$build" -G Ninja "${varnel_compilers[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
    -DVARNEL_TESTS=ON -DVARNEL_BENCH=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null

files=()
if [ "${1:-}" = "--all" ]; then
    mapfile -t files < <(git ls-files 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp')
elif [ $# -gt 0 ]; then
    files=("$@")
else
    base=$(git merge-base HEAD main 2>/dev/null || echo HEAD)
    mapfile -t files < <({ git diff --name-only --diff-filter=d "$base" -- '*.cpp'; git ls-files --others --exclude-standard -- '*.cpp'; } \
        | sort -u | grep -E '^(src|tests|bench)/' || true)
fi
# A changed header is checked through every file that includes it only by a full run (--all).
[ ${#files[@]} -gt 0 ] || { echo "check_includes: no changed .cpp files"; exit 0; }

python3 - "$build/compile_commands.json" "$root" "${files[@]}" > "$build/check.sh" <<'EOF'
import json, os, shlex, sys
commands, root, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
wanted = {os.path.realpath(os.path.join(root, f)) for f in wanted}
for entry in json.load(open(commands)):
    path = os.path.realpath(entry['file'])
    if path not in wanted:
        continue
    wanted.discard(path)
    args = shlex.split(entry['command'])
    # From the compiler on: the cache launcher in front is of no use to a syntax check.
    start = next(i for i, a in enumerate(args) if os.path.basename(a).startswith(('c++', 'g++', 'clang++')))
    args = args[start:]
    out = args.index('-o')
    del args[out:out + 2]
    args = [a for a in args if a != '-c'] + ['-fsyntax-only']
    print('cd %s && %s' % (shlex.quote(entry['directory']), ' '.join(shlex.quote(a) for a in args)))
for missing in sorted(wanted):
    print('echo "check_includes: %s is in no target" >&2; exit 1' % missing)
EOF
echo "check_includes: ${#files[@]} file(s)"
jobs=${CHECK_INCLUDES_JOBS:-$(nproc)}
if xargs -P "$jobs" -d '\n' -I{} bash -c '{}' < "$build/check.sh"; then
    echo "check_includes: every file compiles on its own"
else
    echo "check_includes: a file above does not compile on its own: include what it uses" >&2
    exit 1
fi
