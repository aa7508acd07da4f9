/*
 * Wraps the system's rich edit window as a control. TTextAttributes and TParaAttributes read and
 * write character and paragraph formats by window messages, converting between points and the
 * window's twips, and TRichEditStrings shows the window's lines as a string list. Text goes in and
 * out through EM_STREAMIN and EM_STREAMOUT with a cookie that carries the converter, the stream
 * and any exception caught in a callback, which StreamIn and StreamOut raise once the message
 * returns. Rich text read in first passes a TRichTextGuard and a markup filter, and rich text
 * written out is gathered whole as UTF-8 and then mended. The contents are saved to a memory
 * stream when the window is destroyed and streamed back when it is made again, and Print lays out
 * pages through EM_FORMATRANGE on the program's printer.
 */
#include "vcl/RichEdit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <richedit.h>

#include "vcl/Printers.h"
#include "vcl/RichEditPages.h"
#include "vcl/RichTextMarkup.h"

namespace {

// Shared by one stream message and its callbacks through the cookie pointer, and kept on the
// caller's stack for that one message only.
struct TStreamCookie {
    TConversion* Converter;
    TStream* Stream;
    // Set by a callback that caught an exception; the caller raises it after the window's stream
    // has ended.
    std::exception_ptr Failure;
    // Null for plain text, so chunks then pass unfiltered and nothing is collected in Read.
    TRichTextGuard* Guard = nullptr;  // rich text only
    // Handed to MendLoadedRichText after a whole-text stream in.
    std::string Read{};               // the rich text the window was given
    TReaderMarkupFilter Markup{};
    // The window asks for at most size bytes per call, so passed text longer than that waits here
    // for the following calls.
    std::string Pending{};  // read and passed, not yet given to the window
    // Set once the converter gives no bytes; from then on the window is given only what is still
    // pending.
    bool Ended = false;
};

// Reads on until something is there to give the window or the stream ends; false when the guard refuses.
bool FillPending(TStreamCookie& cookie, LONG size)
{
    // At least one byte, so data() is usable when the window asks for 0 bytes; such a read gives 0
    // and ends the stream.
    std::vector<char> chunk(size_t(std::max<LONG>(size, 1)));
    while (cookie.Pending.empty() && !cookie.Ended) {
        // A negative result from the converter counts as 0, that is, as the end of the stream.
        const Integer got = std::max<Integer>(cookie.Converter->ConvertReadStream(cookie.Stream, chunk.data(), size), 0);
        // An empty read also ends the loop when nothing is pending, so the callback reports 0
        // bytes and the window stops reading.
        cookie.Ended = got == 0;
        if (!cookie.Guard) {
            // Pending is empty here (the loop's condition), so the chunk simply becomes it.
            cookie.Pending.assign(chunk.data(), size_t(got));
            continue;
        }
        // The guard sees every raw chunk, the final empty one too; a refusal makes the callback
        // return non-zero, which stops the window's read, and the guard keeps the refusal for
        // StreamIn to raise.
        if (!cookie.Guard->Accept(chunk.data(), got)) return false;
        // The filter applies only once the guard has found rich text; a chunk for which the filter
        // gives nothing leaves Pending empty, so the loop reads again.
        const std::string passed =
            cookie.Guard->RichText() ? cookie.Markup.Pass(chunk.data(), got) : std::string(chunk.data(), size_t(got));
        cookie.Pending += passed;
        cookie.Read += passed;
    }
    return true;
}

// The window's stream callbacks: no exception leaves them; a failure is kept and raised after the stream ends.
DWORD CALLBACK StreamInCallback(DWORD_PTR data, LPBYTE buffer, LONG size, LONG* done)
{
    // data is the address StreamIn put into EDITSTREAM's cookie.
    auto* cookie = reinterpret_cast<TStreamCookie*>(data);
    try {
        *done = 0;
        // A non-zero return stops the window's read and shows up in the EDITSTREAM's error field.
        if (!FillPending(*cookie, size)) return 1;
        *done = LONG(std::min<size_t>(cookie->Pending.size(), size_t(std::max<LONG>(size, 0))));
        std::memcpy(buffer, cookie->Pending.data(), size_t(*done));
        cookie->Pending.erase(0, size_t(*done));
        return 0;
    } catch (...) {
        // An exception must not cross the window's callback, so it is kept and the stream is
        // stopped.
        cookie->Failure = std::current_exception();
        *done = 0;
        return 1;
    }
}

// Hands the window's output to the converter as it comes; done is what the converter reports it
// wrote.
DWORD CALLBACK StreamOutCallback(DWORD_PTR data, LPBYTE buffer, LONG size, LONG* done)
{
    auto* cookie = reinterpret_cast<TStreamCookie*>(data);
    try {
        *done = cookie->Converter->ConvertWriteStream(cookie->Stream, reinterpret_cast<const char*>(buffer), size);
        return 0;
    } catch (...) {
        cookie->Failure = std::current_exception();
        *done = 0;
        return 1;
    }
}

// Collects the window's output in the std::string the cookie points to, always taking every byte
// and never stopping the stream.
DWORD CALLBACK AppendCallback(DWORD_PTR data, LPBYTE buffer, LONG size, LONG* done)
{
    reinterpret_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
    *done = size;
    return 0;
}

// The screen's vertical pixels per inch, for converting point sizes to pixel heights and back.
Integer ScreenPixelsPerInch()
{
    HDC dc = GetDC(nullptr);
    const Integer pixels = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return pixels;
}

// The window measures sizes and indents in twips, 20 to a point: 12 points are 240 twips.
constexpr Integer TwipsPerPoint = 20;

}  // namespace

