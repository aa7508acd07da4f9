// What every form and control inherits from the window layer as a person meets it: the main form's taskbar button,
// the owners of message and find boxes, the focus leaving a control that is disabled or hidden, a menu's OnClick as
// its pop-up opens, timers that do not run inside themselves, painting that ends when a control's paint raises, and
// printing that keeps the windows painted and reports failed pages.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ForeignWindow.h"
#include "vcl/Grids.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Printers.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vcl/tests/MessageCounter.h"

namespace {

// Creates a form with no owner, sets its caption, puts its top left corner at (left, 40) with a
// size of 300 by 200, shows it and hands it to the caller. Tests that show two forms use left
// edges 40 and 360, and since 40 + 300 = 340, the forms do not overlap.
std::unique_ptr<TForm> ShownForm(const std::string& caption, Integer left)
{
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    form->SetCaption(caption);
    form->SetBounds(left, 40, 300, 200);
    form->Show();
    return form;
}

// A control of the form, placed on its parent.
template <class T>
T* Placed(TForm* form, TWinControl* parent, Integer left, Integer top, Integer width, Integer height)
{
    // Owner and parent are kept apart: the form is passed as owner, while the parent may be a
    // panel inside the form. The tests keep only the raw pointer and never delete it.
    auto* control = new T(form);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// ---- taskbar and message boxes

TEST(WindowLayer, OnlyTheMainFormHasATaskbarButton)
{
    // A form created through CreateForm is expected to become the main form only when none exists
    // yet, so the test first checks that no main form is left over.
    ASSERT_EQ(Application->MainForm(), nullptr);
    auto* main = Application->CreateForm<TForm>();
    auto* second = Application->CreateForm<TForm>();
    main->Show();
    second->Show();
    PumpMessages();
    // Reads only the WS_EX_APPWINDOW bit of the extended style, which is what gives a window its
    // own taskbar button.
    const auto appWindow = [](TForm* form) {
        return (GetWindowLongPtrA(form->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
    };
    EXPECT_TRUE(appWindow(main));
    EXPECT_FALSE(appWindow(second));
    // Both stay owned by the application window, so the second form stays above the main one.
    EXPECT_EQ(GetWindow(main->Handle(), GW_OWNER), Application->Handle());
    EXPECT_EQ(GetWindow(second->Handle(), GW_OWNER), Application->Handle());
    delete second;
    delete main;
}

// A timer procedure gets no context argument, so the callback hands the owner it finds back to the
// test through this global.
HWND boxOwner = nullptr;

// Notes the owner of the open message box of this thread and answers it.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The callback fires every 50 ms, and until the box exists it returns early without killing
    // the timer. It keeps trying until the box is open.
    HWND box = ThreadDialogBox();
    if (!box) return;
    KillTimer(nullptr, timer);
    boxOwner = GetWindow(box, GW_OWNER);
    // Posting IDOK closes the box from inside its own loop, so the MessageBox call in the test
    // returns IDOK.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST(WindowLayer, AMessageBoxShownInTheBackgroundStandsOverTheFormActiveLast)
{
    std::unique_ptr<TForm> first = ShownForm("First", 40);
    std::unique_ptr<TForm> last = ShownForm("Last", 360);
    ActivateForm(last.get());
    // The foreign window takes the foreground, and the test then waits until the program has no
    // active window at all.
    TForeignWindow other({700, 500, 900, 600});
    ASSERT_TRUE(PumpUntil([] { return GetActiveWindow() == nullptr; })) << "the program stays in the foreground";
    // Although none of its windows is active, the screen still names the last activated form.
    ASSERT_EQ(Screen->ActiveForm(), last.get());

    boxOwner = nullptr;
    // With no window, the system picks the timer id and passes it to AnswerBox as its timer
    // argument, which is how the callback kills it. The timer fires inside the message box's modal
    // loop.
    SetTimer(nullptr, 0, 50, AnswerBox);
    // Unlike TScriptedDialogs, the dialog service shows a real box here, so its owner can be read
    // from the window.
    TDialogService system;
    EXPECT_EQ(system.MessageBox("Shown in the background", "Box", MB_OK), IDOK);
    EXPECT_EQ(boxOwner, last->Handle());
}

// A form with a Find box dialog that counts its finds and closings.
class WindowLayerFindBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The box opens over the active form, so the form is activated before any test opens it.
        ActivateForm(form_.get());
        find_.FindText = "needle";
        find_.OnFind = [this](TObject*) { ++finds_; };
        find_.OnClose = [this](TObject*) { ++closes_; };
    }

    // The box, opened over the active form.
    HWND OpenBox()
    {
        // When Execute fails, OpenBox returns null, which the tests' ASSERT_NE turns into a
        // failure.
        if (!find_.Execute()) return nullptr;
        PumpMessages();
        return ThreadDialogBox();
    }

    // form_ is declared before find_, so it is built first and can be passed to the dialog.
    // Members are destroyed in reverse order, so the dialog goes before its form.
    std::unique_ptr<TForm> form_ = ShownForm("Editor", 40);
    TFindDialog find_{form_.get()};
    Integer finds_ = 0;
    Integer closes_ = 0;
};

TEST_F(WindowLayerFindBox, TheBoxIsOwnedByTheFormItSearchesAndStillReportsFinds)
{
    HWND box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), form_->Handle());
    EXPECT_EQ(GetActiveWindow(), box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);  // Find Next
    PumpMessages();
    EXPECT_EQ(finds_, 1);
    // Reporting a find leaves the search text as it was.
    EXPECT_EQ(find_.FindText, "needle");
    // Closes the box so it does not outlive the fixture's form.
    find_.CloseDialog();
}

