// The account form's notes on fixture files: the view, the save with its renumbering, Next and Prior over the note
// file, Delete, the accounts the file holds too many notes for, record locks held by a second client, and another
// workstation writing the same notes or a save killed midway.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "dunlist/OVWDatModU.h"
#include "dunlist/tests/NoteViewerFixture.h"
#include "engine/btrieve/BtrWObj.h"
#include "hostdata/AccountNoteMerge.h"
#include "hostdata/tests/FontSelections.h"
#include "hostdata/tests/Invalidations.h"
#include "hostdata/tests/SecondProcess.h"
#include "hostdata/tests/SteppingTicks.h"
#include "rtl/ThrownExceptions.h"
#include "vcl/tests/MessageCounter.h"

namespace {

using Texts = std::vector<std::string>;

const std::string NoMoreNotes = "No more notes in this direction";

class NoteEditor : public NoteViewerTest {
protected:
    void Click(TControl* button)
    {
        ClickControl(button);
        PumpMessages();
    }
    void Save() { Click(frame_->SaveBitBtn); }
    void Next() { Click(frame_->NextBitBtn); }
    void Prior() { Click(frame_->PriorBitBtn); }
    std::string Account() const { return ShownClient() + "/" + ShownCase(); }
    // The frame shows what a paint of it whole shows (the caret, which blinks in the focused line, hidden).
    void ExpectFrameAsPaintedWhole(const std::string& step)
    {
        HideCaret(nullptr);
        const RECT frame = ScreenClientRect(frame_->Handle());
        const std::vector<TColor> shown = TWindowImage(frame_->Handle()).Region(frame);
        RedrawWindow(frame_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_EQ(TWindowImage(frame_->Handle()).Region(frame), shown) << step;
        ShowCaret(nullptr);
    }
};

}  // namespace

TEST_F(NoteEditor, StartsOnTheFirstAccountOfTheNoteFileAtClientLevel)
{
    EXPECT_EQ(Account(), "ACME/");
    EXPECT_EQ(Lines(), Texts{"acme client note"});
    EXPECT_EQ(account_->ClientName->Text(), "Acme, Ann");
    EXPECT_EQ(account_->Ccadat->Caption(), "AB");
    EXPECT_EQ(account_->PhoneDat->Caption(), "555-0101");
    EXPECT_TRUE(account_->canumdat->Visible()) << "the case count shows at client level";
    EXPECT_EQ(account_->canumdat->Caption(), "2 cases");
    EXPECT_FALSE(account_->ClientCode->Enabled()) << "the lookup fields rest while an account is shown";
    EXPECT_TRUE(frame_->ButtonPanel->Enabled());
    EXPECT_EQ(GetFocus(), account_->NoteEdits[1]->Handle()) << "the first empty line after the notes";
    EXPECT_TRUE(ShownTexts().empty());
    SaveWindowToPng(frame_->Handle(), "dunlist_frame.png");
}

// Lines A, empty, B: two notes numbered 0 and 1; the lines close up; the other accounts stay as they were.
TEST_F(NoteEditor, SaveRenumbersTheKeptLinesAndRewritesOnlyTheShownAccount)
{
    account_->NoteEdits[0]->SetFocus();
    SetLines({"A", "", "  B  "});
    account_->NoteEdits[5]->SetFocus();
    TypeText("typed");
    Save();
    EXPECT_EQ(NoteFile(), (Texts{"ACME||0|A", "ACME||1|B", "ACME||2|typed", "ACME|1|0|case one first",
                                 "ACME|1|1|case one second", "BOLT|7|0|bolt seven"}));
    EXPECT_EQ(Lines(), (Texts{"A", "B", "typed"}));
    EXPECT_FALSE(account_->NotesChanged());
    EXPECT_TRUE(ShownTexts().empty());
}

// Trailing blanks make a line differ from its copy (the question comes) but not from the file (no rewrite).
TEST_F(NoteEditor, ALineChangedOnlyByTrailingBlanksAsksButSavesNothing)
{
    SetLines({"acme client note  "});
    dialogs_->AnswerNextBox(mrOk);
    Next();
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0], "Save changes to ACME    notes?");
    EXPECT_EQ(NoteFile()[0], "ACME||0|acme client note");
    EXPECT_EQ(Account(), "ACME/1");
}

