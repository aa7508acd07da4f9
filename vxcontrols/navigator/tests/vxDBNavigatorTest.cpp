// The navigator on a real form over an in-memory dataset: its default buttons, enabling by dataset state, the
// delete confirmation, page moves and their hints, auto-repeat by real mouse input on test timers, dialogs found
// by class name, layout and sizing, the bookmark store and the checks of parents and children.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "classes/ClassRegistry.h"
#include "db/MemDataSet.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"
#include "vxcontrols/dialogs/vxrcdvw.h"
#include "vxcontrols/navigator/vxDBNavigator.h"
#include "vxdata/vxDataSource.h"

namespace {

// An in-memory dataset that can be made read-only.
class TFakeDataSet : public TMemDataSet {
public:
    using TMemDataSet::TMemDataSet;
    // Read by GetCanModify below; ButtonsFollowTheDatasetState sets it to show which buttons go
    // off on a dataset that cannot be modified.
    bool ReadOnly = false;

protected:
    // While ReadOnly is set, the dataset reports it cannot be modified, and the navigator must
    // then turn off Insert, Delete and Edit.
    bool GetCanModify() override { return !ReadOnly; }
};

// A dialog class that names no navigator style.
class TvxLookupDialog : public TvxCustomDialog {
    // vxDialogStyleOf maps the class name TvxLookupDialog to -1, so a button's SetDialog refuses
    // an object of this class.
    DUN_CLASS(TvxLookupDialog, TvxCustomDialog)
public:
    using TvxCustomDialog::TvxCustomDialog;
    // The two overrides do just enough to make the class concrete: Execute reports success and
    // there is no primary dataset.
    bool Execute() override { return true; }
    TDataSet* GetPrimaryDataSet() override { return nullptr; }
};

// The fourteen default buttons in the order the first paint adds them; EnabledMap spells its
// letters in this order, and the first test compares the real button order against it.
const TvxNavButtonStyle defaultOrder[] = {nbsFirst,  nbsPriorPage, nbsPrior,  nbsNext,        nbsNextPage,
                                          nbsLast,   nbsInsert,    nbsDelete, nbsEdit,        nbsPost,
                                          nbsCancel, nbsRefresh,   nbsSaveBookmark, nbsRestoreBookmark};

class NavigatorOnForm : public ::testing::Test {
protected:
    // Each test starts on a shown, active form with the navigator on the first of thirty records.
    void SetUp() override
    {
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(60, 60, 460, 160);
        data = new TFakeDataSet(form.get());
        data->FieldDefs()->Add("N", ftInteger);
        data->Open();
        // N runs from 1 to 30 in record order, so Current() is also the record's position, and a
        // move of 10 from record 11 stays inside the data.
        for (Integer i = 1; i <= 30; ++i) data->AppendRecord({Variant(i)});
        data->First();
        source = new TvxDataSource(form.get());
        source->SetDataSet(data);
        navigator = new TvxDBNavigator(form.get());
        navigator->SetParent(form.get());
        // The width of 1 is deliberate: the first test expects the navigator to widen to the sum
        // of its buttons' widths while the height of 25 stays.
        navigator->SetBounds(8, 8, 1, 25);
        navigator->SetDataSource(source);
        form->Show();
        ActivateForm(form.get());
        // The buttons are added on the first paint, so messages must be pumped before any test
        // looks for a button.
        PumpMessages();
    }
    // The form owns the dataset, the data source and the navigator, so resetting it frees all
    // three.
    void TearDown() override { form.reset(); }

    // Returns the first button of the style, or nullptr; callers dereference the result, so the
    // style must be on the navigator.
    TvxNavButton* ButtonOf(TvxNavButtonStyle style)
    {
        for (Integer i = 0; i < navigator->Buttons()->Count(); ++i)
            if (navigator->Buttons()->Buttons(i)->Style() == style) return navigator->Buttons()->Buttons(i);
        return nullptr;
    }
    Integer Current() { return data->FieldByName("N")->AsInteger(); }
    // One letter per default button, 'E' for enabled and '-' for not; on the first record in
    // browse state it reads "---EEEEEE--EE-".
    std::string EnabledMap()
    {
        std::string map;
        for (TvxNavButtonStyle style : defaultOrder) map += ButtonOf(style)->Enabled() ? 'E' : '-';
        return map;
    }
    // Clicks the centre of the button through real mouse input, so the button's own click handling
    // runs, not a direct call to the action.
    void Click(TvxNavButtonStyle style)
    {
        TvxNavButton* button = ButtonOf(style);
        MouseClick(button, Point(button->Width() / 2, button->Height() / 2));
    }

