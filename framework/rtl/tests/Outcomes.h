// Test helpers for what a call under test gave: the message of the exception it raised, the sign of a comparison.
#pragma once

#include <string>

#include "rtl/Exceptions.h"

// The message of the exception of class E that f raises, or "no error".
template <class E, class F>
std::string ErrorOf(F f)
{
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "no error";
}

template <class F>
std::string ListErrorOf(F f)
{
    return ErrorOf<EListError>(f);
}

inline int Sign(int n) { return (n > 0) - (n < 0); }
