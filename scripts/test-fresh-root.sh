#!/usr/bin/env bash
# Runs the README's test command on a fresh Debian 12 machine: a minbase root
# made by debootstrap for this run, with this machine's apt sources, the
# committed tree cloned into /root/vitrelle, and the command run there as
# root. The root is booted like a machine, not entered like a chroot: its own
# pid, mount, ipc, uts and network namespaces, / a mount point of its own
# (pivot_root), its own /proc, /sys, /dev/pts and /dev/shm, the host's device
# nodes, and a user-mode network (slirp4netns) through which apt reaches the
# archive, so that nothing of the host's (its packages, processes or abstract
# X sockets) is seen from inside. The root, its mounts and its processes are
# gone afterwards, also when the run fails or is interrupted.
#
# Usage: scripts/test-fresh-root.sh [--saver | COMMAND]
#   --saver  the README's command that builds and runs the saver instead
#   COMMAND  what to run in the project folder instead (for trying the stage
#            itself)
# Environment: VITRELLE_FRESH_ROOT_DIR  where the root is made (/var/tmp)
#              VITRELLE_FRESH_ROOT_LIMIT  seconds before the run is ended (4800)
# Needs root. Installs debootstrap and slirp4netns on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

# readme_command INTRODUCTION: a README command, word for word: the first
# indented line after the line that starts with INTRODUCTION.
readme_command() {
  awk -v intro="$1" 'index($0, intro) == 1 { found = 1; next }
       found && /^    [^ ]/ { sub(/^    /, ""); print; exit }' README.md
}
case "${1:-}" in
  "") command=$(readme_command "Install what is needed, build and run every test") ;;
  --saver) command=$(readme_command "Install what is needed, build and run the saver") ;;
  *) command=$1 ;;
esac
if [ -z "$command" ]; then
  echo "fresh-root: no such command found in README.md" >&2
  exit 1
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-root: needs root (namespaces, mounts, debootstrap)" >&2
  exit 1
fi
bash scripts/install-packages.sh debootstrap slirp4netns git iproute2 util-linux

# The mirror the machine's own sources name for bookworm.
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk '$2 == "bookworm" { print $1; exit }')
if [ -z "$mirror" ]; then
  echo "fresh-root: this machine's apt sources name no bookworm archive" >&2
  exit 1
fi

# The root grows to about 5 GB (the packages, the builds, Wine's prefix).
parent=${VITRELLE_FRESH_ROOT_DIR:-/var/tmp}
free_kb=$(df -P -k "$parent" | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -lt $((6 * 1024 * 1024)) ]; then
  echo "fresh-root: $parent has $((${free_kb:-0} / 1024)) MB free; the root needs about 6 GB (VITRELLE_FRESH_ROOT_DIR chooses another folder)" >&2
  exit 1
fi

started=$SECONDS
work=$(mktemp -d "$parent/vitrelle-fresh-root.XXXXXX")
root=$work/root
netns=$work/netns
slirp=
runner=

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # Ending the runner ends the root's first process, and with it every
  # process of its pid namespace; its mounts go with its mount namespace.
  if [ -n "$runner" ]; then
    kill -TERM "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
  fi
  if [ -n "$slirp" ]; then
    kill -TERM "$slirp" 2>/dev/null || true
    wait "$slirp" 2>/dev/null || true
  fi
  umount "$netns" 2>/dev/null || true
  rm -rf --one-file-system "$work"
  echo "fresh-root: status $status after $((SECONDS - started)) s; $work removed" >&2
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "fresh-root: debootstrap --variant=minbase bookworm from $mirror" >&2
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 20 "$work/debootstrap.log" >&2
  echo "fresh-root: debootstrap failed" >&2
  exit 1
fi

# This machine's apt sources (updates and security with them), and any
# keyring they name that the fresh root lacks.
rm -f "$root/etc/apt/sources.list"
shopt -s nullglob
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && cp "$f" "$root$f"
done
shopt -u nullglob
{ cat "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/* 2>/dev/null || true; } |
  { grep -oE '(signed-by=|Signed-By:[[:space:]]*)/[^] ]+' || true; } |
  sed -E 's/^(signed-by=|Signed-By:[[:space:]]*)//' | sort -u |
  while read -r keyring; do
    if [ -f "$keyring" ] && [ ! -e "$root$keyring" ]; then
      mkdir -p "$root$(dirname "$keyring")"
      cp "$keyring" "$root$keyring"
    fi
  done

echo "nameserver 10.0.2.3" >"$root/etc/resolv.conf"
echo vitrelle-fresh >"$root/etc/hostname"
printf '127.0.0.1\tlocalhost\n127.0.1.1\tvitrelle-fresh\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"

# What is committed, not the working tree.
clone=$root/root/vitrelle
git clone --quiet --no-local "$repo" "$clone"
head=$(git rev-parse HEAD)
if [ "$(git -C "$clone" rev-parse HEAD)" != "$head" ]; then
  # A detached HEAD that no branch holds.
  git -C "$clone" fetch --quiet "$repo" HEAD
  git -C "$clone" checkout --quiet --detach FETCH_HEAD
fi
git -C "$clone" remote remove origin
echo "fresh-root: cloned $(git log -1 --format='%h %s' | cut -c1-72)" >&2

# The network namespace, bound to a file so that slirp4netns can join it
# before the root's processes do.
touch "$netns"
unshare --net="$netns" true
slirp4netns --configure --mtu=65520 --disable-host-loopback --netns-type=path "$netns" tap0 \
  >"$work/slirp4netns.log" 2>&1 &
slirp=$!
for _ in $(seq 100); do
  nsenter --net="$netns" ip route show default | grep -q . && break
  sleep 0.1
done
if ! nsenter --net="$netns" ip route show default | grep -q .; then
  cat "$work/slirp4netns.log" >&2
  echo "fresh-root: the user-mode network did not come up" >&2
  exit 1
fi
nsenter --net="$netns" ip link set lo up

# The root's first process: mounts what a booted machine has, turns the root
# into / and runs the command as root in a clean login environment. It reads
# nothing from the host once / has moved, and reaps the orphans it inherits.
boot='
set -euo pipefail
root=$1 command=$2
# As the first process of its pid namespace it gets only the signals it
# catches: an ending run takes every process of the root with it.
trap "kill -KILL -1 2>/dev/null; exit 143" TERM INT HUP
hostname vitrelle-fresh
mount --make-rprivate /
mount --bind "$root" "$root"
mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
mount -t sysfs -o nosuid,nodev,noexec sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs "$root/dev/shm"
mount -t mqueue mqueue "$root/dev/mqueue" 2>/dev/null || true
cd "$root"
pivot_root . mnt
cd /
umount -l /mnt
env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM="${TERM:-dumb}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "cd /root/vitrelle && $command" &
wait $!
'

echo "fresh-root: running \"$command\" in /root/vitrelle" >&2
timeout --kill-after=30 "${VITRELLE_FRESH_ROOT_LIMIT:-4800}" \
  nsenter --net="$netns" \
  unshare --pid --fork --kill-child --mount --ipc --uts --propagation private \
  bash -c "$boot" boot "$root" "$command" &
runner=$!
status=0
wait "$runner" || status=$?
runner=
if [ "$status" -eq 124 ]; then
  echo "fresh-root: \"$command\" did not end within ${VITRELLE_FRESH_ROOT_LIMIT:-4800} s" >&2
fi
exit "$status"
