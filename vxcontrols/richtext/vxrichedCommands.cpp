// The rich-text control's editing commands: search and replace, fonts and paragraphs, the context menu, links
// and the mouse, and embedded objects.
#include "vxcontrols/richtext/vxriched.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <richedit.h>

#include "rtl/ProcessStart.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vxcontrols/richtext/vxrchdlg.h"
#include "vxcontrols/richtext/vxricholecallback.h"
#include "vxcontrols/richtext/vxrichtb.h"
#include "vxdata/Vxintl.h"
#include "vxcontrols/richtext/vxrichedInternal.h"

using vxriched_detail::TFlagScope;
using vxriched_detail::THourGlass;

// ---- editing commands: the pure parts

namespace {

// The selection counts as the last hit when it holds exactly a match of the text.
bool SelectionIsHit(TvxSearchTarget& target, const TvxSearchRequest& request)
{
    // The length check alone would accept any text of the right size, so the Find from the
    // selection start, with the same case and whole-word options, confirms that a match begins
    // exactly there.
    const Integer start = target.SelStart();
    return target.SelLength() == Integer(request.FindText.size()) &&
           target.Find(request.FindText, start, target.TextLength(), request.Options) == start;
}

}  // namespace

// Runs one Find Next or one Replace step, or keeps looping for Replace All. It returns true after
// selecting a hit. It returns false when no hit is left, and then resets the state so the next
// search starts at the current selection without a wrap. state.SearchStart marks where the search
// began; once Wrapped is set, hits at or after it no longer count, so the text is covered once.
bool vxSearch(TvxSearchTarget& target, TvxFindState& state, const TvxSearchRequest& request)
{
    // The hit length used both to select a match and to shift SearchStart after a replacement.
    const Integer findLength = Integer(request.FindText.size());
    // After the wrap only the part before the search start is left.
    auto counts = [&](Integer hit) { return hit >= 0 && !(state.Wrapped && hit >= state.SearchStart); };
    // Without Replace All the loop ends at the first selected hit; with it, each pass replaces the
    // hit the previous pass selected.
    for (;;) {
        // An empty find text ends as "no more matches" and resets the state like any other miss.
        if (findLength == 0) break;
        // A Replace click replaces only a selection that is exactly a match, so the first click on
        // a fresh selection just finds and selects.
        if (request.Replace && SelectionIsHit(target, request)) {
            target.ReplaceSelection(request.ReplaceText);
            // Only after the wrap does a replacement lie before SearchStart and move it; for
            // example, start 100, "cat" replaced by "tiger" gives 102.
            if (state.Wrapped) state.SearchStart += Integer(request.ReplaceText.size()) - findLength;
        }
        // Starting one past a selected hit skips the match just handled; for example, "cat"
        // selected at 10 means the search runs from 11.
        const Integer from = target.SelStart() + (SelectionIsHit(target, request) ? 1 : 0);
        Integer hit = target.Find(request.FindText, from, target.TextLength(), request.Options);
        // Once wrapped, a hit at or past the original start is treated as none.
        if (!counts(hit)) hit = -1;
        // The wrap happens once, and only when there is text before the selection; from position 0
        // the whole text has already been searched.
        if (hit < 0 && !state.Wrapped && target.SelStart() > 0) {
            state.Wrapped = true;
            // The second pass runs from the top; counts still rejects hits from SearchStart on.
            hit = target.Find(request.FindText, 0, target.TextLength(), request.Options);
            if (!counts(hit)) hit = -1;
        }
        // No hit on either pass ends the loop.
        if (hit < 0) break;
        // Selecting the hit is what the next call's SelectionIsHit recognises.
        target.Select(hit, findLength);
        if (!request.ReplaceAll) return true;
    }
    // The next search starts from wherever the selection now is.
    state.SearchStart = target.SelStart();
    state.Wrapped = false;
    return false;
}

