// The lookup combo on a real form with default and cancel buttons, over an in-memory lookup table of 20 codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DataSource.h"
#include "db/MemDataSet.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"
#include "vxcontrols/lookup/vxdblook.h"

namespace {

// Pads one-digit numbers to two, so 7 gives "C07" and 12 gives "C12"; every code sorts as a string
// in the same order as its number, which the scrolling test relies on when it compares shown codes
// with < and >.
std::string ComboCode(Integer i)
{
    return (i < 10 ? "C0" : "C") + std::to_string(i);
}

// A lookup table that counts the searches made on it.
class TCountingTable : public TMemDataSet {
public:
    explicit TCountingTable(TComponent* owner) : TMemDataSet(owner) {}
    // Counts each Locate call before passing it to the data set unchanged, so a test can tell how
    // many searches the combo made and when.
    bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) override
    {
        ++Searches;
        return TMemDataSet::Locate(keyFields, keyValues, options);
    }
    // Public so tests can set it to zero before the step they measure.
    Integer Searches = 0;
};

// The table is made with no owner, so the caller frees it; the tests do this in TearDown or when
// they replace the table.
TCountingTable* MakeTable(Integer records)
{
    auto* table = new TCountingTable(nullptr);
    table->FieldDefs()->Add("Code", ftString, 4);
    table->FieldDefs()->Add("Name", ftString, 20);
    // Field definitions are added before Open, and records are appended only after it.
    table->Open();
    for (Integer i = 1; i <= records; ++i)
        table->AppendRecord({Variant(ComboCode(i)), Variant("Name " + std::to_string(i))});
    // Leaves the cursor on the first record, C01, so a list opened on no value starts there.
    table->First();
    return table;
}

class LookupComboTest : public ::testing::Test {
protected:
    // The table is made before the combo because MakeCombo hands it to the combo; the buttons are
    // created after the combo, so the combo is followed in tab order by the OK button.
    void SetUp() override
    {
        table = MakeTable(20);
        form = CreateObject<TForm>(nullptr);
        form->SetBounds(100, 100, 420, 320);
        first = new TEdit(form);
        first->SetParent(form);
        first->SetBounds(8, 8, 100, 24);
        combo = MakeCombo(40);
        okButton = new TButton(form);
        okButton->SetParent(form);
        okButton->SetBounds(8, 250, 80, 26);
        // Makes OK the form's default button, so a test can check that Enter in an open list does
        // not reach it.
        okButton->SetDefault(true);
        okButton->OnClick = [this](TObject*) { ++okClicks; };
        cancelButton = new TButton(form);
        cancelButton->SetParent(form);
        cancelButton->SetBounds(100, 250, 80, 26);
        // Makes this the form's cancel button, reached by Escape only when the combo does not use
        // the key itself.
        cancelButton->SetCancel(true);
        cancelButton->OnClick = [this](TObject*) { ++cancelClicks; };
        form->Show();
        ActivateForm(form);
        PumpMessages();
    }

    // Any open list is closed without taking a row before the form and its owned controls are
    // destroyed; the table is freed only after that, so no combo is destroyed while pointing at a
    // freed table.
    void TearDown() override
    {
        // combo is null when a test has already deleted it.
        if (combo && combo->IsDroppedDown()) combo->CloseUp(false);
        delete form;
        table->Free();
        PumpMessages();
    }

    // The combo is owned by the form, so deleting the form destroys it.
    TvxDBLookupCombo* MakeCombo(Integer top)
    {
        auto* made = new TvxDBLookupCombo(form);
        made->SetParent(form);
        made->SetBounds(8, top, 160, 24);
        made->SetLookupTable(table);
        made->SetLookupField("Code");
        // Each close-up is logged as a word, so a test can compare the whole sequence and its
        // count with one vector.
        made->OnCloseUp = [this](TObject*, TDataSet*, TDataSet*, bool modified) {
            closeUps.push_back(modified ? "modified" : "unmodified");
        };
        return made;
    }
    void Enter()
    {
        combo->SetFocus();
        PumpMessages();
    }
    // Screen coordinates of the drop-down's whole window, frame included, so heights checked below
    // count its border.
    TRect GridRect()
    {
        RECT r;
        GetWindowRect(combo->DropDownGrid()->Handle(), &r);
        return r;
    }
    // The middle of a data row of the open grid, in the grid's client coordinates.
    TPoint GridRowPoint(Integer dataRow)
    {
        TvxPopupGrid* grid = combo->DropDownGrid();
        // TitleOffset shifts past a title row when one is shown, so dataRow 4 is always the fifth
        // record row; in a list opened at the top, that row is C05.
        const TRect cell = grid->CellRect(0, dataRow + grid->TitleOffset());
        return Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    TScriptedDialogs dialogs;
    TCountingTable* table = nullptr;
    TForm* form = nullptr;
    TEdit* first = nullptr;
    TvxDBLookupCombo* combo = nullptr;
    TButton* okButton = nullptr;
    TButton* cancelButton = nullptr;
    Integer okClicks = 0, cancelClicks = 0;
    std::vector<std::string> closeUps;
};

TEST_F(LookupComboTest, TypingSearchesOnce333msAfterTheFirstChangingKey)
{
    // Manual timers keep the search delay from running until Advance is called, so the exact
    // millisecond at which the search fires can be checked.
    TManualTimers timers;
    Enter();
    combo->DropDown();
    PumpMessages();
    // Opening the list may search by itself, so the count is cleared before typing.
    table->Searches = 0;
    TypeText("C1");
    // Nothing searches at 332 ms; the single search runs at 333 ms and finds C10, the first code
    // that starts with "C1".
    timers.Advance(332);
    EXPECT_EQ(table->Searches, 0);
    timers.Advance(1);
    EXPECT_EQ(table->Searches, 1);
    EXPECT_EQ(table->FieldByName("Code")->AsString(), ComboCode(10));
    // A full second later there is still only the one search, so the delay does not repeat.
    timers.Advance(1000);
    EXPECT_EQ(table->Searches, 1);
    // Enter runs a pending search at once and takes its row, without pressing the default button.
    TypeText("2");
    // Typing "2" only schedules a new search; Enter then runs it at once, giving two searches and
    // C12.
    EXPECT_EQ(table->Searches, 1);
    TypeKey(VK_RETURN);
    EXPECT_EQ(table->Searches, 2);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), ComboCode(12));
    EXPECT_EQ(combo->LookupValue(), ComboCode(12));
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(closeUps, std::vector<std::string>{"modified"});
}

