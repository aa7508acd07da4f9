// The rich edit: rich text in and out, lines, character and paragraph formats, search, events and printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <richedit.h>

#include "vcl/FilePrinterOutput.h"
#include "vcl/Forms.h"
#include "vcl/Printers.h"
#include "vcl/RichEdit.h"
#include "vcl/RichTextMarkup.h"
#include "vcl/TestHelpers.h"

namespace {

// \fs20 is 20 half-points, so 10 points. Paragraph ends count one character, so "plain bold text"
// takes positions 0-15 and "centred line" starts at 16; "bold" occupies 6-9.
const char* const SampleRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 plain {\\b bold} text\\par\n"
    "\\pard\\qc centred line\\par\n"
    "\\pard last}";

// Names that other writers give as Unicode values (\\uN with \\ucN) or in a font's own code page, and the
// characters they are.
const char* const NamesRtf =
    "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Arial Greek;}}\\f0\\fs20 "
    "Dvo\\u345?\\'e1k \\u321?\\'f3d\\u378? \\u304?stanbul \\uc2\\u1048 xx\\u1074 xx\\u1072 xx\\u1085 xx \\uc1"
    "{\\f1 \\'d0\\'e1\\'f0} \\u26085?\\u26412? \\'80 caf\\'e9}";
const wchar_t* const NamesText = L"Dvo\x0159\x00e1k \x0141\x00f3" L"d\x017a \x0130stanbul \x0418\x0432\x0430\x043d "
                                 L"\x03a0\x03b1\x03c0 \x65e5\x672c \x20ac caf\x00e9";

// Table rows as a word processor writes them (a tab within a cell) and as a converter writes them (a paragraph in
// each cell, the row in a group).
const char* const WordProcessorTableRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 before\\par"
    "\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl A1\\cell B1\\tab x\\cell C1\\cell\\row"
    "\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl A2\\cell B2\\cell C2 and words "
    "enough to wrap within the cell\\cell\\row"
    "\\pard after\\par}";
// Each cell holds a paragraph of its own, so in the window's text every cell's words end with a
// paragraph mark before the cell mark.
const char* const ConverterTableRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\pard \\ql \\sa180 before\\par}\n"
    "{\n\\trowd \\trgaph120\n\\clbrdrb\\brdrs\\cellx2880\\clbrdrb\\brdrs\\cellx5760\n\\trkeep\\intbl\n{\n"
    "{\\intbl {\\pard \\ql \\sa0 Head one\\par}\n\\cell}\n{\\intbl {\\pard \\ql \\sa0 Head two\\par}\n\\cell}\n}\n"
    "\\intbl\\row}\n"
    "{\n\\trowd \\trgaph120\n\\cellx2880\\cellx5760\n\\trkeep\\intbl\n{\n"
    "{\\intbl {\\pard \\ql \\sa0 Cell one\\par}\n\\cell}\n{\\intbl {\\pard \\ql \\sa0 Cell two\\par}\n\\cell}\n}\n"
    "\\intbl\\row}\n{\\pard \\ql \\sa180 after\\par}}";

