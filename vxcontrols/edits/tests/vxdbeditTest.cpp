// The masked data edit on real windows: keystrokes, Backspace and Delete checked against a picture mask (one table
// for every control that runs the masked-key routine), the date and time fill on Space under a fixed clock and
// locale, the picture kept in the dataset's PictureMasks line, writing back with validation and the year rule,
// refusing to be left invalid, a field's FocusControl, and its own painting.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "classes/Action.h"
#include "classes/FormResource.h"
#include "db/DataSet.h"
#include "db/DateTimeFields.h"
#include "db/Field.h"
#include "db/MemDataSet.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/tests/UsSettings.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/vxDataSource.h"

namespace {

// A dataset publishing the library's PictureMasks and ControlType lines (a data grid refuses a dataset without
// them), mask validation and the invalid-value event.
class TMaskedData : public TMemDataSet {
    DUN_CLASS(TMaskedData, TMemDataSet)
public:
    explicit TMaskedData(TComponent* owner) : TMemDataSet(owner) {}

    // The getter hands out the list the dataset owns; the setter copies the given strings into it
    // with Assign, so the caller keeps its own list. Each line the tests write holds a field name,
    // a mask, T or F for auto-fill and one more T/F column, separated by tabs.
    TStrings* PictureMasks() const { return pictureMasks_.get(); }
    void SetPictureMasks(TStrings* value) { pictureMasks_->Assign(value); }
    TStrings* ControlType() const { return controlType_.get(); }
    void SetControlType(TStrings* value) { controlType_->Assign(value); }
    // Starts true. Like the other three members, it is reachable by name only through Publish.
    bool ValidateWithMask = true;
    TvxInvalidValueEvent OnInvalidValue;

    // Registers the two string lists, the validation switch and the invalid-value event under
    // these names, so that code finding dataset properties by name, such as the data grid, can
    // read and set them.
    static void Publish(TPublisher<TMaskedData>& p)
    {
        p.Property("PictureMasks", &TMaskedData::PictureMasks, &TMaskedData::SetPictureMasks);
        p.Property("ControlType", &TMaskedData::ControlType, &TMaskedData::SetControlType);
        p.Property("ValidateWithMask", &TMaskedData::ValidateWithMask);
        p.Property("OnInvalidValue", &TMaskedData::OnInvalidValue);
    }

private:
    // Both lists exist from construction, so PictureMasks and ControlType never return null, and
    // each is freed with the dataset.
    std::unique_ptr<TStringList> pictureMasks_ = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> controlType_ = std::make_unique<TStringList>();
};

// Whole days from EncodeDate plus the time as a fraction of a day, with milliseconds always zero.
// For example, 9:30:15 adds 34215 / 86400 ≈ 0.39601 to the date of 11 December 2026.
TDateTime DateTimeAt(Word y, Word m, Word d, Word h, Word n, Word s = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, 0);
}

// A form with two edits, shown and active; the clock stands at 11 December 2026 09:30:15.
class EditOnForm : public UsSettings {
protected:
    // The clock is fixed before any edit exists, so every Space fill reads the same moment. The
    // form is shown and activated before SetFocus, because focusing a control on a hidden form
    // fails. Messages are pumped so the focus has really arrived before a test types.
    void SetUp() override
    {
        UsSettings::SetUp();
        SetClock([] { return DateTimeAt(2026, 12, 11, 9, 30, 15); });
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(100, 100, 260, 110);
        edit = NewEdit(8);
        other = NewEdit(40);
        form->Show();
        ActivateForm(form.get());
        edit->SetFocus();
        PumpMessages();
    }
    // The form, and with it both edits, goes before the clock and the locale settings are put
    // back, so nothing on it runs under real time or another locale.
    void TearDown() override
    {
        form.reset();
        ResetClock();
        UsSettings::TearDown();
    }

    // The form owns the edit and frees it. Parenting it first places the window on the form, at
    // left 8 with the given top, 200 wide and 24 high.
    TvxDBEdit* NewEdit(Integer top)
    {
        auto* e = new TvxDBEdit(form.get());
        e->SetParent(form.get());
        e->SetBounds(8, top, 200, 24);
        return e;
    }

    // Space typed n times; the edit's text after each.
    std::vector<std::string> Spaces(int n)
    {
        // The text is collected after each press, so a test checks every step of a fill and not
        // only the end. Spaces(8) returns eight strings.
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) {
            TypeKey(VK_SPACE);
            texts.push_back(edit->Text());
        }
        return texts;
    }

    std::unique_ptr<TForm> form;
    TvxDBEdit* edit = nullptr;
    TvxDBEdit* other = nullptr;
};

// ---- the masked-key table

// One control that runs the masked-key routine, driven by real keys.
class MaskedKeyControl {
public:
    // Every implementation must reset its answer in Prepare, so that CheckAnswer only reflects the
    // one key typed afterwards.
    virtual ~MaskedKeyControl() = default;
    virtual void Prepare(const std::string& mask, bool autoFill, const std::string& text, Integer start,
                         Integer length) = 0;
    virtual TCustomEdit* Edit() = 0;
    // The last OnCheckValue answer: -1 none, 0 fails, 1 passes.
    virtual int CheckAnswer() = 0;
    // The picture logic consumed the last key.
    virtual bool KeyConsumed() = 0;
};

