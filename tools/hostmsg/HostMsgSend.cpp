/*
 * Finds the tracking program's main window by its class and sends it a registered message whose
 * lParam low word carries a global atom. TSentAtom owns the atom, so it is deleted only after the
 * synchronous send has returned or timed out.
 */
#include "tools/hostmsg/HostMsgSend.h"

#include "rtl/WinApi.h"

const char* const TrackingMainWindowClass = "DunTDunTrakF";

namespace {

// A global atom deleted when the message is done with it.
class TSentAtom {
public:
    explicit TSentAtom(const std::string& text) : atom_(text.empty() ? 0 : GlobalAddAtomA(text.c_str())) {}
    ~TSentAtom()
    {
        if (atom_) GlobalDeleteAtom(atom_);
    }
    TSentAtom(const TSentAtom&) = delete;
    TSentAtom& operator=(const TSentAtom&) = delete;
    ATOM Atom() const { return atom_; }

private:
    ATOM atom_;
};

}  // namespace

bool TrackingProgramRuns() { return FindWindowA(TrackingMainWindowClass, nullptr) != nullptr; }

bool SendHostMessage(const std::string& messageName, const std::string& atomText, Cardinal timeoutMs)
{
    const UINT message = RegisterWindowMessageA(messageName.c_str());
    TSentAtom atom(atomText);
    // An empty text means no atom, and lParam 0 is sent. Only a non-empty text whose atom could
    // not be added is a failure.
    if (message == 0 || (!atomText.empty() && atom.Atom() == 0)) return false;
    HWND target = FindWindowA(TrackingMainWindowClass, nullptr);
    if (!target) return false;
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(target, message, 0, MAKELPARAM(atom.Atom(), 0), SMTO_ABORTIFHUNG, timeoutMs,
                               &result) != 0;
}