// A list opened on an empty combo highlights no row; Enter takes the row it stands on, the first.
TEST_F(LookupComboTest, EnterInAListOpenedOnNoValueTakesTheRowItStandsOn)
{
    Enter();
    combo->DropDown();
    PumpMessages();
    // -1 means no row is highlighted while the grid still stands on its first record.
    ASSERT_EQ(combo->DropDownGrid()->SelectedRow(), -1);
    TypeKey(VK_RETURN);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), ComboCode(1));
    EXPECT_EQ(combo->LookupValue(), ComboCode(1));
    EXPECT_EQ(okClicks, 0);
}

TEST_F(LookupComboTest, ShowMatchTextCompletesUntilBackspace)
{
    // With match text on, the typed "C1" is completed to "C10", and only the added "0" is selected
    // (start 2, length 1), so the next key replaces it.
    combo->SetShowMatchText(true);
    Enter();
    TypeText("C1");
    EXPECT_EQ(combo->Text(), ComboCode(10));
    EXPECT_EQ(combo->SelStart(), 2);
    EXPECT_EQ(combo->SelLength(), 1);
    // Backspace removes only the selected completion, and the text goes back to what was typed.
    TypeKey(VK_BACK);
    EXPECT_EQ(combo->Text(), "C1");
    TypeText("5");
    EXPECT_EQ(combo->Text(), ComboCode(15));
    ASSERT_TRUE(SaveWindowToPng(form->Handle(), "vxdblook-combo-matchtext.png"));
}

TEST_F(LookupComboTest, TabAndAClickTakeARow)
{
    Enter();
    combo->DropDown();
    PumpMessages();
    // From an empty combo, two Down presses end on C02.
    TypeKey(VK_DOWN);
    TypeKey(VK_DOWN);
    TypeKey(VK_TAB);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->LookupValue(), ComboCode(2));
    EXPECT_EQ(combo->Text(), ComboCode(2));
    // Tab takes the row and moves focus to the next control in tab order, the OK button.
    EXPECT_EQ(GetFocus(), okButton->Handle());

    Enter();
    combo->DropDown();
    PumpMessages();
    ASSERT_TRUE(SaveWindowToPng(combo->DropDownGrid()->Handle(), "vxdblook-combo-dropdown.png"));
    // The fifth data row is C05; a click takes it and leaves focus in the combo, not in the grid.
    MouseClick(combo->DropDownGrid(), GridRowPoint(4));
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), ComboCode(5));
    EXPECT_EQ(GetFocus(), combo->Handle());
}

TEST_F(LookupComboTest, EscapeRestoresTheTextOrReachesTheCancelButton)
{
    combo->SetLookupValue(ComboCode(5));
    Enter();
    combo->DropDown();
    PumpMessages();
    // The list is searched for "C1", but Escape drops both the typed text and the search and
    // restores C05; the close-up reports no change.
    TypeText("C1");
    TypeKey(VK_ESCAPE);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), ComboCode(5));
    EXPECT_EQ(combo->LookupValue(), ComboCode(5));
    // The open list uses this Escape, so the cancel button never sees it.
    EXPECT_EQ(cancelClicks, 0);
    EXPECT_EQ(closeUps, std::vector<std::string>{"unmodified"});

    Enter();
    // Focus goes away and comes back, so the combo is entered afresh with its list closed; Escape
    // then reaches the cancel button.
    first->SetFocus();
    combo->SetFocus();
    PumpMessages();
    TypeKey(VK_ESCAPE);
    EXPECT_EQ(cancelClicks, 1);
}