class MaskEditControl : public MaskedKeyControl {
public:
    // The handler turns the edit's pass/fail report into 1 or 0. The answer stays -1 if the edit
    // never raised OnCheckValue.
    explicit MaskEditControl(TvxDBEdit* edit) : edit_(edit)
    {
        edit_->OnCheckValue = [this](TObject*, bool passes) { answer_ = passes ? 1 : 0; };
    }
    void Prepare(const std::string& mask, bool autoFill, const std::string& text, Integer start,
                 Integer length) override
    {
        // The mask and auto-fill are set before the text, so the text meets the picture it is
        // tested against. The selection is set after the text, so it refers to the new text. The
        // answer is cleared last, so a report raised by SetText itself does not count as the key's
        // answer.
        edit_->GetPicture()->SetPictureMask(mask);
        edit_->GetPicture()->SetAutoFill(autoFill);
        edit_->SetText(text);
        edit_->SetSelStart(start);
        edit_->SetSelLength(length);
        answer_ = -1;
    }
    TCustomEdit* Edit() override { return edit_; }
    int CheckAnswer() override { return answer_; }
    // MaskHandled is the edit's own flag telling whether the picture logic took the last key
    // instead of the window.
    bool KeyConsumed() override { return edit_->MaskHandled(); }

private:
    TvxDBEdit* edit_;
    int answer_ = -1;
};

constexpr char BS = '\b';
constexpr char DEL = 127;

// selStart and selLength describe the selection before the key; caret and selAfter describe it
// after. beep expects vxRefuseBeeps to rise by exactly one, and consumed is compared with
// MaskHandled.
struct MaskedKeyCase {
    const char* note;
    const char* mask;
    bool autoFill;
    const char* text;
    Integer selStart, selLength;
    char key;
    const char* result;
    Integer caret, selAfter;
    bool beep, consumed;
    int answer;  // -1 none, 0 fails, 1 passes
};

// A trace of the first case: mask ###-####, text "12", caret at 2, key '3' gives "123". Auto-fill
// then adds the literal, giving "123-" with the caret at 4. The picture is still short, so the
// answer is 0. In "one too many", "123" already fills ###, so '4' is refused with a beep, not
// consumed, and no answer is raised.
const MaskedKeyCase maskedKeyCases[] = {
    {"auto-fill at the end", "###-####", true, "12", 2, 0, '3', "123-", 4, 0, false, true, 0},
    {"no auto-fill", "###-####", false, "12", 2, 0, '3', "123", 3, 0, false, true, 0},
    {"complete", "###", false, "12", 2, 0, '3', "123", 3, 0, false, true, 1},
    {"impossible at the end", "###-####", true, "123-", 4, 0, 'x', "123-", 4, 0, true, false, -1},
    {"one too many", "###", false, "123", 3, 0, '4', "123", 3, 0, true, false, -1},
    {"normalised", "&&&", false, "A", 1, 0, 'b', "AB", 2, 0, false, true, 0},
    {"all selected", "###", false, "999", 0, 3, '5', "5", 1, 0, false, true, 0},
    {"empty text counts as all selected", "###", false, "", 0, 0, '7', "7", 1, 0, false, true, 0},
    {"in the middle", "###", false, "13", 1, 0, '2', "123", 2, 0, false, true, 1},
    {"part selected, caret after auto-filled literal", "###-###", true, "129", 2, 1, '3', "123-", 4, 0, false, true,
     0},
    {"part selected, complete", "###", false, "123", 1, 1, '9', "193", 2, 0, false, true, 1},
    {"impossible in the middle goes to the window", "###", false, "12", 1, 0, 'x', "1x2", 2, 0, false, false, 0},
    {"bad mask lets the key through", "[#", false, "", 0, 0, '1', "1", 1, 0, false, false, 1},
    {"backspace", "###", false, "123", 3, 0, BS, "12", 2, 0, false, false, 0},
    {"backspace over a selection reports the text left", "##", false, "12a", 2, 1, BS, "12", 2, 0, false, false, 1},
    {"delete over a selection", "##", false, "12a", 2, 1, DEL, "12", 2, 0, false, false, 1},
    {"delete", "###", false, "123", 0, 0, DEL, "23", 0, 0, false, false, 0},
};

// Backspace and Delete are sent as keys because they are not typed characters. A letter is sent as
// the virtual key of its upper-case form, since letter key codes equal upper-case ASCII; without
// Shift the window still produces the lower-case character, e.g. 'b' arrives as 'b'. Digits and
// other characters are typed as text.
void TypeCaseKey(char key)
{
    if (key == BS) TypeKey(VK_BACK);
    else if (key == DEL) TypeKey(VK_DELETE);
    else if (key >= 'a' && key <= 'z') TypeKey(Word(key - 'a' + 'A'));
    else TypeText(std::string(1, key));
}

