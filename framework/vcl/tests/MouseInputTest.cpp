// Real mouse input for tests: clicks and drags go through SendInput with the cursor moved, so a thread mouse hook,
// the cursor position and mouse capture see them as they see a person's mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"

namespace {

// One mouse message as the hook saw it: the message id the hook received as its wParam, and the
// screen point from the hook's MOUSEHOOKSTRUCT.
struct THookedMessage {
    WPARAM Msg;
    POINT Pt;
};

// Shared between the hook procedure and the tests, because the hook has no other way to hand back
// what it saw. It is global, so SetUp clears it to drop entries left by an earlier test.
std::vector<THookedMessage> hooked;

LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    // Only button messages are kept, so a click yields exactly two entries, down and up, which the
    // first test asserts. Only HC_ACTION calls are recorded; calls with any other code are passed
    // on without being counted.
    if (code == HC_ACTION && wParam != WM_MOUSEMOVE && wParam != WM_NCMOUSEMOVE)
        hooked.push_back({wParam, reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt});
    // Every call is passed on so the rest of the hook chain still sees the message.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// One panel event: Kind names the handler ("down", "up", "double", and "resize" in the sizing
// test). X and Y are in the panel's client coordinates.
struct TMouseCall {
    std::string Kind;
    TMouseButton Button;
    TShiftState Shift;
    Integer X, Y;
};

class MouseInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = CreateObject<TForm>(nullptr);
        form->SetBounds(80, 80, 360, 240);
        // The panel has the form as its owner and is never deleted on its own; deleting the form
        // in TearDown frees it.
        panel = new TPanel(form);
        panel->SetParent(form);
        // The panel covers 200 by 120 pixels from the form's client point (20,20), so the panel
        // point (260,180) used by the drag test lies outside it.
        panel->SetBounds(20, 20, 200, 120);
        panel->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, Integer x, Integer y) {
            calls.push_back({"down", button, shift, x, y});
        };
        panel->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState shift, Integer x, Integer y) {
            calls.push_back({"up", button, shift, x, y});
        };
        // OnDblClick carries no button or position, so the record fills in mbLeft and zeros.
        panel->OnDblClick = [this](TObject*) { calls.push_back({"double", mbLeft, {}, 0, 0}); };
        form->Show();
        ActivateForm(form);
        hooked.clear();
    }

    void TearDown() override
    {
        // Pumping after the delete lets the destroy messages be handled before the next test
        // creates its form.
        delete form;
        PumpMessages();
    }

    TScriptedDialogs dialogs;
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    std::vector<TMouseCall> calls;
};

TEST_F(MouseInput, AClickReachesAThreadMouseHookAtTheCursor)
{
    // The hook is per thread and is removed straight after the click, so later input never lands
    // in hooked.
    HHOOK hook = SetWindowsHookExA(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    MouseClick(panel, Point(30, 40));
    UnhookWindowsHookEx(hook);

    // The expected screen point is the panel point (30,40) mapped to the screen. The cursor must
    // still be there afterwards because the click moved the real cursor.
    const TPoint screen = panel->ClientToScreen(Point(30, 40));
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, screen.x);
    EXPECT_EQ(cursor.y, screen.y);
    ASSERT_EQ(hooked.size(), 2u);
    EXPECT_EQ(hooked[0].Msg, WPARAM(WM_LBUTTONDOWN));
    EXPECT_EQ(hooked[1].Msg, WPARAM(WM_LBUTTONUP));
    EXPECT_EQ(hooked[0].Pt.x, screen.x);
    EXPECT_EQ(hooked[0].Pt.y, screen.y);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Kind, "down");
    EXPECT_EQ(calls[0].X, 30);
    EXPECT_EQ(calls[0].Y, 40);
}

TEST_F(MouseInput, ButtonsModifiersAndDoubleClicksArriveAsAPersonMakesThem)
{
    MouseClick(panel, Point(10, 10), mbRight);
    MouseClick(panel, Point(12, 14), mbLeft, {ssCtrl});
    MouseClick(panel, Point(16, 18), mbLeft, {ssShift});
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].Button, mbRight);
    // A right click also carries ssRight in its shift state. Each click yields a down and then an
    // up, so entries 0, 2 and 4 are the downs.
    EXPECT_TRUE(calls[0].Shift.Contains(ssRight));
    EXPECT_EQ(calls[2].Button, mbLeft);
    EXPECT_TRUE(calls[2].Shift.Contains(ssCtrl));
    EXPECT_FALSE(calls[2].Shift.Contains(ssShift));
    EXPECT_TRUE(calls[4].Shift.Contains(ssShift));
    EXPECT_FALSE(calls[4].Shift.Contains(ssCtrl));
    EXPECT_TRUE(GetShiftState().Empty());  // the modifiers are up again

    calls.clear();
    MouseDoubleClick(panel, Point(50, 50));
    std::vector<std::string> kinds;
    for (const TMouseCall& call : calls) kinds.push_back(call.Kind);
    // The second press of a double click arrives as a double-click event, followed by its own down
    // and up.
    EXPECT_EQ(kinds, (std::vector<std::string>{"down", "up", "double", "down", "up"}));
}

// The control pressed keeps the mouse while the button is down: the release outside it comes back to it.
TEST_F(MouseInput, ADragOutOfAControlEndsInThatControl)
{
    MousePress(panel, Point(100, 60));
    // While the button is held, the pressed panel has the mouse capture.
    EXPECT_EQ(GetCapture(), panel->Handle());
    MouseMoveTo(panel, Point(260, 180), 5);
    EXPECT_EQ(WindowFromPoint(panel->ClientToScreen(Point(260, 180))), form->Handle());
    MouseRelease(panel, Point(260, 180));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].Kind, "up");
    // With capture, the release point is still reported in panel coordinates, even beyond its
    // 200-pixel width.
    EXPECT_EQ(calls[1].X, 260);
    EXPECT_EQ(calls[1].Y, 180);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The system's own sizing loop runs on real moves: the form follows the mouse.
TEST_F(MouseInput, AFormIsSizedByItsCornerThroughTheSystemsSizingLoop)
{
    // The resize record stores the form's width and height in its X and Y slots.
    form->OnResize = [this](TObject*) { calls.push_back({"resize", mbLeft, {}, form->Width(), form->Height()}); };
    // Dragging the corner by 100 by 80 turns the 360 by 240 form into 460 by 320.
    SizeFormByMouse(form, 100, 80);
    EXPECT_EQ(form->Width(), 460);
    EXPECT_EQ(form->Height(), 320);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().X, 460);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