TEST_F(LookupComboTest, CloseUpOutcomesOfAnUnboundCombo)
{
    // None leaves OnNotInList unset; Accept and Refuse set a handler that returns that answer.
    enum TNotInList { None, Accept, Refuse };
    struct TCase {
        bool displayIsCode;
        std::string typed;
        TvxDBLookupComboStyle style;
        TNotInList notInList;
        // text and value are the expected Text() and LookupValue() after CloseUp(true);
        // closeUpFired says whether OnCloseUp ran.
        std::string text, value;
        bool closeUpFired;
    };
    // dd lets the text differ from every code; ddl is the list-only style.
    const auto dd = TvxDBLookupComboStyle::csDropDown, ddl = TvxDBLookupComboStyle::csDropDownList;
    // For example, the name column shown and "Name 7" typed gives text "Name 7" and value C07. An
    // unknown "ZZ" in a ddl with no handler empties both. A refusing handler keeps C05 and fires
    // no close-up.
    const std::vector<TCase> cases = {
        {true, "C07", dd, None, "C07", "C07", true},
        {true, "C07", ddl, None, "C07", "C07", true},
        {false, "Name 7", dd, None, "Name 7", "C07", true},
        {true, "ZZ", dd, None, "ZZ", "ZZ", true},
        {true, "ZZ", ddl, None, "", "", true},
        {false, "ZZ", dd, None, "", "", true},
        {true, "ZZ", dd, Accept, "ZZ", "ZZ", true},
        {true, "ZZ", ddl, Accept, "ZZ", "ZZ", true},
        {false, "ZZ", dd, Accept, "", "", true},
        {true, "ZZ", dd, Refuse, "C05", "C05", false},
        {false, "ZZ", dd, Refuse, "Name 5", "C05", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed + (c.displayIsCode ? " code" : " name") + (c.style == dd ? " dd" : " ddl") + " " +
                     std::to_string(c.notInList));
        first->SetFocus();
        combo->Selected()->Clear();
        // A Name column makes the text show names while the lookup field stays Code.
        if (!c.displayIsCode) combo->Selected()->Add("Name\t20\tName");
        combo->SetLookupField("");
        // The lookup field is set again after Selected changes, so each case's columns are in
        // place before C05 is assigned.
        combo->SetLookupField("Code");
        combo->SetStyle(c.style);
        // Cleared every pass so the handler of an earlier case never answers for this one.
        combo->OnNotInList = nullptr;
        if (c.notInList != None)
            combo->OnNotInList = [&](TObject*, TDataSet*, const std::string& text, bool& accept) {
                EXPECT_EQ(text, "ZZ");
                accept = c.notInList == Accept;
            };
        combo->SetLookupValue(ComboCode(5));
        Enter();
        combo->DropDown();
        // The text is set and searched directly instead of typed, so no delay timer is involved.
        combo->SetText(c.typed);
        combo->PerformSearch();
        closeUps.clear();
        combo->CloseUp(true);
        EXPECT_FALSE(combo->IsDroppedDown());
        EXPECT_EQ(combo->Text(), c.text);
        EXPECT_EQ(combo->LookupValue(), c.value);
        EXPECT_EQ(closeUps, c.closeUpFired ? std::vector<std::string>{"modified"} : std::vector<std::string>{});
        // Whatever the outcome, every close-up releases the shared mouse hook.
        EXPECT_EQ(TvxDBCustomLookupCombo::MouseHook(), nullptr);
    }
}

