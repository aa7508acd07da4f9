// Alignment, panels, fonts, timers, graphic-control clicks, window images, showing changes and hints.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"

namespace {

// Boxes shown by a test (unexpected exceptions) as one text.
std::string ShownTexts(const TScriptedDialogs& dialogs)
{
    // Checks controls on shown windows: aligned and scrolled children, properties that follow the
    // parent, fonts, clicks, timers, PNG images, windows destroyed with their parent, showing
    // changes and hints. Each test or fixture holds a TScriptedDialogs, and most end by expecting
    // ShownTexts to be empty, so any box that appeared fails the test with its text. The Hints
    // fixture shows a topmost form and moves the real pointer over its panels. It finds the hint
    // window by class name among this thread's top-level windows.
    std::string texts;
    // Each box's text ends with a newline, so several boxes stay apart.
    for (const auto& box : dialogs.Shown) texts += box.Text + "\n";
    return texts;
}

TEST(Controls, AlignedChildrenShareTheClientAreaOfTheirParent)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    form->SetBounds(10, 10, 300, 200);
    auto* top = new TPanel(form.get());
    top->SetParent(form.get());
    top->SetHeight(30);
    top->SetAlign(alTop);
    auto* bottom = new TPanel(form.get());
    bottom->SetParent(form.get());
    bottom->SetHeight(20);
    bottom->SetAlign(alBottom);
    auto* client = new TPanel(form.get());
    client->SetParent(form.get());
    client->SetAlign(alClient);
    form->Show();
    PumpMessages();
    const Integer width = form->ClientWidth(), height = form->ClientHeight();
    // The top panel spans the whole client width.
    EXPECT_EQ(top->BoundsRect().right, width);
    EXPECT_EQ(bottom->Top(), height - 20);
    EXPECT_EQ(client->Top(), 30);
    // The client panel fills what is left between the 30-tall top panel and the 20-tall bottom
    // panel, which is height - 50.
    EXPECT_EQ(client->Height(), height - 50);
    form->SetClientHeight(height + 40);
    PumpMessages();
    // Growing the client height by 40 moves the bottom panel from height - 20 to height + 20.
    EXPECT_EQ(bottom->Top(), height + 20);
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, ParentFontAndColorFollowTheParentUntilSet)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    form->Font()->SetName("Arial");
    form->SetColor(clYellow);
    EXPECT_EQ(label->Font()->Name(), "Arial");
    EXPECT_EQ(label->Color(), clYellow);
    // Setting any font property turns ParentFont off, so the form's later change of face no longer
    // reaches the label.
    label->Font()->SetColor(clRed);
    EXPECT_FALSE(label->ParentFont());
    form->Font()->SetName("Courier New");
    EXPECT_EQ(label->Font()->Name(), "Arial");
    EXPECT_EQ(ShownTexts(dialogs), "");
}

// The face and height the memo's window draws with; empty when its font handle is not a live font.
std::string WindowFont(TWinControl* control)
{
    LOGFONTA info{};
    // Asks the window itself for its font. GetObjectA returns 0 when the handle is not a font
    // object, which gives the empty result.
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(control->Handle(), WM_GETFONT, 0, 0));
    if (!font || GetObjectA(font, sizeof info, &info) == 0) return "";
    return std::string(info.lfFaceName) + " " + std::to_string(info.lfHeight);
}

TEST(Controls, AMemosWindowDrawsWithItsFontWhicheverOrderItIsSetIn)
{
    // The font is set before the memo has a parent, after it has a parent but before the form is
    // shown, or after the form is shown.
    enum Moment { BeforeSetParent, AfterSetParent, AfterShow };
    for (Moment moment : {BeforeSetParent, AfterSetParent, AfterShow}) {
        TScriptedDialogs dialogs;
        std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
        form->SetBounds(40, 40, 300, 200);
        auto* memo = new TMemo(form.get());
        auto setFont = [memo] {
            memo->Font()->SetName("Courier New");
            memo->Font()->SetHeight(-20);
        };
        if (moment == BeforeSetParent) setFont();
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 250, 120);
        memo->SetText("Courier twenty");
        if (moment == AfterSetParent) setFont();
        form->Show();
        PumpMessages();
        if (moment == AfterShow) setFont();
        PumpMessages();
        EXPECT_EQ(WindowFont(memo), "Courier New -20") << "font set at moment " << moment;
        memo->Font()->SetStyle(TFontStyles{fsBold});
        // Only the face and height are compared; making the font bold must keep both.
        EXPECT_EQ(WindowFont(memo), "Courier New -20") << "restyled at moment " << moment;
        if (moment == AfterSetParent) {
            char temp[MAX_PATH];
            GetTempPathA(MAX_PATH, temp);
            EXPECT_TRUE(SaveWindowToPng(form->Handle(), std::string(temp) + "memo-font.png"));
        }
        EXPECT_EQ(ShownTexts(dialogs), "");
    }
}

