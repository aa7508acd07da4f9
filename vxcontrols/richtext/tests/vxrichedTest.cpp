// The library's rich-text control: the stream reader over chunked input, the memory stream, units and margins,
// the print loop, and under Wine the window itself: loading and saving, the line list, the stored form, copying,
// printing within the margins and the paper size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "db/DBErrors.h"
#include "db/MemDataSet.h"
#include "rtl/tests/UsSettings.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FilePrinterOutput.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Printers.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxcontrols/richtext/vxrchdlg.h"
#include "vxcontrols/richtext/vxriched.h"

#include <richedit.h>

namespace {

using Lines = std::vector<std::string>;

// Hands the reader at most Limit bytes per read, so parts end where the test says.
class TShortReads : public TConversion {
public:
    // The limit applies to every read, so a reader asking for 64 bytes gets at most limit bytes
    // each time, and the test's own data decides where each part ends.
    explicit TShortReads(Integer limit) : limit_(limit) {}
    Integer ConvertReadStream(TStream* stream, char* buffer, Integer size) override
    {
        // std::min keeps the read within both the caller's buffer size and the limit. With limit 4
        // and "abc\r\ndef", the reads return "abc\r", "\ndef" and then 0, which puts the CR and
        // its LF in different parts.
        return stream->Read(buffer, std::min(size, limit_));
    }

private:
    Integer limit_;
};

// Every part the reader gives a window buffer of that size, until the end.
std::vector<std::string> ReadParts(TvxRichStreamReader& reader, Integer bufferSize)
{
    // Each call to Next fills at most bufferSize bytes. A count of 0 ends the loop, so the empty
    // strings that mark the end are never collected.
    std::vector<std::string> parts;
    std::vector<char> buffer(bufferSize);
    // The guard caps the loop at 1000 calls, so a reader that never returns 0 fails the comparison
    // instead of hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        const Integer count = reader.Next(buffer.data(), bufferSize);
        if (count == 0) break;
        parts.emplace_back(buffer.data(), count);
    }
    return parts;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts) text += part;
    return text;
}

TEST(RichStreamReader, LineEndsBecomeCrLfAndNoneIsLostWhereAPartEnds)
{
    // Each case pairs an input and a per-read limit with the bytes expected once every part is
    // joined, so only the conversion is checked and not where the parts are cut.
    struct Case {
        const char* Name;
        std::string Input;
        Integer Limit;  // bytes per read
        std::string Expected;
    } cases[] = {
        {"LF", "one\ntwo\n", 100, "one\r\ntwo\r\n"},
        {"CR LF kept", "one\r\ntwo", 100, "one\r\ntwo"},
        {"lone CR mid-part", "one\rtwo", 100, "one\r\ntwo"},
        {"CR LF split between parts", "abc\r\ndef", 4, "abc\r\ndef"},
        {"lone CR ending a part", "abc\rdef", 4, "abc\r\ndef"},
        {"CR ending the data", "abc\r", 4, "abc\r\n"},
        {"a part of one CR", "a\r\rb", 2, "a\r\n\r\nb"},
        {"LF after a held CR alone", "ab\r\n", 3, "ab\r\n"},
        {"empty", "", 4, ""},
    };
    // Each case gets a new stream, converter and reader, because the reader may hold back a
    // trailing CR between reads and that must not carry over into the next case.
    for (const Case& c : cases) {
        TStringStream stream(c.Input);
        TShortReads converter(c.Limit);
        // The third argument is false, so the whole input is read rather than only its first
        // paragraph.
        TvxRichStreamReader reader(&converter, &stream, false);
        EXPECT_EQ(Joined(ReadParts(reader, 64)), c.Expected) << c.Name;
    }
}

TEST(RichStreamReader, NoPartExceedsTheWindowsBuffer)
{
    // Five hundred LFs make the converted text about twice the input's size, so with buffer sizes
    // 4, 5 and 7 a CR LF pair must land on a buffer's last byte many times.
    const std::string input(500, '\n');
    for (Integer size : {4, 5, 7, 64}) {
        // The input starts with "x\r" and ends with a lone "\r". The first LF pairs with the
        // leading CR, and each later LF gains its own CR. The final CR becomes CR LF, which gives
        // 1 + 2 * 501 bytes.
        TStringStream stream("x\r" + input + "\r");
        TConversion converter;
        TvxRichStreamReader reader(&converter, &stream, false);
        const auto parts = ReadParts(reader, size);
        for (const auto& part : parts) EXPECT_LE(Integer(part.size()), size);
        // If a pair were cut at the buffer edge and its second byte dropped, the total would come
        // up short; if a CR were doubled, it would run long.
        EXPECT_EQ(Joined(parts).size(), 1 + 2 * (input.size() + 1)) << size;  // x, CR LF per LF, the last CR
    }
}

// With firstPartOnly set, the reader returns text only up to the first paragraph and closes it
// with a brace. Input that has no \par, or no group after one, comes back whole.
TEST(RichStreamReader, FirstPartOnlyReadsOnePartCutAfterTheFirstParagraph)
{
    struct Case {
        std::string Input;
        std::string Expected;
    } cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard first\\par{\\b second}\\par}", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard first\\par}"},
        {"{\\rtf1 no paragraph {\\b here}}", "{\\rtf1 no paragraph {\\b here}}"},
        {"{\\rtf1\\pard no group after}", "{\\rtf1\\pard no group after}"},
    };
    for (const Case& c : cases) {
        // Three hundred x's follow each input. Any of them in the result would show that the
        // reader read past the first part.
        TStringStream stream(c.Input + std::string(300, 'x'));
        // The first read returns exactly the RTF input, so a single read holds the whole first
        // part and the expected result is one part.
        TShortReads converter(Integer(c.Input.size()));
        TvxRichStreamReader reader(&converter, &stream, true);
        // Comparing the whole vector checks both the cut text and that exactly one part is
        // returned before the 0 that ends it.
        EXPECT_EQ(ReadParts(reader, 4096), (std::vector<std::string>{c.Expected}));
    }
}

// Capacity grows in whole blocks of 131072 bytes. One byte needs one block; adding 131072 more
// bytes makes the size 131073, which rounds up to two blocks, 262144.
TEST(RichMemoryStream, GrowsInStepsOf128KbAndKeepsItsBytes)
{
    TvxRichMemoryStream stream;
    EXPECT_EQ(stream.Capacity(), 0);
    stream.WriteBuffer("a", 1);
    EXPECT_EQ(stream.Capacity(), 131072);
    const std::string block(131072, 'b');
    stream.WriteBuffer(block.data(), Integer(block.size()));
    EXPECT_EQ(stream.Capacity(), 262144);
    EXPECT_EQ(stream.Size(), 131073);
    // Reading 3 bytes at 131071, two bytes before the end of 131073 bytes, returns 2. A short read
    // at the end is a count, not an error.
    stream.SetPosition(131071);
    char tail[3] = {};
    EXPECT_EQ(stream.Read(tail, 3), 2);
    EXPECT_EQ(std::string(tail, 2), "bb");
    stream.SetPosition(0);
    stream.ReadBuffer(tail, 1);
    EXPECT_EQ(tail[0], 'a');

    // A requested capacity of 131073 rounds up to the block size, so it stays at 262144 and never
    // shrinks below the data.
    stream.SetCapacity(131073);
    EXPECT_EQ(stream.Capacity(), 262144);
    // Setting the size to 0 gives the memory back: capacity drops to 0 and Memory returns null.
    stream.SetSize(0);
    EXPECT_EQ(stream.Capacity(), 0);
    EXPECT_EQ(stream.Memory(), nullptr);
}

// A size of 2 to the 50th bytes cannot be allocated. The stream raises EStreamError with this
// message, and its earlier three bytes and its size stay as they were.
TEST(RichMemoryStream, NoMemoryIsAStreamErrorAndKeepsTheBlock)
{
    TvxRichMemoryStream stream;
    stream.WriteBuffer("abc", 3);
    try {
        stream.SetSize(Int64(1) << 50);
        FAIL() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Out of memory while expanding memory stream");
    }
    EXPECT_EQ(stream.Size(), 3);
    EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), 3), "abc");
}

// UsSettings fixes the number format, so "0.7" and "1.5''" parse and print with a dot as the
// decimal point whatever the machine's settings.
class Units : public UsSettings {};

