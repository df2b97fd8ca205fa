#!/usr/bin/env bash
# Installs the Debian packages the project needs, and any further packages named as arguments
# (scripts/fuzz.sh asks for clang this way); quiet when all are present.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libicu-dev libgl-dev fonts-dejavu-core)
# The install checks: desktop entry, AppStream data, manual page, and the SVG icon read by Qt.
packages+=(desktop-file-utils appstream man-db libqt6svg6)
# The Windows build and its tests: mingw-w64, GoogleTest's sources, and Wine to run them.
packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64)
packages+=("$@")
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
