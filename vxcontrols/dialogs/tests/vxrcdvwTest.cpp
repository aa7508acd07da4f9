// The record view dialog over an in-memory table on an owner form: its refusals, the control chosen per field, both
// layouts and the form's size, the keys and ways of closing with the warning, automatic post and cancel, a refused post, borrowed
// controls and the lent navigator going back (also after a failed build), modeless use and the navigator's button.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "db/BinaryFields.h"
#include "db/DateTimeFields.h"
#include "db/MemDataSet.h"
#include "db/NumericFields.h"
#include "db/StringField.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/datagrid/Vxmemo.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/dialogs/tests/PolledStep.h"
#include "vxcontrols/dialogs/vxrcdvw.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/richtext/vxriched.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/vxDataSource.h"

namespace {

// Turns a rectangle into "left,top,right,bottom" so that bounds compare as text and a failure
// prints readable numbers; for example, an edit at 150,250 with width 100 and height 21 gives
// "150,250,250,271".
std::string Place(const TRect& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// Scripted dialogs that can let message boxes through to the screen, as the user meets them.
class TDialogsWithRealBoxes : public TScriptedDialogs {
public:
    // While true, message boxes go to the real TDialogService and appear on screen, so a test can
    // find and close them as a user would; while false they are scripted and recorded in Shown.
    bool RealBoxes = false;

    // This is the class's only override, so modal forms stay scripted even while RealBoxes is on.
    Integer MessageBox(const std::string& text, const std::string& caption, UINT flags) override
    {
        return RealBoxes ? TDialogService::MessageBox(text, caption, flags)
                         : TScriptedDialogs::MessageBox(text, caption, flags);
    }
};

// Every component here is created with owner as its owner, and TearDown releases them all by
// deleting owner alone.
class RecordView : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = CreateObject<TForm>(nullptr);
        // The owner form must be shown and activated (end of SetUp) before any Execute, so the
        // dialog opens over a visible active window.
        owner->SetBounds(20, 20, 520, 320);
        table = new TMemDataSet(owner);
        // The size 20 on Name is what the Name edit's MaxLength of 20 is checked against later.
        AddField<TStringField>("Name", 20);
        AddField<TStringField>("City", 30);
        AddField<TStringField>("Active", 1);
        AddField<TDateField>("Born");
        AddField<TMemoField>("Notes");
        AddField<TMemoField>("Letter");
        // Total is calculated, so AddField gives it no FieldDef; the record therefore takes six
        // values, one per data field.
        AddField<TIntegerField>("Total", 0, fkCalculated);
        table->Open();
        // The single record every test starts from: Name "Ann", City "Oslo", Active "Y", a birth
        // date, and two memo texts.
        table->AppendRecord({Variant("Ann"), Variant("Oslo"), Variant("Y"), Variant(EncodeDate(1970, 5, 17)),
                             Variant("A note"), Variant("{\\rtf1 Dear Ann}")});
        table->First();
        source = new TvxDataSource(owner);
        source->SetDataSet(table);
        // Named CityEdit so that ControlType lines such as "City;CustomEdit;CityEdit" can find it
        // by name; it sits visible on owner so the tests can check it comes back there.
        borrowed = new TvxDBEdit(owner);
        borrowed->SetName("CityEdit");
        borrowed->SetParent(owner);
        borrowed->SetBounds(10, 250, 120, 21);
        dialog = new TvxRecordViewDialog(owner);
        dialog->SetDataSource(source);
        // The control choice in these tests comes only from the dialog's own ControlType and
        // Selected lists.
        dialog->SetControlInfoInDataset(false);
        owner->Show();
        ActivateForm(owner);
        PumpMessages();
    }

    void TearDown() override
    {
        // Polled() is emptied before owner, and with it the dialog, is deleted.
        Polled() = {};
        delete owner;
        PumpMessages();
    }

    // Creates a field owned by the table; size is set only when nonzero, so date and memo fields
    // keep their default size.
    template <class T>
    void AddField(const std::string& name, Integer size = 0, TFieldKind kind = fkData)
    {
        auto* field = CreateObject<T>(table);
        field->SetFieldName(name);
        field->SetFieldKind(kind);
        if (size) field->SetSize(size);
        // Only data fields get a FieldDef; a calculated field exists as a field without a stored
        // column.
        if (kind == fkData) table->FieldDefs()->Add(name, field->DataType(), size);
        field->SetDataSet(table);
    }

    // Runs the dialog modally with the script inside its form; a script that does not end the form fails.
    bool Run(const std::function<void(TvxRecordViewForm*)>& script)
    {
        // The answer runs inside dialog->Execute, so the script captured by reference is still
        // alive when it is called.
        dialogs.AnswerNextModalForm([&](TCustomForm* shown) {
            // Stored in the member so that ControlOf, LabelOf, TypeInto and ClickButton, which all
            // read form, work inside the script.
            form = dynamic_cast<TvxRecordViewForm*>(shown);
            // A fatal assertion here returns only from this lambda; the dialog is then still open
            // and closes through Execute's own handling.
            ASSERT_NE(form, nullptr);
            ActivateForm(form);
            PumpMessages();
            script(form);
            // The script closed the form itself, which is the expected case.
            if (form->ModalResult() != mrNone) return;
            ADD_FAILURE() << "the form was not closed";
            // The confirmation is dropped before the forced cancel so no warning box appears that
            // nothing would answer; the option stays off for the rest of the test.
            dialog->SetOptions(dialog->Options() - TvxRecordViewOptions{rvoConfirmCancel});
            form->SetModalResult(mrCancel);
        });
        // Returns Execute's result, which the closing tests read as "confirmed".
        return dialog->Execute();
    }