// The beep counter is read just before the key, so only that key's refusals are counted. The same
// table and checks run unchanged for any control behind the interface.
void RunMaskedKeyTable(MaskedKeyControl& control)
{
    for (const MaskedKeyCase& c : maskedKeyCases) {
        SCOPED_TRACE(c.note);
        control.Prepare(c.mask, c.autoFill, c.text, c.selStart, c.selLength);
        const Integer beeps = vxRefuseBeeps;
        TypeCaseKey(c.key);
        TCustomEdit* edit = control.Edit();
        EXPECT_EQ(edit->Text(), c.result);
        EXPECT_EQ(edit->SelStart(), c.caret);
        EXPECT_EQ(edit->SelLength(), c.selAfter);
        EXPECT_EQ(vxRefuseBeeps - beeps, c.beep ? 1 : 0);
        EXPECT_EQ(control.KeyConsumed(), c.consumed);
        EXPECT_EQ(control.CheckAnswer(), c.answer);
    }
}

TEST_F(EditOnForm, MaskedKeysThroughTheMaskEdit)
{
    // The form's first edit, which SetUp focused, runs the whole table with an unbound picture.
    MaskEditControl control(edit);
    RunMaskedKeyTable(control);
}

// The cell editor of a grid on the same form, over one Code field whose PictureMasks line has the grid flag. The
// editor loads the line when it gets the focus, so each case moves the focus away and back.
class GridCellControl : public MaskedKeyControl {
public:
    // The form owns the dataset, the source and the grid, so they go with it. The one record "1"
    // gives the grid a cell to edit. dgAlwaysShowEditor is added to the grid's existing options.
    // The handler also checks that each report comes from the in-place editor, not the grid.
    GridCellControl(TForm* form, TWinControl* elsewhere) : elsewhere_(elsewhere)
    {
        data_ = new TMaskedData(form);
        data_->FieldDefs()->Add("Code", ftString, 10);
        data_->Open();
        data_->AppendRecord({Variant("1")});
        source_ = new TvxDataSource(form);
        source_->SetDataSet(data_);
        grid_ = new TvxDBGrid(form);
        grid_->SetParent(form);
        grid_->SetBounds(220, 8, 160, 80);
        grid_->SetOptions(grid_->Options() + TvxDBGridOptions{dgAlwaysShowEditor});
        grid_->SetDataSource(source_);
        grid_->OnCheckValue = [this](TObject* sender, bool passes) {
            EXPECT_EQ(sender, Editor());
            answer_ = passes ? 1 : 0;
        };
    }
    void Prepare(const std::string& mask, bool autoFill, const std::string& text, Integer start,
                 Integer length) override
    {
        // A change left pending by the previous case is cancelled first. The focus then moves
        // elsewhere and back, because the editor reads the PictureMasks line only when it gets the
        // focus. F2 opens the editor when the grid did not open it by itself.
        if (data_->State() != dsBrowse) data_->Cancel();
        elsewhere_->SetFocus();
        PumpMessages();
        data_->PictureMasks()->SetText("Code\t" + mask + (autoFill ? "\tT" : "\tF") + "\tT\n");
        grid_->SetFocus();
        PumpMessages();
        if (!grid_->EditorMode()) TypeKey(VK_F2);
        ASSERT_TRUE(Editor() && Editor()->Focused());
        Editor()->SetText(text);
        Editor()->SetSelStart(start);
        Editor()->SetSelLength(length);
        answer_ = -1;
    }
    TCustomEdit* Edit() override { return Editor(); }
    int CheckAnswer() override { return answer_; }
    bool KeyConsumed() override { return Editor()->MaskHandled(); }
    // The dynamic_cast yields null when the grid has no in-place editor or it is another kind;
    // Prepare asserts it is present and focused.
    TvxInplaceEdit* Editor() { return dynamic_cast<TvxInplaceEdit*>(grid_->InplaceEditor()); }
    TvxDBGrid* Grid() { return grid_; }

private:
    TWinControl* elsewhere_;
    TMaskedData* data_ = nullptr;
    TvxDataSource* source_ = nullptr;
    TvxDBGrid* grid_ = nullptr;
    int answer_ = -1;
};

TEST_F(EditOnForm, MaskedKeysThroughTheGridsCellEditor)
{
    // The grid sits at 220 with width 160, ending at 380, which the 260-wide form of SetUp would
    // cut off; 400 leaves it whole.
    form->SetWidth(400);
    GridCellControl control(form.get(), other);
    form->Show();
    PumpMessages();
    RunMaskedKeyTable(control);
    // After the table, a "##/##" picture with auto-fill gets "2" typed after "1", so the saved
    // image shows the cell editor with the filled-in literal.
    control.Prepare("##/##", true, "1", 1, 0);
    TypeText("2");
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbedit-grid-cell.png"));
}

// ---- Space fills dates and times

TEST_F(EditOnForm, SpaceFillsDayFirstDateAndTwelveHourTimePartByPart)
{
    // Day-first order: the first Space gives the day 11, then the month 12 and the year 2026.
    // After a space come the hour 9 without a leading zero, the minutes 30 and the seconds 15. The
    // last press adds AM, since the clock stands at 9:30:15.
    ShortDateFormat = "dd/mm/yyyy";
    edit->SetUnboundDataType(vxEdtDateTime);
    EXPECT_EQ(Spaces(8), (std::vector<std::string>{"11/", "11/12/", "11/12/2026", "11/12/2026 ", "11/12/2026 9:",
                                                   "11/12/2026 9:30:", "11/12/2026 9:30:15",
                                                   "11/12/2026 9:30:15 AM"}));
    EXPECT_EQ(edit->SelStart(), Integer(edit->Text().size()));
    EXPECT_TRUE(edit->Modified());
}

