#include "vcl/RichTextMarkup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

std::string MendWrittenRichText(const std::string& written)
{
    std::string rtf = written;
    while (!rtf.empty() && rtf.back() == '\0') rtf.pop_back();
    if (rtf.find("{\\*\\generator Wine") == std::string::npos) return rtf;
    std::string mended;
    size_t copied = 0;
    TScanner scanner(rtf, 0);
    for (TToken token = scanner.Next(); token.Kind != TToken::tkEnd; token = scanner.Next()) {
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

// The line spacing of each paragraph in text order, the last paragraph's (without a \par) included.
std::vector<TLineSpacing> ParagraphSpacings(const std::string& rtf)
{
    std::vector<TLineSpacing> spacings;
    std::vector<TLineSpacing> saved;
    TLineSpacing current;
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
            if (token.Word == "pard") current = TLineSpacing{};
            if (token.Word == "sl") current.Value = token.Number;
            if (token.Word == "slmult") current.Multiple = token.Number != 0;
            if (token.Word == "par") spacings.push_back(current);
        }
    }
    spacings.push_back(current);
    return spacings;
}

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

}  // namespace

void ApplyRichTextLineSpacing(HWND window, const std::string& rtf)
{
    if (rtf.find("\\sl") == std::string::npos) return;
    const std::vector<TLineSpacing> spacings = ParagraphSpacings(rtf);
    const std::string text = WindowText(window);
    std::vector<Integer> starts{0};
    for (size_t at = 0; at < text.size(); ++at)
        if (text[at] == '\r') starts.push_back(Integer(at + 1));
    // The window keeps no empty paragraph after a last \par.
    if (spacings.size() != starts.size() && spacings.size() != starts.size() + 1) return;
    CHARRANGE selection{};
    SendMessageA(window, EM_EXGETSEL, 0, LPARAM(&selection));
    const LRESULT mask = SendMessageA(window, EM_SETEVENTMASK, 0, 0);
    for (size_t i = 0; i < starts.size(); ++i) {
        PARAFORMAT2 format = SpacingFormat(spacings[i]);
        CHARRANGE at{starts[i], starts[i]};
        SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&at));
        SendMessageA(window, EM_SETPARAFORMAT, 0, LPARAM(&format));
    }
    SendMessageA(window, EM_EXSETSEL, 0, LPARAM(&selection));
    SendMessageA(window, EM_SETEVENTMASK, 0, mask);
    // The spacing belongs to the load, which leaves nothing to undo.
    SendMessageA(window, EM_EMPTYUNDOBUFFER, 0, 0);
}

std::string RichTextRefusal(const TRichTextGuard& guard)
{
    return "The rich text cannot be shown: it has " + guard.Reason();
}

// ---- TRichTextGuard

bool TRichTextGuard::Accept(const char* bytes, Integer count)
{
    for (Integer i = 0; i < count && !Refused(); ++i)
        if (!Take(bytes[i])) return false;
    return !Refused();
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