// By its full path, so no library of that name elsewhere on the search path is loaded in its place.
HMODULE LoadRichEditLibrary()
{
    char directory[MAX_PATH];
    const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    // Zero means the call failed; a value of MAX_PATH or more is the size needed, so the path did
    // not fit.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::string path = std::string(directory) + "\\RICHED20.DLL";
    // Keeps the system from showing an error box if the file is missing; the former mode is put
    // back right after.
    const UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path.c_str());
    SetErrorMode(oldMode);
    return module;
}

// ---- TConversion

Integer TConversion::ConvertReadStream(TStream* stream, char* buffer, Integer bufferSize)
{
    // Passes bytes through unchanged; TCustomRichEdit::DefaultConverter makes the converter each
    // stream uses.
    return stream->Read(buffer, bufferSize);
}

Integer TConversion::ConvertWriteStream(TStream* stream, const char* buffer, Integer bufferSize)
{
    return stream->Write(buffer, bufferSize);
}

// ---- TTextAttributes

struct TTextAttributes::TFormat : CHARFORMAT2A {
    // Zero-filled, so dwMask starts empty and each setter names only the attribute it changes,
    // leaving the others alone; cbSize tells the window which structure it gets.
    TFormat() : CHARFORMAT2A{} { cbSize = sizeof(CHARFORMAT2A); }
};

// SCF_SELECTION reads the selection's format, where the returned mask holds only attributes that
// are the same across the whole selection; SCF_DEFAULT reads the default format.
TTextAttributes::TFormat TTextAttributes::Get() const
{
    TFormat format;
    SendMessageA(richEdit_->Handle(), EM_GETCHARFORMAT, type_ == atSelected ? SCF_SELECTION : SCF_DEFAULT,
                 LPARAM(&format));
    return format;
}

void TTextAttributes::Set(TFormat& format) const
{
    SendMessageA(richEdit_->Handle(), EM_SETCHARFORMAT, type_ == atSelected ? SCF_SELECTION : SCF_DEFAULT,
                 LPARAM(&format));
}

// From a font each property goes by its own message; from other attributes their format is written
// back with the mask as read, so attributes that vary across the source's selection are not
// copied.
void TTextAttributes::Assign(TPersistent* source)
{
    if (auto* font = dynamic_cast<TFont*>(source)) {
        SetColor(font->Color());
        SetName(font->Name());
        SetCharset(font->Charset());
        SetSize(font->Size());
        SetStyle(font->Style());
        SetPitch(font->Pitch());
        return;
    }
    if (auto* attributes = dynamic_cast<TTextAttributes*>(source)) {
        TFormat format = attributes->Get();
        Set(format);
        return;
    }
    TPersistent::Assign(source);
}

void TTextAttributes::AssignTo(TPersistent* dest)
{
    if (auto* font = dynamic_cast<TFont*>(dest)) {
        font->SetColor(Color());
        font->SetName(Name());
        font->SetCharset(Charset());
        font->SetSize(Size());
        font->SetStyle(Style());
        font->SetPitch(Pitch());
        return;
    }
    TPersistent::AssignTo(dest);
}

Byte TTextAttributes::Charset() const { return Get().bCharSet; }

void TTextAttributes::SetCharset(Byte charset)
{
    TFormat format;
    format.dwMask = CFM_CHARSET;
    format.bCharSet = charset;
    Set(format);
}

TColor TTextAttributes::Color() const
{
    const TFormat format = Get();
    // Automatic color follows the window's text color and is reported as clWindowText, not as a
    // fixed RGB value.
    return (format.dwEffects & CFE_AUTOCOLOR) ? clWindowText : TColor(format.crTextColor);
}

void TTextAttributes::SetColor(TColor color)
{
    TFormat format;
    format.dwMask = CFM_COLOR;
    // clWindowText is kept as automatic color so it follows the system setting; other colors,
    // system colors too, are fixed at their RGB value now.
    if (color == clWindowText)
        format.dwEffects = CFE_AUTOCOLOR;
    else
        format.crTextColor = ColorToRGB(color);
    Set(format);
}

// A bit set in the returned mask means that attribute is consistent; the table maps each mask bit
// to its attribute.
TConsistentAttributes TTextAttributes::ConsistentAttributes() const
{
    static const std::pair<DWORD, TConsistentAttribute> masks[] = {
        {CFM_BOLD, caBold},          {CFM_COLOR, caColor},         {CFM_FACE, caFace},
        {CFM_ITALIC, caItalic},      {CFM_SIZE, caSize},           {CFM_STRIKEOUT, caStrikeOut},
        {CFM_UNDERLINE, caUnderline}, {CFM_PROTECTED, caProtected}};
    const TFormat format = Get();
    TConsistentAttributes result;
    for (const auto& [mask, attribute] : masks)
        if (format.dwMask & mask) result.Include(attribute);
    return result;
}

std::string TTextAttributes::Name() const { return Get().szFaceName; }

void TTextAttributes::SetName(const std::string& name)
{
    TFormat format;
    format.dwMask = CFM_FACE;
    // lstrcpynA cuts a longer name to LF_FACESIZE - 1 characters and always ends it.
    lstrcpynA(format.szFaceName, name.c_str(), LF_FACESIZE);
    Set(format);
}

TFontPitch TTextAttributes::Pitch() const
{
    // The low two bits hold the pitch; the family bits above them are ignored here.
    switch (Get().bPitchAndFamily & 3) {
    case FIXED_PITCH: return fpFixed;
    case VARIABLE_PITCH: return fpVariable;
    default: return fpDefault;
    }
}

