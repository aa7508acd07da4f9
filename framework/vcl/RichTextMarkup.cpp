#include "vcl/RichTextMarkup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <richedit.h>

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsMarkup(char c) { return c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n'; }

// One piece of rich text: a group's start or end, a control word (letters, maybe a number, and its delimiting
// blank), a control symbol (a backslash and one other character; "\'" with its two hex digits), a line end or text.
struct TToken {
    enum TKind { tkGroupStart, tkGroupEnd, tkWord, tkSymbol, tkLineEnd, tkText, tkEnd } Kind = tkEnd;
    size_t Start = 0, End = 0;
    std::string Word;
    Integer Number = 0;
    bool HasNumber = false;
};

class TScanner {
public:
    TScanner(const std::string& rtf, size_t from) : rtf_(rtf), at_(from) {}

    size_t Position() const { return at_; }
    void MoveTo(size_t at) { at_ = at; }
    TToken Next();
    // Passes the rest of the group whose start was the last token.
    void SkipGroup();

private:
    const std::string& rtf_;
    size_t at_;
};

TToken TScanner::Next()
{
    TToken token;
    token.Start = at_;
    if (at_ >= rtf_.size()) return token;
    const char c = rtf_[at_];
    if (c == '{' || c == '}') {
        token.Kind = c == '{' ? TToken::tkGroupStart : TToken::tkGroupEnd;
        ++at_;
    } else if (c == '\r' || c == '\n') {
        token.Kind = TToken::tkLineEnd;
        ++at_;
    } else if (c == '\\' && at_ + 1 < rtf_.size() && IsLetter(rtf_[at_ + 1])) {
        token.Kind = TToken::tkWord;
        size_t end = at_ + 1;
        while (end < rtf_.size() && IsLetter(rtf_[end])) ++end;
        token.Word = rtf_.substr(at_ + 1, end - at_ - 1);
        const size_t digits = end;
        if (end < rtf_.size() && rtf_[end] == '-') ++end;
        while (end < rtf_.size() && IsDigit(rtf_[end])) ++end;
        token.HasNumber = end > digits && IsDigit(rtf_[end - 1]);
        if (token.HasNumber)
            token.Number = Integer(std::strtol(rtf_.c_str() + digits, nullptr, 10));
        else
            end = digits;
        at_ = end < rtf_.size() && rtf_[end] == ' ' ? end + 1 : end;
    } else if (c == '\\') {
        token.Kind = TToken::tkSymbol;
        const bool hex = at_ + 1 < rtf_.size() && rtf_[at_ + 1] == '\'';
        at_ = std::min(rtf_.size(), at_ + (hex ? 4 : 2));
    } else {
        token.Kind = TToken::tkText;
        do {
            ++at_;
        } while (at_ < rtf_.size() && !IsMarkup(rtf_[at_]));
    }
    token.End = at_;
    return token;
}

void TScanner::SkipGroup()
{
    for (Integer depth = 1; depth > 0;) {
        const TToken token = Next();
        if (token.Kind == TToken::tkEnd) return;
        if (token.Kind == TToken::tkGroupStart) ++depth;
        if (token.Kind == TToken::tkGroupEnd) --depth;
    }
}

// The paragraph definition after a \pard, up to the paragraph's text: its indents taken out, the rest (other
// words, groups such as the bullet's, line ends) kept as it was.
struct TParagraphDefinition {
    std::string Kept;
    Integer Offset = 0, FirstLine = 0;
    bool Indented = false;
    size_t End = 0;
};

TParagraphDefinition ReadDefinition(const std::string& rtf, size_t from)
{
    TParagraphDefinition definition;
    TScanner scanner(rtf, from);
    for (;;) {
        const TToken token = scanner.Next();
        if (token.Kind == TToken::tkGroupStart) scanner.SkipGroup();
        const bool word = token.Kind == TToken::tkWord && token.Word != "par" && token.Word != "pard";
        if (token.Kind != TToken::tkGroupStart && token.Kind != TToken::tkLineEnd && !word) break;
        if (word && (token.Word == "li" || token.Word == "fi")) {
            (token.Word == "li" ? definition.Offset : definition.FirstLine) = token.Number;
            definition.Indented = true;
        } else {
            definition.Kept += rtf.substr(from, scanner.Position() - from);
        }
        from = scanner.Position();
    }
    definition.End = from;
    return definition;
}

}  // namespace

