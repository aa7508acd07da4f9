// The paths a collector takes every day, in-process on the demo data as the host starts the program: picking a case
// from its list by click and by keys, the focus after the host's start, stepping past accounts below a minimum,
// the notes shown after a step, the client's texts, a case after the client's last, and the printed summary. Each
// drives real clicks and keys, then reads what the form shows, what the note file holds and what was printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "duntrack/AccountNotes.h"
#include "duntrack/HostMessages.h"
#include "duntrack/tests/NoteFileRecords.h"
#include "duntrack/tests/TrackingProgramFixture.h"
#include "hostdata/LookupFormHandlers.h"
#include "rtl/StringRoutines.h"
#include "tools/hostmsg/HostMsgSend.h"
#include "vcl/FilePrinterOutput.h"
#include "vcl/Grids.h"
#include "vcl/TestKeyChords.h"
#include "vxcontrols/edits/DBText.h"
#include "vxcontrols/lookup/vxdblook.h"

namespace {

// The middle of a row of the combo's open list, in the list's client coordinates.
TPoint ListRowPoint(TvxDBLookupCombo* combo, Integer row)
{
    const TRect cell = combo->DropDownGrid()->CellRect(0, row);
    return TPoint{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

// A step clears the figures and its queued Tab browses the account; the Tab waits on a timer until Alt is up, so
// the queue can run dry before it is sent.
void PumpUntilBrowsed(TClientCaseLookF1* a)
{
    PumpUntil([a] { return Trim(a->TotalAR->Caption()) != ""; });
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

    // Edits the grid's current row as a person does: a click on Edit, the text appended, Alt+S.
    void AppendToCurrentNote(const std::string& text)
    {
        ScriptNextDialog([text](TCustomForm* dialog) {
            ActivateForm(dialog);
            TypeKey(VK_END);
            TypeText(text);
            TypeKey('S', {ssAlt});
            if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
        });
        TControl* edit = Account()->ButtonEdit;
        MouseClick(edit, Point(edit->Width() / 2, edit->Height() / 2));
        PumpMessages();
    }

    // Types the minimum total A/R over its "0" as a person does: a click in the field, Home, Delete, the text.
    void TypeMinimumAR(const std::string& text)
    {
        MouseClick(Account()->EditMinAR, Point(5, 5));
        TypeKey(VK_HOME);
        TypeKey(VK_DELETE);
        TypeText(text);
    }

    // The first account of the note file with notes (a first note, sequence "0") whose key sorts after the key.
    std::string AccountWithNotesAfter(const std::string& key) const
    {
        std::string after;
        for (const std::string& record : NoteFileRecords()) {
            const std::string account = record.substr(0, AccountKeyLength);
            if (record[AccountKeyLength] == '0' && account > key && (after.empty() || account < after)) after = account;
        }
        return after;
    }

    // The note file's records of one account.
    std::vector<std::string> AccountNoteRecords(const std::string& client, const std::string& suffix) const
    {
        return AccountRecordsOf(NoteFileRecords(), client, suffix);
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

// Fault mended: the start-up's queued Tabs walked the form's tab order past the note grid to "Delete These Notes",
// where Enter, Enter deleted every note of the account.
TEST_F(AccountPaths, AfterTheHostsStartTheFocusIsOnTheNoteGridAndEnterDeletesNothing)
{
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    TClientCaseLookF1* a = Account();
    const std::vector<std::string> notes = AccountNoteRecords("ACME", "1");
    ASSERT_FALSE(notes.empty());
    TWinControl* focused = FindControl(GetFocus());
    EXPECT_TRUE(HasFocus(a->StringGrid1)) << (focused ? focused->Name() : "no control");
    TypeKey(VK_RETURN);
    TypeKey(VK_RETURN);
    PumpMessages();
    EXPECT_EQ(AccountNoteRecords("ACME", "1"), notes);
    EXPECT_EQ(Trim(a->ClientCode->Text()), "ACME");
    EXPECT_EQ(Trim(a->StringGrid1->Cells(0, 0)), Trim(notes[0].substr(AccountKeyLength + 1)));
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

// Fault mended: started on a case, the client's phone and CCA stayed hidden until the client was left once.
TEST_F(AccountPaths, StartedOnACaseTheClientsPhoneShowsAtOnce)
{
    Start({"", "HALE", "Hale, Victor"});
    const std::string phone = Account()->Phone->Caption(), cca = Account()->CCA->Caption();
    ASSERT_TRUE(Account()->Phone->Visible());
    ASSERT_FALSE(phone.empty());
    Restart();
    Start({"x", "HALE", "Hale, Victor", "12", "HALE-TRUST"});
    TClientCaseLookF1* a = Account();
    ASSERT_TRUE(a->CaseChosen());
    EXPECT_TRUE(a->Phone->Visible());
    EXPECT_TRUE(a->CCA->Visible());
    EXPECT_EQ(a->Phone->Caption(), phone);
    EXPECT_EQ(a->CCA->Caption(), cca);
    EXPECT_EQ(Trim(a->Phone->DataSource()->DataSet()->FieldByName("Client Code")->AsString()), "HALE")
        << "the texts are the client's";
}

// Fault mended: the step past an account below the minimum ran inside that account's browse, and the account it
// landed on showed no alternate identifier (nor printed one).
TEST_F(AccountPaths, AStepPastAnAccountBelowTheMinimumShowsTheAlternateIdentifier)
{
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    TClientCaseLookF1* a = Account();
    // BARR owes about a thousand, ACME/1 and DELGADO/1 more than two.
    TypeMinimumAR("2000");
    ASSERT_EQ(a->EditMinAR->Text(), "2000");
    MouseClick(a->NextBitBtn, Point(10, 10));
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "DELGADO");
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), "1");
    EXPECT_EQ(Trim(a->AlternateID->Text()), "DEL-2024-17");
    EXPECT_EQ(Trim(a->StringGrid1->Cells(0, 0)), "Settlement expected next quarter; client asks to defer payment.");
    MouseClick(a->PriorBitBtn, Point(10, 10));
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "ACME");
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), "1");
    EXPECT_EQ(Trim(a->AlternateID->Text()), "ACME-GEN");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    Screenshot(Main()->Handle(), "duntrack-minimum-step.png");
}