void TTextAttributes::SetPitch(TFontPitch pitch)
{
    // Indexed by the TFontPitch value, so its order must follow that enumeration's.
    static const BYTE pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
    const TFormat current = Get();  // the pitch goes with the face
    TFormat format;
    format.dwMask = CFM_FACE;
    lstrcpynA(format.szFaceName, current.szFaceName, LF_FACESIZE);
    // The family bits are kept and only the pitch bits are replaced.
    format.bPitchAndFamily = BYTE((current.bPitchAndFamily & ~3) | pitches[pitch]);
    Set(format);
}

bool TTextAttributes::Protected() const { return (Get().dwEffects & CFE_PROTECTED) != 0; }

void TTextAttributes::SetProtected(bool value)
{
    TFormat format;
    format.dwMask = CFM_PROTECTED;
    format.dwEffects = value ? CFE_PROTECTED : 0;
    Set(format);
}

// Integer division truncates: 250 twips read back as 12 points.
Integer TTextAttributes::Size() const { return Get().yHeight / TwipsPerPoint; }

void TTextAttributes::SetSize(Integer size)
{
    TFormat format;
    format.dwMask = CFM_SIZE;
    format.yHeight = size * TwipsPerPoint;
    Set(format);
}

// MulDiv rounds: 10 points at 96 pixels per inch give 13 pixels (13.33), and SetHeight(13) gives
// 13 * 72 / 96 = 9.75, set as 10 points.
Integer TTextAttributes::Height() const { return MulDiv(Size(), ScreenPixelsPerInch(), 72); }

void TTextAttributes::SetHeight(Integer height) { SetSize(MulDiv(height, 72, ScreenPixelsPerInch())); }

TFontStyles TTextAttributes::Style() const
{
    const TFormat format = Get();
    TFontStyles style;
    if (format.dwEffects & CFE_BOLD) style.Include(fsBold);
    if (format.dwEffects & CFE_ITALIC) style.Include(fsItalic);
    if (format.dwEffects & CFE_UNDERLINE) style.Include(fsUnderline);
    if (format.dwEffects & CFE_STRIKEOUT) style.Include(fsStrikeOut);
    return style;
}

void TTextAttributes::SetStyle(TFontStyles style)
{
    TFormat format;
    // All four style bits are in the mask, so a style missing from the set is switched off, not
    // left as it was.
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    if (style.Contains(fsBold)) format.dwEffects |= CFE_BOLD;
    if (style.Contains(fsItalic)) format.dwEffects |= CFE_ITALIC;
    if (style.Contains(fsUnderline)) format.dwEffects |= CFE_UNDERLINE;
    if (style.Contains(fsStrikeOut)) format.dwEffects |= CFE_STRIKEOUT;
    Set(format);
}

// ---- TParaAttributes

struct TParaAttributes::TFormat : PARAFORMAT2 {
    // Zero-filled with an empty mask, as for the character format.
    TFormat() : PARAFORMAT2{} { cbSize = sizeof(PARAFORMAT2); }
};

TParaAttributes::TFormat TParaAttributes::Get() const
{
    TFormat format;
    SendMessageA(richEdit_->Handle(), EM_GETPARAFORMAT, 0, LPARAM(&format));
    return format;
}

void TParaAttributes::Set(TFormat& format) const
{
    SendMessageA(richEdit_->Handle(), EM_SETPARAFORMAT, 0, LPARAM(&format));
}

void TParaAttributes::Assign(TPersistent* source)
{
    if (auto* paragraph = dynamic_cast<TParaAttributes*>(source)) {
        TFormat format = paragraph->Get();
        // The mask is narrowed to these six properties, so the source's other paragraph properties
        // are not written.
        format.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT | PFM_NUMBERING | PFM_TABSTOPS;
        Set(format);
        return;
    }
    TPersistent::Assign(source);
}

TAlignment TParaAttributes::Alignment() const
{
    switch (Get().wAlignment) {
    case PFA_RIGHT: return taRightJustify;
    case PFA_CENTER: return taCenter;
    default: return taLeftJustify;
    }
}

void TParaAttributes::SetAlignment(TAlignment value)
{
    // Indexed by the TAlignment value: left, right, center.
    static const WORD alignments[] = {PFA_LEFT, PFA_RIGHT, PFA_CENTER};
    TFormat format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = alignments[value];
    Set(format);
}

// FirstIndent is the paragraph's start indent; LeftIndent below is the offset, both in points.
Integer TParaAttributes::FirstIndent() const { return Get().dxStartIndent / TwipsPerPoint; }

void TParaAttributes::SetFirstIndent(Integer value)
{
    TFormat format;
    format.dwMask = PFM_STARTINDENT;
    format.dxStartIndent = value * TwipsPerPoint;
    Set(format);
}

Integer TParaAttributes::LeftIndent() const { return Get().dxOffset / TwipsPerPoint; }

void TParaAttributes::SetLeftIndent(Integer value)
{
    TFormat format;
    format.dwMask = PFM_OFFSET;
    format.dxOffset = value * TwipsPerPoint;
    Set(format);
}

Integer TParaAttributes::RightIndent() const { return Get().dxRightIndent / TwipsPerPoint; }

void TParaAttributes::SetRightIndent(Integer value)
{
    TFormat format;
    format.dwMask = PFM_RIGHTINDENT;
    format.dxRightIndent = value * TwipsPerPoint;
    Set(format);
}

TNumberingStyle TParaAttributes::Numbering() const { return Get().wNumbering == PFN_BULLET ? nsBullet : nsNone; }

void TParaAttributes::SetNumbering(TNumberingStyle value)
{
    TFormat format;
    format.dwMask = PFM_NUMBERING;
    format.wNumbering = value == nsBullet ? PFN_BULLET : 0;
    Set(format);
}

Integer TParaAttributes::Tab(Integer index) const
{
    // Checked before rgxTabs is indexed, since the array holds only MaxTabStops entries.
    if (index < 0 || index >= MaxTabStops) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return Get().rgxTabs[index] / TwipsPerPoint;
}