    std::unique_ptr<TForm> form;
    TFakeDataSet* data = nullptr;
    TvxDataSource* source = nullptr;
    TvxDBNavigator* navigator = nullptr;
};

// ---- default buttons, glyphs and hints

TEST_F(NavigatorOnForm, FirstPaintAddsTheFourteenFlatButtonsInOrderAndFitsThem)
{
    ASSERT_EQ(navigator->Buttons()->Count(), 14);
    Integer x = 0;
    for (Integer i = 0; i < 14; ++i) {
        TvxNavButton* button = navigator->Buttons()->Buttons(i);
        SCOPED_TRACE(vxNavStyleName(button->Style()));
        EXPECT_EQ(button->Style(), defaultOrder[i]);
        EXPECT_TRUE(button->Flat());
        EXPECT_EQ(button->Left(), x);
        EXPECT_EQ(button->Top(), 0);
        // The stored index stays -1 while GetImageIndex derives the glyph from the style; each
        // style steps the index by two, so style k uses image 2k.
        EXPECT_EQ(button->ImageIndex(), -1);  // the default glyph is not stored
        EXPECT_EQ(button->GetImageIndex(), 2 * Integer(button->Style()));
        EXPECT_EQ(button->ImageList(), vxNavDefaultImages());
        x += button->Width();
    }
    EXPECT_EQ(navigator->Width(), x);
    EXPECT_EQ(navigator->Height(), 25);
    EXPECT_EQ(vxNavDefaultImages()->Count(), 36);
    EXPECT_EQ(ButtonOf(nbsFirst)->Hint(), "Move to first record");
    EXPECT_EQ(ButtonOf(nbsNextPage)->Hint(), "Move forward 10 records");
    EXPECT_EQ(ButtonOf(nbsRestoreBookmark)->Hint(), "Go back to saved bookmark");
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbnavigator-first-record.png"));
    // Moving to record 6 and editing gives the second picture a state where both the backward and
    // the posting buttons are on.
    data->MoveBy(5);
    data->Edit();
    PumpMessages();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbnavigator-editing.png"));
}

TEST_F(NavigatorOnForm, RestingOverAButtonShowsItsHint)
{
    navigator->SetShowHint(true);
    MoveMouseOver(ButtonOf(nbsNextPage));
    // Long enough for the hint pause to pass and the application hint to be set.
    PumpFor(1500);
    EXPECT_EQ(Application->Hint(), "Move forward 10 records");
    EXPECT_TRUE(SaveWindowToPng(GetDesktopWindow(), "vxdbnavigator-hint.png"));
}

TEST_F(NavigatorOnForm, ButtonsFollowTheDatasetState)
{
    // Order: First PriorPage Prior Next NextPage Last Insert Delete Edit Post Cancel Refresh Save Restore.
    EXPECT_EQ(EnabledMap(), "---EEEEEE--EE-");
    data->Last();
    EXPECT_EQ(EnabledMap(), "EEE---EEE--EE-");
    data->Edit();
    // In edit state Edit itself goes off, Post and Cancel come on, and Restore stays off because
    // no bookmark was saved.
    EXPECT_EQ(EnabledMap(), "EEE---EE-EEEE-");
    data->Cancel();
    data->ReadOnly = true;
    data->First();
    // With the dataset read-only only the forward moves and Save stay on; Insert, Delete, Edit,
    // Post, Cancel and Refresh are all off.
    EXPECT_EQ(EnabledMap(), "---EEE------E-");
    data->Close();
    EXPECT_EQ(EnabledMap(), "--------------");
    data->ReadOnly = false;
    data->Open();
    EXPECT_EQ(EnabledMap(), "---EEEEEE--EE-");
    // Without a data source the navigator itself is disabled, not only its buttons, and setting
    // the source again restores both.
    navigator->SetDataSource(nullptr);
    EXPECT_FALSE(navigator->Enabled());
    EXPECT_EQ(EnabledMap(), "--------------");
    navigator->SetDataSource(source);
    EXPECT_TRUE(navigator->Enabled());
    EXPECT_EQ(EnabledMap(), "---EEEEEE--EE-");
}

TEST_F(NavigatorOnForm, SavedBookmarkIsRestoredAndDroppedWhenItsRecordGoesOrTheDatasetCloses)
{
    // From record 1 a move of 4 lands on record 5, which is the record the bookmark saves and
    // Restore returns to.
    data->MoveBy(4);
    Click(nbsSaveBookmark);
    EXPECT_TRUE(ButtonOf(nbsRestoreBookmark)->Enabled());
    data->Last();
    Click(nbsRestoreBookmark);
    EXPECT_EQ(Current(), 5);

    data->Delete();  // the bookmarked record
    EXPECT_FALSE(ButtonOf(nbsRestoreBookmark)->Enabled());

    Click(nbsSaveBookmark);
    EXPECT_TRUE(ButtonOf(nbsRestoreBookmark)->Enabled());
    // Closing and reopening the dataset drops the stored bookmark, so Restore goes off and
    // GetBookmark returns an empty one.
    data->Close();
    data->Open();
    EXPECT_FALSE(ButtonOf(nbsRestoreBookmark)->Enabled());
    EXPECT_TRUE(navigator->GetBookmark(data, false).empty());
}

// ---- actions

TEST_F(NavigatorOnForm, DeleteAsksFirstOnlyWithTheOption)
{
    // Records every message box shown and answers each with the result queued by AnswerNextBox.
    TScriptedDialogs dialogs;
    dialogs.AnswerNextBox(mrCancel);
    Click(nbsDelete);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Delete record?");
    EXPECT_EQ(data->RecordCount(), 30);

    dialogs.AnswerNextBox(mrOk);
    Click(nbsDelete);
    EXPECT_EQ(data->RecordCount(), 29);

    // With the options cleared, Delete removes the record with no question, so the count of boxes
    // stays at two.
    navigator->SetOptions({});
    Click(nbsDelete);
    EXPECT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(data->RecordCount(), 28);
}

TEST_F(NavigatorOnForm, PageButtonsMoveByTheAbsoluteMoveByAndTheirHintsFollowIt)
{
    struct Case {
        Integer moveBy;
        Integer afterNextPage, afterPriorPage;
        const char* priorHint;
    };
    // Each case starts at record 11; a move of 5 gives 16 and back 11, -5 acts as 5, 3 gives 14
    // and 11, and 100 stops at 30 and then at 1. The hint shows the value as set, sign included.
    const Case cases[] = {{5, 16, 11, "Move backward 5 records"},
                          {-5, 16, 11, "Move backward -5 records"},
                          {3, 14, 11, "Move backward 3 records"},
                          {100, 30, 1, "Move backward 100 records"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveBy);
        navigator->SetMoveBy(c.moveBy);
        data->First();
        data->MoveBy(10);
        Click(nbsNextPage);
        EXPECT_EQ(Current(), c.afterNextPage);
        Click(nbsPriorPage);
        EXPECT_EQ(Current(), c.afterPriorPage);
        EXPECT_EQ(ButtonOf(nbsPriorPage)->Hint(), c.priorHint);
    }
}

// A navigator with no owner or parent, built on the stack, is enough to check hint text.
TEST(NavigatorHints, AHintOfTheButtonsOwnKeepsFollowingMoveBy)
{
    TvxDBNavigator navigator(nullptr);
    navigator.SetMoveBy(5);
    TvxNavButton* page = navigator.Buttons()->AddButton(nbsNextPage, nullptr);
    EXPECT_EQ(page->Hint(), "Move forward 5 records");
    // A hint of the button's own is a format: %d takes MoveBy, and a %s is left in the text as it
    // is.
    page->SetHint("Skip %d rows (%s)");
    navigator.SetMoveBy(7);
    EXPECT_EQ(page->Hint(), "Skip 7 rows (%s)");
    page->SetStyle(nbsFirst);  // a hint of its own stays
    EXPECT_EQ(page->Hint(), "Skip 7 rows (%s)");
}

TEST_F(NavigatorOnForm, OnClickReplacesTheAction)
{
    Integer clicks = 0;
    // With OnClick set the handler runs instead of the move, so the record stays at 1.
    ButtonOf(nbsNext)->OnClick = [&](TObject*) { ++clicks; };
    Click(nbsNext);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Current(), 1);
}

