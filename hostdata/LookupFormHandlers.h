// The routines the programs' client/case lookup forms share beside their common form: their message boxes beside a
// combo, the Tab queued when a field is full, the room the case fields lack, the cover edits' message, the alternate
// identifier's character case, the client and case-suffix keys, and the hourglass.
#pragma once

#include <functional>
#include <string>

#include "vcl/Controls.h"

class TDataSet;
class TvxDBCustomLookupCombo;

// The dialog service's information box at the combo's client origin moved by (dx, dy).
void InformAtCombo(TControl* combo, const std::string& text, Integer dx, Integer dy);
// A key press as if typed: it reaches the focused window after the messages already posted, foreground or not.
void QueueKeyPress(Word key);
// Runs the call once every queued key press has been delivered and handled (also those queued meanwhile), and the
// messages posted before; at once after the messages posted before when no key waits. An owner that goes away
// first forgets its calls.
void CallWhenQueuedKeysHandled(const void* owner, std::function<void()> call);
void ForgetQueuedCalls(const void* owner);

// The text holds 7 characters and the caret stands after the seventh.
bool CaretAfterSeventh(TvxDBCustomLookupCombo* combo);
// The selection is the whole text (an empty field included).
bool WholeTextSelected(TvxDBCustomLookupCombo* combo);
// A full client code moves on: a Tab key press is queued.
void TabWhenClientCodeFull(TvxDBCustomLookupCombo* clientCode);
// A cover edit (Tag 1-3) was clicked: the box naming its field; then the focus goes to next.
void ExplainCoverEdit(TObject* coverEdit, TWinControl* next);
// How much wider the client code and case suffix must both grow for their text areas (formatting rectangles, left
// of their buttons) to show seven narrow letters of their own fonts; 0 when they are wide enough.
Integer CaseFieldsRoomLacking(TvxDBCustomLookupCombo* clientCode, TvxDBCustomLookupCombo* caseSuffix);
// The alternate identifier is upper case exactly when the caption setting is "Y".
void SetAltIDCharCase(TvxDBCustomLookupCombo* alternateID, const std::string& altIDCaption);

// The table field's text.
std::string FieldText(TDataSet* table, const char* field);
// A client code as the keys hold it: left-justified in 7 characters.
std::string ClientKey(const std::string& code);
// The text begins with a prefix that is not empty.
bool StartsWith(const std::string& text, const std::string& prefix);
// The case suffix a case field's text names: its first 7 characters, trimmed.
std::string SuffixOf(const std::string& text);

// The mouse cursor is the hourglass while it lives.
class THourGlass {
public:
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    TCursor saved_;
};
