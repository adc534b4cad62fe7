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
void web_draw(const uint8_t* rgba, const uint16_t* glow, double frame, int paused);
// The size in pixels at which the page shows the picture in the sharp or crt look (`crt` 1 for
// crt), for which it wants that look's tables; 0 by 0 until it is known, or in the pixels look.
void web_picture_size(int* width, int* height, int* crt);
// The sharp or crt look's tables for a picture `width` x `height` (look_tables.h), `columns` 2
// values a column, `rows` LookRowEntries a row, `encoded` `encoded_size` levels.
void web_look_tables(int width, int height, int scanlines, const uint16_t* columns,
                     const uint16_t* rows, const uint8_t* encoded, int encoded_size);
// The next key event of the page: its KeyboardEvent.code into `code`; 0 when there is none.
int web_next_key_event(char* code, int code_size);
// Gives the thread its turn: returns after `milliseconds`, or sooner when a key event comes.
void web_wait(double milliseconds);
}

namespace host::web {

enum class WebKeyEvent { None = 0, Press = 1, Release = 2, FocusLost = 3 };

}  // namespace host::web
