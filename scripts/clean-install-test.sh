#!/usr/bin/env bash
# Usage: scripts/clean-install-test.sh [flow_VERSION_ARCH.deb]
# Tries the package as on a new machine, in a fresh Debian 12 root made with debootstrap:
#   scripts/clean-install-test.sh                          # the README's Installing steps there
#   scripts/clean-install-test.sh flow_VERSION_ARCH.deb    # only installs the given package there
# Without a package, the source tree is copied into the root and the commands of the README's
# Installing section run there as written, which builds the package and installs it with apt.
# Then both programs, their manual pages and the package's files are tried in the root; the build
# must not warn.
# Needs root (debootstrap, chroot) and the network to Debian's archive; takes a few minutes.
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
source=$(realpath "$(dirname "$0")/..")
(($(id -u) == 0)) || { echo "clean-install-test.sh: needs root for debootstrap and chroot" >&2; exit 2; }
deb=
if (($# > 0)); then
  deb=$(realpath -m "$1")
  [[ -f $deb ]] || { echo "clean-install-test.sh: no package \"$1\"" >&2; exit 2; }
fi
command -v debootstrap >/dev/null || "$source/scripts/install-deps.sh" test

root=$(mktemp -d)
chmod 755 "$root"  # apt and man-db drop to their own users inside it
cleanup() {
  umount "$root/dev/pts" "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.log" 2>&1 ||
  { cat "$root.log" >&2; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount -t devpts -o newinstance devpts "$root/dev/pts"  # where apt writes its log
# man-db comes with a standard installation, not with the minimal root, and sudo with one that
# has a user.
chroot "$root" env DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c "
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends man-db sudo >/dev/null"

if [[ -n $deb ]]; then
  cp "$deb" "$root/tmp/"
  install="cd /tmp && apt-get install -y -qq ./$(basename "$deb") >/dev/null"
else
  # The tree as it stands, committed or not, without build folders.
  mkdir "$root/root/flow"
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    tar -C "$source" --null -T - -c | tar -C "$root/root/flow" -x
  install=$(awk '/^## Installing/ { section = 1 } block && /^```$/ { exit }
    section && block { print } section && /^```sh$/ { block = 1 }' "$source/README.md")
  [[ -n $install ]] || { echo "clean-install-test.sh: README.md has no Installing commands" >&2; exit 1; }
  echo "The README's Installing steps in the fresh root:"
  echo "$install"
fi
# The build takes six of the machine's cores, as the tests do; apt's question is answered yes.
chroot "$root" env DEBIAN_FRONTEND=noninteractive CMAKE_BUILD_PARALLEL_LEVEL=6 HOME=/root \
  bash -euo pipefail -c "cd /root/flow 2>/dev/null || cd /tmp
$install" < <(yes) 2>&1 | tee "$root/install.log"
# A newcomer's build shows no compiler warning.
if grep ': warning: .*\[-W' "$root/install.log"; then
  echo "clean-install-test.sh: the build warns" >&2
  exit 1
fi

chroot "$root" bash -euo pipefail -c "
  for program in flow32 flow16; do
    \$program --version
    \$program --video=headless --keys=30:Esc --record=/tmp/\$program.mp4
    [[ -s /tmp/\$program.mp4 ]]
    MANPAGER=cat man 6 \$program | grep -q \"^NAME\"
    for file in /usr/share/applications/\$program.desktop \\
      /usr/share/metainfo/example.c_seed_70c562d1.\$program.metainfo.xml \\
      /usr/share/xscreensaver/config/\$program.xml \\
      /usr/share/icons/hicolor/256x256/apps/\$program.png; do
      [[ -s \$file ]] || { echo \"no \$file\"; exit 1; }
    done
  done
"
echo "The package installs into a fresh Debian 12 root; both programs, their manual pages and" \
  "the desktop, software-centre and screensaver files are in place there"