namespace {

// Where a table row's definition after its \trowd ends, and whether the row's paragraph definition follows it.
size_t RowDefinitionEnd(const std::string& rtf, size_t from, bool& paragraphFollows)
{
    TScanner scanner(rtf, from);
    for (;;) {
        const TToken token = scanner.Next();
        const bool definition = token.Kind == TToken::tkLineEnd || (token.Kind == TToken::tkWord && token.Word != "pard");
        if (!definition) {
            paragraphFollows = token.Kind == TToken::tkWord;
            return from;
        }
        from = scanner.Position();
    }
}

}  // namespace

std::string MendWrittenRichText(const std::string& written)
{
    std::string rtf = written;
    while (!rtf.empty() && rtf.back() == '\0') rtf.pop_back();
    if (rtf.find("{\\*\\generator Wine") == std::string::npos) return rtf;
    std::string mended;
    size_t copied = 0;
    TScanner scanner(rtf, 0);
    bool groupStarts = false;
    for (TToken token = scanner.Next(); token.Kind != TToken::tkEnd; token = scanner.Next()) {
        const bool first = groupStarts;
        groupStarts = token.Kind == TToken::tkGroupStart;
        if (first && token.Kind == TToken::tkSymbol && rtf.compare(token.Start, 2, "\\*") == 0) scanner.SkipGroup();
        // The writer leaves out a row's paragraph definition, \intbl with it, where the first cell's paragraph
        // looks as the one before; the reader then makes no table of it.
        if (token.Kind == TToken::tkWord && token.Word == "trowd") {
            bool paragraphFollows = false;
            const size_t end = RowDefinitionEnd(rtf, token.End, paragraphFollows);
            if (!paragraphFollows) {
                mended += rtf.substr(copied, end - copied) + "\\intbl ";
                copied = end;
            }
            scanner.MoveTo(end);
            continue;
        }
        if (token.Kind != TToken::tkWord || token.Word != "pard") continue;
        const TParagraphDefinition definition = ReadDefinition(rtf, token.End);
        if (!definition.Indented) continue;
        mended += rtf.substr(copied, token.Start - copied) + "\\pard" + definition.Kept +
                  "\\li" + std::to_string(definition.FirstLine + definition.Offset) +
                  "\\fi" + std::to_string(-definition.Offset) + " ";
        copied = definition.End;
        scanner.MoveTo(copied);
    }
    return mended + rtf.substr(copied);
}

namespace {

// The code page of a font's character set; the program's own for the Western and default sets.
UINT CharsetCodePage(Integer charset)
{
    CHARSETINFO info{};
    if (charset == ANSI_CHARSET || charset == DEFAULT_CHARSET ||
        !TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR(charset)), &info, TCI_SRCCHARSET))
        return GetACP();
    return info.ciACP;
}

// One UTF-16 character (one unit or a surrogate pair) as rich text: "\'xx" for each byte when the code page holds
// it exactly, else "\uN?" for each unit.
std::string CodePageCharacter(const wchar_t* units, int count, UINT codePage)
{
    char bytes[4] = {};
    BOOL lossy = FALSE;
    const int written = count == 1 ? WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, 1, bytes,
                                                         sizeof bytes, nullptr, &lossy)
                                   : 0;
    wchar_t back = 0;
    std::string rtf;
    if (written > 0 && !lossy && MultiByteToWideChar(codePage, 0, bytes, written, &back, 1) == 1 &&
        back == units[0]) {
        static const char hex[] = "0123456789abcdef";
        for (int i = 0; i < written; ++i)
            rtf += std::string("\\'") + hex[Byte(bytes[i]) >> 4] + hex[Byte(bytes[i]) & 15];
        return rtf;
    }
    for (int i = 0; i < count; ++i) rtf += "\\u" + std::to_string(short(units[i])) + "?";
    return rtf;
}