// The box goes with the form's window; once the form has its new window, the box opens over it and its notices
// still reach the dialog.
TEST_F(WindowLayerFindBox, TheBoxWorksAfterTheFormsWindowIsRecreated)
{
    HWND firstBox = OpenBox();
    ASSERT_NE(firstBox, nullptr);
    // A border style change gives the form a new window. The old box goes with the old window, and
    // that counts as one closing.
    form_->SetBorderStyle(bsSingle);
    PumpMessages();
    EXPECT_FALSE(IsWindow(firstBox));
    EXPECT_EQ(closes_, 1);

    // The new window has to be activated again, because OpenBox opens the box over the active
    // form.
    ActivateForm(form_.get());
    HWND box = OpenBox();
    ASSERT_NE(box, nullptr) << "the box opens again";
    EXPECT_EQ(GetWindow(box, GW_OWNER), form_->Handle());
    PostMessageA(box, WM_COMMAND, IDOK, 0);  // Find Next
    PumpMessages();
    // Each TEST_F gets a fresh fixture, so finds_ counts only the find made through the second
    // box.
    EXPECT_EQ(finds_, 1);
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    PumpMessages();
    EXPECT_FALSE(IsWindow(box));
    // Two closings: one forced by the window's recreation and one from the Cancel posted to the
    // second box.
    EXPECT_EQ(closes_, 2);
}

// ---- the focus leaving a control that can no longer hold it

