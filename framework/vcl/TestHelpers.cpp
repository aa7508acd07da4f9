/*
 * Drives GUI tests through the application's own message loop and the real Windows input queue.
 * Keys go out with keybd_event, and the thread is pumped until its key state shows that every
 * press and release has been taken. Mouse gestures are built as lists of steps that a 10 ms thread
 * timer sends one per tick from a shared queue, so a modal loop started by one step still receives
 * the rest. TScriptedDialogs replaces the dialog service while it lives, answering boxes and
 * queries from queues and running modal-form scripts from timers keyed by id. TWindowImage copies
 * a window's pixels from the screen, and SaveWindowToPng writes them as a PNG of stored deflate
 * blocks.
 */
#include "vcl/TestHelpers.h"
#include "vcl/TestKeyChords.h"
#include "vcl/TestMouseInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <map>

// ---- pumping and input

void PumpMessages()
{
    Application->ProcessMessages();
}

namespace {

void PressModifiers(TShiftState shift, bool down)
{
    const DWORD flags = down ? 0 : KEYEVENTF_KEYUP;
    // Modifiers go down and come up in the same Shift, Ctrl, Alt order; the release order is not
    // reversed.
    if (shift.Contains(ssShift)) keybd_event(VK_SHIFT, 0, flags, 0);
    if (shift.Contains(ssCtrl)) keybd_event(VK_CONTROL, 0, flags, 0);
    if (shift.Contains(ssAlt)) keybd_event(VK_MENU, 0, flags, 0);
}

// The keys a press with the modifiers sends.
std::vector<BYTE> KeysOf(Word key, TShiftState shift)
{
    std::vector<BYTE> keys;
    if (shift.Contains(ssShift)) keys.push_back(VK_SHIFT);
    if (shift.Contains(ssCtrl)) keys.push_back(VK_CONTROL);
    if (shift.Contains(ssAlt)) keys.push_back(VK_MENU);
    keys.push_back(BYTE(key));
    return keys;
}

// Snapshots GetKeyState for each key, in the same order as keys, so PressedAndReleased can compare
// index by index.
std::vector<SHORT> KeyStates(const std::vector<BYTE>& keys)
{
    std::vector<SHORT> states;
    for (BYTE key : keys) states.push_back(GetKeyState(key));
    return states;
}

// The thread's own key state changes as its queue hands out the key messages: a key's toggle bit flips with its
// press, its down bit clears with its release. So this holds once the thread has taken every press and release,
// also when a handler pressed one of the keys again (its toggle bit flipped back) and the queue holds no key.
bool PressedAndReleased(const std::vector<BYTE>& keys, const std::vector<SHORT>& before)
{
    const std::vector<SHORT> now = KeyStates(keys);
    // The high word of GetQueueStatus reports key messages still waiting in this thread's queue.
    const bool keysWaiting = HIWORD(GetQueueStatus(QS_KEY)) != 0;
    // A key fails while its down bit (0x8000) is set, or while its toggle bit still matches the
    // snapshot and key messages remain queued. Example: Shift's toggle reads 0 before; once its
    // press and release are taken it reads 1 with the down bit clear, so it passes even if the
    // queue is busy.
    for (size_t i = 0; i < keys.size(); ++i)
        if ((!((now[i] ^ before[i]) & 1) && keysWaiting) || (now[i] & 0x8000)) return false;
    return true;
}

}  // namespace

namespace {

// The snapshot is taken before anything is sent, so the comparison sees only this chord's toggles.
// With modifiersUpFirst the order is modifiers down, key down, modifiers up, key up; otherwise the
// key is released before the modifiers.
void TypeChord(Word key, TShiftState shift, bool modifiersUpFirst)
{
    const std::vector<BYTE> keys = KeysOf(key, shift);
    const std::vector<SHORT> before = KeyStates(keys);
    PressModifiers(shift, true);
    keybd_event(BYTE(key), 0, 0, 0);
    if (modifiersUpFirst) PressModifiers(shift, false);
    keybd_event(BYTE(key), 0, KEYEVENTF_KEYUP, 0);
    if (!modifiersUpFirst) PressModifiers(shift, false);
    // Waits, up to PumpUntil's default timeout, until the thread has taken every message of the
    // chord, then drains whatever the handlers posted in turn.
    PumpUntil([&] { return PressedAndReleased(keys, before); });
    PumpMessages();
}

}  // namespace

