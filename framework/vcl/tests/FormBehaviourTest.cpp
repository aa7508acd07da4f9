// A form with edits, buttons and a menu, driven through the real input queue: tab order, enter/exit order, exit
// handlers that refuse, dialog keys, modal dialogs under the application's message filter, exceptions in handlers,
// cancel-mode messages and popup menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <string>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestKeyChords.h"

namespace {

// The fixture: a form with three edits named Edit1 to Edit3 stacked 30 pixels apart, a default OK
// button and a cancel button, all logging their enter, exit and click events into log in the order
// they happen.
class FormBehaviour : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = CreateObject<TForm>(nullptr);
        form->SetCaption("Test form");
        form->SetBounds(40, 40, 360, 260);
        for (int i = 0; i < 3; ++i) {
            auto* edit = new TEdit(form);
            edit->SetName("Edit" + std::to_string(i + 1));
            edit->SetParent(form);
            edit->SetBounds(10, 10 + i * 30, 150, 22);
            // Enter and exit are logged by component name, which is what the tests compare, in
            // order.
            edit->OnEnter = [this](TObject* s) { log.push_back("enter " + Name(s)); };
            edit->OnExit = [this](TObject* s) { log.push_back("exit " + Name(s)); };
            edits.push_back(edit);
        }
        ok = new TButton(form);
        ok->SetName("OkButton");
        ok->SetParent(form);
        ok->SetBounds(10, 110, 75, 25);
        ok->SetDefault(true);
        ok->OnClick = [this](TObject*) { log.push_back("ok"); };
        cancel = new TButton(form);
        cancel->SetName("CancelButton");
        cancel->SetParent(form);
        cancel->SetBounds(100, 110, 75, 25);
        cancel->SetCancel(true);
        cancel->OnClick = [this](TObject*) { log.push_back("cancel"); };
        // The form is shown, activated and focused, and the messages are pumped before the log is
        // cleared, so each test sees only the events it causes.
        form->Show();
        ActivateForm(form);
        edits[0]->SetFocus();
        PumpMessages();
        log.clear();
    }

    void TearDown() override
    {
        // Several tests install filters that capture their locals by reference; clearing the
        // filter keeps later messages from calling into a finished test.
        Application->OnMessage = nullptr;
        // The form is null when a test has already deleted it.
        delete form;
        PumpMessages();
    }

    // Every sender passed here must be a TComponent, as the cast assumes.
    static std::string Name(TObject* sender) { return static_cast<TComponent*>(sender)->Name(); }

    // Records each message box shown (caption and text) and supplies answers for the next box or
    // modal form.
    TScriptedDialogs dialogs;
    TForm* form = nullptr;
    std::vector<TEdit*> edits;
    TButton* ok = nullptr;
    TButton* cancel = nullptr;
    std::vector<std::string> log;
};

// Deleting the form that holds the focus must leave the screen with neither an active form nor an
// active control.
TEST_F(FormBehaviour, FreeingTheFocusedFormLeavesTheScreenWithoutIt)
{
    ASSERT_TRUE(edits[0]->Focused());
    delete form;
    // Nulling the member keeps TearDown from deleting the form a second time.
    form = nullptr;
    PumpMessages();
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), nullptr);
}

TEST_F(FormBehaviour, AFocusedEditKeepsTheFocusWhenItsWindowIsRecreated)
{
    ASSERT_TRUE(edits[0]->Focused());
    const HWND before = edits[0]->Handle();
    // Changing the char case of an edit that has a window gives it a new window, as the handle
    // comparison checks.
    edits[0]->SetCharCase(ecUpperCase);
    EXPECT_NE(edits[0]->Handle(), before);
    EXPECT_TRUE(edits[0]->Focused());
    EXPECT_EQ(log, std::vector<std::string>{}) << "the same control keeps the focus: no exit, no enter";
}

// EnumChildWindows callback: adds one to the Integer that the LPARAM points at for each window
// visited, and returns TRUE to go on enumerating.
BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<Integer*>(count);
    return TRUE;
}

// The innermost edit asks for its handle while neither the form nor the panel has one yet, so its
// parents' windows have to be made along the way.
TEST_F(FormBehaviour, AChildAskedForItsWindowFirstGetsOneWindowWithItsParent)
{
    std::unique_ptr<TForm> other(CreateObject<TForm>(nullptr));
    auto* panel = new TPanel(other.get());
    panel->SetParent(other.get());
    auto* edit = new TEdit(other.get());
    edit->SetParent(panel);
    ASSERT_FALSE(other->HandleAllocated());
    const HWND window = edit->Handle();
    EXPECT_EQ(GetParent(window), panel->Handle());
    Integer edits = 0;
    // EnumChildWindows also visits deeper descendants, so a count of 1 means the panel holds
    // exactly the one edit window.
    EnumChildWindows(panel->Handle(), CountWindow, LPARAM(&edits));
    EXPECT_EQ(edits, 1) << "no window left over from a second making";
}

