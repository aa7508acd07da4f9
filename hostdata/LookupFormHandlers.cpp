// The lookup forms' shared routines: message boxes at a combo, key presses queued as if typed and calls run after
// them, the case fields' room, the cover edits' message, key texts and the hourglass.
#include "hostdata/LookupFormHandlers.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "db/DataSet.h"
#include "rtl/Format.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/MessageWindow.h"
#include "vxcontrols/lookup/vxdblook.h"

void InformAtCombo(TControl* combo, const std::string& text, Integer dx, Integer dy)
{
    const TPoint origin = combo->ClientOrigin();
    MessageDlgPos(text, mtInformation, {mbOK}, 0, origin.x + dx, origin.y + dy);
}

namespace {

constexpr UINT WM_DELIVERQUEUEDKEY = WM_APP + 0x51;
// A queued key waits at most this many times for other posted messages.
constexpr Integer MaxKeyDeferrals = 100;
// While Alt, Shift or Ctrl is held (a button's Alt+letter started the work that queued the key, or the last letter
// typed was a capital) a key would arrive with the modifier: it waits for the release, looked at again by a timer,
// which comes after the keys typed meanwhile.
constexpr UINT_PTR ModifierReleaseTimer = 1;
constexpr UINT ModifierReleaseCheckMs = 10;

std::deque<Word> QueuedKeys;
Integer KeyDeferrals = 0;

struct TQueuedCall {
    const void* Owner;
    std::function<void()> Call;
};
std::deque<TQueuedCall> QueuedCalls;

bool OtherMessagesPosted() { return HIWORD(GetQueueStatus(QS_POSTMESSAGE)) != 0; }

bool ModifierHeld()
{
    return GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0;
}

// The calls waiting for the queued keys, in order; a call may queue keys, after which the rest wait again.
void RunQueuedCalls()
{
    while (QueuedKeys.empty() && !QueuedCalls.empty()) {
        const std::function<void()> call = std::move(QueuedCalls.front().Call);
        QueuedCalls.pop_front();
        try {
            call();
        } catch (...) {
            Application->HandleException(nullptr);
        }
    }
}

// The key's press and release, posted to the window that has the focus now.
void PostKeyToFocus(Word key)
{
    HWND focus = GetFocus();
    if (!focus) return;
    const LPARAM scanCode = LPARAM(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(focus, WM_KEYDOWN, key, scanCode | 1);
    PostMessageA(focus, WM_KEYUP, key, scanCode | 1 | (LPARAM(3) << 30));
}

// Delivers the queued keys one at a time, each once the messages posted before it are handled: the order a typed
// key has, whether or not the program's window is in the foreground.
LRESULT CALLBACK KeyQueueProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == ModifierReleaseTimer) {
        KillTimer(window, ModifierReleaseTimer);
        PostMessageA(window, WM_DELIVERQUEUEDKEY, 0, 0);
        return 0;
    }
    if (message != WM_DELIVERQUEUEDKEY) return DefWindowProcA(window, message, wParam, lParam);
    if (QueuedKeys.empty() && QueuedCalls.empty()) return 0;
    if (OtherMessagesPosted() && KeyDeferrals++ < MaxKeyDeferrals) {
        PostMessageA(window, WM_DELIVERQUEUEDKEY, 0, 0);
        return 0;
    }
    KeyDeferrals = 0;
    if (QueuedKeys.empty()) {
        RunQueuedCalls();
        if (!QueuedKeys.empty() || !QueuedCalls.empty()) PostMessageA(window, WM_DELIVERQUEUEDKEY, 0, 0);
        return 0;
    }
    if (ModifierHeld()) {
        SetTimer(window, ModifierReleaseTimer, ModifierReleaseCheckMs, nullptr);
        return 0;
    }
    PostKeyToFocus(QueuedKeys.front());
    QueuedKeys.pop_front();
    PostMessageA(window, WM_DELIVERQUEUEDKEY, 0, 0);
    return 0;
}

