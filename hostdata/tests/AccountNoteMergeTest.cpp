// The notes a save writes: the user's changes to the notes shown, made to the notes the file holds now.
#include <gtest/gtest.h>

#include "hostdata/AccountNoteMerge.h"

namespace {

using Notes = std::vector<std::string>;

// Each case must give Written from MergeNoteChanges(Shown, Edited, Saved). In the first case the
// blank line goes and "c " is trimmed, leaving a, c, d. In the moved case the edited "y" replaces
// the first saved "x" not yet matched, leaving n, y, x.
TEST(AccountNoteMerge, TheUsersChangesAreMadeToTheNotesSavedMeanwhile)
{
    // Shown is what the user saw, Edited what they saved, Saved what the file holds now, and
    // Written the expected merge.
    const struct {
        const char* Name;
        Notes Shown, Edited, Saved, Written;
    } cases[] = {
        {"nothing saved meanwhile: the edited lines without gaps", {"a", "b", "c"}, {"a", "", "c ", "d"},
         {"a", "b", "c"}, {"a", "c", "d"}},
        {"a note added elsewhere stays, the user's new one follows it", {"a", "b"}, {"a", "B", "mine"},
         {"a", "b", "theirs"}, {"a", "B", "theirs", "mine"}},
        {"a note removed here goes, one added elsewhere stays", {"a", "b"}, {"", "b"}, {"a", "b", "theirs"},
         {"b", "theirs"}},
        {"a note changed elsewhere and here: both versions stay", {"a", "b"}, {"a", "mine"}, {"a", "theirs"},
         {"a", "theirs", "mine"}},
        {"a note removed elsewhere and changed here comes back as changed", {"a", "b"}, {"a", "mine"}, {"a"},
         {"a", "mine"}},
        {"a note removed elsewhere stays removed", {"a", "b"}, {"a", "b", "mine"}, {"b"}, {"b", "mine"}},
        {"equal notes: each line changes its own", {"x", "x"}, {"x", "y"}, {"x", "x"}, {"x", "y"}},
        {"equal notes moved elsewhere: the first free one changes", {"x", "x"}, {"y", "x"}, {"n", "x", "x"},
         {"n", "y", "x"}},
        {"every note deleted elsewhere: only the user's changes", {"a", "b"}, {"a", "b", "mine"}, {}, {"mine"}},
    };
    // The case name is streamed into the failure, so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(MergeNoteChanges(c.Shown, c.Edited, c.Saved), c.Written) << c.Name;
}

// Notes are compared line by line after trimming, so order and count still matter.
TEST(AccountNoteMerge, NotesAreTheSameWhenTheirTrimmedTextsAre)
{
    // Leading and trailing spaces are ignored.
    EXPECT_TRUE(SameNotes({"a ", " b"}, {"a", "b"}));
    // Swapped order and an extra line both make the notes differ.
    EXPECT_FALSE(SameNotes({"a", "b"}, {"b", "a"}));
    EXPECT_FALSE(SameNotes({"a"}, {"a", "b"}));
}

}  // namespace