TEST_F(NoteEditor, NextAndPriorWalkTheAccountsAndStopWithAMessage)
{
    Texts walk;
    for (int i = 0; i < 3; ++i) {
        Next();
        walk.push_back(Account());
    }
    EXPECT_EQ(walk, (Texts{"ACME/1", "BOLT/7", "BOLT/7"}));
    EXPECT_EQ(ShownTexts(), Texts{NoMoreNotes});
    EXPECT_EQ(Lines(), Texts{"bolt seven"}) << "the shown account stays";
    walk.clear();
    for (int i = 0; i < 3; ++i) {
        Prior();
        walk.push_back(Account());
    }
    EXPECT_EQ(walk, (Texts{"ACME/1", "ACME/", "ACME/"}));
    EXPECT_EQ(ShownTexts(), (Texts{NoMoreNotes, NoMoreNotes}));
    EXPECT_EQ(Lines(), Texts{"acme client note"});
}

// A step sets the first line's text once, to the next account's note: the line is not emptied first (each text set
// has the line measure and redraw itself).
TEST_F(NoteEditor, AStepSetsEachNoteLinesTextOnce)
{
    const std::pair<TBitBtn*, Texts> steps[] = {{frame_->NextBitBtn, {"case one first", "case one second"}},
                                                {frame_->PriorBitBtn, {"acme client note"}}};
    for (const auto& [button, lines] : steps) {
        PumpMessages();
        TMessageCounter textsSet(account_->NoteEdits[0]->Handle(), WM_SETTEXT);
        Click(button);
        ASSERT_EQ(Lines(), lines);
        EXPECT_EQ(textsSet.Count(), 1) << button->Name();
    }
}

// A step reads the note file up to the end of the range it sets, and each account's notes and figures to the ends
// of their ranges: the engine answers a range's end and the file's own ends without throwing an exception, as each
// throw is costly to unwind. The throws left are a table's open asking its cursor for a property it does not have,
// and of the fixture's empty files: the current record and the position of a cursor on one.
TEST_F(NoteEditor, AStepThrowsNoExceptionAtTheEndsOfItsRanges)
{
    if (!TThrownExceptions::Seen) GTEST_SKIP() << "this build's throws do not go through the system";
    Next();
    Prior();
    ASSERT_EQ(Account(), "ACME/");
    std::map<std::string, Integer> thrown;
    for (const auto& [button, reached] : {std::pair{frame_->NextBitBtn, "ACME/1"}, {frame_->PriorBitBtn, "ACME/"}}) {
        TThrownExceptions exceptions;
        Click(button);
        ASSERT_EQ(Account(), reached);
        thrown[button->Name()] = exceptions.Count();
    }
    EXPECT_EQ(thrown, (std::map<std::string, Integer>{{"NextBitBtn", 13}, {"PriorBitBtn", 25}}));
    EXPECT_TRUE(ShownTexts().empty());
}

// A step selects a font into a window's DC only where the DC does not hold it yet (labels of one font painted in
// turn take it once; a button draws in the font its window holds), and what it paints is what a paint of the whole
// frame shows.
TEST_F(NoteEditor, AStepSelectsNoFontIntoAWindowThatHoldsItAlready)
{
    std::map<std::string, Integer> selected;
    for (const auto& [button, reached] : {std::pair{frame_->NextBitBtn, "ACME/1"}, {frame_->PriorBitBtn, "ACME/"}}) {
        PumpMessages();
        {
            TFontSelections selections;
            Click(button);
            selected[button->Name()] = selections.Count();
        }
        ASSERT_EQ(Account(), reached);
        ExpectFrameAsPaintedWhole(button->Name());
    }
    EXPECT_EQ(selected, (std::map<std::string, Integer>{{"NextBitBtn", 0}, {"PriorBitBtn", 1}}));
}

// A step to a client's account shows the client's figures alone: no case's identifier goes into the field on the way.
TEST_F(NoteEditor, AStepToAClientShowsNoCasesIdentifierOnTheWay)
{
    Next();
    ASSERT_EQ(Account(), "ACME/1");
    ASSERT_EQ(account_->AlternateID->Text(), "ALT-ACME-1");
    PumpMessages();
    TMessageCounter identifiersSet(account_->AlternateID->Handle(), WM_SETTEXT);
    Prior();
    ASSERT_EQ(Account(), "ACME/");
    EXPECT_EQ(account_->AlternateID->Text(), "");
    EXPECT_EQ(account_->canumdat->Caption(), "2 cases");
    EXPECT_EQ(identifiersSet.Count(), 1);
}