TEST_F(Units, ConvertBetweenTwipsAndInchesOrCentimetres)
{
    struct ToUnits {
        Integer Twips;
        TvxMeasurementUnits Unit;
        double Expected;
    } toUnits[] = {
        {1440, muInches, 1.0}, {720, muInches, 0.5}, {1000, muInches, 0.69}, {1440, muCentimeters, 2.54},
        {567, muCentimeters, 1.0}, {0, muCentimeters, 0.0},
    };
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the function's rounding must
    // yield exactly the decimal given.
    for (const auto& c : toUnits) EXPECT_DOUBLE_EQ(vxTwipsToUnits(c.Twips, c.Unit), c.Expected) << c.Twips;

    struct ToTwips {
        const char* Text;
        TvxMeasurementUnits Unit;
        Integer Expected;
    } toTwips[] = {
        {"1", muInches, 1440},      {"1''", muInches, 1440},       {"0.7", muInches, 1008},  // not 1007
        {"1.5  ", muInches, 2160},  {"1 cm", muCentimeters, 567},  {"2.537CM", muCentimeters, 1440},
        {"0.35", muInches, 504},    {"-0.5''", muInches, -720},
    };
    // The parse accepts trailing spaces and a unit suffix in either case. 0.7 inches is expected
    // as 1008, not 1007, so the product with 1440 is rounded and not truncated; negative values
    // keep their sign.
    for (const auto& c : toTwips) EXPECT_EQ(vxUnitsToTwips(c.Text, c.Unit), c.Expected) << c.Text;
    // Text that has no number before the unit, or only a unit, raises EConvertError instead of
    // giving 0.
    EXPECT_THROW(vxUnitsToTwips("one inch", muInches), EConvertError);
    EXPECT_THROW(vxUnitsToTwips("cm", muCentimeters), EConvertError);
}

// From the cases, 0 steps rounds inches to eighths (0.4 times 8 is 3.2, so three eighths, 0.375)
// and centimetres to quarters (1.23 times 4 is 4.92, so five quarters, 1.25). A whole value prints
// without decimals, and -0.45 rounds away from zero to -0.5.
TEST_F(Units, TextsShowTheUnitAndCutToTheRulersStep)
{
    EXPECT_EQ(vxFormatUnitsPlain(1.5, muInches), "1.5''");
    EXPECT_EQ(vxFormatUnitsPlain(1.5, muCentimeters), "1.5 cm");
    struct Case {
        Integer Steps;
        double Value;
        TvxMeasurementUnits Unit;
        const char* Expected;
    } cases[] = {
        {8, 0.45, muInches, "0.5''"},   {0, 0.45, muInches, "0.5''"},       {0, 0.4, muInches, "0.375''"},
        {0, 1.23, muCentimeters, "1.25 cm"}, {4, 1.0, muInches, "1''"},     {8, -0.45, muInches, "-0.5''"},
    };
    for (const Case& c : cases) EXPECT_EQ(vxFormatUnits(c.Steps, c.Value, c.Unit), c.Expected) << c.Value;
}

// A letter page of a 600-pixel printer whose printable area starts 75 pixels in (180 twips).
const TvxPrinterPage Letter{TPoint{5100, 6600}, TPoint{75, 75}, 600, 600};

// Letter is 5100 by 6600 pixels at 600 per inch, which is 12240 by 15840 twips. Its 75-pixel
// offset is 180 twips. With one-inch margins, left is 1440 - 180 = 1260 and right is 12240 - 1440
// - 180 = 10620. The printable area ends at 12240 - 360 = 11880 wide and 15480 high.
TEST(MarginRect, MarginsLessTheOffsetClippedToThePrintableArea)
{
    struct Case {
        const char* Name;
        Integer Left, Top, Right, Bottom;  // twips
        TRect Expected;
    } cases[] = {
        {"one inch each", 1440, 1440, 1440, 1440, TRect{1260, 1260, 10620, 14220}},
        {"no margins", 0, 0, 0, 0, TRect{0, 0, 11880, 15480}},
        {"left beyond the page", 20000, 1440, 1440, 1440, TRect{11880, 1260, 11880, 14220}},
        {"right margin left of the left", 7200, 1440, 7200, 1440, TRect{7020, 1260, 7020, 14220}},
        {"top below the page", 1440, 28800, 1440, 1440, TRect{1260, 15480, 10620, 15480}},
        {"bottom above the top", 1440, 9000, 1440, 9000, TRect{1260, 8820, 10620, 8820}},
    };
    for (const Case& c : cases) {
        // Margins off the page are clipped to the printable area. A right or bottom edge that
        // falls before the left or top is raised to meet it, as with right margin 7200: 12240 -
        // 7200 - 180 = 4860 is raised to 7020.
        const TRect rect = vxMarginRect(Letter, c.Left, c.Top, c.Right, c.Bottom);
        EXPECT_TRUE(EqualRect(&rect, &c.Expected))
            << c.Name << ": " << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
        // Every case must keep top at or above bottom, even when both margins together exceed the
        // page.
        EXPECT_LE(rect.top, rect.bottom) << c.Name;
    }
}

// The arguments are the page, a page height in printer pixels, the total horizontal margins in
// twips, the screen's pixels per inch across and down, and the left text margin.
TEST(PrinterFormatRect, PrintableWidthInTheScreensPixels)
{
    // 8.5 inches less 2 inches of margins: 6.5 inches.
    const TRect at96 = vxPrinterFormatRect(Letter, 6450, 2880, 96, 96, 3);
    // The rectangle starts at the left text margin and at the top.
    EXPECT_EQ(at96.left, 3);
    EXPECT_EQ(at96.top, 0);
    // 8.5 inches less the 2880 twips of margins leaves 6.5 inches, which is 624 pixels at 96 per
    // inch. The left margin of 3 and a further 4 pixels are added to that.
    EXPECT_EQ(at96.right, 624 + 3 + 4);
    // The height is the 6450-pixel page height scaled from the printer's 600 per inch to the
    // screen's vertical resolution: 6450 * 96 / 600 = 1032.
    EXPECT_EQ(at96.bottom, 6450 * 96 / 600);
    // The width uses the horizontal resolution and the height the vertical one: 6.5 * 120 = 780
    // across, and 6450 * 144 / 600 down.
    const TRect at120 = vxPrinterFormatRect(Letter, 6450, 2880, 120, 144, 6);
    EXPECT_EQ(at120.right, 780 + 6 + 4);
    EXPECT_EQ(at120.bottom, 6450 * 144 / 600);
}

// Measuring walks pages without rendering until an answer makes no progress, fails with -1, or
// reaches the text length; that end bounds printing. Printing renders from 0 and calls the
// new-page callback only between pages, so three pages give 2 calls.
TEST(PrintLoop, MeasuresTheEndThenPrintsPagesUpToIt)
{
    struct Case {
        const char* Name;
        Integer TextLength;
        std::vector<Integer> Measured, Printed;  // the window's answers, pass by pass
        std::vector<Integer> MeasuredFrom, PrintedFrom;
        Integer NewPages;
    } cases[] = {
        {"three pages", 100, {30, 60, 100}, {30, 60, 100}, {0, 30, 60}, {0, 30, 60}, 2},
        {"no progress", 100, {30, 30}, {30}, {0, 30}, {0}, 0},
        {"a failing page", 100, {30, -1}, {30}, {0, 30}, {0}, 0},
        {"beyond the end", 50, {20, 70}, {20, 70}, {0, 20}, {0, 20}, 1},
        {"a window that lays out nothing", 100, {0}, {0}, {0}, {0}, 0},
        {"printing fails", 100, {50, 100}, {-1}, {0, 50}, {0}, 0},
    };
    for (const Case& c : cases) {
        // The scripted answers are consumed front to back, one per call, separately for measuring
        // and for rendering.
        std::deque<Integer> measured(c.Measured.begin(), c.Measured.end());
        std::deque<Integer> printed(c.Printed.begin(), c.Printed.end());
        std::vector<Integer> measuredFrom, printedFrom;
        Integer newPages = 0;
        // The lambda stands in for the window's page-formatting call: it records each start
        // position, then returns the next scripted end.
        auto formatPage = [&](Integer from, bool render) {
            auto& answers = render ? printed : measured;
            (render ? printedFrom : measuredFrom).push_back(from);
            // When the script runs out, the answer is -1, the same value the cases use for a
            // failing page.
            if (answers.empty()) return Integer(-1);
            const Integer next = answers.front();
            answers.pop_front();
            return next;
        };
        // In "beyond the end", measuring stops at 70 because 70 is at least the length 50.
        // Printing still renders from 0 and from 20, with one new page between them.
        const Integer end = vxMeasurePages(formatPage, c.TextLength);
        // Even when the window lays out nothing (end 0), one render pass from 0 is made. When that
        // first render fails, no new page is started.
        vxPrintPages(formatPage, end, [&] { ++newPages; });
        EXPECT_EQ(measuredFrom, c.MeasuredFrom) << c.Name;
        EXPECT_EQ(printedFrom, c.PrintedFrom) << c.Name;
        EXPECT_EQ(newPages, c.NewPages) << c.Name;
    }
}

// ---- the window

const char* const SampleRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red192\\green0\\blue0;}\\f0\\fs20 plain {\\b bold} "
    "{\\cf1 red}\\par\n\\pard\\qc centred line\\par\n\\pard last}";

// A field's text as the grid paints it: up to the first paragraph definition's first group.
const char* const FieldRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 first line\\par {\\b bold} second\\par\n\\pard third}";

