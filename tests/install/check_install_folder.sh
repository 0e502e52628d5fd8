#!/bin/sh
# check_install_folder.sh <make-install-folder> <scratch folder>: the install folder is made
# 0700 whatever the umask, its missing parents as usual; one that exists keeps its mode.
set -u
make=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failed=0

mode() { stat -c %a "$1"; }
expect() { # what, wanted, got
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: mode $3, expected $2"
        failed=1
    fi
}

for mask in 000 022 077; do
    (umask $mask && "$make" "$work/$mask/share/pennroy") || { echo "FAIL: umask $mask: failed"; failed=1; }
    expect "new folder, umask $mask" 700 "$(mode "$work/$mask/share/pennroy")"
    # The parents are the user's usual folders, made by the umask's rule.
    expect "its parent, umask $mask" "$(printf '%o' $((0777 & ~0$mask)))" "$(mode "$work/$mask/share")"
done

mkdir "$work/old"
chmod 755 "$work/old"
(umask 077 && "$make" "$work/old") || { echo "FAIL: existing folder: failed"; failed=1; }
expect "an existing folder" 755 "$(mode "$work/old")"

touch "$work/file"
if (umask 022 && "$make" "$work/file") 2>/dev/null; then
    echo "FAIL: a file standing at the folder's place went unreported"
    failed=1
fi

[ $failed -eq 0 ] && echo "install folder modes: ok"
exit $failed
