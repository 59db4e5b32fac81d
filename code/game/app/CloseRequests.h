#pragma once
// A close request (the window manager's WM_DELETE_WINDOW) can come the
// moment the window exists.  Allegro makes the window tens of milliseconds
// before its display, and so its event source, is handed back: a request
// that arrives in between is read by Allegro's X thread and dropped, since
// no event queue listens yet.  The game therefore notes every close request
// its X connections read, whenever it comes, and start-up asks for it.

// True once a close request has reached the process, listened to or not.
bool closeRequested();