TEST_F(EditOnForm, SpaceFillsMonthFirstDateAndTwentyFourHourTime)
{
    // Empty AM/PM strings make the time 24-hour, so 21:05:07 needs seven presses with no
    // designator. Minutes and seconds keep two digits, and the yy pattern gives the year as 26.
    ShortDateFormat = "M/d/yy";
    TimeAMString = TimePMString = "";
    SetClock([] { return DateTimeAt(2026, 3, 4, 21, 5, 7); });
    edit->SetUnboundDataType(vxEdtDateTime);
    EXPECT_EQ(Spaces(7), (std::vector<std::string>{"3/", "3/4/", "3/4/26", "3/4/26 ", "3/4/26 21:", "3/4/26 21:05:",
                                                   "3/4/26 21:05:07"}));
}

TEST_F(EditOnForm, SpaceInTimeAndDateOnlyEdits)
{
    // A time-only edit starts at the hour and ends with the designator.
    edit->SetUnboundDataType(vxEdtTime);
    EXPECT_EQ(Spaces(4), (std::vector<std::string>{"9:", "9:30:", "9:30:15", "9:30:15 AM"}));

    // Under the US month-first order the typed 5 stands as the month. The two further presses fill
    // the clock's day 11 and year 2026.
    other->SetUnboundDataType(vxEdtDate);
    other->SetFocus();
    TypeText("5");
    TypeKey(VK_SPACE);
    EXPECT_EQ(other->Text(), "5/");  // a typed digit gets just the separator
    TypeKey(VK_SPACE);
    TypeKey(VK_SPACE);
    EXPECT_EQ(other->Text(), "5/11/2026");
    TypeKey(VK_SPACE);
    EXPECT_EQ(other->Text(), "5/11/2026");  // no time in a date edit
}

TEST_F(EditOnForm, SpaceIsAnOrdinaryCharacterWithCtrlInTheMiddleAndInPlainEdits)
{
    // With Ctrl held, Space fills nothing, so the clock's month 12 never shows up.
    edit->SetUnboundDataType(vxEdtDate);
    TypeKey(VK_SPACE, {ssCtrl});
    EXPECT_EQ(edit->Text().find("12"), std::string::npos) << edit->Text();

    // With the caret inside existing text, Space is inserted like any character: "12/25" becomes
    // "12 /25".
    edit->SetText("12/25");
    edit->SetSelStart(2);
    TypeKey(VK_SPACE);
    EXPECT_EQ(edit->Text(), "12 /25");

    other->SetFocus();
    TypeKey(VK_SPACE);
    EXPECT_EQ(other->Text(), " ");  // not a date edit
}

// ---- leaving, painting

TEST_F(EditOnForm, AnInvalidTextCannotBeLeftUnlessAllowed)
{
    // "12" leaves ### one digit short, so Tab is refused, InvalidExit is set and both characters
    // are selected for retyping. Completing the text to "123" lets the focus go. Once
    // AllowInvalidExit is on, Backspace back to "12" no longer holds the focus.
    edit->GetPicture()->SetPictureMask("###");
    TypeText("12");
    TypeKey(VK_TAB);
    EXPECT_TRUE(edit->Focused());
    EXPECT_TRUE(edit->InvalidExit());
    EXPECT_EQ(edit->SelLength(), 2);

    TypeKey(VK_END);
    TypeText("3");
    TypeKey(VK_TAB);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(edit->Text(), "123");

    edit->SetFocus();
    edit->GetPicture()->SetAllowInvalidExit(true);
    TypeKey(VK_BACK);
    TypeKey(VK_TAB);
    EXPECT_TRUE(other->Focused());
}

TEST_F(EditOnForm, PasteAndCutAreCheckedAndAutoFilled)
{
    // The answer stays -1 until the edit first reports. "123" is copied from the other edit with
    // Ctrl+C. Pasting it under ###-#### auto-fills the dash, leaving the caret at 4 and the answer
    // 0. Typing 4567 completes the picture and gives 1. Cutting those four digits takes it back to
    // "123-" and 0, and still marks the edit modified.
    int answer = -1;
    edit->OnCheckValue = [&](TObject*, bool passes) { answer = passes ? 1 : 0; };
    edit->GetPicture()->SetPictureMask("###-####");
    other->SetText("123");
    other->SetFocus();
    other->SelectAll();
    TypeKey('C', {ssCtrl});
    edit->SetFocus();
    TypeKey('V', {ssCtrl});
    EXPECT_EQ(edit->Text(), "123-");
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(answer, 0);
    TypeText("4567");
    EXPECT_EQ(answer, 1);
    edit->SetSelStart(4);
    edit->SetSelLength(4);
    TypeKey('X', {ssCtrl});
    EXPECT_EQ(edit->Text(), "123-");
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(edit->Modified());
}

// ---- bound to a field

