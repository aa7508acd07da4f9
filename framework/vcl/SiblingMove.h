// Moving a child window over its siblings so that what the move uncovers is repainted, and nothing more.
#pragma once

#include "rtl/Types.h"

class TWinControl;

// Moves the control to left, top, its size kept. Wine's own exposure of a moved child window has every sibling it
// uncovers paint its frame again, a grid's scroll bars whole; here the parent and each sibling it lay over get only the
// part the move uncovered, a sibling's frame only where the control lay over it. A control without a shown window
// is moved as SetBounds moves it; one already there is left alone.
void MoveOverSiblings(TWinControl* control, Integer left, Integer top);