TEST(WindowLayer, DisablingOrHidingTheFocusedControlMovesTheFocusToTheNextTabStop)
{
    // Four ways to take the focus away: from the edit itself, or from the panel that holds it.
    const struct {
        const char* Name;
        std::function<void(TEdit* edit, TPanel* panel)> TakeAway;
    } cases[] = {
        {"disabled", [](TEdit* edit, TPanel*) { edit->SetEnabled(false); }},
        {"hidden", [](TEdit* edit, TPanel*) { edit->SetVisible(false); }},
        {"its panel disabled", [](TEdit*, TPanel* panel) { panel->SetEnabled(false); }},
        {"its panel hidden", [](TEdit*, TPanel* panel) { panel->SetVisible(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDialogs dialogs;
        // Each case gets a new form, so focus left over from one case cannot decide the next.
        std::unique_ptr<TForm> form = ShownForm("Focus", 40);
        std::vector<std::string> log;
        // Putting a tab stop before the focused edit shows that the focus moves forward to next
        // and not back to the earlier edit.
        Placed<TEdit>(form.get(), form.get(), 10, 10, 120, 22);  // the tab stop before
        auto* panel = Placed<TPanel>(form.get(), form.get(), 10, 40, 140, 40);
        auto* typing = Placed<TEdit>(form.get(), panel, 8, 8, 120, 22);
        typing->OnExit = [&](TObject*) { log.push_back("exit"); };
        auto* next = Placed<TEdit>(form.get(), form.get(), 10, 90, 120, 22);
        auto* save = Placed<TButton>(form.get(), form.get(), 10, 120, 75, 25);
        // The button's mnemonic is s. Typing "s" must reach the focused edit, so the log must not
        // gain "save".
        save->SetCaption("&Save");
        save->OnClick = [&](TObject*) { log.push_back("save"); };
        ActivateForm(form.get());
        typing->SetFocus();
        PumpMessages();

        c.TakeAway(typing, panel);
        PumpMessages();
        EXPECT_EQ(GetFocus(), next->Handle());
        EXPECT_EQ(form->ActiveControl(), next);
        EXPECT_EQ(Screen->ActiveControl(), next);
        TypeText("s");
        EXPECT_EQ(next->Text(), "s");
        // OnExit runs exactly once as the focus leaves, and the Save button is never clicked.
        EXPECT_EQ(log, std::vector<std::string>{"exit"});
    }
}

TEST(WindowLayer, TheFormTakesTheFocusWhenNoOtherControlCanHoldIt)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form = ShownForm("Focus", 40);
    auto* only = Placed<TEdit>(form.get(), form.get(), 10, 10, 120, 22);
    ActivateForm(form.get());
    only->SetFocus();
    PumpMessages();
    only->SetEnabled(false);
    PumpMessages();
    // With the only control disabled, the window focus goes to the form. ActiveControl becomes
    // null, and the screen names the form itself.
    EXPECT_EQ(GetFocus(), form->Handle());
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), form.get());
}

// ---- menus

void CALLBACK EndOpenMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

// The Edit menu of an editor: its OnClick enables Paste as the pop-up opens, and renames Undo, without closing it.
TEST(WindowLayer, AMenusOnClickRunsAsItsPopupOpensAndSetsItsItemsInPlace)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form = ShownForm("Editor", 40);
    auto* menu = new TMainMenu(form.get());
    auto* edit = new TMenuItem(form.get());
    edit->SetCaption("&Edit");
    auto* paste = new TMenuItem(form.get());
    paste->SetCaption("&Paste");
    // Paste starts disabled, and Enter chooses the first item, which is Paste. Paste can only be
    // clicked if the pop-up's OnClick enabled it before the list was shown.
    paste->SetEnabled(false);
    auto* undo = new TMenuItem(form.get());
    undo->SetCaption("&Undo");
    edit->Add(paste);
    edit->Add(undo);
    menu->Items()->Add(edit);
    form->SetMenu(menu);
    std::vector<std::string> log;
    HMENU opened = nullptr;
    edit->OnClick = [&](TObject*) {
        log.push_back("edit");
        // Records the pop-up's handle during OnClick, to show that setting items there does not
        // rebuild the menu being opened.
        opened = edit->Handle();
        paste->SetEnabled(true);
        undo->SetCaption("&Undo typing");
    };
    paste->OnClick = [&](TObject*) { log.push_back("paste"); };
    ActivateForm(form.get());
    const HMENU before = edit->Handle();

    // Alt+E opens the pop-up; Enter chooses its first item.
    PostMessageA(form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 'e');
    // Both messages are queued. The Enter is read by the menu loop that the SC_KEYMENU starts.
    PostKeyDown(form->Handle(), VK_RETURN);
    // If the menu loop is still open after 3 seconds, the watchdog ends it so that PumpMessages
    // returns.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 3000, EndOpenMenu);
    PumpMessages();
    KillTimer(nullptr, watchdog);

    EXPECT_EQ(log, (std::vector<std::string>{"edit", "paste"}));
    EXPECT_EQ(opened, before);
    EXPECT_EQ(edit->Handle(), before);
    char text[32] = {};
    // Position 1 is Undo, because Paste was added first and sits at position 0.
    GetMenuStringA(edit->Handle(), 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Undo typing");
}

