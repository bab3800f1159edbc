#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need and is
# missing. It never removes a package: when installing what is missing would
# remove one (a package that breaks an installed one, say), it stops before
# anything changes and names what would be removed.
#
# VORN_DEPS_ADMINDIR (for tests): a dpkg admin folder holding a status file
# that stands in for the machine's; the step then only prints apt-get's
# simulation of the install and changes nothing.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
admindir="${VORN_DEPS_ADMINDIR:-}"
dpkg_opts=()
apt_opts=()
if [ -n "$admindir" ]; then
  dpkg_opts=(--admindir="$admindir")
  apt_opts=(-o "Dir::State::status=$admindir/status")
fi

need=()
for pkg in "$@"; do
  status="$(dpkg-query "${dpkg_opts[@]}" -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)"
  [ "$status" = "installed" ] || need+=("$pkg")
done
[ ${#need[@]} -gt 0 ] || exit 0

if [ -z "$admindir" ]; then
  echo "Installing: ${need[*]}"
  $SUDO apt-get update -qq
fi
plan="$(apt-get -s "${apt_opts[@]}" install "${need[@]}")"
removed="$(printf '%s\n' "$plan" | awk '$1 == "Remv" { print $2 }' | sort -u | tr '\n' ' ')"
if [ -n "$removed" ]; then
  echo "deps.sh: installing ${need[*]} would remove these packages: ${removed% }" >&2
  echo "deps.sh: nothing was installed or removed; install what is missing by hand, or ask for less" >&2
  exit 1
fi
if [ -n "$admindir" ]; then
  printf '%s\n' "$plan"
  exit 0
fi
# --no-remove also stops the install should the plan have changed meanwhile.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-remove "${need[@]}"
