// The main window's host messages and the application's key filter.
#include "duntrack/DunTraku.h"

#include "duntrack/ClientCaseLookU.h"
#include "duntrack/HostMessages.h"
#include "duntrack/OVWDatModU.h"
#include "hostdata/LookupFormHandlers.h"
#include "rtl/StringRoutines.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

namespace {

// Keys from 48 ('0') through 122 ('z') narrow the lookup lists; any key code outside that span
// leaves the ranges alone.
constexpr Integer FirstRangedKey = 48;
constexpr Integer LastRangedKey = 122;
// The WM_SYSKEYUP message number.
constexpr UINT SystemKeyUp = 0x105;
// The key message's context code: Alt is down.
constexpr LPARAM AltDownFlag = LPARAM(1) << 29;
// The upper bound for both key fields of the case range: seven letters, the length the Tab rule
// reads from the case suffix.
constexpr const char* RangeTop = "ZZZZZZZ";

bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

// A numeric-pad digit counts as its digit.
Word KeyOf(WPARAM wParam)
{
    // Example: VK_NUMPAD3 becomes '3', so pad digits narrow the lists like top-row digits.
    const Word key = Word(wParam);
    return key >= VK_NUMPAD0 && key <= VK_NUMPAD9 ? Word('0' + (key - VK_NUMPAD0)) : key;
}

bool IsRangedKey(Word key) { return key >= FirstRangedKey && key <= LastRangedKey; }

// Null when the control has no window yet, so a comparison with a message's window fails instead
// of creating one.
HWND WindowOf(TWinControl* control) { return control->HandleAllocated() ? control->Handle() : nullptr; }

}  // namespace

void TDunTrakF::DefaultHandler(TMessage& message)
{
    // The form's own handling runs first; only registered messages (0xC000 and above) carrying one
    // of the two account numbers go on.
    TForm::DefaultHandler(message);
    const Word number = Word(message.Msg);
    if (message.Msg < 0xC000 || (number != OV_Msg_JustCalledFromClient && number != OV_Msg_JustCalledFromCase))
        return;
    const std::optional<std::string> text = ReadGlobalAtom(ATOM(LOWORD(message.LParam)));
    if (!text) return;
    // A note dialog or a box is up: the account it is about stays shown until it is closed.
    if (!IsWindowEnabled(Handle())) {
        // Only one message waits: a later one replaces it, so the latest account is shown once the
        // window is enabled again.
        waitingHostMessage_ = THostMessage{number, *text};
        return;
    }
    HostMessage(number, *text);
}

void TDunTrakF::HostMessage(Word number, const std::string& text)
{
    if (number == OV_Msg_JustCalledFromClient)
        ClientMessage(text);
    else
        CaseMessage(text);
}

void TDunTrakF::HandleWaitingHostMessage()
{
    if (!waitingHostMessage_ || !IsWindowEnabled(Handle())) return;
    // Copied before reset, which destroys the stored message.
    const THostMessage waiting = *waitingHostMessage_;
    waitingHostMessage_.reset();
    HostMessage(waiting.Number, waiting.Text);
}

void TDunTrakF::ClientMessage(const std::string& text)
{
    TClientCaseLookF1* a = ClientCaseLookF1;
    const THostAccount account = ClientAtomAccount(text);
    // If the same client code, trimmed on both sides, is already shown, the form is left alone,
    // chosen case included.
    if (Trim(a->ClientCode->Text()) == Trim(account.ClientCode)) return;
    a->ResetAccount(true);
    a->ClientCode->SetText(account.ClientCode);
    a->ClientName->SetText(account.ClientName);
    // Only the client field that the entry mode gives a tab stop takes the focus, so leaving it
    // for the case suffix below runs that field's exit, which checks the client.
    if (a->ClientCode->TabStop())
        a->ClientCode->SetFocus();
    else
        a->ClientName->SetFocus();
    a->CaseSuffix->SetText("");
    a->AlternateID->SetText("");
    a->CaseSuffix->SetFocus();
}

void TDunTrakF::CaseMessage(const std::string& text)
{
    TClientCaseLookF1* a = ClientCaseLookF1;
    const THostAccount account = CaseAtomAccount(text);
    if (Trim(a->ClientCode->Text()) == Trim(account.ClientCode) &&
        Trim(a->CaseSuffix->Text()) == Trim(account.CaseSuffix))
        return;
    a->ResetAccount(true);
    // The client code is focused before its text is set, so moving to the case suffix afterwards
    // runs the client's exit.
    a->ClientCode->SetFocus();
    a->ClientCode->SetText(account.ClientCode);
    a->ClientName->SetText(account.ClientName);
    a->CaseSuffix->SetFocus();
    // A client refused on leaving its field keeps the focus there: the case is not taken, nor the field left again.
    if (!a->CaseSuffix->Focused()) return;
    a->CaseSuffix->CloseUp(false);
    // In numeric order the suffix keeps its padding; otherwise it is trimmed. Moving on to the
    // alternate identifier then runs the case suffix's exit.
    a->CaseSuffix->SetText(NumericOrder ? account.CaseSuffix : Trim(account.CaseSuffix));
    a->AlternateID->SetFocus();
}

void TDunTrakF::AppMessage(TMsg& Msg, bool& Handled)
{
    try {
        switch (Msg.message) {
        case WM_KEYDOWN: Handled = FilterKeyDown(Msg); break;
        case SystemKeyUp:
            if (Msg.wParam == 'K' && (Msg.lParam & AltDownFlag)) {
                Application->Terminate();
                Handled = true;
            }
            break;
        case WM_LBUTTONUP: LeftButtonUp(Msg); break;
        default: break;
        }
    } catch (...) {
        // Any exception from the filters leaves the message unhandled, so it still reaches its
        // window.
        Handled = false;
    }
}

