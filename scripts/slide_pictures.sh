#!/usr/bin/env bash
# Takes the pictures of the compass help's slides 2 to 11 from the program's own window, offscreen,
# and writes them over assets/images/k-help-slide_<n>.png (scripts/slide_pictures/: the steps that
# set up each slide's scene). Run it when the look of the sheet or the song tool bar changes, look at
# the pictures and commit them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/setup.sh"
source "$here/build_env.sh"
varnel_build_program
cmake --build "$root/build/release" --target varnel_slide_pictures
"$root/build/release/varnel_slide_pictures" "$root/assets"