TEST(WindowLayer, AMenuItemsChangesKeepThePopupsAroundIt)
{
    TMainMenu menu(nullptr);
    auto* file = new TMenuItem(nullptr);
    file->SetCaption("&File");
    std::vector<TMenuItem*> items;
    for (const char* caption : {"&Open", "-", "&Print", "E&xit"}) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(caption);
        file->Add(item);
        items.push_back(item);
    }
    menu.Items()->Add(file);
    const HMENU bar = menu.Handle();
    const HMENU popup = file->Handle();
    ASSERT_NE(popup, nullptr);
    // Describes the native pop-up as text. Entries are joined by "|", a separator is written as
    // "-", and the (grey) and (checked) marks are appended to the text, for example
    // "&Open|-|&Print(grey)|E&xit".
    const auto entries = [&] {
        std::string shown;
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            char text[32] = {};
            GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION);
            const UINT state = GetMenuState(popup, i, MF_BYPOSITION);
            shown += i ? "|" : "";
            if (state & MF_SEPARATOR)
                shown += "-";
            else
                shown += text + std::string(state & MF_GRAYED ? "(grey)" : "") + (state & MF_CHECKED ? "(checked)" : "");
        }
        return shown;
    };
    // The cases run in order on the same menu, so each expected string keeps every earlier change.
    // Print stays (grey) until the fourth case enables it.
    const struct {
        const char* Name;
        std::function<void()> Change;
        std::string Entries;
    } cases[] = {
        {"disabled", [&] { items[2]->SetEnabled(false); }, "&Open|-|&Print(grey)|E&xit"},
        {"checked and renamed", [&] {
             items[0]->SetChecked(true);
             items[0]->SetCaption("&Open...");
         },
         "&Open...(checked)|-|&Print(grey)|E&xit"},
        {"hidden", [&] { items[1]->SetVisible(false); }, "&Open...(checked)|&Print(grey)|E&xit"},
        {"shown after a hidden one", [&] { items[2]->SetEnabled(true); }, "&Open...(checked)|&Print|E&xit"},
        {"a line no more", [&] {
             items[1]->SetVisible(true);
             items[1]->SetCaption("&Save");
         },
         "&Open...(checked)|&Save|&Print|E&xit"},
        {"added", [&] {
             // After inserting at 0, Items(0) is the new item, and its caption is set through it.
             file->Insert(0, new TMenuItem(nullptr));
             file->Items(0)->SetCaption("&New");
         },
         "&New|&Open...(checked)|&Save|&Print|E&xit"},
        {"removed", [&] { delete items[3]; }, "&New|&Open...(checked)|&Save|&Print"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        EXPECT_EQ(entries(), c.Entries);
        // Every change is applied in place: neither the pop-up nor the bar gets a new handle.
        EXPECT_EQ(file->Handle(), popup);
        EXPECT_EQ(menu.Handle(), bar);
    }
}

