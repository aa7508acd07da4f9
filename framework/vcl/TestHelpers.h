// Helpers for GUI tests: pump the queue until idle, type keys through the real input queue, click controls, script
// the answers of message boxes and modal forms, and save a window's image as a PNG file.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

// Runs the application's message loop (message filter, dialog keys and all) until the queue is empty.
void PumpMessages();
// Presses and releases a key (with Shift/Ctrl/Alt held as asked) through the input queue, pumps until this thread
// has taken the key messages, then until the queue is empty.
void TypeKey(Word key, TShiftState shift = {});
// Types letters, digits and blanks (upper-case letters with Shift).
void TypeText(const std::string& text);
// A left click in the middle of the control, posted to its window (or its parent's for a graphic control): no real
// input, so no hook, capture or cursor position sees it.
void ClickControl(TControl* control);
// Real mouse input: SendInput moves the real cursor and presses real buttons (Shift, Ctrl and Alt held through the
// input queue as asked), so mouse hooks, capture and GetCursorPos loops see what a person's mouse does. Points are in
// the control's client coordinates (a graphic control's own; they may lie outside it). Each event is handled before
// the next is sent, also inside a modal loop that the gesture starts; the queue is pumped until empty at the end.
void MouseClick(TControl* control, TPoint at, TMouseButton button = mbLeft, TShiftState shift = {});
void MouseDoubleClick(TControl* control, TPoint at, TShiftState shift = {});
// Presses the left button at from, moves to `to` in steps, releases there: also a drag that starts a modal loop
// (a form's border sized by the mouse).
void MouseDrag(TControl* control, TPoint from, TPoint to, Integer steps = 4, TShiftState shift = {});
// Turns the wheel by notches (positive away from the user) with the pointer at the point.
void MouseWheel(TControl* control, TPoint at, Integer notches);
// A drag's parts, for a test that looks in between (a press that starts a modal loop needs MouseDrag). The
// modifiers stay down from the press to the release.
void MousePress(TControl* control, TPoint at, TMouseButton button = mbLeft, TShiftState shift = {});
void MouseMoveTo(TControl* control, TPoint at, Integer steps = 1);
void MouseRelease(TControl* control, TPoint at, TMouseButton button = mbLeft, TShiftState shift = {});
// Sizes the form by its bottom-right corner as a person does: the system's sizing loop follows real mouse moves and
// ends with the button's release. (No window manager draws the borders here, so a press on them reaches no window:
// the loop starts from its system command, as a press on the border starts it.)
void SizeFormByMouse(TCustomForm* form, Integer dx, Integer dy);
// A real left click in the middle of a window, also another program's: the cursor moves there and the button is
// pressed and released through the input queue. Nothing is pumped: the window's own thread handles the click.
void MouseClickWindow(HWND window);
// The same at a point of the screen.
void MouseClickScreen(TPoint at);
// Brings the form to the front and gives it the input focus.
void ActivateForm(TCustomForm* form);
// Runs the application's message loop until the condition holds (true) or timeoutMs pass (false).
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000);
// Runs the application's message loop for a while, however busy the queue is.
void PumpFor(DWORD ms);
// The dialog box (a message box, a common dialog) this thread shows, or nullptr.
HWND ThreadDialogBox();
// The system's message boxes shown on the desktop, any program's (a window test's desktop holds only its own).
std::vector<HWND> ShownMessageBoxes();
// Puts the real mouse pointer in the middle of the control and posts the move to its window (no pumping).
void MoveMouseOver(TControl* control);
// Posts a key-down straight to a window, as a modal loop (a popup menu) reads it from the queue.
void PostKeyDown(HWND window, Word key);

// Keeps what the canvases it listens to draw, in order (attach it with TCanvas::SetListener).
class TCanvasRecorder : public TCanvasListener {
public:
    std::vector<TCanvasDrawing> Drawings;

    void Drawn(const TCanvasDrawing& drawing) override { Drawings.push_back(drawing); }
    // The drawings that lie within the rectangle (a cell's drawing), in order.
    std::vector<TCanvasDrawing> Within(const TRect& rect) const;
};

// The kinds of the drawings, in order ("FillRect", "DrawText", ...).
std::vector<std::string> DrawingKinds(const std::vector<TCanvasDrawing>& drawings);

// A dialog service that answers from a script and records every box it was asked to show.
class TScriptedDialogs : public TDialogService {
public:
    struct TShownBox {
        std::string Kind;  // "MessageBox", "MessageDlg", "InputQuery"
        std::string Text;
        std::string Caption;
        UINT Flags = 0;
        TMsgDlgType Type = mtCustom;
        TMsgDlgButtons Buttons;
    };

    TScriptedDialogs();
    ~TScriptedDialogs() override;

    // The next message box or MessageDlg returns this (default: IDOK / mrOk).
    void AnswerNextBox(Integer result);
    // The next InputQuery returns this value (false: cancelled).
    void AnswerNextInput(bool ok, const std::string& value = "");
    // The next modal form is shown for real; the script runs once inside its modal loop (it may type keys, click or
    // set ModalResult). Without a script the form's modal loop runs until something ends it.
    void AnswerNextModalForm(std::function<void(TCustomForm* form)> script);
    // The next common dialog's Execute returns this after the script (which may fill in the dialog).
    void AnswerNextCommonDialog(bool result, std::function<void(TCommonDialog*)> script = nullptr);

    std::vector<TShownBox> Shown;

    Integer MessageBox(const std::string& text, const std::string& caption, UINT flags) override;
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer x,
                            Integer y) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    TModalResult ShowModal(TCustomForm* form) override;
    bool Execute(TCommonDialog* dialog) override;

private:
    TDialogService* previous_;
    std::deque<Integer> boxAnswers_;
    std::deque<std::pair<bool, std::string>> inputAnswers_;
    std::deque<std::function<void(TCustomForm*)>> modalScripts_;
    std::deque<std::pair<bool, std::function<void(TCommonDialog*)>>> commonAnswers_;
};

// Records every message box as the scripted dialogs do, and shows it for real: the system's own box, as the programs
// show an error, answered by real input (PressKeyAtNextBox).
class TSystemMessageBoxes : public TScriptedDialogs {
public:
    Integer MessageBox(const std::string& text, const std::string& caption, UINT flags) override;
};

// Once this thread shows its next dialog box, presses and releases the key through the input queue, as a person
// answers the box (nothing is pumped here: the box's own loop takes the key).
void PressKeyAtNextBox(Word key);

// What a top-level window shows (client and frame) as it stands on the screen, also another program's window.
class TWindowImage {
public:
    explicit TWindowImage(HWND window);
    Integer Width() const { return rect_.right - rect_.left; }
    Integer Height() const { return rect_.bottom - rect_.top; }
    const RECT& ScreenRect() const { return rect_; }
    // The colour at a screen point; clNone outside the window.
    TColor ScreenPixel(Integer x, Integer y) const;
    // The colours of a rectangle in screen coordinates, row by row.
    std::vector<TColor> Region(const RECT& screenRect) const;
    // How many different colours the rectangle shows (1 for a blank area).
    Integer ColourCount(const RECT& screenRect) const;

private:
    RECT rect_{};
    std::vector<uint32_t> pixels_;
};

// A window's client rectangle in screen coordinates.
RECT ScreenClientRect(HWND window);

// Saves what the window shows (client and frame) as a 24-bit PNG; false when it cannot.
bool SaveWindowToPng(HWND window, const std::string& fileName);
