// Bitmap button kinds and speed button groups.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"

namespace {

// Checks bitmap buttons and speed buttons on forms held by unique_ptr, each form owning and
// freeing the buttons made on it. A table of kinds checks the caption, modal result, Default and
// Cancel flags, and a glyph that draws something besides its transparent color. Other tests drive
// shown windows with scripted dialogs, typed keys and clicks. A WH_CALLWNDPROC hook records which
// owner-drawn buttons their parent was asked to draw whole. A focus-move test then compares those
// records, and a frame read from the form's pixels, with what each Tab should cause.
TEST(BitBtn, KindsBringCaptionResultRoleAndGlyph)
{
    // Each row pairs a kind with its expected caption, where & marks the accelerator, its modal
    // result and its Default and Cancel flags; bkHelp and bkClose expect mrNone.
    struct Case {
        TBitBtnKind Kind;
        const char* Caption;
        TModalResult Result;
        bool Default, Cancel;
    } cases[] = {{bkOK, "OK", mrOk, true, false},         {bkCancel, "Cancel", mrCancel, false, true},
                 {bkYes, "&Yes", mrYes, true, false},     {bkNo, "&No", mrNo, false, true},
                 {bkAbort, "Abort", mrAbort, false, false}, {bkRetry, "&Retry", mrRetry, false, false},
                 {bkIgnore, "&Ignore", mrIgnore, false, false}, {bkAll, "&All", mrAll, false, false},
                 {bkHelp, "&Help", mrNone, false, false}, {bkClose, "&Close", mrNone, false, false}};
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    for (const Case& c : cases) {
        // Not given a parent: only properties and the glyph bitmap are read, so the buttons live
        // until the form is freed at the end of the test.
        auto* button = new TBitBtn(form.get());
        button->SetKind(c.Kind);
        EXPECT_EQ(button->Caption(), c.Caption) << c.Caption;
        EXPECT_EQ(button->ModalResult(), c.Result) << c.Caption;
        EXPECT_EQ(button->Default(), c.Default) << c.Caption;
        EXPECT_EQ(button->Cancel(), c.Cancel) << c.Caption;
        ASSERT_FALSE(button->Glyph()->Empty()) << c.Caption;
        // Something is drawn besides the transparent background.
        const TColor background = button->Glyph()->TransparentColor();
        bool drawn = false;
        // Scans only the top-left 18 by 18 pixels and stops at the first pixel that differs from
        // the transparent color.
        for (int x = 0; x < 18 && !drawn; ++x)
            for (int y = 0; y < 18 && !drawn; ++y) drawn = button->Glyph()->Canvas()->Pixels(x, y) != background;
        EXPECT_TRUE(drawn) << c.Caption;
    }
}

TEST(BitBtn, OkKindEndsAModalFormOnEnterAndCloseKindClosesItsForm)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* ok = new TBitBtn(form.get());
    ok->SetParent(form.get());
    ok->SetKind(bkOK);
    // The answer runs while the form is modal: Enter presses the default button, and bkOK gave it
    // mrOk, so ShowModal returns that value.
    dialogs.AnswerNextModalForm([](TCustomForm*) { TypeKey(VK_RETURN); });
    EXPECT_EQ(form->ShowModal(), mrOk);

    std::unique_ptr<TForm> other(CreateObject<TForm>(nullptr));
    auto* close = new TBitBtn(other.get());
    close->SetParent(other.get());
    close->SetKind(bkClose);
    // Shown and pumped so that the button has a real window to click; clicking a bkClose button
    // hides its form.
    other->Show();
    PumpMessages();
    ClickControl(close);
    EXPECT_FALSE(other->Visible());
}

