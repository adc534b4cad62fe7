/*
 * Composes the study mode's picture from nothing on each Draw: a black surface, the Screen or an
 * overlay, the divider, the captions, and last the inspector's box. The order counts, because
 * later parts darken or cover earlier ones, and because the captions leave in caption_bottom_ the
 * row below which the inspector may start. The scaled pictures are kept from one Draw to the next
 * and placed again only when the picture's rect changes. Drawing is cut at the surface's edges by
 * Canvas, which the helpers share.
 */
#include "platform/window/study_view.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/base/argb_palette.h"
#include "platform/base/screen.h"
#include "platform/picture/overlay_picture.h"
#include "platform/window/private/study_font.h"

namespace host::window {

namespace {

using picture::PixelRect;
using picture::PixelSize;

constexpr uint32_t TextColour = 0xFFF0F0F0;
constexpr uint32_t DimColour = 0xFF808080;
constexpr uint32_t MarkColour = 0xFFFFFFFF;
constexpr uint32_t EdgeColour = 0xFF000000;
constexpr uint32_t DividerColour = 0xFFE0E0E0;

// The text's height for a picture this high: readable in a small window, not loud in a large one,
// in the display's logical pixels.
int TextHeight(int picture_height, double pixel_scale) {
  // The limits apply to logical pixels, before scaling back: a height of 800 at scale 1 gives 21,
  // cut to 20; at scale 2 it gives 400 / 38 = 10, so 20 surface pixels.
  return static_cast<int>(
      std::clamp(static_cast<int>(picture_height / pixel_scale) / 38, 9, 20) * pixel_scale + 0.5);
}

// DrawCaption sets the legend right after these words, and they read on into it: "cells", then
// "changed this frame".
const char* OverlayName(pc::Overlay which) {
  switch (which) {
    case pc::Overlay::Heights:
      return "terrain heights";
    case pc::Overlay::NeighbourCount:
      return "neighbours that count, n:";
    case pc::Overlay::Changed:
      return "cells";
    case pc::Overlay::Sparks:
      return "sparks:";
  }
  return "";
}

// Drawing into a locked surface, cut at its edges.
struct Canvas {
  uint8_t* pixels;
  int pitch;
  PixelSize size;

  uint32_t* Row(int y) const {
    return reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
  }
  void Fill(PixelRect rect, uint32_t colour) const {
    // A rect wholly outside gives x1 below x0, as x = -5 with width 3 gives 0 and -2; the max
    // below then makes the range empty instead of reversed.
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.width, size.width);
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, size.height); ++y)
      std::fill(Row(y) + x0, Row(y) + std::max(x0, x1), colour);
  }
  // The lines lie inside `rect`, so a caller framing something without covering it passes a rect
  // one pixel larger on each side.
  void Outline(PixelRect rect, uint32_t colour) const {
    Fill({rect.x, rect.y, rect.width, 1}, colour);
    Fill({rect.x, rect.y + rect.height - 1, rect.width, 1}, colour);
    Fill({rect.x, rect.y, 1, rect.height}, colour);
    Fill({rect.x + rect.width - 1, rect.y, 1, rect.height}, colour);
  }
  // A quarter of the light, so that text over it reads.
  void Darken(PixelRect rect) const {
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.width, size.width);
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, size.height); ++y) {
      // All three channels are shifted at once, and the mask drops the bits that slid in from the
      // channel above: 0xFF8040 becomes 0x3F2010.
      for (uint32_t* pixel = Row(y) + x0; pixel < Row(y) + x1; ++pixel)
        *pixel = 0xFF000000u | ((*pixel >> 2) & 0x003F3F3Fu);
    }
  }
};

}  // namespace

// Rounded to the nearest column: 0.5 of a width of 641 is 321 columns from the left edge.
int DividerX(double divider, PixelRect rect) {
  return rect.x + static_cast<int>(divider * rect.width + 0.5);
}

// PixelSize serves as a position here, width for x and height for y. The right and bottom edges
// are outside, so an empty rect contains no point and the divisions below never see a zero.
std::optional<PixelSize> ScreenPixelAt(PixelSize at, PixelRect rect) {
  if (at.width < rect.x || at.height < rect.y || at.width >= rect.x + rect.width ||
      at.height >= rect.y + rect.height)
    return std::nullopt;
  return PixelSize{(at.width - rect.x) * base::ScreenWidth / rect.width,
                   (at.height - rect.y) * base::ScreenHeight / rect.height};
}

