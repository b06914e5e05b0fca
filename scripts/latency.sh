#!/usr/bin/env bash
# Times what a user waits for, on the built program and from outside it, under a virtual display:
#   start  — from the process start to the first pixels drawn into the main window (and to the last
#            drawing before it goes quiet), over RUNS starts with a fresh home folder each;
#   floor  — the machine's floor: a minimal Qt window (scripts/latency/floor.cpp, built here) that
#            repaints a chord-sized area on a key press, EDITS presses timed like the program's keys;
#            every key figure below is printed beside it as floor + extra;
#   edit   — on songs of each size in SIZES: a chord cell clicked, then EDITS times the chord editor
#            opened with Return, a chord typed and committed with Return, timed from the committing
#            key press to the last pixel the program draws for it;
#   note   — on songs of each size in SIZES, in display mode B and note-edit mode (K) with the compass
#            cursor on the first note: EDITS presses of each note-entry key, each timed from the key
#            press to the last pixel, with the area drawn: the value keys (8, 4), the triplet key (3),
#            the dot (.), "#" (Shift+3), the cursor's arrows, Enter and Backspace at the cursor, the
#            arrows on a selected note and Shift+Enter (a tie) on it; the keys are tapped by our
#            timer (scripts/latency/scrolltime.c, mode keys); each key's run starts KEY_RUN_PAUSE
#            seconds (4) after the one before, once the note name that run flashed has faded and the
#            settings it changed are written;
#   scroll — on songs of each size in SIZES, with the pointer over the sheet: NOTCHES wheel notches
#            down and as many back up, one at a time, each timed from the notch to the last pixel
#            drawn for it; BURSTS flicks of NOTCHES notches at 60 per second, down and back up,
#            counting the 60 Hz frame slots in which nothing was drawn; the scrollbar's thumb
#            dragged down and back up, NOTCHES moves of DRAG_PX pixels, each timed like a notch.
#   sound  — on a 32-bar song, with SDL's disk audio driver writing what the program plays to a file:
#            PRESSES taps of Space, each timed from the key press to the first sample that is not
#            silent landing in the file, and to the moment the driver took the buffer that holds it
#            (the driver's own stdio buffer holds every second buffer back one period), then Space
#            again to stop (scripts/latency/waittime.c);
#   pdf    — on a 32-bar song, over PDF_RUNS starts: the first and the second PDF export of the run,
#            each from the click on the tool bar's PDF button to the save dialog's first drawing, plus
#            from the click on its Save button to the PDF file written and closed (inotify).
#   memory — ten 32-bar songs named on the command line, with SDL's dummy audio driver so that the
#            sound really plays: the process's resident and proportional memory (VmRSS, Pss) 8 s
#            after its window shows, and again after Space and 3 s of playback; over MEMORY_RUNS
#            starts (default 3), each program in turn.
# The start and edit timers are the X clients of the shared latency tools (LATENCY_TOOLS, built here
# into build/latency); the scroll timer is our own (scripts/latency/scrolltime.c), built alongside.
# Prints the medians, with the smallest and largest figure, per measure; for scrolling also the
# 90th percentile. MEASURES picks the measures (default: "start floor edit note scroll sound pdf").
#
#   scripts/latency.sh [PROGRAM]      (default: build/release/varnel; scripts/run.sh builds it)
#   MEASURES="floor note edit memory" SIZES="500 50000" EDITS=40 scripts/latency.sh BEFORE AFTER
#                                     (two builds in one sitting: the floor once, then each measure
#                                     on each program in turn)
#   MEASURES=scroll SIZES=5000 scripts/latency.sh
#   MEASURES=start RUNS=60 scripts/latency.sh PROGRAM OTHER...
#   SETTINGS="qv.zwischenspeicherMinuten=1" MEASURES=note scripts/latency.sh
#                                     (settings lines, blank-separated, added to every home of the
#                                     sitting: here a crash backup every minute while a song is edited)
#
# The machine is shared: the program, the display server and the timers run pinned to CPUS (taskset)
# and a figure is the median of many runs. Compare two programs in one sitting. Given several programs, the start measure takes them in
# turn, one start each, so that the machine's drift over the sitting falls on all of them alike, and
# prints a median per program; so do the pdf and memory measures; the other measures time the first program.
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
measures=${MEASURES:-start floor edit note scroll sound pdf memory}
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
if [ ! -x "$work/winstart" ] || [ ! -x "$work/edittime" ] || [ ! -x "$work/keytime" ]; then
    bash "$tools/build.sh" "$work" >/dev/null