    // The control bound to the field, or nullptr.
    TWinControl* ControlOf(const std::string& fieldName) const
    {
        // Only direct children of the scroll box are searched, and the first control whose data
        // field equals fieldName wins; form must already be set by Run.
        TScrollBox* box = form->ScrollBox;
        for (Integer i = 0; i < box->ControlCount(); ++i) {
            auto* control = dynamic_cast<TWinControl*>(box->Controls(i));
            if (control && vxGetDataField(control) == fieldName) return control;
        }
        return nullptr;
    }
    // Finds the label through its FocusControl, so it finds nothing for a control that no label
    // points at.
    TLabel* LabelOf(TWinControl* control) const
    {
        TScrollBox* box = form->ScrollBox;
        for (Integer i = 0; i < box->ControlCount(); ++i) {
            auto* label = dynamic_cast<TLabel*>(box->Controls(i));
            if (label && label->FocusControl() == control) return label;
        }
        return nullptr;
    }
    // Measures with the given font, then puts the form's font back, so a later ZeroWidth still
    // measures in the form's own font.
    Integer TextWidth(TFont* font, const std::string& text) const
    {
        TCanvas* canvas = form->Canvas();
        canvas->Font()->Assign(font);
        const Integer width = canvas->TextWidth(text);
        canvas->Font()->Assign(form->Font());
        return width;
    }
    // The width of one "0" in the form's font, which the layout tests multiply by a field's size.
    Integer ZeroWidth() const { return form->Canvas()->TextWidth("0"); }
    static TRect WorkArea()
    {
        TRect work;
        vxGetWorkArea(work);
        return work;
    }
    // End puts the caret after the current text, so typing "X" into "Ann" gives "AnnX".
    void TypeInto(const std::string& fieldName, const std::string& text)
    {
        ControlOf(fieldName)->SetFocus();
        PumpMessages();
        TypeKey(VK_END);
        TypeText(text);
    }
    // Clicks the button's centre; captions must match exactly, including the accelerator, as in
    // "&OK".
    void ClickButton(const std::string& caption)
    {
        TPanel* panel = form->UserPanel;
        for (Integer i = 0; i < panel->ControlCount(); ++i) {
            auto* button = dynamic_cast<TButton*>(panel->Controls(i));
            if (button && button->Caption() == caption) {
                MouseClick(button, Point(button->Width() / 2, button->Height() / 2));
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption;
    }
    // Reads the record's field, not the edit's text, so it shows what has actually reached the
    // dataset.
    std::string Name() const { return table->FieldByName("Name")->AsString(); }

    TDialogsWithRealBoxes dialogs;
    TForm* owner = nullptr;
    TMemDataSet* table = nullptr;
    TvxDataSource* source = nullptr;
    TvxDBEdit* borrowed = nullptr;
    TvxRecordViewDialog* dialog = nullptr;
    // Set by Run each time the modal form is shown, and read by every helper above.
    TvxRecordViewForm* form = nullptr;
};

// ---- refusals

TEST_F(RecordView, WithoutASourceOrOnAnInactiveDatasetItRefuses)
{
    // Has no data source at all, so it gives the first of the two refusals.
    auto* unbound = new TvxRecordViewDialog(owner);
    EXPECT_FALSE(unbound->Execute());
    // With the table closed, the fixture's dialog gives the second refusal.
    table->Close();
    EXPECT_FALSE(dialog->Execute());
    // The two warnings come in call order, one per Execute.
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[0].Text, "DataSource or DataSource.DataSet not defined.");
    EXPECT_EQ(dialogs.Shown[1].Text, "DataSet must be active.");
    for (const auto& shown : dialogs.Shown) {
        EXPECT_EQ(shown.Type, mtWarning);
        EXPECT_EQ(shown.Buttons, TMsgDlgButtons{mbOK});
    }
    // Neither refusal builds a form.
    EXPECT_EQ(dialog->Form(), nullptr);
}

// ---- the control choice

TEST_F(RecordView, EachFieldGetsTheControlOfItsTypeAndControlTypeLine)
{
    // A ControlType line is "field;kind;..."; for a check box the two values are the checked and
    // unchecked values, so the record's "Y" shows checked.
    dialog->ControlType()->Add("Active;CheckBox;Y;N");
    // The field is written in lower case, and City still gets the borrowed edit, so the field name
    // is matched without regard to case.
    dialog->ControlType()->Add("city;CustomEdit;CityEdit");
    // A CustomEdit line without a control name leaves the field with its ordinary edit, whose
    // MaxLength follows the field size.
    dialog->ControlType()->Add("Name;CustomEdit");  // no control named: the field keeps its edit
    struct Seen {
        std::string Field, Class;
    };
    std::vector<Seen> seen;
    TvxDBCheckBox* box = nullptr;
    Run([&](TvxRecordViewForm*) {
        // Total is calculated and still gets a control; the expected classes below follow this
        // order.
        for (const char* name : {"Name", "City", "Active", "Born", "Notes", "Letter", "Total"}) {
            TWinControl* control = ControlOf(name);
            seen.push_back({name, control ? control->ClassName() : "none"});
        }
        box = dynamic_cast<TvxDBCheckBox*>(ControlOf("Active"));
        ASSERT_NE(box, nullptr);
        // The check box gets a width of 17 whatever its label says.
        EXPECT_EQ(box->Width(), 17);
        EXPECT_EQ(box->ValueChecked(), "Y");
        EXPECT_EQ(box->ValueUnchecked(), "N");
        EXPECT_TRUE(box->Checked());
        EXPECT_NE(dynamic_cast<TvxLabel*>(LabelOf(box)), nullptr);
        // The borrowed edit is used as it is and shows the record's City, "Oslo".
        EXPECT_EQ(ControlOf("City"), borrowed);
        EXPECT_TRUE(borrowed->Visible());
        EXPECT_EQ(borrowed->Text(), "Oslo");
        TWinControl* total = ControlOf("Total");  // calculated: coloured, skipped by Tab, still enabled
        EXPECT_EQ(total->Color(), clInactiveCaptionText);
        EXPECT_FALSE(total->TabStop());
        EXPECT_TRUE(total->Enabled());
        EXPECT_EQ(static_cast<TvxDBEdit*>(ControlOf("Name"))->MaxLength(), 20);
        TypeKey(VK_ESCAPE);
    });
    // Notes and Letter are both TMemoField, yet each is expected to get a different control class.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Name", "TvxDBEdit"},          {"City", "TvxDBEdit"},  {"Active", "TvxDBCheckBox"},
        {"Born", "TvxDBDateTimePicker"}, {"Notes", "TvxDBMemo"}, {"Letter", "TvxDBRichEdit"},
        {"Total", "TvxDBEdit"}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].Class, expected[i].second) << seen[i].Field;
}

