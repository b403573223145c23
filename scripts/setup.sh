#!/usr/bin/env bash
# Installs the Debian packages of the named sets that are missing; safe to run again.
#   scripts/setup.sh [SET...]    (no set: run)
#   run        building and running the editor
#   test       the test suite: X display tools for the end-to-end runs
#   bench      the benchmarks (Google Benchmark, Python for the table)
#   fuzz       clang with libFuzzer and the sanitizer runtimes
#   packaging  the installed files and the Debian package: validators, lintian,
#              help2man for the manual page, the Windows resource compiler
set -euo pipefail

declare -A sets=(
  [run]="build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core fonts-liberation2 pkgconf libhunspell-dev hunspell-en-us"
  [test]="xvfb xauth openbox xdotool x11-utils x11-apps qt6-gtk-platformtheme"
  [bench]="libbenchmark-dev python3"
  [fuzz]="clang llvm libclang-rt-dev"
  [packaging]="dpkg-dev desktop-file-utils appstream lintian help2man binutils-mingw-w64-x86-64"
)

[ $# -gt 0 ] || set -- run
packages=()
for set in "$@"; do
  [ -n "${sets[$set]+x}" ] || { echo "setup.sh: unknown set '$set' (${!sets[*]})" >&2; exit 2; }
  # Every set builds the editor first.
  read -r -a wanted <<<"${sets[run]} ${sets[$set]}"
  packages+=("${wanted[@]}")
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