TEST_F(LookupComboTest, TheDropDownIsATopLevelToolWindowThatLeavesTheFocusInTheCombo)
{
    Enter();
    combo->DropDown();
    PumpMessages();
    const HWND grid = combo->DropDownGrid()->Handle();
    EXPECT_TRUE(IsWindowVisible(grid));
    EXPECT_EQ(GetAncestor(grid, GA_PARENT), GetDesktopWindow());
    // The extended style must be exactly the tool-window bit, with no other extended bit set.
    EXPECT_EQ(GetWindowLongA(grid, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
    EXPECT_NE(GetWindowLongA(grid, GWL_STYLE) & WS_BORDER, 0);
    EXPECT_NE(GetClassLongA(grid, GCL_STYLE) & CS_SAVEBITS, 0u);
    EXPECT_EQ(GetFocus(), combo->Handle());
    // The focus check above shows the grid window is shown without taking focus from the combo.
    EXPECT_STREQ(combo->DropDownGrid()->ClassName().c_str(), "TvxPopupGrid");
}

TEST_F(LookupComboTest, TheDropDownHeightFollowsTheRowsAndOptions)
{
    // Read while the list is still closed; it must already be positive.
    const Integer rowHeight = combo->DropDownGrid()->DefaultRowHeight();
    struct TCase {
        Integer count;
        TvxDBLookupListOptions options;
        Integer rows;
        Integer lines;
    };
    // Expected height is (h + lines) * rows + 5 - 2 * lines. Eight rows with no options give 8h +
    // 5; three rows with row lines give 3(h + 1) + 5 - 2 = 3h + 6; titles add a ninth row; a count
    // of 0 still shows one row; -1 shows none, so the height is 5.
    const std::vector<TCase> cases = {
        {8, {}, 8, 0}, {3, {loRowLines}, 3, 1}, {8, {loTitles}, 9, 0}, {0, {}, 1, 0}, {-1, {}, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.count);
        combo->SetOptions(c.options);
        combo->SetDropDownCount(c.count);
        Enter();
        combo->DropDown();
        PumpMessages();
        const Integer defaultHeight = combo->DropDownGrid()->DefaultRowHeight();
        EXPECT_EQ(GridRect().bottom - GridRect().top, (defaultHeight + c.lines) * c.rows + 5 - 2 * c.lines);
        // Even when no rows are shown, the grid keeps at least one row.
        EXPECT_GE(combo->DropDownGrid()->RowCount(), 1);
        combo->CloseUp(false);
    }
    EXPECT_GT(rowHeight, 0);
}

TEST_F(LookupComboTest, AFewRecordsShrinkTheDropDownWithoutAScrollBarAtEveryOpening)
{
    // The combo is detached before the old table is freed, so it never refers to a freed table.
    combo->SetLookupTable(nullptr);
    table->Free();
    table = MakeTable(3);
    combo->SetLookupTable(table);
    Enter();
    // Opened twice to show that the second opening also fits three rows, with height 3h + 5 and no
    // vertical scroll bar.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        combo->DropDown();
        PumpMessages();
        EXPECT_EQ(combo->RowsShown(), 3);
        const Integer rowHeight = combo->DropDownGrid()->DefaultRowHeight();
        EXPECT_EQ(GridRect().bottom - GridRect().top, rowHeight * 3 + 5);
        EXPECT_EQ(GetWindowLongA(combo->DropDownGrid()->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
        combo->CloseUp(false);
        PumpMessages();
    }
}

// A border or 3-D change re-creates the window: the arrow button moves to the new right edge and takes the new
// height, with no strip of the edit left beside or below it.
TEST_F(LookupComboTest, TheButtonFollowsABorderChangedAtRunTime)
{
    struct Case {
        TBorderStyle Border;
        bool Ctl3D;
        Integer ButtonTop;
    };
    // A borderless combo puts its button one pixel above the client area (top -1); with a single
    // border it starts at 0 with or without 3-D.
    const Case cases[] = {{bsNone, true, -1}, {bsSingle, false, 0}, {bsSingle, true, 0}};
    combo->SetParentCtl3D(false);
    PumpMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Border) + " ctl3D " + std::to_string(c.Ctl3D));
        combo->SetBorderStyle(c.Border);
        combo->SetCtl3D(c.Ctl3D);
        PumpMessages();
        TWinControl* container = combo->Button()->Parent();
        // The button's container reaches at least the client's right edge and is exactly as tall
        // as the client area.
        EXPECT_GE(container->Left() + container->Width(), combo->ClientWidth());
        EXPECT_EQ(container->Height(), combo->ClientHeight());
        EXPECT_EQ(combo->Button()->Top(), c.ButtonTop);
        EXPECT_EQ(combo->Button()->Top() + combo->Button()->Height(), combo->ClientHeight());

        const TWindowImage image(form->Handle());
        const RECT client = ScreenClientRect(combo->Handle());
        const TColor edit = ColorToRGB(combo->Color());
        const Integer buttonMiddle = client.right - combo->Button()->Width() / 2;
        // The pixels at the client's right edge and under the middle of the button along the
        // bottom row must differ from the edit colour, so no edit strip shows there.
        EXPECT_NE(image.ScreenPixel(client.right - 1, (client.top + client.bottom) / 2), edit);
        EXPECT_NE(image.ScreenPixel(buttonMiddle, client.bottom - 1), edit);
    }
    SaveWindowToPng(form->Handle(), "vxdblook-border-changed.png");
}

TEST_F(LookupComboTest, TheDropDownsWidthAlignmentAndHorizontalScrollBar)
{
    // The first column is wider than the combo: a grid no wider than it scrolls sideways.
    combo->Selected()->Add("Name\t60\tName");
    // Only the first column's width of 60 is what puts it past the combo's width.
    combo->Selected()->Add("Code\t4\tCode");
    const Integer originX = ScreenClientRect(combo->Handle()).left, width = combo->Width();
    const Integer rowHeight = combo->DropDownGrid()->DefaultRowHeight();
    const Integer scrollBar = GetSystemMetrics(SM_CYHSCROLL);
    const struct {
        Integer dropDownWidth;
        TAlignment alignment;
        Integer left, right, height;
    } cases[] = {
        {600, taLeftJustify, originX, originX + 600, rowHeight * 8 + 5},
        {600, taRightJustify, 3, originX + 1 + width, scrollBar + rowHeight * 8 + 5},  // as wide as fits left of the combo
        {100, taLeftJustify, originX, originX + width - 4, scrollBar + rowHeight * 8 + 5},  // never narrower
    };
    Enter();
    for (const auto& c : cases) {
        // A case is traced as its width plus 1 for right alignment, so the two 600-wide cases show
        // as 600 and 601.
        SCOPED_TRACE(c.dropDownWidth + (c.alignment == taLeftJustify ? 0 : 1));
        combo->SetDropDownWidth(c.dropDownWidth);
        combo->SetDropDownAlignment(c.alignment);
        combo->DropDown();
        PumpMessages();
        EXPECT_EQ(GridRect().left, c.left);
        EXPECT_EQ(GridRect().right, c.right);
        EXPECT_EQ(GridRect().bottom - GridRect().top, c.height);
        combo->CloseUp(false);
    }
}

