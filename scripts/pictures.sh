#!/usr/bin/env bash
# Usage: scripts/pictures.sh
# Renders the README's pictures into docs/ from headless runs: captures of each program at a few
# telling moments, and a short animation of each from captures of every 7th frame (10 a second,
# still at the programs' own pace), so that each GIF stays a few hundred KB; captures
# (FLOW_CAPTURE) rather than a recording, whose GIF holds 50 pictures a second, not each frame.
# Both are scaled as the window shows the Screen: 4:3, every row kept and repeated a whole number
# of times (three for the stills, once for the animations), the columns by nearest neighbour. The
# desktop icons in packaging/icons/ are a square of the display (240 of the 320 columns, shown
# 4:3) cut from one of the captures, of flow16's only the rows it draws.
# Run again on the same programs, it writes the same bytes: no PNG carries the time it was
# written, each GIF is encoded from its pixels alone, and the page is taken held by Pause at a
# fixed frame (and kept where the browser's picture differs by no more than its rounding).
# test.sh runs it and finds the committed pictures unchanged.
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
(($# == 0)) || { echo "pictures.sh: takes no arguments, not \"$1\"" >&2; exit 2; }
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target flow32 flow16 look_picture study_picture

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames_per_second=70  # a headless run's pace
step=7                # every 7th frame: one GIF frame per 1/10 s
capture_size=800x600  # 4:3, three pixel rows per Screen row
gif_size=267x200      # 4:3, one pixel row per Screen row
no_time=(-define png:exclude-chunks=date,time)

# render PROGRAM GIF_FRAMES STILLS...: one run that captures the stills and every 7th of the first
# GIF_FRAMES frames (1, 8, 15, ...), ended by Esc at the last of them.
render() {
  local program=$1 gif_frames=$2
  shift 2
  local stills=("$@") animated captured pictures=()
  mapfile -t animated < <(seq 1 "$step" "$gif_frames")
  mapfile -t captured < <(printf '%s\n' "${stills[@]}" "${animated[@]}" | sort -nu)
  FLOW_VIDEO=headless FLOW_KEYS="${captured[-1]}:Esc" FLOW_CAPTURE="$work" \
    FLOW_CAPTURE_FRAMES="$(IFS=,; echo "${captured[*]}")" "build/$program/$program"
  for frame in "${stills[@]}"; do
    # -sample is nearest neighbour; the colours stay the DAC's, so the PNG stays indexed. The
    # capture's pixel aspect (5:6) becomes square with the scaling, and its pHYs says so.
    convert "$work/$program-$frame.png" -sample "$capture_size!" -density 1x1 "${no_time[@]}" \
      "PNG8:docs/$program-$frame.png"
  done
  # Through PPM, which holds only the pixels, so that the GIF's colour tables and frames follow
  # from them alone.
  for frame in "${animated[@]}"; do pictures+=("$work/$program-$frame.png"); done
  convert "${pictures[@]}" -sample "$gif_size!" -depth 8 PPM:- |
    convert PPM:- -set delay $((step * 100 / frames_per_second)) -loop 0 -layers Optimize \
      "docs/$program.gif"
  echo "docs/$program.gif: $(identify "docs/$program.gif" | wc -l) frames," \
    "$(($(stat -c %s "docs/$program.gif") / 1024)) KB"
}

# icon PROGRAM FRAME ROWS: the desktop icons of PROGRAM, from its capture of FRAME, which draws
# every row (200) or every other one (100).
icon() {
  local program=$1 frame=$2 rows=$3
  for size in 48 128 256; do
    convert "$work/$program-$frame.png" -sample "320x$rows!" -gravity center \
      -crop "240x$rows+0+0" +repage -resize "${size}x${size}!" -strip \
      "packaging/icons/$program-$size.png"
  done
}

# looks PROGRAM FRAME: its capture of FRAME as the window draws it at 1067x800 in each look
# (pixels, sharp, crt), side by side, with the window's own scaler.
looks() {
  local program=$1 frame=$2 pictures=()
  for look in pixels sharp crt; do
    build/tests/picture/look_picture "$work/$program-$frame.png" "$look" 1067x800 \
      "$work/$program-$look.png"
    pictures+=("$work/$program-$look.png")
  done
  convert "${pictures[@]}" +append "${no_time[@]}" "docs/$program-looks.png"
  echo "docs/$program-looks.png: $(identify -format '%wx%h' "docs/$program-looks.png")"
}

# study NAME PROGRAM FRAME SIZE OPTIONS...: study mode as the window draws it at SIZE, the frame
# held, with the window's own study view (the pointer over a pixel, an overlay, a split).
study() {
  local name=$1 program=$2 frame=$3 size=$4
  shift 4
  build/tests/window/study_picture "$program" "$frame" "$size" "$work/study-$name.png" "$@"
}

# study_pictures: the inspector over a slope cell, each overlay, the split view.
study_pictures() {
  study pixel flow32 150 800x600 inspect=120,80
  study split flow32 150 800x600 split=50 other=crt
  study heights flow32 150 533x400 overlay=heights
  study counts flow32 150 533x400 overlay=counts
  study changed flow32 150 533x400 overlay=changed
  study sparks flow16 250 533x400 overlay=sparks
  convert "$work/study-pixel.png" "${no_time[@]}" docs/study-pixel.png
  convert "$work/study-split.png" "${no_time[@]}" docs/study-split.png
  convert \( "$work/study-heights.png" "$work/study-counts.png" +append \) \
    \( "$work/study-changed.png" "$work/study-sparks.png" +append \) -append "${no_time[@]}" \
    docs/study-overlays.png
  for picture in pixel split overlays; do
    echo "docs/study-$picture.png: $(identify -format '%wx%h' "docs/study-$picture.png")"
  done
}

mkdir -p docs packaging/icons
study_pictures
# flow32: the light wells up in the valleys, creeps up the slopes, has climbed them.
render flow32 280 60 150 300
# flow16: the glow of the warm-up, the sparks bursting out, the sparks flying.
render flow16 210 1 20 250
icon flow32 150 200
icon flow16 250 100
looks flow32 150
looks flow16 250

# The page in headless Chromium, flow32 held by Pause at frame 150.
scripts/web.sh --build-only
npm ci --prefix tests/web --no-audit --no-fund >/dev/null
node tests/web/page_picture.mjs build-web/site "$work/page.png"
# Chromium's versions round a few of its pixels a level apart: a picture within one level of the
# one in docs/ everywhere is that one, which stays.
if [[ ! -f docs/page.png ||
  $(compare -metric AE -fuzz 0.5% docs/page.png "$work/page.png" null: 2>&1) != 0 ]]; then
  cp "$work/page.png" docs/page.png
fi
echo "docs/page.png: $(identify -format '%wx%h' docs/page.png)"
