// The desktop host's window: opening it and its renderer, where it goes and
// how large it is in each display mode, and how the picture is scaled into
// it and presented.  Apart from the rest of the host because this is where
// the window's size, the picture's scale and the rows that changed meet.
#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/screen.hpp"
#include "platform/sdl/display_start.hpp"
#include "platform/sdl/window_system.hpp"

namespace platform::sdl {

namespace {

constexpr const char* WINDOW_TITLE = "KRUXOLA";

// A window left for the desktop's title bar and panels when choosing the
// size of the windowed mode.
constexpr int WINDOW_DECORATION_ALLOWANCE = 64;

SDL_Rect usable_bounds(int display) {
    SDL_Rect usable{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    return usable;
}

// The largest whole multiple of the picture that fits the usable part of
// the display, leaving room for a title bar.
int largest_window_factor(int display) {
    const SDL_Rect usable = usable_bounds(display);
    return std::max(1, std::min(usable.w / SCREEN_WIDTH, (usable.h - WINDOW_DECORATION_ALLOWANCE) / SCREEN_HEIGHT));
}

// The largest whole factor of the picture in an area of that size; 0 where
// not even the picture's own size fits.
int whole_factor(int width, int height) { return std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT); }

// The palette as the texture's pixels (0x00RRGGBB).
std::array<std::uint32_t, 16> xrgb_palette() {
    std::array<std::uint32_t, 16> xrgb{};
    for (std::size_t i = 0; i < xrgb.size(); ++i) xrgb[i] = PALETTE_RGB[i];
    return xrgb;
}

std::ptrdiff_t row_at(int y) { return static_cast<std::ptrdiff_t>(y) * SCREEN_WIDTH; }

bool same_row(const std::uint8_t* drawn, const std::uint8_t* shown, int y) {
    return std::memcmp(drawn + row_at(y), shown + row_at(y), SCREEN_WIDTH) == 0;
}

// Palette indices into texture pixels, rows first to last of the picture
// into a locked band that starts at row first.
void convert_rows(const std::uint8_t* drawn, int first, int last, void* pixels, int pitch) {
    static const std::array<std::uint32_t, 16> xrgb = xrgb_palette();
    for (int y = first; y <= last; ++y) {
        const std::uint8_t* from = drawn + row_at(y);
        auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                    static_cast<std::ptrdiff_t>(y - first) * pitch);
        for (int x = 0; x < SCREEN_WIDTH; ++x) to[x] = xrgb[from[x] & 0x0F];
    }
}

}  // namespace

