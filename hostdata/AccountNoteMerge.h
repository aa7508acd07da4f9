// What the two programs write when they save an account's notes: the notes now in the note file with the changes
// the user made to the notes shown, so that notes another workstation saved meanwhile are kept.
#pragma once

#include <string>
#include <vector>

// The notes to write, trimmed, in order. shown: the notes the screen was loaded from; edited: the screen's lines,
// line i being shown note i as the user left it (empty: removed; beyond the shown notes: added); saved: the notes
// the file holds now. A changed or removed line changes or removes its old text where the file still holds it (at
// its own place first); a changed line whose old text the file no longer holds, and every added line, comes after
// the file's notes. With saved equal to shown this is the edited lines without the empty ones.
std::vector<std::string> MergeNoteChanges(const std::vector<std::string>& shown, const std::vector<std::string>& edited,
                                          const std::vector<std::string>& saved);

// Whether two lists of notes hold the same texts, trimmed, in the same order.
bool SameNotes(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The information given after a save that kept notes saved at another workstation since the account was shown.
std::string NotesMergedText(const std::string& accountName);
// The refusals when the notes were changed at another workstation since they were shown.
std::string NotesChangedNotDeletedText(const std::string& accountName);
std::string NotesChangedTooManyText(const std::string& accountName, size_t maxNotes);