// Every read throws, so any load from this stream fails on its first read.
class TFailingStream : public TStringStream {
public:
    Integer Read(void*, Integer) override { throw EReadError("Stream read error"); }
};

class VxRichEdit : public UsSettings {
protected:
    // Each test gets a new 420 by 320 form with one shown rich edit. Messages are pumped so the
    // window exists and is painted before the test starts.
    void SetUp() override
    {
        UsSettings::SetUp();
        // The form owns every control that Make creates, so releasing the form in TearDown frees
        // those controls as well.
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(20, 20, 420, 320);
        form->SetCaption("Rich text");
        edit = Make<TvxCustomRichEdit>();
        form->Show();
        PumpMessages();
    }
    void TearDown() override
    {
        form.reset();
        UsSettings::TearDown();
    }

    template <class T>
    T* Make()
    {
        // The form becomes both owner and parent, and every control gets the same bounds unless
        // the test sets its own.
        auto* control = new T(form.get());
        control->SetParent(form.get());
        control->SetBounds(8, 8, 390, 260);
        return control;
    }

    // Loads the text in place of the whole contents. With firstPartOnly set, only the first
    // paragraph is shown.
    static void Load(TvxCustomRichEdit* control, const std::string& text, bool firstPartOnly = false)
    {
        TStringStream stream(text);
        control->LoadRichStream(&stream, firstPartOnly, false);
    }

    static std::string Save(TCustomRichEdit* control)
    {
        TStringStream stream;
        // The qualified call skips virtual dispatch and uses TCustomRichEdit's own Lines, so what
        // is saved is the base class's output of the window's contents.
        control->TCustomRichEdit::Lines()->SaveToStream(&stream);
        return stream.DataString();
    }

    // Reads every line by index through the strings object, so the result reflects its Count and
    // Strings behaviour.
    static Lines LinesOf(TStrings* strings)
    {
        Lines lines;
        for (Integer i = 0; i < strings->Count(); ++i) lines.push_back(strings->Strings(i));
        return lines;
    }

    // Selects the one character at position and reports whether its attributes include bold. Line
    // breaks count as one character in these positions.
    static bool BoldAt(TCustomRichEdit* control, Integer position)
    {
        control->SetSelStart(position);
        control->SetSelLength(1);
        return control->SelAttributes()->Style().Contains(fsBold);
    }

    std::unique_ptr<TForm> form;
    TvxCustomRichEdit* edit = nullptr;
};

TEST_F(VxRichEdit, StartsWithTheDefaultsOfTheLibrary)
{
    EXPECT_EQ(edit->RichEditVersion(), 2);
    EXPECT_EQ(edit->PaperSize(), 1);
    // The expected masks are the defaults compared as whole values, so a change to any single
    // option shows here.
    EXPECT_EQ(edit->PopupOptions().ToMask(), 0x3F8Fu);
    EXPECT_EQ(edit->EditorOptions().ToMask(), 0x1FFCu);
    EXPECT_EQ(edit->EditorCaption(), "Edit Rich Text");
    EXPECT_EQ(edit->EditWidth(), rewWindowSize);
    EXPECT_EQ(edit->MeasurementUnits(), muInches);
    EXPECT_TRUE(edit->WordWrap());
    EXPECT_EQ(edit->PrintJobName(), Application->Title());
    EXPECT_DOUBLE_EQ(edit->PrintMargins()->Left(), 1.0);
    EXPECT_DOUBLE_EQ(edit->PrintMargins()->Bottom(), 1.0);
    EXPECT_EQ(edit->EditorPosition()->Width(), 0);
    // The expected resolution is read from the screen's device context, which is released
    // afterwards so the test leaves no DC behind.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(edit->ScreenPixelsPerInch(), GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
}

TEST_F(VxRichEdit, LoadsRichTextPlainTextAndFallsBackFromRichTextToText)
{
    // Positions in SampleRtf: 7 is the "o" of "bold", 1 is the "l" of "plain", 12 is the "e" of
    // "red", and line two starts at 15.
    Load(edit, SampleRtf);
    EXPECT_EQ(LinesOf(edit->Lines()), (Lines{"plain bold red", "centred line", "last"}));
    EXPECT_TRUE(BoldAt(edit, 7));
    EXPECT_FALSE(BoldAt(edit, 1));
    edit->SetSelStart(12);
    edit->SetSelLength(1);
    EXPECT_EQ(edit->SelAttributes()->Color(), TColor(RGB(192, 0, 0)));
    // Saving in rich mode writes RTF, so the saved text must start with the {\rtf header.
    EXPECT_EQ(Save(edit).rfind("{\\rtf", 0), 0u);

    // Text that is not RTF is taken as plain text, braces included.
    Load(edit, "first {line}\nsecond\n");
    EXPECT_EQ(LinesOf(edit->Lines()), (Lines{"first {line}", "second"}));

    // With plain text on, even valid RTF is loaded as literal characters.
    edit->SetPlainText(true);
    Load(edit, "{\\rtf1 kept as text}");
    EXPECT_EQ(LinesOf(edit->Lines()), (Lines{"{\\rtf1 kept as text}"}));
}

TEST_F(VxRichEdit, AStreamTheWindowRefusesLastFailsWhateverTheFormat)
{
    struct Case {
        const char* Name;
        bool PlainText, IntoSelection;
    } cases[] = {
        {"rich text", false, false},
        {"plain text", true, false},
        {"rich text into the selection", false, true},
        {"plain text into the selection", true, true},
    };
    // Each mode uses its own failing stream. The error is the same EOutOfResources text in all
    // four modes, so the failing read's EReadError never reaches the caller.
    for (const Case& c : cases) {
        edit->SetPlainText(c.PlainText);
        TFailingStream failing;
        try {
            edit->LoadRichStream(&failing, false, c.IntoSelection);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EOutOfResources& e) {
            EXPECT_STREQ(e.what(), "Failed to Load Stream") << c.Name;
        }
    }
}

TEST_F(VxRichEdit, NoLineBreakIsLostWhereTheReadsEnd)
{
    // DefaultConverter is a static factory shared by every rich edit. It is restored right after
    // loading so that later loads and tests get the normal converter.
    TConversionClass saved = TCustomRichEdit::DefaultConverter;
    TCustomRichEdit::DefaultConverter = [] { return std::make_unique<TShortReads>(4); };
    edit->SetPlainText(true);
    // With 4-byte reads the input arrives as "abc\r", "def\r", "\nghi", "\rjkl" and "\r". Each CR
    // at the end of a read must become one line break, and the CR LF split across reads must not
    // become two.
    Load(edit, "abc\rdef\r\nghi\rjkl\r");
    TCustomRichEdit::DefaultConverter = saved;
    EXPECT_EQ(LinesOf(edit->Lines()), (Lines{"abc", "def", "ghi", "jkl"}));
}

TEST_F(VxRichEdit, FirstPartOnlyShowsTheFirstParagraphIntoTheSelectionInserts)
{
    // The first part of FieldRtf ends after "first line\par", so only that line is shown.
    Load(edit, FieldRtf, true);
    EXPECT_EQ(LinesOf(edit->Lines()), (Lines{"first line"}));

    // SetSelStart(4) places the caret at the start of "two", because the CR LF counts as one
    // character in the window.
    Load(edit, "one\r\ntwo\r\n");
    edit->SetSelStart(4);
    TStringStream inserted("{\\rtf1 {\\b new }}");
    // Loading into the selection inserts the bold text "new " at the caret and keeps the rest, so
    // position 5 is the bold "e" of "new".
    edit->LoadRichStream(&inserted, false, true);
    EXPECT_EQ(LinesOf(edit->Lines()), (Lines{"one", "new two"}));
    EXPECT_TRUE(BoldAt(edit, 5));
}

TEST_F(VxRichEdit, BoldTextSurvivesANewWindow)
{
    Load(edit, SampleRtf);
    // Changing the OLE options makes the window again. Text, bold and the centred paragraph at
    // position 20 must survive the new window.
    edit->SetOleOptions(TvxRichEditOleOptions{reoDisableOLE});  // makes the window again
    EXPECT_EQ(LinesOf(edit->Lines()), (Lines{"plain bold red", "centred line", "last"}));
    EXPECT_TRUE(BoldAt(edit, 7));
    edit->SetSelStart(20);
    EXPECT_EQ(edit->Paragraph()->Alignment(), taCenter);
}

// A control that makes its window again while its change handling is suppressed.
class TSuppressingRichEdit : public TvxCustomRichEdit {
public:
    using TvxCustomRichEdit::TvxCustomRichEdit;
    // The window is made again while suppressChange_ is set, and the flag is cleared afterwards so
    // later changes are handled normally.
    void RecreateSuppressed()
    {
        suppressChange_ = true;
        RecreateWnd();
        suppressChange_ = false;
    }
};