TEST_F(RecordView, ReadOnlyAndCalculatedFieldsAreColouredOrHidden)
{
    // A Selected line is tab-separated: field, width, caption with "~" shown as a space, and an
    // optional T or F; T makes the field read-only, which here means coloured, disabled and out of
    // the Tab order.
    dialog->Selected()->Add("Name\t20\tCustomer~Name\tT");
    // A line whose field does not exist gets no control and is passed over.
    dialog->Selected()->Add("Nothing\t5\tNo field");
    dialog->Selected()->Add("Total\t6\tTotal");
    // F leaves City editable.
    dialog->Selected()->Add("City\t10\tCity\tF");
    Run([&](TvxRecordViewForm*) {
        TWinControl* name = ControlOf("Name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(LabelOf(name)->Caption(), "Customer Name");
        EXPECT_EQ(name->Color(), clInactiveCaptionText);
        EXPECT_FALSE(name->Enabled());
        EXPECT_FALSE(name->TabStop());
        EXPECT_TRUE(ControlOf("City")->Enabled());
        EXPECT_EQ(ControlOf("Born"), nullptr);  // only the Selected fields
        TypeKey(VK_ESCAPE);
    });
    // With both hide options, the read-only Name and the calculated Total vanish, while City
    // stays.
    dialog->SetOptions(dialog->Options() + TvxRecordViewOptions{rvoHideReadOnly, rvoHideCalculated});
    Run([&](TvxRecordViewForm*) {
        EXPECT_EQ(ControlOf("Name"), nullptr);
        EXPECT_EQ(ControlOf("Total"), nullptr);
        EXPECT_NE(ControlOf("City"), nullptr);
        TypeKey(VK_ESCAPE);
    });
}

// ---- layouts

TEST_F(RecordView, VerticalLayoutStacksRightAlignedLabelsBeforeOneControlColumn)
{
    const char* names[] = {"Name", "City", "Active", "Born", "Total"};
    // Five edits of sizes 10, 15, 20, 25 and 30, captioned "Label W" up to "Label WWWWW".
    for (Integer i = 0; i < 5; ++i)
        dialog->Selected()->Add(std::string(names[i]) + "\t" + std::to_string(10 + 5 * i) + "\tLabel~" +
                                std::string(size_t(i + 1), 'W'));
    // Without the date picker and the shortening, every field here, Born included, becomes a
    // TvxDBEdit whose width follows its size alone.
    dialog->SetOptions(dialog->Options() - TvxRecordViewOptions{rvoShortenEditBox, rvoUseDateTimePicker});
    Run([&](TvxRecordViewForm* shown) {
        SaveWindowToPng(shown->Handle(), "record-view-vertical.png");
        // Every label gets the width of the widest one, so the edits start in one column.
        const Integer widestLabel = TextWidth(dialog->LabelFont(), "Label WWWWW");
        TControl* above = nullptr;
        for (Integer i = 0; i < 5; ++i) {
            SCOPED_TRACE(names[i]);
            auto* edit = dynamic_cast<TvxDBEdit*>(ControlOf(names[i]));
            ASSERT_NE(edit, nullptr);
            TLabel* label = LabelOf(edit);
            EXPECT_EQ(label->Caption(), "Label " + std::string(size_t(i + 1), 'W'));
            EXPECT_EQ(label->Left(), 5);
            EXPECT_EQ(label->Width(), widestLabel);
            EXPECT_EQ(label->Alignment(), taRightJustify);
            // Each label sits 4 pixels below its edit's top.
            EXPECT_EQ(label->Top(), edit->Top() + 4);
            EXPECT_EQ(edit->Left(), 5 + widestLabel + 5);
            // For example, the first line's size 10 gives 11 zero widths plus 3, and the last
            // line's size 30 gives 31 zero widths plus 3.
            EXPECT_EQ(edit->Width(), ZeroWidth() * (10 + 5 * i + 1) + 3);
            // The first edit starts at 5, and each following one starts 2 pixels below the
            // previous edit's bottom.
            EXPECT_EQ(edit->Top(), above ? above->Top() + above->Height() + 2 : 5);
            above = edit;
        }
        TypeKey(VK_ESCAPE);
    });
}

TEST_F(RecordView, HorizontalLayoutFlowsFieldsAndGivesAMemoARowOfItsOwn)
{
    // In the horizontal style, labels sit above their controls and fields flow across a row.
    dialog->SetStyle(rvsHorizontal);
    dialog->Selected()->Add("Name\t10\tName");
    dialog->Selected()->Add("City\t10\tCity");
    dialog->Selected()->Add("Notes\t10\tNotes");
    dialog->Selected()->Add("Active\t1\tActive");
    // A line naming no field ends the current row, so Born starts a new one.
    dialog->Selected()->Add("Break\t1\tno such field");
    dialog->Selected()->Add("Born\t10\tBorn");
    Run([&](TvxRecordViewForm* shown) {
        SaveWindowToPng(shown->Handle(), "record-view-horizontal.png");
        TWinControl* name = ControlOf("Name");
        TWinControl* city = ControlOf("City");
        TWinControl* notes = ControlOf("Notes");
        TWinControl* active = ControlOf("Active");
        TWinControl* born = ControlOf("Born");
        TLabel* nameLabel = LabelOf(name);
        // The label sits 1 pixel in from the control's left edge, and the control sits 1 pixel
        // below the label.
        EXPECT_EQ(nameLabel->Left(), 5 + 1);
        EXPECT_EQ(nameLabel->Top(), 5);
        EXPECT_EQ(name->Left(), 5);
        EXPECT_EQ(name->Top(), 5 + 1 + nameLabel->Height());
        EXPECT_EQ(city->Top(), name->Top());  // same row
        EXPECT_EQ(city->Left(), 5 + name->Width() + 5);
        // The width a memo must at least fill: the form's width less the scroll box's left edge,
        // 5, 5 and 20.
        const Integer available = shown->Width() - shown->ScrollBox->Left() - 5 - 5 - 20;
        EXPECT_EQ(notes->Left(), 5);  // a row of its own, the whole available width
        EXPECT_GT(notes->Top(), name->Top() + name->Height());
        EXPECT_GE(notes->Width(), available);
        EXPECT_EQ(active->Left(), 5);  // after the memo
        EXPECT_GT(active->Top(), notes->Top() + notes->Height());
        EXPECT_EQ(born->Left(), 5);  // the line without a field ended the row
        EXPECT_GT(born->Top(), active->Top() + active->Height());
        TypeKey(VK_ESCAPE);
    });
}

TEST_F(RecordView, AFormTallerThanTheWorkAreaIsCutAndScrolls)
{
    // The same field may be listed any number of times; each call runs the dialog again with that
    // many rows and returns the form's bounds and its vertical scroll range.
    const auto sizeFor = [&](Integer rows) {
        dialog->Selected()->Clear();
        for (Integer i = 0; i < rows; ++i) dialog->Selected()->Add("Name\t10\tField");
        TRect bounds{};
        Integer range = 0;
        Run([&](TvxRecordViewForm* shown) {
            bounds = shown->BoundsRect();
            range = shown->ScrollBox->VertScrollBar()->Range();
            TypeKey(VK_ESCAPE);
        });
        return std::make_pair(bounds, range);
    };
    const auto [shortBounds, shortRange] = sizeFor(2);
    const auto [tallBounds, tallRange] = sizeFor(80);
    const TRect work = WorkArea();
    // The tall form is 12 pixels lower than the work area and wider by one scroll bar thumb.
    EXPECT_EQ(tallBounds.bottom - tallBounds.top, work.bottom - work.top - 12);
    EXPECT_EQ(tallBounds.right - tallBounds.left,
              shortBounds.right - shortBounds.left + GetSystemMetrics(SM_CXHTHUMB));
    EXPECT_GT(tallRange, work.bottom - work.top);
    EXPECT_LT(shortRange, tallRange);
    // The form is centred vertically: with a work area from 0 to 1040 and a form 1028 high, the
    // top is (1040 - 1028) / 2 = 6.
    EXPECT_EQ(tallBounds.top, work.top + (work.bottom - work.top - (tallBounds.bottom - tallBounds.top)) / 2);
}

TEST_F(RecordView, TheMinimumWidthWidensAStandardControlToItsLabelButNotABorrowedOne)
{
    dialog->SetStyle(rvsHorizontal);
    // The minimum-width option widens a control to its caption in the horizontal style.
    dialog->SetOptions(dialog->Options() + TvxRecordViewOptions{rvoSetControlMinWidth});
    dialog->ControlType()->Add("City;CustomEdit;CityEdit");
    dialog->Selected()->Add("Name\t2\tThe name of the customer");
    dialog->Selected()->Add("City\t2\tThe city the customer lives in");
    Run([&](TvxRecordViewForm*) {
        TWinControl* name = ControlOf("Name");
        // Name's size 2 is overruled: its edit is one pixel wider than its caption's text.
        EXPECT_EQ(name->Width(), TextWidth(dialog->LabelFont(), "The name of the customer") + 1);
        EXPECT_EQ(ControlOf("City"), borrowed);
        // The borrowed edit keeps the width its size gives: size 2 means 3 zero widths plus 3.
        EXPECT_EQ(borrowed->Width(), ZeroWidth() * 3 + 3);
        TypeKey(VK_ESCAPE);
    });
}

// Sizing the form by the mouse: under the consistent width every control follows the form's width (less a scroll
// bar while the form is lower than its content); OK and Cancel keep to the right edge, or to the left on a narrow
// form.
TEST_F(RecordView, SizingTheFormRefitsTheControlsAndMovesOKAndCancel)
{
    // With consistent width, every control is refitted to the form's width as the form is sized.
    dialog->SetOptions(dialog->Options() + TvxRecordViewOptions{rvoConsistentEditWidth});
    dialog->ControlType()->Add("City;CustomEdit;CityEdit");
    dialog->Selected()->Add("Name\t10\tName");
    dialog->Selected()->Add("City\t10\tCity");
    dialog->Selected()->Add("Born\t10\tBorn");
    const struct {
        const char* Name;
        Integer Dx, Dy;
        bool LowerThanContent;
    } cases[] = {{"wider", 120, 0, false}, {"lower", 0, -60, true}, {"narrow", -1000, 0, true}};
    Run([&](TvxRecordViewForm* shown) {
        const Integer editColumn = ControlOf("Name")->Left();
        TButton* ok = static_cast<TButton*>(shown->UserPanel->Controls(0));
        TButton* cancel = static_cast<TButton*>(shown->UserPanel->Controls(1));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            SizeFormByMouse(shown, c.Dx, c.Dy);
            const Integer width = shown->Width();
            // For example, a form 600 wide with the edit column at 80 and no bar gives 600 - 80 -
            // 5 - 20 = 495.
            const Integer expected =
                width - editColumn - 5 - 20 - (c.LowerThanContent ? GetSystemMetrics(SM_CXHTHUMB) : 0);
            EXPECT_EQ(shown->ScrollBox->VertScrollBar()->IsScrollBarVisible(), c.LowerThanContent);
            for (const char* field : {"Name", "City", "Born"}) {
                TWinControl* control = ControlOf(field);
                EXPECT_EQ(control->Width(), expected) << field;
                EXPECT_LE(control->Left() + control->Width(), shown->ScrollBox->ClientWidth()) << "under the bar";
            }
            // Under the threshold of the button widths plus 31 the buttons go left: OK at 5 and
            // Cancel at OK's width plus 18.
            if (width - 10 < ok->Width() + cancel->Width() + 31) {
                EXPECT_EQ(ok->Left(), 5);
                EXPECT_EQ(cancel->Left(), ok->Width() + 18);
            } else {
                // Otherwise they keep to the right: with a form 400 wide and buttons 75 wide, OK
                // goes to 400 - 150 - 36 = 214 and Cancel to 400 - 75 - 23 = 302.
                EXPECT_EQ(ok->Left(), width - 2 * ok->Width() - 36);
                EXPECT_EQ(cancel->Left(), width - ok->Width() - 23);
            }
        }
        // This proves the shrink by 1000 actually reached the left-aligned branch.
        EXPECT_LT(shown->Width(), ok->Width() + cancel->Width() + 41);  // the narrow case was reached
        TypeKey(VK_ESCAPE);
    });
}

