// The filter form and its summary, shown by TvxFilterDialog::Execute on an in-memory dataset and driven with real
// keys and mouse clicks inside the modal loop.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtl/DateTime.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Notebook.h"
#include "vcl/StdCtrls.h"
#include "vcl/Tabs.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/dialogs/Vxfltdlg.h"
#include "vxcontrols/dialogs/Vxfltvw.h"
#include "vxcontrols/dialogs/tests/FilterFormSupport.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxdata/Vxintl.h"

namespace {

using namespace filterdialog;
using Texts = std::vector<std::string>;

// Drives the filter dialog's form with real keys and clicks and checks what it does. SetUp gives
// the in-memory dataset a boolean Paid field and two records that differ only in Qty. Each test
// sets up the TvxFilterDialog (criteria, default field, filter-by, match type, options), then Run
// shows the form and runs a script inside its modal loop. The script checks the notebook page,
// focus, the working criteria and the Changed flag. After Run, the tests compare the dialog's
// stored criteria and the Names() list with what the filter should leave, and one test checks
// vxFilterSummaryRow on its own, without a form.
class FilterForm : public DialogFixture {
protected:
    // The dataset is closed before the definition is added and reopened after it, so Paid exists
    // as a boolean column before the records are added; each record sets only Qty, 5 and 10.
    void SetUp() override
    {
        DialogFixture::SetUp();
        data->Close();
        data->FieldDefs()->Add("Paid", ftBoolean);
        data->Open();
        Add("Smith", {{"Qty", "5"}});
        Add("Jones", {{"Qty", "10"}});
    }