void TParaAttributes::SetTab(Integer index, Integer value)
{
    if (index < 0 || index >= MaxTabStops) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    TFormat tabs = TabStops();
    tabs.rgxTabs[index] = value * TwipsPerPoint;
    // The count grows to cover the index: setting tab 5 on a paragraph with 2 stops gives 6 stops,
    // those between keeping the values the window returned.
    tabs.cTabCount = SHORT(std::max<Integer>(tabs.cTabCount, index + 1));
    Set(tabs);
}

Integer TParaAttributes::TabCount() const { return Get().cTabCount; }

void TParaAttributes::SetTabCount(Integer count)
{
    TFormat tabs = TabStops();
    // Kept within 0 to MaxTabStops; the stop positions themselves stay as read.
    tabs.cTabCount = SHORT(std::clamp<Integer>(count, 0, MaxTabStops));
    Set(tabs);
}

// A format that changes the tab stops alone, holding the current ones.
TParaAttributes::TFormat TParaAttributes::TabStops() const
{
    // Only PFM_TABSTOPS is in the mask, so writing this format changes no other paragraph
    // property.
    const TFormat current = Get();
    TFormat tabs;
    tabs.dwMask = PFM_TABSTOPS;
    tabs.cTabCount = current.cTabCount;
    std::copy(std::begin(current.rgxTabs), std::end(current.rgxTabs), std::begin(tabs.rgxTabs));
    return tabs;
}

// ---- TRichEditStrings

Integer TRichEditStrings::GetCount() const
{
    HWND window = richEdit_->Handle();
    // The window counts an empty line after a final line break; it is dropped, so "a\r\n" counts 1
    // line and an empty text 0.
    LRESULT count = SendMessageA(window, EM_GETLINECOUNT, 0, 0);
    const LRESULT lastStart = SendMessageA(window, EM_LINEINDEX, count - 1, 0);
    if (SendMessageA(window, EM_LINELENGTH, lastStart, 0) == 0) --count;
    return Integer(count);
}

std::string TRichEditStrings::Get(Integer index) const
{
    if (index < 0 || index >= GetCount()) ListIndexError(index);
    HWND window = richEdit_->Handle();
    const LRESULT start = SendMessageA(window, EM_LINEINDEX, index, 0);
    const LRESULT length = SendMessageA(window, EM_LINELENGTH, start, 0);
    // EM_GETLINE reads the buffer's size from its first WORD, so the buffer holds at least a WORD
    // and at most 0xFFFF bytes, three more than the line's length.
    std::vector<char> buffer(std::clamp<LRESULT>(length + 3, sizeof(WORD), 0xFFFF));
    *reinterpret_cast<WORD*>(buffer.data()) = WORD(buffer.size());
    const LRESULT got = SendMessageA(window, EM_GETLINE, index, LPARAM(buffer.data()));
    // EM_GETLINE does not end the text with a zero, so the length it returns, kept within the
    // buffer, sets the string's size; line breaks are then cut off.
    std::string line(buffer.data(), std::clamp<LRESULT>(got, 0, LRESULT(buffer.size())));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

void TRichEditStrings::Put(Integer index, const std::string& s)
{
    // A negative index, or one past the last line (EM_LINEINDEX gives -1), changes nothing.
    if (index < 0) return;
    HWND window = richEdit_->Handle();
    const LRESULT start = SendMessageA(window, EM_LINEINDEX, index, 0);
    if (start < 0) return;
    // The range covers the line's characters but not its break, so the break stays and the line
    // count does not change.
    CHARRANGE range{LONG(start), LONG(start + SendMessageA(window, EM_LINELENGTH, start, 0))};
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&range));
    SendMessageA(window, EM_REPLACESEL, TRUE, LPARAM(s.c_str()));
}

// A line goes in before line index, or after the last line when index is the line count.
void TRichEditStrings::Insert(Integer index, const std::string& s)
{
    if (index < 0) return;
    HWND window = richEdit_->Handle();
    LRESULT start = SendMessageA(window, EM_LINEINDEX, index, 0);
    std::string text = s + "\r\n";
    // Past the last line: the text goes after the end of the line before, with the break put
    // first, so the new line is the last one.
    if (start < 0) {
        if (index == 0) return;
        const LRESULT previous = SendMessageA(window, EM_LINEINDEX, index - 1, 0);
        if (previous < 0) return;
        start = previous + SendMessageA(window, EM_LINELENGTH, previous, 0);
        text = "\r\n" + s;
    }
    CHARRANGE range{LONG(start), LONG(start)};
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&range));
    SendMessageA(window, EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
}

void TRichEditStrings::Delete(Integer index)
{
    if (index < 0) return;
    HWND window = richEdit_->Handle();
    const LRESULT start = SendMessageA(window, EM_LINEINDEX, index, 0);
    if (start < 0) return;
    // The range ends at the next line's start, so the line's break goes too; the last line has no
    // next, and only its characters are removed.
    LRESULT end = SendMessageA(window, EM_LINEINDEX, index + 1, 0);
    if (end < 0) end = start + SendMessageA(window, EM_LINELENGTH, start, 0);
    CHARRANGE range{LONG(start), LONG(end)};
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&range));
    SendMessageA(window, EM_REPLACESEL, TRUE, LPARAM(""));
}

void TRichEditStrings::Clear() { richEdit_->Clear(); }

void TRichEditStrings::LoadFromStream(TStream* stream)
{
    // Kept before the first try, since a failed read of rich text has moved the stream on.
    const Int64 position = stream->Position();
    const UINT format = richEdit_->PlainText() ? SF_TEXT : SF_RTF;
    // Only a window error gives false here; a refusal or a converter's exception is raised by
    // StreamIn and tries no plain text.
    if (richEdit_->StreamIn(stream, format)) return;
    if (format == SF_RTF) {
        stream->SetPosition(position);
        if (richEdit_->StreamIn(stream, SF_TEXT)) return;
    }
    throw EOutOfResources("Failed to Load Stream");
}

