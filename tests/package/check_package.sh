#!/bin/sh
# check_package.sh <source folder> <build folder> <scratch folder>: packs the build's
# packaged program into a Debian package, checks what it holds, what it depends on and what
# the desktop's validators and lintian say of it, then runs the program from the package's
# files and checks where it keeps its memos.
set -u
source=$1
build=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

deb=$("$source/tools/pack-deb" "$build" "$work") || { echo "FAIL: no package: $deb"; exit 1; }
echo "package: $(basename "$deb")"

# -- What it holds: exactly these files, the program executable, the rest plain files.
icons=
for size in 16 22 24 32 48 64 128 256; do
    icons="$icons ./usr/share/icons/hicolor/${size}x$size/apps/pennroy.png"
done
expected=$(printf '%s\n' ./usr/bin/pennroy ./usr/share/applications/pennroy.desktop \
    ./usr/share/doc/pennroy/changelog.gz ./usr/share/doc/pennroy/copyright \
    ./usr/share/icons/hicolor/scalable/apps/pennroy.svg \
    ./usr/share/man/man1/pennroy.1.gz \
    ./usr/share/metainfo/io.github.pennroy.Pennroy.metainfo.xml $icons | sort)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1 " " $6 }' | sort -k2)
[ "$(echo "$files" | awk '{ print $2 }')" = "$expected" ] \
    || fail "the package holds other files:$(echo; echo "$files")"
echo "$files" | awk '$2 == "./usr/bin/pennroy" && $1 != "-rwxr-xr-x" { exit 1 }
                     $2 != "./usr/bin/pennroy" && $1 != "-rw-r--r--" { exit 1 }' \
    || fail "modes:$(echo; echo "$files")"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: the package does not unpack"; exit 1; }
program=$root/usr/bin/pennroy

# Each rendered icon is a PNG of its folder's size.
for icon in $icons; do
    size=${icon#./usr/share/icons/hicolor/}
    size=${size%%/*}
    got=$(identify -format '%m %wx%h' "$root/$icon" 2>&1)
    [ "$got" = "PNG $size" ] || fail "$icon: $got"
done

# -- Depends: a package for every library the executable links, nothing for building, and
# what Qt loads while it runs.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g; s/:.*//' | sort -u)
for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v l="$library" '$1 == l && /x86-64|x86_64|AArch64/ { print $NF; exit }')
    [ -n "$path" ] || path=$(ldconfig -p | awk -v l="$library" '$1 == l { print $NF; exit }')
    # dpkg may know the library under its merged /usr name or under the older one.
    resolved=$(readlink -f "$path")
    owner=
    for candidate in "$path" "$resolved" "${resolved#/usr}"; do
        [ -n "$owner" ] || owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)
    done
    [ -n "$owner" ] || { fail "no package owns $library"; continue; }
    echo "$names" | grep -qx "$owner" || fail "$library comes from $owner, which Depends lacks"
done
for needed in qt6-qpa-plugins libqt6svg6 qt6-translations-l10n; do
    echo "$names" | grep -qx "$needed" || fail "Depends lacks $needed"
done
echo "$names" | grep -- '-dev$' && fail "Depends names packages for building"

# -- The desktop's own checks.
entry=$root/usr/share/applications/pennroy.desktop
metainfo=$root/usr/share/metainfo/io.github.pennroy.Pennroy.metainfo.xml
desktop-file-validate "$entry" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The metainfo's launchable is this entry; the entry starts the packaged program by its name
# on the PATH and names the window class X11 gives it (Qt takes the instance from the
# executable's name) and the icon the package installs.
grep -q '<launchable type="desktop-id">pennroy.desktop</launchable>' "$metainfo" \
    || fail "the metainfo does not launch pennroy.desktop"
for line in Exec=pennroy StartupWMClass=pennroy Icon=pennroy; do
    grep -qx "$line" "$entry" || fail "the entry lacks $line"
done
for lang in "" ' xml:lang="ja"'; do
    grep -q "<name$lang>" "$metainfo" || fail "the metainfo lacks a name$lang"
    grep -q "<summary$lang>" "$metainfo" || fail "the metainfo lacks a summary$lang"
done
lintian --fail-on error "$deb" || fail "lintian reports errors"

# -- The packaged program keeps memo/ and list in the user's data folder, made private, and
# writes nothing beside itself. One program runs per data folder.
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
before=$(find "$root" | sort)
start() { # <data home or empty> <log>
    (
        cd "$work" || exit 1
        if [ -n "$1" ]; then export XDG_DATA_HOME=$1; else unset XDG_DATA_HOME; fi
        HOME=$home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
            exec "$program" >"$2" 2>&1
    ) &
    started=$!
}
wait_for() { # <folder>
    tries=0
    while [ ! -d "$1" ] && [ $tries -lt 200 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -d "$1" ]
}
# The guard listens once a socket stands in the runtime folder: the memo folder is made before
# it, by the start-up's reads.
wait_for_guard() {
    tries=0
    while [ -z "$(find "$work/runtime" -maxdepth 1 -type s)" ] && [ $tries -lt 200 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -n "$(find "$work/runtime" -maxdepth 1 -type s)" ]
}
pids=
trap 'kill $pids 2>/dev/null' EXIT
start "" "$work/first.log"
pids="$pids $started"
data=$home/.local/share/pennroy
wait_for "$data/memo" || fail "the program made no memo folder in $data"
[ "$(stat -c %a "$data" 2>/dev/null)" = 700 ] || fail "$data is not private"
[ "$(stat -c %a "$data/memo" 2>/dev/null)" = 700 ] || fail "$data/memo is not private"
[ "$(find "$root" | sort)" = "$before" ] || fail "the program wrote beside itself"
wait_for_guard || fail "the first start set up no guard in its runtime folder"
# A second start for the same data folder hands over and ends.
start "" "$work/second.log"
second=$started
tries=0
while kill -0 "$second" 2>/dev/null && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
if kill -0 "$second" 2>/dev/null; then
    pids="$pids $second"
    fail "a second start for the same data folder kept running"
fi
# Another data folder is another store, with a program of its own.
start "$work/other data" "$work/other.log"
pids="$pids $started"
wait_for "$work/other data/pennroy/memo" || fail "XDG_DATA_HOME was not followed"
sleep 1
kill -0 "$started" 2>/dev/null || fail "the program for another data folder ended: $(cat "$work/other.log")"
[ -e "$home/.local/share/pennroy/list" ] && fail "a list file appeared unasked"

[ $failed -eq 0 ] && echo "package: ok"
exit $failed