// Fault mended: a skip past accounts below the minimum that reached the list's end said "No more delinquent account
// records" twice: the case field the step's focus left browsed the step's client with no case, which was below the
// minimum too and queued one more Next.
TEST_F(AccountPaths, ASkipBelowTheMinimumThatReachesTheEndSaysSoOnce)
{
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    TClientCaseLookF1* a = Account();
    TypeMinimumAR("99999");
    MouseClick(a->NextBitBtn, Point(10, 10));
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "DELGADO");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"No more delinquent account records in this direction."});
    EXPECT_TRUE(HasFocus(a->NextBitBtn));
}

// Fault mended: after the client list was dropped and closed by its button, the next click on Next was swallowed.
TEST_F(AccountPaths, NextAfterTheClientListWasOpenedAndClosedByItsButtonSteps)
{
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    TClientCaseLookF1* a = Account();
    TControl* button = a->ClientCode->Button();
    MouseClick(button, Point(button->Width() / 2, button->Height() / 2));
    PumpMessages();
    ASSERT_TRUE(a->ClientCode->IsDroppedDown());
    MouseClick(button, Point(button->Width() / 2, button->Height() / 2));
    PumpMessages();
    ASSERT_FALSE(a->ClientCode->IsDroppedDown());
    MouseClick(a->NextBitBtn, Point(10, 10));
    PumpMessages();
    const TAccountFields next = AccountFieldsOf(AccountWithNotesAfter(AccountKey("ACME", "1")), false);
    EXPECT_EQ(Trim(a->ClientCode->Text()), Trim(next.ClientCode));
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), Trim(next.CaseSuffix));
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