// Works out the visible, enabled and checked state of every context menu item from the context
// alone, without touching any menu.
std::array<TvxPopupItemState, vxPopupItemCount> vxPopupMenuState(const TvxPopupContext& context)
{
    // A copy, so the exclusions below leave the caller's options unchanged.
    TvxRichEditPopupOptions o = context.Options;
    // Read-only hides formatting, replacing and inserting; Edit, Cut, Copy, Paste and Find stay,
    // and Cut and Paste are disabled below.
    if (context.ReadOnly)
        for (TvxRichEditPopupOption option : {rpoPopupBold, rpoPopupItalic, rpoPopupUnderline, rpoPopupFont,
                                              rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs, rpoPopupReplace,
                                              rpoPopupInsertObject})
            o.Exclude(option);
    // Without OLE the Insert Object item is gone, and no separator stands before nothing.
    if (context.OleDisabled) o.Exclude(rpoPopupInsertObject);
    // Tests whether any option whose numeric value lies in [from, to] is still set. The ranges
    // below group correctly only when options are numbered in the order of the optionItems table,
    // Edit first: 1 to 3 are Cut, Copy and Paste; 4 to 6 the styles; 7 to 10 Font, Bullet,
    // Paragraph and Tabs; 11 and 12 Find and Replace; 13 Insert Object.
    auto any = [&](Integer from, Integer to) {
        for (Integer bit = from; bit <= to; ++bit)
            if (o.Contains(TvxRichEditPopupOption(bit))) return true;
        return false;
    };
    std::array<TvxPopupItemState, vxPopupItemCount> items{};
    static const std::pair<TvxPopupItem, TvxRichEditPopupOption> optionItems[] = {
        {piEdit, rpoPopupEdit},       {piCut, rpoPopupCut},           {piCopy, rpoPopupCopy},
        {piPaste, rpoPopupPaste},     {piBold, rpoPopupBold},         {piItalic, rpoPopupItalic},
        {piUnderline, rpoPopupUnderline}, {piFont, rpoPopupFont},     {piBullet, rpoPopupBullet},
        {piParagraph, rpoPopupParagraph}, {piTabs, rpoPopupTabs},     {piFind, rpoPopupFind},
        {piReplace, rpoPopupReplace}, {piInsertObject, rpoPopupInsertObject}};
    // Each command item is shown exactly when its option is set.
    for (const auto& [item, option] : optionItems) items[item].Visible = o.Contains(option);
    // A separator shows only when an item of the group just before it and some item after it are
    // shown, so none leads, trails or doubles.
    items[piSeparator1].Visible = o.Contains(rpoPopupEdit) && any(1, 13);
    items[piSeparator2].Visible = any(1, 3) && any(4, 13);
    items[piSeparator3].Visible = any(4, 6) && any(7, 13);
    items[piSeparator4].Visible = any(7, 10) && any(11, 13);
    items[piSeparator5].Visible = any(11, 12) && any(13, 13);
    // Cut needs a selection and a writable control; Copy needs only the selection.
    items[piCut].Enabled = context.HasSelection && !context.ReadOnly;
    items[piCopy].Enabled = context.HasSelection;
    // Paste follows the clipboard test, as well as the read-only state.
    items[piPaste].Enabled = context.CanPaste && !context.ReadOnly;
    // Check marks mirror the current paragraph and the selection's style, so the toggle handlers
    // can read the current state from the marks.
    items[piBullet].Checked = context.Numbering;
    items[piBold].Checked = context.Style.Contains(fsBold);
    items[piItalic].Checked = context.Style.Contains(fsItalic);
    items[piUnderline].Checked = context.Style.Contains(fsUnderline);
    return items;
}

// A metafile format on the clipboard allows the paste whatever else is there. Otherwise any bitmap
// format refuses it, and without either the window's own answer decides. For example, {CF_DIB,
// CF_ENHMETAFILE} gives true, and {CF_TEXT, CF_BITMAP} gives false.
bool vxPasteAllowed(bool windowCanPaste, const std::vector<UINT>& clipboardFormats)
{
    bool allowed = windowCanPaste;
    for (UINT format : clipboardFormats) {
        if (format == CF_METAFILEPICT || format == CF_ENHMETAFILE) return true;
        if (format == CF_BITMAP || format == CF_DIB || format == CF_DIBV5) allowed = false;
    }
    return allowed;
}

bool vxShellMayOpenLink(const std::string& link)
{
    std::string lower = link;
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* prefix : {"http://", "https://", "ftp://", "mailto:", "www."})
        if (lower.rfind(prefix, 0) == 0) return true;
    return false;
}

// Builds the paragraph format from the control's own mask, where bits 0 to 8 stand, in order, for
// alignment, numbering, offset, right indent, start indent, tabs, space before, space after and
// line spacing. For example, mask 0x06 sets PFM_NUMBERING and PFM_OFFSET.
PARAFORMAT2 vxParagraphFormat(Integer richEditVersion, Word mask, const std::string& alignmentText, bool bullet,
                              Integer offset, Integer rightIndent, Integer startIndent, Integer tabCount,
                              const Integer* tabs, Integer spaceBefore, Integer spaceAfter, Integer lineSpacing,
                              Byte lineSpacingRule)
{
    static const DWORD platformBits[] = {PFM_ALIGNMENT,   PFM_NUMBERING,   PFM_OFFSET,
                                         PFM_RIGHTINDENT, PFM_STARTINDENT, PFM_TABSTOPS,
                                         PFM_SPACEBEFORE, PFM_SPACEAFTER,  PFM_LINESPACING};
    PARAFORMAT2 format{};
    // Below version 2 the window is handed only the size of a plain PARAFORMAT.
    format.cbSize = richEditVersion < 2 ? sizeof(PARAFORMAT) : sizeof(PARAFORMAT2);
    // Mask bits above 8 are ignored.
    for (Integer bit = 0; bit < 9; ++bit)
        if (mask & (1 << bit)) format.dwMask |= platformBits[bit];
    format.wNumbering = bullet ? PFN_BULLET : 0;
    format.dxStartIndent = startIndent;
    format.dxRightIndent = rightIndent;
    format.dxOffset = offset;
    const TvxRichEditParagraphDlg* texts = vxIntl()->RichEdit()->ParagraphDialog();
    // The alignment is matched against the paragraph dialog's localised captions; any other text,
    // including empty, means centred.
    format.wAlignment = alignmentText == texts->AlignLeft ? PFA_LEFT : alignmentText == texts->AlignRight ? PFA_RIGHT
                                                                                                      : PFA_CENTER;
    // Clamping keeps the copy inside rgxTabs. tabs must hold at least that many entries and may be
    // null only when the count is 0 or less.
    format.cTabCount = SHORT(std::clamp<Integer>(tabCount, 0, MAX_TAB_STOPS));
    for (Integer i = 0; i < format.cTabCount; ++i) format.rgxTabs[i] = tabs[i];
    format.dySpaceBefore = spaceBefore;
    format.dySpaceAfter = spaceAfter;
    format.dyLineSpacing = lineSpacing;
    format.bLineSpacingRule = lineSpacingRule;
    return format;
}

// ---- editing commands of the control