StudyView::StudyView(backend::Look look, const char* program_name)
    : look_(look), main_(look), font_(std::make_unique<StudyFont>(program_name)) {}

// Defined here, where StudyFont is complete: the header only declares it, and unique_ptr needs the
// whole type to delete it.
StudyView::~StudyView() = default;

bool StudyView::Draw(const backend::ScreenState& state, const StudyScene& scene, PixelRect rect,
                     picture::PictureSurface& surface) {
  uint8_t* pixels = surface.Lock();
  if (pixels == nullptr)
    return false;
  const PixelSize size = surface.size();
  const Canvas canvas{pixels, surface.pitch(), size};
  // Clearing first matters for Darken, which works on what is already there: over the last frame's
  // pixels it would get darker with each Draw.
  canvas.Fill({0, 0, size.width, size.height}, 0xFF000000u);
  // Dropping other_ makes DrawScreen build it again, with other_pixels_ at the new size, the next
  // time a split needs it.
  if (rect != rect_) {
    rect_ = rect;
    main_.Place(rect);
    other_.reset();
  }
  // Before any caption or inspector, as their layout is measured from the font's current size.
  font_->SetHeight(TextHeight(rect.height, scene.pixel_scale));
  DrawScreen(state, scene, pixels, surface.pitch(), size);
  const backend::OverlayMap* overlay = scene.overlay ? &*scene.overlay : nullptr;
  // Without captions the inspector may start near the picture's top.
  caption_bottom_ = rect.y;
  const int right = rect.x + rect.width;
  if (scene.divider) {
    const int x = DividerX(*scene.divider, rect);
    DrawCaption(std::string(backend::LookWord(look_)), nullptr, rect.x, x, pixels, surface.pitch(),
                size);
    // An overlay takes the right side in place of the other look; the left side keeps the window's
    // own look.
    DrawCaption(
        overlay ? OverlayName(overlay->which) : std::string(backend::LookWord(scene.other_look)),
        overlay, x, right, pixels, surface.pitch(), size);
  } else if (overlay) {
    DrawCaption(OverlayName(overlay->which), overlay, rect.x, right, pixels, surface.pitch(), size);
  }
  if (scene.inspection)
    DrawInspector(*scene.inspection, scene.pointer, pixels, surface.pitch(), size);
  surface.Unlock();
  // Everything was cleared and redrawn, so the whole surface is presented as one rect.
  const PixelRect whole{0, 0, size.width, size.height};
  surface.Present({&whole, 1});
  return true;
}

void StudyView::DrawScreen(const backend::ScreenState& state, const StudyScene& scene,
                           uint8_t* pixels, int pitch, PixelSize size) {
  const base::ArgbPalette colours = base::ArgbColours(state.palette);
  std::vector<uint32_t> overlay;
  if (scene.overlay)
    overlay = picture::OverlayPixels(*scene.overlay, state.screen, colours);
  if (!scene.divider) {
    if (scene.overlay)
      picture::DrawScreenImage(overlay, rect_, rect_.x, pixels, pitch);
    else
      main_.Draw(state.screen, colours, picture::ScreenChanges{}, pixels, pitch);
    return;
  }
  // The window's look is drawn across the full width, and the right side is then laid over it.
  main_.Draw(state.screen, colours, picture::ScreenChanges{}, pixels, pitch);
  // Kept within the picture, so that `from` below is between 0 and the width and the copied length
  // cannot go negative.
  const int x = std::clamp(DividerX(*scene.divider, rect_), rect_.x, rect_.x + rect_.width);
  if (scene.overlay) {
    picture::DrawScreenImage(overlay, rect_, x, pixels, pitch);
  } else {
    // Made again after a change of look or of rect. It is placed at 0, 0 because it draws into
    // other_pixels_, which holds the picture alone, without the window around it.
    if (!other_ || other_look_ != scene.other_look) {
      other_ = std::make_unique<picture::ScaledPicture>(scene.other_look);
      other_->Place({0, 0, rect_.width, rect_.height});
      other_look_ = scene.other_look;
      other_pixels_.assign(static_cast<std::size_t>(rect_.width) * rect_.height, 0);
    }
    other_->Draw(state.screen, colours, picture::ScreenChanges{},
                 reinterpret_cast<uint8_t*>(other_pixels_.data()), rect_.width * 4);
    // With the picture at 100, 640 wide, and the divider at 0.25, x is 260, `from` is 160 and 480
    // pixels of each row are copied.
    const int from = x - rect_.x;
    for (int y = 0; y < rect_.height; ++y) {
      std::memcpy(
          reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(rect_.y + y) * pitch) +
              x,
          other_pixels_.data() + static_cast<std::ptrdiff_t>(y) * rect_.width + from,
          static_cast<std::size_t>(rect_.width - from) * 4);
    }
  }
  const Canvas canvas{pixels, pitch, size};
  // The grip is 2 by 8 of these, centred on the divider: 12 by 48 pixels in a picture 600 high.
  const int handle = std::max(3, rect_.height / 100);
  canvas.Fill({x - 1, rect_.y, 2, rect_.height}, DividerColour);
  canvas.Fill({x - handle, rect_.y + rect_.height / 2 - 4 * handle, 2 * handle, 8 * handle},
              DividerColour);
  canvas.Outline({x - handle, rect_.y + rect_.height / 2 - 4 * handle, 2 * handle, 8 * handle},
                 EdgeColour);
}