void TypeKey(Word key, TShiftState shift)
{
    TypeChord(key, shift, false);
}

void TypeKeyReleasingModifiersFirst(Word key, TShiftState shift)
{
    TypeChord(key, shift, true);
}

namespace {

// Shared between MenuActivatedWhile and the timer callback; reset at each call.
bool menuSeen = false;

// Notes a menu's loop that this thread runs, and ends it.
void CALLBACK NoteAndEndMenu(HWND, UINT, UINT_PTR, DWORD)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // The timer is dispatched by whatever loop runs on this thread, including a menu's own modal
    // loop, so this check sees menu mode while that loop is live; ending the menu lets typing()
    // return.
    if (!GetGUIThreadInfo(GetCurrentThreadId(), &info) || !(info.flags & GUI_INMENUMODE)) return;
    menuSeen = true;
    EndMenu();
}

}  // namespace

bool MenuActivatedWhile(const std::function<void()>& typing)
{
    menuSeen = false;
    // A thread timer with no window, ticking every 100 ms; its ticks are what detect the menu.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, NoteAndEndMenu);
    typing();
    // Keeps pumping after typing, so a menu entered late still gets ticks before the timer is
    // killed.
    PumpFor(300);
    KillTimer(nullptr, timer);
    return menuSeen;
}

void TypeText(const std::string& text)
{
    for (char c : text) {
        // VkKeyScanA gives the virtual key in the low byte and the shift state in the high byte.
        // -1 means no key types the character, and it is skipped. Only the Shift bit (0x100) is
        // read.
        const SHORT scan = VkKeyScanA(c);
        if (scan == -1) continue;
        TShiftState shift;
        if (scan & 0x100) shift.Include(ssShift);
        TypeKey(Word(scan & 0xFF), shift);
    }
}

void ClickControl(TControl* control)
{
    HWND window;
    // Example: a graphic control at Left 10, Top 20, 40 by 10, is clicked at (30, 25) in its
    // parent's client coordinates; a windowed control of that size gets (20, 5) in its own.
    Integer x = control->Width() / 2, y = control->Height() / 2;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        window = windowed->Handle();
    } else {
        window = control->Parent()->Handle();
        x += control->Left();
        y += control->Top();
    }
    // Both messages are posted, not sent, so PumpMessages handles them in order.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PumpMessages();
}

