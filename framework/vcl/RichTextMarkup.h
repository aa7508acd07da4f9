// Rich text looked at as markup on its way to and from Wine's rich edit window: the paragraph indents its writer
// swaps mended, what its reader drops or misreads put back, and markup too deep or too long for it refused before
// it reaches the window.
#pragma once

#include <string>
#include <vector>

#include "rtl/Types.h"
#include "rtl/WinApi.h"
#include "vcl/RichEdit.h"

// Rich text the window is not given: groups nested too deep, a control word or number too long.
class ERichTextRefused : public EOutOfResources { public: using EOutOfResources::EOutOfResources; };

// Looks at rich text part by part as it streams in; the first part beyond the limits is refused.
class TRichTextGuard {
public:
    // Wine's reader keeps 32 groups' formats.
    static constexpr Integer MaxDepth = 32;
    static constexpr Integer MaxWordLetters = 32;
    static constexpr Integer MaxNumberDigits = 10;

    // False (and the reason kept) when these bytes, after those seen before, pass a limit. Text that does not
    // start as rich text is read as plain text, which has no limits.
    bool Accept(const char* bytes, Integer count);
    bool Refused() const { return !reason_.empty(); }
    const std::string& Reason() const { return reason_; }
    // The bytes seen so far start as rich text.
    bool RichText() const { return start_ == stRich; }

private:
    enum TState { stText, stBackslash, stLetters, stDigits };
    enum TStart { stUndecided, stRich, stPlain };
    void Decide(char c);
    bool Take(char c);

    TStart start_ = stUndecided;
    std::string head_;
    TState state_ = stText;
    Integer depth_ = 0;
    Integer run_ = 0;
    std::string reason_;
};

// Rich text on its way to Wine's reader with what it misreads put right: each field's shown result made a plain
// group of text (the reader drops a field's result with the field), and no paragraph reset within a list number's
// text (the reader takes it for the numbered paragraph's, which loses its indents).
class TReaderMarkupFilter {
public:
    // What to give the reader for these bytes after those passed before; with no bytes (the end) what was held.
    std::string Pass(const char* bytes, Integer count);

private:
    void Take(char c, std::string& out);
    bool Dropped(const std::string& word);

    bool backslash_ = false;
    std::string word_;  // the letters of a control word not yet ended
    Integer depth_ = 0;
    Integer listTextDepth_ = 0;  // the depth of the list number's group being passed; 0 outside one
};

// The message of a refusal: what was refused and why.
std::string RichTextRefusal(const TRichTextGuard& guard);

// Raises ERichTextRefused when the whole of this rich text, pasted or dropped, passes the limits of loading.
void CheckRichTextLimits(const std::string& rtf);

// Rich text as the window wrote it with each paragraph's indents as rich text means them (Wine's writer gives the
// offset as the left indent and the first line's indent as the first-line indent), without a trailing NUL.
std::string MendWrittenRichText(const std::string& rtf);

// Rich text the window wrote in UTF-8 as rich text in code pages: each character in its font's code page where that
// holds it exactly, else as its Unicode value (\uN), so that no character is changed for a similar one.
std::string CodePageRichText(const std::string& utf8Rtf);

// The right edges (\cellx, twips) of the cells of each table row in text order; rows within a cell left out.
std::vector<std::vector<Integer>> RichTextRowCellEdges(const std::string& rtf);

// Gives the window's paragraphs what the rich text read in says and Wine's reader loses: each paragraph's line
// spacing (nothing when the text's paragraphs do not match the window's), and table rows without the numbering
// and indents of the paragraph before the table. The selection and the event mask are kept; as part of a load it
// leaves nothing to undo.
void MendLoadedRichText(HWND window, const std::string& rtf);