void TRichEditStrings::SaveToStream(TStream* stream) const
{
    if (!richEdit_->StreamOut(stream, richEdit_->PlainText() ? SF_TEXT : SF_RTF))
        throw EWriteError("Stream write error");
}

// The paragraphs, each ended by CR LF.
std::string TRichEditStrings::GetTextStr() const
{
    TStringStream stream;
    richEdit_->StreamOut(&stream, SF_TEXT);
    std::string text = stream.DataString();
    // A CR LF is added when the text does not end with one: "a\r\nb" becomes "a\r\nb\r\n", and an
    // empty text stays empty.
    if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)) text += "\r\n";
    return text;
}

void TRichEditStrings::SetTextStr(const std::string& text)
{
    TStringStream stream(text);
    // Loaded as plain text even when the control holds rich text.
    richEdit_->StreamIn(&stream, SF_TEXT);
}

void TRichEditStrings::SetUpdateState(bool updating)
{
    // Nothing is held or redrawn for a control not showing.
    if (!richEdit_->Showing()) return;
    SendMessageA(richEdit_->Handle(), WM_SETREDRAW, !updating, 0);
    if (!updating) {
        richEdit_->Refresh();
        // Dispatch answers CM_TEXTCHANGED by invalidating the whole control.
        richEdit_->Perform(CM_TEXTCHANGED);
    }
}

// ---- TCustomRichEdit

TConversionClass TCustomRichEdit::DefaultConverter = [] { return std::make_unique<TConversion>(); };

TCustomRichEdit::TCustomRichEdit(TComponent* owner)
    : TCustomEdit(owner),
      lines_(std::make_unique<TRichEditStrings>(this)),
      selAttributes_(std::make_unique<TTextAttributes>(this, atSelected)),
      defAttributes_(std::make_unique<TTextAttributes>(this, atDefaultText)),
      paragraph_(std::make_unique<TParaAttributes>(this))
{
    // The control's default size; it does not size itself.
    width_ = 185;
    height_ = 89;
    autoSize_ = false;
}

TCustomRichEdit::~TCustomRichEdit()
{
    // Comes before DestroyHandle so that DestroyWnd, seeing csDestroying, does not save the
    // contents of a control going away.
    Destroying();
    DestroyHandle();
}

