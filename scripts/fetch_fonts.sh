#!/bin/sh
# Fills resources/fonts/ with the nine font files the editor registers by file name, and
# resources/fonts/licenses/ with their licence texts. Run once by hand; the results are committed,
# so a build needs no network.
#
# Needs the Debian packages fonts-roboto-unhinted, fonts-fork-awesome, fonts-dejavu-core and
# fonts-dejavu-extra installed, and npm (the Orbitron and Audiowide TTFs come from the npm registry).
# scripts/packages.txt does not list the first two (nor npm): a build needs only the committed
# fonts. Install them first:
#   apt-get install fonts-roboto-unhinted fonts-fork-awesome npm
# Fonts that cannot be had here are replaced by DejaVu faces of similar character under the names
# the editor asks for; README.md lists them.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/resources/fonts"
licenses="$out/licenses"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

missing=""
for package in fonts-roboto-unhinted fonts-fork-awesome fonts-dejavu-core fonts-dejavu-extra; do
  dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing="$missing $package"
done
command -v npm >/dev/null || missing="$missing npm"
if [ -n "$missing" ]; then
  echo "fetch_fonts: needs$missing (apt-get install$missing)" >&2
  exit 1
fi

mkdir -p "$out" "$licenses"

# The file a Debian package installs under the given name; fails when the package lacks it.
debian_file() {
  path=$(dpkg -L "$1" 2>/dev/null | grep "/$2\$" | head -n 1)
  if [ -z "$path" ] || [ ! -f "$path" ]; then
    echo "fetch_fonts: $1 does not install $2 (is it installed?)" >&2
    exit 1
  fi
  echo "$path"
}

# An npm package unpacked into $work/<name>; its files are searched, not assumed.
npm_unpack() {
  dir="$work/$1"
  mkdir -p "$dir"
  (cd "$work" && npm pack --silent "$2" > "$1.tgz.name")
  tar xzf "$work/$(cat "$work/$1.tgz.name")" -C "$dir"
  echo "$dir/package"
}

copy_debian() {  # package, file installed by it, file name in resources
  # Assigned first: set -e stops the script when debian_file fails, which it would not inside
  # cp's arguments.
  from=$(debian_file "$1" "$2")
  cp "$from" "$out/$3"
}

copy_npm() {  # unpacked package, pattern of the TTF, file name in resources
  ttf=$(find "$1" -name "$2" | head -n 1)
  if [ -z "$ttf" ]; then
    echo "fetch_fonts: no $2 in the npm package" >&2
    exit 1
  fi
  cp "$ttf" "$out/$3"
}

# ---- From Debian ----------------------------------------------------------------------------------
copy_debian fonts-roboto-unhinted Roboto-Regular.ttf Roboto-Regular.ttf
cp /usr/share/doc/fonts-roboto-unhinted/copyright "$licenses/Roboto-Regular.copyright"
cp /usr/share/common-licenses/Apache-2.0 "$licenses/Roboto-Regular.Apache-2.0.txt"
copy_debian fonts-fork-awesome forkawesome-webfont.ttf forkawesome-webfont.ttf
cp /usr/share/doc/fonts-fork-awesome/copyright "$licenses/ForkAwesome.copyright"

# ---- From the npm registry -------------------------------------------------------------------------
orbitron=$(npm_unpack orbitron @expo-google-fonts/orbitron)
copy_npm "$orbitron" '*700Bold*.ttf' Orbitron-Bold.ttf
cp "$orbitron/LICENSE_FONT" "$licenses/Orbitron-Bold.OFL.txt"
audiowide=$(npm_unpack audiowide @expo-google-fonts/audiowide)
copy_npm "$audiowide" '*400Regular*.ttf' Audiowide-Regular.ttf
cp "$audiowide/LICENSE_FONT" "$licenses/Audiowide-Regular.OFL.txt"

# ---- Stand-ins for fonts that cannot be had here ----------------------------------------------------
copy_debian fonts-dejavu-extra DejaVuSansMono-Oblique.ttf unispace.italic.ttf
copy_debian fonts-dejavu-core DejaVuSansMono.ttf unispace.regular.ttf
copy_debian fonts-dejavu-extra DejaVuSans-BoldOblique.ttf Pitviper-Italic.ttf
copy_debian fonts-dejavu-extra DejaVuSans-ExtraLight.ttf LinearoStraight.ttf
copy_debian fonts-dejavu-extra DejaVuSansCondensed.ttf Loce.ttf
cp /usr/share/doc/fonts-dejavu-core/copyright "$licenses/DejaVu.copyright"

echo "fetch_fonts: $(ls "$out"/*.ttf | wc -l) fonts in $out"