// Fault mended: after a step the grid kept the scroll of the account before, and an account with more notes than the
// grid's visible rows was scrolled to its last: either way its first notes sat above the visible rows.
TEST_F(AccountPaths, AfterABrowseTheAccountsFirstNoteIsInSight)
{
    const auto firstNoteInSight = [this](const std::string& client, const std::string& note) {
        TStringGrid* grid = Account()->StringGrid1;
        EXPECT_EQ(Trim(Account()->ClientCode->Text()), client);
        EXPECT_EQ(Trim(grid->Cells(0, 0)), note);
        EXPECT_EQ(grid->TopRow(), 0) << client;
        const TRect cell = grid->CellRect(0, 0);
        EXPECT_GT(cell.bottom, cell.top) << client << "'s first note is painted";
    };
    const std::string delgadoFirst = "Settlement expected next quarter; client asks to defer payment.";
    const std::string barrFirst = "Client traveling; executor to settle after probate closes.";
    Start({"x", "DELGADO", "Delgado, Ramon", "1", "DEL-2024-17"});
    TClientCaseLookF1* a = Account();
    ASSERT_LT(a->StringGrid1->VisibleRowCount(), 5) << "five notes are more than the grid shows";
    firstNoteInSight("DELGADO", delgadoFirst);
    // The collector scrolls to the last note, then steps back and forth.
    MouseClick(a->StringGrid1, Point(20, 5));
    for (int i = 0; i < 5; ++i) TypeKey(VK_DOWN);
    PumpMessages();
    ASSERT_GT(a->StringGrid1->TopRow(), 0);
    MouseClick(a->PriorBitBtn, Point(10, 10));
    PumpMessages();
    firstNoteInSight("BARR", barrFirst);
    MouseClick(a->NextBitBtn, Point(10, 10));
    PumpMessages();
    firstNoteInSight("DELGADO", delgadoFirst);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    Screenshot(Main()->Handle(), "duntrack-step-notes.png");
}

// Fault mended: Next took its place from the record last read, not from the account shown: after the first note of
// an account was added Next went to the list's first account (or showed the same one again), and after an edit it
// skipped the account that follows, whose first note the rewrite had read last.
TEST_F(AccountPaths, NextAfterANoteIsAddedOrEditedShowsTheAccountThatFollows)
{
    const auto expectShown = [this](const std::string& key) {
        TClientCaseLookF1* a = Account();
        const TAccountFields fields = AccountFieldsOf(key, false);
        EXPECT_EQ(Trim(a->ClientCode->Text()), Trim(fields.ClientCode));
        EXPECT_EQ(Trim(a->CaseSuffix->Text()), Trim(fields.CaseSuffix));
        const std::vector<std::string> notes = AccountNoteRecords(fields.ClientCode, fields.CaseSuffix);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(Trim(a->StringGrid1->Cells(0, 0)), Trim(notes[0].substr(AccountKeyLength + 1)));
    };
    // A case without notes, started by the host: its first note.
    Start({"x", "ACME", "Acme Tooling Co.", "10", "PAT-4471"});
    ASSERT_TRUE(AccountNoteRecords("ACME", "10").empty());
    AddNote("first note of case ten");
    ASSERT_EQ(AccountNoteRecords("ACME", "10").size(), 1u);
    const std::string afterTen = AccountWithNotesAfter(AccountKey("ACME", "10"));
    ASSERT_FALSE(afterTen.empty());
    MouseClick(Account()->NextBitBtn, Point(10, 10));
    PumpMessages();
    expectShown(afterTen);
    Screenshot(Main()->Handle(), "duntrack-next-after-add.png");

    // An account's note edited: Next shows the account after it (the case just noted), not the one after that.
    Restart();
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    AppendToCurrentNote(" Half paid.");
    const std::vector<std::string> notes = AccountNoteRecords("ACME", "1");
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(Trim(notes[2].substr(AccountKeyLength + 1)), "Promised payment by the end of the month. Half paid.");
    MouseClick(Account()->NextBitBtn, Point(10, 10));
    PumpMessages();
    expectShown(AccountKey("ACME", "10"));
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

// Fault mended: the Delete key, whose code the period keys are taken as, put a "." into the case suffix, so a field
// cleared with Delete was refused as "No such case." when left.
TEST_F(AccountPaths, DeleteEmptiesTheCaseSuffixWithoutTypingAPeriod)
{
    Start({"x", "ACME", "Acme Tooling Co."});
    TClientCaseLookF1* a = Account();
    MouseClick(a->CaseSuffix, Point(5, a->CaseSuffix->Height() / 2));
    TypeText("12");
    TypeKey(VK_HOME, {ssShift});
    ASSERT_TRUE(WholeTextSelected(a->CaseSuffix)) << a->CaseSuffix->Text();
    TypeKey(VK_DELETE);
    PumpMessages();
    char shown[32] = {};
    GetWindowTextA(a->CaseSuffix->Handle(), shown, sizeof shown);
    EXPECT_EQ(Trim(shown), "");
    TypeKey(VK_TAB);
    PumpMessages();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    EXPECT_EQ(Trim(a->ClientCode->Text()), "ACME");
    EXPECT_FALSE(a->CaseChosen());
    EXPECT_EQ(Trim(a->LabelNumCases->Caption()), "Number of Cases:  3");
}

// Fault mended: a browse without a client (the code cleared, or a name refused) read the bill file unranged and
// showed the receivables of every client beside empty fields, with the phone of the client shown before.
TEST_F(AccountPaths, AnEmptiedClientCodeShowsNoFigures)
{
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    TClientCaseLookF1* a = Account();
    ASSERT_NE(Trim(a->TotalAR->Caption()), "");
    // The code is selected by keys: a click alone leaves the caret at the click now and then (cause not found).
    MouseClick(a->ClientCode, Point(5, a->ClientCode->Height() / 2));
    PumpMessages();
    ASSERT_TRUE(HasFocus(a->ClientCode));
    TypeKey(VK_HOME);
    TypeKey(VK_END, {ssShift});
    PumpMessages();
    ASSERT_TRUE(WholeTextSelected(a->ClientCode))
        << "focused: " << HasFocus(a->ClientCode) << ", selection " << a->ClientCode->SelStart() << "+"
        << a->ClientCode->SelLength() << " of \"" << a->ClientCode->Text() << "\"";
    TypeKey(VK_DELETE);
    TypeKey(VK_TAB);
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "");
    for (const std::string& figure : ShownFigures()) EXPECT_EQ(Trim(figure), "");
    EXPECT_FALSE(a->Phone->Visible()) << "no client's phone";
    EXPECT_FALSE(a->CCA->Visible());
    EXPECT_EQ(Trim(a->StringGrid1->Cells(0, 0)), "");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    Screenshot(Main()->Handle(), "duntrack-no-client.png");
}

