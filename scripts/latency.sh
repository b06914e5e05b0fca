#!/usr/bin/env bash
# Times what a user waits for, on the built program and from outside it, under a virtual display:
#   start  — from the process start to the first pixels drawn into the main window (and to the last
#            drawing before it goes quiet), over RUNS starts with a fresh home folder each;
#   edit   — on songs of each size in SIZES: a chord cell clicked, then EDITS times the chord editor
#            opened with Return, a chord typed and committed with Return, timed from the committing
#            key press to the last pixel the program draws for it;
#   scroll — on songs of each size in SIZES, with the pointer over the sheet: NOTCHES wheel notches
#            down and as many back up, one at a time, each timed from the notch to the last pixel
#            drawn for it; BURSTS flicks of NOTCHES notches at 60 per second, down and back up,
#            counting the 60 Hz frame slots in which nothing was drawn; the scrollbar's thumb
#            dragged down and back up, NOTCHES moves of DRAG_PX pixels, each timed like a notch.
# The start and edit timers are the X clients of the shared latency tools (LATENCY_TOOLS, built here
# into build/latency); the scroll timer is our own (scripts/latency/scrolltime.c), built alongside.
# Prints the medians, with the smallest and largest figure, per measure; for scrolling also the
# 90th percentile. MEASURES picks the measures (default: "start edit scroll").
#
#   scripts/latency.sh [PROGRAM]      (default: build/release/varnel; scripts/run.sh builds it)
#   MEASURES=scroll SIZES=5000 scripts/latency.sh
#   MEASURES=start RUNS=60 scripts/latency.sh PROGRAM OTHER...
#
# The machine is shared: the program runs pinned to CPUS (taskset) and a figure is the median of many
# runs. Compare two programs in one sitting. Given several programs, the start measure takes them in
# turn, one start each, so that the machine's drift over the sitting falls on all of them alike, and
# prints a median per program; the other measures time the first program.
#
# BUS=session (the default) gives the sitting a D-Bus session bus of its own, as every desktop has;
# BUS=none leaves the program without one, and the D-Bus library then starts a bus of its own
# (dbus-launch) inside the program's start, which no desktop user waits for.
#
# RESET=never (the default) keeps the display server up between starts, as a desktop's server stays up
# while its session's clients are connected. RESET=each lets it reset whenever the last client leaves,
# which is after every start here: the server then forks its keymap compiler, its memory turns
# copy-on-write, and the next program pays some 20–35 ms for the server's faults on every screen page its
# window covers, on top of its own start.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
program=$(realpath "${1:-$root/build/release/varnel}")
programs=("$program")
for other in "${@:2}"; do programs+=("$(realpath "$other")"); done
runs=${RUNS:-21}
edits=${EDITS:-30}
sizes=${SIZES:-500 5000 50000}
measures=${MEASURES:-start edit scroll}
notches=${NOTCHES:-30}
bursts=${BURSTS:-5}
drag_px=${DRAG_PX:-3}
cpus=${CPUS:-2,3}
work="$root/build/latency"
mkdir -p "$work/songs"

for p in "${programs[@]}"; do
    [ -x "$p" ] || { echo "no program at $p (build it with scripts/run.sh)"; exit 1; }
done
tools=${LATENCY_TOOLS:-}
if [ -z "$tools" ]; then
    for t in "$root/../shared/tools/latency" "$root/../../shared/tools/latency"; do
        [ -f "$t/build.sh" ] && { tools=$(cd "$t" && pwd); break; }
    done
fi
[ -n "$tools" ] && [ -f "$tools/build.sh" ] || { echo "set LATENCY_TOOLS to the folder of the latency timers"; exit 1; }
bus=${BUS:-session}
case "$bus" in session | none) ;; *) echo "BUS is session or none"; exit 1 ;; esac
reset=${RESET:-never}
case "$reset" in never) xvfb_reset=(-noreset) ;; each) xvfb_reset=() ;; *) echo "RESET is never or each"; exit 1 ;; esac
needs=(Xvfb xdotool taskset)
[ "$bus" = session ] && needs+=(dbus-daemon)
for need in "${needs[@]}"; do
    command -v "$need" >/dev/null || { echo "needs $need (apt-get install xvfb xdotool dbus)"; exit 1; }
