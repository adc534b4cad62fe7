// The host's side of the web back end, in web_host.js.
#pragma once

#include <cstdint>

extern "C" {

// How the page shows the Screen: square or 4:3 pixels, whole multiples of 200 rows or fit, and
// the look by its name ("sharp", "pixels", "crt").
void web_open(int square_pixels, int integer_scaling, const char* look);
// True once the page has shown the last picture drawn, so a new one is worth drawing.
int web_picture_wanted();
// The Screen as 320x200 RGBA pixels, for the crt look its glow (null where it has none: red,
// green, blue and a 0 of 16 bits for each pixel), the frame it is, and whether Pause holds the
// program.
// In study mode with an overlay chosen, `overlay` is that overlay's 320x200 RGBA picture of
// the frame (null otherwise).
void web_draw(const uint8_t* rgba, const uint16_t* glow, const uint8_t* overlay, double frame,
              int paused);
// The size in pixels at which the page shows the picture in the sharp or crt look (`crt` 1 for
// crt), for which it wants that look's tables; 0 by 0 until it is known, or in the pixels look.
void web_picture_size(int* width, int* height, int* crt);
// The sharp or crt look's tables for a picture `width` x `height` (look_tables.h), `columns` 2
// values a column, `rows` LookRowEntries a row, `encoded` `encoded_size` levels.
void web_look_tables(int width, int height, int scanlines, const uint16_t* columns,
                     const uint16_t* rows, const uint8_t* encoded, int encoded_size);
// The next key event of the page: its KeyboardEvent.code into `code`; 0 when there is none.
int web_next_key_event(char* code, int code_size);
// Study mode as it stands: studying or not, the frame held, playing and its speed in eighths,
// the digits typed after G (null when none are being typed).
void web_study(int studying, double frame, int playing, int speed_eighths, const char* typed);
// What the page's study view asks for: the Screen pixel to inspect (-1, -1 for none) and the
// overlay to show (-1 for none, else a pc::Overlay).
void web_study_view(int* inspect_x, int* inspect_y, int* overlay);
// The pixel inspected: its frame, place, value and 8-bit colour, the inspector's lines (one
// string, a line each), and for a cell its grid place, size and, for an interior one, its code
// (-1 for a border cell; no cell at all: column -1).
void web_inspection(double frame, int x, int y, int value, int red, int green, int blue,
                    const char* lines, int column, int row, int cell_width, int cell_height,
                    int code);
// The overlays' legend colours as RGB: the neighbour counts 0 to 8, a border cell, a changed
// cell, a spark, a flicker, a spark's track.
void web_overlay_colours(const uint32_t* colours, int count);
// With frame hashes kept: the Screen of the frame counted, whose hash the page is to keep.
int web_hashes_wanted();
void web_frame_screen(const uint8_t* screen, double frame);
// Gives the thread its turn: returns after `milliseconds`, or sooner when a key event comes.
void web_wait(double milliseconds);
}

namespace host::web {

// StudyPress and StudyRelease come from the page's study controls (HostEvents::StudyControl).
enum class WebKeyEvent {
  None = 0,
  Press = 1,
  Release = 2,
  FocusLost = 3,
  StudyPress = 4,
  StudyRelease = 5
};

}  // namespace host::web
