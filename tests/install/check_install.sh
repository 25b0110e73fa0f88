#!/bin/sh
# Checks what `DESTDIR=DESTDIR_ROOT cmake --install BUILD --prefix PREFIX` put:
# the programs, the desktop entry, the MIME type, the icons and the manual
# pages, then decodes SAMPLE with the installed batch program.
# Usage: tests/install/check_install.sh DESTDIR_ROOT PREFIX SAMPLE
# Stops at the first fault with a message on standard error and exit 1.
set -e

if [ "$#" -ne 3 ]; then
    echo "usage: $0 DESTDIR_ROOT PREFIX SAMPLE" >&2
    exit 2
fi
root="$1$2"
sample="$3"
id=org.quendar.Decoder
mime=application/x-kiss-log

fail() {
    echo "check_install: FAIL: $*" >&2
    exit 1
}
ok() {
    echo "check_install: ok: $*"
}

[ -d "$root" ] || fail "$root is not a directory"

for program in quendar-decoder quendar-decode; do
    [ -f "$root/bin/$program" ] && [ -x "$root/bin/$program" ] || fail "$root/bin/$program missing or not executable"
done
ok "bin/quendar-decoder, bin/quendar-decode"

desktop="$root/share/applications/$id.desktop"
[ -f "$desktop" ] || fail "$desktop missing"
command -v desktop-file-validate >/dev/null 2>&1 || fail "desktop-file-validate not found (Debian desktop-file-utils)"
# Hints too (one main category, or the menu shows the program twice).
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate $desktop: $report"
case "$report" in
    *error:* | *warning:* | *hint:*) fail "desktop-file-validate $desktop: $report" ;;
esac
# The entry must name what is installed beside it.
grep -qx 'Exec=quendar-decoder %F' "$desktop" || fail "$desktop: Exec is not 'quendar-decoder %F'"
grep -qx "Icon=$id" "$desktop" || fail "$desktop: Icon is not $id"
grep -q "^MimeType=.*$mime;" "$desktop" || fail "$desktop: MimeType lacks $mime"
ok "share/applications/$id.desktop validates"

xml="$root/share/mime/packages/$id.xml"
[ -f "$xml" ] || fail "$xml missing"
if command -v xmllint >/dev/null 2>&1; then
    xmllint --noout "$xml" || fail "$xml is not well-formed XML"
fi
grep -q "<mime-type type=\"$mime\">" "$xml" || fail "$xml does not declare $mime"
grep -q '<glob pattern="\*\.kss"/>' "$xml" || fail "$xml does not give *.kss its type"
ok "share/mime/packages/$id.xml"

svg="$root/share/icons/hicolor/scalable/apps/$id.svg"
[ -s "$svg" ] || fail "$svg missing or empty"
grep -q '<svg' "$svg" || fail "$svg is no SVG"
for size in 16 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || fail "$png missing"
    # The PNG signature, then the width and height of the IHDR chunk.
    signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    set -- $(od -An -tu1 -j16 -N8 "$png")
    width=$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))
    height=$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))
    [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] || fail "$png is ${width}x$height, not ${size}x$size"
done
ok "icons: scalable SVG, PNGs 16 to 256"

metainfo="$root/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "$metainfo missing"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "$metainfo does not launch $id.desktop"
grep -q '<screenshot type="default">' "$metainfo" || fail "$metainfo has no screenshot"
if command -v appstreamcli >/dev/null 2>&1; then
    # No network here: the screenshot's and homepage's addresses are not fetched.
    report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate $metainfo: $report"
    ok "share/metainfo/$id.metainfo.xml validates (appstreamcli validate --no-net)"
else
    ok "share/metainfo/$id.metainfo.xml (appstreamcli not installed: not validated)"
fi

# Gzipped whole, as Debian keeps them, and nothing left uncompressed.
for page in quendar-decoder quendar-decode; do
    man="$root/share/man/man1/$page.1.gz"
    [ -f "$man" ] || fail "$man missing"
    [ ! -e "$root/share/man/man1/$page.1" ] || fail "$root/share/man/man1/$page.1 is not compressed"
    gzip -t "$man" 2>/dev/null || fail "$man is no gzip file"
    gzip -dc "$man" | grep -q '^\.TH ' || fail "$man has no .TH line"
    gzip -dc "$man" | grep -q '^\.SH EXIT STATUS' || fail "$man has no EXIT STATUS section"
done
ok "share/man/man1/quendar-decoder.1.gz, quendar-decode.1.gz"

doc="$root/share/doc/quendar-decoder"
[ -f "$doc/copyright" ] || fail "$doc/copyright missing"
gzip -t "$doc/changelog.Debian.gz" 2>/dev/null || fail "$doc/changelog.Debian.gz missing or no gzip file"
gzip -dc "$doc/changelog.Debian.gz" | head -1 | grep -q '^quendar-decoder ([0-9.]*-[0-9]*) ' \
    || fail "$doc/changelog.Debian.gz does not start with a quendar-decoder (VERSION-RELEASE) entry"
[ -f "$doc/examples/limits.ini" ] || fail "$doc/examples/limits.ini missing"
# The guide the window's Help menu opens.
grep -q '^# QUENDAR Telemetry Decoder: User Guide' "$doc/user-guide.md" 2>/dev/null || fail "$doc/user-guide.md missing"
ok "share/doc/quendar-decoder: copyright, changelog.Debian.gz, examples/limits.ini, user-guide.md"

[ -f "$sample" ] || fail "sample log $sample missing"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
"$root/bin/quendar-decode" "$sample" >"$out" || status=$?
[ "$status" -eq 0 ] || fail "installed quendar-decode $sample exited with $status"
lines=$(wc -l <"$out")
[ "$lines" -gt 0 ] || fail "installed quendar-decode $sample printed nothing"
# Every line one beacon object: slot first, eight values and the port last.
bad=$(grep -cv '^{"slot":[0-9][0-9]*,.*"values":\[[^]]*\],"port":[0-9][0-9]*}$' "$out" || true)
[ "$bad" -eq 0 ] || fail "installed quendar-decode $sample printed $bad lines that are not beacon JSON: $(grep -v '^{"slot":' "$out" | head -1)"
ok "installed quendar-decode printed $lines JSON lines for $sample"
