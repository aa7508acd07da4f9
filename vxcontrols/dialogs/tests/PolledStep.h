// A step run from whichever message loop runs (a modal form's, a box's) until it reports done: for tests whose
// script must let a modal loop go on between its steps.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "rtl/Types.h"
#include "rtl/WinApi.h"

// Run every 50 ms until it reports done; after 100 tries the test fails and the give-up step ends what is open.
struct TPolledStep {
    std::function<bool()> Step;
    std::function<void()> GiveUp;
    Integer TriesLeft = 0;
};

inline TPolledStep& Polled()
{
    static TPolledStep polled;
    return polled;
}

inline void CALLBACK RunPolledStep(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    TPolledStep polled = std::move(Polled());
    Polled() = {};
    if (!polled.Step || polled.Step()) return;
    if (--polled.TriesLeft <= 0) {
        ADD_FAILURE() << "a step waited in vain";
        polled.GiveUp();
        return;
    }
    Polled() = std::move(polled);
    SetTimer(nullptr, 0, 50, RunPolledStep);
}

inline void Poll(std::function<bool()> step, std::function<void()> giveUp)
{
    Polled() = {std::move(step), std::move(giveUp), 100};
    SetTimer(nullptr, 0, 50, RunPolledStep);
}