TEST(WindowLayer, OnlyAChangeOfTheBarsOwnEntriesRedrawsTheBar)
{
    std::unique_ptr<TForm> form = ShownForm("Bar", 40);
    auto* menu = new TMainMenu(form.get());
    auto* file = new TMenuItem(form.get());
    file->SetCaption("&File");
    auto* open = new TMenuItem(form.get());
    open->SetCaption("&Open");
    file->Add(open);
    menu->Items()->Add(file);
    form->SetMenu(menu);
    PumpMessages();
    // Describes only the bar's own entries, each as grey or shown, from the native menu.
    const auto barEntries = [&] {
        std::string shown;
        for (int i = 0; i < GetMenuItemCount(menu->Handle()); ++i)
            shown += (GetMenuState(menu->Handle(), i, MF_BYPOSITION) & MF_GRAYED) ? "grey|" : "shown|";
        return shown;
    };
    const struct {
        const char* Name;
        std::function<void()> Change;
        Integer BarRedraws;
        std::string Bar;
    } cases[] = {
        {"an entry of a pop-up disabled", [&] { open->SetEnabled(false); }, 0, "shown|"},
        {"an entry of a pop-up renamed and checked", [&] {
             open->SetCaption("&Open...");
             open->SetChecked(true);
         },
         0, "shown|"},
        {"an entry added to a pop-up", [&] { file->Add(new TMenuItem(form.get())); }, 0, "shown|"},
        {"an entry of the bar set to the state it has", [&] { file->SetEnabled(true); }, 0, "shown|"},
        {"an entry of the bar disabled", [&] { file->SetEnabled(false); }, 1, "grey|"},
        {"an entry added to the bar", [&] { menu->Items()->Add(new TMenuItem(form.get())); }, 1, "grey|shown|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The count of WM_NCCALCSIZE messages the form gets during a case is taken as the number
        // of bar redraws. A new counter for each case starts at zero.
        TMessageCounter frames(form->Handle(), WM_NCCALCSIZE);
        c.Change();
        PumpMessages();
        EXPECT_EQ(frames.Count(), c.BarRedraws);
        EXPECT_EQ(barEntries(), c.Bar);
    }
    // The Open entry, disabled in the first case, is still grey in the pop-up after all the later
    // changes.
    EXPECT_TRUE(GetMenuState(file->Handle(), 0, MF_BYPOSITION) & MF_GRAYED);
}

TEST(WindowLayer, AnEditsStyleIsRewrittenOnlyWhenItsReadOnlyStateChanges)
{
    std::unique_ptr<TForm> form = ShownForm("Edit", 40);
    auto* edit = Placed<TEdit>(form.get(), form.get(), 8, 8, 160, 21);
    PumpMessages();
    const struct {
        const char* Name;
        bool ReadOnly;
        Integer Rewrites;
    } cases[] = {{"writable as it is", false, 0},
                 {"made read-only", true, 1},
                 {"read-only as it is", true, 0},
                 {"made writable", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The count is read without pumping, so any rewrite must happen inside SetReadOnly itself.
        // Setting the state the edit already has sends no WM_STYLECHANGED.
        TMessageCounter rewrites(edit->Handle(), WM_STYLECHANGED);
        edit->SetReadOnly(c.ReadOnly);
        EXPECT_EQ(rewrites.Count(), c.Rewrites);
        EXPECT_EQ((GetWindowLongA(edit->Handle(), GWL_STYLE) & ES_READONLY) != 0, c.ReadOnly);
    }
}

// ---- timers

// Message boxes that wait a while, pumping the queue as a box's own loop does, and note how deep they nest.
class TWaitingBoxes : public TScriptedDialogs {
public:
    // Open is the current nesting depth of boxes, Deepest is its highest value, and Count is the
    // number of boxes shown.
    Integer Open = 0, Deepest = 0, Count = 0;

    Integer MessageBox(const std::string&, const std::string&, UINT) override
    {
        ++Count;
        Deepest = std::max(Deepest, ++Open);
        // Pumping for 120 ms gives a 20 ms timer room to tick several times while the box is open.
        PumpFor(120);
        --Open;
        return IDOK;
    }
};

TEST(WindowLayer, ATimerSkipsItsTicksWhileItsHandlerStillRuns)
{
    const struct {
        const char* Name;
        bool Fails;
    } cases[] = {{"a handler that pumps the queue", false}, {"a failing handler whose box waits", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWaitingBoxes boxes;
        TTimer timer(nullptr);
        timer.SetInterval(20);
        Integer running = 0, deepest = 0, ticks = 0;
        timer.OnTimer = [&](TObject*) {
            ++ticks;
            deepest = std::max(deepest, ++running);
            if (c.Fails) {
                // The running count is lowered before the throw, so the failing case leaves it
                // balanced.
                --running;
                throw Exception("Tick failed");
            }
            // Pumping inside the handler lets more WM_TIMER messages arrive. deepest staying at 1
            // shows the handler was never entered again.
            PumpFor(120);
            --running;
        };
        PumpFor(700);
        timer.SetEnabled(false);
        PumpMessages();
        EXPECT_EQ(deepest, 1);
        // In the failing case each tick shows exactly one box, and the boxes never nest, so the
        // timer does not tick while its error box waits.
        EXPECT_EQ(boxes.Deepest, c.Fails ? 1 : 0);
        EXPECT_EQ(boxes.Count, c.Fails ? ticks : 0);
        // Each tick takes about 120 ms plus the 20 ms interval, so 700 ms allows about five ticks.
        // Requiring three leaves room for slow machines.
        EXPECT_GE(ticks, 3) << "the timer goes on once the handler is done";
    }
}

// ---- painting

class TFailingShape : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    // Raises on every paint, so any repainting would show another error.
    void Paint() override { throw Exception("Paint failed"); }
};

// A control whose painting raises: the window's paint still ends (one error, no endless repainting), and a device
// context handed in comes back as it was.
TEST(WindowLayer, APaintThatRaisesEndsThePaintAndRestoresTheDeviceContext)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form = ShownForm("Painting", 40);
    Placed<TFailingShape>(form.get(), form.get(), 30, 20, 50, 50);
    // If the failing paint did not end, the window would repaint again and again during the 300
    // ms, and more than one dialog would be shown.
    PumpFor(300);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    // The dialog shows the exception's message with a full stop added.
    EXPECT_EQ(dialogs.Shown[0].Text, "Paint failed.");
    // An empty update region shows the paint was validated even though it raised.
    EXPECT_FALSE(GetUpdateRect(form->Handle(), nullptr, FALSE));

    HDC dc = CreateCompatibleDC(nullptr);
    const int level = SaveDC(dc);
    // The device context goes in through wParam. Called directly through Perform, the exception
    // reaches the caller instead of a dialog.
    EXPECT_THROW(form->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc)), Exception);
    POINT origin{-1, -1};
    GetWindowOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    // SaveDC returning the next level shows that every state the paint saved was restored, and the
    // context's stack is back at its old depth.
    EXPECT_EQ(SaveDC(dc), level + 1);
    DeleteDC(dc);
}