TEST(Controls, ClickOnALabelReachesItThroughItsParent)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(20, 20, 80, 20);
    label->SetAutoSize(false);
    int clicks = 0;
    label->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    PumpMessages();
    // A label has no window, so the click lands on the form's window and must reach the label from
    // there.
    ClickControl(label);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, TimerFiresThroughTheQueueUntilDisabled)
{
    TScriptedDialogs dialogs;
    TTimer timer(nullptr);
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 2) timer.SetEnabled(false);
    };
    const DWORD start = GetTickCount();
    // 400 ms of pumping at a 20 ms interval would allow many ticks; exactly two shows that
    // disabling from inside OnTimer stopped it.
    while (GetTickCount() - start < 400) {
        Application->ProcessMessages();
        Sleep(5);
    }
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, WindowImageIsSavedAsPng)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    form->SetBounds(10, 10, 120, 80);
    form->Show();
    PumpMessages();
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    const std::string file = std::string(path) + "vcl-window.png";
    ASSERT_TRUE(SaveWindowToPng(form->Handle(), file));
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char signature[8] = {};
    // Reads the first 8 bytes, then deletes the file before checking them; 0x89 followed by 'P'
    // begins the standard PNG signature.
    EXPECT_EQ(std::fread(signature, 1, 8, f), 8u);
    std::fclose(f);
    DeleteFileA(file.c_str());
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[0], 0x89);
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, ScrollBoxScrollsTheFocusedEditIntoView)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    form->SetBounds(10, 10, 300, 200);
    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 200, 100);
    std::vector<TEdit*> lines;
    for (int i = 0; i < 36; ++i) {
        auto* edit = new TEdit(form.get());
        edit->SetParent(box);
        edit->SetBounds(1, i * 18 + 1, 150, 18);
        lines.push_back(edit);
    }
    form->Show();
    ActivateForm(form.get());
    // 36 edits 18 pixels tall placed at 1 + i * 18: the last one ends at 1 + 35 * 18 + 18 = 649 =
    // 35 * 18 + 19.
    EXPECT_EQ(box->VertScrollBar()->Range(), 35 * 18 + 19);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    lines[0]->SetFocus();
    PumpMessages();
    // Ten Tabs move the focus from the first edit to the eleventh, which lies below the box's
    // 100-pixel height.
    for (int i = 0; i < 10; ++i) TypeKey(VK_TAB);
    EXPECT_TRUE(lines[10]->Focused());
    const Integer position = box->VertScrollBar()->Position();
    EXPECT_GT(position, 0);
    EXPECT_GE(lines[10]->Top(), 0);
    EXPECT_LE(lines[10]->Top() + lines[10]->Height(), box->ClientHeight());
    // Scrolling moves the children: the first edit's top is its placed 1 minus the scroll
    // position.
    EXPECT_EQ(lines[0]->Top(), 1 - position);
    box->VertScrollBar()->SetPosition(0);
    EXPECT_EQ(lines[0]->Top(), 1);
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, StatusBarPanelsAndSimpleText)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* bar = new TStatusBar(form.get());
    bar->SetParent(form.get());
    bar->Panels()->Add()->SetText("one");
    bar->Panels()->Add()->SetText("two");
    form->Show();
    PumpMessages();
    char text[64] = {};
    // Index 1 asks for the second panel's text.
    SendMessageA(bar->Handle(), SB_GETTEXTA, 1, LPARAM(text));
    EXPECT_STREQ(text, "two");
    EXPECT_EQ(SendMessageA(bar->Handle(), SB_GETPARTS, 0, 0), 2);
    EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight());  // aligned to the bottom
    bar->Panels()->Items(0)->SetText("uno");
    SendMessageA(bar->Handle(), SB_GETTEXTA, 0, LPARAM(text));
    EXPECT_STREQ(text, "uno");
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, RadioGroupChecksOneItemAndReportsTheClick)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* group = new TRadioGroup(form.get());
    group->SetParent(form.get());
    group->Items()->Add("Client");
    group->Items()->Add("Case");
    group->Items()->Add("Both");
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    PumpMessages();
    // Choosing an item in code fires OnClick once.
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(group->ControlCount(), 3);
    // The group makes one radio button per item as its child controls, in item order.
    auto* third = dynamic_cast<TRadioButton*>(group->Controls(2));
    ASSERT_NE(third, nullptr);
    ClickControl(third);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_FALSE(dynamic_cast<TRadioButton*>(group->Controls(1))->Checked());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, ScrollBarClampsItsPositionAndReportsChanges)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* bar = new TScrollBar(form.get());
    bar->SetParent(form.get());
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    // Position 50, min 0, max 100: moving from 0 to 50 is one change, and the clamped move to 100
    // is a second.
    bar->SetParams(50, 0, 100);
    bar->SetPosition(500);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(changes, 2);
    // A maximum below the minimum of 0 is refused with an exception.
    EXPECT_THROW(bar->SetMax(-5), EInvalidOperation);
    bar->SetLargeChange(10);
    // The form gets the scroll message with the bar's window in lParam; page up takes LargeChange
    // 10 off 100, giving 90.
    SendMessageA(form->Handle(), WM_HSCROLL, SB_PAGEUP, LPARAM(bar->Handle()));
    EXPECT_EQ(bar->Position(), 90);
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, AFreedWindowControlLeavesItsParentsTabOrder)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* first = new TEdit(form.get());
    first->SetParent(form.get());
    auto* second = new TEdit(form.get());
    second->SetParent(form.get());
    delete first;
    std::vector<TWinControl*> order;
    form->GetTabOrderList(order);
    EXPECT_EQ(order, std::vector<TWinControl*>{second});
    EXPECT_EQ(ShownTexts(dialogs), "");
}

