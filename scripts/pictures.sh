#!/usr/bin/env bash
# Renders the README's pictures into docs/ from headless runs: captures of each program at a few
# telling moments (FLOW_CAPTURE) and a short animation of each, cut from its recording
# (FLOW_RECORD) to every 7th frame (10 a second, still at the programs' own pace), so that each
# GIF stays a few hundred KB. Both are scaled as the window shows the Screen: 4:3, every row kept
# and repeated a whole number of times (three for the captures, once for the animations), the
# columns by nearest neighbour. The desktop icons in packaging/icons/ are a square of the display
# (240 of the 320 columns, shown 4:3) cut from one of the captures, of flow16's only the rows it
# draws.
# Run again on the same programs, it writes the same bytes: no PNG carries the time it was
# written, each GIF is encoded from its pixels alone (not from how the recording was encoded), and
# the page is taken held by Pause at a fixed frame.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target flow32 flow16 look_picture study_picture

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames_per_second=70  # a headless recording's pace
step=7                # every 7th frame: one GIF frame per 1/10 s
capture_size=800x600  # 4:3, three pixel rows per Screen row
gif_size=267x200      # 4:3, one pixel row per Screen row
no_time=(-define png:exclude-chunks=date,time)

# render PROGRAM GIF_FRAMES CAPTURED_FRAMES...: one run of GIF_FRAMES frames, ended by Esc.
render() {
  local program=$1 gif_frames=$2
  shift 2
  local captured=("$@")
  local last=$gif_frames
  for frame in "${captured[@]}"; do ((frame > last)) && last=$frame; done
  FLOW_VIDEO=headless FLOW_KEYS="$last:Esc" FLOW_CAPTURE="$work" \
    FLOW_CAPTURE_FRAMES="$(IFS=,; echo "${captured[*]}")" FLOW_RECORD="$work/$program.gif" \
    "build/$program/$program"
  for frame in "${captured[@]}"; do
    # -sample is nearest neighbour; the colours stay the DAC's, so the PNG stays indexed. The
    # capture's pixel aspect (5:6) becomes square with the scaling, and its pHYs says so.
    convert "$work/$program-$frame.png" -sample "$capture_size!" -density 1x1 "${no_time[@]}" \
      "PNG8:docs/$program-$frame.png"
  done
  local drop
  drop=$(seq 0 $((last - 1)) | awk -v gif_frames="$gif_frames" -v step="$step" \
    '$1 >= gif_frames || $1 % step' | paste -sd,)
  # Through PPM, which holds only the pixels, so that the GIF's colour tables and frames follow
  # from them alone.
  convert "$work/$program.gif" -coalesce -delete "$drop" -sample "$gif_size!" -depth 8 PPM:- |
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
  study inspector flow32 150 800x600 inspect=120,80
  study split flow32 150 800x600 split=50 other=crt
  study heights flow32 150 533x400 overlay=heights
  study counts flow32 150 533x400 overlay=counts
  study changed flow32 150 533x400 overlay=changed
  study sparks flow16 250 533x400 overlay=sparks
  convert "$work/study-inspector.png" "${no_time[@]}" docs/study-inspector.png
  convert "$work/study-split.png" "${no_time[@]}" docs/study-split.png
  convert \( "$work/study-heights.png" "$work/study-counts.png" +append \) \
    \( "$work/study-changed.png" "$work/study-sparks.png" +append \) -append "${no_time[@]}" \
    docs/study-overlays.png
  for picture in inspector split overlays; do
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
node tests/web/page_picture.mjs build-web/site docs/page.png
echo "docs/page.png: $(identify -format '%wx%h' docs/page.png)"