done
if [ ! -x "$work/winstart" ] || [ ! -x "$work/edittime" ]; then
    bash "$tools/build.sh" "$work" >/dev/null
fi
# The scroll timer links the XDamage and XTest libraries by file, as the shared timers do: their
# development packages are not needed.
if [ ! -x "$work/scrolltime" ] || [ "$here/latency/scrolltime.c" -nt "$work/scrolltime" ]; then
    lib=/usr/lib/x86_64-linux-gnu
    cc -O2 -o "$work/scrolltime" "$here/latency/scrolltime.c" -lX11 "$lib/libXdamage.so.1" "$lib/libXtst.so.6"
fi
has() { [[ " $measures " == *" $1 "* ]]; }

# Songs of N bars: two chords, three notes and a verse of lyrics in every bar, four bars a line.
song_of() {
    local n=$1 file="$work/songs/song$1.vrn"
    if [ ! -f "$file" ]; then
        {
            printf '{"formatVersion":1,"song":{"title":"Long song","bars":['
            yes '{"chordBars":[{"startBeat":0.0,"lengthBeats":2.0,"chord":"Am7"},{"startBeat":2.0,"lengthBeats":2.0,"chord":"D7"}],"notes":[{"startBeat":0.0,"lengthBeats":1.0,"pitchMidi":69},{"startBeat":1.0,"lengthBeats":1.0,"pitchMidi":72},{"startBeat":2.0,"lengthBeats":2.0,"pitchMidi":74}],"lyrics":"la la la"}' |
                head -n "$n" | paste -sd, - | tr -d '\n'
            printf ']}}'
        } >"$file"
    fi
    echo "$file"
}

# Median, smallest and largest of the numbers on standard input.
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "no figures"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "median %.1f ms (%.1f to %.1f, %d runs)\n", m, v[1], v[NR], NR }'
}

# Median, 90th percentile (nearest rank) and worst of the numbers on standard input.
spread() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "no figures"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        p = int(0.9 * NR + 0.999999); if (p < 1) p = 1
        printf "median %.1f ms, p90 %.1f, worst %.1f (%d steps)\n", m, v[p], v[NR], NR }'
}

# A fresh home with the first-start questions answered, the start view chosen and the what's-new list seen, and a runtime
# folder of its own, so that no start hands its file to a program of another run.
fresh_home() {
    local home
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -p "$home/.config/Varnel" "$home/run"
    chmod 700 "$home/run"
    printf '[General]\nqv.languagePrompted=true\nqv.tutorialAtStart=false\nqv.askTitleOnNewSong=false\nqv.autoUpdateCheck=false\nqv.whatsNewSeenBuild=9999\nqv.startView=lastUsed\n' \
        >"$home/.config/Varnel/Varnel Pro.conf"
    echo "$home"
}

