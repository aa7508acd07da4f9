// The rich-text control's paragraph and tab dialogs: the measure check and the tab stops applied, as tables; under
// Wine both dialogs driven by keys and the mouse over a real rich edit, their values read back from the window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rtl/tests/UsSettings.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/OleStartup.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxcontrols/richtext/vxrchdlg.h"
#include "vxcontrols/richtext/vxriched.h"
#include "vxcontrols/richtext/vxrichtb.h"

namespace {

TEST(RichMeasure, ANumberWithinTheLimitsInEitherUnit)
{
    // One row per text checked against a unit and a twip range; Valid is what vxIsMeasure must
    // answer for it.
    struct Case {
        std::string Text;
        TvxMeasurementUnits Units;
        Integer Min, Max;
        bool Valid;
    };
    // The limits ±31680 twips are 22 inches (31680 / 1440). So "22" passes and "22.01" fails. In
    // centimetres 22 inches is 55.88 cm, which is why "55.8 CM" passes and "55.9 cm" does not. The
    // unit's letter case does not matter. An empty text, or a unit mark with no number, fails.
    // "-1" passes only while Min allows negatives.
    const Case cases[] = {
        {"1.5''", muInches, -31680, 31680, true},  {" 2 cm", muCentimeters, -31680, 31680, true},
        {"-1", muInches, -31680, 31680, true},     {"-1", muInches, 0, 31680, false},
        {"22", muInches, -31680, 31680, true},     {"22.01", muInches, -31680, 31680, false},
        {"55.8 CM", muCentimeters, -31680, 31680, true}, {"55.9 cm", muCentimeters, -31680, 31680, false},
        {"", muInches, -31680, 31680, false},      {" ''", muInches, -31680, 31680, false},
        {"abc", muInches, -31680, 31680, false},   {"1e300", muInches, -31680, 31680, false},
        {"1.2.3", muInches, -31680, 31680, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxIsMeasure(c.Text, c.Units, c.Min, c.Max), c.Valid) << "'" << c.Text << "'";
    // The surrounding spaces and the unit are stripped, leaving the number as typed.
    EXPECT_EQ(vxMeasureNumber(" 1.5 cm "), "1.5");
}

TEST(RichTabStops, ListedStopsKeepTheirBitsAllAreSortedByPositionAndCutAt32)
{
    // A stop at 0.5 inch (720 twips) with an extra bit at 1 << 24 above the position; the checks
    // below require that bit to survive.
    const Integer centred = 720 | (1 << 24);
    // Texts found in this map keep their stored values; only texts missing from it are converted
    // by toTwips.
    const std::map<std::string, Integer> listed = {{"0.5''", centred}, {"2''", 2880}};
    auto toTwips = [](const std::string& text) { return vxUnitsToTwips(text, muInches); };
    // The input order is 10, 1.5, 2 and 0.5 inches. The result is ordered by position: 720 (with
    // its bit), 2160, 2880, 14400. The high bit does not disturb the sort.
    EXPECT_EQ(vxTabStopsFromTexts({"10''", "1.5''", "2''", "0.5''"}, listed, toTwips),
              (std::vector<Integer>{centred, 2160, 2880, 14400}));
    std::vector<std::string> many;
    // Forty texts from "40" down to "1", with no unit mark, which toTwips reads as inches.
    for (Integer i = 40; i >= 1; --i) many.push_back(std::to_string(i));
    // Only the first 32 texts are kept and then sorted, so the smallest stop is 9 inches rather
    // than 1.
    const std::vector<Integer> stops = vxTabStopsFromTexts(many, {}, toTwips);
    ASSERT_EQ(stops.size(), 32u);
    EXPECT_EQ(stops.front(), 9 * 1440);  // the first 32 entries, 40 down to 9
    EXPECT_EQ(stops.back(), 40 * 1440);
}

// ---- under Wine

class RichDialogs : public UsSettings {
protected:
    // Each test gets a fresh shown and active form holding one rich edit with two lines and the
    // caret at 0, so typed keys reach the dialogs it opens.
    void SetUp() override
    {
        UsSettings::SetUp();
        // Initialize runs only when OLE was not already started earlier in the process.
        if (!OleStarted()) Application->Initialize();
        form = CreateObject<TForm>(nullptr);
        form->SetBounds(20, 20, 420, 300);
        form->SetCaption("Rich text dialogs");
        edit = new TvxCustomRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 390, 240);
        form->Show();
        ActivateForm(form);
        edit->Lines()->SetText("First paragraph of some text\nSecond\n");
        edit->SetSelStart(0);
        PumpMessages();
    }
    void TearDown() override
    {
        // Deleting the form also frees the rich edit, which it owns.
        delete form;
        PumpMessages();
        UsSettings::TearDown();
    }
    // Puts the caret into the box, replaces its text by typing, as a person does.
    static void Retype(TEdit* box, const std::string& text)
    {
        box->SetFocus();
        // Select all followed by Delete empties the box, so the typed text replaces the old value
        // rather than joining it. The pump lets the focus change land first.
        box->SelectAll();
        PumpMessages();
        TypeKey(VK_DELETE);
        TypeText(text);
    }
    void SetIndents(Integer start, Integer offset, Integer right)
    {
        // Only the offset, right and start arguments carry values here, and they come in that
        // order: offset, right, start. This differs from the method's own parameter order.
        edit->ApplyParagraphFormat(0x1C, "", false, offset, right, start, 0, nullptr, 0, 0, 0, 0);
    }
    static std::vector<std::string> Listed(TvxRichTabDialog* dialog)
    {
        // The texts come back in the list box's display order.
        std::vector<std::string> texts;
        for (Integer i = 0; i < dialog->ListBox1->Items()->Count(); ++i)
            texts.push_back(dialog->ListBox1->Items()->Strings(i));
        return texts;
    }

    // Holds queued answers. Each AnswerNextModalForm script runs once, inside the next modal
    // dialog, and must close it.
    TScriptedDialogs dialogs;
    TForm* form = nullptr;
    TvxCustomRichEdit* edit = nullptr;
};

TEST_F(RichDialogs, TheParagraphDialogShowsTheIndentsAndSpacingAndAppliesWhatIsTyped)
{
    // With start 720 and offset 360 the dialog shows Left as start + offset = 1080 twips = 0.75''
    // and First line as -offset = -0.25''. Right shows 1440 twips as 1''.
    SetIndents(720, 360, 1440);
    // Space before 120 and after 240 twips show as 0.08'' and 0.17''. Rule 1 shows as "1.5 Lines",
    // which has no spacing value, so the Within box stays empty.
    edit->ApplyParagraphFormat(0x1C0, "", false, 0, 0, 0, 0, nullptr, 120, 240, 0, 1);
    edit->SetEditorOptions({reoShowHints});
    std::map<std::string, std::string> shown;
    dialogs.AnswerNextModalForm([&](TCustomForm* shownForm) {
        auto* dialog = dynamic_cast<TvxRichParagraphDialog*>(shownForm);
        ASSERT_NE(dialog, nullptr);
        for (TEdit* box : {dialog->LeftEdit, dialog->FirstLineEdit, dialog->RightEdit, dialog->BeforeParagraphEdit,
                           dialog->AfterParagraphEdit, dialog->WithinParagraphEdit})
            shown[box->Name()] = box->Text();
        shown["Alignment"] = dialog->AlignmentCombo->Text();
        shown["Rule"] = dialog->LineSpacingComboBox->Text();
        shown["Hint"] = dialog->LeftEdit->Hint();
        EXPECT_TRUE(SaveWindowToPng(dialog->Handle(), "vxrchdlg-paragraph.png"));
        Retype(dialog->LeftEdit, "1");
        Retype(dialog->FirstLineEdit, "0.5");
        dialog->AlignmentCombo->SetFocus();
        // Two steps down from "Left" reach right alignment, checked as PFA_RIGHT below.
        TypeKey(VK_DOWN);
        TypeKey(VK_DOWN);
        dialog->LineSpacingComboBox->SetFocus();
        for (int i = 0; i < 3; ++i) TypeKey(VK_DOWN);  // 1.5 lines to "Exactly"
        shown["Exactly"] = dialog->WithinParagraphEdit->Text();
        // Return presses the default button, so the typed values are applied and
        // ShowParagraphDialog answers true.
        TypeKey(VK_RETURN);
    });
    EXPECT_TRUE(edit->ShowParagraphDialog());
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"LeftEdit", "0.75''"},
                                                         {"FirstLineEdit", "-0.25''"},
                                                         {"RightEdit", "1''"},
                                                         {"BeforeParagraphEdit", "0.08''"},
                                                         {"AfterParagraphEdit", "0.17''"},
                                                         {"WithinParagraphEdit", ""},
                                                         {"Alignment", "Left"},
                                                         {"Rule", "1.5 Lines"},
                                                         {"Hint", "Left Indentation"},
                                                         {"Exactly", "0.16''"}}));
    const PARAFORMAT2 format = edit->ParagraphFormat();
    EXPECT_EQ(format.dxStartIndent, 2160);
    EXPECT_EQ(format.dxOffset, -720);
    EXPECT_EQ(format.dxRightIndent, 1440);
    EXPECT_EQ(format.wAlignment, PFA_RIGHT);
    // The spacing is read back from the shown texts, not kept from 120 and 240. 0.08 × 1440 =
    // 115.2 gives 115, and 0.17 × 1440 = 244.8 gives 244.
    EXPECT_EQ(format.dySpaceBefore, 115);
    EXPECT_EQ(format.dySpaceAfter, 244);
    EXPECT_EQ(format.bLineSpacingRule, 4);
    // 0.16'' × 1440 = 230.4, kept as 230. Rule 4 is the "Exactly" entry chosen above.
    EXPECT_EQ(format.dyLineSpacing, 230);
}

