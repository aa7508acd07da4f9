/*
 * Merges a user's edits to an account's notes into the notes the file holds now, comparing texts
 * trimmed, and builds the messages shown when another workstation changed the notes meanwhile.
 */
#include "hostdata/AccountNoteMerge.h"

#include <algorithm>
#include <optional>

#include "rtl/StringRoutines.h"

namespace {

// A line past the end reads as empty. So an edited line beyond the shown notes counts as added,
// and a shown note with no edited line counts as removed.
std::string LineAt(const std::vector<std::string>& lines, size_t i)
{
    return i < lines.size() ? Trim(lines[i]) : std::string();
}

std::string ChangedElsewhere(const std::string& accountName)
{
    return "The notes for " + accountName + " were changed at another workstation while they were shown here.";
}

}  // namespace

std::vector<std::string> MergeNoteChanges(const std::vector<std::string>& shown, const std::vector<std::string>& edited,
                                          const std::vector<std::string>& saved)
{
    // kept has one slot per saved note, starting as its trimmed text, and becomes nullopt where
    // the user removed that note. claimed lets each saved note answer at most one changed line, so
    // two equal shown notes edited differently land on two saved copies.
    std::vector<std::optional<std::string>> kept(saved.size());
    std::vector<bool> claimed(saved.size());
    for (size_t j = 0; j < saved.size(); ++j) kept[j] = Trim(saved[j]);
    std::vector<std::string> added;
    for (size_t i = 0; i < std::max(shown.size(), edited.size()); ++i) {
        const std::string before = LineAt(shown, i), after = LineAt(edited, i);
        if (before == after) continue;
        auto holds = [&](size_t j) { return j < saved.size() && !claimed[j] && Trim(saved[j]) == before; };
        // The same index is tried first, then the first unclaimed match from index 0. Example:
        // shown {a,b}, edited {a,c} and saved {x,a,b}. At i=1, saved[1] is a, not b, so the scan
        // finds index 2, and the result is {x,a,c}.
        size_t at = holds(i) ? i : 0;
        while (!before.empty() && at < saved.size() && !holds(at)) ++at;
        // An empty old text means an added line. An old text the file no longer holds means
        // another workstation already changed it. Either way, a non-empty new text goes after the
        // file's notes.
        if (before.empty() || at == saved.size()) {
            if (!after.empty()) added.push_back(after);
            continue;
        }
        claimed[at] = true;
        kept[at] = after.empty() ? std::nullopt : std::optional(after);
    }
    std::vector<std::string> notes;
    // Removed and blank slots drop out, and the added lines follow in their edited order.
    for (const auto& note : kept)
        if (note && !note->empty()) notes.push_back(*note);
    notes.insert(notes.end(), added.begin(), added.end());
    return notes;
}

bool SameNotes(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // The sizes are compared first because this form of std::equal reads as many elements of b as
    // a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const std::string& x, const std::string& y) {
               return Trim(x) == Trim(y);
           });
}

std::string NotesMergedText(const std::string& accountName)
{
    // "\r\r" puts a blank line between the notice and the outcome.
    return ChangedElsewhere(accountName) + "\r\rYour changes were saved together with those; the notes are shown as "
                                           "they are now in the note file.";
}

std::string NotesChangedNotDeletedText(const std::string& accountName)
{
    return ChangedElsewhere(accountName) + "\r\rNothing was deleted; the notes are shown as they are now in the note "
                                           "file.";
}

std::string NotesChangedTooManyText(const std::string& accountName, size_t maxNotes)
{
    return ChangedElsewhere(accountName) + "\r\rTogether with your changes they would be more than " +
           std::to_string(maxNotes) + " notes, so your changes were not saved; the notes are shown as they are now "
                                      "in the note file.";
}
