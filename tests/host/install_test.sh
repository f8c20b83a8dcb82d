#!/bin/sh
# Installs the build into a temporary prefix, moves the prefix elsewhere (an installed host finds
# its libraries and the plug-in relative to itself), and renders a MIDI file with the installed
# host in a bare environment: every library it loads must come from the prefix, and the plug-in it
# plays and names in its help is the installed one.
# Arguments: cmake, the build folder, a MIDI file.
cmake=$1 build=$2 midi=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/staged" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
host=$prefix/bin/quillotron-host
[ -x "$host" ] || fail "no bin/quillotron-host"
[ -f "$prefix/lib/quillotron/Quillotron.component/Contents/MacOS/Quillotron" ] || fail "no bundle"
[ -f "$prefix/lib/quillotron/Quillotron.component/Contents/Resources/Roboto-Regular.ttf" ] ||
  fail "the bundle has no fonts"

libraries=$(env -i PATH=/usr/bin:/bin ldd "$host") || fail "ldd failed"
echo "$libraries" | grep -q "libquillotron_compat.so => $prefix/" ||
  fail "the compat library does not come from the prefix: $libraries"
echo "$libraries" | grep -q "$build" && fail "the host loads from the build tree: $libraries"

# Its help names the plug-in it plays when none is named: the installed one.
"$host" --help | grep -qxF "the one beside this host: $prefix/lib/quillotron/Quillotron.component" ||
  fail "the help does not name the installed plug-in: $("$host" --help)"
# With the bundle gone, the help still names the one place an installed host looks.
bundle=$prefix/lib/quillotron/Quillotron.component
mv "$bundle" "$work/moved.component"
"$host" --help | grep -qxF "the one beside this host: $bundle (missing)" ||
  fail "the help does not name where the bundle belongs: $("$host" --help)"
"$host" render --help | tr -s ' \n' '  ' | grep -qF "default $bundle (missing)" ||
  fail "render's help does not name where the bundle belongs: $("$host" render --help)"
mv "$work/moved.component" "$bundle"

cd "$work" || exit 1
env -i PATH=/usr/bin:/bin HOME="$work" LSAN_OPTIONS="$LSAN_OPTIONS" \
  "$host" render --midi "$midi" --out "$work/out.wav" --tail 0 >"$work/render.log" 2>&1 ||
  fail "the installed host failed: $(cat "$work/render.log")"
[ -s "$work/out.wav" ] || fail "no output"
head -c 4 "$work/out.wav" | grep -q RIFF || fail "the output is not a WAV file"
echo "PASS"
