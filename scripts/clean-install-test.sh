#!/usr/bin/env bash
# Installs the package into a fresh Debian 12 root, as on a new machine, and tries it there:
#   scripts/clean-install-test.sh flow_VERSION_ARCH.deb
# Needs root (debootstrap, chroot) and the network to Debian's archive; takes a few minutes.
set -euo pipefail
deb=$(realpath "$1")
[[ -f $deb ]] || { echo "clean-install-test.sh: no package \"$1\"" >&2; exit 2; }
command -v debootstrap >/dev/null || "$(dirname "$0")/install-deps.sh" test

root=$(mktemp -d)
chmod 755 "$root"  # apt and man-db drop to their own users inside it
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.log" 2>&1 ||
  { cat "$root.log" >&2; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
# man-db comes with a standard installation, not with the minimal root.
chroot "$root" env DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c "
  apt-get update -qq
  apt-get install -y -qq man-db >/dev/null
  cd /tmp && apt-get install -y -qq ./$(basename "$deb") >/dev/null
  for program in flow32 flow16; do
    \$program --version
    \$program --video=headless --keys=30:Esc --record=/tmp/\$program.mp4
    [[ -s /tmp/\$program.mp4 ]]
    MANPAGER=cat man 6 \$program | grep -q \"^NAME\"
    [[ -s /usr/share/applications/\$program.desktop ]]
  done
"
echo "$(basename "$deb") installs into a fresh Debian 12 root; both programs and their manual pages work there"
