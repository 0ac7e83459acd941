// The title screen: a frame of bands, the welcome line, and the panel that
// carries the four menu items with the first one framed.
#include <string_view>

#include "platform/picture.hpp"
#include "platform/screen.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

using namespace platform;

constexpr Text WELCOME = {3, 23, " * * * Welcome to the KRUXOLA * * * "};

// The menu panel, its black field from (172, 127) to (468, 333).
constexpr Panel PANEL = panel_within(165, 120, 475, 340);

constexpr Text PANEL_TITLE = {9, 33, "This is  KRUXOLA !"};

constexpr Text ITEMS[] = {
    {12, 34, "ONE PLAYER MODE"},
    {14, 34, "TWO PLAYER MODE"},
    {16, 34, "CONTROL SETUP"},
    {18, 34, "EXIT GAME"},
};

}  // namespace

void draw_title_screen() {
    draw_screen_bands(DARK_GREY);

    set_text_colour(LIGHT_BLUE);
    print_at(WELCOME);

    fill_all(PANEL.rims);

    set_text_colour(YELLOW);
    print_at(PANEL_TITLE);

    set_text_colour(BLUE);
    draw_outline(PANEL.outline);
    draw_lines(PANEL.ties);

    set_text_colour(LIGHT_RED);
    for (const Text& item : ITEMS) print_at(item);
    // The first item's frame; the menu draws all its frames in the colour
    // this screen leaves current.
    draw_frame(menu_item_frame(1));
}

}  // namespace shell
