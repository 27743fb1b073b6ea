#!/usr/bin/env bash
# Makes sure the Debian packages that a make target needs are installed.
#   tools/setup.sh build|run|test|deb|bench|fuzz|art|fonts|film
# As root, missing packages are installed with apt-get; otherwise the exact
# sudo line is printed and the script fails, so that nothing half-builds.
set -euo pipefail

# dpkg-dev: dpkg-buildflags gives the release build Debian's hardening flags.
build=(cmake make g++ pkg-config dpkg-dev zlib1g-dev libsdl2-dev libgtest-dev libgmock-dev
       libpng-dev libsndfile1-dev libsoxr-dev libspeexdsp-dev libfreetype-dev libpipewire-0.3-dev libx11-dev libsystemd-dev)
# make deb (also part of make test): CPack's DEB generator runs dpkg-deb, dpkg-shlibdeps (dpkg-dev)
# and file; the package is checked with lintian.
deb=(file lintian)
case "${1:-build}" in
  build|run) pkgs=("${build[@]}") ;;
  # The live tests run a private PipeWire session: the server, its session manager, the PulseAudio
  # front end and its clients (pactl, parecord), and a session bus for them; Xvfb for the message
  # box a second Parlomat shows on an X11 display.
  deb)   pkgs=("${build[@]}" "${deb[@]}") ;;
  test)  pkgs=("${build[@]}" "${deb[@]}" desktop-file-utils appstream clang-format groff-base pipewire pipewire-bin wireplumber pipewire-pulse
               pulseaudio-utils dbus xvfb) ;;
  bench) pkgs=("${build[@]}" libbenchmark-dev libpixman-1-dev libspng-dev libstb-dev sox espeak-ng valgrind rubberband-cli xvfb) ;;
  fuzz)  pkgs=("${build[@]}" clang libclang-rt-14-dev) ;;
  art)   pkgs=(librsvg2-bin) ;;
  fonts) pkgs=("${build[@]}" fonts-dejavu-core) ;;
  # tools/preview/film-drag.sh: a window manager, the pointer moved by xdotool, screenshots.
  film)  pkgs=(xvfb openbox xdotool x11-utils imagemagick python3) ;;
  *) echo "usage: $0 build|run|test|deb|bench|fuzz|art|fonts|film" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
