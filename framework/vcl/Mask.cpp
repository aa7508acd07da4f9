/*
 * Masked editing of a single-line or multi-line edit. When EditMask is set, a TEditMaskPicture
 * turns the stored text into edit text with literals and blanks, and back again. Typed characters,
 * Backspace, Delete, paste, cut and clear are all caught before the window sees them and rewritten
 * slot by slot. The new text goes through WriteEditText, which also places the caret. DoEnter
 * saves the text so that Escape can restore it, and DoExit raises an error while any required slot
 * is still missing.
 */
#include "vcl/Mask.h"

#include "vcl/Clipbrd.h"

namespace {
constexpr const char* MaskEditError = "Invalid input value.  Use escape key to abandon changes";
// These control characters are how Ctrl+C, Ctrl+V and Ctrl+X reach KeyPress; they are left to the
// edit's own handling.
constexpr char CtrlC = 3, CtrlV = 22, CtrlX = 24;
}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::Publish(TPublisher<TCustomMaskEdit>& p)
{
    p.Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
}

void TCustomMaskEdit::SetEditMask(const std::string& mask)
{
    if (mask == editMask_) return;
    // The text is read under the old picture, so that SetTextBuf can lay it out again under the
    // new one.
    const std::string value = Text();
    editMask_ = mask;
    picture_ = TEditMaskPicture(mask);
    // A masked edit is limited to the picture's length; an unmasked one gets 0.
    SetMaxLength(IsMasked() ? picture_.Length() : 0);
    SetTextBuf(value);
}

void TCustomMaskEdit::SetEditText(const std::string& text)
{
    // The raw edit text is written with literals and blanks as given; no picture conversion is
    // applied.
    TCustomEdit::SetTextBuf(text);
}

std::string TCustomMaskEdit::GetText() const
{
    if (!IsMasked()) return TCustomEdit::GetText();
    return picture_.TextFromEditText(EditText());
}

void TCustomMaskEdit::SetTextBuf(const std::string& text)
{
    TCustomEdit::SetTextBuf(IsMasked() ? picture_.EditTextFromText(text) : text);
}

