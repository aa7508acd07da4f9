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

// A list paragraph's number as its numbering writes it: in digits, letters (a .. z, aa ..) or roman numerals.
std::wstring NumberText(WORD numbering, Integer number)
{
    std::wstring text;
    if (numbering == PFN_LCLETTER || numbering == PFN_UCLETTER) {
        for (Integer n = std::max<Integer>(number, 1); n > 0; n = (n - 1) / 26)
            text.insert(text.begin(), wchar_t((numbering == PFN_LCLETTER ? L'a' : L'A') + (n - 1) % 26));
    } else if (numbering == PFN_LCROMAN || numbering == PFN_UCROMAN) {
        static const struct {
            Integer Value;
            const wchar_t* Letters;
        } numerals[] = {{1000, L"m"}, {900, L"cm"}, {500, L"d"}, {400, L"cd"}, {100, L"c"}, {90, L"xc"}, {50, L"l"},
                        {40, L"xl"}, {10, L"x"}, {9, L"ix"}, {5, L"v"}, {4, L"iv"}, {1, L"i"}};
        Integer n = std::max<Integer>(number, 1);
        for (const auto& numeral : numerals)
            for (; n >= numeral.Value; n -= numeral.Value) text += numeral.Letters;
        if (numbering == PFN_UCROMAN)
            for (wchar_t& letter : text) letter = wchar_t(letter - L'a' + L'A');
    } else {
        text = std::to_wstring(number);
    }
    return text;
}

// The bullet or number a paragraph's first line starts with, the number in the numbering's style.
std::wstring ListLabel(const PARAFORMAT2& format, Integer number)
{
    if (format.wNumbering == PFN_BULLET) return Bullet;
    if (format.wNumbering < PFN_ARABIC || format.wNumbering > PFN_UCROMAN) return L"";
    const std::wstring text = NumberText(format.wNumbering, number);
    switch (format.wNumberingStyle & 0xFF00) {
    case PFNS_PARENS: return L"(" + text + L")";
    case PFNS_PERIOD: return text + L".";
    case PFNS_PLAIN: return text;
    case PFNS_NONUMBER: return L"";
    default: return text + L")";
    }
}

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
        rtf_ = WindowRichText(window, SF_RTF);
        TStreamSource source{rtf_};
        EDITSTREAM in{DWORD_PTR(&source), 0, &ReadStreamIn};
        SendMessageA(handle_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        SendMessageA(handle_, EM_STREAMIN, SF_RTF, LPARAM(&in));
        MendLoadedRichText(handle_, rtf_);
    }
    ~TWindowCopy()
    {
        if (handle_) DestroyWindow(handle_);
    }
    TWindowCopy(const TWindowCopy&) = delete;
    TWindowCopy& operator=(const TWindowCopy&) = delete;

    HWND Handle() const { return handle_; }
    const std::string& RichText() const { return rtf_; }

private:
    HWND handle_ = nullptr;
    std::string rtf_;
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
using TRow = TRichEditPages::TRow;

// One line of a paragraph in pixels of the target device: its column's edges (the page's or a table cell's), its
// indent from the left one.
struct TLine {
    Integer Start, End;
    Integer Left, Right;
    Integer Indent;
    Integer Ascent = 0, Descent = 0;
};

// A paragraph's lines laid out in a column and the height they take with the paragraph's spacing.
struct TPlacedParagraph {
    const TParagraph* Paragraph;
    std::vector<Integer> Widths;
    std::vector<TLine> Lines;
    Integer Before, Height;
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