// Windows destroys a child window with its parent: the control must let the window go, keeping its text, so that
// a later window given the same handle is never routed to it and its own destruction closes no stranger's window.
TEST(Controls, AWindowDestroyedWithItsParentIsForgotten)
{
    TScriptedDialogs dialogs;
    // A plain STATIC window with no control behind it serves as the edit's parent.
    HWND host = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(host);
    auto edit = std::make_unique<TEdit>(nullptr);
    edit->SetParentWindow(host);
    edit->SetText("kept");
    HWND child = edit->Handle();
    ASSERT_EQ(FindControl(child), edit.get());

    // Destroying the host destroys the edit's child window with it.
    DestroyWindow(host);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(edit->HandleAllocated());
    EXPECT_EQ(FindControl(child), nullptr);
    EXPECT_EQ(edit->Text(), "kept");
    edit.reset();
    EXPECT_EQ(ShownTexts(dialogs), "");
}

// A panel that notes its Showing each time it hears CM_SHOWINGCHANGED.
class TShowingPanel : public TPanel {
public:
    using TPanel::TPanel;
    std::vector<bool> Heard;
    void WndProc(TMessage& message) override
    {
        // Showing is noted as it stands when the message arrives, before the panel handles it.
        if (message.Msg == CM_SHOWINGCHANGED) Heard.push_back(Showing());
        TPanel::WndProc(message);
    }
};

TEST(Controls, ShowingChangedFollowsTheVisibilityOfTheWindowAndItsParents)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* outer = new TPanel(form.get());
    outer->SetParent(form.get());
    auto* inner = new TShowingPanel(form.get());
    inner->SetParent(outer);
    // Creates the windows while the form is still hidden.
    form->HandleNeeded();
    EXPECT_TRUE(inner->Heard.empty());  // a window made inside a hidden form is not showing
    form->Show();
    PumpMessages();
    outer->Hide();
    EXPECT_FALSE(IsWindowVisible(inner->Handle()));
    outer->Show();
    form->Hide();
    form->Show();
    inner->Hide();
    inner->Hide();
    // Trace: form shown gives true, outer hidden false, outer shown true, form hidden false, form
    // shown true, inner hidden false. The second Hide changes nothing and is not heard.
    EXPECT_EQ(inner->Heard, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(ShownTexts(dialogs), "");
}

