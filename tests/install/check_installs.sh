#!/bin/sh
# The three ways the decoder reaches a system, each checked as a user would
# find it:
#   1. `DESTDIR=... cmake --install` (what a package stages): check_install.sh;
#   2. `cmake --install --prefix DIR` straight onto a system: the MIME type is
#      known at once (a double click on a .kss names the decoder), and the
#      uninstall target takes away every file again;
#   3. with PACKAGE=1 and lintian installed, the Debian package that
#      `cmake --build BUILD --target package` makes, checked by lintian (no
#      error, no warning).
# Usage: tests/install/check_installs.sh CMAKE BUILD SOURCE WORKDIR PACKAGE
set -e
cmake="$1"
build="$2"
source="$3"
work="$4"
package="$5"
id=org.quendar.Decoder

fail() {
    echo "check_installs: FAIL: $*" >&2
    exit 1
}
ok() {
    echo "check_installs: ok: $*"
}

rm -rf "$work"
mkdir -p "$work"

# 1. Staged.
DESTDIR="$work/install-root" "$cmake" --install "$build" --prefix /usr >/dev/null
[ ! -e "$work/install-root/usr/share/mime/mime.cache" ] || fail "a staged install wrote the MIME database"
sh "$source/tests/install/check_install.sh" "$work/install-root" /usr "$source/samples/quendar-2017-06-21.kss"

# 2. Straight onto a prefix, then uninstalled.
prefix="$work/prefix"
env -u DESTDIR "$cmake" --install "$build" --prefix "$prefix" >/dev/null
if command -v update-mime-database >/dev/null 2>&1; then
    [ -f "$prefix/share/mime/application/x-kiss-log.xml" ] \
        || fail "after cmake --install the MIME database of $prefix/share/mime does not know application/x-kiss-log"
    ok "cmake --install --prefix: the MIME database knows application/x-kiss-log"
    if command -v gio >/dev/null 2>&1; then
        printf '\300\000\300' >"$work/pass.kss"
        type=$(XDG_DATA_DIRS="$prefix/share" gio info -a standard::content-type "$work/pass.kss" | sed -n 's/.*content-type: //p')
        [ "$type" = application/x-kiss-log ] || fail "gio takes pass.kss for $type"
        handler=$(PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share" gio mime application/x-kiss-log | head -1)
        case "$handler" in
            *"$id.desktop"*) ok "gio: pass.kss is application/x-kiss-log, opened by $id.desktop" ;;
            *) fail "gio mime application/x-kiss-log: $handler" ;;
        esac
    fi
fi
manifest="$build/install_manifest.txt"
cp "$manifest" "$work/manifest"
env -u DESTDIR "$cmake" --build "$build" --target uninstall >/dev/null
while IFS= read -r file; do
    [ ! -e "$file" ] && [ ! -L "$file" ] || fail "uninstall left $file"
done <"$work/manifest"
[ ! -e "$prefix/share/mime/application/x-kiss-log.xml" ] || fail "after uninstall the MIME database still knows application/x-kiss-log"
ok "uninstall target: the $(wc -l <"$work/manifest") installed files removed, the MIME type gone"

# 3. The Debian package, through lintian.
[ "$package" = 1 ] || exit 0
if ! command -v lintian >/dev/null 2>&1 || ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
    echo "check_installs: lintian or dpkg-shlibdeps not installed: the package is not checked"
    exit 0
fi
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null) \
    || fail "cpack could not make the package"
set -- "$work"/package/quendar-decoder_*.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || fail "expected one quendar-decoder_*.deb in $work/package, found: $*"
deb="$1"
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/share/doc/quendar-decoder/changelog.Debian.gz ./usr/share/doc/quendar-decoder/copyright \
            ./usr/share/man/man1/quendar-decoder.1.gz ./usr/share/man/man1/quendar-decode.1.gz \
            ./usr/share/metainfo/$id.metainfo.xml ./usr/share/applications/$id.desktop; do
    printf '%s\n' "$contents" | grep -q " $file\$" || fail "$deb lacks $file"
done
# Root runs lintian too, here and in CI.
report=$(lintian --allow-root --fail-on error,warning "$deb" 2>&1) || fail "lintian $deb: $report"
case "$report" in
    *"E: "* | *"W: "*) fail "lintian $deb: $report" ;;
esac
ok "lintian $(basename "$deb"): no error, no warning"
[ -z "$report" ] || printf '%s\n' "$report"
