#!/bin/sh
# Runs orva-cli as root on a throw-away copy of this machine's root: a private mount namespace
# (the caller starts us under `unshare --mount`), an overlay whose changes land on a tmpfs, and
# a chroot into it. Whatever the program does to /, /tmp or /home stays in the overlay.
# usage: throwaway_root.sh SANDBOX CLI PROJECT_ROOT LINES_FILE
# Leaves in SANDBOX/out: replies (orva-cli's JSON lines), data/ (its data root), top-before,
# top-after (the root's listing and /tmp's device:inode, inside the throw-away root).
set -eu
box=$1 cli=$2 project=$3 lines=$4
layer=$box/layer
root=$layer/root
mkdir -p "$layer" "$box/out"
mount -t tmpfs orva-layer "$layer"
mkdir "$layer/upper" "$layer/work" "$root"
mount -t overlay orva-root -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$root"
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
# The program and its shipped files may live on another file system than /.
for folder in "$(dirname "$cli")" "$project"; do
  mkdir -p "$root$folder"
  mount --bind "$folder" "$root$folder"
done
work=/tmp/orva-top-$$

top() { chroot "$root" /bin/sh -c 'ls -a /; stat -c "tmp %d:%i" /tmp'; }
chroot "$root" /bin/sh -c "mkdir -p $work/home/Desktop $work/data && echo isi > $work/home/nota.txt"
cp "$lines" "$root$work/lines"
top > "$box/out/top-before"
chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME="$work/home" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" LANG=C.UTF-8 \
  /bin/sh -c "cd $work/home && timeout 120 '$cli' --json --project-root '$project' --data-root $work/data \
    < $work/lines" > "$box/out/replies"
top > "$box/out/top-after"
# /tmp itself may have been renamed by a faulty build: look for the data wherever it went.
for data in "$root$work/data" "$root"/*/orva-top-$$/data; do
  if [ -d "$data" ]; then cp -r "$data" "$box/out/data"; break; fi
done
