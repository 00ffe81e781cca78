#!/usr/bin/env bash
# Builds the Debian package with CPack, unpacks it into a scratch root and checks what a user's
# machine would get: the exact file list, the metadata, the dependencies, and that the programs
# and desktop files inside are the ones the desktop finds and runs.
#   check-deb.sh <build folder> <scratch folder>
set -euo pipefail
build=$1
scratch=$2
id=com.kavro.Quarnel

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack did not build the package"; }
debs=("$scratch"/out/quarnel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one quarnel_*.deb, got: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Metadata.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quarnel ] || fail "Package is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+-1$ ]] || fail "Version is $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = hamradio ] || fail "Section is $(field Section)"
depends=$(field Depends)
echo "Depends: $depends"
names=" $(sed -E 's/\([^)]*\)//g; s/[|,]/ /g; s/ +/ /g' <<<"$depends") "
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 \
              fonts-liberation2; do
    [[ "$names" == *" $needed "* ]] || fail "Depends lacks $needed"
done
# Every package named must be a real Debian package (installed here by tools/install-deps).
for name in $names; do
    dpkg-query -W "$name" > /dev/null 2>&1 || fail "Depends names $name, which no package here is"
done

# Files: exactly these, with these modes, owned by root.
expected="./usr/bin/quarnel -rwxr-xr-x root/root
./usr/bin/quarnel-monitor -rwxr-xr-x root/root
./usr/lib/quarnel/libquarnel_download.so -rw-r--r-- root/root
./usr/lib/quarnel/libquarnel_listener.so -rw-r--r-- root/root
./usr/share/applications/$id.desktop -rw-r--r-- root/root
./usr/share/icons/hicolor/128x128/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/16x16/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/24x24/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/256x256/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/32x32/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/48x48/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/64x64/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/scalable/apps/$id.svg -rw-r--r-- root/root
./usr/share/man/man1/quarnel-monitor.1.gz -rw-r--r-- root/root
./usr/share/man/man1/quarnel.1.gz -rw-r--r-- root/root
./usr/share/metainfo/$id.metainfo.xml -rw-r--r-- root/root"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6, $1, $2 }' | sort)
[ "$actual" = "$expected" ] || fail "file list differs:
--- expected
$expected
--- in the package
$actual"

# Unpacked, the pieces fit together.
dpkg -x "$deb" "$scratch/root"
root=$scratch/root
desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "the installed desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" > "$scratch/appstream.log" ||
    { cat "$scratch/appstream.log" >&2; fail "the installed metainfo does not validate"; }
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
exec_line=$(grep '^Exec=' "$desktop")
[ "$exec_line" = "Exec=env QT_QPA_PLATFORM=xcb quarnel" ] || fail "unexpected $exec_line"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$root/usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not launch $id.desktop"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is no SVG"
for png in "$root"/usr/share/icons/hicolor/*x*/apps/$id.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "$png is no $size PNG"
done
for page in quarnel quarnel-monitor; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q '^\.TH ' || fail "$page.1.gz is no man page"
done
for program in quarnel quarnel-monitor; do
    file "$root/usr/bin/$program" | grep -q 'ELF .*stripped' || fail "$program is not an ELF program"
    file "$root/usr/bin/$program" | grep -q 'not stripped' && fail "$program is not stripped"
    if ldd "$root/usr/bin/$program" | grep -q 'not found'; then
        ldd "$root/usr/bin/$program" >&2
        fail "$program needs a library no package provides"
    fi
done
# The remote-control listener and the schedule's download, where the program looks for them:
# ../lib/quarnel from its folder.
for name in listener download; do
    plugin=$root/usr/bin/../lib/quarnel/libquarnel_$name.so
    file "$plugin" | grep -q 'ELF .*shared object.*, stripped' || fail "the $name plugin is no stripped ELF library"
    if ldd "$plugin" | grep -q 'not found'; then
        ldd "$plugin" >&2
        fail "the $name plugin needs a library no package provides"
    fi
done
"$root/usr/bin/quarnel-monitor" --help | grep -q '^Usage: quarnel-monitor' ||
    fail "the packaged quarnel-monitor does not run"
echo "ok"