// Containers and grids do not paint over their windows, and a grid paints without erasing first.
TEST(WindowLayer, ContainersAndGridsPaintWithoutFlicker)
{
    std::unique_ptr<TForm> form = ShownForm("Containers", 40);
    auto* panel = Placed<TPanel>(form.get(), form.get(), 10, 10, 100, 40);
    auto* group = Placed<TGroupBox>(form.get(), form.get(), 120, 10, 100, 40);
    auto* grid = Placed<TStringGrid>(form.get(), form.get(), 10, 60, 200, 100);
    // WS_CLIPCHILDREN keeps each container from painting over its child windows.
    for (TWinControl* control : std::initializer_list<TWinControl*>{panel, group, grid})
        EXPECT_TRUE(GetWindowLongA(control->Handle(), GWL_STYLE) & WS_CLIPCHILDREN) << control->ClassName();

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, bitmap);
    // A marker pixel in an 8 by 8 memory bitmap. If the grid erased its background, the pixel
    // would change.
    SetPixel(dc, 2, 2, RGB(1, 2, 3));
    // A nonzero result reports the erase as handled, although nothing is drawn.
    EXPECT_NE(SendMessageA(grid->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(1, 2, 3));
    // The DC is deleted first, because the bitmap cannot be deleted while it is selected into the
    // DC.
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// A grid assigns its font to the canvas for every cell it paints: the same font again makes no new one.
TEST(WindowLayer, AssigningAnEqualFontKeepsItsHandle)
{
    TFont font, same, larger;
    // Differs from the default font only in height, by 4.
    larger.SetHeight(font.Height() - 4);
    HFONT handle = font.Handle();
    Integer changes = 0;
    // OnChange is set after the copies are prepared, so only the two Assign calls are counted.
    font.OnChange = [&](TObject*) { ++changes; };
    // Assigning an equal font fires no change and keeps the existing font handle.
    font.Assign(&same);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(font.Handle(), handle);
    font.Assign(&larger);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(font.Height(), larger.Height());
}

// The owner-drawn styles of a combo box show their items' texts, in the field and in the list.
TEST(WindowLayer, OwnerDrawnComboBoxesShowTheirItems)
{
    for (TComboBoxStyle style : {csOwnerDrawFixed, csOwnerDrawVariable}) {
        SCOPED_TRACE(style);
        std::unique_ptr<TForm> form = ShownForm("Combo", 40);
        auto* combo = Placed<TComboBox>(form.get(), form.get(), 10, 10, 150, 24);
        combo->SetStyle(style);
        // The wide letters fill many pixels, which the dark pixel count below relies on.
        combo->Items()->Add("WWWWWW");
        combo->Items()->Add("Second");
        combo->SetItemIndex(0);
        PumpMessages();
        char text[32] = {};
        // Index 1 reads back the second string, showing the owner-drawn list still holds its
        // texts.
        SendMessageA(combo->Handle(), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "Second");
        // Forces any pending paint before the pixels are read.
        UpdateWindow(combo->Handle());
        HDC dc = GetDC(combo->Handle());
        Integer dark = 0;
        // Scans 98 by 18 pixels, 1764 in all, and counts those whose red part is under 64. More
        // than 20 dark pixels means text was drawn in the field.
        for (int x = 2; x < 100; ++x)
            for (int y = 2; y < 20; ++y)
                if (GetRValue(GetPixel(dc, x, y)) < 64) ++dark;
        ReleaseDC(combo->Handle(), dc);
        EXPECT_GT(dark, 20) << "the selected item's text is drawn in the field";
    }
}

// ---- printing

class PrintingJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ShownForm("Printing", 40);
        form->OnPaint = [this](TObject*) { ++paints; };
        cancel = Placed<TButton>(form.get(), form.get(), 10, 10, 75, 25);
        cancel->SetCaption("Cancel");
        // Cancel aborts the job, which lets the tests click it while a page spools.
        cancel->OnClick = [this](TObject*) { printer.Abort(); };
        PumpMessages();
        printer.SetTitle("window layer test");
        // Each test starts with a job begun and one line already on page one.
        printer.BeginDoc();
        printer.Canvas()->TextOut(100, 100, "Page one");
    }

    void TearDown() override
    {
        // A job that is still open after a test is aborted, so none is left behind.
        if (printer.Printing()) printer.Abort();
    }

    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form;
    TButton* cancel = nullptr;
    TPrinter printer;
    Integer paints = 0;
};