TEST(Controls, ShortAndLongHintSplitAtTheFirstBar)
{
    const struct {
        const char* Hint;
        const char* Short;
        const char* Long;
    } cases[] = {{"Save|Saves the note", "Save", "Saves the note"}, {"Exit", "Exit", "Exit"}, {"", "", ""},
                 {"a|b|c", "a", "b|c"}, {"|only long", "", "only long"}, {"only short|", "only short", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetShortHint(c.Hint), c.Short) << c.Hint;
        EXPECT_EQ(GetLongHint(c.Hint), c.Long) << c.Hint;
    }
}

TEST(Controls, ParentShowHintFollowsTheParentUntilShowHintIsSet)
{
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    auto* label = new TLabel(form.get());
    label->SetParent(panel);
    form->SetShowHint(true);
    EXPECT_TRUE(panel->ShowHint());
    EXPECT_TRUE(label->ShowHint());  // through the panel
    auto* late = new TLabel(form.get());
    late->SetParent(panel);
    EXPECT_TRUE(late->ShowHint());  // takes the parent's value when it joins
    label->SetShowHint(false);
    EXPECT_FALSE(label->ParentShowHint());
    form->SetShowHint(false);
    // Turning the form off and on does not reach the label once it has its own ShowHint, while
    // late still follows.
    form->SetShowHint(true);
    EXPECT_FALSE(label->ShowHint());
    EXPECT_TRUE(late->ShowHint());
    panel->SetShowHint(false);
    // Following the parent again takes the panel's present false at once.
    label->SetParentShowHint(true);
    EXPECT_FALSE(label->ShowHint());
    EXPECT_FALSE(late->ShowHint());
    EXPECT_TRUE(label->ParentShowHint());
}

BOOL CALLBACK FindHintWindow(HWND window, LPARAM data)
{
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "THintWindow") return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    // Returning FALSE stops the enumeration at the first hint window.
    return FALSE;
}

// The hint window of this program (other programs on the desktop may show theirs).
HWND OwnHintWindow()
{
    HWND found = nullptr;
    // Enumerates only this thread's top-level windows.
    EnumThreadWindows(GetCurrentThreadId(), FindHintWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool HintShowing()
{
    HWND window = OwnHintWindow();
    return window && IsWindowVisible(window);
}

std::string HintText()
{
    char text[128] = {};
    GetWindowTextA(OwnHintWindow(), text, sizeof text);
    return text;
}

// A form on top of everything, so the real mouse pointer rests over its panels.
class Hints : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = CreateObject<TForm>(nullptr);
        // Stays on top so that the real pointer is over its panels and not over another program's
        // window.
        form->SetFormStyle(fsStayOnTop);
        form->SetBounds(200, 200, 320, 160);
        form->SetShowHint(true);
        hinted = AddPanel(10, "Save|Saves the note");
        plain = AddPanel(160, "");
        // The hint appears 150 ms after the pointer rests and stays for 5000 ms unless a test
        // changes that.
        Application->SetHintPause(150);
        Application->SetHintHidePause(5000);
        Application->SetHintColor(clYellow);
        Application->OnHint = [this](TObject*) { heard.push_back(Application->Hint()); };
        // Parks the pointer in the corner, away from the form, before it appears.
        SetCursorPos(0, 0);
        form->Show();
        ActivateForm(form);
        // Drops any hints heard while setting up.
        heard.clear();
    }

    void TearDown() override
    {
        // Application settings outlive the test, so OnHint is cleared and every value changed here
        // or in a test is set back.
        Application->OnHint = nullptr;
        Application->CancelHint();
        Application->SetHintPause(500);
        Application->SetHintHidePause(2500);
        Application->SetShowHint(true);
        Application->SetHintColor(clInfoBk);
        delete form;
        PumpMessages();
        EXPECT_EQ(ShownTexts(dialogs), "");
    }

    TPanel* AddPanel(Integer left, const std::string& hint)
    {
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(left, 10, 140, 60);
        panel->SetHint(hint);
        return panel;
    }

    TScriptedDialogs dialogs;
    TForm* form = nullptr;
    TPanel* hinted = nullptr;
    TPanel* plain = nullptr;
    std::vector<std::string> heard;
};