bool TDunTrakF::FilterKeyDown(const TMsg& msg)
{
    const Word key = KeyOf(msg.wParam);
    if (key == VK_ESCAPE) return true;
    if (key == VK_SPACE && !ShiftDown()) {
        TWinControl* active = Screen->ActiveControl();
        // Space in a field with text, or with Shift, is not eaten here: it falls through and, not
        // being a ranged key, reaches the field.
        if (active && active->Text().empty()) return MoveBetweenPairedFields(msg.hwnd);
    }
    if (key == VK_TAB || key == VK_RETURN) {
        if (ShiftDown() || !ClientCaseLookF1) return false;
        if (msg.hwnd == WindowOf(ClientCaseLookF1->CaseSuffix) && NumericOrder) return LeaveCaseSuffixInNumericOrder();
        return false;
    }
    NarrowLookupLists(msg.hwnd, key);
    return false;
}

bool TDunTrakF::MoveBetweenPairedFields(HWND window)
{
    TClientCaseLookF1* a = ClientCaseLookF1;
    // The Space is eaten even when no pair matches or the account form is missing. Example: Space
    // in an empty client name moves the focus to the client code.
    if (!a) return true;
    const std::pair<TWinControl*, TWinControl*> pairs[] = {{a->ClientCode, a->ClientName},
                                                           {a->ClientName, a->ClientCode},
                                                           {a->CaseSuffix, a->AlternateID},
                                                           {a->AlternateID, a->CaseSuffix}};
    for (const auto& [from, to] : pairs) {
        if (window == WindowOf(from)) {
            ::SetFocus(to->Handle());
            break;
        }
    }
    return true;
}

bool TDunTrakF::LeaveCaseSuffixInNumericOrder()
{
    const std::string typed = Trim(Copy(ClientCaseLookF1->CaseSuffix->Text(), 1, 7));
    // An empty field has no suffix to finish: the Space would not reach it, and the Tab waiting for it stays eaten.
    if (typed.empty() || typed == Trim(DM->Case1_->FieldByName("Case Suffix")->AsString())) return false;
    // State 2 lets this Tab pass and starts the state over at 0; the case suffix's Space handling
    // moves the state on.
    if (CaseKeyState == 2) {
        CaseKeyState = 0;
        return false;
    }
    // A Space and Tab already queued by an earlier Tab finish the field: this Tab is dropped, not queued again.
    if (CaseKeyState == 1) return true;
    // State 0: this Tab is eaten, and a Space then a Tab are queued, so the field finishes the
    // suffix before the Tab leaves it.
    CaseKeyState = 1;
    QueueKeyPress(VK_SPACE);
    QueueKeyPress(VK_TAB);
    return true;
}

void TDunTrakF::NarrowLookupLists(HWND window, Word key)
{
    TClientCaseLookF1* a = ClientCaseLookF1;
    if (!a || !IsRangedKey(key)) return;
    const std::string first(1, char(key));
    if (window == WindowOf(a->CaseSuffix)) {
        NarrowCaseList(key);
    } else if (window == WindowOf(a->ClientCode) && WholeTextSelected(a->ClientCode) && DM->Client1_->Active()) {
        // Example: 'B' ranges Client1 from "B" to "C", and the flag marks the list for a refresh.
        DM->Client1_->SetRange({first}, {std::string(1, char(key + 1))});
        ClientListNeedsRefresh = true;
    } else if (window == WindowOf(a->ClientName) && WholeTextSelected(a->ClientName) && DM->Client2_->Active()) {
        DM->Client2_->SetRange({first}, {std::string(1, char(key + 1))});
        NameListNeedsRefresh = true;
    }
}

void TDunTrakF::NarrowCaseList(Word key)
{
    TvxDBCustomLookupCombo* suffix = ClientCaseLookF1->CaseSuffix;
    TvxBkTable* cases = DM->Case1_;
    const std::string text = suffix->Text();
    std::string from;
    // A key over a fully selected suffix starts the range at that key. On index "6", the field and
    // the type-ahead buffer are cleared instead and no range is set.
    if (WholeTextSelected(suffix)) {
        if (cases->IndexName() == "6") {
            suffix->SetText("");
            TypeAheadBuffer.clear();
            return;
        }
        from = std::string(1, char(key));
    } else if (text.size() == 1 && suffix->SelStart() == 1) {
        from = text + char(key);
    }
    if (from.empty() || cases->IndexName() != "5") return;
    // The range runs from the typed start to RangeTop, the cursor goes to its first record, and
    // CaseRangeSet records that a range is set.
    cases->SetRange({from, ""}, {RangeTop, RangeTop});
    cases->First();
    CaseRangeSet = true;
}

void TDunTrakF::LeftButtonUp(const TMsg& msg)
{
    TWinControl* control = FindControl(msg.hwnd);
    // Releasing the button over a popup grid queues a Tab, so the field is left with the picked
    // row.
    if (dynamic_cast<TvxPopupGrid*>(control)) {
        QueueKeyPress(VK_TAB);
    } else if (ClientCaseLookF1 && msg.hwnd == WindowOf(ClientCaseLookF1->AlternateID)) {
        ::SetFocus(ClientCaseLookF1->Handle());
    }
}
