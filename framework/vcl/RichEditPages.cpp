#include "vcl/RichEditPages.h"

#include "vcl/RichEdit.h"
#include "vcl/RichTextMarkup.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>

#include <ole2.h>

namespace {

constexpr Integer TwipsPerInch = 1440;
constexpr Integer DefaultTabTwips = 720;
constexpr wchar_t Bullet[] = L"\x2022";

struct TStreamSource {
    const std::string& Text;
    size_t At = 0;
};

DWORD CALLBACK ReadStreamIn(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done)
{
    auto* source = reinterpret_cast<TStreamSource*>(cookie);
    const size_t count = std::min<size_t>(size, source->Text.size() - source->At);
    std::memcpy(buffer, source->Text.data() + source->At, count);
    source->At += count;
    *done = LONG(count);
    return 0;
}

// A hidden window of the same class holding the window's rich text, whose selection may move freely.
class TWindowCopy {
public:
    explicit TWindowCopy(HWND window)
    {
        char className[64] = "";
        GetClassNameA(window, className, sizeof className);
        handle_ = CreateWindowExA(0, className, "", WS_POPUP | ES_MULTILINE | ES_AUTOHSCROLL, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!handle_) return;
        // Unwrapped: wrapping a long paragraph at a window's width of nothing takes time growing with its square.
        SendMessageA(handle_, EM_SETTARGETDEVICE, 0, 1);
        // The rich text read in takes what it does not say from the default format (the system font's otherwise).
        CHARFORMAT2A defaults{};
        defaults.cbSize = sizeof defaults;
        SendMessageA(window, EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&defaults));
        SendMessageA(handle_, EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&defaults));
        const std::string rtf = WindowRichText(window, SF_RTF);
        TStreamSource source{rtf};
        EDITSTREAM in{DWORD_PTR(&source), 0, &ReadStreamIn};
        SendMessageA(handle_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        SendMessageA(handle_, EM_STREAMIN, SF_RTF, LPARAM(&in));
        ApplyRichTextLineSpacing(handle_, rtf);
    }
    ~TWindowCopy()
    {
        if (handle_) DestroyWindow(handle_);
    }
    TWindowCopy(const TWindowCopy&) = delete;
    TWindowCopy& operator=(const TWindowCopy&) = delete;

    HWND Handle() const { return handle_; }

private:
    HWND handle_ = nullptr;
};

void Select(HWND window, Integer from, Integer to)
{
    CHARRANGE range{from, to};
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&range));
}