// Each move logs the old control's exit before the new one's enter, as the expected log shows pair
// by pair.
TEST_F(FormBehaviour, TabAndShiftTabFollowTabOrderWithExitBeforeEnter)
{
    ASSERT_EQ(GetFocus(), edits[0]->Handle());
    TypeKey(VK_TAB);
    EXPECT_TRUE(edits[1]->Focused());
    TypeKey(VK_TAB, {ssShift});
    EXPECT_TRUE(edits[0]->Focused());
    // With Edit3 given tab order 0 it comes just before Edit1, so Shift+Tab from Edit1 lands on
    // Edit3.
    edits[2]->SetTabOrder(0);
    TypeKey(VK_TAB, {ssShift});
    EXPECT_TRUE(edits[2]->Focused());
    EXPECT_EQ(form->ActiveControl(), edits[2]);
    EXPECT_EQ(log, (std::vector<std::string>{"exit Edit1", "enter Edit2", "exit Edit2", "enter Edit1",
                                             "exit Edit1", "enter Edit3"}));
}

// Edit2 has no tab stop and Edit3 is disabled, so Tab from Edit1 passes over both to the OK
// button.
TEST_F(FormBehaviour, TabSkipsControlsWithoutTabStopOrDisabled)
{
    edits[1]->SetTabStop(false);
    edits[2]->SetEnabled(false);
    TypeKey(VK_TAB);
    EXPECT_TRUE(ok->Focused());
}

TEST_F(FormBehaviour, ExitHandlerThatRaisesKeepsTheFocusAndShowsTheMessage)
{
    // This handler replaces the fixture's exit logger, so only its own line is logged, and the
    // refused move means Edit2 never logs an enter.
    edits[0]->OnExit = [this](TObject*) {
        log.push_back("exit refused");
        throw Exception("Value is required");
    };
    TypeKey(VK_TAB);
    EXPECT_TRUE(edits[0]->Focused());
    EXPECT_EQ(form->ActiveControl(), edits[0]);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    // The shown message carries a full stop that the exception's text lacks.
    EXPECT_EQ(dialogs.Shown[0].Text, "Value is required.");
    EXPECT_EQ(log, (std::vector<std::string>{"exit refused"}));

    // The form goes on working: once the handler accepts, Tab moves on.
    edits[0]->OnExit = nullptr;
    TypeKey(VK_TAB);
    EXPECT_TRUE(edits[1]->Focused());
}

