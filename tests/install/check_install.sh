#!/usr/bin/env bash
# Installs the build tree into a scratch DESTDIR and checks it as a desktop and a manual reader
# see it: exactly the expected files, a desktop entry and AppStream data that validate, and a
# manual page that renders without warnings and names every command and option of --help.
#
#   check_install.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/usr"

expected="bin/TavistoLogFileViewer
bin/csvtable
share/applications/$id.desktop
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/csvtable.1.gz
share/metainfo/$id.metainfo.xml"
installed=$(cd "$usr" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$installed" = "$expected" ] ||
    fail "installed files differ from the expected ones:"$'\n'"$(diff <(echo "$expected") <(echo "$installed"))"
for program in TavistoLogFileViewer csvtable; do
    [ -x "$usr/bin/$program" ] || fail "$program is not executable"
done

desktop="$usr/share/applications/$id.desktop"
# Hints count too: one is that the entry would land in no main section of the menu.
validation=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$validation" ] ||
    fail "desktop-file-validate: $validation"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$usr/bin/$exec_program" ] || fail "the desktop entry starts $exec_program, which is not installed"

appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate: $(appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml")"

manual="$usr/share/man/man1/csvtable.1.gz"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings:"$'\n'"$warnings"
# Rendered as ASCII so that a hyphen is a hyphen-minus.
text=$(MANWIDTH=200 man -E ascii -l "$manual" 2>/dev/null | col -bx)
section() { sed -n "/^$1\$/,/^[A-Z]/p" <<<"$text"; }
usage=$("$usr/bin/csvtable" --help)
commands=$(sed -n 's/^ *\(usage: \)\{0,1\}csvtable \([a-z][a-z-]*\) FILE.*/\2/p' <<<"$usage")
options=$(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u)
[ -n "$commands" ] && [ -n "$options" ] || fail "no commands or options found in csvtable --help"
for command in $commands; do
    grep -q "^ *csvtable $command FILE" <<<"$(section SYNOPSIS)" ||
        fail "the manual page's synopsis lacks $command"
    grep -qE "^ +$command( |$)" <<<"$(section COMMANDS)" ||
        fail "the manual page does not explain $command"
done
for option in $options; do
    grep -qE "^ +$option( |,|$)" <<<"$(section OPTIONS)" ||
        fail "the manual page does not explain $option"
done
# "Exit status: 0 done, 1 ..., 2 ...": each number after the colon or a comma.
statuses=$(sed -n '/^Exit status:/,$p' <<<"$usage" | grep -oE '(: |, )[0-9]+ ' | tr -dc '0-9\n')
[ -n "$statuses" ] || fail "no exit status found in csvtable --help"
for status in $statuses; do
    grep -qE "^ +$status +[A-Z]" <<<"$(section 'EXIT STATUS')" ||
        fail "the manual page does not explain exit status $status"
done

[ "$failures" -eq 0 ] || exit 1
echo "install tree of $(wc -l <<<"$installed") files checked"