    Integer Format(const std::vector<TParagraph>& paragraphs, const std::vector<TRow>& rows, Integer from,
                   Integer to, bool render);

private:
    TPlacedParagraph Place(const TParagraph& paragraph, Integer left, Integer right, bool spaceBefore);
    bool PlaceRow(const std::vector<TParagraph>& paragraphs, const TRow& row, Integer from, Integer to, bool render);
    size_t RunAt(Integer position) const;
    template <class F> void ForEachRun(Integer from, Integer to, F each) const;
    Integer Px(Integer twips) const { return MulDiv(twips, pixelsX_, TwipsPerInch); }
    // Target pixels on the rendering device.
    Integer RenderX(Integer x) const { return MulDiv(x, GetDeviceCaps(render_, LOGPIXELSX), pixelsX_); }
    Integer RenderY(Integer y) const { return MulDiv(y, GetDeviceCaps(render_, LOGPIXELSY), pixelsY_); }
    Integer Py(Integer twips) const { return MulDiv(twips, pixelsY_, TwipsPerInch); }
    std::vector<Integer> Widths(const TParagraph& paragraph);
    Integer TabStop(const PARAFORMAT2& format, Integer x) const;
    Integer LabelWidth(const TParagraph& paragraph);
    template <class F> void Walk(const TParagraph& paragraph, const TLine& line, const std::vector<Integer>& widths,
                                 F each) const;
    std::vector<TLine> BreakLines(const TParagraph& paragraph, const std::vector<Integer>& widths, Integer left,
                                  Integer right);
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
    Integer y_ = 0;        // where the next line goes
    bool pageTop_ = true;  // nothing placed on the page yet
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

// The width a list paragraph's label takes with a blank after it, in its first character's font.
Integer TPageLayout::LabelWidth(const TParagraph& paragraph)
{
    targetFonts_.Select(RunAt(paragraph.Start), runs_[RunAt(paragraph.Start)].Format);
    const std::wstring label = paragraph.Label + L" ";
    SIZE size{};
    GetTextExtentPoint32W(target_, label.c_str(), Integer(label.size()), &size);
    return size.cx;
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
std::vector<TLine> TPageLayout::BreakLines(const TParagraph& paragraph, const std::vector<Integer>& widths,
                                           Integer left, Integer right)
{
    const PARAFORMAT2& format = paragraph.Format;
    const bool listed = !paragraph.Label.empty();
    std::vector<TLine> lines;
    Integer start = paragraph.Start;
    do {
        const bool first = start == paragraph.Start;
        TLine line{start, paragraph.End, left, right,
                   std::max(0, Px(format.dxStartIndent + (first && !listed ? 0 : format.dxOffset)))};
        if (first && listed) line.Indent = std::max(line.Indent, Px(format.dxStartIndent) + LabelWidth(paragraph));
        const Integer room = right - left - Px(format.dxRightIndent) - line.Indent;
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
    const Integer free = line.Right - line.Left - Px(format.dxRightIndent) - line.Indent - width;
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
    const Integer origin = line.Left + line.Indent + AlignmentShift(paragraph, line, widths);
    if (line.Start == paragraph.Start && !paragraph.Label.empty() && line.Start < line.End)
        DrawPiece(line.Left + Px(paragraph.Format.dxStartIndent), baseline, RunAt(line.Start), paragraph.Label.c_str(),
                  Integer(paragraph.Label.size()));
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

TPlacedParagraph TPageLayout::Place(const TParagraph& paragraph, Integer left, Integer right, bool spaceBefore)
{
    TPlacedParagraph placed{&paragraph, Widths(paragraph), {}, spaceBefore ? Py(paragraph.Format.dySpaceBefore) : 0, 0};
    placed.Lines = BreakLines(paragraph, placed.Widths, left, right);
    placed.Height = placed.Before + Py(paragraph.Format.dySpaceAfter);
    for (const TLine& line : placed.Lines) placed.Height += LineHeight(line, paragraph.Format);
    return placed;
}

// The row's cells side by side from the next line down, each cell's paragraphs one below the other, the row as
// high as its highest cell; false when it does not fit below what the page holds already.
bool TPageLayout::PlaceRow(const std::vector<TParagraph>& paragraphs, const TRow& row, Integer from, Integer to,
                           bool render)
{
    std::vector<TPlacedParagraph> placed;
    std::vector<Integer> heights(row.Edges.size(), 0);
    for (size_t i = row.First + 1; i < row.Last; ++i) {
        const TParagraph& paragraph = paragraphs[i];
        const Integer cellLeft = paragraph.Cell ? row.Edges[paragraph.Cell - 1] : row.Left;
        placed.push_back(Place(paragraph, left_ + Px(cellLeft + row.Gap), left_ + Px(row.Edges[paragraph.Cell] - row.Gap),
                               !pageTop_ || heights[paragraph.Cell] > 0));
        heights[paragraph.Cell] += placed.back().Height;
    }
    const Integer height = heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
    if (y_ + height > bottom_ && !pageTop_) return false;
    std::fill(heights.begin(), heights.end(), 0);
    for (const TPlacedParagraph& paragraph : placed) {
        Integer y = y_ + heights[paragraph.Paragraph->Cell] + paragraph.Before;
        for (const TLine& line : paragraph.Lines) {
            if (render && line.Start >= from && line.Start < to) Draw(*paragraph.Paragraph, line, paragraph.Widths, y, to);
            y += LineHeight(line, paragraph.Paragraph->Format);
        }
        heights[paragraph.Paragraph->Cell] += paragraph.Height;
    }
    y_ += height;
    pageTop_ = false;
    return true;
}

Integer TPageLayout::Format(const std::vector<TParagraph>& paragraphs, const std::vector<TRow>& rows, Integer from,
                            Integer to, bool render)
{
    if (bottom_ <= top_ || right_ <= left_) return from;
    const int saved = SaveDC(render_);
    IntersectClipRect(render_, RenderX(left_), RenderY(top_), RenderX(right_), RenderY(bottom_));
    SetBkMode(render_, TRANSPARENT);
    SetTextAlign(render_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    y_ = top_;
    pageTop_ = true;
    Integer next = to;
    auto row = rows.begin();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const TParagraph& paragraph = paragraphs[i];
        if (paragraph.Start >= to) break;
        if (row != rows.end() && row->First == i) {
            const bool before = paragraphs[row->Last].Next <= from;
            if (!before && !PlaceRow(paragraphs, *row, from, to, render)) {
                next = paragraph.Start;
                break;
            }
            i = row++->Last;
            continue;
        }
        if (paragraph.Next <= from) continue;
        const TPlacedParagraph placed = Place(paragraph, left_, right_, true);
        bool full = false;
        for (const TLine& line : placed.Lines) {
            if (line.Start < from) continue;
            if (line.Start >= to) break;
            const Integer before = line.Start == paragraph.Start && !pageTop_ ? placed.Before : 0;
            const Integer height = LineHeight(line, paragraph.Format);
            // A line taller than the page goes on a page of its own, cut at the page's bottom.
            if (y_ + before + height > bottom_ && !pageTop_) {
                next = line.Start;
                full = true;
                break;
            }
            y_ += before;
            if (render) Draw(paragraph, line, placed.Widths, y_, to);
            y_ += height;
            pageTop_ = false;
        }
        if (full) break;
        y_ += Py(paragraph.Format.dySpaceAfter);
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
    ReadRows(RichTextRowCellEdges(copy.RichText()));
    NumberParagraphs();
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

namespace {

PARAFORMAT2 ParagraphFormatAt(HWND copy, Integer position)
{
    PARAFORMAT2 format{};
    format.cbSize = sizeof format;
    Select(copy, position, position);
    SendMessageA(copy, EM_GETPARAFORMAT, 0, LPARAM(&format));
    return format;
}

// The window holds a table's row start and end marks as paragraphs of a carriage return and a line feed.
bool IsRowMark(const std::wstring& text, const TParagraph& paragraph)
{
    return paragraph.Start == paragraph.End && paragraph.Next == paragraph.End + 2 && text[paragraph.End] == '\r' &&
           (paragraph.Format.wEffects & PFE_TABLE);
}

}  // namespace

// A cell of a table ends at a tab that ends its paragraph, the last one before the row's end mark; a tab within a
// cell's paragraph is text. Told apart as the copy lays them out: the next cell goes on right of its line's end,
// where a line wrapped after a tab goes on at the left.
std::vector<Integer> TRichEditPages::CellMarks(HWND copy) const
{
    auto line = [&](Integer at) { return SendMessageA(copy, EM_EXLINEFROMCHAR, 0, at); };
    auto x = [&](Integer at) {
        POINTL point{};
        SendMessageA(copy, EM_POSFROMCHAR, WPARAM(&point), at);
        return point.x;
    };
    std::vector<Integer> marks;
    const Integer length = Integer(text_.size());
    for (Integer at = 0; at + 1 < length; ++at) {
        if (text_[at] != '\t' || !(ParagraphFormatAt(copy, at).wEffects & PFE_TABLE)) continue;
        const bool lastCell = at + 2 < length && text_[at + 1] == '\r' && text_[at + 2] == '\n';
        if (lastCell || (line(at + 1) != line(at) && x(at + 1) > x(at))) marks.push_back(at);
    }
    return marks;
}

// A paragraph ends at a carriage return, a line feed or both, or at a table cell's end.
void TRichEditPages::ReadParagraphs(HWND copy)
{
    const std::vector<Integer> marks = CellMarks(copy);
    auto mark = marks.begin();
    const Integer length = Integer(text_.size());
    for (Integer start = 0; start < length;) {
        Integer end = start;
        while (mark != marks.end() && *mark < start) ++mark;
        const Integer cellEnd = mark == marks.end() ? length : *mark;
        while (end < length && end < cellEnd && text_[end] != '\r' && text_[end] != '\n') ++end;
        Integer next = std::min(end + 1, length);
        if (end + 1 < length && text_[end] == '\r' && text_[end + 1] == '\n') ++next;
        TParagraph paragraph{start, end, next, ParagraphFormatAt(copy, start), -1, {}};
        paragraphs_.push_back(paragraph);
        start = next;
    }
}

// The rows of tables, each with its cells' edges as the rich text gives them in turn; a row within a cell stays
// within it, and a row whose cells the edges do not match prints as paragraphs.
void TRichEditPages::ReadRows(const std::vector<std::vector<Integer>>& edges)
{
    Integer depth = 0;
    size_t rowIndex = 0;
    TRow row{};
    for (size_t i = 0; i < paragraphs_.size(); ++i) {
        const TParagraph& paragraph = paragraphs_[i];
        if (!IsRowMark(text_, paragraph)) continue;
        if (!(paragraph.Format.wEffects & PFE_TABLEROWDELIMITER)) {
            if (depth++ == 0) row.First = i;
            continue;
        }
        if (depth == 0 || --depth > 0) continue;
        row.Last = i;
        row.Left = paragraph.Format.dxStartIndent;
        row.Gap = paragraph.Format.dxOffset;
        row.Edges = rowIndex < edges.size() ? edges[rowIndex] : std::vector<Integer>{};
        ++rowIndex;
        Integer cell = 0, nested = 0;
        std::vector<Integer> cells;
        for (size_t j = row.First + 1; j < row.Last; ++j) {
            const TParagraph& inner = paragraphs_[j];
            if (IsRowMark(text_, inner)) nested += (inner.Format.wEffects & PFE_TABLEROWDELIMITER) ? -1 : 1;
            cells.push_back(cell);
            if (nested == 0 && text_[inner.End] == '\t') ++cell;
        }
        if (cell != Integer(row.Edges.size()) || (!cells.empty() && cells.back() >= cell)) continue;
        for (size_t j = row.First + 1; j < row.Last; ++j) paragraphs_[j].Cell = cells[j - row.First - 1];
        rows_.push_back(row);
    }
}

// A list's paragraphs count on from its first one's start number while each follows one of the same numbering.
void TRichEditPages::NumberParagraphs()
{
    Integer number = 0;
    for (size_t i = 0; i < paragraphs_.size(); ++i) {
        const PARAFORMAT2& format = paragraphs_[i].Format;
        const bool continues = i > 0 && paragraphs_[i - 1].Format.wNumbering == format.wNumbering &&
                               paragraphs_[i - 1].Format.wNumberingStyle == format.wNumberingStyle;
        number = continues ? number + 1 : format.wNumberingStart;
        paragraphs_[i].Label = ListLabel(format, number);
    }
}

Integer TRichEditPages::FormatRange(const FORMATRANGE& range, bool render) const
{
    const Integer length = Integer(text_.size());
    const Integer to = range.chrg.cpMax < 0 ? length : std::min<Integer>(range.chrg.cpMax, length);
    const Integer from = std::clamp<Integer>(range.chrg.cpMin, 0, length);
    if (from >= to || !range.hdc) return from;
    TPageLayout layout(text_, runs_, objects_, range);
    return layout.Format(paragraphs_, rows_, from, to, render);
}