// A run of text holding UTF-8 as rich text in the code page.
std::string CodePageText(const std::string& utf8, UINT codePage)
{
    std::string rtf;
    for (size_t at = 0; at < utf8.size();) {
        const Byte lead = Byte(utf8[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length == 1) {
            rtf += utf8[at++];
            continue;
        }
        wchar_t units[2] = {};
        const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data() + at,
                                              int(std::min(length, utf8.size() - at)), units, 2);
        if (count > 0)
            rtf += CodePageCharacter(units, count, codePage);
        else
            rtf += CodePageCharacter(L"\xFFFD", 1, codePage);
        at += length;
    }
    return rtf;
}

}  // namespace

std::string CodePageRichText(const std::string& utf8Rtf)
{
    std::string rtf;
    std::map<Integer, UINT> fontCodePages;
    std::vector<Integer> fonts{0};  // the font of each open group
    Integer fontTableDepth = 0, defaultFont = 0;
    auto codePage = [&] {
        const auto found = fontCodePages.find(fonts.back());
        return found == fontCodePages.end() ? GetACP() : found->second;
    };
    TScanner scanner(utf8Rtf, 0);
    for (TToken token = scanner.Next(); token.Kind != TToken::tkEnd; token = scanner.Next()) {
        const std::string piece = utf8Rtf.substr(token.Start, token.End - token.Start);
        if (token.Kind == TToken::tkGroupStart) fonts.push_back(fonts.back());
        if (token.Kind == TToken::tkGroupEnd) {
            if (Integer(fonts.size()) == fontTableDepth) fontTableDepth = 0;
            if (fonts.size() > 1) fonts.pop_back();
        }
        if (token.Kind == TToken::tkWord) {
            if (token.Word == "urtf") {
                rtf += "\\rtf1\\ansi\\ansicpg" + std::to_string(GetACP()) + "\\uc1" + (piece.back() == ' ' ? " " : "");
                continue;
            }
            if (token.Word == "fonttbl") fontTableDepth = Integer(fonts.size());
            if (token.Word == "deff") defaultFont = token.Number;
            if (token.Word == "f" || (token.Word == "plain" && fontTableDepth == 0))
                fonts.back() = token.Word == "f" ? token.Number : defaultFont;
            if (token.Word == "fcharset" && fontTableDepth > 0) fontCodePages[fonts.back()] = CharsetCodePage(token.Number);
        }
        rtf += token.Kind == TToken::tkText ? CodePageText(piece, codePage()) : piece;
    }
    return rtf;
}

namespace {

// Groups whose words say nothing of the text's paragraphs.
bool IsDestination(const std::string& word)
{
    static const char* const destinations[] = {"fonttbl", "colortbl", "stylesheet", "info", "pntext", "pict",
                                               "object", "fldinst", "header", "footer", "footnote", "listtable",
                                               "listoverridetable", "nonshppict"};
    return std::any_of(std::begin(destinations), std::end(destinations),
                       [&](const char* destination) { return word == destination; });
}

// A paragraph's line spacing as rich text gives it: \sl (twips; below 0 exactly, above 0 at least) and \slmult
// (the value in 240ths of a line); none given is single spacing.
struct TLineSpacing {
    Integer Value = 0;
    bool Multiple = false;
};

// The line spacing of each paragraph outside tables in text order, the last paragraph's (without a \par)
// included. A table's rows start at \trowd (or \intbl) and end at the next \pard.
std::vector<TLineSpacing> ParagraphSpacings(const std::string& rtf)
{
    std::vector<TLineSpacing> spacings;
    std::vector<TLineSpacing> saved;
    TLineSpacing current;
    bool inTable = false;
    TScanner scanner(rtf, 0);
    bool groupStarts = false;
    for (TToken token = scanner.Next(); token.Kind != TToken::tkEnd; token = scanner.Next()) {
        const bool first = groupStarts;
        groupStarts = token.Kind == TToken::tkGroupStart;
        if (token.Kind == TToken::tkGroupStart) {
            saved.push_back(current);
        } else if (token.Kind == TToken::tkGroupEnd) {
            if (saved.empty()) break;
            current = saved.back();
            saved.pop_back();
        } else if (first && ((token.Kind == TToken::tkSymbol && rtf.compare(token.Start, 2, "\\*") == 0) ||
                             (token.Kind == TToken::tkWord && IsDestination(token.Word)))) {
            scanner.SkipGroup();
            current = saved.back();
            saved.pop_back();
        } else if (token.Kind == TToken::tkWord) {
            if (token.Word == "pard") {
                current = TLineSpacing{};
                inTable = false;
            }
            if (token.Word == "trowd" || token.Word == "intbl") inTable = true;
            if (token.Word == "sl") current.Value = token.Number;
            if (token.Word == "slmult") current.Multiple = token.Number != 0;
            if (token.Word == "par" && !inTable) spacings.push_back(current);
        }
    }
    spacings.push_back(current);
    return spacings;
}

}  // namespace