// Fault mended: Alt+A pressed in the case suffix went through the field's type-ahead first, so the field took the
// "A" and the note was filed under the client's case "A", which does not exist.
TEST_F(AccountPaths, AltAInTheCaseSuffixAddsTheNoteToTheCaseShown)
{
    Start({"x", "ACME", "Acme Tooling Co.", "2", "ACME-LEASE-2"});
    TClientCaseLookF1* a = Account();
    MouseClick(a->CaseSuffix, Point(5, a->CaseSuffix->Height() / 2));
    ASSERT_TRUE(HasFocus(a->CaseSuffix));
    const size_t allBefore = NoteFileRecords().size();
    const std::vector<std::string> before = AccountNoteRecords("ACME", "2");
    ScriptNextDialog([](TCustomForm* dialog) {
        ActivateForm(dialog);
        TypeText("added with alt a");
        TypeKey('A', {ssAlt});
        if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    TypeKey('A', {ssAlt});
    PumpMessages();
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), "2");
    const std::vector<std::string> after = AccountNoteRecords("ACME", "2");
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), NoteRecordText(AccountKey("ACME", "2"), NoteSequence[before.size()], "added with alt a"));
    EXPECT_EQ(NoteFileRecords().size(), allBefore + 1) << "no note under another key";
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

// Fault mended: Next and Prior pressed as Alt+N and Alt+P queued their Tab while Alt was still held, so it was no
// Tab to the form: the client's list dropped down and the account was never browsed. In each entry mode they step
// twice and back as the buttons' clicks do.
TEST_F(AccountPaths, AltNAndAltPStepThroughTheAccounts)
{
    for (const std::string mode : {"C", "N"}) {
        SCOPED_TRACE(mode);
        Restart();
        SetHostSetting("EntryMode", mode);
        Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
        TClientCaseLookF1* a = Account();
        const std::string first = AccountWithNotesAfter(AccountKey("ACME", "1"));
        const std::string second = AccountWithNotesAfter(first);
        for (const std::string& key : {first, second}) {
            TypeKey('N', {ssAlt});
            PumpUntilBrowsed(a);
            const TAccountFields fields = AccountFieldsOf(key, false);
            EXPECT_EQ(Trim(a->ClientCode->Text()), Trim(fields.ClientCode));
            EXPECT_EQ(Trim(a->CaseSuffix->Text()), Trim(fields.CaseSuffix));
            EXPECT_FALSE(a->ClientCode->IsDroppedDown());
            EXPECT_NE(Trim(a->TotalAR->Caption()), "");
        }
        TypeKey('P', {ssAlt});
        PumpUntilBrowsed(a);
        EXPECT_EQ(Trim(a->ClientCode->Text()), Trim(AccountFieldsOf(first, false).ClientCode));
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    }
}

