// What the toolkit's SDL backend calls to capture the pointer while a button is down
// (its source is compiled with this name for the library's own). The library would grab
// the pointer for the window with the keyboard focus, which need not be the window the
// press came to; the display already keeps a pressed button's events with the window
// it was pressed in, across the program's other windows, so nothing more is done.
#include <SDL.h>

extern "C" int quodra_backend_capture_mouse(SDL_bool) { return 0; }