namespace {

using TInputStep = std::function<void()>;

// A mouse event at a screen point.
TInputStep MouseEvent(DWORD flags, TPoint screen)
{
    // Flags and point are captured by value: the input is built when the step runs, but its target
    // was fixed when the step list was made.
    return [flags, screen] {
        INPUT input = AbsoluteMouseInput(flags, screen);
        SendInput(1, &input, sizeof input);
    };
}

TInputStep ModifierKeys(TShiftState shift, bool down)
{
    return [shift, down] { PressModifiers(shift, down); };
}

DWORD ButtonFlags(TMouseButton button, bool down)
{
    // Any button other than right or middle maps to the left one.
    switch (button) {
    case mbRight: return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    case mbMiddle: return down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
    default: return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
}

// The moves from one screen point to another, in steps.
void AddMoves(std::vector<TInputStep>& steps, TPoint from, TPoint to, Integer count)
{
    // Emits exactly count moves, the last landing on `to`, with integer division spreading them.
    // Example: (0,0) to (10,5) with count 4 gives (2,1), (5,2), (7,3), (10,5). A count of 0 or
    // less adds none.
    for (Integer step = 1; step <= count; ++step)
        steps.push_back(MouseEvent(0, Point(from.x + (to.x - from.x) * step / count,
                                            from.y + (to.y - from.y) * step / count)));
}

std::deque<TInputStep>& PendingSteps()
{
    // One queue shared by SendSteps and SendNextStep.
    static std::deque<TInputStep> steps;
    return steps;
}

// The timer ends itself with the last step: a modal loop that a step starts may outlive the caller's wait, which
// then cannot kill it.
void CALLBACK SendNextStep(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (PendingSteps().empty()) {
        KillTimer(nullptr, timer);
        return;
    }
    // The step is moved out and popped before it runs: a step that starts a modal loop gets later
    // ticks dispatched inside that loop, and each re-entry must find the next step at the front.
    TInputStep step = std::move(PendingSteps().front());
    PendingSteps().pop_front();
    step();
}

// Sends one step per tick of a thread timer. A timer ticks only when nothing else waits in the queue, so each step
// is handled before the next is sent, also by a modal loop that a step starts (a form sized by its border).
void SendSteps(const std::vector<TInputStep>& steps)
{
    // Appends to whatever is still queued; the 10 ms timer then drains the queue one step per
    // tick.
    PendingSteps().insert(PendingSteps().end(), steps.begin(), steps.end());
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, SendNextStep);
    // Steps left unsent (a button left down, say) change what the test sees next: the run's output says so.
    if (!PumpUntil([] { return PendingSteps().empty(); }, 10000))
        std::fprintf(stderr, "input: %zu of %zu steps not sent within 10 s\n", PendingSteps().size(), steps.size());
    // Kills the timer when the wait timed out; when the callback already ended it, this call just
    // fails. Clearing drops unsent steps so they cannot fire during a later call.
    KillTimer(nullptr, timer);
    PendingSteps().clear();
    PumpMessages();
}

}  // namespace

void MousePress(TControl* control, TPoint at, TMouseButton button, TShiftState shift)
{
    // Only the press: modifiers and button stay down until MouseRelease sends the release and
    // lifts the modifiers.
    SendSteps({ModifierKeys(shift, true), MouseEvent(ButtonFlags(button, true), control->ClientToScreen(at))});
}

void MouseMoveTo(TControl* control, TPoint at, Integer steps)
{
    // Starts from the real cursor position, wherever an earlier gesture left it; with the default
    // of one step it jumps straight to the target.
    POINT from;
    GetCursorPos(&from);
    std::vector<TInputStep> moves;
    AddMoves(moves, from, control->ClientToScreen(at), steps);
    SendSteps(moves);
}

void MouseRelease(TControl* control, TPoint at, TMouseButton button, TShiftState shift)
{
    // The reverse of MousePress: button up first, then the modifiers.
    SendSteps({MouseEvent(ButtonFlags(button, false), control->ClientToScreen(at)), ModifierKeys(shift, false)});
}

void MouseClick(TControl* control, TPoint at, TMouseButton button, TShiftState shift)
{
    const TPoint screen = control->ClientToScreen(at);
    // Four steps, each on its own tick, with the modifiers wrapping the press and release at one
    // screen point.
    SendSteps({ModifierKeys(shift, true), MouseEvent(ButtonFlags(button, true), screen),
               MouseEvent(ButtonFlags(button, false), screen), ModifierKeys(shift, false)});
}

