#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the install as the desktop uses it: the
# desktop entry is valid, the prefix's file type database names the song type for .vrn and .klv
# files, the licence texts are there, the installed program starts from there without
# VARNEL_ASSET_DIR and finds its assets, and a second start hands its song to the program already
# running.
# Usage: scripts/install_check.sh <build folder with the program built>
set -euo pipefail
build=$(cd "${1:?usage: install_check.sh <build folder>}" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A sanitized build reports at its end what the system libraries it uses keep for good (the font
# configuration a start reads on a thread of its own, the session bus): not the program's leaks.
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
work=$(mktemp -d /tmp/varnel-install-check.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "install check: $*" >&2
    exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
program="$prefix/bin/varnel"
assets="$prefix/share/varnel-pro/assets"
entry="$prefix/share/applications/varnel-pro.desktop"
[ -x "$program" ] || fail "no program at $program"
for f in "$assets/help/help-terms.md" "$assets/presets/default.vrn" "$assets/examples/amazing_grace.vrn" \
         "$prefix/share/mime/packages/varnel-pro.xml" "$prefix/share/icons/hicolor/scalable/apps/varnel-pro.svg"; do
    [ -f "$f" ] || fail "not installed: $f"
done
# The update check's network module, where the installed program looks for it.
module=$(find "$prefix" -name 'libvarnel_https.so' -path '*/varnel-pro/*' | head -1)
[ -n "$module" ] || fail "the network module is not installed below $prefix"
[ ! -L "$assets/fonts" ] || fail "the fonts are installed as a link: $(readlink "$assets/fonts")"
if ! ls "$assets/fonts/"*.otf >/dev/null 2>&1; then
    fail "no fonts installed in $assets/fonts (run scripts/setup.sh)"
fi
# The licence page's texts: a package's, a font's and a full licence text that a package's names.
for f in qt.txt bravura.txt ibm-plex-sans.txt common/LGPL-3.txt common/LGPL-2.1.txt common/GPL-2.txt; do
    [ -f "$assets/licenses/$f" ] || fail "not installed: $assets/licenses/$f (run scripts/setup.sh)"
done

# The desktop entry.
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
grep -qx "Exec=\"$program\" %F" "$entry" || fail "the entry does not start $program: $(grep '^Exec=' "$entry")"

# The song type and its handler, from the prefix's databases only (no user or system entries).
mkdir -p "$work/files" "$work/empty" "$work/home" "$work/run"
chmod 700 "$work/run"
desktop=(env XDG_DATA_HOME="$work/empty" XDG_DATA_DIRS="$prefix/share" XDG_CONFIG_HOME="$work/empty"
         XDG_CONFIG_DIRS="$work/empty")
for name in song.vrn tune.klv LOUD.VRN; do
    cp "$assets/examples/amazing_grace.vrn" "$work/files/$name"
    type=$("${desktop[@]}" xdg-mime query filetype "$work/files/$name")
    [ "$type" = application/x-varnel-song ] || fail "xdg-mime names $name as '$type'"
done
handler=$("${desktop[@]}" xdg-mime query default application/x-varnel-song)
[ "$handler" = varnel-pro.desktop ] || fail "the song type's handler is '$handler'"

# The installed program, started from elsewhere in a home and runtime folder of its own, offscreen:
# it must find its assets (it would say "[Assets] ..." otherwise) and stay up.
program_env=(env -u VARNEL_ASSET_DIR HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
             XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy)
(cd / && exec "${program_env[@]}" "$program") >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
for _ in $(seq 1 100); do
    ls "$work/run"/varnel-pro-fileopen-* >/dev/null 2>&1 && break
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
done
sleep 2
kill -0 "$first" 2>/dev/null || { cat "$work/first.log" >&2; fail "the installed program ended by itself"; }
if grep -q '^\[Assets\]' "$work/first.log"; then
    cat "$work/first.log" >&2
    fail "the installed program did not find its assets"
fi

# A second start with a song hands it over and ends, as a double click in a file manager does.
second_status=0
(cd / && exec timeout 20 "${program_env[@]}" "$program" "$work/files/song.vrn") >"$work/second.log" 2>&1 ||
    second_status=$?
[ "$second_status" -eq 0 ] || { cat "$work/second.log" >&2; fail "the second start did not end at once ($second_status)"; }
grep -q "handed to the running program: $work/files/song.vrn" "$work/second.log" ||
    { cat "$work/second.log" >&2; fail "the second start did not hand its song over"; }
kill -0 "$first" 2>/dev/null || { cat "$work/first.log" >&2; fail "the running program ended on the handed song"; }

kill -TERM "$first"
wait "$first" 2>/dev/null || true
echo "install check: passed ($prefix)"
