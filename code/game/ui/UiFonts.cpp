#include "Ui.h"

// Symbols from embedded_fonts.S: the tool's text, followed by a zero byte.
extern "C" const char font_title_base85[];
extern "C" const char font_menu_base85[];

const char* titleFontBase85() { return font_title_base85; }
const char* menuFontBase85() { return font_menu_base85; }