// The window's characters as it holds them, one for each text position (a paragraph's end is one).
std::wstring WindowText(HWND window)
{
    GETTEXTLENGTHEX request{GTL_PRECISE | GTL_NUMCHARS, 1200};
    const LRESULT length = std::max<LRESULT>(SendMessageA(window, EM_GETTEXTLENGTHEX, WPARAM(&request), 0), 0);
    std::wstring text(size_t(length) + 1, L'\0');
    GETTEXTEX get{DWORD(text.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
    text.resize(size_t(std::clamp<LRESULT>(SendMessageA(window, EM_GETTEXTEX, WPARAM(&get), LPARAM(text.data())), 0,
                                           length)));
    return text;
}

// The fonts of the runs on one device.
class TDeviceFonts {
public:
    explicit TDeviceFonts(HDC dc) : dc_(dc), pixelsPerInch_(GetDeviceCaps(dc, LOGPIXELSY)) {}
    ~TDeviceFonts()
    {
        for (auto& [run, font] : fonts_) DeleteObject(font);
    }
    TDeviceFonts(const TDeviceFonts&) = delete;
    TDeviceFonts& operator=(const TDeviceFonts&) = delete;

    // Selects the run's font into the device.
    void Select(size_t run, const CHARFORMAT2A& format)
    {
        HFONT& font = fonts_[run];
        if (!font) {
            LOGFONTA log{};
            log.lfHeight = -MulDiv(format.yHeight, pixelsPerInch_, TwipsPerInch);
            log.lfWeight = (format.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
            log.lfItalic = (format.dwEffects & CFE_ITALIC) != 0;
            log.lfUnderline = (format.dwEffects & CFE_UNDERLINE) != 0;
            log.lfStrikeOut = (format.dwEffects & CFE_STRIKEOUT) != 0;
            log.lfCharSet = format.bCharSet;
            log.lfPitchAndFamily = format.bPitchAndFamily;
            lstrcpynA(log.lfFaceName, format.szFaceName, LF_FACESIZE);
            font = CreateFontIndirectA(&log);
        }
        SelectObject(dc_, font);
    }

private:
    HDC dc_;
    Integer pixelsPerInch_;
    std::map<size_t, HFONT> fonts_;
};

using TRun = TRichEditPages::TRun;
using TParagraph = TRichEditPages::TParagraph;
using TObject = TRichEditPages::TObject;

// One line of a paragraph, in pixels of the target device from the page's left edge.
struct TLine {
    Integer Start, End;
    Integer Indent;
    Integer Ascent = 0, Descent = 0;
};

// One page laid out in pixels of the target device and drawn on the rendering device.
class TPageLayout {
public:
    TPageLayout(const std::wstring& text, const std::vector<TRun>& runs, const std::vector<TObject>& objects,
                const FORMATRANGE& range)
        : text_(text), runs_(runs), objects_(objects), target_(range.hdcTarget ? range.hdcTarget : range.hdc),
          render_(range.hdc),
          targetFonts_(target_), renderFonts_(render_)
    {
        pixelsX_ = GetDeviceCaps(target_, LOGPIXELSX);
        pixelsY_ = GetDeviceCaps(target_, LOGPIXELSY);
        left_ = MulDiv(range.rc.left, pixelsX_, TwipsPerInch);
        right_ = MulDiv(range.rc.right, pixelsX_, TwipsPerInch);
        top_ = MulDiv(range.rc.top, pixelsY_, TwipsPerInch);
        bottom_ = MulDiv(range.rc.bottom, pixelsY_, TwipsPerInch);
    }

    Integer Format(const std::vector<TParagraph>& paragraphs, Integer from, Integer to, bool render);

private:
    size_t RunAt(Integer position) const;
    template <class F> void ForEachRun(Integer from, Integer to, F each) const;
    Integer Px(Integer twips) const { return MulDiv(twips, pixelsX_, TwipsPerInch); }
    // Target pixels on the rendering device.
    Integer RenderX(Integer x) const { return MulDiv(x, GetDeviceCaps(render_, LOGPIXELSX), pixelsX_); }
    Integer RenderY(Integer y) const { return MulDiv(y, GetDeviceCaps(render_, LOGPIXELSY), pixelsY_); }
    Integer Py(Integer twips) const { return MulDiv(twips, pixelsY_, TwipsPerInch); }
    std::vector<Integer> Widths(const TParagraph& paragraph);
    Integer TabStop(const PARAFORMAT2& format, Integer x) const;
    template <class F> void Walk(const TParagraph& paragraph, const TLine& line, const std::vector<Integer>& widths,
                                 F each) const;
    std::vector<TLine> BreakLines(const TParagraph& paragraph, const std::vector<Integer>& widths);
    void Measure(TLine& line);
    Integer LineHeight(const TLine& line, const PARAFORMAT2& format) const;
    Integer AlignmentShift(const TParagraph& paragraph, const TLine& line, const std::vector<Integer>& widths) const;
    void Draw(const TParagraph& paragraph, const TLine& line, const std::vector<Integer>& widths, Integer top,
              Integer to);
    void DrawPiece(Integer x, Integer baseline, size_t run, const wchar_t* text, Integer count);

    const TObject* ObjectAt(Integer position) const;
    void DrawObject(const TObject& object, Integer x, Integer baseline);

    const std::wstring& text_;
    const std::vector<TRun>& runs_;
    const std::vector<TObject>& objects_;
    HDC target_, render_;
    TDeviceFonts targetFonts_, renderFonts_;
    Integer pixelsX_, pixelsY_;
    Integer left_, right_, top_, bottom_;
};

size_t TPageLayout::RunAt(Integer position) const
{
    auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                  [](Integer at, const TRun& run) { return at < run.Start; });
    return after == runs_.begin() ? 0 : size_t(after - runs_.begin() - 1);
}

// Calls each(run, from, to) for the pieces of from .. to in one run each.
template <class F> void TPageLayout::ForEachRun(Integer from, Integer to, F each) const
{
    for (Integer at = from; at < to;) {
        const size_t run = RunAt(at);
        const Integer end = run + 1 < runs_.size() ? std::min(to, runs_[run + 1].Start) : to;
        each(run, at, end);
        at = end;
    }
}

std::vector<Integer> TPageLayout::Widths(const TParagraph& paragraph)
{
    std::vector<Integer> widths(paragraph.End - paragraph.Start);
    ForEachRun(paragraph.Start, paragraph.End, [&](size_t run, Integer from, Integer to) {
        targetFonts_.Select(run, runs_[run].Format);
        std::vector<INT> ends(to - from);
        SIZE size;
        GetTextExtentExPointW(target_, text_.data() + from, to - from, 0, nullptr, ends.data(), &size);
        for (Integer i = 0; i < to - from; ++i) widths[from - paragraph.Start + i] = ends[i] - (i ? ends[i - 1] : 0);
    });
    for (const TObject& object : objects_)
        if (object.Position >= paragraph.Start && object.Position < paragraph.End)
            widths[object.Position - paragraph.Start] = Px(object.Size.cx);
    return widths;
}

// The first tab stop right of x (pixels from the page's left edge): the paragraph's own, then every half inch.
Integer TPageLayout::TabStop(const PARAFORMAT2& format, Integer x) const
{
    for (Integer i = 0; i < std::min<Integer>(format.cTabCount, MAX_TAB_STOPS); ++i) {
        const Integer stop = Px(format.rgxTabs[i] & 0x00FFFFFF);
        if (stop > x) return stop;
    }
    const Integer step = std::max(1, Px(DefaultTabTwips));
    return (x / step + 1) * step;
}

// Calls each(position, x, advance) for the line's characters, x from the line's indent, while it answers true.
template <class F>
void TPageLayout::Walk(const TParagraph& paragraph, const TLine& line, const std::vector<Integer>& widths,
                       F each) const
{
    Integer x = 0;
    for (Integer at = line.Start; at < line.End; ++at) {
        const Integer advance = text_[at] == '\t' ? TabStop(paragraph.Format, line.Indent + x) - line.Indent - x
                                                  : widths[at - paragraph.Start];
        if (!each(at, x, advance)) return;
        x += advance;
    }
}

// Lines break after blanks and tabs where the next word would pass the right indent, within a word only when it
// alone is wider than the line; blanks at a line's end may pass it.
std::vector<TLine> TPageLayout::BreakLines(const TParagraph& paragraph, const std::vector<Integer>& widths)
{
    const PARAFORMAT2& format = paragraph.Format;
    const bool bullet = format.wNumbering == PFN_BULLET;
    std::vector<TLine> lines;
    Integer start = paragraph.Start;
    do {
        const bool first = start == paragraph.Start;
        TLine line{start, paragraph.End,
                   std::max(0, Px(format.dxStartIndent + (first && !bullet ? 0 : format.dxOffset)))};
        const Integer room = right_ - left_ - Px(format.dxRightIndent) - line.Indent;
        Integer breakAfter = -1;
        Walk(paragraph, line, widths, [&](Integer at, Integer x, Integer advance) {
            const wchar_t c = text_[at];
            if (c != ' ' && c != '\t' && x + advance > room && at > start) {
                line.End = breakAfter > start ? breakAfter : at;
                return false;
            }
            if (c == ' ' || c == '\t') breakAfter = at + 1;
            return true;
        });
        Measure(line);
        lines.push_back(line);
        start = line.End;
    } while (start < paragraph.End);
    return lines;
}

void TPageLayout::Measure(TLine& line)
{
    auto take = [&](size_t run) {
        targetFonts_.Select(run, runs_[run].Format);
        TEXTMETRICA metrics{};
        GetTextMetricsA(target_, &metrics);
        line.Ascent = std::max<Integer>(line.Ascent, metrics.tmAscent);
        line.Descent = std::max<Integer>(line.Descent, metrics.tmDescent);
    };
    if (line.Start == line.End)
        take(RunAt(line.Start));
    else
        ForEachRun(line.Start, line.End, [&](size_t run, Integer, Integer) { take(run); });
    for (const TObject& object : objects_)
        if (object.Position >= line.Start && object.Position < line.End)
            line.Ascent = std::max(line.Ascent, Py(object.Size.cy));
}

const TObject* TPageLayout::ObjectAt(Integer position) const
{
    auto found = std::lower_bound(objects_.begin(), objects_.end(), position,
                                  [](const TObject& object, Integer at) { return object.Position < at; });
    return found != objects_.end() && found->Position == position ? &*found : nullptr;
}

// The object's picture stands on the baseline: drawn by the object, or else from the picture it holds (as Wine's
// pictures read from rich text, which draw nothing themselves).
void TPageLayout::DrawObject(const TObject& object, Integer x, Integer baseline)
{
    RECT place{RenderX(x), RenderY(baseline - Py(object.Size.cy)), RenderX(x + Px(object.Size.cx)),
               RenderY(baseline)};
    if (OleDraw(object.Object, DVASPECT_CONTENT, render_, &place) == S_OK) return;
    IDataObject* data = nullptr;
    if (object.Object->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)) != S_OK || !data) return;
    FORMATETC picture{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    FORMATETC bitmap{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    STGMEDIUM medium{};
    if (data->GetData(&picture, &medium) == S_OK) {
        PlayEnhMetaFile(render_, medium.hEnhMetaFile, &place);
        ReleaseStgMedium(&medium);
    } else if (data->GetData(&bitmap, &medium) == S_OK) {
        HDC memory = CreateCompatibleDC(render_);
        BITMAP size{};
        GetObjectA(medium.hBitmap, sizeof size, &size);
        HGDIOBJ old = SelectObject(memory, medium.hBitmap);
        StretchBlt(render_, place.left, place.top, place.right - place.left, place.bottom - place.top, memory, 0, 0,
                   size.bmWidth, size.bmHeight, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseStgMedium(&medium);
    }
    data->Release();
}

Integer TPageLayout::LineHeight(const TLine& line, const PARAFORMAT2& format) const
{
    const Integer single = line.Ascent + line.Descent;
    switch (format.bLineSpacingRule) {
    case 1: return single * 3 / 2;
    case 2: return single * 2;
    case 3: return std::max(single, Py(format.dyLineSpacing));
    case 4: return Py(format.dyLineSpacing);
    case 5: return single * format.dyLineSpacing / 20;
    default: return single;
    }
}

Integer TPageLayout::AlignmentShift(const TParagraph& paragraph, const TLine& line,
                                    const std::vector<Integer>& widths) const
{
    const PARAFORMAT2& format = paragraph.Format;
    if (format.wAlignment != PFA_CENTER && format.wAlignment != PFA_RIGHT) return 0;
    Integer width = 0;
    Walk(paragraph, line, widths, [&](Integer at, Integer x, Integer advance) {
        if (!std::wcschr(L" \t\r\n", text_[at])) width = x + advance;
        return true;
    });
    const Integer free = right_ - left_ - Px(format.dxRightIndent) - line.Indent - width;
    return std::max(0, format.wAlignment == PFA_CENTER ? free / 2 : free);
}

void TPageLayout::DrawPiece(Integer x, Integer baseline, size_t run, const wchar_t* text, Integer count)
{
    const CHARFORMAT2A& format = runs_[run].Format;
    renderFonts_.Select(run, format);
    SetTextColor(render_, (format.dwEffects & CFE_AUTOCOLOR) ? RGB(0, 0, 0) : format.crTextColor);
    TextOutW(render_, RenderX(x), RenderY(baseline), text, count);
}

// Each piece of one run between tabs is drawn where the layout put its first character.
void TPageLayout::Draw(const TParagraph& paragraph, const TLine& line, const std::vector<Integer>& widths,
                       Integer top, Integer to)
{
    const Integer baseline = top + line.Ascent;
    const Integer origin = left_ + line.Indent + AlignmentShift(paragraph, line, widths);
    if (line.Start == paragraph.Start && paragraph.Format.wNumbering == PFN_BULLET && line.Start < line.End)
        DrawPiece(left_ + Px(paragraph.Format.dxStartIndent), baseline, RunAt(line.Start), Bullet, 1);
    Integer pieceStart = -1, pieceX = 0;
    size_t pieceRun = 0;
    auto flush = [&](Integer end) {
        if (pieceStart >= 0) DrawPiece(origin + pieceX, baseline, pieceRun, text_.data() + pieceStart, end - pieceStart);
        pieceStart = -1;
    };
    Walk(paragraph, line, widths, [&](Integer at, Integer x, Integer) {
        if (at >= to) return false;
        const TObject* object = ObjectAt(at);
        if (object) DrawObject(*object, origin + x, baseline);
        const bool drawn = !object && !std::wcschr(L"\t\r\n", text_[at]);
        const size_t run = RunAt(at);
        if (pieceStart >= 0 && (!drawn || run != pieceRun)) flush(at);
        if (drawn && pieceStart < 0) {
            pieceStart = at;
            pieceX = x;
            pieceRun = run;
        }
        return true;
    });
    flush(std::min(line.End, to));
}

Integer TPageLayout::Format(const std::vector<TParagraph>& paragraphs, Integer from, Integer to, bool render)
{
    if (bottom_ <= top_ || right_ <= left_) return from;
    const int saved = SaveDC(render_);
    IntersectClipRect(render_, RenderX(left_), RenderY(top_), RenderX(right_), RenderY(bottom_));
    SetBkMode(render_, TRANSPARENT);
    SetTextAlign(render_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    Integer y = top_;
    bool pageTop = true;
    Integer next = to;
    for (const TParagraph& paragraph : paragraphs) {
        if (paragraph.Next <= from) continue;
        if (paragraph.Start >= to) break;
        const std::vector<Integer> widths = Widths(paragraph);
        bool full = false;
        for (const TLine& line : BreakLines(paragraph, widths)) {
            if (line.Start < from) continue;
            if (line.Start >= to) break;
            const Integer before = line.Start == paragraph.Start && !pageTop ? Py(paragraph.Format.dySpaceBefore) : 0;
            const Integer height = LineHeight(line, paragraph.Format);
            // A line taller than the page goes on a page of its own, cut at the page's bottom.
            if (y + before + height > bottom_ && !pageTop) {
                next = line.Start;
                full = true;
                break;
            }
            y += before;
            if (render) Draw(paragraph, line, widths, y, to);
            y += height;
            pageTop = false;
        }
        if (full) break;
        y += Py(paragraph.Format.dySpaceAfter);
    }
    RestoreDC(render_, saved);
    return next;
}

}  // namespace

TRichEditPages::TRichEditPages(HWND window) : text_(WindowText(window))
{
    const TWindowCopy copy(window);
    if (!copy.Handle()) return;
    ReadRuns(copy.Handle());
    ReadParagraphs(copy.Handle());
    ReadObjects(window);
}

TRichEditPages::~TRichEditPages()
{
    for (TObject& object : objects_) object.Object->Release();
}

// The window's objects in text order, sizes from HIMETRIC to twips.
void TRichEditPages::ReadObjects(HWND window)
{
    IRichEditOle* ole = nullptr;
    if (!SendMessageA(window, EM_GETOLEINTERFACE, 0, LPARAM(&ole)) || !ole) return;
    for (LONG i = 0, count = ole->GetObjectCount(); i < count; ++i) {
        REOBJECT object{};
        object.cbStruct = sizeof object;
        if (ole->GetObject(i, &object, REO_GETOBJ_POLEOBJ) != S_OK || !object.poleobj) continue;
        if (object.cp < 0 || object.cp >= LONG(text_.size())) {
            object.poleobj->Release();
            continue;
        }
        const SIZE twips{MulDiv(object.sizel.cx, TwipsPerInch, 2540), MulDiv(object.sizel.cy, TwipsPerInch, 2540)};
        objects_.push_back({Integer(object.cp), twips, object.poleobj});
    }
    ole->Release();
    std::sort(objects_.begin(), objects_.end(),
              [](const TObject& a, const TObject& b) { return a.Position < b.Position; });
}

// The look of from .. to, and whether it is the same throughout.
bool SameLookThroughout(HWND copy, Integer from, Integer to, CHARFORMAT2A& format)
{
    constexpr DWORD look = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE | CFM_FACE |
                           CFM_CHARSET;
    Select(copy, from, to);
    format = CHARFORMAT2A{};
    format.cbSize = sizeof format;
    SendMessageA(copy, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
    return (format.dwMask & look) == look;
}

// Each run reaches as far as the text looks alike: found by doubling its length, then halving the rest.
void TRichEditPages::ReadRuns(HWND copy)
{
    const Integer end = Integer(text_.size()) + 1;  // with the final paragraph mark
    CHARFORMAT2A probe;
    for (Integer start = 0; start < end;) {
        TRun run{start, {}};
        SameLookThroughout(copy, start, start + 1, run.Format);
        Integer alike = start + 1, different = end + 1;
        for (Integer step = 1; alike < end && different > end; step *= 2) {
            const Integer to = std::min(end, alike + step);
            (SameLookThroughout(copy, start, to, probe) ? alike : different) = to;
        }
        while (different - alike > 1 && alike < end) {
            const Integer middle = std::min(end, alike + (different - alike) / 2);
            (SameLookThroughout(copy, start, middle, probe) ? alike : different) = middle;
        }
        runs_.push_back(run);
        start = alike;
    }
}

// A paragraph ends at a carriage return, a line feed or both.
void TRichEditPages::ReadParagraphs(HWND copy)
{
    const Integer length = Integer(text_.size());
    for (Integer start = 0; start < length;) {
        Integer end = start;
        while (end < length && text_[end] != '\r' && text_[end] != '\n') ++end;
        Integer next = std::min(end + 1, length);
        if (end + 1 < length && text_[end] == '\r' && text_[end + 1] == '\n') ++next;
        TParagraph paragraph{start, end, next, {}};
        paragraph.Format.cbSize = sizeof paragraph.Format;
        Select(copy, start, start);
        SendMessageA(copy, EM_GETPARAFORMAT, 0, LPARAM(&paragraph.Format));
        paragraphs_.push_back(paragraph);
        start = next;
    }
}

Integer TRichEditPages::FormatRange(const FORMATRANGE& range, bool render) const
{
    const Integer length = Integer(text_.size());
    const Integer to = range.chrg.cpMax < 0 ? length : std::min<Integer>(range.chrg.cpMax, length);
    const Integer from = std::clamp<Integer>(range.chrg.cpMin, 0, length);
    if (from >= to || !range.hdc) return from;
    TPageLayout layout(text_, runs_, objects_, range);
    return layout.Format(paragraphs_, from, to, render);
}