// Only the window's plain text is kept then, as for any window.
TEST_F(VxRichEdit, ANewWindowMadeWhileChangesAreSuppressedKeepsNoRichText)
{
    auto* suppressing = Make<TSuppressingRichEdit>();
    Load(suppressing, SampleRtf);
    // The test expects the new window to keep only plain text, so position 7 is no longer bold.
    suppressing->RecreateSuppressed();
    EXPECT_EQ(suppressing->Lines()->Strings(0), "plain bold red");
    EXPECT_FALSE(BoldAt(suppressing, 7));
    // After reloading, a new window made with changes handled normally keeps the bold text.
    Load(suppressing, SampleRtf);
    suppressing->SetOleOptions(TvxRichEditOleOptions{reoDisableOLE});
    EXPECT_TRUE(BoldAt(suppressing, 7));
}

TEST_F(VxRichEdit, TheLibraryComesFromTheSystemDirectoryAndGoesWithTheWindow)
{
    // The expected path is riched20.dll in the system directory, compared without regard to case.
    HMODULE library = edit->LibraryHandle();
    ASSERT_NE(library, nullptr);
    char path[MAX_PATH], system[MAX_PATH];
    GetModuleFileNameA(library, path, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(path, (std::string(system) + "\\riched20.dll").c_str()), 0) << path;

    edit->SetOleOptions(TvxRichEditOleOptions{reoDisableOLE});
    EXPECT_NE(edit->LibraryHandle(), nullptr);
    // A control set to version 1 gets no library handle once its window exists. Setting version 2
    // loads one.
    auto* old = Make<TvxCustomRichEdit>();
    old->SetRichEditVersion(1);
    old->HandleNeeded();
    EXPECT_EQ(old->LibraryHandle(), nullptr);
    old->SetRichEditVersion(2);
    EXPECT_NE(old->LibraryHandle(), nullptr);
    delete old;
    // Removing the parent destroys the window, and the library handle goes with it.
    edit->SetParent(nullptr);  // the window goes
    EXPECT_EQ(edit->LibraryHandle(), nullptr);
}

TEST_F(VxRichEdit, LinesCountEditAndReadLongLinesWhole)
{
    TStrings* lines = edit->Lines();
    // The window's text ends in CR LF, so it has an empty last line. The expected count of 2 shows
    // that line is left out.
    edit->Lines()->SetText("alpha\r\nbeta\r\n");
    EXPECT_EQ(lines->Count(), 2);  // the window's empty last line is not counted
    lines->Insert(1, "middle");
    lines->Insert(3, "end");
    EXPECT_EQ(LinesOf(lines), (Lines{"alpha", "middle", "beta", "end"}));
    // Inserting at -1 or past the end, and setting a string at -1 or 20, change nothing. Only the
    // valid SetStrings and Delete calls show in the result.
    lines->Insert(-1, "nothing");
    lines->Insert(9, "nothing");
    lines->SetStrings(1, "MIDDLE");
    lines->SetStrings(-1, "nothing");
    lines->SetStrings(20, "nothing");
    lines->Delete(0);
    EXPECT_EQ(LinesOf(lines), (Lines{"MIDDLE", "beta", "end"}));

    // After Clear, an insert at index 1 adds no line, so the count stays 0.
    lines->Clear();
    lines->Insert(1, "after an empty line");  // the line before is empty
    EXPECT_EQ(lines->Count(), 0);

    // With word wrap off, each window line is a whole paragraph, so the 6000-character line reads
    // back whole.
    edit->SetWordWrap(false);  // a line of the window is then a whole paragraph
    const std::string longLine(6000, 'w');
    lines->SetText("short\r\n" + longLine + "\r\nlast\r\n");
    EXPECT_EQ(lines->Strings(1), longLine);
    EXPECT_EQ(lines->Strings(2), "last");
}

TEST_F(VxRichEdit, SettingTheTextKeepsTheWindowsEventMaskAndAddingLinesIsSilent)
{
    Integer changes = 0, selections = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnSelectionChange = [&](TObject*) { ++selections; };
    // ENM_CHANGE is cleared from the window's event mask first, so the check that follows proves
    // SetText puts back the mask exactly as it found it.
    const LRESULT mask = SendMessageA(edit->Handle(), EM_GETEVENTMASK, 0, 0) & ~ENM_CHANGE;
    SendMessageA(edit->Handle(), EM_SETEVENTMASK, 0, mask);
    edit->Lines()->SetText("one\r\ntwo\r\n");
    EXPECT_EQ(SendMessageA(edit->Handle(), EM_GETEVENTMASK, 0, 0), mask);
    // ENM_CHANGE is set again so the rest of the test runs with change notifications on.
    SendMessageA(edit->Handle(), EM_SETEVENTMASK, 0, mask | ENM_CHANGE);
    EXPECT_EQ(edit->Lines()->Text(), "one\r\ntwo\r\n");

    TStringList more;
    more.Add("three");
    more.Add("four");
    selections = 0;
    // Replacing the lines from another list raises no selection change event. A later caret move
    // raises exactly one, which shows the handler is still attached.
    edit->SetLines(&more);
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(LinesOf(edit->Lines()), (Lines{"three", "four"}));
    ASSERT_TRUE(edit->OnSelectionChange);
    edit->SetSelStart(2);
    EXPECT_EQ(selections, 1);
}

// A form file with one rich edit in it, written and read back.
class TRichForm : public TForm {
    DUN_CLASS(TRichForm, TForm)
public:
    using TForm::TForm;
};

