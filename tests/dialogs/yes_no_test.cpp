// The Yes/No box answered every way a player can answer it, on the exit
// question over the title screen: the answer decides between the farewell
// screen (Yes) and the title screen again (No).
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/dialogs.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "shell/scene.hpp"
#include "shell/shell.hpp"
#include "support/sim.hpp"

namespace {

using namespace scene;

// Runs a table of key and mouse sequences against the exit question and checks how each one leaves
// it. For every case the test opens the box in a new simulated program, plays the case's acts, and
// has outcome_of work out the result from the screen alone. That result is compared as text with
// the name of the expected Outcome. While the box is still open, the stored choice must also agree
// with the framed button.
enum class Outcome { yes, no, open_yes_framed, open_no_framed };

const char* outcome_name(Outcome o) {
    switch (o) {
        case Outcome::yes: return "answered Yes";
        case Outcome::no: return "answered No";
        case Outcome::open_yes_framed: return "open with Yes framed";
        case Outcome::open_no_framed: return "open with No framed";
    }
    // Reached only by a value outside the four enumerators.
    return "?";
}

// The order of the checks matters: the farewell line is looked for first, then the box, and the
// menu last, so an open box over the title screen is never reported as answered No. Returning text
// instead of an Outcome lets a broken frame or an unexpected screen be named in the failure
// message; neither text equals an outcome name, so such a case fails.
std::string outcome_of(const sim::Sim& sim) {
    if (sim.text_at(3, 11, static_cast<int>(CREDIT.size())) == CREDIT) return outcome_name(Outcome::yes);
    switch (box_state(EXIT_TITLE)) {
        case Box::yes_framed: return outcome_name(Outcome::open_yes_framed);
        case Box::no_framed: return outcome_name(Outcome::open_no_framed);
        case Box::broken: return "a box with a broken frame";
        case Box::closed: break;
    }
    if (menu_showing(sim)) return outcome_name(Outcome::no);
    return "some other screen";
}

std::string press_yes() { return CLICK_YES; }
std::string press_no() { return CLICK_NO; }
// x 230 is left of the Yes frame at 250, and y 200 is above both frames, which start at 235.
std::string press_beside() { return "click 230 200"; }  // in the box, on neither button

// Each string in acts is one step; events joined by a semicolon inside a string arrive together,
// before the box looks at its input again.
struct AnswerCase {
    const char* name;
    std::vector<std::string> acts;
    Outcome outcome;
};

// gtest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// A press answers only if another press came before it and its button is already framed. In
// "beside then no" the first press hits nothing but still counts, so one press on No answers. In
// "beside then yes" No is framed, so the press only moves the frame. In "left then one press on
// yes" the key has framed Yes, yet the box stays open because keys do not count as the first
// press. The frame lines of Yes are at x 250 and 315 and y 235 and 259, so its pressable area is
// 251 to 314 by 236 to 258.
const std::vector<AnswerCase> ANSWER_CASES = {
    // Keys alone.
    {"opens with No framed", {}, Outcome::open_no_framed},
    {"enter at once", {"key Return"}, Outcome::no},
    {"left", {"key Left"}, Outcome::open_yes_framed},
    {"left enter", {"key Left", "key Return"}, Outcome::yes},
    {"left right enter", {"key Left", "key Right", "key Return"}, Outcome::no},
    {"right enter", {"key Right", "key Return"}, Outcome::no},
    {"left left enter", {"key Left", "key Left", "key Return"}, Outcome::yes},
    {"left and enter at once", {"key Left ; key Return"}, Outcome::yes},
    {"left right at once", {"key Left ; key Right"}, Outcome::open_no_framed},
    {"keypad 4 is no left arrow", {"key KP_4", "key Return"}, Outcome::no},
    {"keypad 6 is no right arrow", {"key Left", "key KP_6", "key Return"}, Outcome::yes},
    {"shift left does nothing", {"key shift+Left", "key Return"}, Outcome::no},
    {"keypad enter does nothing", {"key Left", "key KP_Enter"}, Outcome::open_yes_framed},
    // The first press only selects; a press on the framed button confirms.
    {"one press on yes", {press_yes()}, Outcome::open_yes_framed},
    {"two presses on yes", {press_yes(), press_yes()}, Outcome::yes},
    {"one press on no", {press_no()}, Outcome::open_no_framed},
    {"two presses on no", {press_no(), press_no()}, Outcome::no},
    {"yes then no", {press_yes(), press_no()}, Outcome::open_no_framed},
    {"yes then no then no", {press_yes(), press_no(), press_no()}, Outcome::no},
    {"yes no yes yes", {press_yes(), press_no(), press_yes(), press_yes()}, Outcome::yes},
    {"left then one press on yes", {"key Left", press_yes()}, Outcome::open_yes_framed},
    {"left then two presses on yes", {"key Left", press_yes(), press_yes()}, Outcome::yes},
    {"beside then no", {press_beside(), press_no()}, Outcome::no},
    {"beside then yes", {press_beside(), press_yes()}, Outcome::open_yes_framed},
    {"beside then yes yes", {press_beside(), press_yes(), press_yes()}, Outcome::yes},
    {"beside twice then no", {press_beside(), press_beside(), press_no()}, Outcome::no},
    {"outside the box then no", {"click 20 20", press_no()}, Outcome::no},
    // Keys and presses work on one choice.
    {"beside, left, press yes", {press_beside(), "key Left", press_yes()}, Outcome::yes},
    {"press yes then enter", {press_yes(), "key Return"}, Outcome::yes},
    {"press no then left enter", {press_no(), "key Left", "key Return"}, Outcome::yes},
    {"press yes, right, press no", {press_yes(), "key Right", press_no()}, Outcome::no},
    {"press yes, right, press yes", {press_yes(), "key Right", press_yes()}, Outcome::open_yes_framed},
    // The areas are strict: a press on a frame line belongs to no button,
    // before and after the first press.
    {"yes left line x 250", {"click 250 247", "click 250 247"}, Outcome::open_no_framed},
    {"yes right line x 315", {"click 315 247", "click 315 247"}, Outcome::open_no_framed},
    {"yes top line y 235", {"click 282 235", "click 282 235"}, Outcome::open_no_framed},
    {"yes bottom line y 259", {"click 282 259", "click 282 259"}, Outcome::open_no_framed},
    {"no left line x 320", {"key Left", "click 320 247", "click 320 247"}, Outcome::open_yes_framed},
    {"no right line x 385", {"key Left", "click 385 247", "click 385 247"}, Outcome::open_yes_framed},
    {"no top line y 235", {"key Left", "click 352 235", "click 352 235"}, Outcome::open_yes_framed},
    {"no bottom line y 259", {"key Left", "click 352 259", "click 352 259"}, Outcome::open_yes_framed},
    {"between the buttons", {"click 317 247", "click 317 247"}, Outcome::open_no_framed},
    {"line press spends the first press", {"click 315 247", press_no()}, Outcome::no},
    {"yes just inside top left", {"click 251 236", "click 251 236"}, Outcome::yes},
    {"yes just inside bottom right", {"click 314 258", "click 314 258"}, Outcome::yes},
    {"no just inside top left", {"click 321 236", "click 321 236"}, Outcome::no},
    {"no just inside bottom right", {"click 384 258", "click 384 258"}, Outcome::no},
    // Only single left presses count.
    {"right button on yes", {CLICK_YES + " right", CLICK_YES + " right"}, Outcome::open_no_framed},
    {"two presses in one look are dropped", {"click 282 247 ; click 282 247"}, Outcome::open_no_framed},
    {"a dropped double is no first press", {"click 282 247 ; click 282 247", press_yes()},
     Outcome::open_yes_framed},
    {"dropped double then two presses", {"click 282 247 ; click 282 247", press_yes(), press_yes()},
     Outcome::yes},
    {"double on the framed button confirms nothing", {press_no(), "click 352 247 ; click 352 247"},
     Outcome::open_no_framed},
};

class YesNoBox : public testing::TestWithParam<AnswerCase> {};

TEST_P(YesNoBox, AnswersWhatItsFrameShows) {
    const AnswerCase& c = GetParam();
    sim::Sim sim;
    sim.start(shell::shell_restart);
    play(sim, {"key Up", "key Return"});  // EXIT GAME
    // Every expected outcome assumes this starting point; "enter at once", for one, means No only
    // because No is framed.
    ASSERT_EQ(box_state(EXIT_TITLE), Box::no_framed);

    // With an empty list nothing is played, and the case checks the box as it opens.
    play(sim, c.acts);

    EXPECT_EQ(outcome_of(sim), outcome_name(c.outcome));
    const bool open = c.outcome == Outcome::open_yes_framed || c.outcome == Outcome::open_no_framed;
    // The pointer stays visible with the box open and on the title screen; only the farewell
    // screen hides it.
    EXPECT_EQ(sim.host_pointer_visible(), c.outcome != Outcome::yes) << "pointer";
    if (open) {
        // The frame seen on the screen and the choice held in the state are separate, so both are
        // checked: Enter must answer what the player sees.
        EXPECT_EQ(dialogs::dialog_state().exit_choice,
                  c.outcome == Outcome::open_yes_framed ? dialogs::CHOICE_YES : dialogs::CHOICE_NO);
        // Whichever button was framed last, the current drawing colour must be left at cyan.
        EXPECT_EQ(platform::current_colour(), platform::CYAN);
    }
    // Not even Yes ends the program at once, since the farewell screen still waits for a key.
    EXPECT_FALSE(sim.ended());
}

// gtest accepts only letters, digits and underscores in these names and requires them to be
// unique. "beside, left, press yes" becomes "beside__left__press_yes", so two cases whose names
// differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Cases, YesNoBox, testing::ValuesIn(ANSWER_CASES),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                             std::string n;
                             for (const char ch : std::string(info.param.name)) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char may hold.
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

}  // namespace