TEST_F(NavigatorOnForm, AFailingActionIsShownAndAnAbortStaysSilent)
{
    TScriptedDialogs dialogs;
    // The error shows as a message box with a full stop added to its text: "Key violation" becomes
    // "Key violation.".
    data->BeforePost = [](TDataSet*) { throw EDatabaseError("Key violation"); };
    data->Edit();
    Click(nbsPost);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Key violation.");
    // An Abort from BeforePost shows no box and leaves the dataset in edit state; the test cancels
    // the edit at the end itself.
    data->BeforePost = [](TDataSet*) { Abort(); };
    Click(nbsPost);
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(data->State(), dsEdit);
    data->BeforePost = nullptr;
    data->Cancel();
}

// ---- auto-repeat

TEST_F(NavigatorOnForm, HeldNextRepeatsAfterTheInitialDelayAndStopsOnReleaseOutside)
{
    // Timers fire only when Advance is called. The first repeat comes 500 ms after the press and
    // each later one 100 ms apart: record 2 at 500, 3 at 600 and 6 at 900.
    TManualTimers timers;
    TvxNavButton* next = ButtonOf(nbsNext);
    MousePress(next, Point(12, 12));
    EXPECT_EQ(Current(), 1);
    timers.Advance(499);
    EXPECT_EQ(Current(), 1);
    timers.Advance(1);
    EXPECT_EQ(Current(), 2);
    timers.Advance(99);
    EXPECT_EQ(Current(), 2);
    timers.Advance(1);
    EXPECT_EQ(Current(), 3);
    timers.Advance(300);
    EXPECT_EQ(Current(), 6);
    // Releasing away from the button ends the repeat without a click, so a further second moves
    // nothing.
    MouseMoveTo(next, Point(12, 80));
    MouseRelease(next, Point(12, 80));
    timers.Advance(1000);
    EXPECT_EQ(Current(), 6);

    MousePress(next, Point(12, 12));
    timers.Advance(500);
    // One repeat at 500 ms gives record 7, and the release over the button gives 8.
    MouseRelease(next, Point(12, 12));  // a release over the button clicks once more
    timers.Advance(1000);
    EXPECT_EQ(Current(), 8);
}