// The windows painted while the recorder lives (each once however often): WM_PAINT as the thread takes it.
class TPaintedWindows {
public:
    TPaintedWindows()
    {
        painted_.clear();
        hook_ = SetWindowsHookExA(WH_GETMESSAGE, Taken, nullptr, GetCurrentThreadId());
    }
    ~TPaintedWindows() { UnhookWindowsHookEx(hook_); }
    bool Painted(TWinControl* control) const { return Painted(control->Handle()); }
    bool Painted(HWND window) const { return painted_.count(window) > 0; }

private:
    static LRESULT CALLBACK Taken(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (code == HC_ACTION && msg->message == WM_PAINT) painted_.insert(msg->hwnd);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline std::set<HWND> painted_;
    HHOOK hook_;
};

// A step paints the note lines whose texts change and leaves the others, and the figure panels, whose figures are
// the same for both accounts, as they were.
TEST_F(NoteEditor, AStepPaintsOnlyTheLinesAndFiguresItChanges)
{
    PumpMessages();
    TPaintedWindows painted;
    Next();
    ASSERT_EQ(Account(), "ACME/1");
    EXPECT_EQ(Lines(), (Texts{"case one first", "case one second"}));
    EXPECT_TRUE(painted.Painted(account_->NoteEdits[0]));
    EXPECT_TRUE(painted.Painted(account_->NoteEdits[1]));
    for (Integer i = 3; i < NoteLineCount; ++i) EXPECT_FALSE(painted.Painted(account_->NoteEdits[i])) << "line " << i;
    for (TPanel* panel : {account_->CTDPanel, account_->LastPayPanel, account_->WIPPanel, account_->ARPanel})
        EXPECT_FALSE(painted.Painted(panel)) << panel->Name();
}

// A step that hides the case count (client level to a case) redraws what lay under it and no other label of the
// form: the labels that keep their texts are not drawn again.
TEST_F(NoteEditor, AStepDrawsNoLabelItLeavesAsItWas)
{
    PumpMessages();
    std::map<TLabel*, std::unique_ptr<TCanvasRecorder>> recorders;
    for (Integer i = 0; i < account_->ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(account_->Components(i))) {
            recorders[label] = std::make_unique<TCanvasRecorder>();
            label->Canvas()->SetListener(recorders[label].get());
        }
    const TRect caseCount = account_->canumdat->BoundsRect();
    Next();
    ASSERT_EQ(Account(), "ACME/1");
    ASSERT_FALSE(account_->canumdat->Visible());
    std::vector<std::string> drawn;
    for (auto& [label, recorder] : recorders) {
        label->Canvas()->SetListener(nullptr);
        TRect overlap{};
        const TRect bounds = label->BoundsRect();
        const bool underCaseCount =
                label->Parent() == account_->canumdat->Parent() && IntersectRect(&overlap, &bounds, &caseCount);
        if (!recorder->Drawings.empty() && !underCaseCount) drawn.push_back(label->Name());
    }
    EXPECT_EQ(drawn, std::vector<std::string>{});
}

// A click on Next or Prior paints that button, which the click pressed and focused, and Exit, the default button,
// whose frame the focused button takes meanwhile; the focus passing through changes no other button's face.
TEST_F(NoteEditor, AStepPaintsNoButtonButTheOneClickedAndTheDefaultOne)
{
    ASSERT_TRUE(frame_->ExitBitBtn->Default());
    const std::vector<TBitBtn*> buttons = {frame_->SaveBitBtn, frame_->NextBitBtn, frame_->PriorBitBtn,
                                           frame_->DeleteBitBtn, frame_->HelpBitBtn, account_->SelectCaseBitBtn};
    for (TBitBtn* clicked : {frame_->NextBitBtn, frame_->PriorBitBtn}) {
        PumpMessages();
        TPaintedWindows painted;
        MouseClick(clicked, Point(clicked->Width() / 2, clicked->Height() / 2));
        ASSERT_EQ(Account(), clicked == frame_->NextBitBtn ? "ACME/1" : "ACME/");
        EXPECT_TRUE(painted.Painted(clicked)) << clicked->Name();
        EXPECT_TRUE(painted.Painted(frame_->ExitBitBtn)) << clicked->Name();
        for (TBitBtn* button : buttons) {
            if (button != clicked) {
                EXPECT_FALSE(painted.Painted(button)) << clicked->Name() << ": " << button->Name();
            }
        }
    }
}

namespace {

// The window of a lookup field's drop-down button.
HWND ButtonWindow(TvxDBLookupCombo* combo)
{
    return combo->Button()->Parent()->Handle();
}

// The lookup fields' drop-down buttons, as they look on the screen.
std::vector<std::vector<TColor>> DropDownButtonPixels(HWND frame, const std::vector<TvxDBLookupCombo*>& combos)
{
    const TWindowImage image(frame);
    std::vector<std::vector<TColor>> pixels;
    for (TvxDBLookupCombo* combo : combos) pixels.push_back(image.Region(ScreenClientRect(ButtonWindow(combo))));
    return pixels;
}

}  // namespace

// A step paints the lookup fields whose texts it changes, and leaves their drop-down buttons, whose look it does not
// change, as they were.
TEST_F(NoteEditor, AStepPaintsNoDropDownButtonOfTheLookupFields)
{
    const std::vector<TvxDBLookupCombo*> combos = {account_->ClientCode, account_->ClientName, account_->CaseSuffix,
                                                   account_->AlternateID};
    PumpMessages();
    const auto before = DropDownButtonPixels(frame_->Handle(), combos);
    TPaintedWindows painted;
    Next();
    ASSERT_EQ(Account(), "ACME/1");
    EXPECT_TRUE(painted.Painted(account_->CaseSuffix));
    for (TvxDBLookupCombo* combo : combos) EXPECT_FALSE(painted.Painted(ButtonWindow(combo))) << combo->Name();
    EXPECT_EQ(DropDownButtonPixels(frame_->Handle(), combos), before);
}

// The buttons rest with their fields while an account is shown, and wake with them when a case is to be selected.
TEST_F(NoteEditor, ALookupFieldsDropDownButtonShowsWhetherTheFieldTakesInput)
{
    const std::vector<TvxDBLookupCombo*> combos = {account_->ClientCode, account_->CaseSuffix};
    PumpMessages();
    ASSERT_FALSE(account_->ClientCode->Enabled());
    const auto resting = DropDownButtonPixels(frame_->Handle(), combos);
    Click(account_->SelectCaseBitBtn);
    ASSERT_TRUE(account_->ClientCode->Enabled());
    const auto awake = DropDownButtonPixels(frame_->Handle(), combos);
    for (size_t i = 0; i < combos.size(); ++i) EXPECT_NE(awake[i], resting[i]) << combos[i]->Name();
}

// The shown case's suffix is blank-padded to seven characters; its first character stays in sight.
TEST_F(NoteEditor, TheShownCaseSuffixIsInSight)
{
    for (const char* account : {"ACME/1", "BOLT/7"}) {
        Next();
        ASSERT_EQ(Account(), account);
        const HWND edit = account_->CaseSuffix->Handle();
        RECT client{};
        GetClientRect(edit, &client);
        const LRESULT position = SendMessageA(edit, EM_POSFROMCHAR, 0, 0);
        const int x = short(LOWORD(position));
        EXPECT_GE(x, client.left) << account;
        EXPECT_LT(x, client.right - 4) << account;
    }
}

TEST_F(NoteEditor, DeleteRemovesTheAccountsNotesAndStepsOn)
{
    dialogs_->AnswerNextBox(mrCancel);
    Click(frame_->DeleteBitBtn);
    EXPECT_EQ(NoteFile().size(), 4u) << "Cancel deletes nothing";
    dialogs_->AnswerNextBox(mrOk);
    Click(frame_->DeleteBitBtn);
    EXPECT_EQ(ShownTexts(), (Texts{"Delete ACME    notes?", "Delete ACME    notes?"}));
    EXPECT_EQ(NoteFile(), (Texts{"ACME|1|0|case one first", "ACME|1|1|case one second", "BOLT|7|0|bolt seven"}));
    EXPECT_EQ(Account(), "ACME/1");
    EXPECT_EQ(Lines(), (Texts{"case one first", "case one second"}));
    EXPECT_FALSE(AfterDelete);
}

// Fault mended: a clicked button kept the focus, and a focused button takes bare letters as the buttons' shortcuts:
// "call back" typed after a click on Save asked to delete the account's notes ("l") and the space answered.
TEST_F(NoteEditor, TextTypedAfterAButtonsClickGoesIntoTheNoteLine)
{
    const auto clickAndType = [this](TControl* button, const std::string& text) {
        MouseClick(button, Point(button->Width() / 2, button->Height() / 2));
        PumpMessages();
        TypeText(text);
    };
    clickAndType(frame_->SaveBitBtn, "call back");
    EXPECT_EQ(Lines(), (Texts{"acme client note", "call back"}));
    dialogs_->AnswerNextBox(mrCancel);
    clickAndType(frame_->DeleteBitBtn, "left word");
    EXPECT_EQ(Lines(), (Texts{"acme client note", "call back", "left word"}));
    TypeKey('S', {ssAlt});
    EXPECT_EQ(ShownTexts(), Texts{"Delete ACME    notes?"});
    EXPECT_EQ(NoteFile(), (Texts{"ACME||0|acme client note", "ACME||1|call back", "ACME||2|left word",
                                 "ACME|1|0|case one first", "ACME|1|1|case one second", "BOLT|7|0|bolt seven"}));
    EXPECT_EQ(Account(), "ACME/");
}

// --- Accounts the defaults do not have

class NoteEditorOnOneAccount : public NoteEditor {
protected:
    std::vector<TNoteRow> Notes() const override { return {{"BOLT", "", "0", "only note"}}; }
};

// Fault mended: the lines took typing that no save could file.
TEST_F(NoteEditorOnOneAccount, DeletingTheOnlyAccountLeavesItEmptyWithOneMessage)
{
    dialogs_->AnswerNextBox(mrOk);
    Click(frame_->DeleteBitBtn);
    EXPECT_TRUE(NoteFile().empty());
    EXPECT_EQ(ShownTexts(), (Texts{"Delete BOLT    notes?", NoMoreNotes}));
    EXPECT_EQ(Account(), "BOLT/");
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(AfterDelete);
    // No account's notes are in the lines: the lookup fields are open to choose one, and the lines take no typing.
    EXPECT_EQ(GetFocus(), account_->ClientCode->Handle());
    MouseClick(account_->NoteEdits[0], Point(10, 5));
    TypeText("filed nowhere");
    EXPECT_TRUE(Lines().empty());
}

// BOLT's CCA and phone are wider than ACME's: a step between them widens those labels.
class NoteEditorOnClientsOfWiderFigures : public NoteEditor {
protected:
    std::vector<TFixtureClient> Clients() const override
    {
        std::vector<TFixtureClient> clients = DefaultClients();
        clients[1].CCA = "WWW";
        clients[1].Phone = "(555) 0202-9999";
        return clients;
    }
};

// A label that a step widens has its parent paint again where it was and where it is, not the whole form: no other
// label of the form is drawn, and the form then shows what a paint of it whole shows.
TEST_F(NoteEditorOnClientsOfWiderFigures, AStepThatWidensALabelDrawsOnlyWhereItWasAndIs)
{
    Next();
    ASSERT_EQ(Account(), "ACME/1");
    PumpMessages();
    const std::vector<TLabel*> widened = {account_->Ccadat, account_->PhoneDat};
    std::vector<TRect> places;
    for (TLabel* label : widened) places.push_back(label->BoundsRect());
    std::map<TLabel*, std::unique_ptr<TCanvasRecorder>> recorders;
    for (Integer i = 0; i < account_->ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(account_->Components(i))) {
            recorders[label] = std::make_unique<TCanvasRecorder>();
            label->Canvas()->SetListener(recorders[label].get());
        }
    Next();
    ASSERT_EQ(Account(), "BOLT/7");
    for (size_t i = 0; i < widened.size(); ++i) {
        const TRect now = widened[i]->BoundsRect();
        ASSERT_GT(now.right - now.left, places[i].right - places[i].left) << widened[i]->Name();
        places.push_back(now);
    }
    std::vector<std::string> drawn;
    for (auto& [label, recorder] : recorders) {
        label->Canvas()->SetListener(nullptr);
        const TRect bounds = label->BoundsRect();
        bool underWidened = false;
        for (const TRect& place : places) {
            TRect overlap{};
            underWidened = underWidened || (label->Parent() == account_ && IntersectRect(&overlap, &bounds, &place));
        }
        if (!recorder->Drawings.empty() && !underWidened) drawn.push_back(label->Name());
    }
    EXPECT_EQ(drawn, std::vector<std::string>{});
    const RECT client = ScreenClientRect(account_->Handle());
    const std::vector<TColor> stepped = TWindowImage(account_->Handle()).Region(client);
    RedrawWindow(account_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(TWindowImage(account_->Handle()).Region(client), stepped);
}

// BOLT/7 has case-to-date figures of its own, ACME's cases none.
class NoteEditorOnCasesOfTheirOwnFigures : public NoteEditor {
protected:
    std::vector<TFixtureCase> Cases() const override
    {
        std::vector<TFixtureCase> cases = DefaultCases();
        cases[2].CtdFees = 1200, cases[2].CtdCosts = 80, cases[2].CtdFeeBillings = 950;
        return cases;
    }
};

// A step asks each window for one redraw at most: the labels set in a panel or on the form ask it once together, an
// edit given a text and the clicked button redraw themselves, and the default button, whose frame the focus took on
// its way through the clicked one, once. What is painted is what a paint of the whole frame shows.
TEST_F(NoteEditorOnCasesOfTheirOwnFigures, AStepAsksEachWindowForOneRedrawAtMost)
{
    std::vector<TWinControl*> windows = {account_,           account_->CTDPanel,  account_->LastPayPanel,
                                         account_->WIPPanel, account_->ARPanel,   frame_->NextBitBtn,
                                         frame_->PriorBitBtn, frame_->ExitBitBtn};
    windows.insert(windows.end(), account_->NoteEdits.begin(), account_->NoteEdits.end());
    using TAsked = std::map<std::string, Integer>;
    const struct {
        TBitBtn* Button;
        std::string Reached;
        TAsked Asked;
    } steps[] = {
        {frame_->NextBitBtn, "ACME/1", {{"ClientCaseLookF1", 1}, {"ExitBitBtn", 1}}},
        {frame_->NextBitBtn, "BOLT/7", {{"ClientCaseLookF1", 1}, {"CTDPanel", 1}, {"ExitBitBtn", 1}}},
        {frame_->PriorBitBtn, "ACME/1", {{"ClientCaseLookF1", 1}, {"CTDPanel", 1}, {"ExitBitBtn", 1}}},
        {frame_->PriorBitBtn, "ACME/", {{"ClientCaseLookF1", 1}, {"ExitBitBtn", 1}}},
    };
    for (const auto& [button, reached, expected] : steps) {
        PumpMessages();
        TAsked asked;
        {
            TInvalidations invalidations;
            Click(button);
            for (TWinControl* window : windows)
                if (const Integer count = invalidations.Count(window->Handle())) asked[window->Name()] = count;
        }
        ASSERT_EQ(Account(), reached);
        EXPECT_EQ(asked, expected) << button->Name();
        ExpectFrameAsPaintedWhole(button->Name());
    }
}

class NoteEditorOnManyNotes : public NoteEditor {
protected:
    std::vector<TNoteRow> Notes() const override
    {
        std::vector<TNoteRow> notes;
        for (size_t i = 0; i < 40; ++i)
            notes.push_back({"ACME", "", NoteNumbers.substr(std::min<size_t>(i, 35), 1), "n" + std::to_string(i)});
        return notes;
    }
};

TEST_F(NoteEditorOnManyNotes, ShowsTheFirst36AndRefusesToSave)
{
    EXPECT_EQ(Lines().size(), 36u);
    EXPECT_EQ(Lines()[35], "n35");
    EXPECT_EQ(ShownTexts(), Texts{"This account has more than 36 notes in the note file; only the first 36 are shown."});
    SetLines({"changed"});
    Save();
    EXPECT_EQ(ShownTexts().back(),
              "This account has more than 36 notes in the note file; its notes cannot be saved here.");
    EXPECT_EQ(NoteFile().size(), 40u);
    EXPECT_EQ(Lines()[0], "changed");
}

class NoteEditorOnLongerAccounts : public NoteEditor {
protected:
    std::vector<TNoteRow> Notes() const override
    {
        std::vector<TNoteRow> notes;
        for (const char* client : {"ACME", "BOLT"})
            for (size_t i = 0; i < 5; ++i) notes.push_back({client, "", NoteNumbers.substr(i, 1), "n" + std::to_string(i)});
        return notes;
    }
};

// Walking with Next and Prior, each account's notes are seen from its first line, the focus on the line after them.
TEST_F(NoteEditorOnLongerAccounts, EachAccountIsSeenFromItsFirstNote)
{
    for (const char* step : {"next", "prior", "next"}) {
        step == std::string("next") ? Next() : Prior();
        RECT box{}, first{};
        GetWindowRect(account_->NoteScrollBox->Handle(), &box);
        GetWindowRect(account_->NoteEdits[0]->Handle(), &first);
        EXPECT_GE(first.top, box.top) << step << " to " << Account();
        EXPECT_EQ(GetFocus(), account_->NoteEdits[5]->Handle()) << step;
    }
}

class NoteEditorOnUnknownClient : public NoteEditor {
protected:
    std::vector<TNoteRow> Notes() const override { return {{"ACMEX", "", "0", "nobody's note"}}; }
};

// The nearest client (ACME) is not the notes' client: its name, CCA and phone are not shown.
TEST_F(NoteEditorOnUnknownClient, ShowsNoNameOfAnotherClient)
{
    EXPECT_EQ(Account(), "ACMEX/");
    EXPECT_EQ(Lines(), Texts{"nobody's note"});
    EXPECT_EQ(account_->ClientName->Text(), "");
    EXPECT_EQ(account_->Ccadat->Caption(), "");
    EXPECT_EQ(account_->PhoneDat->Caption(), "");
}

// --- Record locks held by another workstation

class NoteLocks : public NoteEditor {
protected:
    void TearDown() override
    {
        other_.reset();
        NoteEditor::TearDown();
    }

    // A second requester client locks the shown account's first note.
    void LockFirstNoteByOther()
    {
        Byte id[16] = {};
        id[12] = 'O';
        other_ = std::make_unique<TWinBtr>(id);
        other_->Open(Path("note.qf"), nullptr, 0);
        other_->SetLockBias(TWinBtr::SingleNoWaitLockBias);
        other_->GetFirst();
    }

    std::unique_ptr<TWinBtr> other_;
};

// Cancel in the question: nothing is deleted, the edited lines stay and still differ from the file.
TEST_F(NoteLocks, CancelInTheLockQuestionLosesNoNote)
{
    SetLines({"edited", "added"});
    LockFirstNoteByOther();
    SteppingTicks ticks(100000, 300);
    dialogs_->AnswerNextBox(mrCancel);
    Save();
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0].substr(0, 53), "Ordavane is attempting to alter or delete this note.\r");
    EXPECT_GE(ticks.Now(), 102000u) << "about 2 s of silent retries first";
    EXPECT_EQ(NoteFile()[0], "ACME||0|acme client note");
    EXPECT_EQ(NoteFile().size(), 4u);
    EXPECT_EQ(Lines(), (Texts{"edited", "added"}));
    EXPECT_TRUE(account_->NotesChanged()) << "the save question comes again";
}