// One record (Code "123", When 5 March 2004 14:30) of a dataset with a PictureMasks line for Code; the edit shows Code.
class BoundEdit : public EditOnForm {
protected:
    void SetUp() override
    {
        // The dataset and source have no owner and are freed by TearDown. The Code line, ###
        // without auto-fill, is in place before the edits are bound. Focusing the other edit and
        // then this one makes this edit take the focus while bound, which loads its picture and
        // selects its text.
        EditOnForm::SetUp();
        data = new TMaskedData(nullptr);
        data->FieldDefs()->Add("Code", ftString, 10);
        data->FieldDefs()->Add("When", ftDateTime);
        data->PictureMasks()->SetText("Code\t###\tF\tT\n");
        data->Open();
        data->Append();
        data->FieldByName("Code")->SetAsString("123");
        data->FieldByName("When")->SetAsDateTime(DateTimeAt(2004, 3, 5, 14, 30));
        data->Post();
        source = new TvxDataSource(nullptr);
        source->SetDataSet(data);
        edit->SetDataSource(source);
        edit->SetDataField("Code");
        other->SetDataSource(source);
        other->SetDataField("When");
        other->SetFocus();
        PumpMessages();
        edit->SetFocus();
        PumpMessages();
    }
    void TearDown() override
    {
        // The form goes first, so the edits drop their link to the source before the source and
        // the dataset are freed. The base TearDown then finds the form already empty.
        form.reset();
        delete source;
        data->Free();
        EditOnForm::TearDown();
    }

    TMaskedData* data = nullptr;
    TvxDataSource* source = nullptr;
};

TEST_F(BoundEdit, ThePictureIsTheFieldsPictureMasksLine)
{
    // The bound picture mirrors the Code line: ### and F. Changing the mask and auto-fill rewrites
    // that line in place and leaves its last column T; Text ends lines with CR LF.
    // AllowInvalidExit cannot be switched on while the edit is bound. When has no line, so the
    // other edit's mask is empty.
    TvxDBPicture* picture = edit->GetPicture();
    EXPECT_EQ(picture->PictureMask(), "###");
    EXPECT_FALSE(picture->AutoFill());
    picture->SetPictureMask("&&#");
    picture->SetAutoFill(true);
    EXPECT_EQ(data->PictureMasks()->Text(), "Code\t&&#\tT\tT\r\n");
    picture->SetAllowInvalidExit(true);
    EXPECT_FALSE(picture->GetAllowInvalidExit());
    EXPECT_EQ(other->GetPicture()->PictureMask(), "");
}

TEST_F(BoundEdit, TypingFollowsTheMaskAndLeavingWritesTheField)
{
    std::vector<std::string> reported;
    // "45" is two digits of ###, so Tab keeps the focus and reports Code once through
    // OnInvalidValue. End and "6" make "456", which lets the edit be left and writes the field.
    data->OnInvalidValue = [&](TDataSet*, TField* field) { reported.push_back(field->FieldName()); };
    EXPECT_EQ(edit->Text(), "123");
    TypeText("45");  // everything selected on entering: replaced
    EXPECT_EQ(edit->Text(), "45");
    TypeKey(VK_TAB);
    EXPECT_TRUE(edit->Focused());  // incomplete: not left
    EXPECT_EQ(reported, std::vector<std::string>{"Code"});
    TypeKey(VK_END);
    TypeText("6");
    TypeKey(VK_TAB);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(data->FieldByName("Code")->AsString(), "456");
}

// A field with an edit mask and no picture mask: what is typed reaches the field, from browse mode and from edit mode.
TEST_F(BoundEdit, TypingThroughTheFieldsEditMaskWritesTheField)
{
    // With the line cleared, the field's own EditMask applies: three required digits, literals not
    // saved, and '_' as the blank. The loop starts once from browse, where typing must put the
    // dataset into edit mode, and once from edit mode. Home puts the caret at the first digit
    // before typing.
    data->PictureMasks()->Clear();
    data->FieldByName("Code")->SetEditMask("000;0;_");
    edit->SetFocus();
    PumpMessages();
    for (const bool startInEditMode : {false, true}) {
        if (startInEditMode) data->Edit();
        ASSERT_EQ(data->State() == dsEdit, startInEditMode);
        TypeKey(VK_HOME);
        TypeText(startInEditMode ? "789" : "456");
        EXPECT_EQ(data->State(), dsEdit) << startInEditMode;
        TypeKey(VK_TAB);
        EXPECT_TRUE(other->Focused());
        data->Post();
        EXPECT_EQ(data->FieldByName("Code")->AsString(), startInEditMode ? "789" : "456");
        edit->SetFocus();
        PumpMessages();
    }
}

TEST_F(BoundEdit, AFieldsFocusControlFocusesItsEdit)
{
    // FocusControl on a field moves the focus to the edit bound to it: Code to the first edit,
    // When to the other.
    other->SetFocus();
    PumpMessages();
    data->FieldByName("Code")->FocusControl();
    EXPECT_TRUE(edit->Focused());
    data->FieldByName("When")->FocusControl();
    EXPECT_TRUE(other->Focused());
}