TEST_F(PrintingJob, WindowsRepaintWhileAPageSpools)
{
    // Cleared here because SetUp pumped messages and may already have painted.
    paints = 0;
    form->Invalidate();
    // There is no pump between Invalidate and NewPage, so any paint counted here happened while
    // the page spooled.
    printer.NewPage();
    EXPECT_GT(paints, 0);
    printer.Canvas()->TextOut(100, 100, "Page two");
    printer.EndDoc();
    EXPECT_FALSE(printer.Aborted());
}

TEST_F(PrintingJob, ACancelClickedWhileAPageSpoolsAbortsTheJob)
{
    // The click is posted, not sent, so it can only run through the messages NewPage pumps.
    PostMessageA(cancel->Handle(), BM_CLICK, 0, 0);  // left in the queue: it comes while the page spools
    printer.NewPage();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(printer.Printing());
    // A job aborted by the user shows no error dialog.
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(PrintingJob, APageTheSystemCannotPrintRaisesAndEndsTheJob)
{
    ::EndDoc(printer.Handle());  // the job is gone, as when the spooler drops it
    try {
        printer.NewPage();
        FAIL() << "the failed page was reported as printed";
    } catch (const EPrinter& e) {
        EXPECT_FALSE(e.Message().empty());
    }
    // After the raise the printer still reports Printing, so the caller's EndDoc is what finishes
    // the job.
    EXPECT_TRUE(printer.Printing());
    printer.EndDoc();  // ends what is left without a second error
    EXPECT_FALSE(printer.Printing());
}

}  // namespace
