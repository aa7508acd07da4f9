/*
 * Turns a built page's text records into plain lines or row texts, and draws them on a canvas.
 * Lines groups texts by Top in ascending order and sorts each row by Left, with ties keeping
 * insertion order. It then joins the nonempty texts of a row with spaces and drops rows that end
 * up empty. TextsAt returns one row's texts, empty ones included. DrawReportPage scales report
 * units to device pixels on each axis and aligns each text inside its width.
 */
#include "report/ReportPages.h"

#include <algorithm>
#include <map>

std::vector<std::string> TReportPage::Lines() const
{
    std::map<Integer, std::vector<const TReportText*>> byTop;
    for (const TReportText& text : Texts) byTop[text.Top].push_back(&text);
    std::vector<std::string> lines;
    for (auto& [top, texts] : byTop) {
        std::stable_sort(texts.begin(), texts.end(),
                         [](const TReportText* a, const TReportText* b) { return a->Left < b->Left; });
        std::string line;
        for (const TReportText* text : texts) {
            if (text->Text.empty()) continue;
            if (!line.empty()) line += ' ';
            line += text->Text;
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TReportPage::TextsAt(Integer top) const
{
    std::vector<const TReportText*> found;
    for (const TReportText& text : Texts)
        if (text.Top == top) found.push_back(&text);
    std::stable_sort(found.begin(), found.end(),
                     [](const TReportText* a, const TReportText* b) { return a->Left < b->Left; });
    std::vector<std::string> texts;
    for (const TReportText* text : found) texts.push_back(text->Text);
    return texts;
}

namespace {

// At 600 dpi, one inch of report units becomes 600 pixels.
Integer Scale(Integer units, Integer dpi) { return MulDiv(units, dpi, ReportUnitsPerInch); }

constexpr Integer PointsPerInch = 72;

}  // namespace

void DrawReportPage(TCanvas* canvas, const TReportPage& page, Integer dpiX, Integer dpiY, Integer originX,
                    Integer originY)
{
    canvas->Brush()->SetStyle(bsClear);
    for (const TReportText& text : page.Texts) {
        if (text.Text.empty()) continue;
        canvas->Font()->SetName(text.FontName);
        // A 10-point font at 600 dpi gets a height of -83 pixels, since MulDiv rounds 83.3 to 83.
        canvas->Font()->SetHeight(-MulDiv(text.FontSize, dpiY, PointsPerInch));
        canvas->Font()->SetStyle(text.Bold ? TFontStyles{fsBold} : TFontStyles{});
        canvas->Font()->SetColor(clBlack);
        const Integer left = originX + Scale(text.Left, dpiX);
        const Integer width = Scale(text.Width, dpiX);
        Integer x = left;
        if (text.Alignment == taRightJustify)
            x = left + width - canvas->TextWidth(text.Text);
        else if (text.Alignment == taCenter)
            x = left + (width - canvas->TextWidth(text.Text)) / 2;
        canvas->TextOut(x, originY + Scale(text.Top, dpiY), text.Text);
    }
}
