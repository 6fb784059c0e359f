#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from a build folder and checks them as a distribution would: their file
# lists, lintian, the desktop entries, the software-centre metadata, the systemd unit, the version,
# licence and maintainer they state, and that the installed programs run and find
# their shipped files.
#   check_packages.sh BUILD_DIR
set -euo pipefail
build=$1
skip=77
if ! grep -q '^CMAKE_INSTALL_PREFIX:PATH=/usr$' "$build/CMakeCache.txt"; then
  echo "SKIP: the build folder is not configured with CMAKE_INSTALL_PREFIX=/usr (scripts/test does that)"
  exit $skip
fi
if grep -q '^RINGSUITE_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
  echo "SKIP: packages are built from the plain build, not the sanitizer build"
  exit $skip
fi
for tool in cpack lintian desktop-file-validate appstreamcli systemd-analyze dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit $skip; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb() { echo "$work/out/${1}_${version}_${arch}.deb"; }

# Each package holds what it must, and nothing of the build or the tests.
declare -A expected=(
  [ringwatch]="./usr/bin/ringwatch ./usr/libexec/ringsuite/ringwatch ./usr/bin/boxsim ./lib/systemd/system/ringwatch.service
    ./lib/udev/rules.d/70-ringsuite-box.rules ./usr/lib/sysusers.d/ringwatch.conf
    ./usr/share/ringsuite/ringwatch/ringwatch.eng ./usr/share/ringsuite/ringwatch/ringwatch.chs
    ./usr/share/ringsuite/ringwatch/tabvio.eng ./usr/share/applications/ringwatch.desktop
    ./usr/share/metainfo/example.orvane.ringwatch.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/ringwatch.svg ./usr/share/man/man1/ringwatch.1.gz
    ./usr/share/man/man1/boxsim.1.gz ./usr/share/doc/ringwatch/copyright ./usr/share/doc/ringwatch/changelog.gz"
  [ringdesk]="./usr/bin/ringdesk ./usr/share/ringsuite/ringdesk/ringdesk.eng
    ./usr/share/ringsuite/ringdesk/ringdesk.chs ./usr/share/ringsuite/ringdesk/Report/TeleLogs.fr3
    ./usr/share/applications/ringdesk.desktop
    ./usr/share/metainfo/example.orvane.ringdesk.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/ringdesk.svg ./usr/share/man/man1/ringdesk.1.gz
    ./usr/share/doc/ringdesk/copyright ./usr/share/doc/ringdesk/changelog.gz"
  [libringshare1]="./usr/lib/$multiarch/libringshare.so.1 ./usr/share/doc/libringshare1/copyright"
  [libringshare-dev]="./usr/include/ringshare.h ./usr/lib/$multiarch/libringshare.so
    ./usr/lib/$multiarch/pkgconfig/ringshare.pc ./usr/share/doc/libringshare-dev/examples/example.c"
)
for package in "${!expected[@]}"; do
  file=$(deb "$package")
  [ -f "$file" ] || { fail "no package $file"; continue; }
  dpkg-deb -c "$file" | awk '{print $6}' >"$work/$package.list"
  for path in ${expected[$package]}; do
    grep -qxF "$path" "$work/$package.list" || fail "$package lacks $path"
  done
  if grep -E 'test|/build/|\.a$' "$work/$package.list"; then
    fail "$package holds files of the build or the tests (above)"
  fi
  mkdir -p "$work/root"
  dpkg-deb -x "$file" "$work/root"
done
grep -qx "./usr/lib/$multiarch/libringshare.so" "$work/libringshare1.list" &&
  fail "libringshare1 holds the development link"

# Dependencies come from the shared libraries the programs link.
dpkg-deb -f "$(deb ringdesk)" Depends | grep -q 'libqt6widgets6' || fail "ringdesk does not depend on Qt Widgets"
dpkg-deb -f "$(deb ringwatch)" Depends | grep -q 'libqt6network6' || fail "ringwatch does not depend on Qt Network"
dpkg-deb -I "$(deb libringshare1)" shlibs | grep -q '^libringshare 1 libringshare1' ||
  fail "libringshare1 has no shlibs file"

# One version, licence and maintainer everywhere: control files, changelog (made from NEWS.md), copyright.
license=$(sed -n 's/^set(RINGSUITE_LICENSE "\(.*\)")$/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$license" ] || fail "no RINGSUITE_LICENSE in CMakeLists.txt"
for package in "${!expected[@]}"; do
  dpkg-deb -f "$(deb "$package")" Maintainer | grep -q '@orvane\.example>$' ||
    fail "$package names the maintainer '$(dpkg-deb -f "$(deb "$package")" Maintainer)'"
done
for doc in "$work"/root/usr/share/doc/*/; do
  grep -qx "License: $license" "$doc/copyright" || fail "$doc/copyright does not state $license"
  grep -Eqi 'all rights (are )?reserved' "$doc/copyright" && fail "$doc/copyright reserves all rights"
  [ ! -f "$doc/changelog.gz" ] || zcat "$doc/changelog.gz" | head -1 | grep -qF "($version)" ||
    fail "$doc/changelog.gz does not start with $version (NEWS.md)"
done

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$work"/out/*.deb || fail "lintian reports errors"

echo "== desktop entries and manual pages"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop entries"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

echo "== software-centre metadata"
# The project's domain sits under a reserved top-level domain the validator does not know.
appstreamcli validate --strict --no-net --override=cid-maybe-not-rdns=pedantic \
  "$work"/root/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
for file in "$work"/root/usr/share/metainfo/*.metainfo.xml; do
  grep -q "<release version=\"$version\"" "$file" || fail "$(basename "$file") has no release $version"
done

echo "== systemd unit"
# verify wants the program where the unit names it: point it at the unpacked one.
sed "s|/usr/bin/ringwatch|$work/root/usr/bin/ringwatch|" "$work/root/lib/systemd/system/ringwatch.service" \
  >"$work/ringwatch.service"
MANPATH="$work/root/usr/share/man" systemd-analyze verify "$work/ringwatch.service" || fail "systemd-analyze verify"

echo "== the unpacked programs"
export LD_LIBRARY_PATH="$work/root/usr/lib/$multiarch"
for program in ringwatch ringdesk boxsim; do
  out=$("$work/root/usr/bin/$program" --version) || fail "$program --version"
  [ "$out" = "$program $version"$'\n'"License $license" ] || fail "$program --version says '$out'"
  "$work/root/usr/bin/$program" --help >/dev/null || fail "$program --help"
done
# The service starts from the unpacked tree and stops cleanly on SIGTERM.
mkdir -p "$work/sys" "$work/run" "$work/app"
chmod 700 "$work/run"
printf "[System]\nUseSocket=0\n" >"$work/sys/ZozoVovoro.ini"  # no port of its own: tests may run beside it
RINGSUITE_SYSDIR="$work/sys" RINGSUITE_RUNDIR="$work/run" RINGSUITE_APPDIR="$work/app" \
  timeout -s TERM 3 "$work/root/usr/bin/ringwatch" --headless >"$work/headless.log" 2>&1 || true
grep -q '^Stopped' "$work/headless.log" || { cat "$work/headless.log"; fail "ringwatch --headless did not run"; }

# The C example builds against the development package alone.
cc -o "$work/example" "$work/root/usr/share/doc/libringshare-dev/examples/example.c" \
  -I"$work/root/usr/include" -L"$work/root/usr/lib/$multiarch" -lringshare -lm || fail "the C example does not build"

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "packages good: $(cd "$work/out" && ls *.deb | tr '\n' ' ')"
