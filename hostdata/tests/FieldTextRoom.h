// What a lookup field shows of a code: its text area is the edit's formatting rectangle left of its button.
#pragma once

class TvxDBCustomLookupCombo;

// The field shows all seven characters of a code, left- or right-justified ("DELGADO", "      1"), with the caret
// after the seventh and the text not scrolled.
void ExpectSevenCharactersShown(TvxDBCustomLookupCombo* field);