// Fault mended: a case number after the client's last case showed the engine's "DBI Error Code = DBIERR_EOF." in
// place of "No such case.": the search past the end of the client's range of cases raised the end of data.
TEST_F(AccountPaths, ACaseAfterTheClientsLastIsNoSuchCase)
{
    const auto onlyNoSuchCase = [this] {
        const std::vector<std::string> shown = ShownTexts();
        return !shown.empty() && std::all_of(shown.begin(), shown.end(), [](const std::string& text) {
            return text == "No such case.";
        });
    };
    Start({"x", "ACME", "Acme Tooling Co.", "99"});
    EXPECT_TRUE(onlyNoSuchCase()) << ShownTexts().front();
    dialogs_->Shown.clear();
    ASSERT_TRUE(SendHostMessage(JustCalledFromCaseName, CaseAtomText("ACME", "Acme Tooling Co.", "98")));
    PumpMessages();
    EXPECT_TRUE(onlyNoSuchCase());
    dialogs_->Shown.clear();
    TClientCaseLookF1* a = Account();
    MouseClick(a->CaseSuffix, Point(5, a->CaseSuffix->Height() / 2));
    a->CaseSuffix->SelectAll();
    TypeText("97");
    TypeKey(VK_TAB);
    PumpMessages();
    EXPECT_TRUE(onlyNoSuchCase());
}

