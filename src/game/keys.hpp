// The game keys of both modes: keypad digit d is user key 14 + d, Esc is
// user key 24, and the game screen's key plan binds them.
#pragma once

#include <array>
#include <utility>

#include "platform/input.hpp"

namespace game {

constexpr int FIRST_DIGIT_KEY = 15;
constexpr int LAST_DIGIT_KEY = 23;
constexpr int ESC_KEY = 24;
constexpr int digit_key(int digit) { return FIRST_DIGIT_KEY - 1 + digit; }

using GameKeyPlan = std::array<platform::KeyBinding, 10>;

namespace detail {

template <void (*Move)(int), int Digit>
void move_of_digit() {
    Move(Digit);
}

template <void (*Move)(int), int... Index>
constexpr GameKeyPlan game_key_plan(platform::Handler esc, std::integer_sequence<int, Index...>) {
    return {{{digit_key(Index + 1), 0, platform::SCAN_KEYPAD[Index + 1], move_of_digit<Move, Index + 1>}...,
             {ESC_KEY, 0, platform::SCAN_ESC, esc}}};
}

}  // namespace detail

// The nine keypad digits, each running move with its digit, then Esc
// running esc.  The keypad's codes are those with Num Lock off, which every
// visit to the restart point ensures.
template <void (*Move)(int)>
constexpr GameKeyPlan game_key_plan(platform::Handler esc) {
    return detail::game_key_plan<Move>(esc, std::make_integer_sequence<int, 9>{});
}

// The plan's last line: Esc alone.
constexpr std::span<const platform::KeyBinding> esc_line(const GameKeyPlan& plan) {
    return std::span<const platform::KeyBinding>(plan).last(1);
}

}  // namespace game
