// The account a person picks with the lookup fields, by real clicks and keys, is the account shown and the one a
// saved note is filed under: an alternate identifier picked after a case was shown, a case suffix typed without a
// client, and a client shown at client level; with the focus in the account, Exit alone looks the default button.
#include <algorithm>
#include <deque>
#include <functional>

#include <gtest/gtest.h>

#include "dunlist/OVWDatModU.h"
#include "dunlist/tests/NoteViewerFixture.h"
#include "rtl/StringRoutines.h"

namespace {

using ChoiceTexts = std::vector<std::string>;

std::deque<Word>& PendingMenuKeys()
{
    static std::deque<Word> keys;
    return keys;
}

void CALLBACK SendNextMenuKey(HWND, UINT, UINT_PTR, DWORD)
{
    if (PendingMenuKeys().empty()) return;
    const BYTE key = BYTE(PendingMenuKeys().front());
    PendingMenuKeys().pop_front();
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

// Alt with the letter opens a menu of the menu bar; the keys after it go one per tick of a thread timer, which
// ticks inside the menu's own loop too.
void ChooseFromMenu(Word letter, const std::vector<Word>& keys)
{
    PendingMenuKeys().assign(keys.begin(), keys.end());
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, SendNextMenuKey);
    TypeKey(letter, {ssAlt});
    PumpUntil([] { return PendingMenuKeys().empty(); }, 5000);
    KillTimer(nullptr, timer);
    PumpMessages();
}

class AccountChoice : public NoteViewerTest {
protected:
    void SetUp() override
    {
        timers_ = std::make_unique<TManualTimers>();
        NoteViewerTest::SetUp();
    }
    void TearDown() override
    {
        // The tab stops and marks a mode chosen from the menu gave, as the forms were made.
        for (TvxDBLookupCombo* field :
             {account_->ClientCode, account_->ClientName, account_->CaseSuffix, account_->AlternateID})
            field->SetTabStop(false);
        for (TMenuItem* item : {frame_->ClientCodeCaseSuffix1, frame_->ClientNameCaseSuffix1, frame_->CaseSuffixOnly1,
                                frame_->AlternateIdentifier1})
            item->SetChecked(false);
        NoteViewerTest::TearDown();
        timers_.reset();
    }

    std::vector<TFixtureClient> Clients() const override
    {
        return {{"ACME", "", "Acme Tooling Co.", "JRS", "555-2101"},
                {"CASTLE", "", "Castlemoor Holdings", "ABW", "555-3870"},
                {"GRANT", "", "Grant & Sons Ltd.", "JRS", "555-6290"},
                {"HALE", "Victor", "Hale", "MKL", "555-7033"},
                {"IVES", "Nora", "Ives", "", "555-0100"}};
    }
    std::vector<TFixtureCase> Cases() const override
    {
        return {{"ACME", "1", "ACME-GEN"}, {"ACME", "2", "ACME-LEASE-2"}, {"CASTLE", "1", "CM-ACQ"},
                {"GRANT", "1", "GS-EMP"},  {"HALE", "1", ""},             {"HALE", "12", "HALE-TRUST"}};
    }
    std::vector<TNoteRow> Notes() const override
    {
        return {{"ACME", "", "0", "acme client note"}, {"CASTLE", "1", "0", "castle case note"},
                {"GRANT", "1", "0", "grant case note"},
                {"HALE", "12", "0", "hale twelve note"}, {"IVES", "", "0", "ives client note"}};
    }

    std::string Account() const { return ShownClient() + "/" + ShownCase(); }
    TPoint Middle(TControl* control) const { return {control->Width() / 2, control->Height() / 2}; }

    // Select Case pressed with the mouse; the focus is where the program puts it.
    void ClickSelectCase()
    {
        MouseClick(account_->SelectCaseBitBtn, Middle(account_->SelectCaseBitBtn));
        PumpMessages();
    }

    // Keys typed one by one with the program's timers run between them, as a person types.
    void TypeSlowly(const std::string& text)
    {
        for (char c : text) {
            TypeText(std::string(1, c));
            timers_->Advance(400);
            PumpMessages();
        }
    }

    // Select Case clicked, HALE typed and its case 12 taken from its list with Enter.
    void PickHaleTwelve()
    {
        ClickSelectCase();
        TypeText("HALE");
        TypeKey(VK_TAB);
        TypeSlowly("12");
        TypeKey(VK_RETURN);
        timers_->Advance(1000);
        PumpMessages();
    }