TEST_F(NavigatorOnForm, ARepeatStopsWhenTheActionFails)
{
    TManualTimers timers;
    TScriptedDialogs dialogs;
    TvxNavButton* prior = ButtonOf(nbsPrior);
    data->Last();
    // Every scroll throws, so the first repeat at 500 ms shows one box and the repeat stops;
    // another second adds no box.
    data->BeforeScroll = [](TDataSet*) { throw EDatabaseError("No way"); };
    MousePress(prior, Point(12, 12));
    timers.Advance(500);
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    timers.Advance(1000);
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    data->BeforeScroll = nullptr;
    // Releasing outside the button ends the press without a further click.
    MouseRelease(prior, Point(12, 80));
}

// ---- dialogs

TEST_F(NavigatorOnForm, ARecordViewButtonCreatesItsDialogOnceByClassNameAndReusesIt)
{
    TScriptedDialogs dialogs;
    // The button is added without a dialog; the first click creates one from the style's class
    // name, and the second click reuses it.
    TvxNavButton* view = navigator->Buttons()->AddButton(nbsRecordViewDialog, nullptr);
    PumpMessages();
    TvxCustomDialog* made = nullptr;
    view->OnAfterCreateDialog = [&](TObject*, TvxCustomDialog* dialog) { made = dialog; };
    Integer shown = 0;
    for (Integer i = 0; i < 2; ++i) {
        // Each showing of the modal form is counted and closed with mrCancel, so both clicks
        // return at once.
        dialogs.AnswerNextModalForm([&](TCustomForm* form) {
            ++shown;
            form->SetModalResult(mrCancel);
        });
        MouseClick(view, Point(12, 12));
    }
    EXPECT_EQ(shown, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), std::string("TvxRecordViewDialog"));
    EXPECT_EQ(view->Dialog(), made);
    // The created dialog is owned by the navigator and takes the navigator's data source.
    EXPECT_EQ(made->Owner(), navigator);
    EXPECT_EQ(static_cast<TvxRecordViewDialog*>(made)->DataSource(), source);
    EXPECT_TRUE(view->Enabled());
    EXPECT_EQ(view->Hint(), "View current record");
}