void MouseClickWindow(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // GetWindowRect includes the frame, so this is the centre of the whole window, not of its
    // client area.
    MouseClickScreen(Point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
}

void MouseClickScreen(TPoint at)
{
    // Sent directly, not through SendSteps: nothing here pumps this thread, and the 50 ms sleeps
    // give the target window's thread time between the point-only event, the press and the
    // release.
    for (DWORD flags : {DWORD(0), DWORD(MOUSEEVENTF_LEFTDOWN), DWORD(MOUSEEVENTF_LEFTUP)}) {
        MouseEvent(flags, at)();
        Sleep(50);
    }
}

void MouseDoubleClick(TControl* control, TPoint at, TShiftState shift)
{
    const TPoint screen = control->ClientToScreen(at);
    // Two press-release pairs at one point, sent on successive ticks so each is handled before the
    // next.
    SendSteps({ModifierKeys(shift, true), MouseEvent(MOUSEEVENTF_LEFTDOWN, screen),
               MouseEvent(MOUSEEVENTF_LEFTUP, screen), MouseEvent(MOUSEEVENTF_LEFTDOWN, screen),
               MouseEvent(MOUSEEVENTF_LEFTUP, screen), ModifierKeys(shift, false)});
}

void MouseDrag(TControl* control, TPoint from, TPoint to, Integer steps, TShiftState shift)
{
    const TPoint start = control->ClientToScreen(from), end = control->ClientToScreen(to);
    // The pointer goes to the start before the modifiers go down and the button is pressed, so the
    // press lands at from.
    std::vector<TInputStep> gesture{MouseEvent(0, start), ModifierKeys(shift, true),
                                    MouseEvent(MOUSEEVENTF_LEFTDOWN, start)};
    AddMoves(gesture, start, end, steps);
    gesture.push_back(MouseEvent(MOUSEEVENTF_LEFTUP, end));
    gesture.push_back(ModifierKeys(shift, false));
    SendSteps(gesture);
}

void MouseWheel(TControl* control, TPoint at, Integer notches)
{
    const TPoint screen = control->ClientToScreen(at);
    std::vector<TInputStep> gesture{MouseEvent(0, screen)};
    // One wheel event of WHEEL_DELTA (120) per notch, signed by direction. Example: notches -3
    // sends the initial move, then three events of -120; 0 sends only the move.
    for (Integer i = 0; i < std::abs(notches); ++i)
        gesture.push_back([notches] {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.mouseData = DWORD(notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA);
            input.mi.dwFlags = MOUSEEVENTF_WHEEL;
            SendInput(1, &input, sizeof input);
        });
    SendSteps(gesture);
}

void SizeFormByMouse(TCustomForm* form, Integer dx, Integer dy)
{
    HWND window = form->Handle();
    RECT frame;
    GetWindowRect(window, &frame);
    // GetWindowRect's right and bottom lie just outside the window, so the corner pixel is one
    // less on each axis.
    const TPoint corner = Point(frame.right - 1, frame.bottom - 1), end = Point(corner.x + dx, corner.y + dy);
    // The system command is posted from a step, so it is queued after the move to the corner. The
    // sizing loop it starts then dispatches the timer ticks that deliver the moves and the
    // release.
    std::vector<TInputStep> gesture{MouseEvent(0, corner), [window, corner] {
        PostMessageA(window, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, MAKELPARAM(corner.x, corner.y));
    }};
    AddMoves(gesture, corner, end, 5);
    // No button press is sent: the posted command starts the loop, and this release ends it.
    gesture.push_back(MouseEvent(MOUSEEVENTF_LEFTUP, end));
    SendSteps(gesture);
}

void ActivateForm(TCustomForm* form)
{
    // Both calls are made, then the queue is pumped so activation and focus messages are handled
    // before the caller goes on.
    SetForegroundWindow(form->Handle());
    SetActiveWindow(form->Handle());
    PumpMessages();
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    // Unsigned subtraction keeps the elapsed time correct across GetTickCount's wrap.
    const DWORD start = GetTickCount();
    // The condition is checked before any pumping, so a condition already true returns at once; a
    // timeout of 0 checks once and returns false.
    while (!condition()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Application->ProcessMessages();
        // A short sleep between passes keeps the loop from spinning while it waits on the system
        // or another thread.
        Sleep(2);
    }
    return true;
}

void PumpFor(DWORD ms)
{
    // The condition never holds, so this always runs until the timeout.
    PumpUntil([] { return false; }, ms);
}

namespace {

BOOL CALLBACK NoteDialogBox(HWND window, LPARAM found)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    // Returning FALSE stops the enumeration at the first visible window of that class, so only one
    // is reported.
    return FALSE;
}

}  // namespace

namespace {

BOOL CALLBACK CollectShownMessageBox(HWND window, LPARAM boxes)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (IsWindowVisible(window) && std::string(name) == "#32770")
        reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(window);
    // Always TRUE, so every matching window is collected.
    return TRUE;
}

}  // namespace

