// The combo edit on real windows: its window style, button layout and text rectangle for both border styles with
// and without the button, the drop-down protocol through a real click on the button (with and without
// OnButtonClick, also when the event raises), the drop-down keys, the list style that types only while dropped
// down, and the button faces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "db/Field.h"
#include "db/MemDataSet.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/Vxdotdot.h"
#include "vxdata/vxDataSource.h"

namespace {

// Turns a rectangle into a vector so that EXPECT_EQ can compare two rectangles and print every
// edge on failure, in the order left, top, right, bottom.
std::vector<LONG> EdgesOf(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Keeps the text rectangles the combo gives its window.
class TRectRecordingCombo : public TvxDBCustomCombo {
public:
    explicit TRectRecordingCombo(TComponent* owner) : TvxDBCustomCombo(owner) {}
    // Each EM_SETRECTNP rectangle in the order the window received it, so back() is the text
    // rectangle set last.
    std::vector<RECT> EditRects;

    void WndProc(TMessage& message) override
    {
        // The rectangle is copied before the base class handles the message, because LParam only
        // points at the caller's RECT.
        if (message.Msg == EM_SETRECTNP) EditRects.push_back(*reinterpret_cast<const RECT*>(message.LParam));
        TvxDBCustomCombo::WndProc(message);
    }
};

// A combo whose drop-down stays open between DropDown and CloseUp, recording the calls.
class TOpeningCombo : public TvxDBCustomCombo {
public:
    explicit TOpeningCombo(TComponent* owner) : TvxDBCustomCombo(owner) {}
    // The state IsDroppedDown reports. Tests set it directly so a case can start open or closed
    // without a real list window.
    bool Open = false;
    std::vector<std::string> Calls;

    bool IsDroppedDown() override { return Open; }
    void DropDown() override
    {
        Calls.push_back("DropDown");
        Open = true;
    }
    void CloseUp(bool accept) override
    {
        Calls.push_back(accept ? "CloseUp(True)" : "CloseUp(False)");
        // Open is cleared before the base CloseUp runs, so any IsDroppedDown query made during it
        // answers false.
        Open = false;
        TvxDBCustomCombo::CloseUp(accept);
    }
};

// A form with a second edit, other, so that focus can be moved off the combo and a click or key
// must bring it back.
class ComboOnForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 140);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(8, 80, 120, 24);
    }
    void TearDown() override { form.reset(); }

    // Parents the combo on the form at left 8, 160 wide and 24 high. The top lets two combos stand
    // one above the other, at 8 and 40.
    template <class T>
    T* Place(T* combo, Integer top = 8)
    {
        combo->SetParent(form.get());
        combo->SetBounds(8, top, 160, 24);
        return combo;
    }

    // The pump lets activation, focus and paint messages be handled before a test asserts
    // anything.
    void ShowForm()
    {
        form->Show();
        ActivateForm(form.get());
        PumpMessages();
    }

    std::unique_ptr<TForm> form;
    TEdit* other = nullptr;
};

// ---- window, layout and text rectangle

TEST_F(ComboOnForm, SettingTheTextRectangleWithoutAWindowCreatesNone)
{
    // The combo has no owner, no parent and no window. Toggling ShowButton reaches the
    // text-rectangle code, which must neither force a window into existence nor send a rectangle.
    TRectRecordingCombo combo(nullptr);
    combo.SetShowButton(false);
    combo.SetShowButton(true);
    EXPECT_FALSE(combo.HandleAllocated());
    EXPECT_TRUE(combo.EditRects.empty());
}

