#!/usr/bin/env bash
# The dependency step of the test command removes no package. It runs against
# a copy of this machine's dpkg status in which fuse3 and the desktop programs
# that need it are installed (fuse3 breaks fuse), through apt-get's
# simulation, so that nothing on the machine changes.
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Desktop programs that need fuse3.
desktop="fuse3 sshfs ntfs-3g fuse-overlayfs gvfs-fuse xdg-desktop-portal flatpak"
machine_status="$(md5sum /var/lib/dpkg/status)"
# The simulation needs the package lists; fetching them changes no package.
if ! apt-cache show $desktop fusefat >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then apt-get update -qq; else sudo apt-get update -qq; fi
fi

# The machine's packages, less the FUSE packages and those the FAT tests ask for.
mkdir -p "$work/dpkg/updates" "$work/dpkg/info"
awk -v RS= -v ORS='\n\n' '
  $0 !~ /(^|\n)Package: (fuse|fuse3|libfuse3-3|sshfs|fusefat|dosfstools)\n/' /var/lib/dpkg/status > "$work/base.status"
# Then the desktop's FUSE users as installed, with whatever they need (new
# packages, and newer versions of installed ones, which replace their entries).
apt-get -s -o "Dir::State::status=$work/base.status" install $desktop > "$work/desktop.plan"
sed -nE 's/^Inst ([^ ]+) .*\[([a-z0-9]+)\]\)( \[.*\])?$/\1:\2/p' "$work/desktop.plan" > "$work/desktop.packages"
awk -v RS= -v ORS='\n\n' 'NR == FNR { sub(/:.*/, ""); added[$0] = 1; next }
  { match($0, /(^|\n)Package: [^\n]+/); name = substr($0, RSTART, RLENGTH); sub(/.*Package: /, "", name); if (!(name in added)) print }
' RS='\n' "$work/desktop.packages" RS= "$work/base.status" > "$work/dpkg/status"
# Fields of a status entry only: the archive's own (Filename, sums) are refused there.
xargs apt-cache show --no-all-versions < "$work/desktop.packages" |
  awk '/^Package: / { print; print "Status: install ok installed"; next }
       /^(Version|Architecture|Multi-Arch|Pre-Depends|Depends|Provides|Breaks|Conflicts|Replaces|Maintainer|Description): / { print }
       /^$/ { print }' >> "$work/dpkg/status"
status() { dpkg-query --admindir="$work/dpkg" -W -f='${db:Status-Status}' "$1" 2>/dev/null || true; }
for pkg in $desktop; do
  [ "$(status "$pkg")" = installed ] || fail "the simulated desktop lacks $pkg"
done

deps() { VORN_DEPS_ADMINDIR="$work/dpkg" bash "$src/scripts/deps.sh" "$@" > "$work/out" 2>&1; }

# What the test command asks for: installs the FAT tools, removes nothing.
read -r -a packages <<< "$(grep -v '^#' "$src/scripts/test_packages.txt" | tr '\n' ' ')"
if deps "${packages[@]}"; then
  grep -q '^Remv ' "$work/out" && fail "the test command's packages would remove: $(grep '^Remv ' "$work/out" | tr '\n' ' ')"
  # What the FAT tests need is installed, here or on the desktop already.
  for pkg in fusefat dosfstools; do
    grep -q "^Inst $pkg " "$work/out" || [ "$(status "$pkg")" = installed ] || fail "$pkg would not be installed"
  done
  grep -q '^Inst fuse ' "$work/out" && fail "fuse would be installed beside fuse3"
else
  fail "the test command's packages were refused: $(cat "$work/out")"
fi

# A request that would remove packages stops and names them.
if deps fusefat fuse dosfstools; then
  fail "asking for fuse beside fuse3 went through: $(cat "$work/out")"
else
  grep -q 'would remove these packages: .*fuse3' "$work/out" || fail "fuse3 is not named: $(cat "$work/out")"
  grep -q 'would remove these packages: .*sshfs' "$work/out" || fail "sshfs is not named: $(cat "$work/out")"
  grep -q '^Inst \|^Remv ' "$work/out" && fail "a refused request printed a plan: $(cat "$work/out")"
fi

[ "$(md5sum /var/lib/dpkg/status)" = "$machine_status" ] || fail "the machine's package state changed"
[ "$failures" -eq 0 ] || exit 1
echo "the dependency step removes nothing"