    // Shows the form through Execute; the script runs inside its modal loop and ends it (Cancel when it does not).
    bool Run(const std::function<void(TvxFilterDlg*)>& script)
    {
        return RunFilterForm(boxes, dialog, script);
    }
};

// ---- value checks ----

TEST_F(FilterForm, ValueChecksByFieldTypeKeepTheFocusOnABadValue)
{
    // Each case types Text into the value edit of the field named by Label and says whether the
    // form accepts it. Numeric Qty takes numbers joined by "or" in any case, and null, but refuses
    // "and" or a non-number such as "x1". String Name takes any text. Boolean Paid takes true,
    // false or null words, but not "yes".
    struct TCase {
        std::string Label, Text;
        bool Valid;
    } const cases[] = {
        {"Qty", "1 or 2", true},    {"Qty", "1 OR 2", true},    {"Qty", "1 and 2", false}, {"Qty", "null", true},
        {"Qty", "3 or NULL", true}, {"Qty", "x1", false},       {"Qty", "1 or b", false},  {"Name", "a and b", true},
        {"Paid", "true", true},     {"Paid", "False or null", true}, {"Paid", "yes", false},
    };
    // Filtering by value puts every field on page 0, numeric Qty included, which the ASSERT inside
    // the loop relies on.
    dialog->SetDefaultFilterBy(fdFilterByValue);
    Run([&](TvxFilterDlg* form) {
        for (const TCase& c : cases) {
            SelectField(form, c.Label);
            ASSERT_EQ(form->SelectNotebook->PageIndex(), 0) << c.Label;
            form->FilterValueEdit->SetFocus();
            // The edit is emptied so each case's text stands alone.
            form->FilterValueEdit->SetText("");
            TypeText(c.Text);
            EXPECT_EQ(form->IsValidFilterValue(c.Text), c.Valid) << c.Label << " " << c.Text;
            const Integer before = form->FieldsListBox->ItemIndex();
            // Down from row 0, Up from any other row, so the key always has a row to move to.
            TypeKey(before == 0 ? VK_DOWN : VK_UP);
            // The list stays put only when the value is refused; a valid value lets the selection
            // leave the field.
            EXPECT_EQ(form->FieldsListBox->ItemIndex() == before, !c.Valid) << c.Label << " " << c.Text;
            if (!c.Valid) {
                EXPECT_TRUE(form->FilterValueEdit->Focused()) << c.Text;
                // The refused text is cleared so that the next case's SelectField can leave this
                // field.
                form->FilterValueEdit->SetText("");
            }
        }
    });
}

TEST_F(FilterForm, OKStaysRefusedWhileARangeBoundIsBad)
{
    dialog->SetDefaultField("Qty");
    Run([&](TvxFilterDlg* form) {
        // A numeric default field opens on the range page with its lower bound focused, so the
        // typed text below becomes that bound.
        ASSERT_EQ(form->SelectNotebook->PageIndex(), 1);
        ASSERT_TRUE(form->MinValueEdit->Focused());
        TypeText("ten");
        ClickControl(form->OKButton);
        // the modal loop asks the form when the script returns; ask it now
        EXPECT_FALSE(form->CloseQuery());
        // The OK click has set a modal result that CloseQuery refused; putting it back to mrNone
        // keeps the modal loop running, so the form can be checked again and OK retried.
        form->SetModalResult(mrNone);
        PumpMessages();
        EXPECT_EQ(form->SelectNotebook->PageIndex(), 1);
        EXPECT_TRUE(form->MinValueEdit->Focused());
        // All three characters of the bad text are selected, so typing replaces them.
        EXPECT_EQ(form->MinValueEdit->SelLength(), 3);
        form->MinValueEdit->SetText("10");
        // A lower bound of 10 is accepted and closes the form; it keeps the record with Qty 10 and
        // drops the one with 5.
        ClickControl(form->OKButton);
    });
    EXPECT_EQ(Names(), Texts{"Jones"});
}

// A query column that is no field of the dataset is checked by its own type.
TEST_F(FilterForm, RangeValueOfAQueryColumnByItsType)
{
    // The catalogue gives the query's table an integer AMOUNT and a string CITY. These are query
    // columns, not dataset fields, so their types come from here.
    TSqlMemDataSet::Catalogue = {{"ORDERS", {{"AMOUNT", ftInteger}, {"CITY", ftString, 20}}}};
    data->SQL()->SetText("select * from Orders");
    dialog->SetFilterMethod(fdByQueryModify);
    dialog->SetDefaultField("AMOUNT");
    Run([&](TvxFilterDlg* form) {
        ASSERT_EQ(form->FieldsListBox->Items()->Strings(form->CurrentIndex), "AMOUNT");
        // The same text "many" is refused for integer AMOUNT and accepted for string CITY.
        EXPECT_FALSE(form->IsValidRangeValue("many"));
        EXPECT_TRUE(form->IsValidRangeValue("12"));
        SelectField(form, "CITY");
        EXPECT_TRUE(form->IsValidRangeValue("many"));
    });
}

// ---- the working criteria ----

TEST_F(FilterForm, StoreCriterionRemovesAnEmptiedOneAndNotesACaseOnlyChange)
{
    SetCriteria(dialog, {Value("Name", fdMatchStart, "smi")});
    // Because the criterion is applied before showing, the form opens on the searched tab (index
    // 1) with the value loaded and Changed false.
    vxApplyLocalFilter(dialog);
    Run([&](TvxFilterDlg* form) {
        ASSERT_EQ(form->FieldTabSet->TabIndex(), 1);
        ASSERT_EQ(form->FilterValueEdit->Text(), "smi");
        EXPECT_FALSE(form->Changed);
        ClickControl(form->CaseSensitive);
        // ApplyFieldChange(false) stores the controls into the working criterion; flipping only
        // case sensitivity still sets Changed.
        ASSERT_TRUE(form->ApplyFieldChange(false));
        EXPECT_TRUE(form->Changed);
        EXPECT_TRUE(form->FindCriterion("Name")->CaseSensitive);
        // Reset so that the next check sees only what clearing does.
        form->Changed = false;
        // Clearing the value leaves the criterion empty, and ApplyFieldChange then removes it
        // instead of storing it.
        ClickControl(form->FilterValueClearButton);
        ASSERT_TRUE(form->ApplyFieldChange(false));
        EXPECT_EQ(form->FindCriterion("Name"), nullptr);
        EXPECT_TRUE(form->Changed);
        ClickControl(form->OKButton);
    });
    // OK with no criteria left keeps both records.
    EXPECT_TRUE(dialog->Criteria().empty());
    EXPECT_EQ(Names(), (Texts{"Smith", "Jones"}));
}

// Turning to the range page with a value typed makes no criterion of two empty bounds, and drops the value one.
TEST_F(FilterForm, ARangeIsStoredOnlyWithABound)
{
    SetCriteria(dialog, {Value("Name", fdMatchStart, "smi")});
    Run([&](TvxFilterDlg* form) {
        ClickTab(form->ValueRangeTabSet, 1);
        EXPECT_EQ(form->SelectNotebook->PageIndex(), 1);
        EXPECT_EQ(form->FindCriterion("Name"), nullptr);
        EXPECT_TRUE(form->Criteria().empty());
        // Focus is on the lower bound of the range page, so "J" is stored as MinValue of a range
        // criterion.
        TypeText("J");
        ASSERT_TRUE(form->ApplyFieldChange(false));
        ASSERT_NE(form->FindCriterion("Name"), nullptr);
        EXPECT_EQ(form->FindCriterion("Name")->MatchType, fdMatchRange);
        EXPECT_EQ(form->FindCriterion("Name")->MinValue, "J");
    });
}

// A range field of a dataset that is no table matches exactly only; other fields keep the three match types.
TEST_F(FilterForm, ARangeFieldOfAQueryOffersOnlyExactMatching)
{
    dialog->SetDefaultFilterBy(fdFilterByValue);
    Run([&](TvxFilterDlg* form) {
        SelectField(form, "Qty");
        // On the range field, the match type is fixed at exact (index 0) and case sensitivity is
        // off. Name keeps the group enabled, at the start-match index 1.
        EXPECT_FALSE(form->MatchTypeGroup->Enabled());
        EXPECT_EQ(form->MatchTypeGroup->ItemIndex(), 0);
        EXPECT_FALSE(form->CaseSensitive->Enabled());
        SelectField(form, "Name");
        EXPECT_TRUE(form->MatchTypeGroup->Enabled());
        EXPECT_EQ(form->MatchTypeGroup->ItemIndex(), 1);
        EXPECT_TRUE(form->CaseSensitive->Enabled());
    });
}

TEST_F(FilterForm, ChoosePageByOptionsAndFieldType)
{
    // Field is the default field, FilterBy the default filter-by, RangeTab whether the range tab
    // is shown, Criteria any existing criteria, and Page the expected notebook page (0 for value,
    // 1 for range).
    struct TCase {
        std::string Field;
        TvxDefaultFilterBy FilterBy;
        bool RangeTab;
        std::vector<TvxFieldInfo> Criteria;
        Integer Page;
    } const cases[] = {
        {"Qty", fdSmartFilter, true, {}, 1},
        {"Day", fdSmartFilter, true, {}, 1},
        {"Name", fdSmartFilter, true, {}, 0},
        {"Paid", fdSmartFilter, true, {}, 0},
        {"Qty", fdFilterByValue, true, {}, 0},
        {"Name", fdFilterByRange, true, {}, 1},
        {"Name", fdFilterByValue, false, {}, 0},
        {"Name", fdFilterByRange, false, {}, 1},
        {"Qty", fdFilterByRange, true, {Value("Qty", fdMatchExact, "5")}, 0},
        {"Name", fdFilterByValue, true, {Bounds("Name", "A", "")}, 1},
    };
    // The cases show the rules. Smart filter puts Qty and Day on the range page and Name and Paid
    // on the value page. An explicit filter-by decides the page even without the range tab. An
    // existing criterion's kind beats the filter-by: an exact Qty value gives page 0 under
    // by-range, and a Name bound gives page 1 under by-value.
    for (const TCase& c : cases) {
        SetCriteria(dialog, c.Criteria);
        dialog->SetDefaultField(c.Field);
        dialog->SetDefaultFilterBy(c.FilterBy);
        TvxFilterDialogOptions options = dialog->Options();
        if (c.RangeTab) options.Include(fdShowValueRangeTab); else options.Exclude(fdShowValueRangeTab);
        dialog->SetOptions(options);
        Run([&](TvxFilterDlg* form) {
            EXPECT_EQ(form->FieldsListBox->Items()->Strings(form->FieldsListBox->ItemIndex()), c.Field);
            EXPECT_EQ(form->SelectNotebook->PageIndex(), c.Page) << c.Field << " " << Integer(c.FilterBy);
            EXPECT_EQ(form->ValueRangeTabSet->Visible(), c.RangeTab);
            // Only the Day field shows the date picker as its lower bound.
            EXPECT_EQ(form->MinDateEdit->Visible(), c.Field == "Day");
        });
    }
}

// The handler's list makes the combo the value control, except for matching anywhere; its mask goes to both.
TEST_F(FilterForm, SelectFieldHandlerGivesTheComboItsListAndBothControlsTheMask)
{
    // Collects each field name the handler is asked about: at start only the default field, then
    // each newly selected field.
    std::vector<std::string> asked;
    dialog->OnSelectField = [&](TObject*, const std::string& fieldName, std::string& mask, TStrings* list) {
        asked.push_back(fieldName);
        // Only Name gets a mask and a list; for other fields both stay empty, which leaves the
        // combo without items and the edit without a mask.
        if (fieldName != "Name") return;
        mask = "&*?";
        list->Add("Smith");
        list->Add("Jones");
    };
    dialog->SetDefaultFilterBy(fdFilterByValue);
    dialog->SetDefaultMatchType(fdMatchExact);
    Run([&](TvxFilterDlg* form) {
        ASSERT_EQ(asked, Texts{"Name"});
        EXPECT_EQ(form->ValueControl, form->FilterValueCombo);
        EXPECT_TRUE(form->FilterValueCombo->Visible());
        EXPECT_FALSE(form->FilterValueEdit->Visible());
        EXPECT_TRUE(form->FilterValueCombo->ShowButton());
        EXPECT_TRUE(form->FilterValueCombo->ShowMatchText());
        EXPECT_EQ(form->FilterValueCombo->GetPicture()->PictureMask(), "&*?");
        EXPECT_EQ(form->FilterValueEdit->GetPicture()->PictureMask(), "&*?");
        EXPECT_TRUE(form->FilterValueCombo->UsePictureMask());
        form->FilterValueCombo->SetFocus();
        TypeText("Jo");
        // Controls(2) is the third match-type radio, matching anywhere. It swaps the plain edit
        // back in, carrying the typed text over and no longer using the mask.
        ClickControl(form->MatchTypeGroup->Controls(2));
        EXPECT_EQ(form->ValueControl, form->FilterValueEdit);
        EXPECT_TRUE(form->FilterValueEdit->Visible());
        EXPECT_EQ(form->FilterValueEdit->Text(), form->FilterValueCombo->Text());
        EXPECT_FALSE(form->FilterValueEdit->UsePictureMask());
        SelectField(form, "Qty");
        EXPECT_EQ(form->FilterValueCombo->Items()->Count(), 0);
        EXPECT_EQ(form->FilterValueEdit->GetPicture()->PictureMask(), "");
    });
    // Selecting Qty asked the handler once more.
    EXPECT_EQ(asked.back(), "Qty");
}

TEST_F(FilterForm, OptionsAndDlgHeightLayTheFormOut)
{
    // With only the range tab in the options, the field order radios, View button,
    // case-sensitivity box and the panel are hidden.
    dialog->SetOptions({fdShowValueRangeTab});
    dialog->SetDlgHeight(320);
    dialog->SetSortBy(fdSortByFieldName);
    Run([&](TvxFilterDlg* form) {
        EXPECT_EQ(form->OKButton->Top(), 1000);
        EXPECT_FALSE(form->FieldOrder->Visible());
        EXPECT_FALSE(form->ViewButton->Visible());
        // The clear-search button moves into the hidden View button's place.
        EXPECT_EQ(form->ClearSearchButton->Left(), form->ViewButton->Left());
        EXPECT_FALSE(form->CaseSensitive->Visible());
        EXPECT_FALSE(form->Panel1->Visible());
        EXPECT_EQ(form->Height(), 320);
        // The list is the form height less 70, so 320 gives 250. The tab set overlaps the list's
        // bottom edge by one pixel, and the clear-search button's bottom lines up with that edge.
        EXPECT_EQ(form->FieldsListBox->Height(), 320 - 70);
        EXPECT_EQ(form->FieldTabSet->Top(), form->FieldsListBox->Top() + form->FieldsListBox->Height() - 1);
        EXPECT_EQ(form->ClearSearchButton->Top() + form->ClearSearchButton->Height(),
                  form->FieldsListBox->Top() + form->FieldsListBox->Height());
        // Sorting by field name selects order 0 and lists the fields alphabetically.
        EXPECT_EQ(form->FieldOrder->ItemIndex(), 0);
        EXPECT_EQ(form->FieldsListBox->Items()->Strings(0), "Day");  // alphabetic
        PumpMessages();
        EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxfltdlg-few-options.png"));
    });
}

TEST_F(FilterForm, FieldOrderAndNewSearch)
{
    SetCriteria(dialog, {Value("Qty", fdMatchExact, "5")});
    vxApplyLocalFilter(dialog);
    const bool ok = Run([&](TvxFilterDlg* form) {
        // The all-fields tab (0) lists every field, so the order radios can be seen reordering the
        // whole list.
        ClickTab(form->FieldTabSet, 0);
        // Order 0 sorts alphabetically but keeps Qty selected; order 1 returns to dataset order,
        // with Name first.
        ClickControl(form->FieldOrder->Controls(0));
        EXPECT_EQ(form->FieldsListBox->Items()->Strings(0), "Day");
        EXPECT_EQ(form->FieldsListBox->Items()->Strings(form->FieldsListBox->ItemIndex()), "Qty");
        ClickControl(form->FieldOrder->Controls(1));
        EXPECT_EQ(form->FieldsListBox->Items()->Strings(0), "Name");
        ASSERT_TRUE(form->ClearSearchButton->Enabled());
        // New search drops every working criterion, sets Changed, disables itself and resets the
        // match type to index 1.
        ClickControl(form->ClearSearchButton);
        EXPECT_TRUE(form->Criteria().empty());
        EXPECT_TRUE(form->Changed);
        EXPECT_FALSE(form->ClearSearchButton->Enabled());
        EXPECT_EQ(form->MatchTypeGroup->ItemIndex(), 1);
        form->OKButton->SetEnabled(true);
        ClickControl(form->OKButton);
    });
    // Run returns true because the form closed with OK; with no criteria stored, both records
    // remain.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(dialog->Criteria().empty());
    EXPECT_EQ(Names(), (Texts{"Smith", "Jones"}));
}

// ---- keys ----

TEST_F(FilterForm, UpDownAndPageKeysMoveTheFieldListFromTheValueControls)
{
    // Filtering by value keeps the value edit focused on every field, so each key below starts
    // from that edit.
    dialog->SetDefaultFilterBy(fdFilterByValue);
    Run([&](TvxFilterDlg* form) {
        TListBox* list = form->FieldsListBox;
        // Index of the last field, where Page Down lands.
        const Integer last = list->Items()->Count() - 1;
        ASSERT_EQ(list->ItemIndex(), 0);
        ASSERT_TRUE(form->FilterValueEdit->Focused());
        TypeKey(VK_DOWN);
        EXPECT_EQ(list->ItemIndex(), 1);
        EXPECT_EQ(form->CurrentIndex, 1);
        EXPECT_TRUE(form->FilterValueEdit->Focused());
        TypeKey(VK_UP);
        EXPECT_EQ(list->ItemIndex(), 0);
        TypeKey(VK_UP);  // at the top the key goes on
        EXPECT_EQ(list->ItemIndex(), 0);
        TypeKey(VK_NEXT);
        EXPECT_EQ(list->ItemIndex(), last);  // a page holds more rows than there are fields
        TypeKey(VK_PRIOR);
        EXPECT_EQ(list->ItemIndex(), 0);
        // With Alt held, Down leaves the list where it is.
        TypeKey(VK_DOWN, {ssAlt});
        EXPECT_EQ(list->ItemIndex(), 0);
    });
}

TEST_F(FilterForm, ADatePickerWithTextKeepsUpAndDown)
{
    // Day opens on the range page with the date picker focused and empty.
    dialog->SetDefaultField("Day");
    Run([&](TvxFilterDlg* form) {
        ASSERT_TRUE(form->MinDateEdit->Visible());
        ASSERT_TRUE(form->MinDateEdit->Focused());
        ASSERT_EQ(form->MinDateEdit->Text(), "");
        TypeKey(VK_DOWN);  // an empty picker lets the list move
        EXPECT_EQ(form->FieldsListBox->Items()->Strings(form->FieldsListBox->ItemIndex()), "Price");
        TypeKey(VK_UP);
        ASSERT_TRUE(form->MinDateEdit->Focused());
        // SetCleared(false) before SetDate gives the picker text. With text, Down stays in the
        // picker, but Page Down still moves the list.
        form->MinDateEdit->SetCleared(false);
        form->MinDateEdit->SetDate(EncodeDate(2024, 5, 6));
        ASSERT_FALSE(form->MinDateEdit->Text().empty());
        TypeKey(VK_DOWN);
        EXPECT_EQ(form->FieldsListBox->Items()->Strings(form->FieldsListBox->ItemIndex()), "Day");
        TypeKey(VK_NEXT);  // page keys still move the list
        EXPECT_NE(form->FieldsListBox->Items()->Strings(form->FieldsListBox->ItemIndex()), "Day");
    });
}

TEST_F(FilterForm, DeleteRemovesTheCriterionOnlyOnTheSearchedTab)
{
    // Two criteria, so the searched tab lists just these two fields.
    SetCriteria(dialog, {Value("Name", fdMatchStart, "s"), Bounds("Qty", "1", "")});
    Run([&](TvxFilterDlg* form) {
        TListBox* list = form->FieldsListBox;
        ASSERT_EQ(form->FieldTabSet->TabIndex(), 1);
        EXPECT_EQ(list->Items()->Count(), 2);
        // The click gives the list focus for the Delete key; row 0 is Name.
        ClickControl(list);
        list->SetItemIndex(0);
        // On the searched tab, Delete removes the row and its criterion and keeps focus in the
        // list.
        TypeKey(VK_DELETE);
        EXPECT_EQ(list->Items()->Count(), 1);
        EXPECT_EQ(list->Items()->Strings(0), "Qty");
        EXPECT_EQ(form->FindCriterion("Name"), nullptr);
        EXPECT_TRUE(list->Focused());
        ClickTab(form->FieldTabSet, 0);
        ASSERT_EQ(form->FieldTabSet->TabIndex(), 0);
        const Integer count = list->Items()->Count();
        ClickControl(list);
        // On the all-fields tab, Delete changes neither the list nor the Qty criterion.
        TypeKey(VK_DELETE);
        EXPECT_EQ(list->Items()->Count(), count);
        EXPECT_NE(form->FindCriterion("Qty"), nullptr);
    });
}

TEST_F(FilterForm, SearchedTabWithoutCriteriaIsRefused)
{
    Run([&](TvxFilterDlg* form) {
        // With no criteria, the click on the searched tab is turned back to tab 0 and a message
        // box is shown, which boxes records.
        ClickTab(form->FieldTabSet, 1);
        EXPECT_EQ(form->FieldTabSet->TabIndex(), 0);
    });
    ASSERT_FALSE(boxes.Shown.empty());
    EXPECT_EQ(boxes.Shown.back().Text, vxIntl()->UserMessages()->FilterDlgNoCriteria);
}

// ---- the summary ----

TEST(FilterSummary, RowsForValueNonMatchingAndRangeCriteria)
{
    TvxFilterDialog dialog(nullptr);
    // Each row is field, match-type text and value text. A non-matching criterion (fifth Value
    // argument true) gets "NOT", with an or-list wrapped in parentheses: "a or b" becomes "NOT (a
    // or b)". A range writes ">=" min and "<=" max joined by ", " and leaves out an empty bound.
    struct TCase {
        TvxFieldInfo Criterion;
        Texts Row;
    } const cases[] = {
        {Value("Name", fdMatchStart, "smi"), {"Name", "Partial Match at Beginning", "smi"}},
        {Value("Name", fdMatchAny, "x"), {"Name", "Partial Match Anywhere", "x"}},
        {Value("Name", fdMatchExact, "x", false, true), {"Name", "Exact Match", "NOT x"}},
        {Value("Name", fdMatchExact, "a or b", false, true), {"Name", "Exact Match", "NOT (a or b)"}},
        {Bounds("Qty", "1", "9"), {"Qty", "By Range", ">=1, <=9"}},
        {Bounds("Qty", "1", ""), {"Qty", "By Range", ">=1"}},
        {Bounds("Qty", "", "9"), {"Qty", "By Range", "<=9"}},
    };
    for (const TCase& c : cases) EXPECT_EQ(vxFilterSummaryRow(&dialog, c.Criterion), c.Row);
}

TEST_F(FilterForm, ViewSummaryShowsTheWorkingCriteriaAndScrollsWhenTheyExceedTheGrid)
{
    // Nine extra string fields are added and the dataset reopened, so that nine criteria can
    // outgrow the summary grid's visible rows.
    for (Integer i = 0; i < 9; ++i) data->FieldDefs()->Add("Extra" + std::to_string(i), ftString, 8);
    data->Close();
    data->Open();
    std::vector<TvxFieldInfo> many;
    for (Integer i = 0; i < 9; ++i) many.push_back(Value("Extra" + std::to_string(i), fdMatchExact, "v"));
    // Two runs: two criteria that fit without a scroll bar, and nine that need a vertical one.
    // Each run saves its own picture.
    for (const auto& [criteria, scrolls, picture] :
         {std::tuple{std::vector<TvxFieldInfo>{Value("Name", fdMatchStart, "s", false, true), Bounds("Qty", "1", "9")},
                     false, "vxfltvw-summary.png"},
          std::tuple{many, true, "vxfltvw-summary-scrolled.png"}}) {
        SetCriteria(dialog, criteria);
        TStringGrid* grid = nullptr;
        Run([&](TvxFilterDlg* form) {
            // The view is modal inside the form's modal loop, so its checks are queued before the
            // View click. They run once it opens, and its own OK closes it.
            boxes.AnswerNextModalForm([&](TCustomForm* view) {
                grid = dynamic_cast<TvxFilterDialogView*>(view)->StringGrid1;
                PumpMessages();
                // One header row, plus one row per criterion.
                EXPECT_EQ(grid->RowCount(), Integer(criteria.size()) + 1);
                EXPECT_EQ(grid->Cells(0, 0), "Field");
                EXPECT_EQ(grid->Cells(0, 1), criteria[0].DisplayLabel);
                EXPECT_EQ(grid->ScrollBars() == ssVertical, scrolls);
                if (scrolls) {
                    grid->SetFocus();
                    // Twelve Down presses move past the nine rows, so the grid must scroll below
                    // its first data row.
                    for (Integer i = 0; i < 12; ++i) TypeKey(VK_DOWN);
                    EXPECT_GT(grid->TopRow(), 1);
                }
                EXPECT_TRUE(SaveWindowToPng(view->Handle(), picture));
                ClickControl(dynamic_cast<TvxFilterDialogView*>(view)->OKButton);
            });
            ClickControl(form->ViewButton);
            // grid is set only if the queued view callback ran.
            EXPECT_NE(grid, nullptr);
        });
    }
}

// ---- pictures of the form ----

TEST_F(FilterForm, PicturesByValueAndByRangeWithDatePickers)
{
    SetCriteria(dialog, {Value("Name", fdMatchStart, "smi")});
    // Non-matching is added to whatever options the dialog already holds.
    dialog->SetOptions(dialog->Options() + TvxFilterDialogOptions{fdShowNonMatching});
    Run([&](TvxFilterDlg* form) {
        EXPECT_EQ(form->Caption(), "");
        EXPECT_EQ(form->Height(), 267);
        EXPECT_TRUE(form->FilterValueEdit->Visible());
        PumpMessages();
        EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxfltdlg-by-value.png"));
        // Day on the all-fields tab opens the range page with date pickers; setting a date fills
        // the lower bound for the second picture.
        ClickTab(form->FieldTabSet, 0);
        SelectField(form, "Day");
        EXPECT_EQ(form->SelectNotebook->PageIndex(), 1);
        form->MinDateEdit->SetFocus();
        form->MinDateEdit->SetCleared(false);
        form->MinDateEdit->SetDate(EncodeDate(2020, 3, 4));
        PumpMessages();
        EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxfltdlg-by-range-dates.png"));
    });
}

}  // namespace
