// The screen, mouse and keyboard as the program sees them: colour roles and schemes, the mouse
// wrappers with their exact arguments, `readClick`, the keyboard primitives, and the two
// drawing disciplines (hide the cursor while drawing; give the caller's settings back).
#pragma once

#include <cstdint>

#include "platform/graphics.h"

// ---------------------------------------------------------------- colours
enum PaletteColour : int16_t {
    BLACK = 0,
    BLUE = 1,
    GREEN = 2,
    CYAN = 3,
    RED = 4,
    MAGENTA = 5,
    BROWN = 6,
    LIGHTGRAY = 7,
    DARKGRAY = 8,
    LIGHTBLUE = 9,
    LIGHTGREEN = 10,
    LIGHTCYAN = 11,
    LIGHTRED = 12,
    LIGHTMAGENTA = 13,
    YELLOW = 14,
    WHITE = 15,
};

// Eight palette indices through which every window, box and menu is coloured; -1 marks a field
// the users of a scheme do not need (drawn, it shows as white: only the low four bits count).
struct ColourScheme {
    int16_t face;          // fill of the body of a box, window or menu
    int16_t shadow;        // drop shadow
    int16_t frame;         // frame lines
    int16_t text;          // ordinary text
    int16_t textShadow;    // emboss under ordinary text
    int16_t accentText;    // highlighted or entered text
    int16_t accentShadow;  // emboss under highlighted text
    int16_t accentFace;    // title bar or highlighted menu item
};

extern const ColourScheme WINDOW_SCHEME;
extern const ColourScheme BOX_SCHEME;
extern const ColourScheme BUTTON_SCHEME;
extern const ColourScheme MENU_SCHEME;
extern const ColourScheme MENU_BAR_SCHEME;
extern const ColourScheme ERROR_SCHEME;
extern const ColourScheme PAIR_SCHEME;
extern const ColourScheme VALUE_BOX_SCHEME;
extern const ColourScheme FILE_DIALOG_WINDOW_SCHEME;
extern const ColourScheme FILE_DIALOG_INFO_SCHEME;
extern const ColourScheme FILE_DIALOG_LIST_SCHEME;
extern const ColourScheme FILE_DIALOG_BUTTON_SCHEME;
extern const ColourScheme NET_VIEW_WINDOW_SCHEME;
extern const ColourScheme NET_VIEW_AREA_SCHEME;
extern const ColourScheme NET_VIEW_BUTTON_SCHEME;
extern const ColourScheme HELP_WINDOW_SCHEME;
extern const ColourScheme HELP_BUTTON_SCHEME;

// The program-wide colour of values the user can change (set at start-up).
extern int16_t dynamicValueColour;

// ---------------------------------------------------------------- mouse
enum MouseButtons : int16_t { MOUSE_NONE = 0, MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_BOTH = 3 };

// 16 screen-mask words then 16 cursor-mask words; hot spot at the arrow's tip.
extern const uint16_t ARROW_CURSOR[32];

int resetMouse();  // number of buttons, 0 when there is no mouse
void showMouse();
void hideMouse();
// The mouse as a driver keeps it: the buttons down now and, per button, the presses not yet
// taken. Reading the position never takes a press; asking for the buttons takes one, so a click
// whose press and release fall between two polls is seen once, by the next loop that asks.
void mousePosition(int16_t& x, int16_t& y);
// The buttons down (held now, or pressed since last asked); takes the pending presses.
int16_t mouseButtons();
// mouseButtons with the position the buttons belong to: the press position of a click already
// over, else the pointer now. `freshPress` is true when a new press was taken (not a hold that
// an earlier read already saw).
struct PointerRead {
    int16_t x, y;
    int16_t buttons;
    bool freshPress;
};
PointerRead readPointer();
// The buttons held down at this moment; takes nothing (for waits on a release).
int16_t buttonsHeld();
// The wheel notches turned since last asked, positive away from the user.
int mouseWheelSteps();
void setMousePosition(int16_t x, int16_t y);
void setMouseRange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void setMouseCursor(const uint16_t masks[32]);
void setMouseSpeed(int16_t horizontal, int16_t vertical);
// Waits for a press when `wait` is non-zero (else returns 0 at once when no button is down),
// then waits for the release; MOUSE_BOTH when both buttons were ever down together.
int16_t readClick(int16_t wait);
// The one wait for a release: polls until no button is held (pending presses stay for the next
// loop that asks); returns `first`, or MOUSE_BOTH when both were held together meanwhile. It
// ends readClick for the buttons `first` already taken.
int16_t finishClick(int16_t first);
void waitButtonsUp();  // finishClick with no button taken

// ---------------------------------------------------------------- keyboard
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_BACKSPACE = 8;
bool keyAvailable();
int readKey();  // 0..255; 0 announces an extended key whose code is the next byte
void flushKeyboard();

// ---------------------------------------------------------------- drawing disciplines
// Saves the drawing colour, fill settings and text settings; restoring puts them back.
struct DrawSettings {
    int colour;
    FillSettings fill;
    TextSettings text;
};
DrawSettings saveDrawSettings();
void restoreDrawSettings(const DrawSettings& saved);

// The two disciplines as scoped guards, so that every path out of a routine, early returns
// included, gives back what it took.
//
// The cursor is hidden while the guard lives: hidden when it is made, shown when it ends. Hides
// nest as the mouse driver counts them, so the cursor reappears only when the outermost hide is
// matched; a guard inside a caller's hidden stretch leaves the cursor hidden.
struct [[nodiscard]] CursorHidden {
    CursorHidden() { hideMouse(); }
    ~CursorHidden() { showMouse(); }
    CursorHidden(const CursorHidden&) = delete;
    CursorHidden& operator=(const CursorHidden&) = delete;
};

// The drawing colour, fill and text settings found when the guard is made are set back when it
// ends, so the caller's settings survive whatever the routine selects meanwhile.
class [[nodiscard]] DrawSettingsKept {
public:
    DrawSettingsKept() : saved_(saveDrawSettings()) {}
    ~DrawSettingsKept() { restoreDrawSettings(saved_); }
    DrawSettingsKept(const DrawSettingsKept&) = delete;
    DrawSettingsKept& operator=(const DrawSettingsKept&) = delete;

private:
    const DrawSettings saved_;  // the settings to set back
};

// Selects the small stroked font, horizontal, at `size` with the given justification.
void selectSmallFont(int size, int horiz, int vert);