TEST_F(VxRichEdit, TheStoredFormKeepsTextAndFormatsThroughAFormFile)
{
    // The form class is registered before a form file is read, so the reader can create TRichForm.
    RegisterClasses<TRichForm>();
    std::unique_ptr<TRichForm> source(CreateObject<TRichForm>(nullptr));
    auto* stored = new TvxCustomRichEdit(source.get());
    stored->SetName("Notes");
    stored->SetParent(source.get());
    Load(stored, SampleRtf);
    // The written form stores the version and the contents as a binary Data property, and it has
    // no Lines.Strings.
    const std::string text = WriteComponentText(source.get());
    EXPECT_NE(text.find("RichEditVersion = 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Data = {"), std::string::npos) << text;
    EXPECT_EQ(text.find("Lines.Strings"), std::string::npos) << text;

    // A second, separate form reads the text back. Formats must then come from the stored data,
    // not from the source form's window.
    std::unique_ptr<TRichForm> copy(CreateObject<TRichForm>(nullptr));
    ReadComponentText(copy.get(), text);
    auto* read = dynamic_cast<TvxCustomRichEdit*>(copy->FindComponent("Notes"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->RichEditVersion(), 2);
    // Reading from Data marks the control as read from the stored form and leaves plain text off.
    EXPECT_TRUE(read->ReadFromStoredForm());
    EXPECT_FALSE(read->PlainText());
    EXPECT_EQ(LinesOf(read->Lines()), (Lines{"plain bold red", "centred line", "last"}));
    EXPECT_TRUE(BoldAt(read, 7));
    EXPECT_FALSE(BoldAt(read, 2));
    read->SetSelStart(12);
    read->SetSelLength(1);
    EXPECT_EQ(read->SelAttributes()->Color(), TColor(RGB(192, 0, 0)));
    read->SetSelStart(20);
    EXPECT_EQ(read->Paragraph()->Alignment(), taCenter);
}

// The editor window's two user buttons come from the form file, wherever the buttons stand in it.
TEST_F(VxRichEdit, AFormFileSetsTheUserButtons)
{
    RegisterClasses<TRichForm>();
    // Before is declared ahead of Notes and After behind it, so one reference points backwards and
    // one forwards in the file. Both must resolve once reading ends.
    const std::string text = "object RichForm: TRichForm\n"
                             "  object Before: TSpeedButton\n"
                             "  end\n"
                             "  object Notes: TvxDBRichEdit\n"
                             "    UserSpeedButton1 = Before\n"
                             "    UserSpeedButton2 = After\n"
                             "  end\n"
                             "  object After: TSpeedButton\n"
                             "  end\n"
                             "end\n";
    std::unique_ptr<TRichForm> form(CreateObject<TRichForm>(nullptr));
    ReadComponentText(form.get(), text);
    auto* notes = dynamic_cast<TvxDBRichEdit*>(form->FindComponent("Notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->UserSpeedButton1(), form->FindComponent("Before"));
    EXPECT_EQ(notes->UserSpeedButton2(), form->FindComponent("After"));
    ASSERT_NE(notes->UserSpeedButton2(), nullptr);
    // The test expects the second user button to be hidden after reading.
    EXPECT_FALSE(notes->UserSpeedButton2()->Visible());
    // Writing the form again must keep both references by name.
    const std::string written = WriteComponentText(form.get());
    EXPECT_NE(written.find("UserSpeedButton1 = Before"), std::string::npos) << written;
    EXPECT_NE(written.find("UserSpeedButton2 = After"), std::string::npos) << written;
}

TEST_F(VxRichEdit, OlderFormFilesReadAsVersionOneWithTheirLinesTakenAsRichText)
{
    RegisterClasses<TRichForm>();
    // A form with no RichEditVersion and its RTF split over two Lines.Strings entries must be read
    // as version 1, with the lines taken as one RTF text.
    const std::string older =
        "object RichForm: TRichForm\n"
        "  object Notes: TvxCustomRichEdit\n"
        "    Lines.Strings = (\n"
        "      '{\\rtf1 {\\b bold} plain\\par'\n"
        "      'second}')\n"
        "  end\n"
        "end\n";
    std::unique_ptr<TRichForm> form1(CreateObject<TRichForm>(nullptr));
    ReadComponentText(form1.get(), older);
    auto* read = dynamic_cast<TvxCustomRichEdit*>(form1->FindComponent("Notes"));
    ASSERT_NE(read, nullptr);
    // Version 1 marks the control as not read from the stored form.
    EXPECT_EQ(read->RichEditVersion(), 1);
    EXPECT_FALSE(read->ReadFromStoredForm());
    EXPECT_EQ(LinesOf(read->Lines()), (Lines{"bold plain", "second"}));
    EXPECT_TRUE(BoldAt(read, 1));
    // Writing such a form stores it as version 2, and the control's version becomes 2 too.
    EXPECT_NE(WriteComponentText(form1.get()).find("RichEditVersion = 2"), std::string::npos);
    EXPECT_EQ(read->RichEditVersion(), 2);

    // A version 2 form with this Data value is still read from the stored form, and the test
    // expects no lines.
    const std::string empty =
        "object RichForm: TRichForm\n"
        "  object Notes: TvxCustomRichEdit\n"
        "    RichEditVersion = 2\n"
        "    Data = {00000000}\n"
        "  end\n"
        "end\n";
    std::unique_ptr<TRichForm> form2(CreateObject<TRichForm>(nullptr));
    ReadComponentText(form2.get(), empty);
    read = dynamic_cast<TvxCustomRichEdit*>(form2->FindComponent("Notes"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->ReadFromStoredForm());
    EXPECT_EQ(read->Lines()->Count(), 0);
}

// A data-aware source whose field was painted from its first part only.
class TFieldRichEdit : public TvxCustomRichEdit {
public:
    using TvxCustomRichEdit::TvxCustomRichEdit;
    // Field is set by the test, and GetField returns it, so the control reads from that field.
    TField* Field = nullptr;
    TField* GetField() override { return Field; }
    // Always answering false makes the control treat its window as holding only part of the
    // field's content.
    bool IsContentLoaded() override { return false; }
};

TEST_F(VxRichEdit, CopyingGivesTheWholeContents)
{
    Load(edit, SampleRtf);
    // Copying into a plain TRichEdit keeps all three lines and the bold.
    auto* plainTarget = Make<TRichEdit>();
    edit->CopyContentTo(plainTarget);
    EXPECT_EQ(plainTarget->Lines()->Count(), 3);
    EXPECT_TRUE(BoldAt(plainTarget, 7));

    // The memo field holds the full FieldRtf. The source window is then loaded with only its first
    // part, as a grid paints a field.
    TMemDataSet table(nullptr);
    table.FieldDefs()->Add("Notes", ftMemo);
    table.Open();
    table.AppendRecord({Variant(std::string(FieldRtf))});
    auto* source = Make<TFieldRichEdit>();
    source->Field = table.FieldByName("Notes");
    Load(source, FieldRtf, true);  // as the grid paints it
    ASSERT_EQ(source->Lines()->Count(), 1);

    auto* richTarget = Make<TvxCustomRichEdit>();
    // CopyContentTo gives all three lines even though the source showed one. Position 12 is the
    // "o" of "bold", just after the CR at 10 and the "b" at 11.
    source->CopyContentTo(richTarget);
    EXPECT_EQ(LinesOf(richTarget->Lines()), (Lines{"first line", "bold second", "third"}));
    EXPECT_TRUE(BoldAt(richTarget, 12));
    auto* otherTarget = Make<TRichEdit>();
    source->CopyContentTo(otherTarget);
    EXPECT_EQ(otherTarget->Lines()->Count(), 3);
    // After copying, the source shows all three lines, and the cursor is back to crDefault.
    EXPECT_EQ(source->Lines()->Count(), 3);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// Wine widens a format rectangle by the window's client edge (one pixel left, right and up), clipped to the window.
constexpr LONG WineEdge = 1;

// Records the page requests as the window gets them (after the control's margins) and answers from a script.
class TScriptedPages : public TvxCustomRichEdit {
public:
    using TvxCustomRichEdit::TvxCustomRichEdit;
    // One record per EM_FORMATRANGE that carries a FORMATRANGE: whether it renders, the rectangle
    // it got and its start position.
    struct TRequest {
        bool Render;
        RECT Rect;
        LONG From;
    };
    // Requests holds every page request in order; Answers holds the scripted page ends, used first
    // to last.
    std::vector<TRequest> Requests;
    std::deque<Integer> Answers;
    // When Scripted is false, requests are recorded but still reach the real window.
    bool Scripted = true;

    void DefaultHandler(TMessage& message) override
    {
        // Calls with a zero LParam carry no FORMATRANGE, so they are neither read nor recorded and
        // go to the window unchanged.
        if (message.Msg == EM_FORMATRANGE && message.LParam) {
            const auto* range = reinterpret_cast<const FORMATRANGE*>(message.LParam);
            // A non-zero WParam means the page is to be rendered, not only measured.
            Requests.push_back({message.WParam != 0, range->rc, range->chrg.cpMin});
            if (Scripted) {
                // An empty script answers -1, and the message does not reach the window, so the
                // window never lays out text in scripted runs.
                message.Result = Answers.empty() ? -1 : Answers.front();
                if (!Answers.empty()) Answers.pop_front();
                return;
            }
        }
        TvxCustomRichEdit::DefaultHandler(message);
    }
};

class VxRichEditPrint : public VxRichEdit {
protected:
    void SetUp() override
    {
        VxRichEdit::SetUp();
        // Printer output is captured for the whole test and released in TearDown. Four hundred x's
        // and a line break give the scripted control text that spans several pages.
        Printer()->SetCapture(&capture);
        printing = Make<TScriptedPages>();
        Load(printing, std::string(400, 'x') + "\r\n");
    }
    void TearDown() override
    {
        Printer()->SetCapture(nullptr);
        VxRichEdit::TearDown();
    }

    TvxPrinterPage Page()
    {
        // The page is read from the current printer's device context: its physical size, its
        // offset and its pixels per inch. This is the same data vxMarginRect expects.
        HDC dc = Printer()->Handle();
        return TvxPrinterPage{TPoint{GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)},
                              TPoint{GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)},
                              GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
    }

    TPrinterCapture capture;
    TScriptedPages* printing = nullptr;
};

TEST_F(VxRichEditPrint, EveryPageRequestGetsTheMarginsAndPagesFollowTheMeasuredEnd)
{
    printing->PrintMargins()->SetLeft(0.7);
    printing->PrintMargins()->SetTop(0.5);
    printing->PrintMargins()->SetRight(1.25);
    // Three answers serve measuring and three serve rendering. The last answer, 402, reaches past
    // the text's end, so each pass stops after three pages.
    printing->Answers = {100, 250, 402, 100, 250, 402};
    printing->Print("Minutes");

    // Margins of 0.7, 0.5 and 1.25 inches are 1008, 720 and 1800 twips; the bottom keeps its
    // default of 1 inch, 1440 twips. Every request, measuring or rendering, must get this
    // rectangle.
    const TRect expected = vxMarginRect(Page(), 1008, 720, 1800, 1440);
    ASSERT_EQ(printing->Requests.size(), 6u);
    std::vector<LONG> starts;
    for (const auto& request : printing->Requests) {
        starts.push_back(request.From);
        EXPECT_TRUE(EqualRect(&request.Rect, &expected));
    }
    // Starts 0, 100 and 250 appear twice, once for the measuring pass and once for the rendering
    // pass.
    EXPECT_EQ(starts, (std::vector<LONG>{0, 100, 250, 0, 100, 250}));
    EXPECT_FALSE(printing->Requests[2].Render);
    EXPECT_TRUE(printing->Requests[3].Render);
    EXPECT_EQ(capture.Title, "Minutes");
    // Three pages are captured under the job name, and the job is ended, not aborted.
    EXPECT_EQ(capture.Pages.size(), 3u);
    EXPECT_TRUE(capture.Ended);
}

// Margins that leave no room for a line fail the print instead of printing blank pages.
TEST_F(VxRichEditPrint, MarginsWithNoRoomForALineFailThePrintAndAbortIt)
{
    // The real window formats here. Top and bottom margins of 5.6 inches each leave no height for
    // a line.
    printing->Scripted = false;
    printing->PrintMargins()->SetTop(5.6);
    printing->PrintMargins()->SetBottom(5.6);
    // The first measuring request fails, so the print raises EPrinter after one request. The
    // capture shows the job aborted, and the printer is not left printing.
    EXPECT_THROW(printing->Print("Minutes"), EPrinter);
    ASSERT_EQ(printing->Requests.size(), 1u);
    EXPECT_FALSE(printing->Requests[0].Render);
    EXPECT_TRUE(capture.Aborted);
    EXPECT_FALSE(capture.Ended);
    EXPECT_FALSE(Printer()->Printing());
}

TEST_F(VxRichEditPrint, PaperSizeReachesThePrinterOnlyWithPrinterWidthWrapping)
{
    // The current printer is selected again here and at the end of the test.
    Printer()->SetPrinterIndex(Printer()->PrinterIndex());
    const Integer before = Printer()->DeviceMode()->dmPaperSize;
    // The other paper size is chosen as whichever of legal and letter the printer is not using
    // now, so the change can always be seen.
    const Integer other = before == DMPAPER_LEGAL ? DMPAPER_LETTER : DMPAPER_LEGAL;
    // With the default window-width wrapping, changing the control's paper size leaves the
    // printer's device mode alone.
    printing->SetPaperSize(other);
    EXPECT_EQ(Printer()->DeviceMode()->dmPaperSize, before);

    // The window is made wider than the page so the wrapping rectangle is not clipped by the
    // window's edge.
    printing->SetBounds(0, 0, 760, 200);  // wider than the page: Wine clips the rectangle to the window
    printing->SetEditWidth(rewPrinterSize);
    printing->SetPaperSize(other);
    // With printer-width wrapping, the paper size reaches the device mode and DM_PAPERSIZE is
    // flagged in dmFields.
    EXPECT_EQ(Printer()->DeviceMode()->dmPaperSize, other);
    EXPECT_TRUE(Printer()->DeviceMode()->dmFields & DM_PAPERSIZE);

    // The lines wrap at the printable width less the margins.
    RECT rect;
    SendMessageA(printing->Handle(), EM_GETRECT, 0, LPARAM(&rect));
    HDC screen = GetDC(nullptr);
    // The expected rectangle is built from the printer's page height, 2880 twips of default
    // margins, the screen's resolution and the control's left text margin. Wine then widens it by
    // WineEdge on each side.
    const TRect expected = vxPrinterFormatRect(Page(), Printer()->PageHeight(), 2880,
                                               GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY),
                                               printing->LeftTextMargin());
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(rect.left, expected.left - WineEdge);
    EXPECT_EQ(rect.right, expected.right + WineEdge);
    Printer()->SetPrinterIndex(Printer()->PrinterIndex());
}

// A window narrower than the page wraps its lines at the page's printable width and scrolls sideways to the caret.
TEST_F(VxRichEditPrint, PrinterWidthWrapsAtThePageInANarrowWindowThatScrollsSideways)
{
    auto* narrow = Make<TvxCustomRichEdit>();
    narrow->SetBounds(0, 0, 300, 200);
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
    narrow->SetText(words);
    // Sixty words in a 300-pixel window wrap onto many lines. At page width they need fewer.
    const Integer windowLines = Integer(SendMessageA(narrow->Handle(), EM_GETLINECOUNT, 0, 0));
    narrow->SetEditWidth(rewPrinterSize);
    PumpMessages();
    const Integer pageLines = Integer(SendMessageA(narrow->Handle(), EM_GETLINECOUNT, 0, 0));
    EXPECT_LT(pageLines, windowLines);
    // The first line ends where 6.5 inches (the page less two 1-inch margins) end, far right of the window.
    const Integer lineEnd = Integer(SendMessageA(narrow->Handle(), EM_LINEINDEX, 1, 0)) - 2;
    POINTL at{};
    SendMessageA(narrow->Handle(), EM_POSFROMCHAR, WPARAM(&at), lineEnd);
    HDC screen = GetDC(nullptr);
    // 6.5 inches is the letter page less two 1-inch margins. The end of that first line must lie
    // past the 300-pixel window, but no further than that width plus the left text margin, and
    // beyond three quarters of it.
    const Integer pagePixels = Integer(6.5 * GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    EXPECT_GT(at.x, 300);
    EXPECT_LE(at.x, pagePixels + narrow->LeftTextMargin());
    EXPECT_GT(at.x, pagePixels * 3 / 4);
    narrow->SetFocus();
    // Moving the caret to that character in the focused window scrolls the view sideways, so the
    // same character is then drawn inside the window.
    narrow->SetSelStart(lineEnd);
    PumpMessages();
    SendMessageA(narrow->Handle(), EM_POSFROMCHAR, WPARAM(&at), lineEnd);
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, 300);  // scrolled to the caret
    // Going back to window-width wrapping raises the line count above the page-width count.
    narrow->SetEditWidth(rewWindowSize);
    EXPECT_GT(Integer(SendMessageA(narrow->Handle(), EM_GETLINECOUNT, 0, 0)), pageLines);
}

TEST_F(VxRichEdit, WrapsAtTheWindowEdgeAndTypedTextIsShown)
{
    edit->SetWidth(300);
    RECT rect;
    SendMessageA(edit->Handle(), EM_GETRECT, 0, LPARAM(&rect));
    // The rectangle starts at left 3 and top 2, widened by Wine's one-pixel edge. Its right side
    // is clipped to the client area, 4 pixels inside the 300-pixel width.
    EXPECT_EQ(rect.left, 3 - WineEdge);
    EXPECT_EQ(rect.top, 2 - WineEdge);
    EXPECT_EQ(rect.right, 300 - 4);  // clipped to the client area

    Load(edit, SampleRtf);
    ActivateForm(form.get());
    edit->SetFocus();
    edit->SetSelStart(edit->GetTextLen());
    TypeKey(VK_RETURN);
    TypeText("Typed here");
    TypeKey(VK_HOME, TShiftState{ssShift});
    EXPECT_EQ(edit->SelText(), "Typed here");
    edit->SelAttributes()->SetStyle(TFontStyles{fsBold, fsItalic});
    EXPECT_EQ(edit->Lines()->Strings(3), "Typed here");
    // Three characters back from the end lies inside the typed text, so it must now be bold.
    // Typing also sets Modified.
    EXPECT_TRUE(BoldAt(edit, edit->GetTextLen() - 3));
    EXPECT_TRUE(edit->Modified());
    edit->SetSelLength(0);
    PumpMessages();
    // The form is saved as a PNG after the caret is collapsed and messages are pumped, so the
    // picture shows the typed text.
    ASSERT_TRUE(SaveWindowToPng(form->Handle(), "vxriched.png"));
}


// ---- the data-aware control

// A dataset that can be made unmodifiable after it is filled.
class TSwitchableDataSet : public TMemDataSet {
public:
    using TMemDataSet::TMemDataSet;
    // Modifiable is read each time the dataset is asked whether it may change, so a test can lock
    // it after filling it.
    bool Modifiable = true;

protected:
    bool GetCanModify() override { return Modifiable; }
};

// Reads through the window's converter; the first read asks, as the window would, whether protected text may change.
class TAskingConversion : public TConversion {
public:
    // On the first read only, and only when Asking is set, the answer to Asking is stored. Every
    // read then reads through unchanged.
    Integer ConvertReadStream(TStream* stream, char* buffer, Integer size) override
    {
        if (Asking && !asked_) {
            asked_ = true;
            Answers.push_back(Asking());
        }
        return stream->Read(buffer, size);
    }
    // Asking and Answers are static, so a converter made by the factory reaches the test's lambda
    // and results. Tests must clear them before use and reset Asking afterwards.
    static inline std::function<LRESULT()> Asking;
    static inline std::vector<LRESULT> Answers;

private:
    bool asked_ = false;
};

class TFailingConversion : public TConversion {
public:
    // Every read throws, so any load through this converter fails.
    Integer ConvertReadStream(TStream*, char*, Integer) override { throw EReadError("Stream read error"); }
};

// Two records (rich notes and a title; empty notes) shown in a bound notes control, a bound title control and an
// edit to leave them for.
class VxDBRichEdit : public VxRichEdit {
protected:
    void SetUp() override
    {
        // UsSettings::SetUp is called directly, so VxRichEdit::SetUp is skipped and the inherited
        // form and edit stay unset. These tests use dbForm and the bound controls.
        UsSettings::SetUp();
        data = new TSwitchableDataSet(nullptr);
        data->FieldDefs()->Add("Notes", ftBlob);
        data->FieldDefs()->Add("Title", ftString, 40);
        data->Open();
        // The first record holds FieldRtf and "Alpha"; the second holds empty notes and "Beta".
        // First makes the first record current before the controls bind.
        data->AppendRecord({Variant(std::string(FieldRtf)), Variant(std::string("Alpha"))});
        data->AppendRecord({Variant(std::string()), Variant(std::string("Beta"))});
        data->First();
        source = new TDataSource(nullptr);
        source->SetDataSet(data);

        dbForm = CreateObject<TForm>(nullptr);
        dbForm->SetBounds(20, 20, 420, 300);
        dbForm->SetCaption("Bound rich text");
        notes = Bound("Notes", 8, 180);
        title = Bound("Title", 196, 28);
        // The extra edit gives Tab a target outside both bound controls, so leaving them can be
        // tested.
        other = new TEdit(dbForm);
        other->SetParent(dbForm);
        other->SetBounds(8, 232, 200, 22);
        dbForm->Show();
        ActivateForm(dbForm);
        PumpMessages();
    }
    void TearDown() override
    {
        // The form and its bound controls go first, and messages are pumped, before the source and
        // then the dataset are freed, so no bound control is left pointing at a freed source.
        delete dbForm;
        PumpMessages();
        delete source;
        data->Free();
        UsSettings::TearDown();
    }

    // Creates a control on dbForm bound through the shared source to the named field, at the given
    // top and height.
    TvxDBRichEdit* Bound(const char* field, Integer top, Integer height)
    {
        auto* control = new TvxDBRichEdit(dbForm);
        control->SetParent(dbForm);
        control->SetBounds(8, top, 390, height);
        control->SetDataSource(source);
        control->SetDataField(field);
        return control;
    }
    // Reads the window's ES_READONLY style, which can differ from the control's ReadOnly property.
    static bool WindowReadOnly(TWinControl* control)
    {
        return (GetWindowLongA(control->Handle(), GWL_STYLE) & ES_READONLY) != 0;
    }
    void Focus(TWinControl* control, Integer caret)
    {
        control->SetFocus();
        // Messages are pumped so the focus change is handled before the caret is placed. Only rich
        // edits take a caret position.
        PumpMessages();
        if (auto* rich = dynamic_cast<TCustomRichEdit*>(control)) rich->SetSelStart(caret);
    }
    TField* Field(const char* name) { return data->FieldByName(name); }

    // The dialogs object records the message boxes shown during a test and answers the modal forms
    // and common dialogs that a test scripts.
    TScriptedDialogs dialogs;
    TSwitchableDataSet* data = nullptr;
    TDataSource* source = nullptr;
    TForm* dbForm = nullptr;
    TvxDBRichEdit* notes = nullptr;
    TvxDBRichEdit* title = nullptr;
    TEdit* other = nullptr;
};

TEST_F(VxDBRichEdit, ShowsTheRecordAndAnEmptyBlobAsPlainLeftAlignedBlackText)
{
    EXPECT_EQ(LinesOf(notes->Lines()), (Lines{"first line", "bold second", "third"}));
    EXPECT_TRUE(BoldAt(notes, 12));
    EXPECT_TRUE(notes->IsContentLoaded());
    EXPECT_EQ(title->Text(), "Alpha");
    // While the dataset is browsing, the window is read-only even though the control's ReadOnly is
    // false.
    EXPECT_TRUE(WindowReadOnly(notes));  // browsing
    EXPECT_FALSE(notes->ReadOnly());
    // CM_GETDATALINK returns the control's data link as the message result.
    EXPECT_EQ(notes->Perform(CM_GETDATALINK), reinterpret_cast<LRESULT>(notes->DataLink()));

    notes->Paragraph()->SetNumbering(nsBullet);
    notes->Paragraph()->SetAlignment(taCenter);
    notes->DefAttributes()->SetColor(clRed);
    // Moving to the record with empty notes clears the text and resets the bullets, the centring
    // and the red default colour set just before.
    data->Next();
    EXPECT_EQ(notes->GetTextLen(), 0);
    EXPECT_EQ(notes->Paragraph()->Numbering(), nsNone);
    EXPECT_EQ(notes->Paragraph()->Alignment(), taLeftJustify);
    EXPECT_EQ(notes->DefAttributes()->Color(), clBlack);
    EXPECT_EQ(title->Text(), "Beta");
}

// The bound text on the file printer: every line on one page.
TEST_F(VxDBRichEdit, PrintsTheFieldsTextOnTheFilePrinter)
{
    std::remove(FilePrinterOutputPath().c_str());
    // A 2-inch left margin still leaves room for every line on one page. The file printer writes
    // the three lines' text and then a form feed.
    notes->PrintMargins()->SetLeft(2.0);
    notes->Print("Notes");
    EXPECT_EQ(FilePrinterText(), "first line" "bold second" "third\f");
}

TEST_F(VxDBRichEdit, WithoutAutoDisplayTheLabelShowsUntilEnterADoubleClickOrAPaint)
{
    // Without AutoDisplay, changing records shows the field name in parentheses instead of loading
    // content.
    notes->SetAutoDisplay(false);
    Focus(notes, 0);
    data->Next();
    EXPECT_EQ(notes->Text(), "(Notes)");
    data->Prior();
    EXPECT_EQ(notes->Text(), "(Notes)");
    EXPECT_FALSE(notes->IsContentLoaded());
    // Enter loads the content before any paint does, and the dataset stays in browse state.
    TypeKey(VK_RETURN);  // comes before the paint
    EXPECT_EQ(LinesOf(notes->Lines()), (Lines{"first line", "bold second", "third"}));
    EXPECT_EQ(data->State(), dsBrowse);

    data->Next();
    data->Prior();
    ASSERT_EQ(notes->Text(), "(Notes)");
    // The record is changed back and forth first so the label shows again. A double click then
    // loads the content.
    MouseDoubleClick(notes, TPoint{20, 20});
    EXPECT_TRUE(notes->IsContentLoaded());
    EXPECT_EQ(notes->Lines()->Strings(0), "first line");

    data->Next();
    data->Prior();
    ASSERT_FALSE(notes->IsContentLoaded());
    // Pumping messages paints the control, and painting loads the content too.
    PumpMessages();  // painted
    EXPECT_TRUE(notes->IsContentLoaded());
    EXPECT_EQ(notes->Lines()->Strings(0), "first line");

    // A control with no data source keeps AutoDisplay on even when it is set false.
    TvxDBRichEdit unbound(nullptr);
    unbound.SetAutoDisplay(false);
    EXPECT_TRUE(unbound.AutoDisplay());
}

TEST_F(VxDBRichEdit, TheFirstKeyEditsWithoutReloadingAndLeavingWritesRichAndPlainText)
{
    // The caret goes after "first". The first key puts the dataset into edit, clears the window's
    // read-only style, and inserts X without reloading, so the caret ends at 6.
    Focus(notes, 5);
    TypeText("X");
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_FALSE(WindowReadOnly(notes));
    EXPECT_EQ(notes->Lines()->Strings(0), "firstX line");
    EXPECT_EQ(notes->SelStart(), 6);
    TypeKey(VK_TAB);
    EXPECT_TRUE(title->Focused());
    // Position 5 is the end of "Alpha", so the typed "!" gives "Alpha!".
    title->SetSelStart(5);
    TypeText("!");
    TypeKey(VK_TAB);
    EXPECT_TRUE(other->Focused());
    // Leaving each control by Tab writes its text into the record, and Post stores them.
    data->Post();

    // The notes field is stored as RTF, with the typed X in it.
    const std::string stored = Field("Notes")->AsString();
    EXPECT_EQ(stored.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(stored.find("firstX line"), std::string::npos);
    EXPECT_EQ(Field("Title")->AsString(), "Alpha!");
    data->Next();
    data->Prior();
    EXPECT_EQ(LinesOf(notes->Lines()), (Lines{"firstX line", "bold second", "third"}));
    // After reloading, position 13 is the "o" of "bold": "firstX line" is 11 characters, then the
    // CR at 11 and the "b" at 12.
    EXPECT_TRUE(BoldAt(notes, 13));
}

TEST_F(VxDBRichEdit, EscapeShowsTheFieldAgain)
{
    Focus(notes, 0);
    TypeText("Y");
    ASSERT_EQ(notes->Lines()->Strings(0), "Yfirst line");
    // Escape brings back the field's text in the control being edited. The test checks this for
    // the notes control and then for the title control.
    TypeKey(VK_ESCAPE);
    EXPECT_EQ(notes->Lines()->Strings(0), "first line");
    Focus(title, 0);
    TypeText("Z");
    ASSERT_EQ(title->Text(), "ZAlpha");
    TypeKey(VK_ESCAPE);
    EXPECT_EQ(title->Text(), "Alpha");
    TypeKey(VK_TAB);
    data->Post();
    EXPECT_EQ(Field("Title")->AsString(), "Alpha");
    // After Escape and posting, both fields hold their original values, and the notes field
    // matches FieldRtf byte for byte.
    EXPECT_EQ(Field("Notes")->AsString(), FieldRtf);
}

TEST_F(VxDBRichEdit, TypingIntoAReadOnlyDataSetChangesNothing)
{
    // With the dataset unmodifiable, the control reports ReadOnly. Typing and Delete leave the
    // record in browse state and the text as it was.
    data->Modifiable = false;
    EXPECT_TRUE(notes->ReadOnly());
    Focus(notes, 0);
    TypeText("Q");
    TypeKey(VK_DELETE);
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_TRUE(WindowReadOnly(notes));
    EXPECT_EQ(notes->Lines()->Strings(0), "first line");
}

TEST_F(VxDBRichEdit, AFailedWriteKeepsTheFocus)
{
    // Validation throws on every write of the title, so leaving the title fails.
    Field("Title")->OnValidate = [](TField*) { throw EDatabaseError("No titles today"); };
    Focus(title, 5);
    TypeText("!");
    TypeKey(VK_TAB);
    EXPECT_TRUE(title->Focused());
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    // The error is shown once, with a full stop added, and the focus stays on the title.
    EXPECT_EQ(dialogs.Shown[0].Text, "No titles today.");

    // Once validation no longer throws, Tab leaves the title and the value is written.
    Field("Title")->OnValidate = nullptr;
    TypeKey(VK_TAB);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(Field("Title")->AsString(), "Alpha!");
    PumpMessages();
    ASSERT_TRUE(SaveWindowToPng(dbForm->Handle(), "vxdbrichedit.png"));
}

// Protected text is replaced by a load whatever the control's own handler says.
TEST_F(VxDBRichEdit, ALoadMayChangeProtectedText)
{
    // The control's own handler refuses every change to protected text.
    notes->OnProtectChange = [](TObject*, Integer, Integer, bool& allowChange) { allowChange = false; };
    // Builds an EN_PROTECTED notification for characters 1 to 3 and sends it to the parent form,
    // as the window would. For EN_PROTECTED, a zero result lets the change go ahead.
    auto ask = [&] {
        ENPROTECTED request{};
        request.nmhdr = NMHDR{notes->Handle(), UINT_PTR(GetDlgCtrlID(notes->Handle())), EN_PROTECTED};
        request.msg = WM_CHAR;
        request.chrg = CHARRANGE{1, 3};
        return SendMessageA(dbForm->Handle(), WM_NOTIFY, request.nmhdr.idFrom, LPARAM(&request));
    };
    // The asking converter is installed, and the record is changed away and back to reload the
    // notes through it. The factory and Asking are then reset.
    TConversionClass saved = TCustomRichEdit::DefaultConverter;
    TAskingConversion::Answers.clear();
    TAskingConversion::Asking = ask;
    TCustomRichEdit::DefaultConverter = [] { return std::make_unique<TAskingConversion>(); };
    data->Next();
    data->Prior();
    TCustomRichEdit::DefaultConverter = saved;
    TAskingConversion::Asking = nullptr;
    EXPECT_EQ(notes->Lines()->Strings(0), "first line");
    ASSERT_FALSE(TAskingConversion::Answers.empty());
    // The answer given during the load is 0, so protected text may be replaced while loading
    // whatever the handler says.
    EXPECT_EQ(TAskingConversion::Answers[0], 0);  // allowed while loading
    // Asked again after the load, the answer is non-zero, so the handler's refusal applies again.
    EXPECT_NE(ask(), 0);                           // the control's own handler again
}

// The failure's text is shown but never stored: the window stays read-only and writes nothing back.
TEST_F(VxDBRichEdit, AFailedLoadShowsTheFailureAndNeverOverwritesTheBlob)
{
    TConversionClass saved = TCustomRichEdit::DefaultConverter;
    // The failing converter makes the reload fail. The control then shows the failure text and
    // sets LoadFailed.
    TCustomRichEdit::DefaultConverter = [] { return std::make_unique<TFailingConversion>(); };
    data->Next();
    data->Prior();
    TCustomRichEdit::DefaultConverter = saved;
    EXPECT_EQ(notes->Text(), "(Failed to Load Stream)");
    EXPECT_TRUE(notes->LoadFailed());

    // Typing and Delete leave the window read-only and the failure text in place.
    Focus(notes, 1);
    TypeText("W");
    TypeKey(VK_DELETE);
    EXPECT_TRUE(WindowReadOnly(notes));
    EXPECT_EQ(notes->Text(), "(Failed to Load Stream)");
    // Even with Modified forced on, the data link told of a change, and the record posted if it
    // was in edit, the notes field keeps FieldRtf.
    notes->SetModified(true);
    notes->DataLink()->Modified();
    TypeKey(VK_TAB);
    if (data->State() == dsEdit) data->Post();
    EXPECT_EQ(Field("Notes")->AsString(), FieldRtf);

    // With the normal converter back, changing records reloads the notes and clears LoadFailed.
    data->Next();
    data->Prior();
    EXPECT_FALSE(notes->LoadFailed());
    EXPECT_EQ(notes->Lines()->Strings(0), "first line");
}

// Formatting alone edits the field: each command's result is in the stored text after posting.
TEST_F(VxDBRichEdit, FormattingOnlyEditsAreStoredInTheField)
{
    // The popup options are set from a mask before the cases click their items.
    notes->SetPopupOptions(TvxRichEditPopupOptions::FromMask(0x3FFF));
    struct Case {
        const char* Name;
        std::function<void()> Command;
        std::function<bool()> Stored;
    };
    // Each case runs a formatting command with no typing, and then checks the formatting at
    // position 1 after a reload.
    const Case cases[] = {
        {"bold item", [&] { notes->PopupItem(piBold)->Click(); },
         [&] { return BoldAt(notes, 1); }},
        {"bullet item", [&] { notes->PopupItem(piBullet)->Click(); },
         [&] { return notes->Paragraph()->Numbering() == nsBullet; }},
        {"paragraph dialog",
         [&] {
             // The scripted answer picks alignment item 1 and clicks OK when the paragraph dialog
             // opens. The check then expects centred text.
             dialogs.AnswerNextModalForm([](TCustomForm* shown) {
                 auto* dialog = static_cast<TvxRichParagraphDialog*>(shown);
                 dialog->AlignmentCombo->SetItemIndex(1);
                 MouseClick(dialog->OKBtn, {10, 10});
             });
             notes->PopupItem(piParagraph)->Click();
         },
         [&] { return notes->Paragraph()->Alignment() == taCenter; }},
        {"font dialog",
         [&] {
             dialogs.AnswerNextCommonDialog(true, [](TCommonDialog* dialog) {
                 static_cast<TFontDialog*>(dialog)->Font()->SetSize(18);
             });
             notes->PopupItem(piFont)->Click();
         },
         [&] { return notes->SelAttributes()->Size() == 18; }},
    };
    for (const Case& c : cases) {
        // Each case starts by writing FieldRtf back into the first record, so every case begins
        // from the same stored text.
        data->First();
        Field("Notes")->DataSet()->Edit();
        Field("Notes")->SetAsString(FieldRtf);
        data->Post();
        Focus(notes, 0);
        // The selection is "first", the first five characters, so the format applies to position
        // 1, which is checked later.
        notes->SetSelLength(5);
        c.Command();
        PumpMessages();
        EXPECT_EQ(data->State(), dsEdit) << c.Name;
        // The command alone must have put the dataset into edit. Tab writes the field and Post
        // stores it, so the stored text differs from FieldRtf.
        TypeKey(VK_TAB);  // leaving writes the record's field
        data->Post();
        EXPECT_NE(Field("Notes")->AsString(), FieldRtf) << c.Name;
        data->Next();
        data->Prior();
        // The record is changed away and back to reload from the field, so the checks read the
        // stored formatting, not the window's.
        notes->SetSelStart(1);
        notes->SetSelLength(1);
        EXPECT_TRUE(c.Stored()) << c.Name;
        EXPECT_EQ(notes->Lines()->Strings(0), "first line") << c.Name;
    }
}

// A bound control loads again from its field in the new parent; an unbound one keeps its text.
TEST_F(VxDBRichEdit, MovingToAnotherParent)
{
    auto* panel = new TPanel(dbForm);
    panel->SetParent(dbForm);
    panel->SetBounds(8, 260, 390, 30);
    auto* unbound = new TvxDBRichEdit(dbForm);
    unbound->SetParent(dbForm);
    unbound->SetBounds(210, 232, 190, 22);
    // This control has no data source, so it keeps its text when its parent changes.
    unbound->SetText("keep me");
    unbound->SetParent(panel);
    EXPECT_EQ(unbound->Text(), "keep me");

    // The bound control's content is not loaded right after the move. Pumping messages loads it
    // from the field again, and the dataset stays browsing.
    notes->SetParent(panel);
    EXPECT_FALSE(notes->IsContentLoaded());
    PumpMessages();
    EXPECT_TRUE(notes->IsContentLoaded());
    EXPECT_EQ(notes->Lines()->Strings(0), "first line");
    EXPECT_EQ(data->State(), dsBrowse);
}

}  // namespace
