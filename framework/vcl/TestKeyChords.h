// Test helpers for key chords as a fast typist's keyboard sends them (the modifiers may come up before the key), and
// for whether keys left the menu bar active.
#pragma once

#include <functional>

#include "vcl/Controls.h"

// Presses the modifiers and the key through the input queue, then releases the modifiers before the key, with no
// pause; pumps as TypeKey does.
void TypeKeyReleasingModifiersFirst(Word key, TShiftState shift);
// Runs the typing, then pumps a while: true when a menu's loop (the menu bar made active by Alt's release) ran
// meanwhile. Such a menu is ended at once, so that the typing goes on.
bool MenuActivatedWhile(const std::function<void()>& typing);