// Retry: the lock is gone while the question is up, and the save goes through.
TEST_F(NoteLocks, RetryInTheLockQuestionSavesOnceTheLockIsGone)
{
    SetLines({"edited"});
    LockFirstNoteByOther();
    SteppingTicks ticks(100000, 300);
    dialogs_->AnswerNextBox(mrRetry);
    ticks.onTick = [&] {
        if (dialogs_->Shown.size() == 1 && other_->LockedPosition() != 0) other_->Unlock();
    };
    Save();
    EXPECT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(NoteFile()[0], "ACME||0|edited");
    EXPECT_EQ(Lines(), Texts{"edited"});
    EXPECT_FALSE(account_->NotesChanged());
}

// An error other than a record lock is told with its own text set apart, and says that the change was not saved.
TEST_F(NoteLocks, AnotherErrorIsToldAsNotSaved)
{
    SteppingTicks ticks(100000, 0);
    account_->LockRetryDeadline = 99000;
    EDatabaseError error("Btrieve Status 85 - The file is locked.");
    TDataAction action = daAbort;
    account_->NoteTableEditError(account_->NoteTable, error, action);
    EXPECT_EQ(action, daFail);
    EXPECT_EQ(ShownTexts(), Texts{"An error was encountered while attempting to modify data:\r\rBtrieve Status 85 - "
                                  "The file is locked.\r\rThe change was not saved.\r\rPlease contact KDV, Inc. for "
                                  "assistance."});
}