void StudyView::DrawCaption(const std::string& text, const backend::OverlayMap* overlay, int x,
                            int right, uint8_t* pixels, int pitch, PixelSize size) {
  struct Item {
    uint32_t from, to;  // a swatch, or a ramp from one colour to the other
    std::string label;
  };
  std::vector<Item> items;
  // A side without an overlay goes through Heights, which then adds no items: only its name is
  // written.
  switch (overlay != nullptr ? overlay->which : pc::Overlay::Heights) {
    case pc::Overlay::Heights:
      if (overlay != nullptr)
        items = {{0xFF000000, 0xFFFFFFFF, "low to high"}};
      break;
    case pc::Overlay::NeighbourCount:
      for (int n = 0; n < static_cast<int>(picture::NeighbourCountColours.size()); ++n) {
        items.push_back({picture::NeighbourCountColours[n], picture::NeighbourCountColours[n],
                         std::to_string(n)});
      }
      items.push_back({picture::BorderColour, picture::BorderColour, "border"});
      break;
    case pc::Overlay::Changed:
      items = {{picture::ChangedColour, picture::ChangedColour, "changed this frame"}};
      break;
    case pc::Overlay::Sparks:
      items = {{picture::SparkColour, picture::SparkColour, "spark"},
               {picture::FlickerColour, picture::FlickerColour, "flicker"},
               {picture::TrackColour, 0xFF000000, "track, last second"}};
      break;
  }
  const Canvas canvas{pixels, pitch, size};
  // A line's height, from which the rest is derived: a font line of 18 gives a unit of 24, a pad
  // of 4 and a swatch of 12.
  const int unit = CaptionHeight();
  const int pad = unit / 6, swatch = unit - 3 * pad;
  const auto ramp_of = [&](const Item& item) { return item.from == item.to ? swatch : 3 * swatch; };
  // Items that do not fit the side go on the next line.
  struct Placed {
    int x, y;
  };
  // All items are placed before anything is drawn, because the darkened box must lie under the
  // text and its size is known only after the last item.
  std::vector<Placed> places;
  int at = x + 2 * pad + font_->Width(text), y = rect_.y, widest = at;
  for (const Item& item : items) {
    const int width = 2 * pad + ramp_of(item) + pad + font_->Width(item.label);
    // On a side from 0 to 200, an item 80 wide due at 150 would end at 230, so it starts the next
    // line at 0.
    if (at + width > right && at > x + pad) {
      at = x;
      y += unit;
    }
    places.push_back({at, y});
    at += width;
    widest = std::max(widest, at);
  }
  canvas.Darken({x, rect_.y, widest - x + pad, y + unit - rect_.y});
  // A split draws two captions; the deeper one counts.
  caption_bottom_ = std::max(caption_bottom_, y + unit);
  font_->Write(text, x + pad, rect_.y + pad, TextColour, pixels, pitch, size);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    const int ramp = ramp_of(item);
    const int left = places[i].x + 2 * pad, top = places[i].y + (unit - swatch) / 2;
    for (int column = 0; column < ramp; ++column) {
      // Runs from 0 to 256, so that the last column has exactly the end colour. In a ramp 36 wide
      // from black to white, column 18 has part 131 and channels of 130.
      const int part = ramp > 1 ? 256 * column / (ramp - 1) : 0;
      uint32_t colour = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((item.from >> shift) & 0xFF);
        const int b = static_cast<int>((item.to >> shift) & 0xFF);
        colour |= static_cast<uint32_t>(a + (b - a) * part / 256) << shift;
      }
      canvas.Fill({left + column, top, 1, swatch}, colour);
    }
    canvas.Outline({left - 1, top - 1, ramp + 2, swatch + 2}, DimColour);
    font_->Write(item.label, left + ramp + pad, places[i].y + pad, TextColour, pixels, pitch, size);
  }
}