TEST_F(BoundEdit, PostingAnInvalidTextGoesToOnInvalidValueOrRaises)
{
    // MarkModified makes the set text count as a change to write back at Post. "12" fails ###, so
    // Post passes the field to OnInvalidValue when a handler is set and raises EDBEditError when
    // none is. Cancel then leaves edit mode before TearDown.
    std::vector<std::string> reported;
    data->OnInvalidValue = [&](TDataSet*, TField* field) { reported.push_back(field->FieldName()); };
    data->Edit();
    edit->SetText("12");
    edit->MarkModified();
    data->Post();
    EXPECT_EQ(reported, std::vector<std::string>{"Code"});

    data->OnInvalidValue = nullptr;
    data->Edit();
    edit->SetText("12");
    edit->MarkModified();
    EXPECT_THROW(data->Post(), EDBEditError);
    data->Cancel();
}

TEST_F(BoundEdit, TheCenturyIsAddedOnlyToTwoDigitYears)
{
    // Four-digit years must come back unchanged. The two-digit cases 49 and 50 sit on either side
    // of the century split the edit applies. Each case also checks month 1, day 2 and a time of
    // 10/24 ≈ 0.41667 of a day.
    TwoDigitYearCenturyWindow = 80;  // two-digit years from 46 decode in the 1900s
    const struct {
        const char* text;
        Word year;
    } cases[] = {{"1/2/49 10:00 AM", 2049}, {"1/2/50 10:00 AM", 1950}, {"1/2/1949 10:00 AM", 1949},
                 {"1/2/2049 10:00 AM", 2049}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        other->SetFocus();
        PumpMessages();
        data->Edit();
        other->SetText(c.text);
        other->MarkModified();
        data->Post();
        Word y, m, d;
        DecodeDate(data->FieldByName("When")->AsDateTime(), y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, 1);
        EXPECT_EQ(d, 2);
        const TDateTime value = data->FieldByName("When")->AsDateTime();
        EXPECT_NEAR(value - std::floor(value), 10.0 / 24, 1e-6);
    }
}

TEST_F(BoundEdit, PaintsRightAlignedFieldsItselfWhenUnfocused)
{
    // When is right-aligned, which the unfocused edit paints by itself. Two images compare it
    // unfocused and focused.
    TField* when = data->FieldByName("When");
    when->SetAlignment(taRightJustify);
    form->SetWidth(260);
    PumpMessages();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbedit-unfocused.png"));
    other->SetFocus();
    PumpMessages();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbedit-focused.png"));
}

}  // namespace