TEST_F(ComboOnForm, WindowStyleButtonPlaceAndTextRectangleFollowBorderAndButton)
{
    struct Case {
        TBorderStyle border;
        bool ctl3D;
        bool showButton;
        Integer buttonInset;  // from the combo's right edge to the container's right edge
        Integer margin;       // left and top of the text rectangle
        Integer buttonTop;
    };
    // Worked case: if the scroll-bar width is 17, a bsSingle 3D combo 170 wide puts its container
    // at 170 - 17 - 4 = 149 and ends its text at 147. bsNone keeps a 2-pixel text margin and
    // places the button one pixel above the container.
    const Case cases[] = {
        {bsSingle, true, true, 4, 0, 0},   {bsSingle, true, false, 4, 0, 0},
        {bsSingle, false, true, 0, 0, 0},  {bsNone, true, true, 0, 2, -1},
        {bsNone, true, false, 0, 2, -1},
    };
    // The form is shown once. Each case creates its own combo and deletes it at the end.
    ShowForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.border) + " ctl3D " + std::to_string(c.ctl3D) + " button " +
                     std::to_string(c.showButton));
        auto* combo = Place(new TRectRecordingCombo(form.get()));
        combo->SetBorderStyle(c.border);
        // Without this the combo would take Ctl3D from the form, and the case's value would not
        // hold.
        combo->SetParentCtl3D(false);
        combo->SetCtl3D(c.ctl3D);
        combo->SetShowButton(c.showButton);
        combo->HandleNeeded();
        // The width changes after the window exists, so the layout runs on a live window and sends
        // EM_SETRECTNP. Every expected coordinate below is based on this width of 170.
        combo->SetWidth(170);
        PumpMessages();

        const LONG style = GetWindowLongA(combo->Handle(), GWL_STYLE);
        // Neither multiline-editing flag may be set. WS_CLIPCHILDREN keeps the edit's own painting
        // off the button container.
        EXPECT_EQ(style & (ES_WANTRETURN | ES_AUTOVSCROLL), 0);
        EXPECT_NE(style & WS_CLIPCHILDREN, 0);

        TWinControl* container = combo->ButtonContainer();
        // The button is as wide as the system vertical scroll bar, but never narrower than 15.
        const Integer buttonWidth = std::max(GetSystemMetrics(SM_CXVSCROLL), 15);
        EXPECT_EQ(container->Visible(), c.showButton);
        EXPECT_EQ(EdgesOf(container->BoundsRect()),
                  EdgesOf(Bounds(170 - buttonWidth - c.buttonInset, 0, buttonWidth, combo->ClientHeight())));
        EXPECT_EQ(combo->Button()->Top(), c.buttonTop);
        EXPECT_EQ(combo->Button()->Height(), container->Height() - c.buttonTop);

        ASSERT_FALSE(combo->EditRects.empty());
        const RECT rect = combo->EditRects.back();
        // The text stops 2 pixels short of the container when the button shows, and 2 pixels short
        // of the client width when it does not.
        const Integer right = c.showButton ? container->Left() - 2 : combo->ClientWidth() - 2;
        EXPECT_EQ(rect.left, c.margin);
        EXPECT_EQ(rect.top, c.margin);
        EXPECT_EQ(rect.right, right);
        // The bottom lies one pixel past the client height in every case.
        EXPECT_EQ(rect.bottom, combo->ClientHeight() + 1);
        delete combo;
    }
}

// ---- the drop-down protocol

// A bound combo (a data source on a one-record dataset) with an ellipsis button.
class BoundCombo : public ComboOnForm {
protected:
    // The single record "A1" is posted, so the dataset starts in dsBrowse. Focus is moved to
    // other, so the button click must take the focus itself.
    void SetUp() override
    {
        ComboOnForm::SetUp();
        data = new TMemDataSet(nullptr);
        data->FieldDefs()->Add("Code", ftString, 10);
        data->Open();
        data->Append();
        data->FieldByName("Code")->SetAsString("A1");
        data->Post();
        source = new TvxDataSource(nullptr);
        source->SetDataSet(data);
        combo = Place(new TvxDBCustomCombo(form.get()));
        combo->SetDataSource(source);
        combo->SetDataField("Code");
        ShowForm();
        other->SetFocus();
        PumpMessages();
    }
    void TearDown() override
    {
        // The form goes first, so the combo is destroyed before the source and dataset it is bound
        // to.
        form.reset();
        delete source;
        delete data;
    }

    void ClickButton()
    {
        // A real mouse click at the button's centre, going through the window messages rather than
        // a direct call.
        MouseClick(combo->Button(), Point(combo->Button()->Width() / 2, combo->Button()->Height() / 2));
    }

    TMemDataSet* data = nullptr;
    TvxDataSource* source = nullptr;
    TvxDBCustomCombo* combo = nullptr;
};

TEST_F(BoundCombo, ButtonWithoutEventOnlyTakesTheFocus)
{
    // Without OnButtonClick, the click only focuses the combo. It neither drops down nor puts the
    // dataset into edit mode.
    ClickButton();
    EXPECT_TRUE(combo->Focused());
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_FALSE(combo->Modified());
}

TEST_F(BoundCombo, ButtonRunsTheEventWhileDroppedDownAndEditing)
{
    struct Seen {
        bool droppedDown;
        TDataSetState state;
        bool focused;
    };
    std::vector<Seen> seen;
    // The event records the state it sees while it runs. Afterwards the test checks that the combo
    // was dropped down and editing at that moment, and closed once the click is over.
    combo->OnButtonClick = [&](TObject* sender) {
        EXPECT_EQ(sender, combo);
        seen.push_back({combo->IsDroppedDown(), data->State(), combo->Focused()});
    };
    ClickButton();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].droppedDown);
    EXPECT_EQ(seen[0].state, dsEdit);
    EXPECT_TRUE(seen[0].focused);
    EXPECT_FALSE(combo->IsDroppedDown());
}

TEST_F(BoundCombo, EventThatRaisesIsReportedAndLeavesTheComboClosed)
{
    // Captures message dialogs instead of showing them, so the report of the exception can be read
    // back.
    TScriptedDialogs dialogs;
    combo->OnButtonClick = [](TObject*) { throw Exception("No way"); };
    ClickButton();
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    // The text reported is the exception's message with a full stop added.
    EXPECT_EQ(dialogs.Shown[0].Text, "No way.");
    EXPECT_FALSE(combo->IsDroppedDown());
    // Called directly, DropDown with the same event lets the exception reach the caller instead of
    // reporting it. The combo is still left closed.
    EXPECT_THROW(combo->DropDown(), Exception);
    EXPECT_FALSE(combo->IsDroppedDown());
}