fi
# The scroll timer links the XDamage and XTest libraries by file, as the shared timers do: their
# development packages are not needed.
if [ ! -x "$work/scrolltime" ] || [ "$here/latency/scrolltime.c" -nt "$work/scrolltime" ]; then
    lib=/usr/lib/x86_64-linux-gnu
    cc -O2 -o "$work/scrolltime" "$here/latency/scrolltime.c" -lX11 "$lib/libXdamage.so.1" "$lib/libXtst.so.6"
fi
has() { [[ " $measures " == *" $1 "* ]]; }
if { has sound || has pdf; } && { [ ! -x "$work/waittime" ] || [ "$here/latency/waittime.c" -nt "$work/waittime" ] ||
    [ "$here/latency/find_window.h" -nt "$work/waittime" ]; }; then
    lib=/usr/lib/x86_64-linux-gnu
    cc -O2 -o "$work/waittime" "$here/latency/waittime.c" -lX11 "$lib/libXdamage.so.1" "$lib/libXtst.so.6"
fi
if has floor && { [ ! -x "$work/floor" ] || [ "$here/latency/floor.cpp" -nt "$work/floor" ]; }; then
    # shellcheck disable=SC2046
    c++ -O2 -fPIC -std=c++17 -o "$work/floor" "$here/latency/floor.cpp" $(pkg-config --cflags --libs Qt6Widgets)
fi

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

