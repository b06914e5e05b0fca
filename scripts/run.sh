#!/usr/bin/env bash
# Sets up, builds and starts Varnel Pro; arguments go to the program (song files to open).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/setup.sh"
source "$here/build_env.sh"
varnel_build_program
exec "$root/build/release/varnel" "$@"
