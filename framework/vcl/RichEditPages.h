// Pages of a rich edit's text laid out on a device, as the window's format-range request lays them out: the text
// with its character and paragraph formats and its table rows is read once from a copy of the window's contents
// (the window itself keeps its selection), and each request lays out one page within its rectangle, drawing it when
// asked. The rich
// edit answers with it where its window lays out nothing (as Wine's does).
#pragma once

#include <string>
#include <vector>

#include "rtl/Types.h"
#include "rtl/WinApi.h"

#include <richedit.h>
#include <richole.h>

class TRichEditPages {
public:
    explicit TRichEditPages(HWND window);
    ~TRichEditPages();
    TRichEditPages(const TRichEditPages&) = delete;
    TRichEditPages& operator=(const TRichEditPages&) = delete;

    // The page of the request: from chrg.cpMin to chrg.cpMax (-1: the end of the text), within rc (twips of the
    // device), measured on hdcTarget (or hdc) and drawn on hdc when render is set. Returns the first position that
    // is not on the page.
    Integer FormatRange(const FORMATRANGE& range, bool render) const;

    struct TRun {
        Integer Start;  // up to the next run's start
        CHARFORMAT2A Format;
    };
    struct TParagraph {
        Integer Start, End;  // End: where its break begins (or the end of the text)
        Integer Next;        // the position after its break
        PARAFORMAT2 Format;
        Integer Cell = -1;   // in a table row: the cell it stands in
        std::wstring Label;  // the bullet or number its first line starts with
    };
    // A table row: its paragraphs from its start mark to its end mark; its cells side by side from the first cell's
    // left edge, each cell's text the gap within its edges (twips from the page's left edge).
    struct TRow {
        size_t First, Last;  // the paragraphs of its start and end marks
        Integer Left, Gap;
        std::vector<Integer> Edges;  // each cell's right edge
    };
    // An embedded object: its place in the text, its size as shown (twips) and the object, drawn in its place.
    struct TObject {
        Integer Position;
        SIZE Size;
        IOleObject* Object;
    };

private:
    void ReadRuns(HWND copy);
    void ReadParagraphs(HWND copy);
    std::vector<Integer> CellMarks(HWND copy) const;
    void ReadRows(const std::vector<std::vector<Integer>>& edges);
    void NumberParagraphs();
    void ReadObjects(HWND window);

    std::wstring text_;
    std::vector<TObject> objects_;
    std::vector<TRun> runs_;
    std::vector<TParagraph> paragraphs_;
    std::vector<TRow> rows_;
};