void TCustomRichEdit::Publish(TPublisher<TCustomRichEdit>& p)
{
    // A value equal to its Default is not stored.
    p.Property("Lines", &TCustomRichEdit::Lines, &TCustomRichEdit::SetLines);
    p.Property("Alignment", &TCustomRichEdit::Alignment, &TCustomRichEdit::SetAlignment).Default(taLeftJustify);
    p.Property("HideScrollBars", &TCustomRichEdit::HideScrollBars, &TCustomRichEdit::SetHideScrollBars).Default(true);
    p.Property("HideSelection", &TCustomRichEdit::HideSelection, &TCustomRichEdit::SetHideSelection).Default(true);
    p.Property("MaxLength", &TCustomRichEdit::MaxLength, &TCustomRichEdit::SetMaxLength).Default(0);
    p.Property("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText).Default(false);
    p.Property("ScrollBars", &TCustomRichEdit::ScrollBars, &TCustomRichEdit::SetScrollBars).Default(ssNone);
    p.Property("WantReturns", &TCustomRichEdit::WantReturns, &TCustomRichEdit::SetWantReturns).Default(true);
    p.Property("WantTabs", &TCustomRichEdit::WantTabs, &TCustomRichEdit::SetWantTabs).Default(false);
    p.Property("WordWrap", &TCustomRichEdit::WordWrap, &TCustomRichEdit::SetWordWrap).Default(true);
    p.Property("OnSelectionChange", &TCustomRichEdit::OnSelectionChange);
    p.Property("OnProtectChange", &TCustomRichEdit::OnProtectChange);
    p.Property("OnResizeRequest", &TCustomRichEdit::OnResizeRequest);
    p.Property("OnSaveClipboard", &TCustomRichEdit::OnSaveClipboard);
}

void TCustomRichEdit::CreateParams(TCreateParams& params)
{
    // Loaded once, on the first window made, before the window class is asked for.
    static const HMODULE library = LoadRichEditLibrary();  // held for the program's life
    (void)library;
    TCustomEdit::CreateParams(params);
    params.SystemClass = "RICHEDIT20A";
    // Removed for every window and added back below only without word wrap, so a wrapping window
    // never scrolls sideways.
    params.Style &= ~ES_AUTOHSCROLL;
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | (wantReturns_ ? ES_WANTRETURN : 0);
    if (!wordWrap_) params.Style |= ES_AUTOHSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
    if (!hideScrollBars_) params.Style |= ES_DISABLENOSCROLL;
    if (!hideSelection_) params.Style |= ES_NOHIDESEL;
}

void TCustomRichEdit::CreateWnd()
{
    TCustomEdit::CreateWnd();
    // With no MaxLength the limit is set near the largest a LONG can hold.
    SendMessageA(handle_, EM_EXLIMITTEXT, 0, maxLength_ > 0 ? maxLength_ : 0x7FFFFFFE);
    // A null target device wraps at the window's width; a value of 1 means no wrapping.
    SendMessageA(handle_, EM_SETTARGETDEVICE, 0, wordWrap_ ? 0 : 1);
    SetEventMask();
    // Only a window made again has saved contents; they go back as rich text.
    if (!savedContents_) return;
    // StreamIn clears Modified, so the flag as it was is put back after.
    const bool modified = Modified();
    savedContents_->SetPosition(0);
    settingText_ = true;
    try {
        StreamIn(savedContents_.get(), SF_RTF);
    } catch (...) {
        settingText_ = false;
        throw;
    }
    settingText_ = false;
    savedContents_.reset();
    SetModified(modified);
}

// The text survives the window being made again.
void TCustomRichEdit::DestroyWnd()
{
    // The laid-out pages were made for the window going away, so they are dropped.
    pages_.reset();
    if (!state_.Contains(csDestroying)) {
        savedContents_ = std::make_unique<TMemoryStream>();
        StreamOut(savedContents_.get(), SF_RTF);
    }
    TCustomEdit::DestroyWnd();
}

void TCustomRichEdit::SetEventMask()
{
    // Without this mask the window sends none of the notifications that Notify handles.
    SendMessageA(handle_, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED);
}

// Rich text beyond the guard's limits never reaches the window: it is refused. What Wine's reader drops of the
// whole text's rich text is put back.
bool TCustomRichEdit::StreamIn(TStream* stream, UINT format)
{
    std::unique_ptr<TConversion> converter = DefaultConverter();
    TRichTextGuard guard;
    // The guard is given only for rich text, so plain text is streamed unfiltered.
    TStreamCookie cookie{converter.get(), stream, nullptr, (format & SF_RTF) ? &guard : nullptr};
    EDITSTREAM edit{DWORD_PTR(&cookie), 0, &StreamInCallback};
    // settingText_ and the cleared Modified apply only to a whole-text stream, not to one that
    // replaces the selection.
    const bool whole = !(format & SFF_SELECTION);
    if (whole) settingText_ = true;
    SendMessageA(Handle(), EM_STREAMIN, format, LPARAM(&edit));
    // Mends only after a whole, error-free stream in which the guard found rich text.
    if (whole && edit.dwError == 0 && guard.RichText()) MendLoadedRichText(Handle(), cookie.Read);
    if (whole) {
        // Cleared before any raise below, so the flag never stays set after a failure.
        settingText_ = false;
        SetModified(false);
    }
    // A callback's exception comes first, then the guard's refusal; only when neither happened
    // does the window's error decide the result.
    if (cookie.Failure) std::rethrow_exception(cookie.Failure);
    if (guard.Refused()) throw ERichTextRefused(RichTextRefusal(guard));
    return edit.dwError == 0;
}

namespace {

// False when the window reported an error. The window writes UTF-8, which keeps every character it holds; its own
// code pages would give some characters a similar one.
bool StreamRichTextOut(HWND window, UINT format, std::string& rtf)
{
    // The string itself is the cookie, so AppendCallback gathers the whole output in memory.
    EDITSTREAM edit{DWORD_PTR(&rtf), 0, &AppendCallback};
    // The code page goes in the high word, read by the window only with SF_USECODEPAGE.
    SendMessageA(window, EM_STREAMOUT, format | SF_RTF | SF_USECODEPAGE | (CP_UTF8 << 16), LPARAM(&edit));
    // Converted and mended even when the window reported an error.
    rtf = MendWrittenRichText(CodePageRichText(rtf));
    return edit.dwError == 0;
}

}  // namespace

// Gives whatever was gathered; a window error is not reported.
std::string WindowRichText(HWND window, UINT format)
{
    std::string rtf;
    StreamRichTextOut(window, format, rtf);
    return rtf;
}

// Rich text is gathered whole and converted before any byte reaches the stream; plain text streams
// through the cookie.
bool TCustomRichEdit::StreamOut(TStream* stream, UINT format)
{
    std::unique_ptr<TConversion> converter = DefaultConverter();
    if (format & SF_RTF) {
        std::string rtf;
        const bool streamed = StreamRichTextOut(Handle(), format, rtf);
        // Writes until all is written or a write gives 0 or less; for example 10000 bytes written
        // 4096 at a time take three calls (4096, 4096, 1808).
        for (Integer at = 0, written = 1; at < Integer(rtf.size()) && written > 0; at += written)
            written = converter->ConvertWriteStream(stream, rtf.data() + at, Integer(rtf.size()) - at);
        // The result reflects only the window's error, not how much the converter wrote.
        return streamed;
    }
    TStreamCookie cookie{converter.get(), stream, nullptr};
    EDITSTREAM edit{DWORD_PTR(&cookie), 0, &StreamOutCallback};
    SendMessageA(Handle(), EM_STREAMOUT, format, LPARAM(&edit));
    // A converter's exception is raised before the window's error is looked at.
    if (cookie.Failure) std::rethrow_exception(cookie.Failure);
    return edit.dwError == 0;
}

Integer TCustomRichEdit::SelStart()
{
    CHARRANGE range{};
    SendMessageA(Handle(), EM_EXGETSEL, 0, LPARAM(&range));
    return range.cpMin;
}

void TCustomRichEdit::SetSelStart(Integer start)
{
    CHARRANGE range{start, start};
    SendMessageA(Handle(), EM_EXSETSEL, 0, LPARAM(&range));
}

Integer TCustomRichEdit::SelLength()
{
    CHARRANGE range{};
    SendMessageA(Handle(), EM_EXGETSEL, 0, LPARAM(&range));
    return range.cpMax - range.cpMin;
}

void TCustomRichEdit::SetSelLength(Integer length)
{
    CHARRANGE range{};
    SendMessageA(Handle(), EM_EXGETSEL, 0, LPARAM(&range));
    // The start is kept and the end moved: a start of 10 with a length of 5 selects 10 to 15.
    range.cpMax = range.cpMin + length;
    SendMessageA(Handle(), EM_EXSETSEL, 0, LPARAM(&range));
}

std::string TCustomRichEdit::SelText()
{
    // Twice the selected length plus one, so the text and its ending zero fit; the string is cut
    // to the length the window reports.
    std::string text(SelLength() * 2 + 1, '\0');
    const LRESULT length = SendMessageA(Handle(), EM_GETSELTEXT, 0, LPARAM(text.data()));
    text.resize(std::clamp<LRESULT>(length, 0, LRESULT(text.size())));
    return text;
}

void TCustomRichEdit::SetSelText(const std::string& text)
{
    SendMessageA(Handle(), EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
}

Integer TCustomRichEdit::GetTextLen()
{
    // An exact count of characters as the ANSI code page gives them.
    GETTEXTLENGTHEX request{GTL_PRECISE | GTL_NUMCHARS, CP_ACP};
    return Integer(SendMessageA(Handle(), EM_GETTEXTLENGTHEX, WPARAM(&request), 0));
}

// No length means no limit (the window's own default would cut long texts).
void TCustomRichEdit::SetMaxLength(Integer length)
{
    maxLength_ = length;
    // Applied at once when the window exists; CreateWnd applies it to a window made later.
    if (handle_) SendMessageA(handle_, EM_EXLIMITTEXT, 0, length > 0 ? length : 0x7FFFFFFE);
}

void TCustomRichEdit::SetHideSelection(bool value)
{
    hideSelection_ = value;
    if (!handle_) return;
    // ECOOP_AND with all bits but ECO_NOHIDESEL clears that one option; ECOOP_OR sets it.
    SendMessageA(handle_, EM_SETOPTIONS, value ? ECOOP_AND : ECOOP_OR, value ? ~ECO_NOHIDESEL : ECO_NOHIDESEL);
    // A selection hidden until now is shown at once.
    if (!value) SendMessageA(handle_, EM_HIDESELECTION, FALSE, 0);
}

void TCustomRichEdit::SetHideScrollBars(bool value)
{
    if (value == hideScrollBars_) return;
    hideScrollBars_ = value;
    // This style is fixed when the window is made, so it is made again; DestroyWnd and CreateWnd
    // keep the contents.
    RecreateWnd();
}

void TCustomRichEdit::SetScrollBars(TScrollStyle value)
{
    if (value == scrollBars_) return;
    scrollBars_ = value;
    RecreateWnd();
}

void TCustomRichEdit::SetWordWrap(bool value)
{
    if (value == wordWrap_) return;
    wordWrap_ = value;
    RecreateWnd();
}

Integer TCustomRichEdit::FindText(const std::string& searchText, Integer startPos, Integer length,
                                  TSearchTypes options)
{
    FINDTEXTA find{};
    find.chrg.cpMin = startPos;
    // Searches forward from startPos over length characters; EM_FINDTEXT gives the match's
    // position or -1.
    find.chrg.cpMax = startPos + length;
    find.lpstrText = searchText.c_str();
    WPARAM flags = FR_DOWN;
    if (options.Contains(stWholeWord)) flags |= FR_WHOLEWORD;
    if (options.Contains(stMatchCase)) flags |= FR_MATCHCASE;
    return Integer(SendMessageA(Handle(), EM_FINDTEXT, flags, LPARAM(&find)));
}

// The window lays out one page after the other from where the last one ended; printing stops at the end of the
// text and also when a page makes no progress, so a text that cannot be laid out never prints pages without end.
void TCustomRichEdit::Print(const std::string& caption)
{
    TPrinter* printer = Printer();
    printer->SetTitle(caption);
    printer->BeginDoc();
    // The printer's device context is both drawn on and used for the layout.
    HDC dc = printer->Handle();
    const Integer logX = GetDeviceCaps(dc, LOGPIXELSX), logY = GetDeviceCaps(dc, LOGPIXELSY);
    FORMATRANGE range{};
    range.hdc = range.hdcTarget = dc;
    if (IsRectEmpty(&pageRect_)) {
        // Device pixels become twips at 1440 per inch: 4800 pixels at 600 pixels per inch give
        // 11520 twips, 8 inches.
        range.rc = RECT{0, 0, printer->PageWidth() * 1440 / logX, printer->PageHeight() * 1440 / logY};
    } else {
        // pageRect_ is in printer pixels and is converted the same way.
        range.rc = RECT{pageRect_.left * 1440 / logX, pageRect_.top * 1440 / logY, pageRect_.right * 1440 / logX,
                        pageRect_.bottom * 1440 / logY};
    }
    range.rcPage = range.rc;
    const RECT pageArea = range.rc;
    const Integer textLength = GetTextLen();
    const int oldMapMode = SetMapMode(dc, MM_TEXT);
    HWND window = Handle();
    // A request without a range drops any layout the window has kept.
    SendMessageA(window, EM_FORMATRANGE, 0, 0);
    try {
        Integer from = 0;
        for (;;) {
            // The window may shrink rc to the area it used, so each page starts again from the
            // full area.
            range.rc = pageArea;
            range.chrg = CHARRANGE{from, -1};
            const Integer next = Integer(SendMessageA(window, EM_FORMATRANGE, TRUE, LPARAM(&range)));
            // A page that ends where it started gives no progress and stops printing, as does
            // reaching the text's length.
            if (next <= from || next >= textLength) break;
            printer->NewPage();
            from = next;
        }
        printer->EndDoc();
    } catch (...) {
        // Releases the layout and restores the map mode as the normal path does, and aborts a job
        // still open, before the exception goes on.
        SendMessageA(window, EM_FORMATRANGE, 0, 0);
        SetMapMode(dc, oldMapMode);
        if (printer->Printing()) printer->Abort();
        throw;
    }
    SendMessageA(window, EM_FORMATRANGE, 0, 0);
    SetMapMode(dc, oldMapMode);
}

void TCustomRichEdit::SelectionChange()
{
    if (OnSelectionChange) OnSelectionChange(this);
}

bool TCustomRichEdit::ProtectChange(Integer startPos, Integer endPos)
{
    // Without a handler a protected change is refused.
    bool allow = false;
    if (OnProtectChange) OnProtectChange(this, startPos, endPos, allow);
    return allow;
}

bool TCustomRichEdit::SaveClipboard(Integer numObjects, Integer numChars)
{
    // Without a handler the clipboard keeps the text.
    bool save = true;
    if (OnSaveClipboard) OnSaveClipboard(this, numObjects, numChars, save);
    return save;
}

void TCustomRichEdit::RequestSize(const TRect& rect)
{
    if (OnResizeRequest) OnResizeRequest(this, rect);
}

// Notifications of the window (reflected by the parent); a non-zero answer refuses a protected change or the
// clipboard's keeping of the text.
void TCustomRichEdit::Notify(TMessage& message)
{
    const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
    switch (header->code) {
    case EN_SELCHANGE:
        SelectionChange();
        break;
    case EN_PROTECTED: {
        const auto* request = reinterpret_cast<const ENPROTECTED*>(header);
        // 0 lets the window make the protected change; 1 refuses it.
        message.Result = ProtectChange(request->chrg.cpMin, request->chrg.cpMax) ? 0 : 1;
        break;
    }
    case EN_REQUESTRESIZE:
        RequestSize(reinterpret_cast<const REQRESIZE*>(header)->rc);
        break;
    case EN_SAVECLIPBOARD: {
        const auto* request = reinterpret_cast<const ENSAVECLIPBOARD*>(header);
        // 0 lets the clipboard keep the text.
        message.Result = SaveClipboard(request->cObjectCount, request->cch) ? 0 : 1;
        break;
    }
    default:
        break;
    }
}

// A window that lays out nothing of the text on a page (as Wine's does) gets the page laid out by the control; a
// request without a range releases what was laid out.
void TCustomRichEdit::FormatRange(TMessage& message)
{
    const auto* range = reinterpret_cast<const FORMATRANGE*>(message.LParam);
    // A null range is the window's call to drop kept layout, so the control's pages go too.
    if (!range) {
        pages_.reset();
        return;
    }
    // The window already got past the range's start, so its own answer stands.
    if (message.Result > range->chrg.cpMin) return;
    // Made once for the window and kept across pages until released, so each page goes on from the
    // last; a non-zero WParam draws the page as well.
    if (!pages_) pages_ = std::make_unique<TRichEditPages>(handle_);
    message.Result = pages_->FormatRange(*range, message.WParam != 0);
}

void TCustomRichEdit::DefaultHandler(TMessage& message)
{
    // The window handles the message first, so FormatRange can look at its result.
    TCustomEdit::DefaultHandler(message);
    if (message.Msg == EM_FORMATRANGE && handle_) FormatRange(message);
}

namespace {

// The rich text on the clipboard; empty when it holds none.
std::string ClipboardRichText(HWND owner)
{
    // Registered once; the system gives the same number for the same name.
    static const UINT richTextFormat = RegisterClipboardFormatA("Rich Text Format");
    std::string rtf;
    // A clipboard that cannot be opened counts as holding no rich text.
    if (!OpenClipboard(owner)) return rtf;
    if (HANDLE data = GetClipboardData(richTextFormat)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            // strnlen stops at the block's size, so data with no ending zero is not read beyond
            // it.
            rtf.assign(bytes, strnlen(bytes, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return rtf;
}

bool IsPasteKey(const TMessage& message)
{
    // A negative GetKeyState means the key is down; Ctrl+V and Shift+Insert without Ctrl paste.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    return (message.WParam == 'V' && ctrl) || (message.WParam == VK_INSERT && shift && !ctrl);
}

}  // namespace

// Rich text pasted meets the limits of rich text loaded: beyond them it never reaches the window.
void TCustomRichEdit::CheckClipboardRichText() { CheckRichTextLimits(ClipboardRichText(Handle())); }

// Text without a size of its own shows at the font's size in points, as it is saved: the window takes the size
// from the font's height in pixels, a quarter point more at 8 points, which rich text cannot say.
void TCustomRichEdit::TakeFontSize()
{
    CHARFORMAT2A format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_SIZE;
    // The font's size in points as twips: 10 points are 200 twips.
    format.yHeight = Font()->Size() * TwipsPerPoint;
    SendMessageA(handle_, EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&format));
}

void TCustomRichEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_SETFONT:
        // The window takes the font first, then the default size is set over its own.
        TCustomEdit::Dispatch(message);
        if (handle_) TakeFontSize();
        return;
    case CN_NOTIFY:
        Notify(message);
        return;
    case CM_TEXTCHANGED:  // a text streamed in while redraws were held is redrawn whole
        Invalidate();
        return;
    case WM_KEYDOWN:
        // The clipboard is checked before the key reaches the window, which pastes on it.
        if (IsPasteKey(message)) CheckClipboardRichText();
        TCustomEdit::Dispatch(message);
        return;
    case WM_PASTE:
    case EM_PASTESPECIAL:
        CheckClipboardRichText();
        TCustomEdit::Dispatch(message);
        return;
    case WM_GETDLGCODE:
        TCustomEdit::Dispatch(message);
        // The base answer is narrowed: without WantTabs or WantReturns those keys go to the
        // dialog, not the window.
        if (!wantTabs_) message.Result &= ~DLGC_WANTTAB;
        if (!wantReturns_) message.Result &= ~DLGC_WANTALLKEYS;
        return;
    default:
        TCustomEdit::Dispatch(message);
    }
}