disp=""
for n in $(seq 150 199); do [ -e "/tmp/.X$n-lock" ] || { disp=":$n"; break; }; done
[ -n "$disp" ] || { echo "no free display number"; exit 1; }
Xvfb "$disp" "${xvfb_reset[@]}" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
app=""
buspid=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    [ -n "$buspid" ] && kill "$buspid" 2>/dev/null || true
    rm -rf "$work"/home.*
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X${disp#:}-lock" ] && break; sleep 0.1; done
sleep 0.5

if [ "$bus" = session ]; then
    businfo=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$businfo")
    buspid=$(sed -n 2p <<<"$businfo")
    export DBUS_SESSION_BUS_ADDRESS
else
    unset DBUS_SESSION_BUS_ADDRESS
fi

echo "program: ${programs[*]}"
echo "display $disp (server reset: $reset), program pinned to CPUs $cpus, D-Bus session bus: $bus"

if has start; then
    starts=()
    for _ in "${programs[@]}"; do starts+=("$(mktemp "$work/starts.XXXXXX")"); done
    for _ in $(seq "$runs"); do
        for k in "${!programs[@]}"; do
            home=$(fresh_home)
            HOME="$home" XDG_RUNTIME_DIR="$home/run" taskset -c "$cpus" "$work/winstart" -d "$disp" -n "Varnel Pro" \
                -q 400 -- "${programs[$k]}" >>"${starts[$k]}" 2>/dev/null || true
            rm -rf "$home"
        done
    done
    for k in "${!programs[@]}"; do
        [ ${#programs[@]} -gt 1 ] && echo "${programs[$k]}:"
        echo "start to first painted window: $(sed -n 's/.*paint_ms=\([0-9.]*\).*/\1/p' "${starts[$k]}" | summary)"
        echo "start to the window gone quiet: $(sed -n 's/.*settle_ms=\([0-9.]*\).*/\1/p' "${starts[$k]}" | summary)"
        rm -f "${starts[$k]}"
    done
fi

# Starts the program on a song in a fresh home and waits until the song is shown and SECONDS more
# (default 5) have passed; false when no window came.
open_song() {
    home=$(fresh_home)
    HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$disp" taskset -c "$cpus" "$program" "$1" >/dev/null 2>&1 &
    app=$!
    if ! DISPLAY="$disp" timeout 60 xdotool search --sync --onlyvisible --name "Varnel Pro" >/dev/null 2>&1; then
        close_song
        return 1
    fi
    sleep "${2:-5}"  # the splash goes and the song is laid out
}

close_song() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
    rm -rf "$home"
}

# The figures of one field (name=value) of the timer's lines, steps that drew nothing left out.
field() { sed -n "s/.* $1=\([-0-9.]*\).*/\1/p" "$2" | grep -v '^-'; }

for n in $sizes; do
    file=$(song_of "$n")
    if has edit; then
        if ! open_song "$file"; then
            echo "$n bars: no window within 60 s"
            continue
        fi
        # The first chord of the first bar, in the window as it opens on this display.
        log=$(mktemp "$work/edits.XXXXXX")
        "$work/edittime" -d "$disp" -n "Varnel Pro" -x 280 -y 264 -N "$edits" >"$log" 2>/dev/null || true
        echo "$n bars, Return to last pixel: $(field last_ms "$log" | summary)"
        echo "$n bars, Return to first pixel: $(field first_ms "$log" | summary)"
        echo "$n bars, area drawn per edit: $(field area_px "$log" | sort -n |
            awk '{ v[NR] = $1 } END { if (NR) printf "median %d px\n", v[int((NR + 1) / 2)]; else print "none" }')"
        rm -f "$log"
        close_song
    fi
    if has scroll; then
        # Also gone: a message shown after the splash for 4 s (here the one on the missing audio
        # device). It lies over the sheet, and while it does a scroll paints the whole view anew.
        if ! open_song "$file" 10; then
            echo "$n bars: no window within 60 s"
            continue
        fi
        # The pointer rests on the sheet, in the middle of the window as it opens on this display;
        # the thumb of the sheet's scrollbar lies at the top of the window's right edge.
        logs="$work/scroll-$n"
        rm -f "$logs".*
        "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 520 -m wheel -N "$notches" >"$logs.wheel" 2>/dev/null || true
        echo "$n bars, wheel notch to last pixel: $(field last_ms "$logs.wheel" | spread)"
        echo "$n bars, wheel notch to first pixel: $(field first_ms "$logs.wheel" | spread)"
        echo "$n bars, notches that drew nothing: $(grep -c 'last_ms=-' "$logs.wheel" || true)"
        for _ in $(seq "$bursts"); do
            "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 520 -m burst -N "$notches" -r 60 >>"$logs.burst" 2>/dev/null || true
        done
        echo "$n bars, flicks of $notches notches at 60 Hz: $(awk -v n="$notches" '/^burst/ {
            for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] + 0 }
            runs++; missed += f["slots_missed"]; if (f["slots_missed"] > worst) worst = f["slots_missed"]
            if (f["longest_gap_ms"] > gap) gap = f["longest_gap_ms"] }
            END { if (!runs) { print "no figures"; exit }
                  printf "%.1f of %d frame slots missed on average (worst %d), longest gap between frames %.1f ms (%d flicks)\n",
                      missed / runs, n, worst, gap, runs }' "$logs.burst")"
        echo "$n bars, flick's last notch to last pixel: $(field last_after_final_notch_ms "$logs.burst" | summary)"
        "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 520 -m drag -N "$notches" -X 1393 -Y 140 -s "$drag_px" \
            >"$logs.drag" 2>/dev/null || true
        echo "$n bars, scrollbar drag by $drag_px px to last pixel: $(field last_ms "$logs.drag" | spread)"
        echo "$n bars, drag moves that drew nothing: $(grep -c 'last_ms=-' "$logs.drag" || true)"
        close_song
    fi
done
