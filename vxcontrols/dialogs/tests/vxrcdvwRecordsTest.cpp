// The record view over host employees, in memory and in a host employee file: an OK the file refuses (a code that
// is already taken) and what the user can do after it, and how its number edit looks before it is first entered.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/dialogs/tests/PolledStep.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/dialogs/vxrcdvw.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/tests/HostEmployees.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/vxDataSource.h"

namespace {

class RecordViewOverEmployees : public ::testing::Test, public ::testing::WithParamInterface<TEmployeeStore> {
protected:
    void SetUp() override
    {
        owner = CreateObject<TForm>(nullptr);
        owner->SetBounds(20, 20, 400, 200);
        employees = std::make_unique<THostEmployees>(GetParam(), owner);
        // In memory, a code that is taken is refused as the file's unique key refuses it.
        if (GetParam() == TEmployeeStore::Memory) {
            employees->DataSet()->BeforePost = [](TDataSet* data) {
                if (Trim(data->FieldByName(THostEmployees::Code)->AsString()) == "AB" && data->RecNo() != 1)
                    throw EDatabaseError("Key violation");
            };
        }
        auto* source = new TvxDataSource(owner);
        source->SetDataSet(employees->DataSet());
        dialog = new TvxRecordViewDialog(owner);
        dialog->SetDataSource(source);
        owner->Show();
        ActivateForm(owner);
        PumpMessages();
    }
    void TearDown() override
    {
        Polled() = {};
        delete owner;
        PumpMessages();
        employees.reset();
    }

    TWinControl* ControlOf(const std::string& fieldName) const
    {
        TScrollBox* box = dialog->Form()->ScrollBox;
        for (Integer i = 0; i < box->ControlCount(); ++i) {
            auto* control = dynamic_cast<TWinControl*>(box->Controls(i));
            if (control && vxGetDataField(control) == fieldName) return control;
        }
        ADD_FAILURE() << "no control for " << fieldName;
        return nullptr;
    }
    TButton* Button(const std::string& caption) const
    {
        TPanel* panel = dialog->Form()->UserPanel;
        for (Integer i = 0; i < panel->ControlCount(); ++i) {
            auto* button = dynamic_cast<TButton*>(panel->Controls(i));
            if (button && button->Caption() == caption) return button;
        }
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }

    TScriptedDialogs dialogs;
    TForm* owner = nullptr;
    std::unique_ptr<THostEmployees> employees;
    TvxRecordViewDialog* dialog = nullptr;
};

// The mouse user who clicked OK is back in the field, and closing the window is a cancel again, not a second post.
TEST_P(RecordViewOverEmployees, AfterARefusedOKTheFocusIsInTheFieldAndClosingTheWindowAsksToCancel)
{
    employees->DataSet()->Last();
    std::string error;
    bool codeFocused = false, stillOpen = false;
    const auto giveUp = [this] {
        dialog->SetOptions(dialog->Options() - TvxRecordViewOptions{rvoConfirmCancel});
        if (dialog->Form()) dialog->CancelClick(nullptr);
    };
    const auto afterTheRefusal = [&] {  // in the form's loop again
        if (dialogs.Shown.empty()) return false;
        TvxRecordViewForm* form = dialog->Form();
        error = dialogs.Shown.back().Text;
        stillOpen = form && form->Visible() && form->ModalResult() == mrNone;
        codeFocused = form && ControlOf(THostEmployees::Code)->Focused();
        dialogs.AnswerNextBox(mrNo);
        if (form) PostMessageA(form->Handle(), WM_CLOSE, 0, 0);  // the window's close box
        Poll([this] { return !dialog->Form(); }, giveUp);
        return true;
    };
    dialogs.AnswerNextModalForm([&](TCustomForm* form) {
        ActivateForm(form);
        ControlOf(THostEmployees::Code)->SetFocus();
        PumpMessages();
        TypeKey(VK_BACK);
        TypeKey(VK_BACK);
        TypeText("AB");
        TButton* ok = Button("&OK");
        MouseClick(ok, Point(ok->Width() / 2, ok->Height() / 2));
        Poll(afterTheRefusal, giveUp);
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(codeFocused);
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[1].Text, "Changes have been made!  Do you wish to save your changes?");
    EXPECT_EQ(employees->DataSet()->State(), dsBrowse);
    EXPECT_EQ(employees->StoredCodes(), (std::vector<std::string>{"AB", "CD"}));
}

// A calendar dropped down over an empty date and closed with Esc changes nothing: Cancel closes without asking, and
// the record keeps its empty date.
TEST_P(RecordViewOverEmployees, ACalendarCancelledOverAnEmptyDateLeavesNothingToSave)
{
    employees->DataSet()->Last();
    bool droppedDown = false;
    std::string shownAfterEscape = "(not reached)";
    dialogs.AnswerNextBox(mrNo);
    dialogs.AnswerNextModalForm([&](TCustomForm* form) {
        ActivateForm(form);
        auto* picker = dynamic_cast<TvxDBDateTimePicker*>(ControlOf(THostEmployees::HireDate));
        ASSERT_NE(picker, nullptr);
        MouseClick(picker, Point(10, picker->Height() / 2));
        TypeKey(VK_DOWN, {ssAlt});
        droppedDown = picker->DroppedDown();
        TypeKey(VK_ESCAPE);
        shownAfterEscape = picker->Text();
        TButton* cancel = Button("Cancel");
        MouseClick(cancel, Point(cancel->Width() / 2, cancel->Height() / 2));
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(droppedDown);
    EXPECT_EQ(shownAfterEscape, "");
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.Shown[0].Text;
    EXPECT_EQ(employees->DataSet()->State(), dsBrowse);
    EXPECT_EQ(employees->StoredHireDate("CD"), "");
}

// A number edit paints its own face while it has not the focus: all of it, also before it was ever entered.
TEST_P(RecordViewOverEmployees, ANumberEditNotYetEnteredShowsNoFrameInsideItsBorder)
{
    Integer framePixels = -1;
    dialogs.AnswerNextModalForm([&](TCustomForm* form) {
        ActivateForm(form);
        form->Update();
        PumpMessages();
        TWinControl* budget = ControlOf(THostEmployees::Budget);
        EXPECT_FALSE(budget->Focused());
        const TWindowImage image(form->Handle());
        const RECT client = ScreenClientRect(budget->Handle());
        const TColor face = ColorToRGB(budget->Color());
        framePixels = 0;
        for (Integer x = client.left; x < client.right; ++x)
            for (Integer y : {client.top, client.bottom - 1}) framePixels += image.ScreenPixel(x, y) != face;
        for (Integer y = client.top; y < client.bottom; ++y)
            for (Integer x : {client.left, client.right - 1}) framePixels += image.ScreenPixel(x, y) != face;
        SaveWindowToPng(form->Handle(), "vxrcdvw-numbers.png");
        form->SetModalResult(mrCancel);
    });
    dialog->Execute();
    EXPECT_EQ(framePixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordViewOverEmployees,
                         ::testing::Values(TEmployeeStore::Memory, TEmployeeStore::RecordFile), StoreName);

}  // namespace
