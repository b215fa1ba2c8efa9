// The SDL2 backend: one resizable window showing the 640 x 480 surface scaled by an integer
// factor (DORV_SCALE, default 2) and letterboxed; SDL events become the program's own events.
// No SDL type leaves this file.
//
// Sections: state, geometry, keyboard translation, backend operations.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/day_clock.h"
#include "platform/graphics.h"
#include "platform/textscreen.h"

namespace {

// ---------------------------------------------------------------- state
constexpr int DEFAULT_SCALE = 2;
constexpr int MAX_SCALE = 16;
constexpr uint64_t RESTING_AFTER_MS = 500;  // idle this long, the program is resting
constexpr int RESTING_SLEEP_MS = 10;        // and its idle polls sleep this long

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;     // 640 x 480 ARGB, streamed at every present
    std::vector<uint32_t> argb;         // the last presented frame in ARGB
    bool hasFrame = false;              // argb holds a frame
    std::vector<BackendEvent> pending;  // events made from one SDL event, not yet taken
    size_t pendingNext = 0;
    uint64_t lastPumpMs = ~uint64_t{0};  // when SDL last asked the X server for events
    uint64_t lastActivityMs = 0;         // when the last event came or frame went out
};

SdlWindow sdl;

// ---------------------------------------------------------------- geometry
int requestedScale() {
    const char* text = std::getenv("DORV_SCALE");
    if (!text || !*text) return DEFAULT_SCALE;
    char* end = nullptr;
    long scale = std::strtol(text, &end, 10);
    if (*end != '\0' || scale < 1 || scale > MAX_SCALE) return DEFAULT_SCALE;
    return static_cast<int>(scale);
}

// Where the surface lies in the window: the largest integer scale that fits, centred; a window
// smaller than the surface shows it shrunk to fit, keeping its proportions.
SDL_Rect surfaceRect() {
    int width = SCREEN_WIDTH, height = SCREEN_HEIGHT;
    SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
    int scale = std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
    SDL_Rect rect;
    if (scale >= 1) {
        rect.w = SCREEN_WIDTH * scale;
        rect.h = SCREEN_HEIGHT * scale;
    } else if (width * SCREEN_HEIGHT < height * SCREEN_WIDTH) {
        rect.w = std::max(width, 1);
        rect.h = std::max(width * SCREEN_HEIGHT / SCREEN_WIDTH, 1);
    } else {
        rect.h = std::max(height, 1);
        rect.w = std::max(height * SCREEN_WIDTH / SCREEN_HEIGHT, 1);
    }
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}

// The window holds no high-DPI surface, so window and renderer coordinates are the same.
void windowToSurface(int wx, int wy, int& x, int& y) {
    SDL_Rect rect = surfaceRect();
    x = std::clamp((wx - rect.x) * SCREEN_WIDTH / rect.w, 0, SCREEN_WIDTH - 1);
    y = std::clamp((wy - rect.y) * SCREEN_HEIGHT / rect.h, 0, SCREEN_HEIGHT - 1);
}

// Integer scales copy pixels exactly; a shrunk surface is filtered so thin lines stay visible.
void renderLastFrame() {
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    if (sdl.hasFrame) {
        SDL_Rect rect = surfaceRect();
        bool shrunk = rect.w < SCREEN_WIDTH;
        SDL_SetTextureScaleMode(sdl.texture, shrunk ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &rect);
    }
    SDL_RenderPresent(sdl.renderer);
}

// ---------------------------------------------------------------- keyboard translation
BackendEvent keyEvent(uint8_t first, uint8_t second, int count) {
    BackendEvent event{BackendEventKind::KEY_BYTES};
    event.bytes[0] = first;
    event.bytes[1] = second;
    event.byteCount = count;
    return event;
}

// The PC scan code of a key that reaches the program as 0 and a code, or 0.
int extendedScanCode(SDL_Keycode key, bool shift) {
    switch (key) {
        case SDLK_UP:
            return 72;
        case SDLK_DOWN:
            return 80;
        case SDLK_LEFT:
            return 75;
        case SDLK_RIGHT:
            return 77;
        case SDLK_HOME:
            return 71;
        case SDLK_END:
            return 79;
        case SDLK_PAGEUP:
            return 73;
        case SDLK_PAGEDOWN:
            return 81;
        case SDLK_INSERT:
            return 82;
        case SDLK_DELETE:
            return 83;
        case SDLK_F11:
            return 133;
        case SDLK_F12:
            return 134;
        case SDLK_TAB:
            return shift ? 15 : 0;
        default:
            break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) return 59 + static_cast<int>(key - SDLK_F1);
    return 0;
}

// A control byte for keys that produce no text: Enter, Escape, Backspace, Tab and Ctrl+letter.
int controlByte(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        default:
            break;
    }
    bool ctrl = (modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT);
    if (ctrl && key >= SDLK_a && key <= SDLK_z) return 1 + static_cast<int>(key - SDLK_a);
    return 0;
}

void translateKeyDown(const SDL_KeyboardEvent& key) {
    bool shift = key.keysym.mod & KMOD_SHIFT;
    if (int scan = extendedScanCode(key.keysym.sym, shift)) {
        sdl.pending.push_back(keyEvent(0, static_cast<uint8_t>(scan), 2));
    } else if (int byte = controlByte(key.keysym.sym, key.keysym.mod)) {
        sdl.pending.push_back(keyEvent(static_cast<uint8_t>(byte), 0, 1));
    }
}

// Text input comes as UTF-8; each character becomes one code page 437 byte ('?' for those it
// does not have).
void translateText(const char* text) {
    for (char byte : utf8ToCp437(text))
        sdl.pending.push_back(keyEvent(static_cast<uint8_t>(byte), 0, 1));
}