std::vector<HWND> ShownMessageBoxes()
{
    std::vector<HWND> boxes;
    // EnumWindows visits the top-level windows of every thread, unlike ThreadDialogBox.
    EnumWindows(CollectShownMessageBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

HWND ThreadDialogBox()
{
    HWND found = nullptr;
    // Visits only this thread's top-level windows; found stays nullptr if none matches.
    EnumThreadWindows(GetCurrentThreadId(), NoteDialogBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

void MoveMouseOver(TControl* control)
{
    const TPoint middle = Point(control->Width() / 2, control->Height() / 2);
    const TPoint screen = control->ClientToScreen(middle);
    // The real cursor is moved and a move message is posted too, so code that reads the cursor and
    // code that handles the message both see the point.
    SetCursorPos(screen.x, screen.y);
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        PostMessageA(windowed->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(middle.x, middle.y));
        return;
    }
    PostMessageA(control->Parent()->Handle(), WM_MOUSEMOVE, 0,
                 MAKELPARAM(middle.x + control->Left(), middle.y + control->Top()));
}

void PostKeyDown(HWND window, Word key)
{
    // lParam carries a repeat count of 1 in its low word and the key's scan code from
    // MapVirtualKeyA in its high word.
    PostMessageA(window, WM_KEYDOWN, key, MAKELPARAM(1, MapVirtualKeyA(key, 0)));
}

// ---- drawing recorder

std::vector<TCanvasDrawing> TCanvasRecorder::Within(const TRect& rect) const
{
    std::vector<TCanvasDrawing> within;
    for (const TCanvasDrawing& drawing : Drawings) {
        const TRect& r = drawing.Rect;  // a line's ends may come in any order
        // Both edges count as inside. Example: a line from (50,10) to (20,10) lies within
        // (0,0,60,20); one reaching x 61 does not.
        if (std::min(r.left, r.right) >= rect.left && std::max(r.left, r.right) <= rect.right &&
            std::min(r.top, r.bottom) >= rect.top && std::max(r.top, r.bottom) <= rect.bottom)
            within.push_back(drawing);
    }
    return within;
}

std::vector<std::string> DrawingKinds(const std::vector<TCanvasDrawing>& drawings)
{
    std::vector<std::string> kinds;
    for (const TCanvasDrawing& drawing : drawings) kinds.push_back(drawing.Kind);
    return kinds;
}

// ---- scripted dialogs

namespace {

// Maps a timer id to the form and script it runs, so the shared callback can tell which ShowModal
// set it.
std::map<UINT_PTR, std::pair<TCustomForm*, std::function<void(TCustomForm*)>>>& PendingScripts()
{
    static std::map<UINT_PTR, std::pair<TCustomForm*, std::function<void(TCustomForm*)>>> scripts;
    return scripts;
}

void CALLBACK RunModalScript(HWND, UINT, UINT_PTR id, DWORD)
{
    // The timer is killed first so the script runs once, however long it takes; an id no longer in
    // the map is ignored.
    KillTimer(nullptr, id);
    auto found = PendingScripts().find(id);
    if (found == PendingScripts().end()) return;
    // The entry is moved out and erased before the script runs, so a script that opens another
    // modal form adds its own entry without touching this one.
    auto [form, script] = std::move(found->second);
    PendingScripts().erase(found);
    try {
        script(form);
    } catch (...) {
        // An exception from the script goes to the application's handler instead of unwinding
        // through the timer callback and the modal loop around it.
        Application->HandleException(form);
    }
}

}  // namespace

// Installs itself as the dialog service and keeps the one it replaced. The destructor puts that
// one back, so nested instances must end in reverse order of creation.
TScriptedDialogs::TScriptedDialogs() : previous_(SetDialogService(this)) {}

TScriptedDialogs::~TScriptedDialogs() { SetDialogService(previous_); }

void TScriptedDialogs::AnswerNextBox(Integer result) { boxAnswers_.push_back(result); }

void TScriptedDialogs::AnswerNextInput(bool ok, const std::string& value) { inputAnswers_.emplace_back(ok, value); }

void TScriptedDialogs::AnswerNextModalForm(std::function<void(TCustomForm*)> script)
{
    modalScripts_.push_back(std::move(script));
}

void TScriptedDialogs::AnswerNextCommonDialog(bool result, std::function<void(TCommonDialog*)> script)
{
    commonAnswers_.emplace_back(result, std::move(script));
}

Integer TScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, UINT flags)
{
    Shown.push_back(TShownBox{"MessageBox", text, caption, flags, mtCustom, {}});
    // Answers are taken first in, first out from one queue that MessageDlg shares, so they must be
    // queued in the order the boxes appear, whatever their kind.
    if (boxAnswers_.empty()) return IDOK;
    const Integer answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    return answer;
}

TModalResult TScriptedDialogs::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                          Integer x, Integer y)
{
    Shown.push_back(TShownBox{"MessageDlg", text, MessageDlgCaption(type), 0, type, buttons});
    // Uses the same queue as MessageBox; with nothing queued the box is answered with mrOk.
    if (boxAnswers_.empty()) return mrOk;
    const Integer answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    return answer;
}

bool TScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    Shown.push_back(TShownBox{"InputQuery", prompt, caption, 0, mtCustom, {}});
    if (inputAnswers_.empty()) return false;
    auto [ok, answer] = inputAnswers_.front();
    inputAnswers_.pop_front();
    // A cancelled answer leaves the caller's value untouched; with nothing queued the query counts
    // as cancelled.
    if (ok) value = answer;
    return ok;
}

