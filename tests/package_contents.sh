#!/bin/sh
# Run after `make package`, from the source folder: each package holds
# exactly its files; the .deb carries the licence as Debian's copyright file
# and changelog.gz, the Windows zip as LICENSE.txt with CR LF line ends,
# each with the bytes of the source. `lintian -I --pedantic`, where
# installed, must print nothing about either .deb. The last line names each
# package checked.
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

# Every tag, the informational and pedantic ones included. (--allow-root:
# CI runs as root, which lintian would otherwise remark on.)
lintian_found=no
command -v lintian >/dev/null 2>&1 && lintian_found=yes
lint() {
  [ "$lintian_found" = yes ] || return 0
  lintian --allow-root -I --pedantic "$1" > "$scratch/lintian" 2>&1 || true
  if [ -s "$scratch/lintian" ]; then
    cat "$scratch/lintian" >&2
    fail "$1: lintian prints the lines above"
  fi
}
lint "$deb"
checked="$deb, $zip"

# The arm64 .deb, made by `make package` where the cross compiler is
# installed: the same files as the native one, the licence files with the
# same bytes, an AArch64 program, libc6 its one dependency; lintian clean.
if command -v aarch64-linux-gnu-g++ >/dev/null 2>&1; then
  arm64_deb=$(ls build-arm64/kovrel_*_arm64.deb 2>/dev/null || true)
  if [ -z "$arm64_deb" ]; then
    fail "no build-arm64/kovrel_*_arm64.deb"
  else
    dpkg-deb -c "$deb" | awk '{print $1, $6}' > "$scratch/native-files"
    dpkg-deb -c "$arm64_deb" | awk '{print $1, $6}' > "$scratch/arm64-files"
    cmp -s "$scratch/native-files" "$scratch/arm64-files" ||
      fail "$arm64_deb: other files than $deb"
    dpkg-deb -x "$arm64_deb" "$scratch/arm64"
    for f in copyright changelog.gz; do
      cmp -s "$scratch/deb/usr/share/doc/kovrel/$f" \
        "$scratch/arm64/usr/share/doc/kovrel/$f" ||
        fail "$arm64_deb: $f differs from the one in $deb"
    done
    [ "$(dpkg-deb -f "$arm64_deb" Architecture)" = arm64 ] ||
      fail "$arm64_deb: Architecture is not arm64"
    dpkg-deb -f "$arm64_deb" Depends | grep -Eqx 'libc6 \(>= [0-9.]+\)' ||
      fail "$arm64_deb: Depends is not libc6 alone"
    od -An -tx1 -j18 -N2 "$scratch/arm64/usr/bin/kovrel" | grep -q '^ b7 00$' ||
      fail "$arm64_deb: usr/bin/kovrel is not an AArch64 program"
    lint "$arm64_deb"
    checked="$checked, $arm64_deb"
  fi
else
  echo "package_contents: no arm64 .deb checked (no aarch64-linux-gnu-g++)"
fi

if [ "$failed" -eq 0 ]; then
  echo "package_contents: $checked hold their files and the licence"
  if [ "$lintian_found" = yes ]; then
    echo "package_contents: lintian -I --pedantic printed nothing on the .deb files"
  else
    echo "package_contents: lintian not installed (Debian: lintian): the .deb files were not checked with it"
  fi
fi
exit "$failed"