TEST_F(RichDialogs, AnUnchangedParagraphDialogGivesTheSameIndentsBack)
{
    const struct {
        Integer Start, Offset, Right;
    } cases[] = {{720, 360, 1440}, {1440, -720, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        SetIndents(c.Start, c.Offset, c.Right);
        // Return at once, so OK is pressed with every box as the dialog filled it.
        dialogs.AnswerNextModalForm([](TCustomForm*) { TypeKey(VK_RETURN); });
        EXPECT_TRUE(edit->ShowParagraphDialog());
        const PARAFORMAT2 format = edit->ParagraphFormat();
        EXPECT_EQ(format.dxStartIndent, c.Start) << c.Start;
        EXPECT_EQ(format.dxOffset, c.Offset) << c.Start;
        EXPECT_EQ(format.dxRightIndent, c.Right) << c.Start;
    }
}

TEST_F(RichDialogs, ABadOrEmptyMeasureKeepsTheParagraphDialogOpenOnThatBox)
{
    SetIndents(720, 0, 0);
    // An empty box, a non-number and 23 inches (past the 22-inch limit) must each be refused.
    for (const std::string bad : {"", "x", "23"}) {
        bool stayedOpen = false, focused = false;
        dialogs.AnswerNextModalForm([&](TCustomForm* shownForm) {
            auto* dialog = static_cast<TvxRichParagraphDialog*>(shownForm);
            // Left gets a valid value first, so any refusal can only come from the right box.
            Retype(dialog->LeftEdit, "2");
            Retype(dialog->RightEdit, bad);
            TypeKey(VK_RETURN);
            // An OK that fails its check leaves ModalResult at mrNone and the window up.
            stayedOpen = dialog->ModalResult() == mrNone && IsWindowVisible(dialog->Handle());
            focused = GetFocus() == dialog->RightEdit->Handle();
            // Escape cancels, so ShowParagraphDialog returns false and the 2 inches typed into
            // Left are never applied.
            TypeKey(VK_ESCAPE);
        });
        EXPECT_FALSE(edit->ShowParagraphDialog()) << bad;
        EXPECT_TRUE(stayedOpen) << bad;
        EXPECT_TRUE(focused) << bad;
        EXPECT_EQ(edit->ParagraphFormat().dxStartIndent, 720) << bad;
    }
}

TEST_F(RichDialogs, TheLineSpacingBoxFillsTheSpacingByRuleAndUnit)
{
    struct Case {
        TvxMeasurementUnits Units;
        Integer Downs;
        std::string Rule, Spacing;
    };
    // Counted from the rule a fresh edit starts with: 2 downs reach Double, 3 At least, 4 Exactly,
    // 5 Multiple. The fixed rules fill a spacing in the current unit, Multiple fills "1", and
    // Double leaves the box empty.
    const Case cases[] = {{muInches, 3, "At least", "0.16''"},
                          {muCentimeters, 4, "Exactly", "0.42 cm"},
                          {muInches, 5, "Multiple", "1"},
                          {muInches, 2, "Double", ""}};
    for (const Case& c : cases) {
        edit->SetMeasurementUnits(c.Units);
        std::string rule, spacing, typedRule;
        dialogs.AnswerNextModalForm([&](TCustomForm* shownForm) {
            auto* dialog = static_cast<TvxRichParagraphDialog*>(shownForm);
            dialog->LineSpacingComboBox->SetFocus();
            for (Integer i = 0; i < c.Downs; ++i) TypeKey(VK_DOWN);
            rule = dialog->LineSpacingComboBox->Text();
            spacing = dialog->WithinParagraphEdit->Text();
            // Escape closes the dialog; only what the rule combo filled in is read, and nothing is
            // applied.
            TypeKey(VK_ESCAPE);
        });
        edit->ShowParagraphDialog();
        EXPECT_EQ(rule, c.Rule);
        EXPECT_EQ(spacing, c.Spacing) << c.Rule;
    }
    // typing a spacing under a fixed rule chooses "Multiple"; a spacing that is no number means one line
    edit->SetMeasurementUnits(muInches);
    dialogs.AnswerNextModalForm([&](TCustomForm* shownForm) {
        auto* dialog = static_cast<TvxRichParagraphDialog*>(shownForm);
        Retype(dialog->WithinParagraphEdit, "2");
        EXPECT_EQ(dialog->LineSpacingComboBox->Text(), "Multiple");
        TypeKey(VK_RETURN);
    });
    EXPECT_TRUE(edit->ShowParagraphDialog());
    // Rule 5 is "Multiple". Two lines are stored as 2 × 20 = 40, in twentieths of a line.
    EXPECT_EQ(edit->ParagraphFormat().bLineSpacingRule, 5);
    EXPECT_EQ(edit->ParagraphFormat().dyLineSpacing, 40);
}

TEST_F(RichDialogs, WithTheFirstRecordVersionTheSpacingBoxesHoldZeroAndOkCloses)
{
    edit->SetRichEditVersion(1);
    // Pumping lets the version change settle before the indents are set.
    PumpMessages();
    SetIndents(1440, 0, 0);
    std::string before, after, within;
    dialogs.AnswerNextModalForm([&](TCustomForm* shownForm) {
        auto* dialog = static_cast<TvxRichParagraphDialog*>(shownForm);
        before = dialog->BeforeParagraphEdit->Text();
        after = dialog->AfterParagraphEdit->Text();
        within = dialog->WithinParagraphEdit->Text();
        Retype(dialog->LeftEdit, "0.5");
        TypeKey(VK_RETURN);
    });
    EXPECT_TRUE(edit->ShowParagraphDialog());
    EXPECT_EQ(before, "0''");
    EXPECT_EQ(after, "0''");
    EXPECT_EQ(within, "");
    // Left typed as 0.5'' with offset 0 gives 720, so the spacing boxes did not block OK.
    EXPECT_EQ(edit->ParagraphFormat().dxStartIndent, 720);
}

TEST_F(RichDialogs, TheTabDialogSetsClearsAndAppliesStopsSortedWithTheirBits)
{
    const Integer centred = 720 | (1 << 24);
    // Two stops: 0.5'' with the extra bit, and 2'' plain.
    const Integer stops[] = {centred, 2880};
    edit->ApplyParagraphFormat(1 << 5, "", false, 0, 0, 0, 2, stops, 0, 0, 0, 0);
    std::vector<std::string> first, afterSet, afterClear;
    dialogs.AnswerNextModalForm([&](TCustomForm* shownForm) {
        auto* dialog = dynamic_cast<TvxRichTabDialog*>(shownForm);
        ASSERT_NE(dialog, nullptr);
        first = Listed(dialog);
        dialog->Edit1->SetFocus();
        // "1.5" and "1.5''" are the same place, so only one entry appears. "10" gets the inch
        // mark. "-1" is no place for a stop and is not added.
        for (const char* typed : {"1.5", "1.5''", "10", "-1"}) {
            TypeText(typed);
            TypeKey(VK_RETURN);  // Set while the edit has the focus
        }
        // The list box orders its texts as strings, so "10''" sorts before "2''". The applied
        // stops are instead ordered by position.
        afterSet = Listed(dialog);
        EXPECT_EQ(dialog->Edit1->Text(), "-1");  // not a place for a stop: left as typed
        EXPECT_TRUE(SaveWindowToPng(dialog->Handle(), "vxrichtb-tabs.png"));
        const Integer row = dialog->ListBox1->Items()->IndexOf("2''");
        // Clicks 4 pixels into the row holding "2''" to select it, so that Button2 removes it.
        MouseClick(dialog->ListBox1, {20, row * dialog->ListBox1->ItemHeight() + 4});
        MouseClick(dialog->Button2, {10, 10});
        afterClear = Listed(dialog);
        MouseClick(dialog->OKButton, {10, 10});  // a negative measure passes OK's check, Set ignores it
    });
    EXPECT_TRUE(edit->ShowTabDialog());
    EXPECT_EQ(first, (std::vector<std::string>{"0.5''", "2''"}));
    EXPECT_EQ(afterSet, (std::vector<std::string>{"0.5''", "1.5''", "10''", "2''"}));
    EXPECT_EQ(afterClear, (std::vector<std::string>{"0.5''", "1.5''", "10''"}));
    const PARAFORMAT2 format = edit->ParagraphFormat();
    ASSERT_EQ(format.cTabCount, 3);
    // The 0.5'' stop keeps its bit because it stayed in the list as it was first loaded.
    EXPECT_EQ(format.rgxTabs[0], centred);
    EXPECT_EQ(format.rgxTabs[1], 2160);
    EXPECT_EQ(format.rgxTabs[2], 14400);
}

TEST_F(RichDialogs, TheTabDialogRefusesA33rdStopAndABadMeasureOnOkAndClearsAll)
{
    std::vector<Integer> stops;
    // Thirty-two stops, every quarter inch from 360 to 11520 twips.
    for (Integer i = 1; i <= 32; ++i) stops.push_back(i * 360);
    edit->ApplyParagraphFormat(1 << 5, "", false, 0, 0, 0, 32, stops.data(), 0, 0, 0, 0);
    Integer count = 0;
    std::string left;
    bool stayedOpen = false;
    dialogs.AnswerNextModalForm([&](TCustomForm* shownForm) {
        auto* dialog = static_cast<TvxRichTabDialog*>(shownForm);
        dialog->Edit1->SetFocus();
        // 21 inches is a valid place, but a 33rd stop is refused: the list stays at 32 and the
        // text stays in the box.
        TypeText("21");
        TypeKey(VK_RETURN);
        count = dialog->ListBox1->Items()->Count();
        left = dialog->Edit1->Text();
        // The text is set directly, not typed, and OK must still check it and refuse "x", keeping
        // the focus on the box.
        dialog->Edit1->SetText("x");
        MouseClick(dialog->OKButton, {10, 10});
        stayedOpen = dialog->ModalResult() == mrNone && GetFocus() == dialog->Edit1->Handle();
        dialog->Edit1->SetText("");
        // Button4 clears every stop. The empty box then passes OK, and no stops are applied.
        MouseClick(dialog->Button4, {10, 10});
        dialog->Edit1->SetFocus();
        TypeKey(VK_RETURN);  // an empty edit: OK
    });
    EXPECT_TRUE(edit->ShowTabDialog());
    EXPECT_EQ(count, 32);
    EXPECT_EQ(left, "21");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(edit->ParagraphFormat().cTabCount, 0);
}

TEST_F(RichDialogs, TheContextMenuOpensBothDialogs)
{
    std::vector<std::string> shown;
    // Two scripts are queued in order: the paragraph dialog takes the first and the tab dialog the
    // second. Each closes with Escape.
    for (int i = 0; i < 2; ++i)
        dialogs.AnswerNextModalForm([&](TCustomForm* shownForm) {
            shown.push_back(shownForm->ClassName() + " " + shownForm->Caption());
            TypeKey(VK_ESCAPE);
        });
    // The popup items are clicked from code, without showing the menu.
    edit->PopupItem(piParagraph)->Click();
    edit->PopupItem(piTabs)->Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"TvxRichParagraphDialog Paragraph", "TvxRichTabDialog Tab"}));
}

}  // namespace