TEST_F(NavigatorOnForm, ADialogWithoutANavigatorStyleIsRefused)
{
    TvxNavButton* view = navigator->Buttons()->AddButton(nbsRecordViewDialog, nullptr);
    // A dialog owned by the form and set on the button by hand; refusing the lookup dialog must
    // leave this dialog and the button's style unchanged.
    auto* dialog = new TvxRecordViewDialog(form.get());
    dialog->SetDataSource(source);
    view->SetDialog(dialog);
    auto* lookup = new TvxLookupDialog(form.get());
    EXPECT_THROW(view->SetDialog(lookup), EInvalidOperation);
    EXPECT_EQ(view->Dialog(), dialog);
    EXPECT_EQ(view->Style(), nbsRecordViewDialog);
    // Freeing the dialog clears the button's reference to it.
    delete dialog;
    EXPECT_EQ(view->Dialog(), nullptr);
}

TEST(NavigatorUnit, DialogStylesAndClassesByName)
{
    // Only class names of navigator dialogs map to a style; "TvxFirst" gives -1 even though it
    // reads like a style's name.
    EXPECT_EQ(vxDialogStyleOf("TvxFilterDialog"), nbsFilterDialog);
    EXPECT_EQ(vxDialogStyleOf("TvxSearchDialog"), nbsSearchDialog);
    EXPECT_EQ(vxDialogStyleOf("TvxLookupDialog"), -1);
    EXPECT_EQ(vxDialogStyleOf("TvxFirst"), -1);
    EXPECT_EQ(vxDialogClassOf(nbsFilterDialog)->Name, std::string("TvxFilterDialog"));
    EXPECT_EQ(vxDialogClassOf(nbsRecordViewDialog)->Name, std::string("TvxRecordViewDialog"));
}

// ---- the button list and layout

TEST_F(NavigatorOnForm, ButtonsOutOfRangeAndForeignChildrenAreRefused)
{
    TvxNavButtons* buttons = navigator->Buttons();
    try {
        // An index equal to Count is already out of range, as is -1 for the visible buttons.
        buttons->Buttons(buttons->Count());
        FAIL();
    } catch (EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Index of Buttons[] out of range");
    }
    EXPECT_THROW(buttons->VisibleButtons(-1), EInvalidOperation);
    auto* plain = new TButton(form.get());
    try {
        // A plain control cannot be parented to the navigator; the throw leaves it with no parent
        // and the button count at 14.
        plain->SetParent(navigator);
        FAIL();
    } catch (EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "TvxDBNavigator only accepts controls derived from TvxNavButton");
    }
    EXPECT_EQ(plain->Parent(), nullptr);
    EXPECT_EQ(buttons->Count(), 14);
}

TEST_F(NavigatorOnForm, AButtonRefusesAParentThatIsNoNavigatorAndMayLoseItsParent)
{
    TScriptedDialogs dialogs;
    TvxNavButton* first = ButtonOf(nbsFirst);
    // Moving a button to any parent but a navigator shows a message box and then throws EAbort,
    // leaving the parent as it was.
    EXPECT_THROW(first->SetParent(form.get()), EAbort);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Parent of TvxNavButton must be TvxDBNavigator");
    EXPECT_EQ(first->Parent(), navigator);
    // Removing the parent is allowed and takes the button out of the list, so 13 remain; the test
    // then frees the detached button itself.
    first->SetParent(nullptr);
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(navigator->Buttons()->Count(), 13);
    delete first;
}

