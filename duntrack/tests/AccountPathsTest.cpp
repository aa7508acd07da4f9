// The paths a collector takes every day, in-process on the demo data as the host starts the program: picking a case
// from its list by click and by keys, the focus after the host's start, stepping past accounts below a minimum,
// the notes shown after a step, the client's texts, and the refusals of a host's case message. Each drives real
// clicks and keys, then reads what the form shows and what the note file holds.
#include <gtest/gtest.h>

#include "duntrack/AccountNotes.h"
#include "duntrack/AddNoteU.h"
#include "duntrack/tests/TrackingProgramFixture.h"
#include "rtl/StringRoutines.h"
#include "vcl/Grids.h"
#include "vxcontrols/DBText.h"
#include "vxcontrols/vxdblook.h"

namespace {

// The middle of a row of the combo's open list, in the list's client coordinates.
TPoint ListRowPoint(TvxDBLookupCombo* combo, Integer row)
{
    const TRect cell = combo->DropDownGrid()->CellRect(0, row);
    return TPoint{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

class AccountPaths : public TrackingProgram {
protected:
    // Adds a note as a person does: a click on Add, the text typed, Alt+A.
    void AddNote(const std::string& text)
    {
        ScriptNextDialog([text](TCustomForm* dialog) {
            ActivateForm(dialog);
            TypeText(text);
            TypeKey('A', {ssAlt});
            if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
        });
        MouseClick(Account()->AddBitBtn, Point(10, 10));
        PumpMessages();
    }

    // The note file's records of one account.
    std::vector<std::string> AccountNoteRecords(const std::string& client, const std::string& suffix) const
    {
        std::vector<std::string> records;
        for (const std::string& record : NoteFileRecords())
            if (record.substr(0, AccountKeyLength) == AccountKey(client, suffix)) records.push_back(record);
        return records;
    }
};

// Fault mended: a case taken from its list kept the list's whole value (the right-justified suffix and the client
// code) in the field when a Tab left it: the browse found no such account (zero figures, no notes) and a note was
// filed under a key no account has.
TEST_F(AccountPaths, ACaseTakenFromItsListIsShownBrowsedAndNotedAsItsSuffix)
{
    Start({"x", "ACME", "Acme Tooling Co.", "2"});
    const std::vector<std::string> hostFigures = ShownFigures();
    ASSERT_NE(Trim(Account()->TotalAR->Caption()), "0.00");
    const std::string pickedBy[] = {"click", "keys"};
    for (const std::string& way : pickedBy) {
        SCOPED_TRACE(way);
        Restart();
        Start({"x", "ACME", "Acme Tooling Co."});
        TClientCaseLookF1* a = Account();
        ASSERT_EQ(a->CaseSuffix->Text(), "");
        MouseClick(a->CaseSuffix, Point(5, a->CaseSuffix->Height() / 2));
        if (way == "click") {
            TControl* button = a->CaseSuffix->Button();
            MouseClick(button, Point(button->Width() / 2, button->Height() / 2));
            ASSERT_TRUE(a->CaseSuffix->IsDroppedDown());
            MouseClick(a->CaseSuffix->DropDownGrid(), ListRowPoint(a->CaseSuffix, 1));
        } else {
            TypeKey(VK_DOWN, {ssAlt});
            ASSERT_TRUE(a->CaseSuffix->IsDroppedDown());
            // The first Down takes the list's current row, the second the next one.
            TypeKey(VK_DOWN);
            TypeKey(VK_DOWN);
            ASSERT_EQ(a->CaseSuffix->Text().substr(0, 7), "      2");
            TypeKey(VK_RETURN);
        }
        PumpMessages();
        EXPECT_FALSE(HasFocus(a->CaseSuffix));
        EXPECT_EQ(a->CaseSuffix->Text(), "      2");
        EXPECT_EQ(ShownFigures(), hostFigures);
        EXPECT_EQ(Trim(a->AlternateID->Text()), "ACME-LEASE-2");
        const std::vector<std::string> before = AccountNoteRecords("ACME", "2");
        const size_t allBefore = NoteFileRecords().size();
        AddNote("picked by " + way);
        const std::vector<std::string> after = AccountNoteRecords("ACME", "2");
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back(), NoteRecordText(AccountKey("ACME", "2"), NoteSequence[before.size()], "picked by " + way));
        EXPECT_EQ(NoteFileRecords().size(), allBefore + 1) << "no note under another key";
        EXPECT_EQ(Trim(a->StringGrid1->Cells(0, Integer(before.size()))), "picked by " + way);
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
        if (way == "click") Screenshot(Main()->Handle(), "duntrack-case-from-list.png");
    }
}

}  // namespace