TModalResult TScriptedDialogs::ShowModal(TCustomForm* form)
{
    if (!modalScripts_.empty()) {
        auto script = std::move(modalScripts_.front());
        modalScripts_.pop_front();
        // The script waits on a 10 ms thread timer that RunModal's own loop dispatches once the
        // form is showing. The map entry is made right after SetTimer and before RunModal pumps,
        // so the first tick finds it.
        const UINT_PTR id = SetTimer(nullptr, 0, 10, RunModalScript);
        PendingScripts()[id] = {form, std::move(script)};
    }
    return form->RunModal();
}

bool TScriptedDialogs::Execute(TCommonDialog* dialog)
{
    // With nothing queued the dialog is not shown and counts as cancelled; a queued script runs
    // before the result is returned.
    if (commonAnswers_.empty()) return false;
    auto [result, script] = std::move(commonAnswers_.front());
    commonAnswers_.pop_front();
    if (script) script(dialog);
    return result;
}

Integer TSystemMessageBoxes::MessageBox(const std::string& text, const std::string& caption, UINT flags)
{
    Shown.push_back(TShownBox{"MessageBox", text, caption, flags, mtCustom, {}});
    // Records the box, then calls TDialogService's own MessageBox, so no scripted answer is taken.
    return TDialogService::MessageBox(text, caption, flags);
}