// The first opening after the grids' shared drawing bitmap was made paints every cell's text, the first cell drawn
// (the highlighted current row's first column) included: no cell of a shown row is of one colour only.
TEST_F(LookupComboTest, TheFirstOpeningShowsTheTextOfEveryCell)
{
    combo->Selected()->Add("Code\t4\tCode");
    combo->Selected()->Add("Name\t20\tName");
    combo->SetLookupValue(Code(1));
    Enter();
    // Alt+Down opens the list the way a user does, not through DropDown().
    TypeKey(VK_DOWN, {ssAlt});
    PumpMessages();
    TvxPopupGrid* grid = combo->DropDownGrid();
    ASSERT_TRUE(combo->IsDroppedDown());
    ASSERT_EQ(grid->ColCount(), 2);
    const TWindowImage image(grid->Handle());
    const RECT client = ScreenClientRect(grid->Handle());
    for (Integer row = 0; row < grid->VisibleRowCount(); ++row) {
        for (Integer col = 0; col < grid->ColCount(); ++col) {
            TRect cell = grid->CellRect(col, row);
            // CellRect is in client coordinates; it is moved to screen coordinates, clipped to the
            // client area, and shrunk by one pixel so grid lines are left out of the colour count.
            OffsetRect(&cell, client.left, client.top);
            IntersectRect(&cell, &cell, &client);
            InflateRect(&cell, -1, -1);
            // A cell with text has at least two colours; a cell painted in one colour only has
            // lost its text.
            EXPECT_GT(image.ColourCount(cell), 1) << "row " << row << " column " << col;
        }
    }
}

TEST_F(LookupComboTest, TheDropDownOpensBelowOrAboveTheCombo)
{
    Enter();
    combo->DropDown();
    PumpMessages();
    const TPoint origin = combo->ClientOrigin();
    // With room below, the grid starts one pixel above the combo's bottom edge, aligned with its
    // client left.
    EXPECT_EQ(GridRect().top, origin.y + combo->Height() - 1);
    EXPECT_EQ(GridRect().left, origin.x);
    combo->CloseUp(false);

    const Integer screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The form is moved to 120 pixels above the screen's bottom, leaving too little room below, so
    // the grid opens above.
    form->SetTop(screenHeight - 120);
    PumpMessages();
    combo->DropDown();
    PumpMessages();
    const TPoint low = combo->ClientOrigin();
    EXPECT_EQ(GridRect().bottom, low.y + 1) << "the grid ends where the combo starts";
}

TEST_F(LookupComboTest, AClickOutsideClosesTakingTheRowAndOneInsideDoesNot)
{
    Enter();
    combo->DropDown();
    PumpMessages();
    // Three Down presses from an empty combo stand on C03.
    TypeKey(VK_DOWN);
    TypeKey(VK_DOWN);
    TypeKey(VK_DOWN);
    ASSERT_NE(TvxDBCustomLookupCombo::MouseHook(), nullptr);
    // A click on the combo itself does not close the list; the hook lets it through.
    MouseClick(combo, Point(10, 10));
    EXPECT_TRUE(combo->IsDroppedDown());
    // A click on the form outside the list closes it and takes the current row.
    MouseClick(form, Point(300, 200));
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->LookupValue(), ComboCode(3));
    EXPECT_EQ(TvxDBCustomLookupCombo::MouseHook(), nullptr);
}

TEST_F(LookupComboTest, AReleaseOnTheTitleRowTakesNothing)
{
    combo->SetOptions({loTitles});
    combo->SetLookupValue(ComboCode(5));
    Enter();
    combo->DropDown();
    PumpMessages();
    // With loTitles, row 0 of the grid is the title row.
    const TRect title = combo->DropDownGrid()->CellRect(0, 0);
    MouseClick(combo->DropDownGrid(), Point(title.left + 5, (title.top + title.bottom) / 2));
    // The release on the title closes the list but keeps C05 in both text and value.
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->LookupValue(), ComboCode(5));
    EXPECT_EQ(combo->Text(), ComboCode(5));
}

TEST_F(LookupComboTest, TwoCombosShareOneHookAndFreeingOneKeepsTheOther)
{
    TvxDBLookupCombo* second = MakeCombo(80);
    PumpMessages();
    combo->SetFocus();
    combo->DropDown();
    // One hook is shared by all combos; only the combo whose list is open holds it, and closing
    // that list releases it.
    const HHOOK hook = TvxDBCustomLookupCombo::MouseHook();
    ASSERT_NE(hook, nullptr);
    combo->CloseUp(false);
    EXPECT_EQ(TvxDBCustomLookupCombo::MouseHook(), nullptr);

    second->SetFocus();
    second->DropDown();
    PumpMessages();
    ASSERT_NE(TvxDBCustomLookupCombo::MouseHook(), nullptr);
    // Deleting the other, closed combo must not release the hook the open second combo still uses.
    delete combo;
    // Nulled so TearDown does not touch the deleted combo.
    combo = nullptr;
    EXPECT_NE(TvxDBCustomLookupCombo::MouseHook(), nullptr);
    // One Down in the second list stands on C01; the outside click takes it and releases the hook.
    TypeKey(VK_DOWN);
    MouseClick(form, Point(300, 200));
    EXPECT_FALSE(second->IsDroppedDown());
    EXPECT_EQ(second->LookupValue(), ComboCode(1));
    EXPECT_EQ(TvxDBCustomLookupCombo::MouseHook(), nullptr);
}