// Without a font the legend's swatches are still drawn, so the height then comes from the picture:
// 15 for a height of 600.
int StudyView::CaptionHeight() const {
  return font_->usable() ? font_->LineHeight() + font_->LineHeight() / 3
                         : std::max(8, rect_.height / 40);
}

void StudyView::DrawInspector(const backend::PixelInspection& pixel, PixelSize pointer,
                              uint8_t* pixels, int pitch, PixelSize size) {
  const Canvas canvas{pixels, pitch, size};
  // The cell, or the pixel that shows none, marked on the picture.
  int sx = pixel.x, sy = pixel.y, sw = 1, sh = 1;
  if (pixel.cell) {
    sw = pixel.grid.cell_width;
    sh = pixel.grid.cell_height;
    sx = pixel.cell->column * sw;
    sy = pixel.cell->row * sh;
  }
  // Both edges are scaled, not the width, so neighbouring cells meet without gaps. In a picture
  // smaller than the Screen they may coincide; the frames, being wider, still show.
  const int x0 = rect_.x + sx * rect_.width / base::ScreenWidth;
  const int x1 = rect_.x + (sx + sw) * rect_.width / base::ScreenWidth;
  const int y0 = rect_.y + sy * rect_.height / base::ScreenHeight;
  const int y1 = rect_.y + (sy + sh) * rect_.height / base::ScreenHeight;
  // A white frame inside a black one stands out on light and dark pictures alike.
  canvas.Outline({x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2}, MarkColour);
  canvas.Outline({x0 - 2, y0 - 2, x1 - x0 + 4, y1 - y0 + 4}, EdgeColour);
  if (!font_->usable())
    return;

  const std::vector<std::string> lines = backend::InspectionLines(pixel);
  const int line = font_->LineHeight();
  const int pad = line / 2;
  int text_width = 0;
  for (const std::string& text : lines)
    text_width = std::max(text_width, font_->Width(text));
  // The value's colour beside its line, the slope code's neighbours as a 3x3 mark beside its.
  const int swatch = line - line / 4;
  const bool marked = pixel.cell && pixel.cell->interior;
  // At a line of 16 a box is 12 and the mark 36, so it reaches down beside the two lines below its
  // own.
  const int box = line * 3 / 4, mark = 3 * box;
  const int width = text_width + 2 * pad + std::max(swatch, marked ? mark : 0) + pad;
  const int height = static_cast<int>(lines.size()) * line + 2 * pad;
  const int margin = line / 2;
  // The box goes to the half of the surface away from the pointer, in both directions, to leave
  // the inspected place in view.
  const int left = pointer.width < size.width / 2 ? size.width - width - margin : margin;
  const int top =
      pointer.height < size.height / 2 ? size.height - height - margin : caption_bottom_ + margin;
  canvas.Darken({left, top, width, height});
  canvas.Outline({left, top, width, height}, DimColour);
  const int beside = left + pad + text_width + pad;
  int y = top + pad;
  for (const std::string& text : lines) {
    font_->Write(text, left + pad, y, TextColour, pixels, pitch, size);
    // These beginnings must match the wording of backend::InspectionLines; if it changes, the
    // swatch or the mark is left out without any error.
    if (text.starts_with("value ")) {
      canvas.Fill({beside, y + (line - swatch) / 2, swatch, swatch},
                  base::ArgbColour(pixel.colour));
      canvas.Outline({beside - 1, y + (line - swatch) / 2 - 1, swatch + 2, swatch + 2}, DimColour);
    }
    if (marked && text.starts_with("slope code")) {
      for (int position = 0; position < 9; ++position) {
        const PixelRect cell{beside + position % 3 * box, y + position / 3 * box, box - 1, box - 1};
        // The middle is the inspected cell itself, which has no bit in the code.
        if (position == 4) {
          canvas.Fill(cell, base::ArgbColour(pixel.colour));
          canvas.Outline(cell, MarkColour);
          continue;
        }
        // Positions after the middle move down by one: position 5, at the right of the middle row,
        // is bit 4 here and tests 0x08.
        const int bit = position < 4 ? position : position - 1;  // bit 7 is the first position
        if (pixel.cell->code & (0x80 >> bit))
          canvas.Fill(cell, TextColour);
        else
          canvas.Outline(cell, DimColour);
      }
    }
    y += line;
  }
}

}  // namespace host::window