TEST_F(Hints, ShortHintShowsAfterThePauseAndTheLongOneGoesToOnHint)
{
    MoveMouseOver(hinted);
    // 60 ms is less than the 150 ms pause: OnHint already has the long hint, but the window is not
    // yet shown.
    PumpFor(60);
    EXPECT_EQ(heard, std::vector<std::string>{"Saves the note"});
    EXPECT_EQ(Application->Hint(), "Saves the note");
    EXPECT_FALSE(HintShowing());
    ASSERT_TRUE(PumpUntil(HintShowing));
    EXPECT_EQ(HintText(), "Save");
    RECT hintRect, panelRect;
    GetWindowRect(OwnHintWindow(), &hintRect);
    GetWindowRect(hinted->Handle(), &panelRect);
    EXPECT_GT(hintRect.top, panelRect.top);  // below the pointer in the middle of the panel
    EXPECT_TRUE(GetWindowLongA(OwnHintWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    PumpMessages();
    RECT client;
    GetClientRect(OwnHintWindow(), &client);
    HDC dc = GetDC(OwnHintWindow());
    // A pixel at the top, near the right edge, of the hint's client area shows the background
    // color.
    EXPECT_EQ(GetPixel(dc, client.right - 2, 0), COLORREF(clYellow));  // HintColor behind the text
    ReleaseDC(OwnHintWindow(), dc);

    MoveMouseOver(plain);  // the mouse leaves for a control without a hint
    PumpFor(60);
    EXPECT_FALSE(HintShowing());
    // Moving onto a control without a hint sends an empty hint to OnHint.
    EXPECT_EQ(heard, (std::vector<std::string>{"Saves the note", ""}));
}

TEST_F(Hints, HintHidesAfterTheHidePauseAndOnAKeyOrAClick)
{
    // The hide pause is set to 300 ms; the check against 270 leaves room for timer slack.
    Application->SetHintHidePause(300);
    MoveMouseOver(hinted);
    ASSERT_TRUE(PumpUntil(HintShowing));
    const DWORD shown = GetTickCount();
    ASSERT_TRUE(PumpUntil([] { return !HintShowing(); }));
    EXPECT_GE(GetTickCount() - shown, 270u);
    PumpFor(200);
    EXPECT_FALSE(HintShowing());  // resting on the same control does not bring it back

    Application->SetHintHidePause(5000);
    const struct {
        const char* Name;
        UINT Msg;
        WPARAM WParam;
    } endings[] = {{"key", WM_KEYDOWN, VK_SHIFT}, {"click", WM_LBUTTONDOWN, MK_LBUTTON}};
    for (const auto& ending : endings) {
        // Leaving for the plain panel and coming back makes the hint show again.
        MoveMouseOver(plain);
        MoveMouseOver(hinted);
        ASSERT_TRUE(PumpUntil(HintShowing)) << ending.Name;
        PostMessageA(hinted->Handle(), ending.Msg, ending.WParam, MAKELPARAM(5, 5));
        PumpFor(30);
        EXPECT_FALSE(HintShowing()) << ending.Name;
        // Posts the matching release so that no key or button is left down.
        PostMessageA(hinted->Handle(), ending.Msg == WM_KEYDOWN ? WM_KEYUP : WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
}

TEST_F(Hints, ADisabledControlShowsItsHintToo)
{
    auto* label = new TLabel(form);
    label->SetParent(plain);
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 80, 30);
    label->SetHint("Off|Not available now");
    // Disabled, yet its hints are still shown and heard.
    label->SetEnabled(false);
    MoveMouseOver(label);
    ASSERT_TRUE(PumpUntil(HintShowing));
    EXPECT_EQ(HintText(), "Off");
    EXPECT_EQ(Application->Hint(), "Not available now");
}

TEST_F(Hints, NoHintWindowWithoutShowHintButOnHintStillHears)
{
    const struct {
        const char* Name;
        bool ControlShowHint;
        bool ApplicationShowHint;
    } cases[] = {{"control", false, true}, {"application", true, false}};
    // Each case turns off one of the two switches; after 400 ms, well past the 150 ms pause, no
    // window is shown, but OnHint still hears the long hint.
    for (const auto& c : cases) {
        hinted->SetShowHint(c.ControlShowHint);
        Application->SetShowHint(c.ApplicationShowHint);
        // Starting from the plain panel makes the move onto hinted a change of control.
        MoveMouseOver(plain);
        PumpFor(30);
        heard.clear();
        MoveMouseOver(hinted);
        PumpFor(400);
        EXPECT_FALSE(HintShowing()) << c.Name;
        EXPECT_EQ(heard, std::vector<std::string>{"Saves the note"}) << c.Name;
    }
}

}  // namespace