TEST_F(LookupComboTest, ACloseUpWhoseFieldRefusesTheValueIsNoChange)
{
    auto* data = new TMemDataSet(nullptr);
    data->FieldDefs()->Add("Code", ftString, 4);
    data->Open();
    data->AppendRecord({Variant(ComboCode(5))});
    // Every value given to the field is refused with an exception, so any row taken from the list
    // fails.
    data->FieldByName("Code")->OnValidate = [](TField*) { throw EDatabaseError("Code refused"); };
    auto* source = new TDataSource(nullptr);
    source->SetDataSet(data);
    combo->SetDataSource(source);
    combo->SetDataField("Code");
    EXPECT_EQ(combo->Text(), ComboCode(5));
    Enter();
    combo->DropDown();
    PumpMessages();
    TypeKey(VK_DOWN);
    TypeKey(VK_RETURN);
    // The refused write leaves C05 everywhere, and the close-up is reported as unmodified.
    EXPECT_EQ(combo->Text(), ComboCode(5));
    EXPECT_EQ(combo->LookupValue(), ComboCode(5));
    EXPECT_EQ(closeUps, std::vector<std::string>{"unmodified"});
    ASSERT_FALSE(dialogs.Shown.empty());
    // The message is shown with a period added.
    EXPECT_EQ(dialogs.Shown.back().Text, "Code refused.");
    // The combo is detached before the source and data set are freed, so it never refers to them
    // after that.
    combo->SetDataSource(nullptr);
    source->Free();
    data->Free();
}

TEST_F(LookupComboTest, AMultiLineComboTakesNoLineBreak)
{
    combo->SetMultiLine(true);
    Enter();
    combo->SetText("C0");
    combo->SetSelStart(2);
    // Ctrl+Enter at the end of "C0" inserts no line break in a multi-line combo.
    TypeKey(VK_RETURN, TShiftState{ssCtrl});
    EXPECT_EQ(combo->Text(), "C0");
    combo->SetText("");
    if (OpenClipboard(combo->Handle())) {
        EmptyClipboard();
        const std::string text = "C1\r\n2";
        // After SetClipboardData the system owns this memory, so it is not freed here.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        SetClipboardData(CF_TEXT, memory);
        CloseClipboard();
    }
    SendMessageA(combo->Handle(), WM_PASTE, 0, 0);
    // The pasted "C1", line break, "2" arrives with its line break dropped, giving "C12".
    EXPECT_EQ(combo->Text(), "C12");
}

TEST_F(LookupComboTest, ACommittedSearchKeepsTheActiveRecordInsideTheLink)
{
    Enter();
    combo->DropDown();
    PumpMessages();
    // Row 40 lies past the 20 records; committing must leave the link's active record at 0 and
    // show C01.
    combo->DropDownGrid()->SetSelectedRow(40);
    combo->CommitPendingSearch();
    EXPECT_EQ(combo->DropDownGrid()->DataLink()->ActiveRecord(), 0);
    EXPECT_EQ(combo->DropDownGrid()->DisplayValue(), ComboCode(1));
}

TEST_F(LookupComboTest, CancelModeFromAnotherControlTakesTheSearchedRow)
{
    Enter();
    combo->DropDown();
    PumpMessages();
    combo->SelectAll();
    TypeText(ComboCode(7));
    // The lParam of CM_CANCELMODE names the control that received the press; when it is the
    // combo's own grid, the list stays open.
    combo->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(combo->DropDownGrid()));
    EXPECT_TRUE(combo->IsDroppedDown()) << "a press in the combo's own grid";
    // A press in another control closes the list and takes the searched row, C07, as a modified
    // close-up.
    combo->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), ComboCode(7));
    EXPECT_EQ(combo->LookupValue(), ComboCode(7));
    EXPECT_EQ(closeUps, std::vector<std::string>{"modified"});
}

TEST_F(LookupComboTest, LeavingAClosedComboWithAnUnknownTextAsksNotInList)
{
    std::vector<std::string> asked;
    // The first pass refuses "ZZ" and the text is cleared; the second accepts it and it stays.
    // Both passes ask once, with the combo's own table.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        combo->OnNotInList = [&](TObject*, TDataSet* lookupTable, const std::string& value, bool& accepted) {
            EXPECT_EQ(lookupTable, table);
            asked.push_back(value);
            accepted = accept;
        };
        // Cleared so the accepted "ZZ" of one pass never carries into the next.
        combo->SetText("");
        Enter();
        TypeText("ZZ");
        // Moving focus to another control while the list is closed is what triggers the
        // not-in-list question.
        first->SetFocus();
        PumpMessages();
        EXPECT_FALSE(combo->IsDroppedDown());
        EXPECT_EQ(combo->Text(), accept ? "ZZ" : "");
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"ZZ", "ZZ"}));
}

TEST_F(LookupComboTest, ASearchGivesBackTheCursorThatWasThere)
{
    // A non-default cursor set before the search must still be there after it.
    Screen->SetCursor(crHandPoint);
    combo->SetText(ComboCode(7));
    combo->PerformSearch();
    EXPECT_TRUE(combo->LastSearchFound());
    EXPECT_GT(table->Searches, 0);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    // Restored so later tests start with the default cursor.
    Screen->SetCursor(crDefault);
}

