// How a call that can fail says so.
//
// One convention for everything that reports a failure up through the
// platform (the operating system, the host's exec, the play folder, the
// command line, the save):
//
//   - a call that only succeeds or fails returns an Error, which is false
//     when nothing went wrong:       if (Error e = flush(file)) ... e.message
//   - a call that gives something back returns a Result<T>, which holds
//     either that value or what went wrong, and is true when it holds the
//     value:                         if (auto info = file_info(path)) ... info->size
//
// An Error's code is an errno value from <cerrno> (ENOENT, EACCES, ENOSPC,
// ...), the same on every system, so that callers test codes one way; its
// message is one line for the player (the system's own text for a system
// call, a whole account for a save).  Nothing here throws.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

struct Error {
    int code = 0;
    std::string message;
    explicit operator bool() const { return code != 0; }
};

// The value of a call that worked, or the failure F (an Error unless said
// otherwise) of one that did not.
template <class T, class F = Error>
class Result {
public:
    Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Result(F failure) : held_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return held_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() { return std::get<0>(held_); }
    const T& value() const { return std::get<0>(held_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !ok().
    const F& error() const { return std::get<1>(held_); }

private:
    std::variant<T, F> held_;
};

}  // namespace platform
