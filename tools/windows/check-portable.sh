#!/usr/bin/env bash
# Checks the portable Windows program as a user gets it, under Wine: unzipped into a folder whose path has
# Chinese characters and a space, its command line writes the sample's files at their exact sizes, crops an
# album in a Chinese-named folder, and renders a project written by the Linux program into the same bytes
# as the Linux program does, and the other way round.
# Run by ./zanfold.sh windows, inside its Wine environment.
# Usage: tools/windows/check-portable.sh ZIP LINUX_CLI
set -euo pipefail

zip="$(realpath "$1")"
linux_cli="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
win() { echo "Z:${1//\//\\}"; }
fail() {
    echo "check-portable: $*" >&2
    exit 1
}

portable="$work/便携 程序"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
folder="$(find "$portable" -mindepth 1 -maxdepth 1 -type d)"
cli="$folder/zanfold-cli.exe"
# Wine's own DLL search path must not help: the folder has to carry everything it loads.
unset WINEPATH

# Fails unless the outputs just written are the Linux crop's bytes, then clears them for the next run.
same_as_linux() {
    # The batch record names the album by its path, which differs between the systems.
    diff -r -x .zanfold-batch "$work/linux-outputs" "$outputs" > /dev/null || fail "$1"
    rm -rf "$outputs"
}

# The width and height of each JPEG in a folder, by name.
sizes() { (cd "$1" && for f in *.jpg; do echo "$f $(identify -format '%w %h' "$f")"; done); }

# 1. The demo writes every placeholder at the size of the sample template's placeholder of that name.
(cd "$folder" && wine "$cli" demo "$(win "$work/演示 输出")" > "$work/demo.log" 2>&1) ||
    fail "zanfold-cli.exe demo failed: $(cat "$work/demo.log")"
out="$work/演示 输出/样例相册/样例相册/样例模板"
[ "$(ls "$out" | wc -l)" -eq 21 ] || fail "the demo wrote $(ls "$out" | wc -l) files, not 21"
diff <(sizes "$work/演示 输出/样例模板/照片") <(sizes "$out") > /dev/null ||
    fail "the demo's files are not at their placeholders' sizes"
echo "demo: 21 files at their placeholders' sizes"

# 2. Linux and Windows crop the same album, in a Chinese-named folder, into the same bytes, and each
# renders the other's project into them again.
"$linux_cli" demo "$work/linux" > /dev/null 2>&1
library="$work/linux/zfTemplate.xml"
settings="$work/Zanfold.ini"
printf '[General]\r\nFinishAsk=0\r\n' > "$settings"
album="$work/客户 相册"
cp -r "$work/linux/样例相册" "$album"
outputs="$album/客户 相册/样例模板"

"$linux_cli" crop --album "$album" --template 样例模板 --library "$library" --settings "$settings" \
    --project "$work/linux.zpj" > /dev/null 2>&1 || fail "the Linux crop failed"
mv "$outputs" "$work/linux-outputs"
(cd "$folder" && wine "$cli" render "$(win "$work/linux.zpj")" --album "$(win "$album")" \
    --library "$(win "$library")" --settings "$(win "$settings")" > "$work/render.log" 2>&1) ||
    fail "zanfold-cli.exe render of the Linux project failed: $(cat "$work/render.log")"
same_as_linux "the Windows render of the Linux project differs from the Linux crop"
echo "a project of the Linux program renders into the same bytes on Windows"

(cd "$folder" && wine "$cli" crop --album "$(win "$album")" --template 样例模板 --library "$(win "$library")" \
    --settings "$(win "$settings")" --project "$(win "$work/windows.zpj")" > "$work/crop.log" 2>&1) ||
    fail "zanfold-cli.exe crop failed: $(cat "$work/crop.log")"
same_as_linux "the Windows crop of the Chinese-named album differs from the Linux crop"
"$linux_cli" render "$work/windows.zpj" --album "$album" --library "$library" --settings "$settings" \
    > "$work/linux-render.log" 2>&1 || fail "the Linux render of the Windows project failed: $(cat "$work/linux-render.log")"
same_as_linux "the Linux render of the Windows project differs from the Windows crop"
echo "the Windows crop of a Chinese-named album equals the Linux crop; Linux renders its project into the same bytes"