int SdlHost::open_window() {
    // Hidden until it is placed and can be drawn in: a renderer made for a
    // shown window may have to build the window again.
    SDL_Rect display{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(0, &display);
    // Resizable: a window the player makes larger, or maximises, shows the
    // picture larger, as full screen does.
    window_ = SDL_CreateWindow(WINDOW_TITLE, display.x, display.y, display.w, display.h,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        const std::string reason = sdl_error("cannot open a window");
        shutdown();
        throw StartFailure{reason};
    }
    const Surroundings around = surroundings_of(window_);
    no_window_manager_ = around.no_window_manager;
    server_cleans_up_ = around.server_cleans_up;
    return around.depth;
}

void SdlHost::open_renderer(const std::string& display_name, int display_depth) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr) {
        // The window's own pixel format, without alpha: copying the picture
        // is then a plain copy, not a blend.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                     SCREEN_HEIGHT);
    }
    if (texture_ == nullptr) {
        const int bits = display_depth != 0 ? display_depth : SDL_BITSPERPIXEL(SDL_GetWindowPixelFormat(window_));
        const std::string reason = why_no_drawing(display_name, bits);
        shutdown();
        throw StartFailure{reason};
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    frame_kept_ = renderer_name() == "software";
    // The picture keeps its shape and its pixels stay square blocks of
    // whole screen pixels, centred on black, whatever the size of the
    // window or display (fit_picture); SDL maps the mouse into it.
    SDL_RenderSetLogicalSize(renderer_, SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
}

bool SdlHost::display_smaller_than_picture() const {
    SDL_Rect bounds{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds);
    return bounds.w < SCREEN_WIDTH || bounds.h < SCREEN_HEIGHT;
}

void SdlHost::show_window() {
    place_window();
    // Shown and cleared at once, so that nothing of the desktop shows
    // before the first picture.
    SDL_ShowWindow(window_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void SdlHost::present() {
    if (!sdl_running_ || renderer_ == nullptr) return;
    const Rows uploaded = upload_changes();
    if (!repaint_) return;
    repaint_ = false;
    if (border_stale_) fit_picture();
    if (frame_kept_ && !border_stale_ && !shrunk_ && uploaded.first <= uploaded.last) {
        present_rows(uploaded.first, uploaded.last);
        return;
    }
    // The black border around the picture: every time where the back buffer
    // is not kept between presents, and after the window changed where the
    // window's own image is drawn in.
    if (border_stale_ || !frame_kept_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        border_stale_ = false;
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

SdlHost::Rows SdlHost::upload_changes() {
    Surface& s = surface();
    if (!s.changed) return {};
    s.changed = false;
    // Only the rows that differ from the picture shown are converted and
    // uploaded: a moved menu frame or a new mark is a band of rows.
    const std::uint8_t* drawn = s.pixels.data();
    Rows rows{0, SCREEN_HEIGHT - 1};
    if (shown_valid_) {
        while (rows.first <= rows.last && same_row(drawn, shown_.data(), rows.first)) ++rows.first;
        while (rows.last >= rows.first && same_row(drawn, shown_.data(), rows.last)) --rows.last;
    }
    if (rows.first > rows.last) return rows;
    const SDL_Rect band{0, rows.first, SCREEN_WIDTH, rows.last - rows.first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &band, &pixels, &pitch) != 0) return rows;
    convert_rows(drawn, rows.first, rows.last, pixels, pitch);
    SDL_UnlockTexture(texture_);
    std::memcpy(shown_.data() + row_at(rows.first), drawn + row_at(rows.first),
                static_cast<std::size_t>(rows.last - rows.first + 1) * SCREEN_WIDTH);
    shown_valid_ = true;
    repaint_ = true;
    return rows;
}

void SdlHost::fit_picture() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
    // Smaller than the picture: all of it, shrunk to fit and smoothed so
    // that no line of it drops out, rather than its middle alone.
    const bool shrink = whole_factor(width, height) == 0;
    if (shrink == shrunk_) return;
    shrunk_ = shrink;
    SDL_RenderSetIntegerScale(renderer_, shrink ? SDL_FALSE : SDL_TRUE);
    SDL_SetTextureScaleMode(texture_, shrink ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

// Where the renderer draws into the window's own image, only the rows that
// changed are copied into it and sent to the display server, instead of the
// whole window: a menu move is a tenth of the picture.
void SdlHost::present_rows(int first, int last) {
    const SDL_Rect rows{0, first, SCREEN_WIDTH, last - first + 1};
    SDL_RenderCopy(renderer_, texture_, &rows, &rows);
    SDL_RenderFlush(renderer_);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const int factor = std::max(1, whole_factor(width, height));
    const int top = (height - SCREEN_HEIGHT * factor) / 2;
    // A picture row more on either side, for SDL's own rounding of where
    // the picture lies.
    const int from = std::clamp(top + (first - 1) * factor, 0, height);
    const int to = std::clamp(top + (last + 2) * factor, 0, height);
    const SDL_Rect window_rows{0, from, width, to - from};
    SDL_UpdateWindowSurfaceRects(window_, &window_rows, 1);
}

void SdlHost::toggle_fullscreen() {
    mode_.fullscreen = !mode_.fullscreen;
    place_window();
}

void SdlHost::place_window() {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (mode_.fullscreen && !no_window_manager_) {
        // The window manager makes it cover the display, and gives it its
        // window size back when it leaves full screen.
        if ((flags & SDL_WINDOW_HIDDEN) != 0) size_as_window(display);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (mode_.fullscreen) {
        SDL_Rect bounds{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        SDL_GetDisplayBounds(display, &bounds);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
        if ((flags & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window_, 0);
        size_as_window(display);
    }
    repaint_all();
}

void SdlHost::size_as_window(int display) {
    // Once chosen the factor stays, and goes along at a hand-over.
    if (mode_.window_scale == 0) mode_.window_scale = largest_window_factor(display);
    const int factor = mode_.window_scale;
    int width = SCREEN_WIDTH * factor;
    int height = SCREEN_HEIGHT * factor;
    // A display smaller than the picture: the window takes what there is,
    // in the picture's shape.
    const SDL_Rect usable = usable_bounds(display);
    if (usable.w < SCREEN_WIDTH || usable.h < SCREEN_HEIGHT) {
        width = std::min(usable.w, usable.h * SCREEN_WIDTH / SCREEN_HEIGHT);
        height = width * SCREEN_HEIGHT / SCREEN_WIDTH;
    }
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

int SdlHost::window_factor() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return std::clamp(whole_factor(width, height), 1, MAX_WINDOW_SCALE);
}

std::string SdlHost::renderer_name() const {
    SDL_RendererInfo info{};
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return {};
    return info.name;
}

}  // namespace platform::sdl
