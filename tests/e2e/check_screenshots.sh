#!/usr/bin/env bash
# Checks the pictures of the game made by make_screenshots.sh: each one is there, has its size,
# and shows what it is meant to show rather than an empty or wrong screen. Given the AppStream
# metainfo template and the project's homepage too, checks that every screenshot the metainfo
# lists is one of these pictures, at the size it states, published under an https address.
# Usage: check_screenshots.sh <picture-directory> [<metainfo-template> <homepage-url>]
set -euo pipefail

dir=$1
metainfo=${2:-}
homepage=${3:-}
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# How many pixels of an area of picture $1 have exactly the colour $6 (RRGGBB).
countColour() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -alpha off \
    -fill black +opaque "#$6" -fill white -opaque "#$6" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Checks that picture $2 exists and is $3 pixels (WxH); the remaining checks need both.
present() {
  local what=$1 file=$dir/$2 size
  if [ ! -s "$file" ]; then
    fail "$what: no picture at $file"
    return 1
  fi
  size=$(identify -format '%wx%h\n' "$file" | head -n 1)
  if [ "$size" != "$3" ]; then
    fail "$what: $file is $size, not $3"
    return 1
  fi
}

# At least $4 pixels of colour $3 in the area $5 of picture $2, or $1 is missing.
expectColour() {
  local what=$1 file=$dir/$2 colour=$3 least=$4 count
  # shellcheck disable=SC2086
  count=$(countColour "$file" $5 "$colour")
  if [ "$count" -lt "$least" ]; then
    fail "$what: only $count pixels of #$colour in $2 (area $5), at least $least expected"
  fi
  echo "$2: $count pixels of #$colour in area $5"
}

if present "the main menu" menu.png 1920x1080; then
  # The title in white in the upper part, the items in white around the middle.
  expectColour "the menu title" menu.png FFFFFF 500 "0 120 1920 250"
  expectColour "the menu items" menu.png FFFFFF 200 "0 440 1920 250"
fi

if present "the game in play" in-play.png 1920x1080; then
  expectColour "the labels of untargeted asteroids" in-play.png DC322F 20 "0 0 1920 1000"
  expectColour "the label of the targeted asteroid" in-play.png 859900 20 "0 0 1920 1000"
  # The pale yellow of a burst is drawn by nothing else; its orange the ship's exhaust shares,
  # but that stays below row 880.
  yellow=$(countColour "$dir/in-play.png" 0 0 1920 1080 FFFF9B)
  orange=$(countColour "$dir/in-play.png" 0 0 1920 880 FFA028)
  if [ $((yellow + orange)) -lt 300 ]; then
    fail "the burst: only $yellow pale yellow and $orange orange pixels in in-play.png"
  fi
  echo "in-play.png: burst of $yellow pale yellow and $orange orange pixels"
  # The typed word in the box at the bottom: more than the lone cursor.
  expectColour "the half-typed word" in-play.png EEE8D5 150 "785 1027 350 37"
fi

if present "the game over" game-over.png 1920x1080; then
  expectColour "\"GAME OVER\"" game-over.png FFFFFF 1000 "560 320 800 80"
  expectColour "the final score" game-over.png FFFFFF 500 "560 490 800 80"
fi

if present "the animation" typing.gif 1280x720; then
  bytes=$(stat -c %s "$dir/typing.gif")
  frames=$(identify "$dir/typing.gif" | wc -l)
  # Tenths of a second, from the per-frame delays in hundredths.
  length=$(identify -format '%T\n' "$dir/typing.gif" | awk '{ s += $1 } END { print int(s / 10) }')
  if [ "$bytes" -gt 2200000 ]; then
    fail "the animation: $bytes bytes, more than about 2 MB"
  fi
  if [ "$frames" -lt 20 ]; then
    fail "the animation: only $frames frames"
  fi
  if [ "$length" -lt 15 ] || [ "$length" -gt 100 ]; then
    fail "the animation: $length tenths of a second long, not a few seconds"
  fi
  # Something is drawn on the first frame: the typed-word box's frame at least.
  box=$(convert "$dir/typing.gif[0]" -crop 241x33+519+680 +repage -colorspace gray \
    -format '%[fx:int(mean*1000)]' info:)
  if [ "$box" -lt 20 ]; then
    fail "the animation's first frame is dark where the typed-word box stands"
  fi
  echo "typing.gif: $frames frames, $length tenths of a second, $bytes bytes"
fi

if [ -n "$metainfo" ]; then
  listed=0
  while read -r width height url; do
    listed=$((listed + 1))
    url=${url//@PROJECT_HOMEPAGE_URL@/$homepage}
    name=${url##*/}
    case $url in
      https://*) ;;
      *) fail "the metainfo lists $name at $url, not an https address" ;;
    esac
    if present "the metainfo's screenshot $name" "$name" "${width}x${height}"; then
      echo "metainfo: $name at ${width}x${height}, $url"
    fi
  done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\([^<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
  if [ "$listed" -eq 0 ]; then
    fail "the metainfo lists no screenshot"
  fi
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "every picture is there, at its size, and shows its scene"
