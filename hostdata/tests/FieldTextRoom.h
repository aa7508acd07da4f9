// What a lookup field shows of a text: its text area is the edit's formatting rectangle left of its button.
#pragma once

#include <string>

#include "vcl/Controls.h"

class TvxDBCustomLookupCombo;

// How many pixels the text, in the field's font, is wider than the field's text area; 0 or less when it fits.
Integer TextWidthBeyondRoom(TvxDBCustomLookupCombo* field, const std::string& text);