TEST_F(NavigatorOnForm, IndexMovesAButtonAndLineBreakStartsARow)
{
    TvxNavButton* last = ButtonOf(nbsLast);
    // Moving Last to index 0 also moves it to the left edge of the layout.
    last->SetIndex(0);
    EXPECT_EQ(navigator->Buttons()->Buttons(0), last);
    EXPECT_EQ(last->Left(), 0);
    // After Last moved to the front, the first row holds six buttons and the second row, starting
    // at Insert, holds eight. The width follows the wider row: 8 × 25 = 200.
    ButtonOf(nbsInsert)->SetLineBreak(true);
    EXPECT_EQ(ButtonOf(nbsInsert)->Left(), 0);
    EXPECT_EQ(ButtonOf(nbsInsert)->Top(), 25);
    EXPECT_EQ(navigator->Height(), 50);
    EXPECT_EQ(navigator->Width(), 8 * 25);  // the second row: Insert and the seven after it
}

TEST(NavigatorLayout, SizeNavButtonsSharesWidthAndHeight)
{
    struct Case {
        TBevelCut outer;
        Integer lineBreakAt;  // -1: none
        std::vector<Integer> widths, heights;
    };
    // 100 pixels over 7 buttons is 14 with 2 left over, so the first two get 15. The raised bevel
    // takes two pixels each way, leaving 98 (14 each) and a height of 39. With a break at index 3,
    // the rows of 3 and 4 split 100 as 34, 33, 33 and 25 each, and 41 splits into heights of 21
    // and 20.
    const Case cases[] = {
        {bvNone, -1, {15, 15, 14, 14, 14, 14, 14}, {41, 41, 41, 41, 41, 41, 41}},
        {bvRaised, -1, {14, 14, 14, 14, 14, 14, 14}, {39, 39, 39, 39, 39, 39, 39}},
        {bvNone, 3, {34, 33, 33, 25, 25, 25, 25}, {21, 21, 21, 20, 20, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outer) + " break " + std::to_string(c.lineBreakAt));
        TvxDBNavigator navigator(nullptr);
        navigator.SetAutosizeStyle(asSizeNavButtons);
        navigator.SetBevelOuter(c.outer);
        navigator.SetBounds(0, 0, 100, 41);
        for (Integer i = 0; i < 7; ++i) navigator.Buttons()->AddButton(TvxNavButtonStyle(i), nullptr);
        if (c.lineBreakAt >= 0) navigator.Buttons()->Buttons(c.lineBreakAt)->SetLineBreak(true);
        std::vector<Integer> widths, heights;
        for (Integer i = 0; i < 7; ++i) {
            widths.push_back(navigator.Buttons()->Buttons(i)->Width());
            heights.push_back(navigator.Buttons()->Buttons(i)->Height());
        }
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(heights, c.heights);
        EXPECT_EQ(navigator.Width(), 100);
    }
}

// With a one-pixel width, the line break on the first button opens no empty row above it; the
// first button stays at 0,0 and the second goes one row below.
TEST(NavigatorLayout, ANewOnePixelNavigatorLaysOutALineBreakFirstButtonWithoutError)
{
    TvxDBNavigator navigator(nullptr);
    TvxNavButton* first = navigator.Buttons()->AddButton(nbsFirst, nullptr);
    first->SetLineBreak(true);
    navigator.Buttons()->AddButton(nbsNext, nullptr);
    navigator.Buttons()->Relayout();
    EXPECT_EQ(first->Left(), 0);
    EXPECT_EQ(first->Top(), 0);
    EXPECT_EQ(navigator.Buttons()->Buttons(1)->Top(), 25);
    EXPECT_EQ(navigator.Height(), 50);
    EXPECT_EQ(navigator.Width(), 25);
}