// Fault mended: the summary's font was set at the screen's resolution and kept its pixel height on the printer's
// canvas: the summary printed about 1.6 points high.
TEST_F(AccountPaths, TheSummaryPrintedFromTheFileMenuIsTenPointsHigh)
{
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    std::remove(FilePrinterOutputPath().c_str());
    // Alt+F, P: the File menu's Print, the keys all in the input queue before the menu's loop reads them.
    for (const auto& [key, flags] : std::vector<std::pair<BYTE, DWORD>>{
             {VK_MENU, 0}, {'F', 0}, {'F', KEYEVENTF_KEYUP}, {VK_MENU, KEYEVENTF_KEYUP}, {'P', 0}, {'P', KEYEVENTF_KEYUP}})
        keybd_event(key, 0, flags, 0);
    ASSERT_TRUE(PumpUntil([] { return FilePrinterText().find("ORDAVANE DELINQUENT ACCOUNT TRACKING") != std::string::npos; },
                          30000));
    EXPECT_NE(FilePrinterText().find("Case Suffix: 1   Alternate Identifier: ACME-GEN"), std::string::npos);
    const std::vector<double> sizes = FilePrinterFontSizes();
    ASSERT_FALSE(sizes.empty());
    for (const double size : sizes) EXPECT_NEAR(size, 10, 0.25);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

// Fault mended: Alt+Down, taken by the case field to drop its list, left the menu bar active: the next Down opened
// the File menu and Enter ran its item, where the list should take them.
TEST_F(AccountPaths, AltDownDropsTheCaseListWhichTakesTheNextKeysWhicheverKeyComesUpFirst)
{
    for (const bool altUpFirst : {false, true}) {
        SCOPED_TRACE(altUpFirst ? "Alt up first" : "Down up first");
        Restart();
        Start({"x", "ACME", "Acme Tooling Co."});
        TClientCaseLookF1* a = Account();
        MouseClick(a->CaseSuffix, Point(5, a->CaseSuffix->Height() / 2));
        EXPECT_FALSE(MenuActivatedWhile([&] {
            if (altUpFirst)
                TypeKeyReleasingModifiersFirst(VK_DOWN, {ssAlt});
            else
                TypeKey(VK_DOWN, {ssAlt});
        }));
        ASSERT_TRUE(a->CaseSuffix->IsDroppedDown());
        TypeKey(VK_DOWN);
        TypeKey(VK_DOWN);
        TypeKey(VK_RETURN);
        PumpMessages();
        EXPECT_EQ(a->CaseSuffix->Text(), "      2");
        EXPECT_EQ(Trim(a->AlternateID->Text()), "ACME-LEASE-2");
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    }
}

// Fault mended: the Tab queued when the client code is full came while Shift of its last capital was still down,
// so it went back to Exit as a Shift+Tab, where the next Enter ended the program.
TEST_F(AccountPaths, AClientCodeEndedWithACapitalTabsForwardAsOneTypedInSmallLetters)
{
    const auto typeClientCode = [this](const std::function<void()>& typing) {
        Restart();
        Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
        TClientCaseLookF1* a = Account();
        MouseClick(a->ClientCode, Point(5, a->ClientCode->Height() / 2));
        a->ClientCode->SelectAll();
        typing();
        // The queued Tab comes once Shift is up, looked at again by a timer.
        PumpUntil([&] { return !HasFocus(a->ClientCode); }, 1000);
        PumpMessages();
        EXPECT_EQ(Trim(a->ClientCode->Text()), "DELGADO");
        return FindControl(GetFocus());
    };
    TWinControl* afterSmall = typeClientCode([] { TypeText("delgado"); });
    ASSERT_NE(afterSmall, nullptr);
    const std::string expected = afterSmall->Name();
    ASSERT_NE(expected, Account()->ClientCode->Name());
    TWinControl* afterCapitals = typeClientCode([] { TypeText("DELGADO"); });
    EXPECT_EQ(afterCapitals ? afterCapitals->Name() : "none", expected);
    TWinControl* afterShiftUpFirst = typeClientCode([] {
        TypeText("delgad");
        TypeKeyReleasingModifiersFirst('O', {ssShift});
    });
    EXPECT_EQ(afterShiftUpFirst ? afterShiftUpFirst->Name() : "none", expected);
}

// Fault mended: the note dialogs are shown again as they were left, so after Cancel by mouse the next showing had
// the focus on Cancel: the first letter typed pressed it and the rest went to the main window.
TEST_F(AccountPaths, ANoteDialogShownAfterACancelByMouseTakesTheTypedText)
{
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    TClientCaseLookF1* a = Account();
    const auto cancelByMouse = [](TCustomForm* dialog) {
        ActivateForm(dialog);
        auto* cancel = static_cast<TControl*>(dialog->FindComponent("BitBtnCancel"));
        MouseClick(cancel, Point(cancel->Width() / 2, cancel->Height() / 2));
        if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    };
    const auto typeAnd = [](const std::string& text, Word end, Word saveKey) {
        return [=](TCustomForm* dialog) {
            ActivateForm(dialog);
            TypeKey(end);
            TypeText(text);
            TypeKey(saveKey, {ssAlt});
            if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
        };
    };
    const std::vector<std::string> before = AccountNoteRecords("ACME", "1");
    ScriptNextDialog(cancelByMouse);
    TypeKey('A', {ssAlt});
    ScriptNextDialog(typeAnd("Called AP again", VK_HOME, 'A'));
    TypeKey('A', {ssAlt});
    PumpMessages();
    std::vector<std::string> after = AccountNoteRecords("ACME", "1");
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), NoteRecordText(AccountKey("ACME", "1"), NoteSequence[before.size()], "Called AP again"));

    TControl* edit = a->ButtonEdit;
    const std::string edited = Trim(a->StringGrid1->Cells(0, a->StringGrid1->Row()));
    ScriptNextDialog(cancelByMouse);
    MouseClick(edit, Point(edit->Width() / 2, edit->Height() / 2));
    ScriptNextDialog(typeAnd(" Sent notice.", VK_END, 'S'));
    MouseClick(edit, Point(edit->Width() / 2, edit->Height() / 2));
    PumpMessages();
    after = AccountNoteRecords("ACME", "1");
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(Trim(after.back().substr(AccountKeyLength + 1)), edited + " Sent notice.");
    EXPECT_EQ(Trim(a->ClientCode->Text()), "ACME");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

