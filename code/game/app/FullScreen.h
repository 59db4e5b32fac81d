#pragma once
// F11 and Alt+Enter switch between the window and a borderless full-screen
// window (and back).
union ALLEGRO_EVENT;
struct ALLEGRO_DISPLAY;
class Graphics;

// A press of F11, or of Enter (either one) with Alt held; a held key's
// repeats are not.
bool isFullScreenToggle(const ALLEGRO_EVENT& event);
// Asks the window manager for the other mode, then follows the window's new
// size as after a resize: the render targets, the menus and the mouse
// mapping take it.  The window manager gives the window its last size back
// on the way out.
void toggleFullScreen(ALLEGRO_DISPLAY* display, Graphics& graphics);
