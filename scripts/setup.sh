#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Varnel Pro.
# Idempotent: a second run finds everything in place and touches neither apt nor the network.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libfontconfig-dev
    nlohmann-json3-dev libpugixml-dev libzip-dev libjpeg62-turbo-dev
    libfluidsynth-dev fluidsynth timgm6mb-soundfont libsdl2-dev librtmidi-dev
    jackd2 libjack-jackd2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-19 libclang-rt-19-dev lld-19
    libxml2-utils poppler-utils qpdf
    desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl
    nodejs npm xvfb xauth fonts-dejavu-core
    qt6-translations-l10n
)

# One query for all packages: the ones dpkg reports as installed are left out.
declare -A have=()
while read -r name status; do
    [ "$status" = installed ] && have[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    [ -n "${have[$p]:-}" ] && continue
    # npm may come with Node.js itself rather than as Debian's package.
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    # Another install may hold the package manager's lock: wait for it instead of failing.
    apt_opts=(-o DPkg::Lock::Timeout=900 -o Dpkg::Use-Pty=0 -o APT::Color=0)
    echo "setup: reading the package lists"
    "${sudo_cmd[@]}" apt-get "${apt_opts[@]}" update -q
    echo "setup: installing (this takes a few minutes on a fresh machine)"
    # JACK's package asks whether to give its users realtime priority; the tests' server needs none.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${apt_opts[@]}" install -y -q \
        --no-install-recommends "${missing[@]}" | grep --line-buffered -E '^(Get|Setting up|Unpacking|E:)' || true
    # The pipe above hides apt's own exit status: check what is still missing.
    if ! dpkg-query -W -f='${db:Status-Status}\n' "${missing[@]}" 2>/dev/null | grep -qvx installed; then
        echo "setup: packages installed"
    else
        echo "setup: some packages could not be installed: ${missing[*]}" >&2
        exit 1
    fi
fi

# The licence texts of the packages the program uses, as the about dialog's licence page shows them,
# in an ignored asset folder that the install ships: the Debian packages' copyright files, the full
# texts of the common licences these name by their place on a Debian system, and (below) the fonts'
# licence files. Each name lists the package's names across Debian releases; the first one installed
# is taken.
licenses_dir="$root/assets/licenses"
mkdir -p "$licenses_dir/common"
for entry in "qt libqt6core6t64 libqt6core6" "nlohmann-json nlohmann-json3-dev" "fluidsynth libfluidsynth3" \
    "sdl2 libsdl2-2.0-0" "rtmidi librtmidi7 librtmidi6" "pugixml libpugixml1v5 libpugixml-dev" \
    "libzip libzip5 libzip4t64 libzip4" "libjpeg-turbo libjpeg62-turbo" "fontconfig libfontconfig1" \
    "timgm6mb timgm6mb-soundfont"; do
    read -r name candidates <<<"$entry"
    for package in $candidates; do
        source_file="/usr/share/doc/$package/copyright"
        if [ -f "$source_file" ]; then
            cmp -s "$source_file" "$licenses_dir/$name.txt" || cp -f "$source_file" "$licenses_dir/$name.txt"
            break
        fi
    done
done
# A copyright file names a licence's full text by its place, "/usr/share/common-licenses/LGPL-3",
# which other systems lack: the page holds the texts themselves (the program finds the same names).
common_licenses=/usr/share/common-licenses
for name in $(grep -ohE "$common_licenses/[A-Za-z0-9+-]+(\.[0-9]+)*" "$licenses_dir"/*.txt | sort -u); do
    name=${name#"$common_licenses/"}
    [ -f "$common_licenses/$name" ] || { echo "setup: $common_licenses/$name is missing" >&2; continue; }
    cmp -s "$common_licenses/$name" "$licenses_dir/common/$name.txt" || cp -fL "$common_licenses/$name" "$licenses_dir/common/$name.txt"
done

# Fonts come as npm packages: their font files are kept in an ignored folder, their licence files with
# the other licence texts. Each entry: the name of the licence text and the package.
fonts_dir="$root/assets/fonts"
declare -A font_license_name=()
font_packages=()
for entry in "ibm-plex-sans @ibm/plex-sans" "ibm-plex-serif @ibm/plex-serif" "ibm-plex-mono @ibm/plex-mono" \
    "bravura @vexflow-fonts/bravura" "bravura-text @vexflow-fonts/bravuratext" "petaluma @vexflow-fonts/petaluma" \
    "petaluma-script @vexflow-fonts/petalumascript" "sebastian @vexflow-fonts/sebastian" \
    "edwin @vexflow-fonts/edwin"; do
    read -r name package <<<"$entry"
    font_license_name[$package]=$name
    font_packages+=("$package")
done
stamp="$fonts_dir/.installed"
want="${font_packages[*]}"
fetch_fonts=0
{ [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; } || fetch_fonts=1
fetch_licenses=0
for name in "${font_license_name[@]}"; do
    [ -f "$licenses_dir/$name.txt" ] || fetch_licenses=1
done
if [ $fetch_fonts = 1 ] || [ $fetch_licenses = 1 ]; then
    echo "setup: fetching fonts from the npm registry"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --silent "${font_packages[@]}" >/dev/null)
    mkdir -p "$fonts_dir"
    for tgz in "$work"/*.tgz; do
        mkdir -p "$work/x"
        tar -xzf "$tgz" -C "$work/x"
        if [ $fetch_fonts = 1 ]; then
            # Plex ships desktop formats under fonts/complete; the music fonts ship one .otf each.
            find "$work/x" -maxdepth 2 -name '*.otf' -exec cp -f {} "$fonts_dir/" \;
            find "$work/x" -path '*/fonts/complete/woff/*.woff' -exec cp -f {} "$fonts_dir/" \;
        fi
        package=$(node -p "require('$work/x/package/package.json').name")
        license=$(find "$work/x/package" -maxdepth 1 -type f \( -iname 'licen[cs]e*' -o -iname 'ofl*' \) | head -1)
        if [ -n "${font_license_name[$package]:-}" ] && [ -n "$license" ]; then
            install -m 0644 "$license" "$licenses_dir/${font_license_name[$package]}.txt"
        else
            echo "setup: no licence file in $package" >&2
        fi
        rm -rf "$work/x"
    done
    [ $fetch_fonts = 0 ] || echo "$want" > "$stamp"
fi

# Plex comes as WOFF, whose tables the program would unpack at every start: they are unpacked here,
# once, into the TrueType files they were made from.
shopt -s nullglob
woffs=("$fonts_dir"/*.woff)
if [ ${#woffs[@]} -gt 0 ]; then
    echo "setup: unpacking ${#woffs[@]} fonts"
    node "$root/scripts/woff_to_sfnt.js" "${woffs[@]}"
fi
