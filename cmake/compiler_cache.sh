#!/usr/bin/env bash
# The build's compiler launcher: compiles through ccache so that a clone in another folder reuses
# what an earlier one compiled (with CCACHE_BASEDIR at the source root, as scripts/build_env.sh sets).
# Usage: compiler_cache.sh <ccache> <compiler> <arguments>...
#
# Precompiled headers need two things ccache does not do by itself:
# - CMake names the precompiled header behind -Xclang by absolute paths, which ccache leaves as they
#   are, so they would tie every file compiled with the header to its clone. They are written
#   relative to the build folder, where the build runs the compiler.
# - A compiled header holds the absolute paths of its inputs, so it is never taken from the cache:
#   each clone compiles its own. Beside it goes <header>.pch.sum, a checksum of what it is made of
#   (the options, and the text of every header it read, from its dependency file), which ccache
#   hashes in its place for the files compiled with it (pch_external_checksum): equal in every
#   clone that compiles the same header from the same system headers.
set -euo pipefail
ccache=$1
shift
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_PCH_EXTSUM=true

build=$PWD/
args=()
prev=
emits_pch=false
output=
depfile=
for arg in "$@"; do
    if [ "$prev" = -Xclang ] && [[ $arg == "$build"* ]]; then
        arg=${arg#"$build"}
    fi
    case "$prev" in
    -o) output=$arg ;;
    -MF) depfile=$arg ;;
    esac
    [ "$arg" = -emit-pch ] && emits_pch=true
    args+=("$arg")
    prev=$arg
done

if ! $emits_pch; then
    exec "$ccache" "${args[@]}"
fi

"${args[@]}"
[ -n "$output" ] && [ -n "$depfile" ] || { echo "compiler_cache.sh: a precompiled header needs -o and -MF" >&2; exit 1; }
# The dependency file lists the header's inputs after "<output>:", split over lines by backslashes;
# paths in the build folder and the source root (CCACHE_BASEDIR), which every clone has elsewhere,
# are hashed by their place in them, and so are the options.
root=${CCACHE_BASEDIR:-$build}
root=${root%/}/
{
    for arg in "${args[@]}"; do
        printf '%s\n' "${arg//"$root"/}"
    done
    sed -e '1s/^[^:]*://' -e 's/\\$//' "$depfile" | tr -s ' \t' '\n\n' | sed '/^$/d' | while read -r input; do
        rel=${input#"$build"}
        printf '%s\n' "${rel#"$root"}"
        sha256sum <"$input"
    done
} | sha256sum >"$output.sum.new"
mv -f "$output.sum.new" "$output.sum"