// Tabbing down a form taller than the screen scrolls each control into view with 6 pixels to spare below it.
TEST_F(RecordView, TabbingScrollsTheNextControlIntoViewWithRoomBelowIt)
{
    // Sixty rows make the form taller than the work area, so it gets a scroll bar.
    for (Integer i = 0; i < 60; ++i) dialog->Selected()->Add("Name\t10\tField");
    Run([&](TvxRecordViewForm* shown) {
        TScrollBox* box = shown->ScrollBox;
        ASSERT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
        TWinControl *previous = nullptr, *below = nullptr;
        // Finds the first edit whose bottom plus 6 would fall outside the visible area, and the
        // last edit before it that still fits.
        for (Integer i = 0; i < box->ControlCount() && !below; ++i) {
            auto* edit = dynamic_cast<TvxDBEdit*>(box->Controls(i));
            if (!edit) continue;
            if (edit->Top() + edit->Height() + 6 > box->ClientHeight())
                below = edit;
            else
                previous = edit;
        }
        ASSERT_TRUE(previous && below);
        previous->SetFocus();
        PumpMessages();
        // The box has not scrolled yet, since the previous edit fits.
        EXPECT_EQ(box->VertScrollBar()->Position(), 0);
        TypeKey(VK_TAB);
        EXPECT_TRUE(below->Focused());
        EXPECT_GT(box->VertScrollBar()->Position(), 0);
        // After Tab, the box has scrolled exactly far enough to leave 6 pixels below the newly
        // focused edit.
        EXPECT_EQ(below->Top() + below->Height() + 6, box->ClientHeight());
        TypeKey(VK_ESCAPE);
    });
}

