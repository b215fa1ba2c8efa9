#!/usr/bin/env bash
# Makes sure the Debian packages the project needs are installed. As root it installs the
# missing ones with apt-get; otherwise it prints the one apt-get line to run and fails.
# Sourced by run.sh and test.sh.

DORV_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev libvterm-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  hershey-fonts-data kbd console-data
  xvfb xauth xdotool x11-apps
  clang-format python3
  openmpi-bin libopenmpi-dev
  clang
)

dorv_missing_packages() {
  local missing=() p
  for p in "${DORV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

dorv_install_dependencies() {
  local missing
  missing=$(dorv_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Run as root:" >&2
    echo "  apt-get install -y $missing" >&2
    return 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq $missing >/dev/null || {
    echo "apt-get could not install: $missing" >&2
    return 1
  }
}