TEST_F(FormBehaviour, ExitHandlerRaisingAbortKeepsTheFocusSilently)
{
    // Abort raises a silent exception: the move is refused just as with a raised message, but no
    // dialog is shown.
    edits[0]->OnExit = [](TObject*) { Abort(); };
    TypeKey(VK_TAB);
    EXPECT_TRUE(edits[0]->Focused());
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(FormBehaviour, ExitHandlerThatTakesTheFocusBackKeepsIt)
{
    edits[0]->OnExit = [this](TObject*) {
        log.push_back("exit Edit1");
        // The handler moves the focus back to Edit1 during its own exit; the test checks that
        // Edit2 never logs an enter.
        edits[0]->SetFocus();
    };
    TypeKey(VK_TAB);
    EXPECT_TRUE(edits[0]->Focused());
    EXPECT_EQ(form->ActiveControl(), edits[0]);
    EXPECT_EQ(std::count(log.begin(), log.end(), "enter Edit2"), 0);
}

TEST_F(FormBehaviour, TabSynthesisedInAnExitHandlerIsProcessedAfterItReturns)
{
    edits[0]->OnExit = [this](TObject*) {
        // keybd_event puts a second Tab into the input queue while the first move is still
        // running; it is handled only after the handler returns, so the focus ends two steps on,
        // at Edit3.
        keybd_event(VK_TAB, 0, 0, 0);
        keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
        log.push_back("exit Edit1 queued tab");
    };
    TypeKey(VK_TAB);
    // Pumping is what lets the queued Tab arrive.
    PumpMessages();
    EXPECT_TRUE(edits[2]->Focused());
    EXPECT_EQ(log, (std::vector<std::string>{"exit Edit1 queued tab", "enter Edit2", "exit Edit2", "enter Edit3"}));
}

TEST_F(FormBehaviour, EnterPressesTheDefaultButtonAndEscapeTheCancelButton)
{
    // With the focus in an edit, Enter clicks the default button and Escape the cancel button, and
    // neither takes the focus.
    TypeKey(VK_RETURN);
    TypeKey(VK_ESCAPE);
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_TRUE(edits[0]->Focused());
}

TEST_F(FormBehaviour, EnterOnAFocusedButtonPressesThatButton)
{
    // A button that has the focus takes Enter itself, so the default button does not fire and only
    // "cancel" is logged.
    cancel->SetFocus();
    PumpMessages();
    log.clear();
    TypeKey(VK_RETURN);
    EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
}

TEST_F(FormBehaviour, TypedTextReachesTheFocusedEditAndMarksItModified)
{
    std::string changes;
    edits[0]->OnChange = [&](TObject*) { changes += "c"; };
    // OnChange fires once per typed character: three characters give "ccc".
    TypeText("ab1");
    EXPECT_EQ(edits[0]->Text(), "ab1");
    EXPECT_TRUE(edits[0]->Modified());
    EXPECT_EQ(changes, "ccc");
    edits[0]->SetText("set");
    // Setting the text from code clears Modified.
    EXPECT_FALSE(edits[0]->Modified());
}

TEST_F(FormBehaviour, EditSelectionAndLimits)
{
    edits[0]->SetText("hello world");
    // In "hello world", starting at 6 and taking 5 selects "world".
    edits[0]->SetSelStart(6);
    edits[0]->SetSelLength(5);
    EXPECT_EQ(edits[0]->SelText(), "world");
    edits[0]->SetSelText("there");
    EXPECT_EQ(edits[0]->Text(), "hello there");
    // Once MaxLength is 3, typed characters after the third are dropped: "abcdef" leaves "abc".
    edits[0]->SetMaxLength(3);
    edits[0]->SetText("");
    TypeText("abcdef");
    EXPECT_EQ(edits[0]->Text(), "abc");
    // The char case is set before typing, so the typed "xy" is stored as "XY".
    edits[1]->SetCharCase(ecUpperCase);
    edits[1]->SetFocus();
    PumpMessages();
    TypeText("xy");
    EXPECT_EQ(edits[1]->Text(), "XY");
}

// Entering by Tab selects a single-line edit's whole text; a memo keeps its caret.
TEST_F(FormBehaviour, TabbingInSelectsAllOfAnEditButNotOfAMemo)
{
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(180, 10, 150, 80);
    memo->SetText("first line\r\nsecond");
    edits[0]->SetText("hello");
    // Each case pairs a control with its expected selection length after tabbing in: 5 for the
    // edit, its whole "hello"; 0 for the memo, which keeps its caret.
    struct Case {
        TCustomEdit* control;
        Integer expectedSelLength;
    };
    for (const Case& c : {Case{edits[0], 5}, Case{memo, 0}}) {
        c.control->SetFocus();
        PumpMessages();
        // The caret is put at 3 before leaving; when a selection is expected it starts at 0,
        // otherwise the caret is still at 3.
        c.control->SetSelStart(3);
        TypeKey(VK_TAB, {ssShift});  // out and back in
        TypeKey(VK_TAB);
        PumpMessages();
        ASSERT_EQ(form->ActiveControl(), c.control);
        EXPECT_EQ(c.control->SelStart(), c.expectedSelLength ? 0 : 3) << c.control->ClassName();
        EXPECT_EQ(c.control->SelLength(), c.expectedSelLength) << c.control->ClassName();
    }
}

TEST_F(FormBehaviour, ExceptionInAClickHandlerIsShownAndTheProgramGoesOn)
{
    int clicks = 0;
    // The first click raises a conversion error that is shown, the second raises Abort silently,
    // and the third returns normally, so there are three clicks but one dialog.
    ok->OnClick = [&](TObject*) {
        ++clicks;
        if (clicks == 1) throw EConvertError("'x' is not a valid integer value");
        if (clicks == 2) Abort();
    };
    ClickControl(ok);
    ClickControl(ok);
    ClickControl(ok);
    EXPECT_EQ(clicks, 3);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "'x' is not a valid integer value.");
}