// --- Another workstation, a second process

TEST_F(NoteEditor, ASaveKeepsANoteAnotherWorkstationSavedMeanwhile)
{
    ASSERT_TRUE(AddNoteElsewhere(folder_, "ACME", "", "1", "their note"));
    ASSERT_EQ(GetFocus(), account_->NoteEdits[1]->Handle());
    TypeText("mine");
    Save();
    EXPECT_EQ(NoteFile(), (Texts{"ACME||0|acme client note", "ACME||1|their note", "ACME||2|mine",
                                 "ACME|1|0|case one first", "ACME|1|1|case one second", "BOLT|7|0|bolt seven"}));
    EXPECT_EQ(Lines(), (Texts{"acme client note", "their note", "mine"}));
    EXPECT_EQ(ShownTexts(), Texts{NotesMergedText("ACME")});
    EXPECT_FALSE(account_->NotesChanged());
}

TEST_F(NoteEditor, DeleteDeletesNothingWhenAnotherWorkstationChangedTheNotes)
{
    ASSERT_TRUE(AddNoteElsewhere(folder_, "ACME", "", "1", "their note"));
    dialogs_->AnswerNextBox(mrOk);
    Click(frame_->DeleteBitBtn);
    EXPECT_EQ(NoteFile().size(), 5u);
    EXPECT_EQ(Account(), "ACME/");
    EXPECT_EQ(Lines(), (Texts{"acme client note", "their note"}));
    EXPECT_EQ(ShownTexts(), (Texts{"Delete ACME    notes?", NotesChangedNotDeletedText("ACME")}));
    EXPECT_FALSE(AfterDelete);
    EXPECT_TRUE(account_->NoteEdits[0]->Enabled());
}

