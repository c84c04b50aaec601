#!/usr/bin/env bash
# Fetches and unpacks Debian's source package of the comparison engine (Chipmunk2D) into the
# folder given, for the physics benchmark to build with our own compiler and flags. The source
# entries are this machine's own apt sources turned into deb-src entries, kept with their own
# package lists in a private apt state below the folder: the system's apt setup is not touched.
# Prints the unpacked source folder on the last line; exits non-zero when the source cannot be
# had (the benchmark then falls back to the installed library).
set -euo pipefail

dest=${1:?usage: chipmunk_source.sh <folder>}
package=chipmunk
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

# Already unpacked by an earlier run.
existing=$(find "$dest" -maxdepth 1 -type d -name "${package}-[0-9]*" | sort | tail -n 1)
if [ -n "$existing" ] && [ -f "$existing/include/chipmunk/chipmunk.h" ]; then
  echo "$existing"
  exit 0
fi

command -v apt-get >/dev/null || { echo "chipmunk_source: no apt-get" >&2; exit 1; }
command -v dpkg-source >/dev/null || { echo "chipmunk_source: no dpkg-source (package dpkg-dev)" >&2; exit 1; }

apt_dir=$dest/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

# deb lines and deb822 stanzas of type deb, as deb-src.
out=$apt_dir/sources.list.d/derived.list
: >"$out"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" >>"$out"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # Stanzas are separated by blank lines; "Enabled: no" stanzas stay out.
  awk 'BEGIN { RS = ""; FS = "\n" }
       {
         keep = 0; enabled = 1; text = ""
         for (i = 1; i <= NF; ++i) {
           line = $i
           if (line ~ /^#/) continue
           if (line ~ /^Types:/) { if (line ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1; line = "Types: deb-src" }
           if (line ~ /^Enabled:[[:space:]]*no/) enabled = 0
           text = text line "\n"
         }
         if (keep && enabled) printf "%s\n", text
       }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
if ! grep -q . "$apt_dir"/sources.list.d/*; then
  echo "chipmunk_source: no apt source entries to derive from" >&2
  exit 1
fi

apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list.d/derived.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=$(id -un)"
  -o "Debug::NoLocking=1"
)
apt-get "${apt_options[@]}" -qq update >&2

# The version of the installed development package when there is one.
version=$(dpkg-query -W -f='${Version}' libchipmunk-dev 2>/dev/null || true)
wanted=$package
[ -n "$version" ] && wanted="$package=$version"
(cd "$dest" && apt-get "${apt_options[@]}" -qq source "$wanted" >&2) ||
  (cd "$dest" && apt-get "${apt_options[@]}" -qq source "$package" >&2)

unpacked=$(find "$dest" -maxdepth 1 -type d -name "${package}-[0-9]*" | sort | tail -n 1)
if [ -z "$unpacked" ] || [ ! -f "$unpacked/include/chipmunk/chipmunk.h" ]; then
  echo "chipmunk_source: the source package did not unpack" >&2
  exit 1
fi
echo "$unpacked"
