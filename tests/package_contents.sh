#!/bin/sh
# Run after `make package`, from the source folder: the .deb carries the
# licence as Debian's copyright file and changelog.gz, the Windows zip as
# LICENSE.txt with CR LF line ends, each with the bytes of the source.
# Lintian, where installed, must report no error or warning.
set -eu
deb=$(ls build/kovrel_*.deb)
zip=$(ls build-windows/kovrel-*-win32.zip)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "package_contents: $*" >&2
  failed=1
}

dpkg-deb -x "$deb" "$scratch/deb"
cmp -s doc/copyright "$scratch/deb/usr/share/doc/kovrel/copyright" ||
  fail "$deb: copyright differs from doc/copyright"
gzip -dc "$scratch/deb/usr/share/doc/kovrel/changelog.gz" > "$scratch/changelog"
cmp -s doc/changelog "$scratch/changelog" ||
  fail "$deb: changelog.gz differs from doc/changelog"

(cd "$scratch" && cmake -E tar xf "$OLDPWD/$zip")
sed 's/$/\r/' LICENSE > "$scratch/LICENSE.txt"
cmp -s "$scratch/LICENSE.txt" "$scratch"/kovrel-*-win32/LICENSE.txt ||
  fail "$zip: LICENSE.txt is not LICENSE with CR LF line ends"

if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" > "$scratch/lintian" 2>&1 || true
  if grep -E '^[EW]: ' "$scratch/lintian" >&2; then
    fail "$deb: lintian reports the lines above"
  fi
fi

[ "$failed" -eq 0 ] && echo "package_contents: $deb and $zip hold the licence files"
exit "$failed"