namespace {

// The key for the next box, shared with the timer callback.
Word keyAtNextBox = 0;

void CALLBACK PressKeyOnceABoxShows(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Ticks every 50 ms until this thread shows a dialog box. The box's own modal loop dispatches
    // the tick that finds it, and the timer ends itself there.
    if (!ThreadDialogBox()) return;
    KillTimer(nullptr, timer);
    keybd_event(BYTE(keyAtNextBox), 0, 0, 0);
    keybd_event(BYTE(keyAtNextBox), 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace

void PressKeyAtNextBox(Word key)
{
    keyAtNextBox = key;
    // Nothing is pumped or killed here: the timer lives until a box appears.
    SetTimer(nullptr, 0, 50, PressKeyOnceABoxShows);
}

// ---- PNG

namespace {

uint32_t Crc32(const std::string& data, uint32_t crc = 0)
{
    // Builds the CRC-32 table on the first call and keeps it. crc lets a running checksum
    // continue; 0 starts a new one, so empty data gives 0.
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    crc = ~crc;
    for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBig32(std::string& out, uint32_t value)
{
    // Writes the most significant byte first: 0x00000100 gives 00 00 01 00.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBig32(out, uint32_t(data.size()));
    // type must point at four characters; the CRC covers type and data but not the length.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBig32(out, Crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string StoredZlib(const std::string& data)
{
    // A zlib header, then stored blocks, then the Adler-32 trailer.
    std::string out = "\x78\x01";
    size_t pos = 0;
    // A do-while, so empty data still yields one final block of length 0. Blocks hold at most
    // 65535 bytes: 70000 bytes give a block of 65535, then a final one of 4465.
    do {
        const size_t length = std::min<size_t>(65535, data.size() - pos);
        const bool last = pos + length == data.size();
        out += char(last ? 1 : 0);
        // Each block header is the final-block flag byte, then the length and its ones'
        // complement, both low byte first: length 5 gives 05 00 FA FF.
        out += char(length & 0xFF);
        out += char(length >> 8);
        out += char(~length & 0xFF);
        out += char((~length >> 8) & 0xFF);
        out.append(data, pos, length);
        pos += length;
    } while (pos < data.size());
    // Adler-32 over the uncompressed data, written big-endian with b in the high half.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

}  // namespace

TWindowImage::TWindowImage(HWND window)
{
    // On failure or an empty rectangle pixels_ stays empty, and ScreenPixel then reports clNone
    // everywhere.
    if (!GetWindowRect(window, &rect_)) return;
    const int width = Width(), height = Height();
    if (width <= 0 || height <= 0) return;
    HDC windowDc = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row y from the top starts at index y times
    // width.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    // Flushes batched GDI work so the bits are complete before they are copied out.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    pixels_.assign(pixels, pixels + size_t(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
}

TColor TWindowImage::ScreenPixel(Integer x, Integer y) const
{
    x -= rect_.left;
    y -= rect_.top;
    // Screen coordinates are shifted into the image first.
    if (x < 0 || y < 0 || x >= Width() || y >= Height() || pixels_.empty()) return clNone;
    // The DIB holds blue in the low byte and red in the third, while TColor wants red low, so the
    // outer bytes swap: 0x00112233 becomes 0x00332211.
    const uint32_t bgr = pixels_[size_t(y) * Width() + x];
    return TColor(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
}

std::vector<TColor> TWindowImage::Region(const RECT& screenRect) const
{
    std::vector<TColor> region;
    for (Integer y = screenRect.top; y < screenRect.bottom; ++y)
        for (Integer x = screenRect.left; x < screenRect.right; ++x) region.push_back(ScreenPixel(x, y));
    return region;
}

Integer TWindowImage::ColourCount(const RECT& screenRect) const
{
    std::vector<TColor> colours = Region(screenRect);
    // Sorting puts equal colours together so unique can count them; an empty rectangle gives 0.
    std::sort(colours.begin(), colours.end());
    return Integer(std::unique(colours.begin(), colours.end()) - colours.begin());
}

RECT ScreenClientRect(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    // The RECT's two corners are passed as two POINTs, converting both from client to screen
    // coordinates.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool SaveWindowToPng(HWND window, const std::string& fileName)
{
    const TWindowImage image(window);
    const int width = image.Width(), height = image.Height();
    if (width <= 0 || height <= 0) return false;
    const RECT& rect = image.ScreenRect();
    std::string raw;
    // Each row is a filter byte of 0 followed by three bytes per pixel: a 100 by 50 window needs
    // 50 × 301 = 15050 bytes.
    raw.reserve(size_t(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const TColor color = image.ScreenPixel(rect.left + x, rect.top + y);
            // TColor holds red in its low byte, so the bytes go out as red, green, blue.
            raw += char(color & 0xFF);
            raw += char((color >> 8) & 0xFF);
            raw += char((color >> 16) & 0xFF);
        }
    }

    // The PNG signature, then IHDR with the width and height big-endian and the format bytes, one
    // IDAT of stored deflate, and an empty IEND.
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBig32(header, width);
    PutBig32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", "");
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    // Success needs every byte written; if fopen fails, false is returned before anything is
    // written.
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    std::fclose(file);
    return written;
}