// ---- closing

struct CloseCase {
    // The name shown in the failure trace.
    const char* Name;
    // Turns rvoCloseIsCancel on or off for this case.
    bool CloseIsCancel;
    // True if the case should show one warning, which is answered No.
    bool Warns;
    // The user's way of closing, run after "X" is typed into Name.
    std::function<void()> Close;
    // What Execute should return.
    bool Confirmed;
    // The record's Name after the dialog has gone.
    std::string NameAfter;
};

TEST_F(RecordView, EveryWayOfClosingAfterAnEditPostsOrCancels)
{
    const std::vector<CloseCase> cases = {
        {"OK button", true, false, [this] { ClickButton("&OK"); }, true, "AnnX"},
        {"Ctrl+Enter", true, false, [] { TypeKey(VK_RETURN, {ssCtrl}); }, true, "AnnX"},
        {"close box, closing is OK", false, false,
         [this] {
             // WM_CLOSE stands for the window's close box; the pump lets the form handle it.
             PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
             PumpMessages();
         },
         true, "AnnX"},
        {"close box, closing is Cancel", true, true,
         [this] {
             PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
             PumpMessages();
         },
         false, "Ann"},
        {"Escape twice, nothing kept", true, true,
         [] {
             TypeKey(VK_ESCAPE);  // the edit throws its change away
             TypeKey(VK_ESCAPE);
         },
         false, "Ann"},
        // Escape is a cancel even where closing the window by other means is OK.
        {"Escape after the edit wrote its value", false, true,
         [] {
             // Tab leaves the Name edit, which writes "AnnX" into the record before Escape.
             TypeKey(VK_TAB);
             TypeKey(VK_ESCAPE);
         },
         false, "Ann"},
    };
    // Each case starts with no recorded boxes and ends by putting "Ann" back and posting it, so
    // the next case types onto the same value.
    for (const CloseCase& closing : cases) {
        SCOPED_TRACE(closing.Name);
        dialogs.Shown.clear();
        dialog->SetOptions(closing.CloseIsCancel ? dialog->Options() + TvxRecordViewOptions{rvoCloseIsCancel}
                                                 : dialog->Options() - TvxRecordViewOptions{rvoCloseIsCancel});
        if (closing.Warns) dialogs.AnswerNextBox(mrNo);  // the record is still being edited: do not save
        // Every case types "X" first, so there is always a change to post or cancel.
        const bool confirmed = Run([&](TvxRecordViewForm*) {
            TypeInto("Name", "X");
            closing.Close();
        });
        EXPECT_EQ(confirmed, closing.Confirmed);
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(Name(), closing.NameAfter);
        // Exactly one box when the case warns, and none otherwise.
        EXPECT_EQ(dialogs.Shown.size(), closing.Warns ? 1u : 0u);
        table->Edit();
        table->FieldByName("Name")->SetAsString("Ann");
        table->Post();
        PumpMessages();
    }
}