    // A note typed into the first empty line (where the view puts the focus) and saved with Alt+S.
    void AddNoteAndSave(const std::string& note)
    {
        TypeText(note);
        TypeKey('S', {ssAlt});
        PumpMessages();
    }

    std::unique_ptr<TManualTimers> timers_;
};

class AccountChoiceByAlternateID : public AccountChoice {
protected:
    std::vector<std::string> Parameters() const override { return {"GRANT", "Grant & Sons Ltd.", "1"}; }
};


}  // namespace

// Fault mended: the view ranged the case list on the shown case without saying so, so the move to the picked
// identifier's case failed unseen and the form showed the shown case's client beside the picked identifier; a note
// saved then went to that other account.
TEST_F(AccountChoiceByAlternateID, AnIdentifierPickedAfterACaseShowsItsOwnCaseAndFilesTheNoteThere)
{
    ASSERT_EQ(Account(), "GRANT/1");
    // Options, Select Case By, Alternate Identifier; Select Case; Tab to the identifier, its only tab stop.
    ChooseFromMenu('O', {VK_RETURN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    ASSERT_EQ(CaseID, "A");
    ClickSelectCase();
    TypeKey(VK_TAB);
    ASSERT_EQ(GetFocus(), account_->AlternateID->Handle());
    TypeSlowly("CM");
    TypeKey(VK_RETURN);
    timers_->Advance(1000);
    PumpMessages();
    EXPECT_TRUE(ShownTexts().empty()) << ShownTexts()[0];
    EXPECT_EQ(Trim(account_->AlternateID->Text()), "CM-ACQ");
    EXPECT_EQ(Account(), "CASTLE/1");
    EXPECT_EQ(account_->ClientName->Text(), "Castlemoor Holdings");
    EXPECT_EQ(Lines(), ChoiceTexts{"castle case note"}) << "the picked account is shown";
    EXPECT_TRUE(account_->Ccadat->Visible());
    EXPECT_EQ(account_->Ccadat->Caption(), "ABW");
    SaveWindowToPng(frame_->Handle(), "dunlist_alternate_identifier_pick.png");
    AddNoteAndSave("castle call");
    EXPECT_EQ(NoteFile(), (ChoiceTexts{"ACME||0|acme client note", "CASTLE|1|0|castle case note",
                                       "CASTLE|1|1|castle call", "GRANT|1|0|grant case note",
                                       "HALE|12|0|hale twelve note", "IVES||0|ives client note"}));
}

// Fault mended: the first typed character opened the list and the second replaced it, so "12" became "2" and Enter
// showed another client's case 2.
TEST_F(AccountChoice, ASuffixTypedWithoutAClientShowsThatCase)
{
    ClickSelectCase();
    // Options, Select Case By, Case Suffix only.
    ChooseFromMenu('O', {VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN});
    ASSERT_EQ(CaseID, "S");
    ASSERT_EQ(account_->ClientCode->Text(), "");
    TypeKey(VK_TAB);
    ASSERT_EQ(GetFocus(), account_->CaseSuffix->Handle());
    TypeSlowly("12");
    timers_->Advance(1000);
    PumpMessages();
    EXPECT_EQ(Trim(account_->CaseSuffix->Text()), "12") << "the typed digits, completed at the timer's tick";
    SaveWindowToPng(GetDesktopWindow(), "dunlist_all_cases_list.png");
    TypeKey(VK_RETURN);
    timers_->Advance(1000);
    PumpMessages();
    EXPECT_TRUE(ShownTexts().empty()) << ShownTexts()[0];
    EXPECT_EQ(Account(), "HALE/12");
    EXPECT_EQ(Trim(account_->AlternateID->Text()), "HALE-TRUST");
    EXPECT_EQ(Lines(), ChoiceTexts{"hale twelve note"});
    SaveWindowToPng(frame_->Handle(), "dunlist_suffix_only_pick.png");
}

// Fault mended: the list of every case drew its 14-character case-and-client key in the 7-character suffix column,
// so a sliver of the client code's first letter stood as a stray "." before "Acme Tooling Co.". Between the
// suffix's seven characters and the client's name each row shows only its background.
TEST_F(AccountChoice, TheListOfEveryCaseShowsTheSuffixAloneInItsColumn)
{
    ClickSelectCase();
    ChooseFromMenu('O', {VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN});
    TypeKey(VK_TAB);
    ASSERT_EQ(GetFocus(), account_->CaseSuffix->Handle());
    TypeSlowly("1");
    ASSERT_TRUE(account_->CaseSuffix->IsDroppedDown()) << "the typed digit opens the list";
    TvxPopupGrid* grid = account_->CaseSuffix->DropDownGrid();
    PumpUntil([&] { return grid->RowCount() - grid->TitleOffset() == 6; });
    UpdateWindow(grid->Handle());
    SaveWindowToPng(GetDesktopWindow(), "dunlist_all_cases_suffix_column.png");
    const TWindowImage screen(GetDesktopWindow());
    const RECT client = ScreenClientRect(grid->Handle());
    const Integer suffixCol = grid->IndicatorOffset(), characterWidth = grid->Canvas()->TextWidth("0");
    ASSERT_EQ(grid->Font()->Name(), "Courier New");
    Integer rowsLooked = 0;
    for (Integer row = grid->TitleOffset(); row < grid->RowCount(); ++row) {
        const TRect suffix = grid->CellRect(suffixCol, row), name = grid->CellRect(suffixCol + 1, row);
        if (suffix.bottom <= suffix.top) continue;
        // From the end of the suffix's seventh character to the start of the name's text (3 pixels into its cell).
        const RECT gap{client.left + suffix.left + 3 + 7 * characterWidth, client.top + suffix.top,
                       client.left + name.left + 3, std::min(client.top + suffix.bottom, client.bottom)};
        EXPECT_EQ(screen.ColourCount(gap), 1) << "row " << row;
        ++rowsLooked;
    }
    EXPECT_EQ(rowsLooked, 6);
}

// Fault mended: a case taken from its client's list with Enter or a click was shown with the focus on its first empty
// note line, and then the Tab that the pick queued to leave the field moved the focus one line down: the note typed
// next stood below an empty line. The note typed after the pick goes to the first empty line, and is saved there.
TEST_F(AccountChoice, ANoteTypedAfterACaseIsPickedGoesToTheFirstEmptyLine)
{
    ClickSelectCase();
    TypeText("HALE");
    TypeKey(VK_TAB);
    ASSERT_EQ(GetFocus(), account_->CaseSuffix->Handle());
    TypeSlowly("12");
    ASSERT_TRUE(account_->CaseSuffix->IsDroppedDown());
    TypeKey(VK_RETURN);
    timers_->Advance(1000);
    PumpMessages();
    ASSERT_EQ(Account(), "HALE/12");
    TypeText("called hale");
    EXPECT_EQ(Lines(), (ChoiceTexts{"hale twelve note", "called hale"})) << "picked with Enter";

    // Case 1 of the same client, taken with a click on its row from the list that entering the field opens.
    TypeKey(VK_HOME);
    TypeKey(VK_END, {ssShift});
    TypeKey(VK_DELETE);
    ChooseFromMenu('E', {VK_RETURN});
    TypeKey(VK_TAB);
    TvxDBLookupCombo* suffix = account_->CaseSuffix;
    ASSERT_EQ(GetFocus(), suffix->Handle());
    ASSERT_TRUE(suffix->IsDroppedDown());
    TvxPopupGrid* grid = suffix->DropDownGrid();
    const TRect first = grid->CellRect(grid->IndicatorOffset(), grid->TitleOffset());
    MouseClick(grid, {first.left + 10, (first.top + first.bottom) / 2});
    timers_->Advance(1000);
    PumpMessages();
    ASSERT_EQ(Account(), "HALE/1");
    TypeText("first hale note");
    EXPECT_EQ(Lines(), ChoiceTexts{"first hale note"}) << "picked with a click";
    SaveWindowToPng(frame_->Handle(), "dunlist_note_after_list_pick.png");
    TypeKey('S', {ssAlt});
    PumpMessages();
    EXPECT_EQ(Lines(), ChoiceTexts{"first hale note"});
    EXPECT_EQ(NoteFile(), (ChoiceTexts{"ACME||0|acme client note", "CASTLE|1|0|castle case note",
                                       "GRANT|1|0|grant case note", "HALE|1|0|first hale note",
                                       "HALE|12|0|hale twelve note", "IVES||0|ives client note"}));
}

// Fault mended: another "Select Case By" cleared the client code but left the case chosen, so in "Case Suffix only"
// the list held the last client's cases alone; another client's suffix was refused, and its box came back after
// every OK. Fault mended too: the search that a client's list had turned on filled the typed suffix with the first
// case-and-client key and kept the list closed, and Enter then took that case without showing its account. The list
// holds every case, and the typed suffix of another client's case shows that account, to which a note is saved.
TEST_F(AccountChoice, CaseSuffixOnlyAfterAChosenCaseListsEveryCase)
{
    // HALE/12 picked from HALE's list; Edit, Select Case; Options, Select Case By, Case Suffix only.
    PickHaleTwelve();
    ASSERT_EQ(Account(), "HALE/12");
    ChooseFromMenu('E', {VK_RETURN});
    ASSERT_TRUE(account_->CaseSuffix->Enabled());
    ChooseFromMenu('O', {VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN});
    ASSERT_EQ(CaseID, "S");
    TypeKey(VK_TAB);
    ASSERT_EQ(GetFocus(), account_->CaseSuffix->Handle());
    TypeSlowly("2");
    timers_->Advance(1000);
    PumpMessages();
    EXPECT_EQ(Trim(account_->CaseSuffix->Text()), "2");
    EXPECT_TRUE(account_->CaseSuffix->IsDroppedDown());
    TypeKey(VK_RETURN);
    timers_->Advance(1000);
    PumpMessages();
    EXPECT_TRUE(ShownTexts().empty()) << ShownTexts()[0];
    EXPECT_EQ(Account(), "ACME/2");
    EXPECT_EQ(account_->ClientName->Text(), "Acme Tooling Co.");
    EXPECT_EQ(Trim(account_->AlternateID->Text()), "ACME-LEASE-2");
    EXPECT_TRUE(account_->Ccadat->Visible()) << "the account's figures show";
    EXPECT_EQ(account_->Ccadat->Caption(), "JRS");
    EXPECT_TRUE(frame_->SaveBitBtn->Enabled());
    AddNoteAndSave("lease call");
    EXPECT_EQ(NoteFile(), (ChoiceTexts{"ACME||0|acme client note", "ACME|2|0|lease call", "CASTLE|1|0|castle case note",
                                       "GRANT|1|0|grant case note", "HALE|12|0|hale twelve note",
                                       "IVES||0|ives client note"}));
}

// Fault mended: the view of an account and the report left the case table on one case (or on another index) and
// said it was ranged: after a case picked and then Next and Prior, or a print, its client's list held that case
// alone. The list holds the client's cases, and the other one picked from it shows.
TEST_F(AccountChoice, AClientsCaseListHoldsItsCasesAfterAStepOrAPrint)
{
    const std::vector<std::pair<std::string, std::function<void()>>> afterPicks = {
        {"Next and Prior", [this] {
             MouseClick(frame_->NextBitBtn, Middle(frame_->NextBitBtn));
             ASSERT_EQ(Account(), "IVES/");
             MouseClick(frame_->PriorBitBtn, Middle(frame_->PriorBitBtn));
         }},
        {"a print", [this] {
             dialogs_->AnswerNextCommonDialog(false);
             dialogs_->AnswerNextModalForm([](TCustomForm*) { TypeKey(VK_ESCAPE); });
             ChooseFromMenu('F', {'R'});
         }},
    };
    for (const auto& [name, step] : afterPicks) {
        SCOPED_TRACE(name);
        PickHaleTwelve();
        ASSERT_EQ(Account(), "HALE/12");
        step();
        ASSERT_EQ(Account(), "HALE/12");
        ClickSelectCase();
        TypeKey(VK_TAB);
        TvxDBLookupCombo* suffix = account_->CaseSuffix;
        ASSERT_EQ(GetFocus(), suffix->Handle());
        ASSERT_TRUE(suffix->IsDroppedDown());
        TvxPopupGrid* grid = suffix->DropDownGrid();
        EXPECT_EQ(grid->RowCount() - grid->TitleOffset(), 2) << "HALE's cases 1 and 12";
        const TRect first = grid->CellRect(grid->IndicatorOffset(), grid->TitleOffset());
        MouseClick(grid, {first.left + 10, (first.top + first.bottom) / 2});
        timers_->Advance(1000);
        PumpMessages();
        EXPECT_EQ(Account(), "HALE/1");
        EXPECT_EQ(account_->Ccadat->Caption(), "MKL");
        EXPECT_TRUE(Lines().empty());
    }
}

// Fault mended: at client level the identifier field kept the last case's identifier (or, for a client without
// cases, the previous client's).
TEST_F(AccountChoice, AClientShownAtClientLevelNamesNoCase)
{
    ASSERT_EQ(Account(), "ACME/");
    EXPECT_EQ(account_->AlternateID->Text(), "") << "ACME's cases have identifiers";
    ClickSelectCase();
    TypeText("IVES");
    TypeKey(VK_TAB);
    TypeKey(VK_TAB);
    timers_->Advance(1000);
    PumpMessages();
    EXPECT_EQ(Account(), "IVES/");
    EXPECT_EQ(account_->AlternateID->Text(), "");
    EXPECT_EQ(account_->canumdat->Caption(), "0 case");
    EXPECT_EQ(Lines(), ChoiceTexts{"ives client note"});
    // Back to a case with an identifier, and on to the client without cases.
    MouseClick(frame_->PriorBitBtn, Middle(frame_->PriorBitBtn));
    ASSERT_EQ(Account(), "HALE/12");
    EXPECT_EQ(account_->AlternateID->Text(), "HALE-TRUST");
    MouseClick(frame_->NextBitBtn, Middle(frame_->NextBitBtn));
    ASSERT_EQ(Account(), "IVES/");
    EXPECT_EQ(account_->AlternateID->Text(), "");
    SaveWindowToPng(frame_->Handle(), "dunlist_client_level.png");
}

// Fault mended: with no account shown (after Select Case) the note lines took typing; Alt+S saved nothing and said
// nothing, and the view of the account chosen then dropped the lines unasked. The lines rest, painted in the button
// face, until an account shows; then they take its note, which is saved to it.
TEST_F(AccountChoice, NoteLinesTakeTypingOnlyWhileAnAccountIsShown)
{
    ClickSelectCase();
    TEdit* line = account_->NoteEdits[0];
    MouseClick(line, Middle(line));
    TypeText("filed nowhere");
    TypeKey('S', {ssAlt});
    EXPECT_TRUE(Lines().empty());
    const RECT shown = ScreenClientRect(line->Handle());
    EXPECT_EQ(TWindowImage(GetDesktopWindow()).ScreenPixel(shown.left + 40, (shown.top + shown.bottom) / 2),
              TColor(ColorToRGB(clBtnFace)));
    SaveWindowToPng(frame_->Handle(), "dunlist_lines_resting.png");
    MouseClick(account_->ClientCode, Middle(account_->ClientCode));
    TypeText("IVES");
    TypeKey(VK_TAB);
    TypeKey(VK_TAB);
    timers_->Advance(1000);
    PumpMessages();
    ASSERT_EQ(Account(), "IVES/");
    AddNoteAndSave("called ives");
    EXPECT_EQ(Lines(), (ChoiceTexts{"ives client note", "called ives"}));
    EXPECT_TRUE(ShownTexts().empty()) << ShownTexts()[0];
    EXPECT_EQ(NoteFile(), (ChoiceTexts{"ACME||0|acme client note", "CASTLE|1|0|castle case note",
                                       "GRANT|1|0|grant case note", "HALE|12|0|hale twelve note",
                                       "IVES||0|ives client note", "IVES||1|called ives"}));
}

// Fault mended: a main-window button kept the default button's black frame after the focus had gone on into the
// account form (Next, once the step had put the focus on a note line; Help, once Select Case from the menu had
// disabled the buttons before it and put the focus on the client code): two buttons looked the default one. With
// the focus out of the button column only Exit, the default button, is framed.
TEST_F(AccountChoice, WithTheFocusInTheAccountOnlyExitLooksTheDefaultButton)
{
    const auto framedButtons = [this] {
        PumpMessages();
        std::vector<std::string> captions;
        const TWindowImage screen(GetDesktopWindow());
        for (TBitBtn* button : {frame_->SaveBitBtn, frame_->NextBitBtn, frame_->PriorBitBtn, frame_->DeleteBitBtn,
                                frame_->HelpBitBtn, frame_->ExitBitBtn}) {
            const RECT edge = ScreenClientRect(button->Handle());
            if (screen.ScreenPixel((edge.left + edge.right) / 2, edge.top) == clBlack)
                captions.push_back(button->Caption());
        }
        return captions;
    };
    MouseClick(frame_->NextBitBtn, Middle(frame_->NextBitBtn));
    ASSERT_EQ(Account(), "CASTLE/1");
    ASSERT_EQ(GetFocus(), account_->NoteEdits[1]->Handle());
    EXPECT_EQ(framedButtons(), ChoiceTexts{"E&xit"}) << "after Next";
    ChooseFromMenu('E', {'C'});
    ASSERT_EQ(GetFocus(), account_->ClientCode->Handle());
    SaveWindowToPng(frame_->Handle(), "dunlist_select_case_buttons.png");
    EXPECT_EQ(framedButtons(), ChoiceTexts{"E&xit"}) << "after Select Case";
}