# Median, smallest and largest of the numbers on standard input, in the unit given (default ms).
summary() {
    sort -g | awk -v unit="${1:-ms}" '{ v[NR] = $1 } END {
        if (NR == 0) { print "no figures"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "median %.1f %s (%.1f to %.1f, %d runs)\n", m, unit, v[1], v[NR], NR }'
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
# folder of its own, so that no start hands its file to a program of another run. Lines given are
# added to its settings.
fresh_home() {
    local home
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -p "$home/.config/Varnel" "$home/run"
    chmod 700 "$home/run"
    printf '[General]\nqv.languagePrompted=true\nqv.tutorialAtStart=false\nqv.askTitleOnNewSong=false\nqv.autoUpdateCheck=false\nqv.whatsNewSeenBuild=9999\nqv.startView=lastUsed\n' \
        >"$home/.config/Varnel/Varnel Pro.conf"
    # shellcheck disable=SC2086
    for line in ${SETTINGS:-} "$@"; do echo "$line" >>"$home/.config/Varnel/Varnel Pro.conf"; done
    echo "$home"
}

disp=""
for n in $(seq 150 199); do [ -e "/tmp/.X$n-lock" ] || { disp=":$n"; break; }; done
[ -n "$disp" ] || { echo "no free display number"; exit 1; }
taskset -c "$cpus" Xvfb "$disp" "${xvfb_reset[@]}" -screen 0 1600x1000x24 >/dev/null 2>&1 &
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
echo "display $disp (server reset: $reset), program, server and timers pinned to CPUs $cpus, D-Bus session bus: $bus"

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

# The median of the figures on standard input, or nothing.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

floor_ms=""
if has floor; then
    # Started as the program is, with a home of its own; timed like the program's keys.
    home=$(fresh_home)
    HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$disp" taskset -c "$cpus" "$work/floor" >/dev/null 2>&1 &
    app=$!
    if DISPLAY="$disp" timeout 30 xdotool search --sync --onlyvisible --name "Latency floor" >/dev/null 2>&1; then
        sleep 1
        log=$(mktemp "$work/floor.XXXXXX")
        taskset -c "$cpus" "$work/keytime" -d "$disp" -n "Latency floor" -K a,b -N "$edits" >"$log" 2>/dev/null || true
        floor_ms=$(sed -n 's/.* last_ms=\([0-9.]*\).*/\1/p' "$log" | median)
        echo "floor, a minimal Qt window's key to last pixel (chord-sized area): $(sed -n 's/.* last_ms=\([0-9.]*\).*/\1/p' "$log" | summary)"
        rm -f "$log"
    else
        echo "floor: no window within 30 s"
    fi
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
    rm -rf "$home"
fi
# " = floor + extra" for a median in ms, once the floor is known.
over_floor() {
    [ -n "$floor_ms" ] && [ -n "$1" ] && awk -v m="$1" -v f="$floor_ms" 'BEGIN { printf " = floor %.2f + %.2f", f, m - f }'
}

# Starts the program on a song in a fresh home (settings lines after the seconds) and waits until the
# song is shown and SECONDS more (default 5) have passed; false when no window came.
open_song() {
    home=$(fresh_home "${@:3}")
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

# The median area of the timer's lines.
area() { field area_px "$1" | sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "median %d px\n", v[int((NR + 1) / 2)]; else print "none" }'; }

# Taps of keys on the open song with our timer (which finds the program's main window among its
# windows of the same name, and taps a key as a hand does): `label` `keys` [keys tapped once before]
# [shift]; with "shift" the keys are tapped with Shift held. Prints the median beside the floor and the
# area drawn.
note_keys() {
    local label=$1 keys=$2 pre=${3:-} log
    log=$(mktemp "$work/keys.XXXXXX")
    [ -n "$pre" ] && taskset -c "$cpus" "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 5 -m keys -K "$pre" \
        -N "$(tr ',' '\n' <<<"$pre" | wc -l)" >/dev/null 2>&1
    # The name of a note selected or changed by the keys before stands over its bar for 3 s and then
    # fades for half a second, a frame at a time; the settings the keys changed are written once they
    # have stood still for a second. Both are let go first, so that no key of this run is timed with
    # them.
    sleep "${KEY_RUN_PAUSE:-4}"
    taskset -c "$cpus" "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 5 -m keys -K "$keys" -N "$edits" \
        -S "$([ "${4:-}" = shift ] && echo 1 || echo 0)" >"$log" 2>/dev/null || true
    local m
    m=$(field last_ms "$log" | median || true)
    echo "$n bars, $label, key to last pixel: $(field last_ms "$log" | summary)$(over_floor "$m"), to first pixel: $(field first_ms "$log" | summary), area drawn: $(area "$log"), presses that drew nothing: $(grep -c 'last_ms=-' "$log" || true)"
    rm -f "$log"
}

for n in $sizes; do
    file=$(song_of "$n")
    for program in "${programs[@]}"; do
        [ ${#programs[@]} -gt 1 ] && { has edit || has note; } && echo "$program:"
        if has edit; then
            if ! open_song "$file"; then
                echo "$n bars: no window within 60 s"
                continue
            fi
            # The first chord of the first bar, in the window as it opens on this display.
            log=$(mktemp "$work/edits.XXXXXX")
            taskset -c "$cpus" "$work/edittime" -d "$disp" -n "Varnel Pro" -x 280 -y 264 -N "$edits" >"$log" 2>/dev/null || true
            m=$(field last_ms "$log" | median || true)
            echo "$n bars, Return to last pixel: $(field last_ms "$log" | summary)$(over_floor "$m")"
            echo "$n bars, Return to first pixel: $(field first_ms "$log" | summary)"
            echo "$n bars, area drawn per edit: $(area "$log")"
            rm -f "$log"
            close_song
        fi
        if has note; then
            # Mode B; the message that note-edit mode shows over the sheet for a few seconds is let go.
            if ! open_song "$file" 5 qv.globalModus=modeB; then
                echo "$n bars: no window within 60 s"
                continue
            fi
            taskset -c "$cpus" "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 5 -m keys -K k -N 1 >/dev/null 2>&1 || true
            sleep 10
            # The compass cursor stands on the first note of the first bar. Each run leaves the
            # cursor, the value and the song as the next one expects them: an even number of presses.
            note_keys "value keys 8 and 4" 8,4
            note_keys "triplet key 3" 3
            # The dot dots the note that ends at the cursor, and the cursor moves to its new end.
            note_keys "dot" period Right,Right
            note_keys "# (accidental)" numbersign "" shift
            note_keys "cursor Right and Left" Right,Left
            note_keys "cursor Up and Down" Up,Down
            note_keys "Enter and Backspace at the cursor" Return,BackSpace
            # Enter selects the note under the cursor.
            note_keys "selected note Up and Down" Up,Down Return
            # The note the runs before leave selected is followed by a rest: the tie is refused, and
            # the hint that says so counts its 2 s down in a thin bar, a few pixels a frame. Its last
            # pixel is the hint's; the key's own answer is its first.
            note_keys "selected note Shift+Enter (tie)" Return "" shift
            close_song
        fi
    done
    program=${programs[0]}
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
        taskset -c "$cpus" "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 520 -m wheel -N "$notches" >"$logs.wheel" 2>/dev/null || true
        echo "$n bars, wheel notch to last pixel: $(field last_ms "$logs.wheel" | spread)"
        echo "$n bars, wheel notch to first pixel: $(field first_ms "$logs.wheel" | spread)"
        echo "$n bars, notches that drew nothing: $(grep -c 'last_ms=-' "$logs.wheel" || true)"
        for _ in $(seq "$bursts"); do
            taskset -c "$cpus" "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 520 -m burst -N "$notches" -r 60 >>"$logs.burst" 2>/dev/null || true
        done
        echo "$n bars, flicks of $notches notches at 60 Hz: $(awk -v n="$notches" '/^burst/ {
            for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] + 0 }
            runs++; missed += f["slots_missed"]; if (f["slots_missed"] > worst) worst = f["slots_missed"]
            if (f["longest_gap_ms"] > gap) gap = f["longest_gap_ms"] }
            END { if (!runs) { print "no figures"; exit }
                  printf "%.1f of %d frame slots missed on average (worst %d), longest gap between frames %.1f ms (%d flicks)\n",
                      missed / runs, n, worst, gap, runs }' "$logs.burst")"
        echo "$n bars, flick's last notch to last pixel: $(field last_after_final_notch_ms "$logs.burst" | summary)"
        taskset -c "$cpus" "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 520 -m drag -N "$notches" -X 1393 -Y 140 -s "$drag_px" \
            >"$logs.drag" 2>/dev/null || true
        echo "$n bars, scrollbar drag by $drag_px px to last pixel: $(field last_ms "$logs.drag" | spread)"
        echo "$n bars, drag moves that drew nothing: $(grep -c 'last_ms=-' "$logs.drag" || true)"
        close_song
    fi
done

if has sound; then
    # The disk driver writes every buffer the program mixes, silence too, as it would reach the device.
    audio="$work/sound.raw"
    rm -f "$audio"
    if SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" open_song "$(song_of 32)" 8; then
        log=$(mktemp "$work/sound.XXXXXX")
        taskset -c "$cpus" "$work/waittime" -d "$disp" -n "Varnel Pro" -m sound -f "$audio" -N "${PRESSES:-30}" \
            >"$log" 2>/dev/null || true
        echo "32 bars, Space to first sound taken by the audio driver: $(field first_sound_ms "$log" | spread)"
        echo "32 bars, Space to first sound in the driver's file: $(field in_file_ms "$log" | spread)"
        rm -f "$log"
        close_song
    else
        echo "sound: no window within 60 s"
    fi
    rm -f "$audio"
fi

# Resident and proportional memory of a process, in MB with one decimal: "rss pss".
memory_of() {
    awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { printf "%.1f %.1f", r / 1024, p / 1024 }' "/proc/$1/smaps_rollup"
}

if has memory; then
    songs=()
    for k in $(seq 10); do
        copy="$work/songs/memory$k.vrn"
        [ -f "$copy" ] || sed "s/\"Long song\"/\"Song $k\"/" "$(song_of 32)" >"$copy"
        songs+=("$copy")
    done
    logs=()
    for _ in "${programs[@]}"; do logs+=("$(mktemp "$work/memory.XXXXXX")"); done
    for _ in $(seq "${MEMORY_RUNS:-3}"); do
        for k in "${!programs[@]}"; do
            home=$(fresh_home)
            HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$disp" SDL_AUDIODRIVER=dummy taskset -c "$cpus" \
                "${programs[$k]}" "${songs[@]}" >/dev/null 2>&1 &
            app=$!
            if DISPLAY="$disp" timeout 60 xdotool search --sync --onlyvisible --name "Varnel Pro" >/dev/null 2>&1; then
                sleep 8
                idle=$(memory_of "$app")
                taskset -c "$cpus" "$work/scrolltime" -d "$disp" -n "Varnel Pro" -x 700 -y 5 -m keys -K space -N 1 \
                    >/dev/null 2>&1 || true
                sleep 3
                echo "$idle $(memory_of "$app")" >>"${logs[$k]}"
            fi
            close_song
        done
    done
    for k in "${!programs[@]}"; do
        [ ${#programs[@]} -gt 1 ] && echo "${programs[$k]}:"
        echo "ten 32-bar songs, 8 s after the window, resident: $(awk '{ print $1 }' "${logs[$k]}" | summary MB)"
        echo "ten 32-bar songs, 8 s after the window, proportional: $(awk '{ print $2 }' "${logs[$k]}" | summary MB)"
        echo "ten 32-bar songs, after 3 s of playback, resident: $(awk '{ print $3 }' "${logs[$k]}" | summary MB)"
        echo "ten 32-bar songs, after 3 s of playback, proportional: $(awk '{ print $4 }' "${logs[$k]}" | summary MB)"
        rm -f "${logs[$k]}"
    done
fi

if has pdf; then
    # The save dialog opens in the project folder's export folder for the song, where the file is
    # watched for. The tool bar's PDF button, in the window as it opens on this display. Given several
    # programs, each run starts them in turn, as the start measure does.
    logs=()
    for _ in "${programs[@]}"; do logs+=("$(mktemp "$work/pdf.XXXXXX")"); done
    for _ in $(seq "${PDF_RUNS:-30}"); do
        for k in "${!programs[@]}"; do
            program=${programs[$k]}
            projects=$(mktemp -d "$work/projects.XXXXXX")
            mkdir -p "$projects/Export/song32"
            if open_song "$(song_of 32)" 8 "qv.projectFolderPath=$projects"; then
                taskset -c "$cpus" "$work/waittime" -d "$disp" -n "Varnel Pro" -m pdf -o "$projects/Export/song32" \
                    -x "${PDF_X:-1258}" -y "${PDF_Y:-56}" -N 2 >>"${logs[$k]}" 2>/dev/null || true
                close_song
            fi
            rm -rf "$projects"
        done
    done
    program=${programs[0]}
    for k in "${!programs[@]}"; do
        [ ${#programs[@]} -gt 1 ] && echo "${programs[$k]}:"
        for i in 0 1; do
            which=$([ "$i" = 0 ] && echo first || echo second)
            echo "32 bars, $which PDF export of a run, click to dialog + Save to file: $(grep "^pdf $i " "${logs[$k]}" | field wait_ms /dev/stdin | summary)"
            echo "32 bars, $which PDF export, click to the save dialog: $(grep "^pdf $i " "${logs[$k]}" | field click_to_dialog_ms /dev/stdin | summary)"
            echo "32 bars, $which PDF export, Save to the file written: $(grep "^pdf $i " "${logs[$k]}" | field save_to_file_ms /dev/stdin | summary)"
        done
        rm -f "${logs[$k]}"
    done
fi