// Cancel in the lock question for the second note: the first is not gone either.
TEST_F(NoteEditor, ANoteLockedElsewhereKeepsDeleteFromDeletingAny)
{
    Next();
    ASSERT_EQ(Account(), "ACME/1");
    const auto peer = LockNoteElsewhere(folder_, "ACME", "1", "1");
    ASSERT_TRUE(peer);
    SteppingTicks ticks(100000, 300);
    dialogs_->AnswerNextBox(mrOk);
    dialogs_->AnswerNextBox(mrCancel);
    Click(frame_->DeleteBitBtn);
    EXPECT_EQ(NoteFile().size(), 4u);
    EXPECT_EQ(Account(), "ACME/1");
    EXPECT_EQ(Lines(), (Texts{"case one first", "case one second"}));
    ASSERT_EQ(ShownTexts().size(), 2u);
    EXPECT_EQ(ShownTexts()[1].substr(0, 52), "Ordavane is attempting to alter or delete this note.");
}

// Run by the next test in a child process: a save of ACME/1's changed lines, stopped after its first new note until
// the parent kills it.
TEST_F(NoteEditor, DISABLED_SaveStoppedAfterItsFirstNote)
{
    Next();
    SetLines({"changed first", "changed second"});
    account_->NoteTable->AfterPost = [](TDataSet*) { SignalParentAndWait(); };
    Save();
}