// ---- keys and the typing list style

TEST_F(ComboOnForm, DropDownKeysActOnTheDropDown)
{
    struct Case {
        bool open;
        Word key;
        TShiftState shift;
        std::vector<std::string> calls;
        bool openAfter;
    };
    // Alt with Down or Up opens a closed combo. Alt+Up or Enter closes an open one and accepts,
    // Esc closes without accepting, and plain Enter or Down on a closed combo does nothing.
    const Case cases[] = {
        {false, VK_DOWN, {ssAlt}, {"DropDown"}, true},
        {false, VK_UP, {ssAlt}, {"DropDown"}, true},
        {true, VK_UP, {ssAlt}, {"CloseUp(True)"}, false},
        {true, VK_RETURN, {}, {"CloseUp(True)"}, false},
        {true, VK_ESCAPE, {}, {"CloseUp(False)"}, false},
        {false, VK_RETURN, {}, {}, false},
        {false, VK_DOWN, {}, {}, false},
    };
    auto* combo = Place(new TOpeningCombo(form.get()));
    ShowForm();
    combo->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.open ? " open" : " closed"));
        // Open and the call log are reset for each case, so no case depends on the one before.
        combo->Open = c.open;
        combo->Calls.clear();
        TypeKey(c.key, c.shift);
        EXPECT_EQ(combo->Calls, c.calls);
        EXPECT_EQ(combo->Open, c.openAfter);
    }
}

TEST_F(ComboOnForm, ListStyleOneTypesOnlyWhileDroppedDownAndAClickToggles)
{
    auto* combo = Place(new TOpeningCombo(form.get()));
    combo->SetListStyle(1);
    ShowForm();
    combo->SetFocus();
    PumpMessages();
    // In list style 1, typing while the combo is closed leaves the text empty.
    TypeText("ab");
    EXPECT_EQ(combo->Text(), "");
    EXPECT_FALSE(combo->ClickEditsText());

    // A click in the text area opens the drop-down. Only then does typing reach the text, and a
    // second click closes it with accept.
    MouseClick(combo, Point(20, 10));
    EXPECT_EQ(combo->Calls, std::vector<std::string>{"DropDown"});
    EXPECT_TRUE(combo->CanEditText());
    TypeText("ab");
    EXPECT_EQ(combo->Text(), "ab");
    MouseClick(combo, Point(20, 10));
    EXPECT_EQ(combo->Calls, (std::vector<std::string>{"DropDown", "CloseUp(True)"}));
    // The capture taken for the click must be released once the drop-down closes.
    EXPECT_EQ(GetCapture(), nullptr);
}

// ---- the button face

TEST_F(ComboOnForm, ButtonStyleChangesOnlyTheFace)
{
    // The ellipsis combo uses the recording subclass so the test can later check that changing the
    // face sent no new text rectangle.
    auto* ellipsis = Place(new TRectRecordingCombo(form.get()), 8);
    auto* arrow = Place(new TvxDBCustomCombo(form.get()), 40);
    arrow->SetButtonStyle(cbsDownArrow);
    ShowForm();
    // Saves a picture of both faces for inspection by eye. Only the success of the save is
    // checked.
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdotdot-faces.png"));

    // Listens on the button's canvas, invalidates the button and updates its container so the
    // paint happens now, then detaches the listener and returns the kinds of calls drawn.
    const auto faceDrawings = [&](TvxDBCustomCombo* combo) {
        TCanvasRecorder recorder;
        combo->Button()->Canvas()->SetListener(&recorder);
        combo->Button()->Invalidate();
        combo->ButtonContainer()->Update();
        combo->Button()->Canvas()->SetListener(nullptr);
        return DrawingKinds(recorder.Drawings);
    };
    EXPECT_EQ(faceDrawings(ellipsis), (std::vector<std::string>{"DrawEdge", "FillRect", "FillRect", "FillRect"}));
    EXPECT_EQ(faceDrawings(arrow), std::vector<std::string>{"DrawFrameControl"});

    const size_t rectsBefore = ellipsis->EditRects.size();
    const auto containerBefore = EdgesOf(ellipsis->ButtonContainer()->BoundsRect());
    ellipsis->SetButtonStyle(cbsDownArrow);
    EXPECT_EQ(faceDrawings(ellipsis), std::vector<std::string>{"DrawFrameControl"});
    // Switching to the arrow changes only the drawing. No text rectangle is sent and the container
    // keeps its bounds.
    EXPECT_EQ(ellipsis->EditRects.size(), rectsBefore);
    EXPECT_EQ(EdgesOf(ellipsis->ButtonContainer()->BoundsRect()), containerBefore);
}

}  // namespace