std::vector<std::vector<Integer>> RichTextRowCellEdges(const std::string& rtf)
{
    std::vector<std::vector<Integer>> rows;
    TScanner scanner(rtf, 0);
    bool groupStarts = false;
    for (TToken token = scanner.Next(); token.Kind != TToken::tkEnd; token = scanner.Next()) {
        const bool first = groupStarts;
        groupStarts = token.Kind == TToken::tkGroupStart;
        if (first && ((token.Kind == TToken::tkSymbol && rtf.compare(token.Start, 2, "\\*") == 0) ||
                      (token.Kind == TToken::tkWord && IsDestination(token.Word))))
            scanner.SkipGroup();
        else if (token.Kind == TToken::tkWord && token.Word == "trowd")
            rows.emplace_back();
        else if (token.Kind == TToken::tkWord && token.Word == "cellx" && !rows.empty())
            rows.back().push_back(token.Number);
    }
    return rows;
}

namespace {

// The window's paragraph format for a spacing: whole lines as the single, one and a half and double rules.
PARAFORMAT2 SpacingFormat(const TLineSpacing& spacing)
{
    PARAFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = PFM_LINESPACING;
    const Integer value = std::abs(spacing.Value);
    if (value == 0) return format;
    if (spacing.Multiple) {
        format.bLineSpacingRule = value == 240 ? 0 : value == 360 ? 1 : value == 480 ? 2 : 5;
        format.dyLineSpacing = format.bLineSpacingRule == 5 ? value * 20 / 240 : 0;
    } else {
        format.bLineSpacingRule = spacing.Value > 0 ? 3 : 4;
        format.dyLineSpacing = value;
    }
    return format;
}

std::string WindowText(HWND window)
{
    GETTEXTLENGTHEX request{GTL_PRECISE | GTL_NUMCHARS, CP_ACP};
    const LRESULT length = SendMessageA(window, EM_GETTEXTLENGTHEX, WPARAM(&request), 0);
    std::string text(size_t(std::max<LRESULT>(length, 0)) * 2 + 1, '\0');
    TEXTRANGEA range{{0, LONG(length)}, text.data()};
    text.resize(size_t(std::clamp<LRESULT>(SendMessageA(window, EM_GETTEXTRANGE, 0, LPARAM(&range)), 0,
                                           LRESULT(text.size()))));
    return text;
}

// A paragraph of the window outside tables: where it starts, and whether table rows stand before it.
struct TParagraphStart {
    Integer Start;
    bool AfterTable;
};

// A paragraph ends at a CR; the rows of a table end at CR LF.
std::vector<TParagraphStart> ParagraphStarts(const std::string& text)
{
    std::vector<TParagraphStart> starts;
    bool afterTable = false;
    for (size_t start = 0, at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\r') continue;
        const bool row = at + 1 < text.size() && text[at + 1] == '\n';
        if (!row) starts.push_back({Integer(start), afterTable});
        afterTable = row;
        start = row ? at + 2 : at + 1;
        if (row) ++at;
    }
    return starts;
}

bool SameSpacing(const TLineSpacing& a, const TLineSpacing& b)
{
    return a.Value == b.Value && (a.Value == 0 || a.Multiple == b.Multiple);
}

// Paragraphs in a row with the same spacing get it at once: the window lays out the text again at each change.
void ApplyLineSpacing(HWND window, const std::string& rtf)
{
    const std::vector<TLineSpacing> spacings = ParagraphSpacings(rtf);
    const std::vector<TParagraphStart> starts = ParagraphStarts(WindowText(window));
    // The window keeps no empty paragraph after a last \par.
    if (spacings.size() != starts.size() && spacings.size() != starts.size() + 1) return;
    for (size_t first = 0, last = 0; first < starts.size(); first = last) {
        last = first + 1;
        while (last < starts.size() && !starts[last].AfterTable && SameSpacing(spacings[last], spacings[first])) ++last;
        PARAFORMAT2 format = SpacingFormat(spacings[first]);
        // A selection ending where a paragraph starts leaves that paragraph out: the last gets the caret of its own.
        for (const CHARRANGE& range : {CHARRANGE{starts[first].Start, starts[last - 1].Start},
                                       CHARRANGE{starts[last - 1].Start, starts[last - 1].Start}}) {
            SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&range));
            SendMessageA(window, EM_SETPARAFORMAT, 0, LPARAM(&format));
        }
    }
}

