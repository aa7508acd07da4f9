// The date/time picker bound to a hire date, in memory and in a host employee file: what its hidden calendar does
// by itself never reaches the value or the record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "rtl/Clock.h"
#include "rtl/tests/UsSettings.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/dates/tests/CalendarParts.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/tests/HostEmployees.h"
#include "vxdata/vxDataSource.h"

namespace {

// Scripted dialogs that show the real input box, to be answered by keys.
class TRealInputBoxes : public TScriptedDialogs {
public:
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        return TDialogService::InputQuery(caption, prompt, value);
    }
};

class PickerOverEmployees : public UsSettings, public ::testing::WithParamInterface<TEmployeeStore> {
protected:
    void SetUp() override
    {
        UsSettings::SetUp();
        SetClock([] { return EncodeDate(2026, 12, 11) + EncodeTime(9, 0, 0, 0); });
        form = CreateObject<TForm>(nullptr);
        form->SetBounds(100, 100, 360, 200);
        employees = std::make_unique<THostEmployees>(GetParam(), form);
        auto* source = new TvxDataSource(form);
        source->SetDataSet(employees->DataSet());
        picker = new TvxDBDateTimePicker(form);
        picker->SetParent(form);
        picker->SetBounds(10, 10, 160, 22);
        picker->SetDataSource(source);
        picker->SetDataField(THostEmployees::HireDate);
        next = new TEdit(form);
        next->SetParent(form);
        next->SetBounds(10, 50, 160, 22);
        form->Show();
        ActivateForm(form);
    }
    void TearDown() override
    {
        delete form;
        PumpMessages();
        employees.reset();
        ResetClock();
        UsSettings::TearDown();
    }

    void FocusEmployee(const std::string& code)
    {
        ASSERT_TRUE(employees->DataSet()->Locate(THostEmployees::Code, Variant(code), {}));
        picker->SetFocus();
        PumpMessages();
    }

    TRealInputBoxes dialogs;
    TForm* form = nullptr;
    std::unique_ptr<THostEmployees> employees;
    TvxDBDateTimePicker* picker = nullptr;
    TEdit* next = nullptr;
};

// The closed calendar's notice comes after the user has finished with it; Tab then writes the record.
TEST_P(PickerOverEmployees, TheClosedCalendarsOwnNoticeChangesNothing)
{
    const struct {
        const char* Name;
        const char* Code;
        std::function<void()> Use;
        const char* Shown;
    } cases[] = {
        {"a day moved to and cancelled", "AB",
         [] {
             TypeKey(VK_DOWN, {ssAlt});
             TypeKey(VK_DOWN);
             TypeKey(VK_ESCAPE);
         },
         "1/1/1960"},
        {"an empty date opened and cancelled", "CD",
         [] {
             TypeKey(VK_DOWN, {ssAlt});
             TypeKey(VK_ESCAPE);
         },
         ""},
        {"a month typed after a day was picked", "AB",
         [] {
             TypeKey(VK_DOWN, {ssAlt});
             TypeKey(VK_DOWN);
             TypeKey(VK_RETURN);
             TypeText("3");
         },
         "3/8/1960"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FocusEmployee(c.Code);
        c.Use();
        ASSERT_FALSE(picker->DroppedDown());
        ASSERT_EQ(picker->Text(), c.Shown);
        TickTodayTimer(picker->PopupCalendar());
        PumpMessages();
        EXPECT_EQ(picker->Text(), c.Shown);
        TypeKey(VK_TAB);
        EXPECT_TRUE(next->Focused());
        employees->DataSet()->CheckBrowseMode();
        EXPECT_EQ(employees->StoredHireDate(c.Code), c.Shown);
    }
    EXPECT_TRUE(dialogs.Shown.empty());
}

// Digits typed into the sections and Tab: the record holds the date typed, or, where the day does not exist in the
// month and year typed or the keys made no date within the limits, keeps what it had.
TEST_P(PickerOverEmployees, ADateTypedSectionBySectionIsStoredAsTypedOrNotAtAll)
{
    const struct {
        const char* Code;
        const char* Digits;
        const char* Stored;
    } cases[] = {
        {"CD", "02291996", ""}, {"CD", "02301999", ""},        {"CD", "02281996", "2/28/1996"},
        {"AB", "02292026", "1/1/1960"}, {"AB", "02291964", "2/29/1964"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Code) + " " + c.Digits);
        FocusEmployee(c.Code);
        TypeText(c.Digits);
        TypeKey(VK_TAB);
        EXPECT_TRUE(next->Focused());
        employees->DataSet()->CheckBrowseMode();
        EXPECT_EQ(employees->StoredHireDate(c.Code), c.Stored);
    }
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_P(PickerOverEmployees, APickerWhoseTableClosedShowsNothingAndTakesNothing)
{
    FocusEmployee("AB");
    employees->DataSet()->Close();
    PumpMessages();
    EXPECT_EQ(picker->Text(), "");
    TypeText("3");
    TypeKey(VK_DOWN, {ssAlt});
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->Text(), "");
    TypeKey(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(picker->Text(), "");
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbdatetimepicker-table-closed.png"));
    if (GetParam() == TEmployeeStore::RecordFile) {
        EXPECT_EQ(employees->StoredHireDate("AB"), "1/1/1960");
    }
    EXPECT_TRUE(dialogs.Shown.empty());
}

// The edit's own menu: Delete empties the date as the Delete key does, and Tab writes the record.
TEST_P(PickerOverEmployees, TheMenusDeleteEmptiesTheDate)
{
    FocusEmployee("AB");
    {
        TMenuKeys keys({'D'}, picker->Handle());
        MouseClick(picker, Point(20, picker->Height() / 2), mbRight);
        EXPECT_EQ(keys.Opened, 1);
    }
    PumpMessages();
    EXPECT_EQ(picker->Text(), "");
    TypeKey(VK_TAB);
    employees->DataSet()->CheckBrowseMode();
    EXPECT_EQ(employees->StoredHireDate("AB"), "");
    EXPECT_TRUE(dialogs.Shown.empty());
}

// The year box takes the focus, which closes the calendar; the year given there still reaches the picker.
TEST_P(PickerOverEmployees, AYearGivenInTheCalendarsYearBoxReachesTheRecord)
{
    picker->CalendarAttributes()->PopupYearOptions()->ShowEditYear = true;
    FocusEmployee("AB");
    TypeKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(picker->DroppedDown());
    dialogs.AnswerNextModalForm([](TCustomForm*) {
        TypeText("2031");
        TypeKey(VK_RETURN);
    });
    {
        TMenuKeys keys({VK_DOWN, VK_RETURN}, form->Handle());
        MouseClick(picker->PopupCalendar(), FindCalendarPart(picker->PopupCalendar(), MCHT_TITLEYEAR));
        EXPECT_EQ(keys.Opened, 1);
    }
    PumpMessages();
    EXPECT_EQ(picker->Text(), "1/1/2031");
    TypeKey(VK_TAB);
    employees->DataSet()->CheckBrowseMode();
    EXPECT_EQ(employees->StoredHireDate("AB"), "1/1/2031");
    EXPECT_TRUE(dialogs.Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, PickerOverEmployees,
                         ::testing::Values(TEmployeeStore::Memory, TEmployeeStore::RecordFile), StoreName);

}  // namespace