namespace {

// The control's window as the search sees it.
class TWindowSearchTarget : public TvxSearchTarget {
public:
    // Holds the control without owning it; all search operations go through its window.
    explicit TWindowSearchTarget(TvxCustomRichEdit* edit) : edit_(edit) {}
    Integer Find(const std::string& text, Integer start, Integer length, TSearchTypes options) override
    {
        return edit_->FindText(text, start, length, options);
    }
    Integer TextLength() override { return edit_->GetTextLen(); }
    Integer SelStart() override { return edit_->SelStart(); }
    Integer SelLength() override { return edit_->SelLength(); }
    void Select(Integer start, Integer length) override
    {
        // CHARRANGE takes an end position, so the length is turned into start plus length.
        CHARRANGE range{start, start + length};
        SendMessageA(edit_->Handle(), EM_EXSETSEL, 0, LPARAM(&range));
    }
    void ReplaceSelection(const std::string& text) override
    {
        // TRUE lets the replacement be undone.
        SendMessageA(edit_->Handle(), EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
    }

private:
    TvxCustomRichEdit* edit_;
};

// Only case and whole-word matching carry over to the window's search; the direction buttons are
// hidden and unused.
TSearchTypes SearchTypes(TFindOptions options)
{
    TSearchTypes types;
    if (options.Contains(frMatchCase)) types.Include(stMatchCase);
    if (options.Contains(frWholeWord)) types.Include(stWholeWord);
    return types;
}

// First stays -1 until the first font is enumerated; Preferred is set before the enumeration
// starts.
struct TFaceCharsets {
    Integer First = -1;
    bool HasPreferred = false;
    Byte Preferred;
};

// Called once per enumerated font of the face; returning 1 keeps the enumeration going.
int CALLBACK NoteCharset(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data)
{
    auto* charsets = reinterpret_cast<TFaceCharsets*>(data);
    if (charsets->First < 0) charsets->First = font->lfCharSet;
    if (font->lfCharSet == charsets->Preferred) charsets->HasPreferred = true;
    return 1;
}

// A character set the face's fonts are made in: the preferred one when the face has it, else its first; the
// preferred one when no font has that face.
Byte FaceCharset(const std::string& face, Byte preferred)
{
    // DEFAULT_CHARSET with a face name enumerates that face in every character set it has.
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // The zero-filled struct keeps the last byte as the terminator when the name is cut to
    // LF_FACESIZE - 1.
    std::strncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    TFaceCharsets charsets;
    charsets.Preferred = preferred;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(dc, &wanted, NoteCharset, LPARAM(&charsets), 0);
    ReleaseDC(nullptr, dc);
    // For example, a face in sets 0 and 204 with 204 preferred gives 204; a face only in set 0
    // gives 0; an unknown face gives the preferred set.
    return charsets.HasPreferred || charsets.First < 0 ? preferred : Byte(charsets.First);
}

// Indexes by the style's enum value, so the table must follow the order bold, italic, underline,
// strikeout.
DWORD StyleEffect(TFontStyle style)
{
    static const DWORD effects[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT};
    return effects[style];
}

// Converts in two passes: the first call measures the size including the terminator, the second
// fills the buffer. The minimum buffer of 1 covers a failed measure, which yields an empty string.
// Trimming at strlen drops the terminator.
std::string AnsiOf(LPCOLESTR text)
{
    if (!text) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size_t(std::max(size, 1)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(std::strlen(result.c_str()));
    return result;
}

// Sets the pointer to null after releasing it, so repeated calls on the same variable are
// harmless.
template <class T>
void ReleaseInterface(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

// Both find dialogs route their events through DialogFind, DialogReplace and DialogClosed. Up/down
// is hidden because vxSearch always runs forward with a wrap. fdBoth lets the font dialog list
// screen and printer fonts.
void TvxCustomRichEdit::CreateCommandDialogs()
{
    findDialog_ = new TFindDialog(this);
    findDialog_->Options.Include(frHideUpDown);
    findDialog_->OnFind = [this](TObject*) { DialogFind(findDialog_); };
    findDialog_->OnClose = [this](TObject*) { DialogClosed(); };
    replaceDialog_ = new TReplaceDialog(this);
    replaceDialog_->OnFind = [this](TObject*) { DialogFind(replaceDialog_); };
    replaceDialog_->OnReplace = [this](TObject*) { DialogReplace(); };
    replaceDialog_->OnClose = [this](TObject*) { DialogClosed(); };
    fontDialog_ = new TFontDialog(this);
    fontDialog_->Device = fdBoth;
}

// Forwards to the base window search; TWindowSearchTarget reaches the window through this.
Integer TvxCustomRichEdit::FindText(const std::string& searchText, Integer startPos, Integer length,
                                    TSearchTypes options)
{
    return TCustomRichEdit::FindText(searchText, startPos, length, options);
}

void TvxCustomRichEdit::ShowFindDialog()
{
    if (!findDialog_) return;  // none in design mode
    PrepareSearchDialog(findDialog_);
    findDialog_->Execute();
}

void TvxCustomRichEdit::ShowReplaceDialog()
{
    if (!replaceDialog_) return;
    PrepareSearchDialog(replaceDialog_);
    replaceDialog_->Execute();
}

// The dialog starts with the selected text unless that spans lines; the search starts at the selection.
void TvxCustomRichEdit::PrepareSearchDialog(TFindDialog* dialog)
{
    // A selection containing '\r' spans lines and is not offered as search text; the last searched
    // text is used instead.
    const std::string selected = SelText();
    dialog->FindText = selected.empty() || selected.find('\r') != std::string::npos ? findState_.LastFindText
                                                                                     : selected;
    // Each dialog opening starts a fresh search from the current selection.
    findState_.Wrapped = false;
    findState_.SearchStart = SelStart();
    // The original HideSelection is saved only once. Reopening before a close must not capture the
    // false value this method sets.
    if (!hideSelectionSaved_) savedHideSelection_ = HideSelection();
    hideSelectionSaved_ = true;
    // Keeps found matches visible while focus is in the dialog.
    SetHideSelection(false);
}

// FindNext always reads findDialog_, so the sender's text and case/whole-word choices are copied
// there first. For example, Match Case in the Replace dialog turns on frMatchCase in the find
// dialog.
void TvxCustomRichEdit::DialogFind(TFindDialog* dialog)
{
    // Kept as the fallback text for the next opening.
    findState_.LastFindText = dialog->FindText;
    findDialog_->FindText = dialog->FindText;
    // The Replace dialog's own choices count for its Find Next.
    for (TFindOption option : {frMatchCase, frWholeWord}) {
        if (dialog->Options.Contains(option))
            findDialog_->Options.Include(option);
        else
            findDialog_->Options.Exclude(option);
    }
    FindNext();
}

// ReplaceNext reads its text, replacement and options straight from replaceDialog_.
void TvxCustomRichEdit::DialogReplace()
{
    findState_.LastFindText = replaceDialog_->FindText;
    ReplaceNext();
}

// Restores HideSelection once per saved value; clearing the flag makes a second close a no-op.
void TvxCustomRichEdit::DialogClosed()
{
    if (!hideSelectionSaved_) return;
    hideSelectionSaved_ = false;
    SetHideSelection(savedHideSelection_);
}

void TvxCustomRichEdit::FindNext() { Search(findDialog_, false); }

void TvxCustomRichEdit::ReplaceNext() { Search(replaceDialog_, true); }

// Turns the dialog's fields into a request and runs it on the window. A false result, which
// includes an empty find text, shows the no-more-matches message.
void TvxCustomRichEdit::Search(TFindDialog* dialog, bool replace)
{
    if (!dialog) return;
    TvxSearchRequest request;
    request.FindText = dialog->FindText;
    request.ReplaceText = dialog->ReplaceText;
    request.Options = SearchTypes(dialog->Options);
    request.Replace = replace;
    // Replace All is honoured only for a replace, never for Find Next.
    request.ReplaceAll = replace && dialog->Options.Contains(frReplaceAll);
    TWindowSearchTarget target(this);
    if (!vxSearch(target, findState_, request))
        MessageDlg(vxIntl()->UserMessages()->LocateNoMoreMatches, mtInformation, {mbOK}, 0);
}

// Loads the dialog from the selection's attributes. On OK it applies face, size, colour, the four
// effects and the character set to the selection with one message. It returns false when there is
// no dialog or the user cancels.
bool TvxCustomRichEdit::ShowFontDialog()
{
    if (!fontDialog_) return false;
    TTextAttributes* selected = SelAttributes();
    TFont* font = fontDialog_->Font();
    font->SetName(selected->Name());
    font->SetStyle(selected->Style());
    font->SetColor(selected->Color());
    font->SetSize(selected->Size());
    font->SetPitch(selected->Pitch());
    font->SetCharset(selected->Charset());
    // WYSIWYG lists only fonts usable on both screen and printer; it is turned on when the edit
    // width follows the printer.
    if (editWidth_ == rewPrinterSize)
        fontDialog_->Options.Include(fdWysiwyg);
    else
        fontDialog_->Options.Exclude(fdWysiwyg);
    if (!fontDialog_->Execute()) return false;
    BeginFieldEdit();
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE |
                    CFM_CHARSET;
    std::strncpy(format.szFaceName, font->Name().c_str(), LF_FACESIZE - 1);
    // Sizes are in twips, 20 per point; for example, 12 pt gives 240.
    format.yHeight = font->Size() * 20;
    format.crTextColor = ColorToRGB(font->Color());
    // With all four effect bits in the mask and dwEffects starting at zero, a style missing from
    // the font is cleared.
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (font->Style().Contains(style)) format.dwEffects |= StyleEffect(style);
    format.bCharSet = font->Charset();
    ApplyCharFormat(format);
    return true;
}

void TvxCustomRichEdit::SetSelFontName(const std::string& name)
{
    // An unchanged name sends nothing.
    if (SelAttributes()->Name() == name) return;
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE | CFM_CHARSET;
    std::strncpy(format.szFaceName, name.c_str(), LF_FACESIZE - 1);
    // Picks a character set the new face really has, preferring the control font's set, so the
    // face is not swapped for another.
    format.bCharSet = FaceCharset(name, Font()->Charset());
    ApplyCharFormat(format);
}

void TvxCustomRichEdit::SetSelStyle(TFontStyle style, bool on)
{
    BeginFieldEdit();
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    format.dwMask = StyleEffect(style);  // each effect's mask bit is its effect bit
    // Only this effect's bit is in the mask, so the other styles of the selection stay as they
    // are.
    format.dwEffects = on ? StyleEffect(style) : 0;
    ApplyCharFormat(format);
}

void TvxCustomRichEdit::ApplyCharFormat(CHARFORMATA& format)
{
    // SCF_SELECTION limits the change to the selection.
    SendMessageA(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
}

void TvxCustomRichEdit::SetBullets(bool on)
{
    // Bits 1 and 2 set numbering and a 720-twip hanging offset; turning bullets off sets only
    // numbering, leaving the offset.
    if (on)
        ApplyParagraphFormat(0x06, "", true, 720, 0, 0, 0, nullptr, 0, 0, 0, 0);
    else
        ApplyParagraphFormat(0x02, "", false, 0, 0, 0, 0, nullptr, 0, 0, 0, 0);
}

void TvxCustomRichEdit::ApplyParagraphFormat(Word mask, const std::string& alignmentText, bool bullet,
                                             Integer offset, Integer rightIndent, Integer startIndent,
                                             Integer tabCount, const Integer* tabs, Integer spaceBefore,
                                             Integer spaceAfter, Integer lineSpacing, Byte lineSpacingRule)
{
    // The format is built by vxParagraphFormat, so the mask rules and the tab clamp there apply
    // here.
    BeginFieldEdit();
    PARAFORMAT2 format = vxParagraphFormat(richEditVersion_, mask, alignmentText, bullet, offset, rightIndent,
                                           startIndent, tabCount, tabs, spaceBefore, spaceAfter, lineSpacing,
                                           lineSpacingRule);
    SendMessageA(Handle(), EM_SETPARAFORMAT, 0, LPARAM(&format));
}

// Without a window the result carries only cbSize, with an empty mask.
PARAFORMAT2 TvxCustomRichEdit::ParagraphFormat()
{
    PARAFORMAT2 format{};
    format.cbSize = richEditVersion_ < 2 ? sizeof(PARAFORMAT) : sizeof(PARAFORMAT2);
    if (HandleAllocated()) SendMessageA(Handle(), EM_GETPARAFORMAT, 0, LPARAM(&format));
    return format;
}

bool TvxCustomRichEdit::ShowParagraphDialog()
{
    // The unique_ptr frees the dialog on every path. Prepare loads it from this control, and
    // ApplyToRichEdit writes back only after OK.
    std::unique_ptr<TvxRichParagraphDialog> dialog(CreateObject<TvxRichParagraphDialog>(Application));
    dialog->Prepare(this);
    if (dialog->ShowModal() != mrOk) return false;
    dialog->ApplyToRichEdit();
    return true;
}

bool TvxCustomRichEdit::ShowTabDialog()
{
    std::unique_ptr<TvxRichTabDialog> dialog(CreateObject<TvxRichTabDialog>(Application));
    dialog->Prepare(this);
    if (dialog->ShowModal() != mrOk) return false;
    dialog->ApplyToRichEdit();
    return true;
}

// The default attributes take over what differs of the control's font.
void TvxCustomRichEdit::FollowFont()
{
    // Each attribute is set only when it differs from the font.
    if (!HandleAllocated()) return;
    TTextAttributes* attributes = DefAttributes();
    TFont* font = Font();
    if (attributes->Name() != font->Name()) attributes->SetName(font->Name());
    if (attributes->Size() != font->Size()) attributes->SetSize(font->Size());
    if (attributes->Style() != font->Style()) attributes->SetStyle(font->Style());
    if (attributes->Color() != font->Color()) attributes->SetColor(font->Color());
    if (attributes->Charset() != font->Charset()) attributes->SetCharset(font->Charset());
    if (attributes->Pitch() != font->Pitch()) attributes->SetPitch(font->Pitch());
}

// Read-only is lifted while the window is asked, as it refuses every paste then.
bool TvxCustomRichEdit::CanPaste()
{
    HWND window = Handle();
    // The read-only style is read straight from the window.
    const bool readOnly = GetWindowLongA(window, GWL_STYLE) & ES_READONLY;
    if (readOnly) SendMessageA(window, EM_SETREADONLY, FALSE, 0);
    const bool windowCanPaste = SendMessageA(window, EM_CANPASTE, 0, 0) != 0;
    if (readOnly) SendMessageA(window, EM_SETREADONLY, TRUE, 0);
    std::vector<UINT> formats;
    // If the clipboard cannot be opened the list stays empty, and the window's answer alone
    // decides.
    if (OpenClipboard(window)) {
        // EnumClipboardFormats(0) starts the walk, and 0 ends it.
        for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
            formats.push_back(format);
        CloseClipboard();
    }
    return vxPasteAllowed(windowCanPaste, formats);
}

// ---- the context menu

TMenuItem* TvxCustomRichEdit::AddPopupItem(const std::string& caption, TNotifyEvent onClick)
{
    // The control owns the item, and the menu lists it.
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    popupMenu_->Items()->Add(item);
    return item;
}

// Items are added in the group order that the option ranges in vxPopupMenuState expect.
// popupItems_ is indexed by item, separators included, so UpdatePopupMenu can apply states by
// index. The menu becomes the control's own only when none is assigned; object items later go to
// whichever menu is assigned.
void TvxCustomRichEdit::BuildPopupMenu()
{
    popupMenu_ = new TPopupMenu(this);
    // Makes a click handler that performs the given message on the control, for example WM_CUT.
    auto send = [this](UINT msg) { return [this, msg](TObject*) { Perform(msg); }; };
    popupItems_[piEdit] = AddPopupItem("", [this](TObject*) { Execute(); });
    popupItems_[piSeparator1] = AddPopupItem("-", nullptr);
    popupItems_[piCut] = AddPopupItem("", send(WM_CUT));
    popupItems_[piCopy] = AddPopupItem("", send(WM_COPY));
    popupItems_[piPaste] = AddPopupItem("", send(WM_PASTE));
    popupItems_[piSeparator2] = AddPopupItem("-", nullptr);
    popupItems_[piBold] = AddPopupItem("", [this](TObject*) { ToggleStyleItem(piBold, fsBold); });
    popupItems_[piItalic] = AddPopupItem("", [this](TObject*) { ToggleStyleItem(piItalic, fsItalic); });
    popupItems_[piUnderline] = AddPopupItem("", [this](TObject*) { ToggleStyleItem(piUnderline, fsUnderline); });
    popupItems_[piSeparator3] = AddPopupItem("-", nullptr);
    popupItems_[piFont] = AddPopupItem("", [this](TObject*) { ShowFontDialog(); });
    popupItems_[piBullet] = AddPopupItem("", [this](TObject*) { ToggleBulletItem(); });
    popupItems_[piParagraph] = AddPopupItem("", [this](TObject*) { ShowParagraphDialog(); });
    popupItems_[piTabs] = AddPopupItem("", [this](TObject*) { ShowTabDialog(); });
    popupItems_[piSeparator4] = AddPopupItem("-", nullptr);
    popupItems_[piFind] = AddPopupItem("", [this](TObject*) { ShowFindDialog(); });
    popupItems_[piReplace] = AddPopupItem("", [this](TObject*) { ShowReplaceDialog(); });
    popupItems_[piSeparator5] = AddPopupItem("-", nullptr);
    popupItems_[piInsertObject] = AddPopupItem("", [this](TObject*) { InsertObjectDialog(); });
    // States are refreshed each time just before the menu shows.
    popupMenu_->OnPopup = [this](TObject*) { UpdatePopupMenu(); };
    SetPopupCaptions();
    if (!PopupMenu()) SetPopupMenu(popupMenu_);
}

void TvxCustomRichEdit::SetPopupCaptions()
{
    // Does nothing before the menu is built.
    if (!popupMenu_) return;
    const TvxRichEditPopupMenuLabels* labels = vxIntl()->RichEdit()->PopupMenuLabels();
    const std::pair<TvxPopupItem, std::string> captions[] = {
        {piEdit, ReadOnly() ? labels->ViewCaption : labels->EditCaption},
        {piCut, labels->CutCaption}, {piCopy, labels->CopyCaption}, {piPaste, labels->PasteCaption},
        {piBold, labels->BoldCaption}, {piItalic, labels->ItalicCaption}, {piUnderline, labels->UnderlineCaption},
        {piFont, labels->FontCaption}, {piBullet, labels->BulletStyleCaption},
        {piParagraph, labels->ParagraphCaption}, {piTabs, labels->TabsCaption}, {piFind, labels->FindCaption},
        {piReplace, labels->ReplaceCaption}, {piInsertObject, labels->InsertObjectCaption}};
    for (const auto& [item, caption] : captions) popupItems_[item]->SetCaption(caption);
}

// Gathers the control's current state, computes the states purely, then applies them to each item.
// Captions are refreshed too, so the Edit/View caption follows read-only changes.
void TvxCustomRichEdit::UpdatePopupMenu()
{
    TvxPopupContext context;
    context.Options = popupOptions_;
    context.ReadOnly = ReadOnly();
    context.OleDisabled = oleOptions_.Contains(reoDisableOLE);
    context.HasSelection = SelLength() > 0;
    context.CanPaste = CanPaste();
    context.Numbering = Paragraph()->Numbering() != nsNone;
    context.Style = SelAttributes()->Style();
    const auto states = vxPopupMenuState(context);
    SetPopupCaptions();
    for (Integer i = 0; i < vxPopupItemCount; ++i) {
        popupItems_[i]->SetVisible(states[i].Visible);
        popupItems_[i]->SetEnabled(states[i].Enabled);
        popupItems_[i]->SetChecked(states[i].Checked);
    }
}

// The check mark, which UpdatePopupMenu set from the selection, serves as the current state to
// invert.
void TvxCustomRichEdit::ToggleStyleItem(TvxPopupItem item, TFontStyle style)
{
    TMenuItem* menuItem = popupItems_[item];
    SetSelStyle(style, !menuItem->Checked());
    menuItem->SetChecked(!menuItem->Checked());
}

void TvxCustomRichEdit::ToggleBulletItem()
{
    TMenuItem* menuItem = popupItems_[piBullet];
    SetBullets(!menuItem->Checked());
    menuItem->SetChecked(!menuItem->Checked());
}

// ---- links and the mouse

void TvxCustomRichEdit::DoURLOpen(const std::string& url, bool& useDefault)
{
    // A handler may set useDefault to false to keep the shell from opening the link.
    if (OnURLOpen) OnURLOpen(this, url, useDefault);
}

// Only a left click that went down and up on a link opens it; the right button's emulated click never does.
void TvxCustomRichEdit::LinkNotified(const ENLINK& link)
{
    // Notifications caused by RightButtonSelect's emulated click neither arm nor open a link.
    if (emulatingClick_) return;
    if (link.msg == WM_LBUTTONDOWN) {
        linkArmed_ = true;
        return;
    }
    // A release only counts after a press on a link; the flag is cleared before opening, so one
    // press opens at most once.
    if (link.msg != WM_LBUTTONUP || !linkArmed_) return;
    linkArmed_ = false;
    // One byte more than the range is allocated for the terminator, and an inverted range gets
    // just that byte. EM_GETTEXTRANGE returns the number of characters copied, which trims the
    // string. For example, a range of 10 to 30 uses 21 bytes and keeps 20.
    std::string url(size_t(std::max<LONG>(link.chrg.cpMax - link.chrg.cpMin, 0)) + 1, '\0');
    TEXTRANGEA range{link.chrg, url.data()};
    url.resize(size_t(std::max<LRESULT>(SendMessageA(Handle(), EM_GETTEXTRANGE, 0, LPARAM(&range)), 0)));
    bool useDefault = true;
    DoURLOpen(url, useDefault);
    // A veto from the handler or a scheme outside the allowed prefixes stops the shell.
    if (!useDefault || !vxShellMayOpenLink(url)) return;
    THourGlass hourGlass;
    ProcessService()->ShellExecute(Handle(), "OPEN", url, "", "", SW_SHOWNORMAL);
}

// The right button first selects what it points at (an object, say); the release is reported as it happened.
// The link click is disarmed once the window has seen the release (WndProc).
void TvxCustomRichEdit::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // inMouseUp_ keeps a nested call from running the right-button selection again.
    if (inMouseUp_) return;
    TFlagScope guard(inMouseUp_, true);
    if (button == mbRight) RightButtonSelect(x, y);
    TCustomRichEdit::MouseUp(button, shift, x, y);
}

// Sends a left press and release at the point so the window selects whatever is there, such as an
// object. If that leaves only a caret, the earlier selection is restored, so a right click keeps
// selected text for Cut and Copy.
void TvxCustomRichEdit::RightButtonSelect(Integer x, Integer y)
{
    HWND window = Handle();
    CHARRANGE saved{};
    SendMessageA(window, EM_EXGETSEL, 0, LPARAM(&saved));
    {
        // emulatingClick_ is set only around the two sent messages, which makes LinkNotified
        // ignore them.
        TFlagScope emulating(emulatingClick_, true);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    CHARRANGE now{};
    SendMessageA(window, EM_EXGETSEL, 0, LPARAM(&now));
    if (now.cpMin == now.cpMax) SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&saved));
}

// ---- embedded objects

void TvxCustomRichEdit::InstallOleCallback()
{
    // Cleared first so a failed call leaves no stale pointer before the throw.
    richEditOle_ = nullptr;
    if (!SendMessageA(handle_, EM_GETOLEINTERFACE, 0, LPARAM(&richEditOle_)) || !richEditOle_)
        throw Exception("Unable to get interface");
    // From here the window asks oleCallback_ for storage and the like.
    if (!SendMessageA(handle_, EM_SETOLECALLBACK, 0, LPARAM(oleCallback_)))
        throw Exception("Unable to set callback");
}

void TvxCustomRichEdit::ReleaseOle()
{
    // The selected object is released before the interface it came through.
    ReleaseSelectedObject();
    ReleaseInterface(richEditOle_);
}

void TvxCustomRichEdit::ReleaseSelectedObject() { ReleaseInterface(selectedObject_); }

void TvxCustomRichEdit::ClearOleMenuItems()
{
    while (!oleMenuItems_.empty()) delete oleMenuItems_.back();  // each leaves the list as it goes
}

UINT TvxCustomRichEdit::RunInsertObjectDialog(OLEUIINSERTOBJECTA& data) { return OleUIInsertObjectA(&data); }

// The dialog makes the object on a storage of ours and with the window's client site; it goes in through the
// window's OLE interface, so the clipboard is left alone.
bool TvxCustomRichEdit::InsertObjectDialog()
{
    // Without the window's OLE interface there is nowhere to insert, so no dialog is shown.
    if (!richEditOle_) return false;
    IStorage* storage = nullptr;
    if (FAILED(oleCallback_->GetNewStorage(&storage))) return false;
    IOleClientSite* site = nullptr;
    richEditOle_->GetClientSite(&site);
    IOleObject* object = nullptr;
    char file[MAX_PATH] = {};
    OLEUIINSERTOBJECTA data{};
    data.cbStruct = sizeof data;
    // The dialog opens on Create New, allows creating from a file, and disables linking.
    data.dwFlags = IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT | IOF_DISABLELINK;
    data.hWndOwner = Handle();
    data.lpszFile = file;
    data.cchFile = MAX_PATH;
    data.iid = IID_IOleObject;
    data.oleRender = OLERENDER_DRAW;
    data.lpIOleClientSite = site;
    data.lpIStorage = storage;
    // The dialog writes the created object here.
    data.ppvObj = reinterpret_cast<void**>(&object);
    bool inserted = false;
    try {
        // Counts as inserted only when the user confirmed and an object was created.
        if (RunInsertObjectDialog(data) == OLEUI_OK && object) {
            InsertOleObject(object, storage, data.clsid);
            inserted = true;
        }
    } catch (...) {
        ReleaseInterface(object);
        ReleaseInterface(site);
        ReleaseInterface(storage);
        Invalidate();
        throw;
    }
    ReleaseInterface(object);
    ReleaseInterface(site);
    ReleaseInterface(storage);
    Invalidate();
    return inserted;
}

// Collapses the selection to its start so the object goes in there without replacing selected
// text. Afterwards it selects the single character before the caret, which is the new object.
void TvxCustomRichEdit::InsertOleObject(IOleObject* object, IStorage* storage, const CLSID& classId)
{
    HWND window = Handle();
    IOleClientSite* site = nullptr;
    OleCheck(richEditOle_->GetClientSite(&site));
    // Marks the object as embedded in this container.
    OleSetContainedObject(object, TRUE);
    CHARRANGE range{};
    SendMessageA(window, EM_EXGETSEL, 0, LPARAM(&range));
    range.cpMax = range.cpMin;
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&range));
    REOBJECT reo{};
    reo.cbStruct = sizeof reo;
    // REO_CP_SELECTION inserts at the collapsed selection set just above.
    reo.cp = REO_CP_SELECTION;
    reo.clsid = classId;
    reo.poleobj = object;
    reo.pstg = storage;
    reo.polesite = site;
    reo.dvaspect = DVASPECT_CONTENT;
    reo.dwFlags = REO_RESIZABLE;
    const HRESULT result = richEditOle_->InsertObject(&reo);
    // The site is released before OleCheck can throw.
    site->Release();
    OleCheck(result);
    if (CanFocus()) SetFocus();
    SendMessageA(window, EM_EXGETSEL, 0, LPARAM(&range));
    // For example, an object inserted at 5 leaves the caret at 6, so 5 to 6 is selected; the max
    // guards a caret at 0.
    range.cpMin = std::max<LONG>(range.cpMax - 1, 0);
    range.cpMax = range.cpMin + 1;
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&range));
}

