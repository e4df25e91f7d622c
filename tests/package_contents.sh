#!/bin/sh
# Run after `make package`, from the source folder: each package holds
# exactly its files; the .deb carries the licence as Debian's copyright file
# and changelog.gz, the Windows zip as LICENSE.txt with CR LF line ends,
# each with the bytes of the source. Lintian, where installed, must report
# no error or warning.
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

# $1: the package, $2: the files it must hold, one a line, in C order;
# standard input: the files it holds.
expect_files() {
  LC_ALL=C sort > "$scratch/files"
  printf '%s\n' "$2" > "$scratch/expected"
  if ! cmp -s "$scratch/expected" "$scratch/files"; then
    diff "$scratch/expected" "$scratch/files" >&2 || true
    fail "$1 does not hold exactly its files (above: < expected, > found)"
  fi
}

# Directories aside, whose entries dpkg-deb lists too. (A list goes through
# a file: the last command of a pipeline runs in a subshell, where fail
# would not reach $failed.)
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' > "$scratch/deb-files"
expect_files "$deb" "./usr/bin/kovrel
./usr/share/doc/kovrel/changelog.gz
./usr/share/doc/kovrel/copyright
./usr/share/man/man1/kovrel.1.gz" < "$scratch/deb-files"
name=$(basename "$zip" .zip)
cmake -E tar tf "$zip" > "$scratch/zip-files"
expect_files "$zip" "$name/LICENSE.txt
$name/kovrel.exe
$name/kovrel.txt" < "$scratch/zip-files"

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

[ "$failed" -eq 0 ] && echo "package_contents: $deb and $zip hold their files and the licence"
exit "$failed"