PARAFORMAT2 ParagraphFormatAt(HWND window, LONG at)
{
    const CHARRANGE caret{at, at};
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&caret));
    PARAFORMAT2 format{};
    format.cbSize = sizeof format;
    SendMessageA(window, EM_GETPARAFORMAT, 0, LPARAM(&format));
    return format;
}

bool NumberedOrIndented(const PARAFORMAT2& format)
{
    return format.wNumbering != 0 || format.dxStartIndent != 0 || format.dxOffset != 0;
}

bool SameNumberingAndIndents(const PARAFORMAT2& a, const PARAFORMAT2& b)
{
    return a.wNumbering == b.wNumbering && a.wNumberingStart == b.wNumberingStart &&
           a.wNumberingStyle == b.wNumberingStyle && a.wNumberingTab == b.wNumberingTab &&
           a.dxStartIndent == b.dxStartIndent && a.dxOffset == b.dxOffset;
}

// Wine's reader gives a table's rows the numbering and indents of the paragraph before the table, which rich text
// ends before the table: rows holding exactly those lose them. A row's end keeps the row's edges.
void ClearWhatRowsTookFromBefore(HWND window)
{
    const std::string text = WindowText(window);
    PARAFORMAT2 before{};
    for (size_t at = 0; at < text.size(); ++at) {
        const bool starts = at == 0 || text[at - 1] == '\r' || text[at - 1] == '\n' || text[at - 1] == '\t';
        if (!starts || text[at] == '\n') continue;
        const PARAFORMAT2 format = ParagraphFormatAt(window, LONG(at));
        if (!(format.wEffects & PFE_TABLE)) {
            before = format;
            continue;
        }
        if ((format.wEffects & PFE_TABLEROWDELIMITER) || !NumberedOrIndented(before) ||
            !SameNumberingAndIndents(format, before))
            continue;
        PARAFORMAT2 plain{};
        plain.cbSize = sizeof plain;
        plain.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE | PFM_NUMBERINGTAB | PFM_STARTINDENT |
                       PFM_OFFSET;
        SendMessageA(window, EM_SETPARAFORMAT, 0, LPARAM(&plain));
    }
}

}  // namespace

void MendLoadedRichText(HWND window, const std::string& rtf)
{
    const bool spaced = rtf.find("\\sl") != std::string::npos;
    const bool tables = rtf.find("\\trowd") != std::string::npos || rtf.find("\\intbl") != std::string::npos;
    if (!spaced && !tables) return;
    CHARRANGE selection{};
    SendMessageA(window, EM_EXGETSEL, 0, LPARAM(&selection));
    const LRESULT mask = SendMessageA(window, EM_SETEVENTMASK, 0, 0);
    if (spaced) ApplyLineSpacing(window, rtf);
    if (tables) ClearWhatRowsTookFromBefore(window);
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&selection));
    SendMessageA(window, EM_SETEVENTMASK, 0, mask);
    // What is put back belongs to the load, which leaves nothing to undo.
    SendMessageA(window, EM_EMPTYUNDOBUFFER, 0, 0);
}