void TCustomMaskEdit::WriteEditText(const std::string& text, Integer caret)
{
    // With a window, the whole text is selected and replaced. Without one, the fields are set
    // directly, and Change is called here because no window message will raise it.
    if (HandleAllocated()) {
        // Replacing the selection notifies the change also in a multi-line window (WM_SETTEXT does not there).
        SendMessageA(Handle(), EM_SETSEL, 0, -1);
        SendMessageA(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageA(Handle(), EM_SETSEL, caret, caret);
    } else {
        text_ = text;
        modified_ = true;
        savedSelStart_ = caret;
        savedSelLength_ = 0;
        Change();
    }
}

void TCustomMaskEdit::KeyDown(Word& key, TShiftState shift)
{
    TCustomEdit::KeyDown(key, shift);
    // A key of 0 was already consumed by the base handler.
    if (!IsMasked() || key == 0 || shift.Contains(ssAlt)) return;
    if (key == VK_DELETE && !shift.Contains(ssShift)) {
        if (EditCanModify() && !readOnly_) DeleteKey();
        // The key is zeroed so that the window does not delete characters as well.
        key = 0;
    }
}

void TCustomMaskEdit::KeyPress(char& key)
{
    TCustomEdit::KeyPress(key);
    if (!IsMasked() || key == 0 || key == CtrlC || key == CtrlV || key == CtrlX) return;
    CharKey(key);
    // The key is zeroed so that the window does not insert the character a second time.
    key = 0;
}

void TCustomMaskEdit::CharKey(char key)
{
    if (key == VK_ESCAPE) {
        Reset();
        return;
    }
    // Other control characters are ignored; only Backspace goes on.
    if (key != VK_BACK && static_cast<unsigned char>(key) < 32) return;
    // Asking to edit first: a data-aware edit becomes writable when its dataset enters edit mode.
    if (!EditCanModify() || readOnly_) return;
    if (key == VK_BACK)
        BackspaceKey();
    else if (!PlaceChar(key))
        MessageBeep(0);
}

bool TCustomMaskEdit::PlaceChar(char key)
{
    std::string text = EditText();
    // The text is padded with blanks to the picture's length, so text[slot] and the loops below
    // stay in range.
    text.resize(picture_.Length(), picture_.Blank());
    const Integer start = SelStart(), length = SelLength();
    const Integer slot = picture_.NextEditable(start);
    // This is 0 when no editable slot remains or the slot refuses the character.
    const char accepted = slot < picture_.Length() ? picture_.Accept(slot, key) : 0;
    // A typed literal jumps past the next literal equal to it: at once when it comes before the next slot,
    // otherwise when the next slot refuses the character.
    for (Integer i = start; i < picture_.Length(); ++i) {
        // For example, with the caret at 2, a literal '-' at 3 and a digit slot at 4, typing '-'
        // is refused by slot 4; the literal at 3 is then found and the caret jumps to
        // NextEditable(4).
        if (i >= slot && accepted) break;
        if (picture_.IsLiteral(i) && picture_.Slot(i).Char == key) {
            WriteEditText(text, picture_.NextEditable(i + 1));
            return true;
        }
    }
    if (!accepted) return false;
    // A typed character first blanks the editable slots of the selection; literals stay.
    for (Integer i = start; i < start + length && i < picture_.Length(); ++i)
        if (!picture_.IsLiteral(i)) text[i] = picture_.Blank();
    text[slot] = accepted;
    WriteEditText(text, picture_.NextEditable(slot + 1));
    return true;
}

void TCustomMaskEdit::BlankSlots(Integer from, Integer to)
{
    std::string text = EditText();
    text.resize(picture_.Length(), picture_.Blank());
    for (Integer i = from; i < to && i < picture_.Length(); ++i)
        if (!picture_.IsLiteral(i)) text[i] = picture_.Blank();
    // The caret is left at the start of the blanked range.
    WriteEditText(text, from);
}

void TCustomMaskEdit::BackspaceKey()
{
    const Integer start = SelStart(), length = SelLength();
    if (length > 0) {
        BlankSlots(start, start + length);
        return;
    }
    // A negative result means there is no editable slot before the caret, and then nothing
    // changes.
    const Integer slot = picture_.PriorEditable(start);
    if (slot < 0) return;
    BlankSlots(slot, slot + 1);
}

void TCustomMaskEdit::DeleteKey()
{
    const Integer start = SelStart(), length = SelLength();
    // With no selection, the single position at the caret is blanked; a literal there stays
    // unchanged.
    BlankSlots(start, start + std::max<Integer>(length, 1));
}

void TCustomMaskEdit::PasteText()
{
    // Each character is placed from the caret the previous one left. Pasting stops at the first
    // refused character, and those already placed are kept.
    for (char ch : ClipboardText(Handle()))
        if (!PlaceChar(ch)) break;
}

void TCustomMaskEdit::Dispatch(TMessage& message)
{
    const bool editsText = message.Msg == WM_PASTE || message.Msg == WM_CUT || message.Msg == WM_CLEAR;
    if (IsMasked() && editsText) {
        // These messages are swallowed when the edit may not be changed, so the window cannot
        // alter the text behind the mask.
        if (!EditCanModify() || readOnly_) return;
        switch (message.Msg) {
        case WM_PASTE:
            PasteText();
            return;
        case WM_CUT:
            // The text is copied through the window before its slots are blanked.
            Perform(WM_COPY);
            BlankSlots(SelStart(), SelStart() + SelLength());
            return;
        case WM_CLEAR:
            BlankSlots(SelStart(), SelStart() + SelLength());
            return;
        default:
            break;
        }
    }
    TCustomEdit::Dispatch(message);
}

void TCustomMaskEdit::DoEnter()
{
    // This is the value that Reset, run by Escape, brings back.
    oldValue_ = EditText();
    TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit()
{
    // An exception from validation leaves this method before TCustomEdit::DoExit runs.
    if (IsMasked()) ValidateEdit();
    TCustomEdit::DoExit();
}

void TCustomMaskEdit::ValidateEdit()
{
    // Text the user has not modified is not checked.
    if (!IsMasked() || !Modified()) return;
    const Integer missing = picture_.FirstMissing(EditText());
    if (missing < 0) return;
    // The caret goes to the first missing slot before the error is raised.
    SetSelStart(missing);
    SetSelLength(0);
    ValidateError();
}

void TCustomMaskEdit::ValidateError()
{
    MessageBeep(0);
    throw EDBEditError(MaskEditError);
}

void TCustomMaskEdit::Reset()
{
    if (!Modified()) return;
    SetEditText(oldValue_);
    SetModified(false);
}