// A combo that notes, at each paint of its button, whether the button was enabled.
class TButtonPaintLog : public TvxDBLookupCombo {
public:
    using TvxDBLookupCombo::TvxDBLookupCombo;
    void PaintButton(TCanvas* canvas, const TRect& rect, bool& defaultPaint, TControlState controlState,
                     bool pressed) override
    {
        // The state is recorded before the default painting runs, so it is the state the button is
        // painted in.
        EnabledAtPaint.push_back(Button()->Enabled());
        TvxDBLookupCombo::PaintButton(canvas, rect, defaultPaint, controlState, pressed);
    }
    std::vector<bool> EnabledAtPaint;
};

TEST_F(LookupComboTest, ADropDownWithoutAnActiveTableWarnsAndFlashesTheButton)
{
    auto* logged = new TButtonPaintLog(form);
    logged->SetParent(form);
    logged->SetBounds(200, 40, 160, 24);
    // The unique_ptr deletes this table at the end of the test, before TearDown destroys the form
    // and the combo it owns.
    std::unique_ptr<TCountingTable> closed(MakeTable(3));
    closed->Close();
    const struct {
        TDataSet* lookupTable;
        const char* warning;
    } cases[] = {{nullptr, "No lookup table specified!"}, {closed.get(), "Lookup table is not active!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        logged->SetLookupTable(c.lookupTable);
        PumpMessages();
        dialogs.Shown.clear();
        logged->EnabledAtPaint.clear();
        logged->DropDown();
        PumpMessages();
        // Each case shows exactly one warning, of warning type with an OK button only, and the
        // list does not open.
        ASSERT_EQ(dialogs.Shown.size(), 1u);
        EXPECT_EQ(dialogs.Shown[0].Text, c.warning);
        EXPECT_EQ(dialogs.Shown[0].Type, mtWarning);
        EXPECT_EQ(dialogs.Shown[0].Buttons, TMsgDlgButtons{mbOK});
        EXPECT_FALSE(logged->IsDroppedDown());
        ASSERT_GE(logged->EnabledAtPaint.size(), 2u);
        // The button's first paint shows it disabled, it is disabled in exactly one paint, and it
        // ends enabled.
        EXPECT_FALSE(logged->EnabledAtPaint[0]) << "painted disabled first";
        EXPECT_EQ(std::count(logged->EnabledAtPaint.begin(), logged->EnabledAtPaint.end(), false), 1);
        EXPECT_TRUE(logged->Button()->Enabled());
    }
    // Detached so the combo never refers to the closed table after the unique_ptr deletes it.
    logged->SetLookupTable(nullptr);
}

// The code of a row the open grid shows.
std::string ShownCode(TvxPopupGrid* grid, Integer dataRow)
{
    // The link's active record is moved to the given buffered row only to read its code, then set
    // back, so the grid's position is unchanged.
    TvxGridDataLink* link = grid->DataLink();
    const Integer active = link->ActiveRecord();
    link->SetActiveRecord(dataRow);
    const std::string code = link->DataSet()->FieldByName("Code")->AsString();
    link->SetActiveRecord(active);
    return code;
}

bool HasStyle(HWND window, LONG style) { return (GetWindowLongA(window, GWL_STYLE) & style) != 0; }

TEST_F(LookupComboTest, AListWithColumnLinesAndTwoColumnsOpensWithAllItsRows)
{
    combo->Selected()->Add("Code\t4\tCode");
    combo->Selected()->Add("Name\t12\tName");
    // Tried with column lines alone and with row lines added; both must show all eight rows.
    for (const TvxDBLookupListOptions options : {TvxDBLookupListOptions{loColLines},
                                                 TvxDBLookupListOptions{loColLines, loRowLines}}) {
        SCOPED_TRACE(options.ToMask());
        combo->SetOptions(options);
        Enter();
        TypeKey(VK_DOWN, {ssAlt});
        ASSERT_TRUE(combo->IsDroppedDown());
        TvxPopupGrid* grid = combo->DropDownGrid();
        ASSERT_EQ(grid->ColCount(), 2);
        EXPECT_EQ(combo->RowsShown(), 8);
        EXPECT_EQ(grid->VisibleRowCount(), 8);
        EXPECT_EQ(grid->DataLink()->RecordCount(), 8);
        // The last shown row, index 7, must lie fully inside the client area and hold C08.
        EXPECT_LE(grid->CellRect(1, 7).bottom, grid->ClientHeight());
        EXPECT_EQ(ShownCode(grid, 7), ComboCode(8));
        // Twenty records in eight rows need a vertical bar; the two columns need no horizontal
        // one.
        EXPECT_TRUE(HasStyle(grid->Handle(), WS_VSCROLL));
        EXPECT_FALSE(HasStyle(grid->Handle(), WS_HSCROLL));
        TypeKey(VK_ESCAPE);
        ASSERT_FALSE(combo->IsDroppedDown());
    }
}

TEST_F(LookupComboTest, TheOpenListScrollsByItsBarAndWheelWhileTheFocusStaysInTheCombo)
{
    Enter();
    TypeKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(combo->IsDroppedDown());
    TvxPopupGrid* grid = combo->DropDownGrid();
    ASSERT_EQ(ShownCode(grid, 0), ComboCode(1));
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(grid->Handle(), OBJID_VSCROLL, &bar));
    const TPoint origin = grid->ClientToScreen(Point(0, 0));
    // Turns a y offset from the bar's top into grid client coordinates at the bar's horizontal
    // middle; the bar's rectangle is in screen coordinates, and the thumb offsets are from the top
    // of the bar.
    auto barPoint = [&](Integer y) {
        return Point((bar.rcScrollBar.left + bar.rcScrollBar.right) / 2 - origin.x, bar.rcScrollBar.top + y - origin.y);
    };

    // A click in the track below the thumb pages down.
    MouseClick(grid, barPoint(bar.xyThumbBottom + 4));
    PumpMessages();
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_NE(ShownCode(grid, 0), ComboCode(1));
    EXPECT_GT(GetScrollPos(grid->Handle(), SB_VERT), 0);
    // Scrolling by the bar leaves focus in the combo and keeps it the form's active control.
    EXPECT_EQ(GetFocus(), combo->Handle());
    EXPECT_EQ(form->ActiveControl(), combo);

    // The wheel scrolls a line a notch, up and down.
    const std::string top = ShownCode(grid, 0);
    // One notch up shows an earlier top row. Because codes are zero-padded, comparing strings
    // gives numeric order, so C09 < C10.
    MouseWheel(grid, Point(grid->ClientWidth() / 2, grid->ClientHeight() / 2), 1);
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_LT(ShownCode(grid, 0), top);
    // Two notches down move past the original top, one more line than the notch up undid.
    MouseWheel(grid, Point(grid->ClientWidth() / 2, grid->ClientHeight() / 2), -2);
    EXPECT_GT(ShownCode(grid, 0), top);

    // The thumb dragged to the end of the track shows the last rows.
    ASSERT_TRUE(GetScrollBarInfo(grid->Handle(), OBJID_VSCROLL, &bar));
    const Integer thumb = (bar.xyThumbTop + bar.xyThumbBottom) / 2;
    // The drag ends one pixel above the bottom of the bar, so the thumb reaches the end of its
    // range and the last buffered row is C20.
    MouseDrag(grid, barPoint(thumb), barPoint(bar.rcScrollBar.bottom - bar.rcScrollBar.top - 1), 6);
    PumpMessages();
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(ShownCode(grid, grid->DataLink()->RecordCount() - 1), ComboCode(20));
    EXPECT_TRUE(SaveWindowToPng(grid->Handle(), "vxdblook-scrolled-list.png"));

    // Closed, the list leaves the focus where it was.
    TypeKey(VK_ESCAPE);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(GetFocus(), combo->Handle());
    EXPECT_EQ(form->ActiveControl(), combo);
}