namespace {

// ---- inside a grid cell

// An edit placed in a cell of a grid over three records with a code and a memo note.
class EditInGrid : public EditOnForm {
protected:
    // The three records A1, B2 and C3 give Down and Page Down somewhere to go. First puts the grid
    // on A1. The edit lies borderless inside the grid so it looks like a cell, and it gets its
    // field only in EnterCell.
    void SetUp() override
    {
        EditOnForm::SetUp();
        form->SetBounds(100, 100, 360, 240);
        data = new TMaskedData(form.get());
        data->FieldDefs()->Add("Code", ftString, 10);
        data->FieldDefs()->Add("Note", ftMemo);
        data->Open();
        for (const char* code : {"A1", "B2", "C3"}) data->AppendRecord({Variant(code), Variant("a note")});
        data->First();
        auto* source = new TvxDataSource(form.get());
        source->SetDataSet(data);
        grid = new TvxDBGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(8, 72, 330, 130);
        grid->SetDataSource(source);
        cellEdit = new TvxDBEdit(form.get());
        cellEdit->SetParent(grid);
        cellEdit->SetBorderStyle(bsNone);
        cellEdit->SetDataSource(source);
        PumpMessages();
    }
    // The edit shows the field in the current cell of the first record, focused with its text selected.
    void EnterCell(const std::string& fieldName)
    {
        // A pending change from the previous case is cancelled first. Code is in grid column 1 and
        // Note in column 2. The edit is laid over that column's cell in row 1, the first record,
        // before it takes the focus.
        if (data->State() != dsBrowse) data->Cancel();
        grid->SetFocus();
        data->First();
        grid->SetCol(fieldName == "Code" ? 1 : 2);
        cellEdit->SetDataField(fieldName);
        const TRect cell = grid->CellRect(fieldName == "Code" ? 1 : 2, 1);
        cellEdit->SetBounds(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
        cellEdit->SetFocus();
        PumpMessages();
    }

    TMaskedData* data = nullptr;
    TvxDBGrid* grid = nullptr;
    TvxDBEdit* cellEdit = nullptr;
};

TEST_F(EditInGrid, TheGridsKeysReachTheGrid)
{
    // dgEnterToTab makes Enter move to the next column as Tab does. toGrid says the focus must end
    // on the grid. current is the Code of the record the grid stands on after the key, e.g. Down
    // from A1 gives B2 and Page Down reaches C3.
    grid->SetKeyOptions({dgEnterToTab});
    const struct {
        const char* note;
        const char* field;
        const char* typed;  // typed first
        bool caretAtStart;  // instead of everything selected
        Word key;
        TShiftState shift;
        bool toGrid;
        const char* current;
        Integer col;
    } cases[] = {
        {"Down moves the grid", "Code", "", false, VK_DOWN, {}, true, "B2", 1},
        {"Alt+Down stays", "Code", "", false, VK_DOWN, {ssAlt}, false, "A1", 1},
        {"Page Down moves the grid", "Code", "", false, VK_NEXT, {}, true, "C3", 1},
        {"Esc in an unchanged cell", "Code", "", false, VK_ESCAPE, {}, true, "A1", 1},
        {"Esc in a changed cell restores it", "Code", "Z", false, VK_ESCAPE, {}, true, "A1", 1},
        {"Enter is the grid's", "Code", "", false, VK_RETURN, {}, true, "A1", 2},
        {"Tab is the grid's", "Code", "", false, VK_TAB, {}, true, "A1", 2},
        {"Left at the start without the editor always shown stays", "Code", "", true, VK_LEFT, {}, false, "A1", 1},
        {"a memo keeps Down until all is selected", "Note", "", true, VK_DOWN, {}, false, "A1", 2},
        {"a memo with everything selected gives Down", "Note", "", false, VK_DOWN, {}, true, "B2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        EnterCell(c.field);
        const Integer col = grid->Col();
        TypeText(c.typed);
        if (c.caretAtStart) {
            cellEdit->SetSelStart(0);
            cellEdit->SetSelLength(0);
        }
        TypeKey(c.key, c.shift);
        EXPECT_EQ(grid->Focused(), c.toGrid);
        EXPECT_EQ(cellEdit->Focused(), !c.toGrid);
        EXPECT_EQ(data->FieldByName("Code")->AsString(), c.current);
        // The expected move is the case's column minus the field's starting column; Tab on Code
        // gives 2 − 1, one column to the right.
        EXPECT_EQ(grid->Col() - col, c.col - (c.field == std::string("Code") ? 1 : 2));
        // After Esc the edit must show the field's stored value again, not the typed "Z".
        EXPECT_EQ(cellEdit->Text(), data->FieldByName(c.field)->AsString());  // a change undone by Esc is gone
    }
}

TEST_F(EditInGrid, EditorAlwaysShownHandsLeftAndRightAtTheEnds)
{
    // With the editor always shown, a key at an end of "A1" goes to the grid: Left at 0, Right at
    // 2, Ctrl+Home, and End with both characters selected. Inside the text the edit keeps the key.
    grid->SetOptions(grid->Options() + TvxDBGridOptions{dgAlwaysShowEditor});
    const struct {
        Integer selStart, selLength;
        Word key;
        TShiftState shift;
        bool toGrid;
    } cases[] = {
        {0, 0, VK_LEFT, {}, true},   {1, 0, VK_LEFT, {}, false},  {1, 0, VK_HOME, {ssCtrl}, true},
        {2, 0, VK_RIGHT, {}, true},  {1, 0, VK_RIGHT, {}, false}, {0, 2, VK_END, {}, true},
        {1, 1, VK_END, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " at " + std::to_string(c.selStart));
        EnterCell("Code");
        cellEdit->SetSelStart(c.selStart);
        cellEdit->SetSelLength(c.selLength);
        TypeKey(c.key, c.shift);
        EXPECT_EQ(cellEdit->Focused(), !c.toGrid);
    }
}

TEST_F(EditInGrid, LooksLikeACellWhileEditing)
{
    // The image is taken while "Q7" is being edited and again after the grid takes the focus.
    EnterCell("Code");
    TypeText("Q7");
    PumpMessages();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbedit-in-grid.png"));
    grid->SetFocus();
    PumpMessages();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbedit-in-focused-grid.png"));
}

}  // namespace

namespace {

// ---- form files, actions, window styles, memo fields

TEST_F(BoundEdit, AFormFileSetsThePublishedPropertiesAndStoresOnlyAnOwnPicture)
{
    // The edit read from this text is unbound, so its picture is its own and is written back.
    // DataField is not written because it was never set.
    std::unique_ptr<TForm> loaded(CreateObject<TForm>(nullptr));
    ReadComponentText(loaded.get(),
                      "object EditForm: TForm\n"
                      "  Left = 60\n  Top = 60\n  Width = 300\n  Height = 120\n"
                      "  object Phone: TvxDBEdit\n"
                      "    Left = 10\n    Top = 10\n    Width = 200\n    Height = 22\n"
                      "    Anchors = [akLeft, akTop, akRight]\n"
                      "    AutoFillDate = False\n"
                      "    UnboundDataType = vxEdtTime\n"
                      "    Picture.PictureMask = '###-####'\n"
                      "    Picture.AutoFill = False\n"
                      "    Picture.AllowInvalidExit = True\n"
                      "    WantReturns = True\n"
                      "    MaxLength = 8\n"
                      "    TabOrder = 0\n"
                      "  end\n"
                      "end\n");
    auto* phone = dynamic_cast<TvxDBEdit*>(loaded->FindComponent("Phone"));
    ASSERT_NE(phone, nullptr);
    EXPECT_FALSE(phone->AutoFillDate());
    EXPECT_EQ(phone->UnboundDataType(), vxEdtTime);
    EXPECT_EQ(phone->GetPicture()->PictureMask(), "###-####");
    EXPECT_FALSE(phone->GetPicture()->AutoFill());
    EXPECT_TRUE(phone->GetPicture()->GetAllowInvalidExit());
    EXPECT_TRUE(phone->WantReturns());
    EXPECT_EQ(phone->Anchors(), (TAnchors{akLeft, akTop, akRight}));
    std::string text = WriteComponentText(loaded.get());
    EXPECT_NE(text.find("Picture.PictureMask = '###-####'"), std::string::npos) << text;
    EXPECT_EQ(text.find("DataField"), std::string::npos) << text;

    // Bound, the picture is the dataset's: it stays out of the form file.
    phone->SetDataSource(source);
    phone->SetDataField("Code");
    text = WriteComponentText(loaded.get());
    EXPECT_EQ(text.find("Picture."), std::string::npos) << text;
    EXPECT_NE(text.find("DataField = 'Code'"), std::string::npos) << text;
}

// An action that acts on the edit itself, or on a data source.
class TTargetAction : public TBasicAction {
public:
    // onEdit picks whether the action accepts the edit or a data source as its target. Each target
    // it runs or updates is recorded.
    explicit TTargetAction(bool onEdit) : TBasicAction(nullptr), onEdit_(onEdit) {}
    bool HandlesTarget(TObject* target) override
    {
        return onEdit_ ? dynamic_cast<TvxDBEdit*>(target) != nullptr : dynamic_cast<TDataSource*>(target) != nullptr;
    }
    void ExecuteTarget(TObject* target) override { executed.push_back(target); }
    void UpdateTarget(TObject* target) override { updated.push_back(target); }
    std::vector<TObject*> executed, updated;

private:
    bool onEdit_;
};

TEST_F(BoundEdit, ActionsGoToTheEditAndThenToItsDataSource)
{
    // An action the edit handles itself gets the edit as its target. One that wants a data source
    // gets the edit's source. With no source set, ExecuteAction reports the action as not handled.
    TTargetAction own(true), onSource(false);
    EXPECT_TRUE(edit->ExecuteAction(&own));
    EXPECT_TRUE(edit->UpdateAction(&own));
    EXPECT_EQ(own.executed, std::vector<TObject*>{edit});
    EXPECT_TRUE(edit->ExecuteAction(&onSource));
    EXPECT_TRUE(edit->UpdateAction(&onSource));
    EXPECT_EQ(onSource.executed, std::vector<TObject*>{source});
    EXPECT_EQ(onSource.updated, std::vector<TObject*>{source});
    edit->SetDataSource(nullptr);
    EXPECT_FALSE(edit->ExecuteAction(&onSource));
}

TEST_F(EditOnForm, ASingleLineHighEditNeitherWrapsAwayNorShowsAPasswordOnTwoLines)
{
    // Word wrap at height 16 keeps the window one line with horizontal scroll; at 80 it is
    // multi-line without horizontal scroll. A borderless password edit is multi-line only at 80.
    // Each case makes a fresh edit and deletes it; the style is read after the property changes.
    const struct {
        bool wordWrap;
        bool passwordNoBorder;
        Integer height;
        DWORD setStyles, clearStyles;
    } cases[] = {
        {true, false, 16, ES_AUTOHSCROLL | ES_MULTILINE, 0},
        {true, false, 80, ES_MULTILINE, ES_AUTOHSCROLL},
        {false, true, 16, 0, ES_MULTILINE},
        {false, true, 80, ES_MULTILINE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height));
        TvxDBEdit* e = NewEdit(8);
        e->SetAutoSize(false);
        e->SetHeight(c.height);
        if (c.passwordNoBorder) {
            e->SetBorderStyle(bsNone);
            e->SetPasswordChar('*');
        }
        e->SetWordWrap(c.wordWrap);
        const DWORD style = DWORD(GetWindowLongA(e->Handle(), GWL_STYLE));
        EXPECT_EQ(style & c.setStyles, c.setStyles);
        EXPECT_EQ(style & c.clearStyles, 0u);
        delete e;
    }
}

TEST_F(EditOnForm, AMemoFieldIsShownWholeAndWrittenWhole)
{
    // The stored text holds CR LF, which the edit must show unchanged. Word wrap and a height of
    // 60 give room for both lines. Ctrl+End puts " more" after the second line, moving the focus
    // away writes the text back, and Post stores it.
    auto* data = new TMaskedData(form.get());
    data->FieldDefs()->Add("Note", ftMemo);
    data->Open();
    data->AppendRecord({Variant("first line\r\nsecond line")});
    auto* source = new TvxDataSource(form.get());
    source->SetDataSet(data);
    edit->SetWordWrap(true);
    edit->SetHeight(60);
    edit->SetDataSource(source);
    edit->SetDataField("Note");
    EXPECT_EQ(edit->Text(), "first line\r\nsecond line");
    other->SetFocus();  // the focus went with the window that word wrap made anew
    edit->SetFocus();
    TypeKey(VK_END, {ssCtrl});
    TypeText(" more");
    other->SetFocus();
    PumpMessages();
    data->Post();
    EXPECT_EQ(data->FieldByName("Note")->AsString(), "first line\r\nsecond line more");
}

}  // namespace