std::string RichTextRefusal(const TRichTextGuard& guard)
{
    return "The rich text cannot be shown: it has " + guard.Reason();
}

void CheckRichTextLimits(const std::string& rtf)
{
    TRichTextGuard guard;
    if (!guard.Accept(rtf.data(), Integer(rtf.size()))) throw ERichTextRefused(RichTextRefusal(guard));
}

// ---- TRichTextGuard

bool TRichTextGuard::Accept(const char* bytes, Integer count)
{
    for (Integer i = 0; i < count && !Refused(); ++i) {
        if (start_ == stUndecided) Decide(bytes[i]);
        if (start_ == stPlain) return true;
        if (!Take(bytes[i])) return false;
    }
    return !Refused();
}

// The window reads text as rich text when it starts with one of these heads.
void TRichTextGuard::Decide(char c)
{
    head_ += c;
    bool maybe = false;
    for (const std::string rich : {"{\\rtf", "{\\urtf"}) {
        if (head_ == rich) start_ = stRich;
        maybe = maybe || rich.compare(0, head_.size(), head_) == 0;
    }
    if (!maybe) start_ = stPlain;
}

bool TRichTextGuard::Take(char c)
{
    if (state_ == stLetters && IsLetter(c)) {
        if (++run_ <= MaxWordLetters) return true;
        reason_ = "a control word longer than " + std::to_string(MaxWordLetters) + " letters";
        return false;
    }
    if ((state_ == stLetters && (IsDigit(c) || c == '-')) || (state_ == stDigits && IsDigit(c))) {
        run_ = state_ == stDigits ? run_ + 1 : (c == '-' ? 0 : 1);
        state_ = stDigits;
        if (run_ <= MaxNumberDigits) return true;
        reason_ = "a number longer than " + std::to_string(MaxNumberDigits) + " digits";
        return false;
    }
    if (state_ == stBackslash) {
        state_ = IsLetter(c) ? stLetters : stText;
        run_ = 1;
        return true;
    }
    state_ = c == '\\' ? stBackslash : stText;
    if (c == '{' && ++depth_ > MaxDepth) {
        reason_ = "groups nested deeper than " + std::to_string(MaxDepth) + " levels";
        return false;
    }
    if (c == '}' && depth_ > 0) --depth_;
    return true;
}

// ---- TReaderMarkupFilter

std::string TReaderMarkupFilter::Pass(const char* bytes, Integer count)
{
    std::string out;
    for (Integer i = 0; i < count; ++i) Take(bytes[i], out);
    if (count > 0) return out;
    if (backslash_) out += '\\';
    if (!word_.empty()) out += "\\" + word_;
    backslash_ = false;
    word_.clear();
    return out;
}

bool TReaderMarkupFilter::Dropped(const std::string& word)
{
    if (word == "listtext") listTextDepth_ = depth_;
    return word == "field" || word == "fldrslt" || (word == "pard" && listTextDepth_ > 0);
}

void TReaderMarkupFilter::Take(char c, std::string& out)
{
    if (!word_.empty()) {
        if (IsLetter(c)) {
            word_ += c;
            return;
        }
        const bool dropped = Dropped(word_);
        if (!dropped) out += "\\" + word_;
        word_.clear();
        if (dropped && c == ' ') return;
    }
    if (backslash_) {
        backslash_ = false;
        if (IsLetter(c)) {
            word_ = c;
            return;
        }
        out += '\\';
        out += c;
        return;
    }
    if (c == '{') ++depth_;
    if (c == '}') {
        if (depth_ == listTextDepth_) listTextDepth_ = 0;
        --depth_;
    }
    if (c == '\\')
        backslash_ = true;
    else
        out += c;
}