// A separator and the object's item (its verbs as sub-items) go to the end of the assigned context menu.
void TvxCustomRichEdit::AddObjectMenuItems()
{
    // Earlier object items and the earlier selected object are dropped first, so repeated calls do
    // not stack.
    ClearOleMenuItems();
    REOBJECT reo{};
    reo.cbStruct = sizeof reo;
    ReleaseSelectedObject();
    verbNames_.clear();
    // With no selected object the menu gets no object items.
    if (FAILED(richEditOle_->GetObject(REO_IOB_SELECTION, &reo, REO_GETOBJ_POLEOBJ)) || !reo.poleobj) return;
    // The reference from GetObject is kept until the next call or ReleaseOle.
    selectedObject_ = reo.poleobj;
    LPOLESTR typeName = nullptr;
    const bool named = SUCCEEDED(selectedObject_->GetUserType(USERCLASSTYPE_SHORT, &typeName)) && typeName;
    // For example, a type named "Bitmap Image" gives "Bitmap Image &Object", with O as the
    // accelerator. An object without a name is captioned "Object" and gets no verbs.
    const std::string caption = named ? AnsiOf(typeName) + " &Object" : "Object";
    if (typeName) CoTaskMemFree(typeName);
    TMenuItem* root = PopupMenu()->Items();
    // The separator comes first, then the object item; both are tracked so ClearOleMenuItems can
    // remove them.
    for (const std::string& text : {std::string("-"), caption}) {
        auto* item = new TMenuItem(this);
        item->SetCaption(text);
        root->Add(item);
        oleMenuItems_.push_back(item);
    }
    TMenuItem* objectItem = oleMenuItems_.back();
    // In read-only mode the object item shows but is disabled, with no verbs.
    if (ReadOnly()) {
        objectItem->SetEnabled(false);
        return;
    }
    if (!named) return;
    ReadVerbs(selectedObject_);
    for (size_t i = 0; i < verbNames_.size(); ++i) {
        auto* item = new TMenuItem(this);
        item->SetCaption(verbNames_[i].first);
        // Tag holds the index into verbNames_ that DoVerb receives.
        item->SetTag(Integer(i));
        // The verb number sits in the low 16 bits; the SmallInt cast keeps its sign, and verb 0
        // becomes the default item.
        item->SetDefault(SmallInt(LOWORD(verbNames_[i].second)) == 0);
        item->OnClick = [this](TObject* sender) { DoVerb(static_cast<TMenuItem*>(sender)->Tag()); };
        objectItem->Add(item);
    }
}