TEST_F(NoteEditor, ASaveKilledMidwayLeavesTheOldNotes)
{
    const Texts before = NoteFile();
    TProcessSignal stopped;
    const auto child = StartChildTest("NoteEditor.DISABLED_SaveStoppedAfterItsFirstNote", stopped);
    ASSERT_TRUE(child->WaitForEvent(stopped.Handle())) << "the child's exit code: " << child->Wait(0);
    child->Kill();
    const std::string childFolder = NoteViewerFolder(child->Id(), 1);
    EXPECT_EQ(NoteFileTexts(childFolder), before);
    std::error_code ignored;
    std::filesystem::remove_all(childFolder, ignored);
    ActivateForm(frame_);
}

// --- The account the notes are shown for

// Another "Select Case By" clears the fields; the shown notes are saved to their account all the same.
TEST_F(NoteEditor, NotesAreSavedToTheShownAccountAfterTheSelectByModeChanged)
{
    Next();
    ASSERT_EQ(Account(), "ACME/1");
    TypeText("typed");
    // Options, Select Case By, the third item: Case Suffix only.
    keybd_event(VK_MENU, 0, 0, 0);
    for (BYTE key : {BYTE('O'), BYTE(VK_RIGHT), BYTE(VK_DOWN), BYTE(VK_DOWN), BYTE(VK_RETURN)}) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        if (key == 'O') keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    }
    ASSERT_TRUE(PumpUntil([] { return CaseID == "S"; }, 10000));
    EXPECT_EQ(account_->ClientCode->Text(), "");
    EXPECT_EQ(account_->CaseSuffix->Text(), "");
    TypeKey('S', {ssAlt});
    EXPECT_EQ(NoteFile(), (Texts{"ACME||0|acme client note", "ACME|1|0|case one first", "ACME|1|1|case one second",
                                 "ACME|1|2|typed", "BOLT|7|0|bolt seven"}));
    EXPECT_EQ(Lines(), (Texts{"case one first", "case one second", "typed"}));
    EXPECT_TRUE(ShownTexts().empty());
}