HWND KeyQueueWindow()
{
    static HWND window = AllocateMessageWindow("TQueuedKeys", KeyQueueProc);
    return window;
}

}  // namespace

void QueueKeyPress(Word key)
{
    QueuedKeys.push_back(key);
    if (QueuedKeys.size() == 1 && QueuedCalls.empty()) PostMessageA(KeyQueueWindow(), WM_DELIVERQUEUEDKEY, 0, 0);
}

void CallWhenQueuedKeysHandled(const void* owner, std::function<void()> call)
{
    QueuedCalls.push_back({owner, std::move(call)});
    if (QueuedCalls.size() == 1 && QueuedKeys.empty()) PostMessageA(KeyQueueWindow(), WM_DELIVERQUEUEDKEY, 0, 0);
}

void ForgetQueuedCalls(const void* owner)
{
    std::erase_if(QueuedCalls, [owner](const TQueuedCall& queued) { return queued.Owner == owner; });
}

bool CaretAfterSeventh(TvxDBCustomLookupCombo* combo)
{
    return combo->Text().size() == 7 && combo->SelStart() == 7;
}

bool WholeTextSelected(TvxDBCustomLookupCombo* combo)
{
    return combo->SelLength() == Integer(combo->Text().size());
}

void TabWhenClientCodeFull(TvxDBCustomLookupCombo* clientCode)
{
    if (CaretAfterSeventh(clientCode)) QueueKeyPress(VK_TAB);
}

void ExplainCoverEdit(TObject* coverEdit, TWinControl* next)
{
    static const char* const fieldNames[] = {"Client Code", "Client Name", "Case Suffix"};
    const Integer tag = static_cast<TComponent*>(coverEdit)->Tag();
    if (tag < 1 || tag > 3) return;
    MessageDlg(std::string(fieldNames[tag - 1]) + " cannot be changed here.\rUse Global Change utility instead",
               mtInformation, {mbOK}, 0);
    next->SetFocus();
}

namespace {

// Width of seven narrow letters in the field's own font.
Integer SevenLettersWidth(TvxDBCustomLookupCombo* field)
{
    TControlCanvas canvas;
    canvas.SetControl(field);
    canvas.Font()->Assign(field->Font());
    return canvas.TextWidth("iiiiiii");
}

// How much wider the field's text area (its formatting rectangle, left of its button) must be to show seven letters
// of its font; 0 when it is wide enough.
Integer TextRoomLacking(TvxDBCustomLookupCombo* field)
{
    const HWND edit = field->Handle();
    RECT room{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    if (HWND button = GetWindow(edit, GW_CHILD); button && (GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE)) {
        RECT buttonRect;
        GetWindowRect(button, &buttonRect);
        MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&buttonRect), 2);
        room.right = std::min(room.right, buttonRect.left);
    }
    return std::max(0, SevenLettersWidth(field) - Integer(room.right - room.left));
}

}  // namespace

Integer CaseFieldsRoomLacking(TvxDBCustomLookupCombo* clientCode, TvxDBCustomLookupCombo* caseSuffix)
{
    return std::max(TextRoomLacking(clientCode), TextRoomLacking(caseSuffix));
}

void SetAltIDCharCase(TvxDBCustomLookupCombo* alternateID, const std::string& altIDCaption)
{
    alternateID->SetCharCase(altIDCaption == "Y" ? ecUpperCase : ecNormal);
}

std::string FieldText(TDataSet* table, const char* field)
{
    return table->FieldByName(field)->AsString();
}

std::string ClientKey(const std::string& code)
{
    return Format("%-7s", {code});
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string SuffixOf(const std::string& text)
{
    return Trim(text.substr(0, 7));
}

THourGlass::THourGlass() : saved_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }

THourGlass::~THourGlass() { Screen->SetCursor(saved_); }
