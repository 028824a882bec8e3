#!/usr/bin/env bash
# The window's import of the 2000-photo reopen album (made by reopen.sh): how soon it is usable, shows a
# first picture and has them all, cold and warm cache, with and without faces; then the same album with the
# 160 x 120 thumbnails cameras embed in their EXIF data (written with exiftool). Usage: bench/import.sh BUILD_DIR
set -euo pipefail

build="$(cd "$1" && pwd)"
data="$build/bench"
source="$data/album"
plain="$data/reopen-album"
exif="$data/reopen-exif"
count=$(ls "$plain" | wc -l)

if [ ! -f "$exif/.complete" ]; then
    echo "Embedding camera thumbnails in a copy of the album ..."
    rm -rf "$exif" && mkdir -p "$exif/with"
    for photo in "$source"/*.jpg; do
        name="$(basename "$photo")"
        convert -define jpeg:size=320x240 "$photo" -thumbnail 160x120 -background black -gravity center \
            -extent 160x120 -quality 85 "$exif/thumb.jpg"
        cp "$photo" "$exif/with/$name"
        exiftool -q -overwrite_original "-ThumbnailImage<=$exif/thumb.jpg" "$exif/with/$name"
    done
    sources=("$exif/with"/*.jpg)
    for ((i = 0; i < count; i++)); do
        ln "${sources[i % ${#sources[@]}]}" "$exif/$(printf 'IMG_%05d.jpg' "$i")"
    done
    rm "$exif/thumb.jpg"
    touch "$exif/.complete"
fi

export QT_QPA_PLATFORM=offscreen
"$build/bench/zanfold-paint-bench" import "$plain" 2> /dev/null
echo
echo "With camera thumbnails in the EXIF data:"
"$build/bench/zanfold-paint-bench" import "$exif" first 2> /dev/null