TEST_F(FormBehaviour, MenuItemsClickByCommandAndByShortCut)
{
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&File");
    auto* print = new TMenuItem(form);
    print->SetCaption("&Print");
    print->SetShortCut(ShortCut('P', {ssCtrl}));
    print->OnClick = [this](TObject*) { log.push_back("print"); };
    file->Add(print);
    menu->Items()->Add(file);
    form->SetMenu(menu);
    EXPECT_NE(GetMenu(form->Handle()), nullptr);

    // Posting WM_COMMAND with the item's command number clicks the item just as choosing it would;
    // then Ctrl+P clicks it again through its shortcut.
    PostMessageA(form->Handle(), WM_COMMAND, print->Command(), 0);
    PumpMessages();
    TypeKey('P', {ssCtrl});
    EXPECT_EQ(log, (std::vector<std::string>{"print", "print"}));
    // The shortcut key is taken by the menu, so nothing is typed into the focused edit.
    EXPECT_EQ(edits[0]->Text(), "");

    // A menu that owns its item's shortcut takes the key itself.
    file->SetShortCut(ShortCut('P', {ssCtrl}));
    file->OnClick = [this](TObject*) { log.push_back("file"); };
    TypeKey('P', {ssCtrl});
    // With the parent holding the same shortcut, the third press logs "file" and not "print".
    EXPECT_EQ(log, (std::vector<std::string>{"print", "print", "file"}));
}

TEST_F(FormBehaviour, MenuRadioItemsOfAGroupExcludeEachOther)
{
    TMenuItem parent(nullptr);
    std::vector<TMenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new TMenuItem(nullptr);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        parent.Add(item);
        items.push_back(item);
    }
    // All three are radio items in group 1, so checking the third unchecks the first.
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[2]->Checked());
}

