// The rich-text control's line list: single lines through the window's edit messages, the whole text through
// the platform rich edit's own lines.
#include "vxcontrols/richtext/vxriched.h"

// ---- TvxRichEditStrings

TStrings* TvxRichEditStrings::PlatformLines() const { return richEdit_->TCustomRichEdit::Lines(); }

Integer TvxRichEditStrings::GetCount() const { return PlatformLines()->Count(); }

std::string TvxRichEditStrings::Get(Integer index) const { return PlatformLines()->Strings(index); }

void TvxRichEditStrings::Put(Integer index, const std::string& s) { PlatformLines()->SetStrings(index, s); }

// Past the last line the text goes after the end of the line before, unless that line is missing or empty.
void TvxRichEditStrings::Insert(Integer index, const std::string& s)
{
    if (index < 0) return;
    HWND window = richEdit_->Handle();
    LRESULT start = SendMessageA(window, EM_LINEINDEX, index, 0);
    std::string text = s + "\r\n";
    if (start < 0) {
        const LRESULT previous = index > 0 ? SendMessageA(window, EM_LINEINDEX, index - 1, 0) : -1;
        if (previous < 0) return;
        const LRESULT length = SendMessageA(window, EM_LINELENGTH, previous, 0);
        if (length == 0) return;
        start = previous + length;
        text = "\r\n" + s;
    }
    CHARRANGE range{LONG(start), LONG(start)};
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&range));
    SendMessageA(window, EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
}

void TvxRichEditStrings::Delete(Integer index) { PlatformLines()->Delete(index); }

void TvxRichEditStrings::Clear() { richEdit_->Clear(); }

void TvxRichEditStrings::LoadFromStream(TStream* stream) { PlatformLines()->LoadFromStream(stream); }

void TvxRichEditStrings::SaveToStream(TStream* stream) const { PlatformLines()->SaveToStream(stream); }

std::string TvxRichEditStrings::GetTextStr() const { return PlatformLines()->Text(); }

// The window tells of no change while the text is set; its own event mask comes back afterwards.
void TvxRichEditStrings::SetTextStr(const std::string& text)
{
    HWND window = richEdit_->Handle();
    const LRESULT mask = SendMessageA(window, EM_GETEVENTMASK, 0, 0);
    SendMessageA(window, EM_SETEVENTMASK, 0, mask & ~ENM_CHANGE);
    try {
        PlatformLines()->SetText(text);
    } catch (...) {
        SendMessageA(window, EM_SETEVENTMASK, 0, mask);
        throw;
    }
    SendMessageA(window, EM_SETEVENTMASK, 0, mask);
}

// Adding the lines moves the selection line by line; OnSelectionChange hears nothing of it.
void TvxRichEditStrings::Assign(TPersistent* source)
{
    TNotifyEvent saved = std::move(richEdit_->OnSelectionChange);
    richEdit_->OnSelectionChange = nullptr;
    try {
        TStrings::Assign(source);
    } catch (...) {
        richEdit_->OnSelectionChange = std::move(saved);
        throw;
    }
    richEdit_->OnSelectionChange = std::move(saved);
}

void TvxRichEditStrings::SetUpdateState(bool updating)
{
    if (!richEdit_->Showing()) return;
    SendMessageA(richEdit_->Handle(), WM_SETREDRAW, !updating, 0);
    if (!updating) {
        richEdit_->Refresh();
        richEdit_->Perform(CM_TEXTCHANGED);
    }
}
