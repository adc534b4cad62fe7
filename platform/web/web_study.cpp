/*
 * Carries study mode between the program and the page: status and inspections go out, the wanted
 * pixel and overlay come in. ReadView refreshes the requests, and told_, answered_ and drawn_
 * remember what was last sent, so that unchanged things are not sent again. OverlayDue only
 * compares, using the request last read, so Tend or Hear has to run before it.
 */
#include "platform/web/private/web_study.h"

#include "platform/base/argb_palette.h"
#include "platform/picture/overlay_picture.h"
#include "platform/web/private/web_host.h"

namespace host::web {

namespace {

constexpr int OverlayKinds = 4;  // pc::Overlay's values

// 0xAARRGGBB to RGBA in memory order, as canvas image data holds it.
uint32_t Rgba(uint32_t argb) {
  // Swaps red and blue and forces alpha to 255: 0xFF112233 becomes 0xFF332211, which lies in
  // little-endian memory as 11 22 33 FF.
  return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16 | 0xFFu << 24;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

}  // namespace

WebStudy::WebStudy(backend::HostEvents& events) : events_(events) {
  std::vector<uint32_t> colours(picture::NeighbourCountColours.begin(),
                                picture::NeighbourCountColours.end());
  for (const uint32_t colour : {picture::BorderColour, picture::ChangedColour, picture::SparkColour,
                                picture::FlickerColour, picture::TrackColour})
    colours.push_back(colour);
  // The alpha byte is cleared, as the page takes these as plain RGB.
  for (uint32_t& colour : colours)
    colour &= 0xFFFFFF;
  web_overlay_colours(colours.data(), static_cast<int>(colours.size()));
}

void WebStudy::ReadView() {
  int x = -1, y = -1, overlay = -1;
  web_study_view(&x, &y, &overlay);
  // Either coordinate below 0 means no pixel. The overlay is checked against its range before the
  // cast, so 4 or more becomes none.
  asked_pixel_ = x >= 0 && y >= 0 ? std::optional(std::pair(x, y)) : std::nullopt;
  asked_overlay_ = overlay >= 0 && overlay < OverlayKinds
                       ? std::optional(static_cast<pc::Overlay>(overlay))
                       : std::nullopt;
}

void WebStudy::Tend(const backend::ScreenState& state) {
  const Told now{.studying = state.study != nullptr,
                 .status = state.study != nullptr ? *state.study : backend::StudyStatus{}};
  // told_ is empty at first, so the first call reports even when study mode is off.
  if (now != told_) {
    told_ = now;
    web_study(now.studying ? 1 : 0, static_cast<double>(now.status.frame),
              now.status.playing ? 1 : 0, now.status.speed_eighths,
              now.status.typed ? now.status.typed->c_str() : nullptr);
  }
  ReadView();
  // Leaving study mode forgets the answer, so the same pixel is answered afresh when it is entered
  // again.
  if (state.study == nullptr)
    answered_.reset();
  else
    Answer(state.frame);
}

void WebStudy::Hear() {
  ReadView();
  // Without a frame, an earlier answer for the same pixel will do; a changed frame is left to
  // Tend.
  Answer(std::nullopt);
}

// Asks for the pixel the page wants unless it has been answered (for `frame`, when given).
void WebStudy::Answer(std::optional<uint64_t> frame) {
  if (!asked_pixel_) {
    answered_.reset();
    return;
  }
  const auto [x, y] = *asked_pixel_;
  // With pixel 10,20 answered for frame 5, Hear stops here, while Tend at frame 6 asks again.
  if (answered_ && answered_->x == x && answered_->y == y && (!frame || answered_->frame == *frame))
    return;
  const std::optional<backend::PixelInspection> pixel = events_.InspectPixel(x, y);
  // Nothing is recorded without an inspection, so a later call can ask again.
  if (!pixel)
    return;
  answered_ = Answered{.x = x, .y = y, .frame = pixel->frame};
  const base::Rgb8 colour = base::DacColour(pixel->colour);
  const std::string lines = Joined(backend::InspectionLines(*pixel));
  const pc::CellInspection* cell = pixel->cell ? &*pixel->cell : nullptr;
  web_inspection(static_cast<double>(pixel->frame), x, y, pixel->value, colour.red, colour.green,
                 colour.blue, lines.c_str(), cell != nullptr ? cell->column : -1,
                 cell != nullptr ? cell->row : -1, pixel->grid.cell_width, pixel->grid.cell_height,
                 cell != nullptr && cell->interior ? cell->code : -1);
}

bool WebStudy::OverlayDue(const backend::ScreenState& state) const {
  if (state.study == nullptr)
    return false;
  // Without an overlay the frame is set to 0, so a moving frame alone makes no picture due.
  const Drawn wanted{.overlay = asked_overlay_, .frame = asked_overlay_ ? state.frame : 0};
  return wanted != drawn_;
}

const uint8_t* WebStudy::OverlayPicture(const backend::ScreenState& state) {
  ReadView();
  // Recorded before the map is asked for: if there is none, OverlayDue stays false until the
  // overlay or the frame changes.
  drawn_ = Drawn{.overlay = state.study != nullptr ? asked_overlay_ : std::nullopt,
                 .frame = state.study != nullptr && asked_overlay_ ? state.frame : 0};
  if (!drawn_->overlay)
    return nullptr;
  const std::optional<backend::OverlayMap> map = events_.InspectOverlay(*drawn_->overlay);
  if (!map)
    return nullptr;
  overlay_rgba_ = picture::OverlayPixels(*map, state.screen, base::ArgbColours(state.palette));
  for (uint32_t& pixel : overlay_rgba_)
    pixel = Rgba(pixel);
  // Points into overlay_rgba_, so it holds only until the next overlay is made.
  return reinterpret_cast<const uint8_t*>(overlay_rgba_.data());
}

}  // namespace host::web