// Fault mended: with a refused case or an unknown client left in the fields, Alt+A filed a note under what the
// fields held while another account's figures showed, and Alt+D asked to delete that account's notes.
TEST_F(AccountPaths, NotesAreAddedAndDeletedOnlyForTheAccountShown)
{
    const struct {
        const char* Name;
        bool InClientCode;
        const char* Typed;
    } cases[] = {{"refused case", false, "99"}, {"unknown client", true, "NOSUCH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
        TClientCaseLookF1* a = Account();
        const std::vector<std::string> before = NoteFileRecords();
        TvxDBLookupCombo* field = c.InClientCode ? a->ClientCode : a->CaseSuffix;
        MouseClick(field, Point(5, field->Height() / 2));
        field->SelectAll();
        TypeText(c.Typed);
        TypeKey(VK_TAB);
        PumpMessages();
        ASSERT_FALSE(ShownTexts().empty()) << "the typed account is refused";
        ScriptNextDialog([](TCustomForm* dialog) {
            ActivateForm(dialog);
            TypeText("filed elsewhere");
            TypeKey('A', {ssAlt});
            if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
        });
        TypeKey('A', {ssAlt});
        dialogs_->AnswerNextBox(mrYes);
        TypeKey('D', {ssAlt});
        PumpMessages();
        EXPECT_EQ(NoteFileRecords(), before);
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Please specify a client or a client-matter combination."})
            << "said once for Alt+A; Alt+D finds no notes shown to delete";
    }
}

// Fault mended: Tab out of an emptied case field queued the Space and Tab that finish a typed suffix; the Space never
// reached the empty field, and from then on each Tab and Enter in the case field was eaten as if they were coming.
TEST_F(AccountPaths, AnEmptiedCaseFieldLeftWithTabStillTakesTheNextCase)
{
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    ASSERT_TRUE(NumericOrder);
    TClientCaseLookF1* a = Account();
    MouseClick(a->CaseSuffix, Point(5, a->CaseSuffix->Height() / 2));
    a->CaseSuffix->SelectAll();
    TypeKey(VK_DELETE);
    TypeKey(VK_TAB);
    PumpMessages();
    EXPECT_FALSE(HasFocus(a->CaseSuffix));
    a->CaseSuffix->SetFocus();
    PumpMessages();
    a->CaseSuffix->SelectAll();
    TypeText("2");
    TypeKey(VK_TAB);
    PumpMessages();
    EXPECT_FALSE(HasFocus(a->CaseSuffix));
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), "2");
    EXPECT_EQ(Trim(a->AlternateID->Text()), "ACME-LEASE-2");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}



// Fault mended: a Space typed after a case number ranges the case list from it; that suffix replaced by a lower one
// and the field left by a click (no queued Space to range the list again) searched the old range: ACME's case 2,
// typed after 10, was refused with the engine's beginning-of-data error.
TEST_F(AccountPaths, ACaseTypedOverASuffixWhoseSpaceRangedTheListIsTakenWhenLeftByAClick)
{
    Start({"x", "ACME", "Acme Tooling Co.", "2"});
    const std::vector<std::string> caseTwoFigures = ShownFigures();
    Restart();
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    ASSERT_TRUE(NumericOrder);
    ASSERT_NE(ShownFigures(), caseTwoFigures);
    TClientCaseLookF1* a = Account();
    MouseClick(a->CaseSuffix, Point(5, a->CaseSuffix->Height() / 2));
    a->CaseSuffix->SelectAll();
    TypeText("10 ");
    PumpMessages();
    ASSERT_TRUE(a->CaseSuffix->IsDroppedDown());
    TypeKey(VK_ESCAPE);
    TypeKey(VK_END);
    TypeKey(VK_BACK);
    PumpMessages();
    ASSERT_EQ(Trim(a->CaseSuffix->Text()), "");
    TypeText("2");
    MouseClick(a->StringGrid1, Point(40, 5));
    PumpMessages();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    EXPECT_TRUE(HasFocus(a->StringGrid1));
    EXPECT_EQ(Trim(a->AlternateID->Text()), "ACME-LEASE-2");
    EXPECT_EQ(ShownFigures(), caseTwoFigures);
}

}  // namespace