void translateMouseButton(const SDL_MouseButtonEvent& button) {
    int which = button.button == SDL_BUTTON_LEFT ? 1 : button.button == SDL_BUTTON_RIGHT ? 2 : 0;
    if (which == 0) return;
    BackendEvent move{BackendEventKind::MOUSE_MOVE};
    windowToSurface(button.x, button.y, move.x, move.y);
    sdl.pending.push_back(move);
    BackendEvent event{BackendEventKind::MOUSE_BUTTON};
    event.button = which;
    event.down = button.state == SDL_PRESSED;
    sdl.pending.push_back(event);
}

void translateWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            renderLastFrame();
            sdl.pending.push_back(BackendEvent{BackendEventKind::EXPOSED});
            break;
        default:
            break;
    }
}

void translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            sdl.pending.push_back(BackendEvent{BackendEventKind::CLOSE});
            break;
        case SDL_MOUSEMOTION: {
            BackendEvent move{BackendEventKind::MOUSE_MOVE};
            windowToSurface(event.motion.x, event.motion.y, move.x, move.y);
            sdl.pending.push_back(move);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            translateMouseButton(event.button);
            break;
        case SDL_MOUSEWHEEL: {
            BackendEvent wheel{BackendEventKind::MOUSE_WHEEL};
            wheel.y =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (wheel.y != 0) sdl.pending.push_back(wheel);
            break;
        }
        case SDL_KEYDOWN:
            translateKeyDown(event.key);
            break;
        case SDL_TEXTINPUT:
            translateText(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            translateWindowEvent(event.window);
            break;
        default:
            break;
    }
}

// Asks the X server for new events at most once a millisecond: the program polls far more often
// (every mouse read and every Escape check), and each request costs system calls.
bool takeSdlEvent(SDL_Event& event) {
    uint64_t now = SDL_GetTicks64();
    if (now != sdl.lastPumpMs) {
        SDL_PumpEvents();
        sdl.lastPumpMs = now;
    }
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

// Without a display SDL would fall back on its invisible offscreen driver; unless the user chose
// a driver, only the drivers that show a window are tried.
void chooseVideoDrivers() {
    if (std::getenv("SDL_VIDEODRIVER")) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
}

}  // namespace

// ---------------------------------------------------------------- backend operations
bool backendOpen(std::string& reason) {
    if (sdl.window) return true;
    chooseVideoDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("no display available (SDL: ") + SDL_GetError() + ")";
        return false;
    }
    int scale = requestedScale();
    sdl.window =
        SDL_CreateWindow("Dorv Explorer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
    if (sdl.window) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (sdl.renderer) {
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    if (!sdl.texture) {
        reason = std::string("cannot open the window (SDL: ") + SDL_GetError() + ")";
        backendClose();
        return false;
    }
    SDL_SetWindowMinimumSize(sdl.window, SCREEN_WIDTH / 4, SCREEN_HEIGHT / 4);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    sdl.argb.assign(SCREEN_WIDTH * SCREEN_HEIGHT, 0xFF000000u);
    sdl.hasFrame = false;
    renderLastFrame();
    return true;
}

void backendClose() {
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.texture = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    sdl.pending.clear();
    sdl.pendingNext = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool backendIsOpen() {
    return sdl.window != nullptr;
}

// Under X a pointer is always there; whether a display is there at all shows when the window
// is opened.
bool backendHasMouse() {
    return true;
}

bool backendPollEvent(BackendEvent& event) {
    if (!sdl.window) return false;
    while (sdl.pendingNext >= sdl.pending.size()) {
        sdl.pending.clear();
        sdl.pendingNext = 0;
        SDL_Event sdlEvent;
        if (!takeSdlEvent(sdlEvent)) return false;
        translate(sdlEvent);
    }
    event = sdl.pending[sdl.pendingNext++];
    sdl.lastActivityMs = SDL_GetTicks64();
    return true;
}

void backendPresent(const uint8_t* pixels, const uint8_t palette[16][3]) {
    if (!sdl.window) return;
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i] = 0xFF000000u | uint32_t{palette[i][0]} << 16 | uint32_t{palette[i][1]} << 8 |
                     palette[i][2];
    }
    for (size_t i = 0; i < sdl.argb.size(); ++i)
        sdl.argb[i] = colours[pixels[i] & 15];
    SDL_UpdateTexture(sdl.texture, nullptr, sdl.argb.data(), SCREEN_WIDTH * 4);
    sdl.hasFrame = true;
    renderLastFrame();
    sdl.lastActivityMs = SDL_GetTicks64();
}

uint64_t backendMillis() {
    return SDL_GetTicks64();
}

void backendSleepMs(int ms) {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

long long backendCalendarSeconds() {
    return static_cast<long long>(std::time(nullptr));
}

uint32_t backendMillisSinceMidnight() {
    return millisSinceLocalMidnight();
}

bool backendShowsFrames() {
    return true;
}

void backendWarpPointer(int x, int y) {
    if (!sdl.window) return;
    SDL_Rect rect = surfaceRect();
    int wx = rect.x + (2 * x + 1) * rect.w / (2 * SCREEN_WIDTH);
    int wy = rect.y + (2 * y + 1) * rect.h / (2 * SCREEN_HEIGHT);
    SDL_WarpMouseInWindow(sdl.window, wx, wy);
}

// Sleeps a millisecond, so an idle program costs almost no CPU; after half a second without
// input or drawing, ten milliseconds (the first event after a pause waits at most that long).
void backendIdle() {
    bool resting = SDL_GetTicks64() - sdl.lastActivityMs > RESTING_AFTER_MS;
    SDL_Delay(resting ? RESTING_SLEEP_MS : 1);
}