TEST_F(RecordView, TheWarningAsksBeforeChangesAreLostAndItsAnswersDecide)
{
    // Cancel keeps the form; then Yes saves.
    bool stayedOpen = false;
    // The first close shows the warning; answering Cancel keeps the form.
    EXPECT_TRUE(Run([&](TvxRecordViewForm* shown) {
        TypeInto("Name", "X");
        // This answer goes to the box raised by the WM_CLOSE below.
        dialogs.AnswerNextBox(mrCancel);
        PostMessageA(shown->Handle(), WM_CLOSE, 0, 0);
        PumpMessages();
        stayedOpen = !shown->CloseQuery();
        // The next box is answered Yes, which saves the change, so Execute returns true and Name
        // becomes "AnnX".
        dialogs.AnswerNextBox(mrYes);
    }));
    EXPECT_TRUE(stayedOpen);
    // Only the first box's text, type and buttons are checked.
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Changes have been made!  Do you wish to save your changes?");
    EXPECT_EQ(dialogs.Shown[0].Type, mtConfirmation);
    EXPECT_EQ(dialogs.Shown[0].Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
    EXPECT_EQ(Name(), "AnnX");

    // No throws the change away.
    dialogs.AnswerNextBox(mrNo);
    // The box is answered No, so "Y" is dropped and Name keeps the "AnnX" saved before.
    EXPECT_FALSE(Run([&](TvxRecordViewForm*) {
        TypeInto("Name", "Y");
        ClickButton("Cancel");
    }));
    EXPECT_EQ(Name(), "AnnX");
    EXPECT_EQ(table->State(), dsBrowse);

    // The event replaces the box; without confirmation nothing is asked.
    Integer asked = 0;
    // The handler stands in for the box and lets the form close; it counts its calls, and no box
    // is recorded while it is set.
    dialog->OnCancelWarning = [&](TForm*, bool& canClose) { canClose = ++asked > 0; };
    dialogs.Shown.clear();
    EXPECT_FALSE(Run([&](TvxRecordViewForm*) {
        TypeInto("Name", "Z");
        ClickButton("Cancel");
    }));
    EXPECT_EQ(asked, 1);
    // Without the confirmation option, Cancel closes without calling the handler, so the count
    // stays at 1.
    dialog->SetOptions(dialog->Options() - TvxRecordViewOptions{rvoConfirmCancel});
    EXPECT_FALSE(Run([&](TvxRecordViewForm*) {
        TypeInto("Name", "Z");
        ClickButton("Cancel");
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_EQ(Name(), "AnnX");
}

// A refused post on OK: the error box shows, and once the user closes it the form is still open with the user's
// values, to be saved again or cancelled.
TEST_F(RecordView, AFailedPostOnOKShowsTheErrorAndKeepsTheFormWithTheUsersValues)
{
    Integer posts = 0;
    // Only the first post fails, so a second OK on the same form succeeds.
    table->BeforePost = [&](TDataSet*) {
        if (++posts == 1) throw EDatabaseError("Key violation");
    };
    const struct {
        const char* Name;
        std::function<void()> Then;
        bool Confirmed;
        const char* NameAfter;
    } cases[] = {{"OK again saves", [this] { ClickButton("&OK"); }, true, "AnnX"},
                 {"Cancel throws the change away",
                  [this] {
                      dialogs.AnswerNextBox(mrNo);
                      ClickButton("Cancel");
                  },
                  false, "Ann"}};
    // Run if a step never comes true: routes boxes back to the script, cancels any real box, drops
    // the confirmation and cancels the form, so a stuck case still ends.
    const auto giveUp = [this] {
        dialogs.RealBoxes = false;
        if (HWND box = ThreadDialogBox()) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        dialog->SetOptions(dialog->Options() - TvxRecordViewOptions{rvoConfirmCancel});
        if (TvxRecordViewForm* open = dialog->Form()) open->SetModalResult(mrCancel);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        posts = 0;
        // The error box is shown for real, so the test finds its window and closes it by a posted
        // command.
        dialogs.RealBoxes = true;
        std::string boxText, shownName, fieldName;
        bool keptOpen = false, editing = false;
        // Returns false while the error box still exists, so Poll tries again; once it is gone,
        // the form's state is recorded.
        const auto afterTheBox = [&] {  // in the form's loop again
            if (ThreadDialogBox()) return false;
            keptOpen = dialog->Form() == form && IsWindowVisible(form->Handle()) && form->ModalResult() == mrNone;
            editing = table->State() == dsEdit;
            shownName = ControlOf("Name")->Text();
            fieldName = Name();
            // Boxes go back to the script before Then, so the Cancel case's warning is answered by
            // the queued No.
            dialogs.RealBoxes = false;
            c.Then();
            return true;
        };
        // Runs inside the error box's own loop: reads its text, presses OK, then waits for the
        // form's loop again.
        const auto closeTheBox = [&] {  // in the box's loop
            HWND box = ThreadDialogBox();
            if (!box) return false;
            char text[128] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            boxText = text;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            Poll(afterTheBox, giveUp);
            return true;
        };
        // The step is registered before OK is clicked, because the click does not return until the
        // error box has closed.
        const bool confirmed = Run([&](TvxRecordViewForm*) {
            TypeInto("Name", "X");
            Poll(closeTheBox, giveUp);
            ClickButton("&OK");
        });
        // The shown text ends with a full stop that the thrown message lacks.
        EXPECT_EQ(boxText, "Key violation.");
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(editing);
        // Both the edit and the record still hold the user's "AnnX" after the refusal.
        EXPECT_EQ(shownName, "AnnX");
        EXPECT_EQ(fieldName, "AnnX");
        EXPECT_EQ(confirmed, c.Confirmed);
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(Name(), c.NameAfter);
        EXPECT_EQ(dialog->Form(), nullptr);
        table->Edit();
        table->FieldByName("Name")->SetAsString("Ann");
        table->Post();
    }
}

TEST_F(RecordView, WithEnterToTabEnterMovesOnAndMemosTakeNoReturns)
{
    // Enter moves between fields instead of confirming.
    dialog->SetOptions(dialog->Options() + TvxRecordViewOptions{rvoEnterToTab});
    bool okDefault = true, memoReturns = true;
    std::string focusedAfterEnter, focusedAfterShiftEnter;
    EXPECT_FALSE(Run([&](TvxRecordViewForm* shown) {
        // OK is then not the default button and the memo takes no returns, so Enter is free for
        // moving on.
        okDefault = static_cast<TButton*>(shown->UserPanel->Controls(0))->Default();
        memoReturns = static_cast<TvxDBMemo*>(ControlOf("Notes"))->WantReturns();
        ControlOf("Name")->SetFocus();
        PumpMessages();
        // Enter moves from Name to City, and Shift+Enter moves back to Name.
        TypeKey(VK_RETURN);
        focusedAfterEnter = vxGetDataField(shown->ActiveControl());
        TypeKey(VK_RETURN, {ssShift});
        focusedAfterShiftEnter = vxGetDataField(shown->ActiveControl());
        TypeKey(VK_RETURN, {ssCtrl});  // no OK by Ctrl+Enter either
        EXPECT_EQ(shown->ModalResult(), mrNone);
        TypeKey(VK_ESCAPE);
    }));
    EXPECT_FALSE(okDefault);
    EXPECT_FALSE(memoReturns);
    EXPECT_EQ(focusedAfterEnter, "City");
    EXPECT_EQ(focusedAfterShiftEnter, "Name");
}

TEST_F(RecordView, WithoutAutomaticPostAndCancelTheRecordStaysInEditing)
{
    // With only the OK and Cancel buttons and no automatic post or cancel, OK leaves the record in
    // editing.
    dialog->SetOKCancelOptions({rvokShowOKCancel});
    EXPECT_TRUE(Run([&](TvxRecordViewForm*) {
        TypeInto("Name", "X");
        ClickButton("&OK");
    }));
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(Name(), "AnnX");  // the edit wrote its value into the record
    // The test cancels the edit itself so the table is in browse again.
    table->Cancel();
}

// ---- borrowed controls and the lent navigator

TEST_F(RecordView, BorrowedControlsAndTheLentNavigatorGoBackInPlace)
{
    auto* navigator = new TvxDBNavigator(owner);
    navigator->SetParent(owner);
    navigator->SetBounds(10, 10, 400, 25);
    PumpMessages();
    // Lending the navigator to the dialog hides it on owner until a form shows it.
    dialog->SetNavigator(navigator);
    EXPECT_FALSE(navigator->Visible());
    dialog->ControlType()->Add("City;CustomEdit;CityEdit");
    // Places are taken before Run so the return can be checked against them.
    const TRect place = borrowed->BoundsRect();
    const std::string navigatorPlace = Place(navigator->BoundsRect());
    Run([&](TvxRecordViewForm* shown) {
        EXPECT_EQ(shown->Navigator, navigator);
        EXPECT_EQ(navigator->Parent(), shown->NavigatorPanel);
        EXPECT_TRUE(navigator->Visible());
        EXPECT_EQ(borrowed->Parent(), shown->ScrollBox);
        TypeKey(VK_ESCAPE);
    });
    // After the form closes, the borrowed edit is back on owner, in the same place and visible.
    EXPECT_EQ(borrowed->Parent(), owner);
    EXPECT_EQ(Place(borrowed->BoundsRect()), Place(place));
    EXPECT_TRUE(borrowed->Visible());  // it was visible on its form
    // The navigator goes back to owner in the same place, hidden again as it was before Run.
    EXPECT_EQ(navigator->Parent(), owner);
    EXPECT_EQ(Place(navigator->BoundsRect()), navigatorPlace);
    EXPECT_FALSE(navigator->Visible());
}

// A control that cannot take its field goes home alone; the field gets no control and the layout does not advance.
TEST_F(RecordView, AControlThatCannotTakeItsFieldGoesBackAloneAndTheOthersStay)
{
    // A plain TEdit given to a field as a CustomEdit is sent back to owner.
    auto* plain = new TEdit(owner);
    plain->SetName("PlainEdit");
    plain->SetParent(owner);
    plain->SetBounds(150, 250, 100, 21);
    // It starts hidden and must still be hidden after it has been sent back.
    plain->SetVisible(false);
    dialog->ControlType()->Add("City;CustomEdit;CityEdit");
    dialog->ControlType()->Add("Active;CustomEdit;PlainEdit");
    dialog->Selected()->Add("City\t10\tCity");
    dialog->Selected()->Add("Active\t1\tActive");
    dialog->Selected()->Add("Name\t10\tName");
    Run([&](TvxRecordViewForm* shown) {
        EXPECT_EQ(plain->Parent(), owner);
        // Its bounds are unchanged: 150,250 with width 100 and height 21.
        EXPECT_EQ(Place(plain->BoundsRect()), "150,250,250,271");
        EXPECT_FALSE(plain->Visible());
        ASSERT_EQ(ControlOf("City"), borrowed);
        EXPECT_TRUE(borrowed->Visible());
        ASSERT_NE(LabelOf(borrowed), nullptr);
        EXPECT_EQ(LabelOf(borrowed)->Caption(), "City");
        TWinControl* name = ControlOf("Name");
        // Name sits straight under City: Active took no slot.
        EXPECT_EQ(name->Top(), borrowed->Top() + borrowed->Height() + 2);
        // No label captioned "Active" is left in the scroll box.
        for (Integer i = 0; i < shown->ScrollBox->ControlCount(); ++i)
            EXPECT_NE(shown->ScrollBox->Controls(i)->Caption(), "Active");  // its label went too
        TypeKey(VK_ESCAPE);
    });
    EXPECT_EQ(borrowed->Parent(), owner);
    EXPECT_EQ(plain->Parent(), owner);
    EXPECT_FALSE(plain->Visible());
}

TEST_F(RecordView, AFailedBuildPutsEverythingBackAndALaterExecuteBuildsAfresh)
{
    auto* navigator = new TvxDBNavigator(owner);
    navigator->SetParent(owner);
    dialog->SetNavigator(navigator);
    dialog->ControlType()->Add("City;CustomEdit;CityEdit");
    // Throws while the Born control is being built, in the middle of the build.
    dialog->OnAfterCreateControl = [](TvxRecordViewForm*, TField* field, TControl*) {
        if (field->FieldName() == "Born") throw Exception("no dates today");
    };
    // The exception passes out of Execute, and the form, the borrowed edit and the navigator are
    // all back as before.
    EXPECT_THROW(dialog->Execute(), Exception);
    EXPECT_EQ(dialog->Form(), nullptr);
    EXPECT_EQ(borrowed->Parent(), owner);
    EXPECT_TRUE(borrowed->Visible());
    EXPECT_EQ(navigator->Parent(), owner);

    dialog->OnAfterCreateControl = nullptr;
    // "wide" is not a number, so reading this line's width throws EConvertError and this build
    // fails too.
    dialog->Selected()->Add("Name\twide\tName");
    EXPECT_THROW(dialog->Execute(), EConvertError);
    EXPECT_EQ(dialog->Form(), nullptr);
    EXPECT_EQ(navigator->Parent(), owner);

    // With the bad line gone, a new Execute builds a fresh form that closes normally.
    dialog->Selected()->Clear();
    EXPECT_FALSE(Run([&](TvxRecordViewForm*) { TypeKey(VK_ESCAPE); }));
    EXPECT_EQ(dialog->Form(), nullptr);
}

// ---- modeless use, the navigator, the companions

TEST_F(RecordView, AModelessFormShowsOnceAndFreesItselfWhenClosed)
{
    // Without the modal option, Execute returns true at once and leaves the form open.
    dialog->SetOptions(dialog->Options() - TvxRecordViewOptions{rvoModalForm});
    ASSERT_TRUE(dialog->Execute());
    form = dialog->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // A second Execute shows the same form again, returns false and builds nothing.
    EXPECT_FALSE(dialog->Execute());  // shown again, not built twice
    EXPECT_EQ(dialog->Form(), form);
    // Stay-on-top is switched on while the form is already showing.
    dialog->SetOptions(dialog->Options() + TvxRecordViewOptions{rvoStayOnTopForm});
    const auto topmost = [&] { return (GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    ActivateForm(owner);  // left for another form, it floats above it
    // The form is topmost only while another form is active: activating owner sets the style and
    // activating the form clears it.
    EXPECT_TRUE(topmost());
    ActivateForm(form);
    EXPECT_FALSE(topmost());
    TypeInto("Name", "X");
    ClickButton("&OK");
    // OK posts the change and the form frees itself, so Form() becomes nullptr.
    EXPECT_TRUE(PumpUntil([&] { return dialog->Form() == nullptr; }));
    PumpMessages();
    EXPECT_EQ(Name(), "AnnX");
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(RecordView, TheNavigatorsRecordViewButtonOpensTheDialog)
{
    auto* navigator = new TvxDBNavigator(owner);
    navigator->SetParent(owner);
    navigator->SetBounds(8, 8, 200, 25);
    navigator->SetDataSource(source);
    // Adds a record-view button to the navigator, which is bound to the same source.
    TvxNavButton* view = navigator->Buttons()->AddButton(nbsRecordViewDialog, nullptr);
    PumpMessages();
    std::string caption;
    dialogs.AnswerNextModalForm([&](TCustomForm* shown) {
        caption = shown->Caption();
        ActivateForm(shown);
        TypeKey(VK_ESCAPE);
    });
    MouseClick(view, Point(view->Width() / 2, view->Height() / 2));
    // The click opened a record view dialog whose caption is "Record View".
    EXPECT_EQ(caption, "Record View");
    EXPECT_NE(dynamic_cast<TvxRecordViewDialog*>(view->Dialog()), nullptr);
}

TEST_F(RecordView, ACheckBoxLabelIsFramedWhileTheBoxHasTheFocus)
{
    dialog->ControlType()->Add("Active;CheckBox;Y;N");
    std::vector<TCanvasDrawing> unfocused, focused;
    Run([&](TvxRecordViewForm*) {
        TWinControl* box = ControlOf("Active");
        TLabel* label = LabelOf(box);
        TCanvasRecorder recorder;
        // The recorder catches every drawing on the label's canvas until it is removed.
        label->Canvas()->SetListener(&recorder);
        ControlOf("Name")->SetFocus();
        label->Repaint();
        unfocused = recorder.Drawings;
        recorder.Drawings.clear();
        // Two Tabs move from Name past City to the check box.
        TypeKey(VK_TAB);  // Name, City, then the box
        TypeKey(VK_TAB);
        PumpMessages();
        EXPECT_TRUE(box->Focused());
        label->Repaint();
        focused = recorder.Drawings;
        label->Canvas()->SetListener(nullptr);
        // Space turns "Y" into unchecked and puts the record into editing.
        TypeKey(VK_SPACE);  // the box changes the record
        EXPECT_FALSE(static_cast<TvxDBCheckBox*>(box)->Checked());
        EXPECT_EQ(table->State(), dsEdit);
        // The warning that Escape raises is answered No, so Active keeps its "Y".
        dialogs.AnswerNextBox(mrNo);
        TypeKey(VK_ESCAPE);
    });
    const auto isFrame = [](const TCanvasDrawing& drawing) {
        // A focus frame is a grey dotted rectangle.
        return drawing.Kind == "Rectangle" && drawing.PenColor == clGray && drawing.PenStyle == psDot;
    };
    EXPECT_FALSE(std::any_of(unfocused.begin(), unfocused.end(), isFrame));
    EXPECT_TRUE(std::any_of(focused.begin(), focused.end(), isFrame));
    EXPECT_EQ(table->FieldByName("Active")->AsString(), "Y");
}

TEST_F(RecordView, F2InAMemoOpensTheMemoDialogOverItsField)
{
    // The memo dialog takes its caption from the field's display label, "Remarks".
    table->FieldByName("Notes")->SetDisplayLabel("Remarks");
    std::string caption, text;
    Run([&](TvxRecordViewForm*) {
        ControlOf("Notes")->SetFocus();
        PumpMessages();
        dialogs.AnswerNextModalForm([&](TCustomForm* memoWindow) {
            caption = memoWindow->Caption();
            text = static_cast<TvxMemoDlg*>(memoWindow)->Memo->Text();
            memoWindow->SetModalResult(mrCancel);
        });
        // F2 opens the memo dialog over Notes, which is answered with Cancel; the Escape then
        // closes the record view without a change, so no warning is shown.
        TypeKey(VK_F2);
        TypeKey(VK_ESCAPE);
    });
    EXPECT_EQ(caption, "Remarks");
    EXPECT_EQ(text, "A note");
}

}  // namespace