// Each test gets a fresh form owning one rich edit; extra controls from MakeEdit are owned by the
// same form and freed with it.
class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(10, 10, 400, 300);
        edit = MakeEdit<TRichEdit>();
        form->Show();
        // Pumping lets the shown form and its controls finish handling their creation messages
        // before any test talks to the window.
        PumpMessages();
    }

    template <class T>
    T* MakeEdit()
    {
        // The form owns the control, so tests never delete what MakeEdit returns.
        auto* control = new T(form.get());
        control->SetParent(form.get());
        control->SetBounds(5, 5, 300, 200);
        return control;
    }

    static void Load(TCustomRichEdit* control, const std::string& text)
    {
        // Loading goes through Lines(), so the control's own stream reading decides between rich
        // and plain text.
        TStringStream stream(text);
        control->Lines()->LoadFromStream(&stream);
    }

    static std::string Save(TCustomRichEdit* control)
    {
        TStringStream stream;
        control->Lines()->SaveToStream(&stream);
        return stream.DataString();
    }

    // The window's characters, paragraph ends as CR.
    static std::wstring WideText(TCustomRichEdit* control)
    {
        // The buffer holds 4096 characters; longer text would be cut. Code page 1200 asks for
        // UTF-16, and the return value, the number of characters copied, trims the string.
        std::wstring text(4096, L'\0');
        GETTEXTEX get{DWORD(text.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
        text.resize(size_t(SendMessageA(control->Handle(), EM_GETTEXTEX, WPARAM(&get), LPARAM(text.data()))));
        return text;
    }

    static std::vector<std::string> LinesOf(TCustomRichEdit* control)
    {
        std::vector<std::string> lines;
        for (Integer i = 0; i < control->Lines()->Count(); ++i) lines.push_back(control->Lines()->Strings(i));
        return lines;
    }

    std::unique_ptr<TForm> form;
    TRichEdit* edit = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(RichEditTest, LoadsRichTextWithItsFormatsAndSavesItAgain)
{
    Load(edit, SampleRtf);
    EXPECT_EQ(LinesOf(edit), (Lines{"plain bold text", "centred line", "last"}));
    // Loading by itself does not mark the control modified.
    EXPECT_FALSE(edit->Modified());

    edit->SetSelStart(7);
    edit->SetSelLength(2);
    EXPECT_EQ(edit->SelText(), "ol");
    EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
    EXPECT_EQ(edit->SelAttributes()->Name(), "Arial");
    EXPECT_EQ(edit->SelAttributes()->Size(), 10);
    edit->SetSelStart(2);
    // Only the caret moves here; with no selection the attributes are those at position 2, inside
    // "plain".
    EXPECT_FALSE(edit->SelAttributes()->Style().Contains(fsBold));
    EXPECT_EQ(edit->Paragraph()->Alignment(), taLeftJustify);
    edit->SetSelStart(20);
    EXPECT_EQ(edit->Paragraph()->Alignment(), taCenter);

    const std::string saved = Save(edit);
    EXPECT_EQ(saved.rfind("{\\rtf", 0), 0u) << saved;
    auto* copy = MakeEdit<TRichEdit>();
    Load(copy, saved);
    // A second control loads the saved text, so the check covers what the saved markup carries,
    // not what the first window still holds.
    EXPECT_EQ(LinesOf(copy), LinesOf(edit));
    copy->SetSelStart(7);
    EXPECT_TRUE(copy->SelAttributes()->Style().Contains(fsBold));
    copy->SetSelStart(20);
    EXPECT_EQ(copy->Paragraph()->Alignment(), taCenter);
}

TEST_F(RichEditTest, TextThatIsNotRichTextLoadsAsPlainTextAndPlainTextSavesWithoutMarkup)
{
    Load(edit, "first line\r\nsecond {line}\r\n");
    EXPECT_EQ(LinesOf(edit), (Lines{"first line", "second {line}"}));
    // Markup limits are rich text's: a path with a long number and a row of braces load as they are.
    for (const std::string& plain :
         {"\\\\server\\docs\\case" + std::string(12, '7') + ".txt", std::string(40, '{') + " braces"}) {
        Load(edit, plain);
        EXPECT_EQ(LinesOf(edit), (Lines{plain}));
    }

    // With plain text set, even a rich-text header loads as literal characters.
    edit->SetPlainText(true);
    Load(edit, "{\\rtf1 not read as rich text}");
    EXPECT_EQ(LinesOf(edit), (Lines{"{\\rtf1 not read as rich text}"}));
    edit->Lines()->SetText("one\r\ntwo\r\n");
    EXPECT_EQ(Save(edit), "one\r\ntwo\r\n");
    EXPECT_EQ(edit->Lines()->Text(), "one\r\ntwo\r\n");
}

TEST_F(RichEditTest, AFailingStreamIsReportedNotTakenForPlainText)
{
    // Every read throws, so the test shows the error propagates out of LoadFromStream rather than
    // ending in an empty or plain-text load.
    class TFailingStream : public TStringStream {
    public:
        Integer Read(void*, Integer) override { throw EReadError("Stream read error"); }
    } failing;
    Load(edit, "kept");
    EXPECT_THROW(edit->Lines()->LoadFromStream(&failing), EReadError);
}

TEST_F(RichEditTest, LinesAreEditedThroughTheWindow)
{
    TStrings* lines = edit->Lines();
    EXPECT_EQ(lines->Count(), 0);
    lines->Add("alpha");
    lines->Add("gamma");
    lines->Insert(1, "beta");
    EXPECT_EQ(LinesOf(edit), (Lines{"alpha", "beta", "gamma"}));
    lines->SetStrings(0, "ALPHA");
    lines->Delete(1);
    EXPECT_EQ(LinesOf(edit), (Lines{"ALPHA", "gamma"}));
    // Inserting at Count appends a line.
    lines->Insert(2, "end");  // after the last line
    EXPECT_EQ(LinesOf(edit), (Lines{"ALPHA", "gamma", "end"}));
    lines->Delete(2);
    EXPECT_EQ(LinesOf(edit), (Lines{"ALPHA", "gamma"}));
    // An index past the last line throws rather than returning empty text.
    EXPECT_THROW(lines->Strings(5), EListError);
    lines->Clear();
    EXPECT_EQ(lines->Count(), 0);
}

TEST_F(RichEditTest, ParagraphFormatsAreSetReportedAndSurviveANewWindow)
{
    // Positions: "one" 0-2, break 3, "two" 4-6, break 7, "three" 8-12. So SelStart 0, 5 and 9 pick
    // the first, second and third paragraphs.
    Load(edit, "one\r\ntwo\r\nthree\r\n");
    TParaAttributes* paragraph = edit->Paragraph();
    edit->SetSelStart(0);
    paragraph->SetAlignment(taRightJustify);
    paragraph->SetFirstIndent(36);
    paragraph->SetLeftIndent(18);
    paragraph->SetRightIndent(9);
    paragraph->SetTabCount(2);
    paragraph->SetTab(0, 72);
    paragraph->SetTab(1, 144);
    edit->SetSelStart(5);
    paragraph->SetNumbering(nsBullet);

    auto check = [&] {
        edit->SetSelStart(1);
        EXPECT_EQ(paragraph->Alignment(), taRightJustify);
        EXPECT_EQ(paragraph->FirstIndent(), 36);
        EXPECT_EQ(paragraph->LeftIndent(), 18);
        EXPECT_EQ(paragraph->RightIndent(), 9);
        EXPECT_EQ(paragraph->Numbering(), nsNone);
        ASSERT_EQ(paragraph->TabCount(), 2);
        EXPECT_EQ(paragraph->Tab(0), 72);
        EXPECT_EQ(paragraph->Tab(1), 144);
        edit->SetSelStart(5);
        EXPECT_EQ(paragraph->Numbering(), nsBullet);
        EXPECT_EQ(paragraph->Alignment(), taLeftJustify);
        edit->SetSelStart(9);
        EXPECT_EQ(paragraph->Numbering(), nsNone);
        EXPECT_EQ(paragraph->FirstIndent(), 0);
    };
    check();
    // Changing word wrap recreates the window, so the second check shows the formats were kept and
    // reapplied.
    edit->SetWordWrap(false);  // makes the window again
    check();
    EXPECT_EQ(LinesOf(edit), (Lines{"one", "two", "three"}));
    // Tab indexes run from 0 to MaxTabStops - 1.
    EXPECT_THROW(paragraph->Tab(MaxTabStops), EListError);
}

// Each paragraph's indents, numbering and line spacing come back from the saved rich text as they were, however
// often it is saved and read again.
TEST_F(RichEditTest, ParagraphFormatsSurviveSavingAndLoadingAgainAndAgain)
{
    // Indents are in twips. SpacingRule is the PARAFORMAT2 rule: 0 single, 1 one and a half, 2
    // double, 3 at least, 4 exactly and 5 multiple, where Spacing is in twips for 3 and 4 and in
    // twentieths of a line for 5 (50 is 2.5 lines). Offset places the later lines relative to
    // Start: 720 and -720 puts the first line at 720 and the rest at 0.
    struct Case {
        const char* Name;
        WORD Numbering;
        LONG Start, Offset, Right;
        BYTE SpacingRule;
        LONG Spacing;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0},
        {"first-line indent", 0, 720, -720, 0, 0, 0},
        {"hanging indent", 0, 0, 735, 0, 0, 0},
        {"indented and hanging", 0, 720, 360, 0, 0, 0},
        {"right indent", 0, 360, 0, 1440, 0, 0},
        {"bulleted", PFN_BULLET, 0, 720, 0, 0, 0},
        {"bulleted and indented", PFN_BULLET, 360, 360, 720, 0, 0},
        {"numbered", PFN_ARABIC, 0, 360, 0, 0, 0},
        {"one and a half lines", 0, 0, 0, 0, 1, 0},
        {"double", PFN_BULLET, 0, 720, 0, 2, 0},
        {"at least", 0, 0, 0, 0, 3, 360},
        {"exactly", 0, 0, 0, 0, 4, 300},
        {"multiple", 0, 0, 0, 0, 5, 50},
    };
    auto* copy = MakeEdit<TRichEdit>();
    for (const Case& c : cases) {
        // "before" plus its break takes positions 0-6, so position 10 is inside the long middle
        // paragraph, whose format is set and read.
        Load(edit, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 before\\par a paragraph long enough to wrap "
                   "once or twice within the window\\par after}");
        PARAFORMAT2 format{};
        format.cbSize = sizeof format;
        format.dwMask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT | PFM_LINESPACING;
        format.wNumbering = c.Numbering;
        format.dxStartIndent = c.Start;
        format.dxOffset = c.Offset;
        format.dxRightIndent = c.Right;
        format.bLineSpacingRule = c.SpacingRule;
        format.dyLineSpacing = c.Spacing;
        edit->SetSelStart(10);
        // Set directly on the window, so every field in the mask is written, whatever
        // TParaAttributes offers.
        SendMessageA(edit->Handle(), EM_SETPARAFORMAT, 0, LPARAM(&format));
        TRichEdit* from = edit;
        // Each pass saves the previous target and loads it into the next: edit to copy, copy to
        // edit, edit to copy. That gives three saves, each read by a different control.
        for (TRichEdit* to : {copy, edit, copy}) {
            Load(to, Save(from));
            from = to;
            to->SetSelStart(10);
            format = PARAFORMAT2{};
            format.cbSize = sizeof format;
            SendMessageA(to->Handle(), EM_GETPARAFORMAT, 0, LPARAM(&format));
            EXPECT_EQ(format.wNumbering, c.Numbering) << c.Name;
            EXPECT_EQ(format.dxStartIndent, c.Start) << c.Name;
            EXPECT_EQ(format.dxOffset, c.Offset) << c.Name;
            EXPECT_EQ(format.dxRightIndent, c.Right) << c.Name;
            EXPECT_EQ(format.bLineSpacingRule, c.SpacingRule) << c.Name;
            // For rules 0-2 the rule alone fixes the spacing, so the window's dyLineSpacing is not
            // compared.
            if (c.SpacingRule >= 3) {
                EXPECT_EQ(format.dyLineSpacing, c.Spacing) << c.Name;
            }
            // Position 0 is in "before"; nothing set on the middle paragraph may spread to it.
            // format keeps its cbSize from the previous read.
            to->SetSelStart(0);
            SendMessageA(to->Handle(), EM_GETPARAFORMAT, 0, LPARAM(&format));
            EXPECT_EQ(format.wNumbering, 0) << c.Name << ": the paragraph before";
            EXPECT_EQ(format.dxOffset, 0) << c.Name << ": the paragraph before";
            EXPECT_EQ(format.bLineSpacingRule, 0) << c.Name << ": the paragraph before";
        }
    }
}

// The line spacing of the paragraphs around a table comes back, saved and loaded again.
TEST_F(RichEditTest, LineSpacingIsKeptWithATablePresent)
{
    // \sl480\slmult1 is two single lines (rule 2) and \sl360\slmult1 one and a half (rule 1).
    // "last" follows a bare \pard and so has rule 0.
    Load(edit, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\pard\\sl480\\slmult1 before\\par"
               "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A1\\cell B1\\cell\\row"
               "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A2\\cell B2\\cell\\row"
               "\\pard\\sl360\\slmult1 after\\par\\pard\\sl480\\slmult1 twice\\par\\pard last}");
    auto ruleOf = [this](const char* word) {
        edit->SetSelStart(edit->FindText(word, 0, edit->GetTextLen(), {}));
        PARAFORMAT2 format{};
        format.cbSize = sizeof format;
        SendMessageA(edit->Handle(), EM_GETPARAFORMAT, 0, LPARAM(&format));
        return Integer(format.bLineSpacingRule);
    };
    // Checking comes before reloading, so pass 0 checks the text as first loaded and passes 1 and
    // 2 check it after one and two saves.
    for (int save = 0; save < 3; ++save) {
        EXPECT_EQ(ruleOf("before"), 2) << save;
        EXPECT_EQ(ruleOf("after"), 1) << save;
        EXPECT_EQ(ruleOf("twice"), 2) << save;
        EXPECT_EQ(ruleOf("last"), 0) << save;
        Load(edit, Save(edit));
    }
}

// A table comes back from saving as a table, its first cells looking as the paragraph before it or not.
TEST_F(RichEditTest, TablesComeBackFromSavingAgainAndAgain)
{
    const struct Case {
        const char* Rtf;
        const wchar_t* Text;
    } cases[] = {
        {WordProcessorTableRtf, L"before\r\r\nA1\tB1\tx\tC1\t\r\n\r\nA2\tB2\tC2 and words enough to wrap within the "
                                L"cell\t\r\nafter"},
        {ConverterTableRtf, L"before\r\r\nHead one\r\tHead two\r\t\r\n\r\nCell one\r\tCell two\r\t\r\nafter"},
    };
    for (const Case& c : cases) {
        Load(edit, c.Rtf);
        for (int save = 0; save < 3; ++save) {
            // The expected text is the window's own table form, characters and marks alike, and
            // must be identical after each of the three saves.
            EXPECT_EQ(WideText(edit), c.Text) << save;
            Load(edit, Save(edit));
        }
    }
}

// Text without a size of its own shows at the font's size in points, and is saved and comes back at it.
TEST_F(RichEditTest, TextWithoutASizeShowsAndIsSavedAtTheFontsSize)
{
    auto sizeOfBody = [this] {
        edit->SetSelStart(edit->FindText("body", 0, edit->GetTextLen(), {}));
        edit->SetSelLength(4);
        CHARFORMAT2A format{};
        format.cbSize = sizeof format;
        SendMessageA(edit->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
        // yHeight is in twips: 10 points gives 200, which is points * 20.
        return Integer(format.yHeight);
    };
    for (const Integer points : {8, 10}) {
        // The font is set before loading, and the markup has no \fs, so the body takes its size
        // from the control's font.
        edit->Font()->SetSize(points);
        Load(edit, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 body\\par}");
        for (int save = 0; save < 2; ++save) {
            EXPECT_EQ(sizeOfBody(), points * 20) << points << " points, saved " << save << " times";
            const std::string saved = Save(edit);
            // \fs is in half-points, so a 10-point body must be saved as \fs20.
            EXPECT_NE(saved.find("\\fs" + std::to_string(points * 2)), std::string::npos) << saved;
            Load(edit, saved);
        }
    }
}

// Another writer's hanging indent under a bullet stays as written.
TEST_F(RichEditTest, AnotherWritersBulletIndentsDoNotDrift)
{
    // \li720\fi-360 puts the first line at 360 twips and the rest 360 beyond it. 360 twips is 18
    // points, the value both indents must keep.
    const std::string written = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20{\\pntext\\'b7\\tab}"
                                "{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}\\li720\\fi-360 a bullet\\par}";
    Load(edit, written);
    for (int save = 0; save < 3; ++save) {
        Load(edit, Save(edit));
        edit->SetSelStart(2);
        EXPECT_EQ(edit->Paragraph()->Numbering(), nsBullet) << save;
        EXPECT_EQ(edit->Paragraph()->FirstIndent(), 18) << save;
        EXPECT_EQ(edit->Paragraph()->LeftIndent(), 18) << save;
    }
}

// Every character comes back from saving and loading again, also those the Western code page lacks; those it has
// are kept in it.
TEST_F(RichEditTest, CharactersOutsideTheCodePageComeBackFromSaving)
{
    Load(edit, NamesRtf);
    // ASSERT, so the save rounds run only when the first load produced every character.
    ASSERT_EQ(WideText(edit), NamesText);
    std::string saved;
    for (int save = 0; save < 3; ++save) {
        saved = Save(edit);
        Load(edit, saved);
        EXPECT_EQ(WideText(edit), NamesText) << saved;
    }
    EXPECT_EQ(saved.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << saved;
    EXPECT_NE(saved.find("Dvo\\u345?\\'e1k"), std::string::npos) << saved;
    EXPECT_NE(saved.find("caf\\'e9"), std::string::npos) << saved;
}

// A field shows its result, read whole or a few bytes at a time, and keeps it through saving.
TEST_F(RichEditTest, AFieldsResultIsKeptAsText)
{
    class TSixByteReads : public TConversion {
    public:
        // Returns at most 6 bytes per read, so field groups and control words are split across
        // reads.
        Integer ConvertReadStream(TStream* stream, char* buffer, Integer size) override
        {
            return stream->Read(buffer, std::min<Integer>(size, 6));
        }
    };
    // DefaultConverter is static and shared by every rich edit, so it is saved here and restored
    // after both passes.
    const TConversionClass saved = TCustomRichEdit::DefaultConverter;
    for (bool shortReads : {false, true}) {
        if (shortReads) TCustomRichEdit::DefaultConverter = [] { return std::make_unique<TSixByteReads>(); };
        Load(edit, "{\\rtf1\\ansi Before the {\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}"
                   "{\\fldrslt{\\ul link}}} and {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}\\fieldx\\\\field.}");
        // Each field shows its result and not its instruction. \fieldx is a control word that adds
        // no text, while the escaped backslash puts a literal "\field" into the text.
        EXPECT_EQ(edit->Text(), "Before the link and 3\\field.") << shortReads;
        Load(edit, Save(edit));
        EXPECT_EQ(edit->Text(), "Before the link and 3\\field.") << shortReads;
    }
    TCustomRichEdit::DefaultConverter = saved;
}

TEST_F(RichEditTest, SavedRichTextEndsWithItsClosingBrace)
{
    Load(edit, SampleRtf);
    const std::string saved = Save(edit);
    ASSERT_FALSE(saved.empty());
    // The saved text must have no NUL byte anywhere, including after the closing brace.
    EXPECT_EQ(saved.find('\0'), std::string::npos);
    EXPECT_EQ(saved.back(), '}');
}

// Markup deeper or longer than the window can take is refused before it reaches the window, which keeps its text.
TEST_F(RichEditTest, MarkupTheWindowCannotTakeIsRefused)
{
    // The outer group counts as a level. 31 inner braces, 32 levels in all, still load, as the
    // last load shows. 32 inner braces, 33 levels, are refused.
    const std::string head = "{\\rtf1\\ansi ";
    const struct {
        std::string Rtf;
        const char* Reason;
    } cases[] = {
        {head + std::string(100000, '{') + "deep" + std::string(100000, '}') + "}", "nested deeper"},
        {head + std::string(32, '{') + "deep" + std::string(32, '}') + "}", "nested deeper"},
        {head + "\\" + std::string(100000, 'b') + " long word}", "control word longer"},
        {head + "\\fs" + std::string(100000, '9') + " long number}", "number longer"},
    };
    for (const auto& c : cases) {
        // "kept" is loaded before each case so a refused load has text to leave in place.
        Load(edit, "kept");
        try {
            Load(edit, c.Rtf);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << c.Reason << " was not refused";
        } catch (const ERichTextRefused& refusal) {
            EXPECT_NE(refusal.Message().find(c.Reason), std::string::npos) << refusal.Message();
        }
    }
    // Within the limits it loads.
    Load(edit, head + std::string(31, '{') + "deep enough" + std::string(31, '}') + "\\" +
                   std::string(32, 'x') + " \\fs24 " + "}");
    EXPECT_EQ(edit->Text(), "deep enough");
}

// Rich text on the clipboard meets the limits of loading: beyond them Ctrl+V and Shift+Insert are refused with the
// reason and the text is kept; within them it is pasted.
TEST_F(RichEditTest, PastedRichTextMeetsTheLimitsOfLoading)
{
    // Scripted dialogs stand in for the refusal messages, so the pastes do not block; Shown
    // records each one.
    TScriptedDialogs dialogs;
    auto putOnClipboard = [this](const std::string& rtf) {
        // An ASSERT inside the lambda returns only from the lambda, ending the clipboard setup for
        // that call.
        ASSERT_TRUE(OpenClipboard(edit->Handle()));
        EmptyClipboard();
        // The size includes the terminating NUL, which is copied too. After SetClipboardData the
        // clipboard owns the memory.
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
        std::memcpy(GlobalLock(data), rtf.c_str(), rtf.size() + 1);
        GlobalUnlock(data);
        SetClipboardData(RegisterClipboardFormatA("Rich Text Format"), data);
        CloseClipboard();
    };
    Load(edit, "kept");
    ActivateForm(form.get());
    edit->SetFocus();
    // The caret is at the end of "kept", so the accepted paste appends: "keptpasted".
    edit->SetSelStart(4);
    putOnClipboard("{\\rtf1\\ansi " + std::string(100000, '{') + "deep" + std::string(100000, '}') + "}");
    TypeKey('V', {ssCtrl});
    TypeKey(VK_INSERT, {ssShift});
    PumpMessages();
    EXPECT_EQ(edit->Text(), "kept");
    // One refusal per key press; the reason is checked on the second, the Shift+Insert one.
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_NE(dialogs.Shown[1].Text.find("nested deeper"), std::string::npos) << dialogs.Shown[1].Text;
    putOnClipboard("{\\rtf1\\ansi {\\b pasted}}");
    TypeKey('V', {ssCtrl});
    PumpMessages();
    EXPECT_EQ(edit->Text(), "keptpasted");
}

TEST_F(RichEditTest, DefaultAttributesTakeAFontAndGiveItBack)
{
    std::unique_ptr<TFont> font = std::make_unique<TFont>();
    font->SetName("Courier New");
    font->SetSize(14);
    font->SetStyle(TFontStyles{fsItalic, fsUnderline});
    font->SetColor(clBlue);
    edit->DefAttributes()->Assign(font.get());

    TFont back;
    // Assigning back from DefAttributes yields a font carrying every property that was put in.
    back.Assign(edit->DefAttributes());
    EXPECT_EQ(back.Name(), "Courier New");
    EXPECT_EQ(back.Size(), 14);
    EXPECT_EQ(back.Style(), (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_EQ(back.Color(), clBlue);
    edit->DefAttributes()->SetColor(clWindowText);
    EXPECT_EQ(edit->DefAttributes()->Color(), clWindowText);
}

TEST_F(RichEditTest, FindTextSearchesForwardWithinTheRange)
{
    // Positions: "cat" at 4, "cat" inside "scattered" at 9, and "Cats" at 18-21. The text is 22
    // characters before the break.
    Load(edit, "The cat scattered Cats\r\n");
    struct Case {
        const char* Text;
        // The search covers Start to Start + Length. A match must lie wholly inside, so "cats"
        // within 0-20 fails because it would end at 22.
        Integer Start, Length;
        TSearchTypes Options;
        Integer Found;
    } cases[] = {
        {"cat", 0, 22, {}, 4},
        {"cat", 5, 17, {}, 9},
        {"cat", 5, 17, {stWholeWord}, -1},
        {"Cat", 0, 22, {stMatchCase}, 18},
        {"cats", 0, 22, {stWholeWord}, 18},
        {"cats", 0, 20, {}, -1},  // the match would end outside the range
        {"dog", 0, 22, {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit->FindText(c.Text, c.Start, c.Length, c.Options), c.Found) << c.Text << " from " << c.Start;
}

// The window asks before protected text changes (Wine's window never asks, so the question is sent here as the
// window would send it to the parent).
TEST_F(RichEditTest, ProtectedTextChangesOnlyWhenTheHandlerAllowsIt)
{
    Load(edit, "keep this\r\n");
    edit->SetSelStart(0);
    edit->SetSelLength(4);
    edit->SelAttributes()->SetProtected(true);
    EXPECT_TRUE(edit->SelAttributes()->Protected());
    edit->SetSelStart(6);
    EXPECT_FALSE(edit->SelAttributes()->Protected());

    auto ask = [&] {
        ENPROTECTED request{};
        // The notification is built as the window would send it: the header names the edit's
        // handle and control id, and the range 1-3 lies in the protected "keep".
        request.nmhdr = NMHDR{edit->Handle(), UINT_PTR(GetDlgCtrlID(edit->Handle())), EN_PROTECTED};
        request.msg = WM_CHAR;
        request.chrg = CHARRANGE{1, 3};
        // A nonzero result refuses the change and zero allows it.
        return SendMessageA(form->Handle(), WM_NOTIFY, request.nmhdr.idFrom, LPARAM(&request));
    };
    // The first call has no handler, so only the two later calls appear in asked.
    EXPECT_NE(ask(), 0);  // refused without a handler
    std::vector<std::pair<Integer, Integer>> asked;
    bool allow = false;
    edit->OnProtectChange = [&](TObject*, Integer start, Integer end, bool& allowChange) {
        asked.emplace_back(start, end);
        allowChange = allow;
    };
    EXPECT_NE(ask(), 0);
    allow = true;
    EXPECT_EQ(ask(), 0);
    EXPECT_EQ(asked, (std::vector<std::pair<Integer, Integer>>{{1, 3}, {1, 3}}));
}

TEST_F(RichEditTest, TypingChangesTheTextAndSelectionChangesAreReported)
{
    Integer changes = 0, selections = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnSelectionChange = [&](TObject*) { ++selections; };
    auto type = [&](const std::string& text) {
        // Posted rather than sent, so the characters and Enter queue in typing order and are
        // handled by PumpMessages.
        for (char c : text) PostMessageA(edit->Handle(), WM_CHAR, Byte(c), 1);
    };
    type("hi");
    PostMessageA(edit->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    type("there");
    PumpMessages();
    EXPECT_EQ(LinesOf(edit), (Lines{"hi", "there"}));
    EXPECT_TRUE(edit->Modified());
    EXPECT_GE(changes, 7);
    selections = 0;
    edit->SetSelStart(1);
    // Moving the caret once reports exactly one selection change.
    EXPECT_EQ(selections, 1);
    // "hi", one break and "there" give 2 + 1 + 5 = 8.
    EXPECT_EQ(edit->GetTextLen(), 8);  // the paragraph break counts one
}

// Records the page requests the print loop sends; can answer them itself to script the pages.
class TRecordingRichEdit : public TRichEdit {
public:
    using TRichEdit::TRichEdit;

    // Render holds EM_FORMATRANGE's wParam: nonzero draws the page, zero only measures it. From
    // and To are the character range asked for.
    struct TRequest {
        bool Render;
        HDC Dc, TargetDc;
        RECT Rect, Page;
        LONG From, To;
    };
    // Each request with a FORMATRANGE, in order. Calls with no FORMATRANGE only release the
    // window's layout cache and are counted in Flushes instead.
    std::vector<TRequest> Requests;
    Integer Flushes = 0;
    // When not empty, each request takes the front answer as its result and never reaches the
    // window; once the answers run out, the window answers again.
    std::vector<Integer> ScriptedAnswers;

    void WndProc(TMessage& message) override
    {
        if (message.Msg == EM_FORMATRANGE) {
            if (!message.LParam) {
                ++Flushes;
            } else {
                const auto* range = reinterpret_cast<const FORMATRANGE*>(message.LParam);
                Requests.push_back({message.WParam != 0, range->hdc, range->hdcTarget, range->rc, range->rcPage,
                                    range->chrg.cpMin, range->chrg.cpMax});
                if (!ScriptedAnswers.empty()) {
                    message.Result = ScriptedAnswers.front();
                    ScriptedAnswers.erase(ScriptedAnswers.begin());
                    return;
                }
            }
        }
        TRichEdit::WndProc(message);
    }
};

class RichEditPrintTest : public RichEditTest {
protected:
    void SetUp() override
    {
        RichEditTest::SetUp();
        // Capture on the printer records each page instead of printing it. TearDown clears it so
        // later tests reach the file printer.
        Printer()->SetCapture(&capture);
        printing = MakeEdit<TRecordingRichEdit>();
    }
    void TearDown() override { Printer()->SetCapture(nullptr); }

    TPrinterCapture capture;
    TRecordingRichEdit* printing = nullptr;
};

TEST_F(RichEditPrintTest, PrintsEachPageFromWhereTheLastEndedOnTheWholePrintablePage)
{
    std::string text;
    // 300 lines, so the job needs several pages.
    for (int i = 0; i < 300; ++i) text += "Line " + std::to_string(i) + " of a text longer than one page\r\n";
    Load(printing, text);
    printing->Print("Rich text job");

    HDC dc = Printer()->Handle();
    // Printer pixels to twips: at 600 dpi, 4800 pixels give 4800 * 1440 / 600 = 11520 twips.
    const LONG width = Printer()->PageWidth() * 1440 / GetDeviceCaps(dc, LOGPIXELSX);
    const LONG height = Printer()->PageHeight() * 1440 / GetDeviceCaps(dc, LOGPIXELSY);
    ASSERT_FALSE(printing->Requests.empty());
    EXPECT_EQ(capture.Title, "Rich text job");
    EXPECT_TRUE(capture.Ended);
    // One captured page per page request.
    EXPECT_EQ(capture.Pages.size(), printing->Requests.size());
    EXPECT_EQ(printing->Requests[0].From, 0);
    for (const auto& request : printing->Requests) {
        EXPECT_TRUE(request.Render);
        EXPECT_EQ(request.Dc, dc);
        EXPECT_EQ(request.TargetDc, dc);
        EXPECT_EQ(request.Rect.left, 0);
        EXPECT_EQ(request.Rect.top, 0);
        EXPECT_EQ(request.Rect.right, width);
        EXPECT_EQ(request.Rect.bottom, height);
        EXPECT_TRUE(EqualRect(&request.Rect, &request.Page));
        // -1 asks for everything to the end of the text.
        EXPECT_EQ(request.To, -1);
    }
    // Each page must start after the one before it.
    for (size_t i = 1; i < printing->Requests.size(); ++i)
        EXPECT_GT(printing->Requests[i].From, printing->Requests[i - 1].From);
    EXPECT_GE(printing->Flushes, 2);  // the window's layout cache is released before and after
}

TEST_F(RichEditPrintTest, PageRectIsPrintedInTwipsAndTheLoopEndsAtTheTextEndOrWhenAPageMakesNoProgress)
{
    // 40 digits and a paragraph end that counts one: 41 positions.
    Load(printing, "0123456789012345678901234567890123456789\r\n");  // 41 characters
    HDC dc = Printer()->Handle();
    const Integer logX = GetDeviceCaps(dc, LOGPIXELSX), logY = GetDeviceCaps(dc, LOGPIXELSY);
    // In printer pixels: (1, 0.5) to (4, 6) inches, which become (1440, 720, 5760, 8640) in twips.
    printing->SetPageRect(Rect(logX, logY / 2, logX * 4, logY * 6));

    struct Case {
        std::vector<Integer> Answers;
        // Answers are the scripted results, each the position where the next page starts; Starts
        // are the From values the requests should have. With {10, 25, 41}, pages start at 0, 10
        // and 25, and 41 is the text's end. With {10, 10}, the second page returns its own start
        // and the job stops.
        std::vector<LONG> Starts;
    } cases[] = {
        {{10, 25, 41}, {0, 10, 25}},  // three pages, the last reaching the end
        {{10, 10}, {0, 10}},           // a page that makes no progress ends the job
        {{-1}, {0}},                   // a failing request ends it too
        {{15, 50}, {0, 15}},           // beyond the end
    };
    for (const Case& c : cases) {
        printing->Requests.clear();
        printing->ScriptedAnswers = c.Answers;
        printing->Print("job");
        std::vector<LONG> starts;
        for (const auto& request : printing->Requests) starts.push_back(request.From);
        EXPECT_EQ(starts, c.Starts);
        EXPECT_EQ(capture.Pages.size(), c.Starts.size());
        EXPECT_TRUE(capture.Ended);
        ASSERT_FALSE(printing->Requests.empty());
        const RECT expected{1440, 720, 1440 * 4, 1440 * 6};
        EXPECT_TRUE(EqualRect(&printing->Requests[0].Rect, &expected));
    }
}

// ---- pages laid out by the control where the window lays out nothing (as Wine's)

struct TDrawnText {
    std::string Text;
    POINT At;
    // Text narrows each character to a char, which keeps only ASCII intact, so tests comparing
    // other characters use Wide.
    std::wstring Wide;  // the characters as drawn
};

// Called by EnumEnhMetaFile for each record. Only wide text-out records are collected: their
// characters lie offString bytes from the record's start, and the reference point is where the run
// is drawn. Returning 1 continues the enumeration.
int CALLBACK CollectDrawnText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data)
{
    if (record->iType != EMR_EXTTEXTOUTW) return 1;
    const auto* out = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
    const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + out->emrtext.offString);
    std::string text;
    for (DWORD i = 0; i < out->emrtext.nChars; ++i) text += char(chars[i]);
    reinterpret_cast<std::vector<TDrawnText>*>(data)->push_back(
        {text, {out->emrtext.ptlReference.x, out->emrtext.ptlReference.y}, std::wstring(chars, out->emrtext.nChars)});
    return 1;
}

// Counts the records a picture leaves in a metafile: its frame or its comment.
int CALLBACK CountPictureRecords(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data)
{
    // Each rectangle or GDI comment record counts as a sign that a picture was drawn.
    if (record->iType == EMR_RECTANGLE || record->iType == EMR_GDICOMMENT) ++*reinterpret_cast<UINT*>(data);
    return 1;
}

class RichEditPagesTest : public RichEditTest {
protected:
    // One page from `from` within the rectangle (twips), drawn into a metafile made for the printer and measured on
    // the printer; the texts drawn, in printer pixels.
    std::vector<TDrawnText> DrawPage(const RECT& twips, LONG from, LONG& next)
    {
        HDC printer = Printer()->Handle();
        // The metafile is made against the printer, so recorded positions come out in printer
        // pixels.
        HDC meta = CreateEnhMetaFileA(printer, nullptr, nullptr, nullptr);
        FORMATRANGE range{};
        range.hdc = meta;
        range.hdcTarget = printer;
        range.rc = range.rcPage = twips;
        range.chrg = CHARRANGE{from, -1};
        // The result is the first character not on the page. Equal to from means nothing fit.
        next = LONG(SendMessageA(edit->Handle(), EM_FORMATRANGE, TRUE, LPARAM(&range)));
        // Releases the window's layout cache once the page is done.
        SendMessageA(edit->Handle(), EM_FORMATRANGE, 0, 0);
        HENHMETAFILE file = CloseEnhMetaFile(meta);
        std::vector<TDrawnText> texts;
        EnumEnhMetaFile(nullptr, file, CollectDrawnText, &texts, nullptr);
        DeleteEnhMetaFile(file);
        return texts;
    }
    // Twips to pixels at 600 dpi: 1440 twips, one inch, gives 600.
    static Integer Px(Integer twips) { return twips * 600 / 1440; }  // the file printer's 600 dots per inch
};

TEST_F(RichEditPagesTest, LinesWrapWithinThePageAtWordsAndFollowIndentsAndAlignment)
{
    const std::string wrapped = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";
    Load(edit, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + wrapped + "\\par\\pard\\qc Centred\\par"
               "\\pard\\qr Right\\par\\pard\\li720 Indented bold end\\par}");
    edit->SetSelStart(edit->FindText("bold", 0, edit->GetTextLen(), {}));
    edit->SetSelLength(4);
    edit->SelAttributes()->SetStyle(TFontStyles{fsBold});
    // Left 1440 to right 5760 twips, three inches: 600 to 2400 pixels.
    const RECT page{1440, 720, 1440 * 4, 1440 * 10};  // three inches wide
    LONG next = 0;
    const std::vector<TDrawnText> texts = DrawPage(page, 0, next);
    // Everything fits on the page, so the next start is the text's length.
    EXPECT_EQ(next, edit->GetTextLen());

    // std::map sorts by baseline, so iteration runs from top to bottom, with runs on the same
    // baseline joined.
    std::map<LONG, std::string> lines;  // by baseline
    for (const TDrawnText& text : texts) {
        lines[text.At.y] += text.Text;
        EXPECT_GE(text.At.x, Px(page.left)) << text.Text;
        EXPECT_LT(text.At.x, Px(page.right)) << text.Text;
        EXPECT_GT(text.At.y, Px(page.top)) << text.Text;
    }
    std::string joined;
    // Stops once the wrapped paragraph is rebuilt, so the later paragraphs are not joined in.
    for (auto it = lines.begin(); joined.size() < wrapped.size() && it != lines.end(); ++it) {
        if (!joined.empty()) {
            // A line may only end after a space, so a break inside a word shows up here.
            EXPECT_EQ(joined.back(), ' ') << "a word split at " << joined;
        }
        joined += it->second;
    }
    EXPECT_EQ(joined, wrapped);  // no word lost or repeated
    EXPECT_GE(lines.size(), 6u);  // the first paragraph takes at least three lines

    auto at = [&](const std::string& text) {
        for (const TDrawnText& drawn : texts)
            if (drawn.Text.rfind(text, 0) == 0) return drawn.At;
        ADD_FAILURE() << text << " not drawn";
        return POINT{};
    };
    const Integer middle = Px((page.left + page.right) / 2);
    // The centred line starts between a quarter of the width in, 600 + 450 = 1050 pixels, and the
    // middle, Px(3600) = 1500.
    EXPECT_GT(at("Centred").x, Px(page.left) + Px(page.right - page.left) / 4);
    EXPECT_LT(at("Centred").x, middle);
    EXPECT_GT(at("Right").x, middle);
    // \li720 moves the line start to Px(1440 + 720) = 900.
    EXPECT_EQ(at("Indented").x, Px(page.left + 720));
    // The bold run is drawn as a run of its own on the same line, after "Indented".
    EXPECT_EQ(at("bold").y, at("Indented").y);
    EXPECT_GT(at("bold").x, at("Indented").x);
    EXPECT_GT(at(" end").x, at("bold").x);
}

TEST_F(RichEditPagesTest, APageEndsAfterTheLastWholeLineAndTheNextBeginsThere)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Line" + std::to_string(i) + "\\par ";
    Load(edit, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + text + "}");
    // 1440 twips is 72 points, so five 12-point text runs at most, and none below the page's
    // bottom.
    const RECT page{0, 0, 1440 * 4, 1440};  // an inch: four lines of 12 points and a part
    LONG next = 0;
    std::vector<std::string> printed;
    for (LONG from = 0; from < edit->GetTextLen();) {
        const std::vector<TDrawnText> texts = DrawPage(page, from, next);
        // Each page must advance, or the loop would never end.
        ASSERT_GT(next, from);
        EXPECT_LE(texts.size(), 5u);
        for (const TDrawnText& drawn : texts) {
            printed.push_back(drawn.Text);
            EXPECT_LE(drawn.At.y, Px(page.bottom));
        }
        from = next;
    }
    ASSERT_EQ(printed.size(), 40u);
    // All 40 lines, each once and in order: none lost or printed twice at a page break.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(printed[i], "Line" + std::to_string(i));

    // A page lower than one line takes that line, cut at the page's bottom; a page without height takes nothing.
    const std::vector<TDrawnText> cut = DrawPage(RECT{0, 0, 1440 * 4, 100}, 0, next);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].Text, "Line0");
    // "Line0" and its paragraph end take 6 positions, so the next page starts at 6.
    EXPECT_EQ(next, 6);
    EXPECT_TRUE(DrawPage(RECT{0, 100, 1440 * 4, 100}, 0, next).empty());
    // With top equal to bottom nothing fits, and the next start stays at 0.
    EXPECT_EQ(next, 0);
}

// A line taller than the page is printed on a page of its own and the print goes on after it.
TEST_F(RichEditPrintTest, ALineTallerThanThePageGetsAPageOfItsOwn)
{
    // Without capture, the job goes through the file printer, whose text FilePrinterText reads.
    Printer()->SetCapture(nullptr);
    Load(printing, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 before\\par\\fs240 Tall\\par\\fs24 after\\par}");
    HDC dc = Printer()->Handle();
    // The page is one inch high, while \fs240 makes "Tall" 120 points, taller than the page.
    printing->SetPageRect(Rect(0, 0, GetDeviceCaps(dc, LOGPIXELSX) * 6, GetDeviceCaps(dc, LOGPIXELSY)));
    // The earlier output file is removed so only this job's text is read.
    std::remove(FilePrinterOutputPath().c_str());
    printing->Print("Tall");
    // \f ends each page: three pages, one line each.
    EXPECT_EQ(FilePrinterText(), "before\fTall\fafter\f");
}

// The page draws each character as the window holds it.
TEST_F(RichEditPagesTest, EveryCharacterPrintsAsTheWindowHoldsIt)
{
    Load(edit, NamesRtf);
    LONG next = 0;
    std::wstring printed;
    for (const TDrawnText& drawn : DrawPage(RECT{0, 0, 1440 * 8, 1440 * 4}, 0, next)) printed += drawn.Wide;
    std::wstring expected = NamesText;
    // Spaces are removed from both sides, so how runs split at spaces does not affect the
    // comparison.
    expected.erase(std::remove(expected.begin(), expected.end(), L' '), expected.end());
    printed.erase(std::remove(printed.begin(), printed.end(), L' '), printed.end());
    EXPECT_EQ(printed, expected);
}

// The bullet stands at the paragraph's start indent, its text at the offset after it, on every line's start.
TEST_F(RichEditPagesTest, BulletsStandLeftOfTheirText)
{
    Load(edit, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 plain\\par bulleted\\par}");
    // "plain" and its break take 0-5, so 7 is in "bulleted".
    edit->SetSelStart(7);
    PARAFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET;
    format.wNumbering = PFN_BULLET;
    format.dxStartIndent = 360;
    format.dxOffset = 720;
    SendMessageA(edit->Handle(), EM_SETPARAFORMAT, 0, LPARAM(&format));
    const RECT page{1440, 720, 1440 * 6, 1440 * 10};
    LONG next = 0;
    std::vector<TDrawnText> texts = DrawPage(page, 0, next);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].Text, "plain");
    EXPECT_EQ(texts[0].At.x, Px(page.left));
    EXPECT_EQ(texts[1].Text.size(), 1u);  // the bullet
    EXPECT_EQ(texts[1].At.x, Px(page.left + 360));
    EXPECT_EQ(texts[2].Text, "bulleted");
    // The bullet is at start indent 360; the text is at 360 + 720 = 1080 twips from the page's
    // left, Px(2520) = 1050.
    EXPECT_EQ(texts[2].At.x, Px(page.left + 360 + 720));
    EXPECT_EQ(texts[1].At.y, texts[2].At.y);
}

// A table's cells print side by side on their row's line, each at its left edge and gap; the paragraphs around it
// at the page's edge.
TEST_F(RichEditPagesTest, TableRowsPrintTheirCellsSideBySideAtTheirEdges)
{
    struct Cell {
        const char* Text;
        // Word processor: \cellx gives each cell's right edge and the gap is 108, so B starts at
        // 2000 + 108 = 2108, C at 4108, and A at -108 + 108 = 0. Converter: gap 120 and no left
        // shift, so 120 and 2880 + 120 = 3000.
        Integer Left;  // twips from the page's left edge, the gap within the cell's edge included
    };
    const struct Case {
        const char* Name;
        const char* Rtf;
        std::vector<std::vector<Cell>> Rows;
    } cases[] = {
        {"word processor", WordProcessorTableRtf,
         {{{"A1", 0}, {"B1", 2108}, {"C1", 4108}}, {{"A2", 0}, {"B2", 2108}, {"C2", 4108}}}},
        {"converter", ConverterTableRtf, {{{"Head one", 120}, {"Head two", 3000}}, {{"Cell one", 120}, {"Cell two", 3000}}}},
    };
    const RECT page{1440, 720, 1440 * 7, 1440 * 10};
    for (const Case& c : cases) {
        Load(edit, c.Rtf);
        LONG next = 0;
        const std::vector<TDrawnText> texts = DrawPage(page, 0, next);
        EXPECT_EQ(next, edit->GetTextLen()) << c.Name;
        auto at = [&](const std::string& text) {
            for (const TDrawnText& drawn : texts)
                if (drawn.Text.rfind(text, 0) == 0) return drawn.At;
            ADD_FAILURE() << c.Name << ": " << text << " not drawn";
            return POINT{-1, -1};
        };
        EXPECT_EQ(at("before").x, Px(page.left)) << c.Name;
        LONG above = at("before").y;
        for (const auto& row : c.Rows) {
            const LONG baseline = at(row[0].Text).y;
            EXPECT_GT(baseline, above) << c.Name << ": " << row[0].Text;
            for (const Cell& cell : row) {
                EXPECT_EQ(at(cell.Text).y, baseline) << c.Name << ": " << cell.Text;
                // One pixel of slack for rounding from twips to pixels.
                EXPECT_NEAR(at(cell.Text).x, Px(page.left + cell.Left), 1) << c.Name << ": " << cell.Text;
            }
            above = baseline;
        }
        EXPECT_GT(at("after").y, above) << c.Name;
        EXPECT_EQ(at("after").x, Px(page.left)) << c.Name;
    }
    // A tab within a cell moves on within the cell; a cell's text wraps within its edges.
    Load(edit, WordProcessorTableRtf);
    LONG next = 0;
    const std::vector<TDrawnText> texts = DrawPage(page, 0, next);
    auto drawn = [&](const std::string& text) {
        return *std::find_if(texts.begin(), texts.end(), [&](const TDrawnText& d) { return d.Text == text; });
    };
    ASSERT_EQ(std::count_if(texts.begin(), texts.end(), [](const TDrawnText& d) { return d.Text == "x"; }), 1);
    // The tab within B1's cell keeps "x" on B1's line, to its right.
    EXPECT_EQ(drawn("x").At.y, drawn("B1").At.y);
    EXPECT_GT(drawn("x").At.x, drawn("B1").At.x);
    std::string lastCells;
    for (const TDrawnText& text : texts)
        if (text.At.x >= Px(page.left + 4108) - 1) {
            EXPECT_LT(text.At.x, Px(page.left + 6000)) << text.Text;
            lastCells += text.Text;
        }
    EXPECT_EQ(lastCells, "C1C2 and words enough to wrap within the cell");
}

// Numbered lists print their numbers, as the list's numbering writes them, left of their text: numbering given to
// the paragraphs (\pn) and lists whose writer gives each number as text (\ls with \listtext).
TEST_F(RichEditPagesTest, NumberedListsPrintTheirNumbers)
{
    const struct Case {
        const char* Name;
        std::string Rtf;
        std::vector<std::pair<std::string, std::string>> Lines;  // number and text
        // \li720\fi-360 puts each number at 360 and its text after the tab, at or past 720.
        Integer NumberLeft, TextLeft;
    } cases[] = {
        {"paragraph numbering",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 before\\par"
         "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720 one\\par"
         "{\\pntext\\f0 2.\\tab}two\\par"
         "\\pard{\\pntext\\f0 a)\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnlcltr{\\pntxta)}}\\fi-360\\li720 ay\\par"
         "{\\pntext\\f0 b)\\tab}bee\\par"
         "\\pard{\\pntext\\f0 (III)\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart3\\pnucrm{\\pntxtb(}{\\pntxta)}}"
         "\\fi-360\\li720 three\\par{\\pntext\\f0 (IV)\\tab}four\\par\\pard after\\par}",
         {{"1.", "one"}, {"2.", "two"}, {"a)", "ay"}, {"b)", "bee"}, {"(III)", "three"}, {"(IV)", "four"}}, 360, 720},
        {"list numbering",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
         "\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\\f0\\fs20 before\\par"
         "\\pard\\fi-360\\li720\\ls1{\\listtext\\pard\\plain\\f0\\fs20 1.\\tab}one\\par"
         "{\\listtext\\pard\\plain\\f0\\fs20 2.\\tab}two\\par\\pard after\\par}",
         {{"1.", "one"}, {"2.", "two"}}, 360, 720},
    };
    const RECT page{1440, 720, 1440 * 7, 1440 * 10};
    for (const Case& c : cases) {
        Load(edit, c.Rtf);
        LONG next = 0;
        const std::vector<TDrawnText> texts = DrawPage(page, 0, next);
        std::vector<std::string> printed;
        for (const TDrawnText& text : texts) printed.push_back(text.Text);
        std::vector<std::string> expected{"before"};
        for (const auto& [number, text] : c.Lines) expected.insert(expected.end(), {number, text});
        expected.push_back("after");
        ASSERT_EQ(printed, expected) << c.Name;
        // Pairs of number and text run from index 1, skipping "before" at the start and "after" at
        // the end.
        for (size_t i = 1; i + 1 < texts.size(); i += 2) {
            EXPECT_EQ(texts[i].At.x, Px(page.left + c.NumberLeft)) << c.Name << ": " << texts[i].Text;
            EXPECT_GE(texts[i + 1].At.x, Px(page.left + c.TextLeft)) << c.Name << ": " << texts[i + 1].Text;
            EXPECT_EQ(texts[i].At.y, texts[i + 1].At.y) << c.Name << ": " << texts[i].Text;
        }
    }
}

// An embedded picture prints in its place at its size, the text after it moved on by its width.
TEST_F(RichEditPagesTest, EmbeddedPicturesPrintInTheirPlace)
{
    HDC screen = GetDC(nullptr);
    // 2540 hundredths of a millimetre to the inch, so two inches by one.
    const RECT frame{0, 0, 2 * 2540, 1 * 2540};  // two inches by one, in hundredths of millimetres
    HDC meta = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
    ReleaseDC(nullptr, screen);
    // The rectangle leaves a record in the picture, so CountPictureRecords can tell it was drawn.
    Rectangle(meta, 0, 0, 192, 96);
    HENHMETAFILE picture = CloseEnhMetaFile(meta);
    // The first call, with no buffer, returns the size needed for the picture's bytes.
    std::vector<BYTE> bits(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, UINT(bits.size()), bits.data());
    DeleteEnhMetaFile(picture);
    std::string hex;
    // \pict takes its data as two hex digits per byte.
    for (BYTE b : bits) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    // \picwgoal2880 and \pichgoal1440 give a display size of two inches by one, in twips.
    Load(edit, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 left{\\pict\\emfblip\\picw5080\\pich2540"
               "\\picwgoal2880\\pichgoal1440 " + hex + "}right\\par}");
    const RECT page{1440, 720, 1440 * 7, 1440 * 10};
    HDC printer = Printer()->Handle();
    HDC out = CreateEnhMetaFileA(printer, nullptr, nullptr, nullptr);
    FORMATRANGE range{};
    range.hdc = out;
    range.hdcTarget = printer;
    range.rc = range.rcPage = page;
    range.chrg = CHARRANGE{0, -1};
    SendMessageA(edit->Handle(), EM_FORMATRANGE, TRUE, LPARAM(&range));
    SendMessageA(edit->Handle(), EM_FORMATRANGE, 0, 0);
    HENHMETAFILE file = CloseEnhMetaFile(out);
    std::vector<TDrawnText> texts;
    EnumEnhMetaFile(nullptr, file, CollectDrawnText, &texts, nullptr);
    UINT records = 0;
    EnumEnhMetaFile(nullptr, file, CountPictureRecords, &records, nullptr);
    DeleteEnhMetaFile(file);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "left");
    EXPECT_EQ(texts[1].Text, "right");
    // "right" starts at least the picture's width, Px(2880) = 1200, after "left", and less than
    // one inch beyond that.
    EXPECT_GE(texts[1].At.x - texts[0].At.x, Px(2880));
    EXPECT_LT(texts[1].At.x - texts[0].At.x, Px(2880 + 1440));
    EXPECT_EQ(texts[0].At.y, texts[1].At.y);
    // The baseline lies at least the picture's one-inch height below the page's top.
    EXPECT_GE(texts[0].At.y - Px(page.top), Px(1440));  // the line is as high as the picture
    EXPECT_GT(records, 0u) << "the picture was not drawn";
}

TEST_F(RichEditPrintTest, TheFilePrinterGetsEveryPageWithItsText)
{
    Printer()->SetCapture(nullptr);
    std::string text;
    for (int i = 0; i < 150; ++i) text += "Line " + std::to_string(i) + " of a text longer than one page\r\n";
    Load(printing, text);
    std::remove(FilePrinterOutputPath().c_str());
    printing->Print("Rich text job");

    const std::string printed = FilePrinterText();
    // At least two page ends, so the text spans pages, and no page without text.
    ASSERT_GE(std::count(printed.begin(), printed.end(), '\f'), 2) << printed;
    EXPECT_EQ(printed.find("\f\f"), std::string::npos) << "a blank page";
    size_t at = 0;
    for (int i = 0; i < 150; ++i) {
        const size_t found = printed.find("Line " + std::to_string(i) + " of a text longer than one page", at);
        ASSERT_NE(found, std::string::npos) << i;
        // Searching on from just past the last match makes a missing or misordered line fail.
        at = found + 1;
    }
}


// A table after a numbered line, as a word processor writes it (list numbering, \ls, with each number as text in
// \listtext) and as a converter writes it (paragraph numbering, \pn, with \pntext): the numbered line keeps its
// numbering and indents, the table's rows take none of them, on the screen and in print, save after save.
TEST_F(RichEditPagesTest, ATableAfterANumberedLineTakesNoneOfItsNumberingOrIndents)
{
    const struct Case {
        const char* Name;
        std::string Rtf;
        // The word processor's number is text in \listtext, so the window reports no numbering for
        // that line.
        WORD Numbering;  // of the numbered line; the word processor's number is text
    } cases[] = {
        {"word processor",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
         "\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\\f0\\fs20 before\\par"
         "\\pard\\fi-360\\li720\\ls1\\ilvl0{\\listtext\\pard\\plain\\f0\\fs20 1.\\tab}numbered\\par"
         "\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\pard\\plain\\intbl\\f0\\fs20 A1\\cell B1\\cell\\row"
         "\\pard after\\par}",
         0},
        {"converter",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 before\\par"
         "\\pard\\fi-360\\li720{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta.}}numbered\\par"
         "\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\pard\\intbl A1\\cell B1\\cell\\row"
         "\\pard after\\par}",
         PFN_ARABIC},
    };
    auto formatAt = [this](Integer at) {
        edit->SetSelStart(at);
        PARAFORMAT2 format{};
        format.cbSize = sizeof format;
        SendMessageA(edit->Handle(), EM_GETPARAFORMAT, 0, LPARAM(&format));
        return format;
    };
    const RECT page{1440, 720, 1440 * 7, 1440 * 10};
    for (const Case& c : cases) {
        Load(edit, c.Rtf);
        for (int save = 0; save < 3; ++save) {
            const Integer numbered = edit->FindText("numbered", 0, edit->GetTextLen(), {});
            const PARAFORMAT2 line = formatAt(numbered);
            EXPECT_EQ(line.wNumbering, c.Numbering) << c.Name << " " << save;
            EXPECT_EQ(line.dxStartIndent, 360) << c.Name << " " << save;
            EXPECT_EQ(line.dxOffset, 360) << c.Name << " " << save;
            // "numbered" has 8 characters and a paragraph end, so +9 is the first position of the
            // row.
            const Integer rowStart = numbered + 9;  // after the numbered line's end
            for (Integer at : {rowStart, edit->FindText("A1", 0, edit->GetTextLen(), {}),
                               edit->FindText("B1", 0, edit->GetTextLen(), {})}) {
                const PARAFORMAT2 row = formatAt(at);
                // PFE_TABLE marks the position as inside a table row, which must carry no
                // numbering and no indents.
                EXPECT_TRUE(row.wEffects & PFE_TABLE) << c.Name << " " << save << " at " << at;
                EXPECT_EQ(row.wNumbering, 0) << c.Name << " " << save << " at " << at;
                EXPECT_EQ(row.dxStartIndent, 0) << c.Name << " " << save << " at " << at;
                EXPECT_EQ(row.dxOffset, 0) << c.Name << " " << save << " at " << at;
            }
            LONG next = 0;
            const std::vector<TDrawnText> texts = DrawPage(page, 0, next);
            std::vector<std::string> printed;
            for (const TDrawnText& text : texts) printed.push_back(text.Text);
            ASSERT_EQ(printed, (std::vector<std::string>{"before", "1.", "numbered", "A1", "B1", "after"}))
                << c.Name << " " << save;
            EXPECT_EQ(texts[1].At.x, Px(page.left + 360)) << c.Name << " " << save;
            EXPECT_EQ(texts[2].At.x, Px(page.left + 720)) << c.Name << " " << save;
            // With \trleft-108 and gap 108, A1 starts at the page's left edge and B1 at 2000 + 108
            // = 2108 twips.
            EXPECT_EQ(texts[3].At.x, Px(page.left)) << c.Name << " " << save;
            EXPECT_EQ(texts[4].At.x, Px(page.left + 2108)) << c.Name << " " << save;
            // Reloading its own save, so passes 1 and 2 check the text after one and two saves.
            Load(edit, Save(edit));
        }
    }
}

}  // namespace