// A modal dialog with its own edit and OK button: the application's filter sees its keys and can eat them.
TEST_F(FormBehaviour, MessageFilterSeesKeysTypedIntoAModalDialogAndCanEatThem)
{
    // The dialog is its own top-level form with no owner, freed by the unique_ptr when the test
    // ends.
    std::unique_ptr<TForm> dialog(CreateObject<TForm>(nullptr));
    dialog->SetBounds(80, 80, 240, 140);
    auto* edit = new TEdit(dialog.get());
    edit->SetParent(dialog.get());
    edit->SetBounds(10, 10, 120, 22);
    auto* okButton = new TButton(dialog.get());
    okButton->SetParent(dialog.get());
    okButton->SetBounds(10, 50, 75, 25);
    okButton->SetDefault(true);
    okButton->SetModalResult(mrOk);

    std::string seen;
    Application->OnMessage = [&](TMsg& msg, bool& handled) {
        // The filter sees WM_KEYDOWN messages, whose wParam is the virtual-key code: letter keys
        // arrive in capitals, so typing "axb" notes "AXB", and Enter notes a carriage return.
        if (msg.message != WM_KEYDOWN) return;
        if (msg.hwnd == edit->Handle()) seen += char(msg.wParam);
        // Marking X handled keeps it from the edit, which ends up with "ab".
        if (msg.wParam == 'X') handled = true;
    };
    // The scripted answer types into the dialog; Enter then clicks its default button, whose modal
    // result mrOk ends ShowModal.
    dialogs.AnswerNextModalForm([](TCustomForm*) {
        TypeText("axb");
        TypeKey(VK_RETURN);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(seen, "AXB\r");
    EXPECT_FALSE(dialog->Visible());
}

TEST_F(FormBehaviour, EscapeInAModalDialogWithACancelButtonEndsItWithCancel)
{
    std::unique_ptr<TForm> dialog(CreateObject<TForm>(nullptr));
    auto* cancelButton = new TButton(dialog.get());
    cancelButton->SetParent(dialog.get());
    cancelButton->SetCancel(true);
    cancelButton->SetModalResult(mrCancel);
    bool closed = false;
    dialog->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    // Escape clicks the cancel button, so ShowModal returns mrCancel and OnClose runs on the way
    // out.
    dialogs.AnswerNextModalForm([](TCustomForm*) { TypeKey(VK_ESCAPE); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(closed);
}

// A close handler that raises: the message is shown and the dialog stays open as the user left it; the next try
// closes it.
TEST_F(FormBehaviour, AModalDialogWhoseCloseRaisesShowsTheErrorAndStaysOpen)
{
    std::unique_ptr<TForm> dialog(CreateObject<TForm>(nullptr));
    dialog->SetBounds(80, 80, 240, 140);
    auto* edit = new TEdit(dialog.get());
    edit->SetParent(dialog.get());
    edit->SetBounds(10, 10, 120, 22);
    auto* okButton = new TButton(dialog.get());
    okButton->SetParent(dialog.get());
    okButton->SetBounds(10, 50, 75, 25);
    okButton->SetDefault(true);
    okButton->SetModalResult(mrOk);
    Integer closes = 0;
    // Only the first close raises; the second returns normally and lets the dialog close.
    dialog->OnClose = [&](TObject*, TCloseAction&) {
        if (++closes == 1) throw EConvertError("'ab' is not a valid integer value");
    };
    bool openAfterTheError = false;
    std::string textAfterTheError;
    auto* secondTry = new TTimer(dialog.get());
    // The timer starts disabled and is enabled only after the first Enter has been typed, so its
    // check runs after the refused close.
    secondTry->SetEnabled(false);
    secondTry->SetInterval(50);
    secondTry->OnTimer = [&](TObject*) {
        // Disabling itself first makes the timer fire just once.
        secondTry->SetEnabled(false);
        // Open means visible and enabled, the modal result reset to mrNone, and the main form
        // still disabled as the modal dialog keeps it.
        openAfterTheError = IsWindowVisible(dialog->Handle()) && IsWindowEnabled(dialog->Handle()) &&
                            dialog->ModalResult() == mrNone && !IsWindowEnabled(form->Handle());
        textAfterTheError = edit->Text();
        // The second Enter raises no error, so closes reaches 2 and ShowModal returns mrOk.
        TypeKey(VK_RETURN);
    };
    dialogs.AnswerNextModalForm([&](TCustomForm*) {
        edit->SetFocus();
        TypeText("ab");
        TypeKey(VK_RETURN);
        secondTry->SetEnabled(true);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(closes, 2);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "'ab' is not a valid integer value.");
    EXPECT_TRUE(openAfterTheError);
    EXPECT_EQ(textAfterTheError, "ab");
    EXPECT_FALSE(dialog->Visible());
    // Once the dialog is gone, the main form is enabled again.
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

TEST_F(FormBehaviour, InputQueryFormTakesTheTypedValueAndMessageDlgGoesThroughTheService)
{
    std::string value = "old";
    dialogs.AnswerNextModalForm([](TCustomForm*) {
        TypeText("new");
        TypeKey(VK_RETURN);
    });
    // The real service builds its own input form; the scripted answer types "new" into it and
    // presses Enter, which replaces value.
    TDialogService real;
    EXPECT_TRUE(real.InputQuery("Case", "Suffix:", value));
    EXPECT_EQ(value, "new");

    // MessageDlg goes through the scripted dialogs: the box is answered with mrNo and recorded
    // with the caption "Confirm" for an mtConfirmation box.
    dialogs.AnswerNextBox(mrNo);
    EXPECT_EQ(MessageDlg("Delete all notes?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Caption, "Confirm");
    EXPECT_EQ(dialogs.Shown[0].Text, "Delete all notes?");
}

// Notes each CM_CANCELMODE it hears with the name of the control that sent it ("none" for no sender).
template <class Base>
class TCancelModeListener : public Base {
public:
    TCancelModeListener(TComponent* owner, std::vector<std::string>& log) : Base(owner), log_(log) {}
    void WndProc(TMessage& message) override
    {
        // LParam carries the control that sent the cancel mode, or zero when none did.
        if (message.Msg == CM_CANCELMODE) {
            auto* sender = reinterpret_cast<TControl*>(message.LParam);
            log_.push_back(this->Name() + " cancel " + (sender ? sender->Name() : std::string("none")));
        }
        // The base window procedure still handles every message after it is logged.
        Base::WndProc(message);
    }

private:
    // A reference to the test's log, which has to outlive the control.
    std::vector<std::string>& log_;
};

TEST_F(FormBehaviour, CancelModeReachesTheActiveAndTheCapturingControlBeforeTheClick)
{
    // The listener edit takes the focus, so it is the active control that cancel modes are sent
    // to.
    auto* active = new TCancelModeListener<TEdit>(form, log);
    active->SetName("Active");
    active->SetParent(form);
    active->SetBounds(200, 10, 100, 22);
    auto* label = new TLabel(form);
    label->SetName("Caption");
    label->SetParent(form);
    label->SetAutoSize(false);
    label->SetBounds(200, 40, 100, 20);
    auto* grip = new TCancelModeListener<TGraphicControl>(form, log);
    grip->SetName("Grip");
    grip->SetParent(form);
    grip->SetBounds(200, 70, 40, 20);
    const auto noteDown = [this](TObject* s, TMouseButton, TShiftState, Integer, Integer) {
        log.push_back("down " + Name(s));
    };
    edits[1]->OnMouseDown = noteDown;
    label->OnMouseDown = noteDown;
    active->SetFocus();
    PumpMessages();
    log.clear();

    // A label cannot take the focus: clicking it sends a cancel mode naming the label to the
    // active control, which keeps the focus.
    ClickControl(label);
    EXPECT_TRUE(active->Focused());
    // Clicking Edit2 also cancels first, then logs the mouse down, then moves the focus.
    ClickControl(edits[1]);
    EXPECT_EQ(log, (std::vector<std::string>{"Active cancel Caption", "down Caption", "Active cancel Edit2",
                                             "down Edit2", "enter Edit2"}));

    active->SetFocus();
    PumpMessages();
    log.clear();
    PostMessageA(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(210, 80));  // the grip takes the mouse
    PumpMessages();
    // WM_CANCELMODE sent to the form reaches both the active control and the grip that holds the
    // mouse, neither with a sender.
    SendMessageA(form->Handle(), WM_CANCELMODE, 0, 0);
    PostMessageA(form->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(210, 80));
    PumpMessages();
    // The press on the grip first sends the active control a cancel mode naming Grip, before the
    // explicit cancel reaches both.
    EXPECT_EQ(log, (std::vector<std::string>{"Active cancel Grip", "Active cancel none", "Grip cancel none"}));

    log.clear();
    std::unique_ptr<TForm> other(CreateObject<TForm>(nullptr));
    other->SetBounds(420, 40, 200, 120);
    other->Show();
    ActivateForm(other.get());
    EXPECT_EQ(log, std::vector<std::string>{"Active cancel none"});  // the form was deactivated
}

// Timer callback that ends whatever menu the thread is tracking.
void CALLBACK EndOpenMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

// Ends a popup menu left open when a test's keys did not reach it, so that the test fails instead of hanging.
class TMenuWatchdog {
public:
    // A thread timer with no window, firing after 5000 ms; its returned id is what the destructor
    // passes to KillTimer.
    TMenuWatchdog() : timer_(SetTimer(nullptr, 0, 5000, EndOpenMenu)) {}
    ~TMenuWatchdog() { KillTimer(nullptr, timer_); }

private:
    UINT_PTR timer_;
};

// Fault mended: an Alt combination that a control's handler or the application's filter took never reached the
// system's default handling, so Alt's release (before or after the key's) made the menu bar active, where the next
// keys went.
TEST_F(FormBehaviour, AnAltCombinationTakenByAHandlerLeavesTheMenuBarInactive)
{
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&File");
    auto* print = new TMenuItem(form);
    print->SetCaption("&Print");
    file->Add(print);
    menu->Items()->Add(file);
    form->SetMenu(menu);
    edits[0]->OnKeyDown = [this](TObject*, Word& key, TShiftState shift) {
        if (key != VK_DOWN || !shift.Contains(ssAlt)) return;
        log.push_back("alt down");
        // Setting key to 0 is how the handler takes Alt+Down.
        key = 0;
    };
    Application->OnMessage = [this](TMsg& msg, bool& handled) {
        // With Alt held the key arrives as WM_SYSKEYDOWN, which is what the filter takes for
        // Alt+S.
        if (msg.message != WM_SYSKEYDOWN || msg.wParam != 'S') return;
        log.push_back("alt s");
        handled = true;
    };
    // This baseline shows that the check does detect an active menu bar, so the false results
    // below mean something.
    ASSERT_TRUE(MenuActivatedWhile([] { TypeKey(VK_MENU); })) << "a lone Alt makes the menu bar active";
    // Four runs: each key, with Alt released after it or before it.
    for (const bool altUpFirst : {false, true}) {
        for (const Word key : {Word(VK_DOWN), Word('S')}) {
            SCOPED_TRACE(std::to_string(key) + (altUpFirst ? " Alt up first" : " key up first"));
            log.clear();
            edits[0]->SetFocus();
            EXPECT_FALSE(MenuActivatedWhile([&] {
                if (altUpFirst)
                    TypeKeyReleasingModifiersFirst(key, {ssAlt});
                else
                    TypeKey(key, {ssAlt});
            }));
            // Each combination reaches exactly its own handler, once.
            EXPECT_EQ(log, std::vector<std::string>{key == VK_DOWN ? "alt down" : "alt s"});
        }
    }
}

TEST_F(FormBehaviour, PopupMenuItemIsChosenByKeysAndEscapeChoosesNone)
{
    auto* popup = new TPopupMenu(form);
    popup->OnPopup = [this](TObject*) { log.push_back("popup"); };
    for (const char* caption : {"&First", "&Second"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        item->OnClick = [this, item](TObject*) { log.push_back(StripHotkey(item->Caption())); };
        popup->Items()->Add(item);
    }
    const struct {
        std::vector<Word> Keys;
        std::vector<std::string> Log;
    } cases[] = {{{VK_DOWN, VK_RETURN}, {"popup", "First"}},
                 {{VK_DOWN, VK_DOWN, VK_RETURN}, {"popup", "Second"}},
                 {{VK_ESCAPE}, {"popup"}}};
    for (const auto& c : cases) {
        log.clear();
        // The keys are posted before Popup and wait in the queue until the menu's own loop reads
        // them; the watchdog ends the menu after 5 seconds if they never arrive.
        for (Word key : c.Keys) PostKeyDown(form->Handle(), key);
        TMenuWatchdog watchdog;
        popup->Popup(form->Left() + 20, form->Top() + 20);
        // Popup returns only after the menu has closed, so the log is complete at this point.
        EXPECT_EQ(log, c.Log);
        PumpMessages();
    }
}

// The timer callback hands the measured rectangle to the test through this global; it is reset
// before each popup.
RECT openMenuRect{};

// EnumThreadWindows callback: skips windows of another class or not visible, stores the first
// match through found and returns FALSE to stop.
BOOL CALLBACK FindOpenMenu(HWND window, LPARAM found)
{
    // Class names longer than the 16-character buffer are cut short and so never match.
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "#32768" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Notes where the open popup menu of this thread stands, then closes it.
void CALLBACK MeasureOpenMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Killing the timer first makes the callback run once.
    KillTimer(nullptr, timer);
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindOpenMenu, reinterpret_cast<LPARAM>(&menu));
    if (menu) GetWindowRect(menu, &openMenuRect);
    EndMenu();
}

TEST_F(FormBehaviour, PopupMenuStandsAtThePointAsItsAlignmentSays)
{
    auto* popup = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("A rather long caption");
    popup->Items()->Add(item);
    const Integer x = 400, y = 300;
    for (TPopupAlignment alignment : {paLeft, paRight, paCenter}) {
        popup->SetAlignment(alignment);
        openMenuRect = RECT{};
        // The timer fires inside the menu's loop after 100 ms, measures the open menu and ends it,
        // which lets Popup return.
        SetTimer(nullptr, 0, 100, MeasureOpenMenu);
        popup->Popup(x, y);
        const RECT r = openMenuRect;
        ASSERT_GT(r.right - r.left, 20) << alignment;
        // Indexed by the alignment, so paLeft, paRight and paCenter are taken as 0, 1 and 2; for a
        // menu 200 wide at x 400 the expected lefts are 400, 200 and 300, and the tolerance of 1
        // covers the halving.
        const Integer expectedLeft[] = {x, x - (r.right - r.left), x - (r.right - r.left) / 2};
        EXPECT_NEAR(r.left, expectedLeft[alignment], 1) << alignment;
        EXPECT_EQ(r.top, y) << alignment;
    }
}

// The owner-drawn items of a popup menu are measured and drawn through their events, whether the menu is tracked by
// Popup or with the form as the owner window (the form finds the item by its command); plain items are not asked.
TEST_F(FormBehaviour, OwnerDrawnMenuItemsAreMeasuredAndDrawnByTheirEvents)
{
    auto* popup = new TPopupMenu(form);
    std::vector<TMenuItem*> items;
    std::vector<RECT> drawn;
    for (const char* caption : {"Red", "Blue", "Plain"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        // Red and Blue are owner drawn; Plain is not, so its events never run and only Red and
        // Blue are logged.
        item->SetOwnerDraw(std::string(caption) != "Plain");
        item->OnMeasureItem = [](TObject*, TCanvas* canvas, Integer& width, Integer& height) {
            ASSERT_TRUE(canvas->HandleAllocated());
            // Each owner-drawn item is measured to 150 by 30, so two of them make the menu at
            // least 150 wide and 60 tall.
            width = 150;
            height = 30;
        };
        item->OnDrawItem = [&drawn, item, this](TObject* sender, TCanvas* canvas, const TRect& rect, bool) {
            EXPECT_EQ(sender, item);
            canvas->Brush()->SetColor(clRed);
            canvas->FillRect(rect);
            drawn.push_back(rect);
            log.push_back(StripHotkey(item->Caption()));
        };
        item->OnClick = [this, item](TObject*) { log.push_back("click " + item->Caption()); };
        popup->Items()->Add(item);
        items.push_back(item);
    }
    // Two ways of opening the same menu: through Popup, and through TrackPopupMenu with the form
    // as owner window, returning the chosen command for DispatchCommand.
    const std::function<void()> tracks[] = {
        [&] { popup->Popup(200, 150); },
        [&] {
            const UINT command = TrackPopupMenu(popup->Handle(), TPM_LEFTALIGN | TPM_RETURNCMD, 200, 150, 0,
                                                form->Handle(), nullptr);
            if (command) popup->DispatchCommand(Word(command));
        },
    };
    for (const auto& track : tracks) {
        log.clear();
        drawn.clear();
        openMenuRect = RECT{};
        // After 150 ms the timer measures the menu and ends it; the watchdog is the backstop if it
        // does not.
        SetTimer(nullptr, 0, 150, MeasureOpenMenu);
        TMenuWatchdog watchdog;
        track();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].bottom - drawn[0].top, 30);
        // The second drawn item starts right where the first ends.
        EXPECT_EQ(drawn[1].top, drawn[0].bottom);
        EXPECT_GE(openMenuRect.right - openMenuRect.left, 150);
        EXPECT_GE(openMenuRect.bottom - openMenuRect.top, 60);
        EXPECT_EQ(log, (std::vector<std::string>{"Red", "Blue"}));
    }
    // A key picks the drawn item as it picks a plain one.
    log.clear();
    // Two Downs move to Blue, the second owner-drawn item, and Enter clicks it.
    PostKeyDown(form->Handle(), VK_DOWN);
    PostKeyDown(form->Handle(), VK_DOWN);
    PostKeyDown(form->Handle(), VK_RETURN);
    TMenuWatchdog watchdog;
    popup->Popup(200, 150);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "click Blue");
}

TEST_F(FormBehaviour, RightClickOrMenuKeyPopsUpTheControlsMenuWithItAsPopupComponent)
{
    auto* popup = new TPopupMenu(form);
    popup->OnPopup = [this](TObject*) { log.push_back("popup"); };
    auto* item = new TMenuItem(form);
    item->SetCaption("&Copy");
    item->OnClick = [this](TObject*) { log.push_back("copy"); };
    popup->Items()->Add(item);
    edits[1]->SetPopupMenu(popup);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetAutoSize(false);
    label->SetBounds(200, 80, 100, 20);
    label->SetPopupMenu(popup);
    // Posts a right button press and release at client coordinates of the given window.
    const auto rightClick = [](HWND window, Integer x, Integer y) {
        PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        PostMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    };
    const struct {
        const char* Name;
        std::function<void()> Trigger;
        TControl* Component;
    } cases[] = {
        {"right click", [&] { rightClick(edits[1]->Handle(), 5, 5); }, edits[1]},
        {"menu key", [&] { PostMessageA(edits[1]->Handle(), WM_CONTEXTMENU, WPARAM(edits[1]->Handle()), -1); },
         edits[1]},
        {"right click on a label", [&] { rightClick(form->Handle(), 210, 90); }, label},
    };
    for (const auto& c : cases) {
        log.clear();
        // Cleared before each case, so the check shows which control this case made the popup
        // component.
        popup->SetPopupComponent(nullptr);
        TMenuWatchdog watchdog;
        c.Trigger();
        // Down and Enter are queued to pick Copy once the menu is open.
        PostKeyDown(form->Handle(), VK_DOWN);
        PostKeyDown(form->Handle(), VK_RETURN);
        PumpMessages();
        EXPECT_EQ(log, (std::vector<std::string>{"popup", "copy"})) << c.Name;
        EXPECT_EQ(popup->PopupComponent(), c.Component) << c.Name;
    }

    // Without AutoPopup nothing pops up (a panel: an edit would show the system's own edit menu).
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(200, 10, 100, 60);
    panel->SetPopupMenu(popup);
    popup->SetAutoPopup(false);
    log.clear();
    rightClick(panel->Handle(), 5, 5);
    PostKeyDown(form->Handle(), VK_ESCAPE);  // with no menu open it presses the cancel button
    PumpMessages();
    // Only the Escape's click of the cancel button is logged: no popup event and no copy.
    EXPECT_EQ(log, std::vector<std::string>{"cancel"});
}

}  // namespace