// The verbs meant for the container's menu, up to the first that is not.
void TvxCustomRichEdit::ReadVerbs(IOleObject* object)
{
    verbNames_.clear();
    IEnumOLEVERB* verbs = nullptr;
    if (FAILED(object->EnumVerbs(&verbs)) || !verbs) return;
    OLEVERB verb{};
    ULONG fetched = 0;
    // Verbs are fetched one at a time until the enumerator reports no more.
    while (verbs->Next(1, &verb, &fetched) == S_OK && fetched == 1) {
        const std::string name = AnsiOf(verb.lpszVerbName);
        if (verb.lpszVerbName) CoTaskMemFree(verb.lpszVerbName);
        // The name is freed before this test, so stopping at the first negative or off-menu verb
        // leaks nothing.
        if (verb.lVerb < 0 || !(verb.grfAttribs & OLEVERBATTRIB_ONCONTAINERMENU)) break;
        // Packs the verb number in the low 16 bits and the menu flags in the high 16 bits; for
        // example, verb 1 with flags 1 gives 0x00010001.
        verbNames_.emplace_back(name, Cardinal(LOWORD(verb.lVerb)) | (Cardinal(verb.fuFlags) << 16));
    }
    verbs->Release();
}

// Index 0 always runs verb 0, even with an empty list; other indices map through verbNames_ and
// throw when out of range.
void TvxCustomRichEdit::DoVerb(Integer index)
{
    if (!richEditOle_ || !selectedObject_) return;
    LONG verb = 0;
    if (index != 0) {
        if (index < 0 || index >= Integer(verbNames_.size())) throw EOleError("Invalid Verb");
        verb = SmallInt(LOWORD(verbNames_[size_t(index)].second));
    }
    IOleClientSite* site = nullptr;
    OleCheck(richEditOle_->GetClientSite(&site));
    RECT client = ClientRect();
    // The client rectangle is passed as the object's position, and the control's window as the
    // parent.
    const HRESULT result = selectedObject_->DoVerb(verb, nullptr, site, 0, Handle(), &client);
    // The site is released before OleCheck can throw.
    site->Release();
    OleCheck(result);
}