TEST(BitBtn, StaysOwnerDrawnWhenTheFocusMovesBetweenButtons)
{
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* first = new TBitBtn(form.get());
    first->SetParent(form.get());
    first->SetKind(bkOK);
    auto* second = new TBitBtn(form.get());
    second->SetParent(form.get());
    second->SetTop(40);
    second->SetKind(bkCancel);
    form->Show();
    PumpMessages();
    // The focus goes to the second button and then back; after each move the masked button type
    // must still be BS_OWNERDRAW on both windows.
    second->SetFocus();
    first->SetFocus();
    PumpMessages();
    for (TBitBtn* button : {first, second})
        EXPECT_EQ(GetWindowLongA(button->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW) << button->Caption();
}

// The owner-drawn buttons drawn whole (WM_DRAWITEM, ODA_DRAWENTIRE, to their parent) while the recorder lives.
class TWholeDrawnButtons {
public:
    // drawn_ is static because the hook procedure has no object; clearing it here starts each
    // recording empty.
    TWholeDrawnButtons()
    {
        drawn_.clear();
        // Hooks only the current thread, where the form's windows get their sent messages,
        // including the WM_DRAWITEM sent to a button's parent.
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Called, nullptr, GetCurrentThreadId());
    }
    ~TWholeDrawnButtons() { UnhookWindowsHookEx(hook_); }
    // Casts to TWinControl to reach the handle, so only windowed controls can be asked about.
    bool Drawn(TControl* button) const { return drawn_.count(static_cast<TWinControl*>(button)->Handle()) > 0; }

private:
    static LRESULT CALLBACK Called(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && call->message == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(call->lParam);
            // Only whole draws count; ODA_FOCUS and ODA_SELECT redraws of a button are left out.
            if (item->CtlType == ODT_BUTTON && item->itemAction == ODA_DRAWENTIRE) drawn_.insert(item->hwndItem);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // Shared by the static hook procedure and every recorder.
    static inline std::set<HWND> drawn_;
    HHOOK hook_;
};

// Every button hears of every move of the focus: only the one it leaves, and the default one as its frame comes or
// goes, are drawn whole again; the one it enters shows its frame with its focus, drawn as the focus comes. The
// default button is framed unless another button has the focus.
TEST(BitBtn, AMoveOfTheFocusRedrawsOnlyTheButtonsItConcerns)
{
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    form->SetBounds(100, 100, 300, 200);
    auto* first = new TEdit(form.get());
    first->SetParent(form.get());
    first->SetBounds(8, 8, 100, 24);
    auto* second = new TEdit(form.get());
    second->SetParent(form.get());
    second->SetBounds(8, 40, 100, 24);
    auto* abort = new TBitBtn(form.get());
    abort->SetParent(form.get());
    abort->SetBounds(8, 80, 90, 28);
    abort->SetKind(bkAbort);
    auto* ok = new TBitBtn(form.get());
    ok->SetParent(form.get());
    ok->SetBounds(120, 80, 90, 28);
    ok->SetKind(bkOK);
    form->Show();
    ActivateForm(form.get());
    first->SetFocus();
    PumpMessages();
    // Reads the form's image at the button's left edge, halfway down, in screen coordinates; black
    // there is taken as the frame.
    const auto framed = [&](TBitBtn* button) {
        const RECT shown = ScreenClientRect(button->Handle());
        return TWindowImage(form->Handle()).ScreenPixel(shown.left, (shown.top + shown.bottom) / 2) == clBlack;
    };
    // Each row is one Tab from the previous row's focus: first edit, second edit, abort, ok, then
    // back to the first edit. For example, Tab into abort moves the default frame off ok, so ok is
    // drawn whole and abort shows the frame.
    const struct {
        const char* Name;
        TWinControl* Focused;
        bool AbortDrawn, OkDrawn, AbortFramed, OkFramed;
    } cases[] = {
        {"from an edit to an edit", second, false, false, false, true},
        {"from an edit to a button", abort, false, true, true, false},
        {"from a button to the default one", ok, true, false, false, true},
        {"from the default button to an edit", first, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new recorder for each row, so only the draws caused by that row's Tab are counted.
        TWholeDrawnButtons drawn;
        TypeKey(VK_TAB);
        // ASSERT, because the draw and frame checks mean nothing if the focus went elsewhere.
        ASSERT_EQ(form->ActiveControl(), c.Focused);
        EXPECT_EQ(drawn.Drawn(abort), c.AbortDrawn);
        EXPECT_EQ(drawn.Drawn(ok), c.OkDrawn);
        EXPECT_EQ(framed(abort), c.AbortFramed);
        EXPECT_EQ(framed(ok), c.OkFramed);
    }
}

TEST(SpeedButton, GroupKeepsOneButtonDownAndAllowAllUpLetsItGoUp)
{
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    std::vector<TSpeedButton*> buttons;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        auto* button = new TSpeedButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(10 + i * 30, 10, 25, 25);
        // The same GroupIndex on all three makes them exclusive: putting one down lets the others
        // go up.
        button->SetGroupIndex(1);
        button->OnClick = [&](TObject*) { ++clicks; };
        buttons.push_back(button);
    }
    form->Show();
    PumpMessages();
    ClickControl(buttons[0]);
    ClickControl(buttons[2]);
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_TRUE(buttons[2]->Down());
    // Without AllowAllUp, clicking the button that is down leaves it down.
    ClickControl(buttons[2]);
    EXPECT_TRUE(buttons[2]->Down());
    buttons[2]->SetAllowAllUp(true);
    ClickControl(buttons[2]);
    EXPECT_FALSE(buttons[2]->Down());
    // All four clicks fire OnClick, including the one that changed nothing.
    EXPECT_EQ(clicks, 4);

    auto* plain = new TSpeedButton(form.get());
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());  // without a group a button does not stay down
}

}  // namespace