TEST(NavigatorLayout, VerticalLayoutStacksTheButtons)
{
    TvxDBNavigator navigator(nullptr);
    navigator.SetLayout(nlVertical);
    navigator.SetBounds(0, 0, 1, 200);
    // Only the listed styles are shown, yet GetDataButtonStyles still contains the hidden Insert,
    // and VisibleButtons counts the three shown buttons only.
    navigator.SetDataButtonStyles({nbsFirst, nbsLast, nbsSaveBookmark});
    EXPECT_EQ(navigator.GetDataButtonStyles().Contains(nbsInsert), true);  // hidden buttons count too
    EXPECT_EQ(navigator.Buttons()->VisibleCount(), 3);
    EXPECT_EQ(navigator.Buttons()->VisibleButtons(2)->Style(), nbsSaveBookmark);
    navigator.Buttons()->Relayout();
    EXPECT_EQ(navigator.Buttons()->VisibleButtons(1)->Top(), 25);
    EXPECT_EQ(navigator.Width(), 25);
    // Stacked vertically, three 25-pixel buttons give a height of 75 and a width of one button.
    EXPECT_EQ(navigator.Height(), 75);
}

// The pixels of a button's glyph, as the navigator's window shows them.
std::vector<COLORREF> GlyphPixels(TvxDBNavigator* navigator, TvxNavButton* button)
{
    navigator->Update();
    HDC dc = GetDC(navigator->Handle());
    std::vector<COLORREF> pixels;
    const Integer glyph = 18;
    const Integer left = button->Left() + (button->Width() - glyph) / 2;
    const Integer top = button->Top() + (button->Height() - glyph) / 2;
    for (Integer y = top; y < top + glyph; ++y)
        for (Integer x = left; x < left + glyph; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(navigator->Handle(), dc);
    return pixels;
}

// A pixel is grey when its three channels are equal.
bool IsGrey(COLORREF pixel) { return GetRValue(pixel) == GetGValue(pixel) && GetGValue(pixel) == GetBValue(pixel); }

// The dialog buttons, and every glyph greyed once the navigator has no data: still drawn, but with no colour and
// nothing dark left.
TEST_F(NavigatorOnForm, DialogButtonsAndDisabledStateLook)
{
    navigator->Buttons()->AddDialogButtons();
    navigator->SetShowHint(true);
    EXPECT_TRUE(ButtonOf(nbsFilterDialog)->ShowHint());
    EXPECT_EQ(ButtonOf(nbsSearchDialog)->Hint(), "Search the dataset");
    navigator->Buttons()->Buttons(4)->SetLineBreak(true);
    PumpMessages();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbnavigator-dialogs.png"));
    // At record 11 the buttons of both directions are on, so more buttons have an enabled glyph to
    // compare against.
    data->MoveBy(10);
    PumpMessages();
    std::vector<std::vector<COLORREF>> enabled;  // empty for a button that is not enabled now
    for (Integer i = 0; i < navigator->Buttons()->VisibleCount(); ++i) {
        TvxNavButton* button = navigator->Buttons()->VisibleButtons(i);
        enabled.push_back(button->Enabled() ? GlyphPixels(navigator, button) : std::vector<COLORREF>());
    }
    navigator->SetDataSource(nullptr);
    PumpMessages();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbnavigator-disabled.png"));
    // Dark means the channel average is below 96.
    const auto dark = [](COLORREF pixel) { return GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 96; };
    for (Integer i = 0; i < navigator->Buttons()->VisibleCount(); ++i) {
        TvxNavButton* button = navigator->Buttons()->VisibleButtons(i);
        SCOPED_TRACE(vxNavStyleName(button->Style()));
        EXPECT_FALSE(button->Enabled());
        const std::vector<COLORREF> disabled = GlyphPixels(navigator, button);
        // Only buttons enabled before are compared: the disabled drawing must differ and must lose
        // the dark pixels the enabled glyph had.
        if (!enabled[i].empty()) {
            EXPECT_NE(disabled, enabled[i]);
            EXPECT_TRUE(std::any_of(enabled[i].begin(), enabled[i].end(), dark));
        }
        EXPECT_TRUE(std::all_of(disabled.begin(), disabled.end(), IsGrey));
        EXPECT_FALSE(std::any_of(disabled.begin(), disabled.end(), dark));
        // A glyph still drawn needs some pixel that differs from the face colour taken at the
        // square's corner.
        const COLORREF face = disabled.front();  // the corner shows the button's face
        EXPECT_TRUE(std::any_of(disabled.begin(), disabled.end(), [face](COLORREF pixel) { return pixel != face; }));
    }
}

}  // namespace