// The table of a closed list closed, opened and moved (a step of the form that shows it): the hidden list's frame
// stays as it is, and the list opened afterwards by its key shows its rows with the scroll bars it had.
TEST_F(LookupComboTest, AClosedListKeepsItsScrollBarsWhileTheTableMoves)
{
    combo->Selected()->Add("Name\t60\tName");
    combo->Selected()->Add("Code\t4\tCode");
    combo->SetDropDownWidth(100);
    combo->SetLookupValue(ComboCode(12));
    TvxPopupGrid* grid = combo->DropDownGrid();
    // Each snapshot holds whether each scroll bar is shown, the horizontal range, and the code of
    // the selected row.
    const auto shown = [&] {
        SCROLLINFO across{};
        across.cbSize = sizeof across;
        across.fMask = SIF_RANGE | SIF_POS;
        GetScrollInfo(grid->Handle(), SB_HORZ, &across);
        return std::vector<std::string>{HasStyle(grid->Handle(), WS_HSCROLL) ? "across" : "-",
                                        HasStyle(grid->Handle(), WS_VSCROLL) ? "down" : "-",
                                        std::to_string(across.nMin) + ".." + std::to_string(across.nMax),
                                        ShownCode(grid, grid->SelectedRow())};
    };
    Enter();
    TypeKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(combo->IsDroppedDown());
    const std::vector<std::string> opened = shown();
    EXPECT_EQ(opened[0], "across");
    EXPECT_EQ(opened[3], ComboCode(12));
    TypeKey(VK_ESCAPE);
    ASSERT_FALSE(combo->IsDroppedDown());
    const struct {
        const char* Name;
        std::function<void()> Move;
    } moves[] = {{"closed", [&] { table->Close(); }}, {"opened", [&] { table->Open(); }},
                 {"at its end", [&] { table->Last(); }}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.Name);
        m.Move();
        PumpMessages();
        EXPECT_TRUE(HasStyle(grid->Handle(), WS_HSCROLL));
    }
    // The closed table took the combo's value with it: the list opens on its first row.
    EXPECT_EQ(combo->LookupValue(), "");
    TypeKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(shown(), (std::vector<std::string>{opened[0], opened[1], opened[2], ComboCode(1)}));
    TypeKey(VK_ESCAPE);
}

}  // namespace
