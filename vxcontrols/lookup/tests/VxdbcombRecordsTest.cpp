// The data-aware combo box over a host employee file: a department chosen by the mouse and one chosen by keys are
// written to the file as their mapped codes and shown again by their names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxcontrols/tests/HostEmployees.h"
#include "vxdata/vxDataSource.h"

namespace {

constexpr const char* Dept = "Employee Dept";

class ComboOnEmployeeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(80, 80, 320, 200);
        form->SetCaption("Departments");
        employees = std::make_unique<THostEmployees>(TEmployeeStore::RecordFile, form.get());
        auto* source = new TvxDataSource(form.get());
        source->SetDataSet(employees->DataSet());
        combo = new TvxDBComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(8, 8, 160, 24);
        combo->SetMapList(true);
        combo->SetStyle(csDropDownList);
        combo->Items()->SetText("Litigation\tLT\nProbate\tPR\nTax\tTX\n");
        combo->SetDataSource(source);
        combo->SetDataField(Dept);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(8, 130, 120, 24);
        form->Show();
        ActivateForm(form.get());
        PumpMessages();
    }
    void TearDown() override
    {
        form.reset();
        PumpMessages();
        employees.reset();
    }

    bool ListShowing() const { return combo->ListBox() && IsWindowVisible(combo->ListBox()->Handle()); }
    void GoTo(const char* code)
    {
        ASSERT_TRUE(employees->DataSet()->Locate(THostEmployees::Code, Variant(code), {}));
        PumpMessages();
    }

    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form;
    std::unique_ptr<THostEmployees> employees;
    TvxDBComboBox* combo = nullptr;
    TEdit* other = nullptr;
};

TEST_F(ComboOnEmployeeFile, ADepartmentChosenByMouseOrByKeysIsStoredAsItsCode)
{
    // AB: a click on the button opens the list, a click on its third row takes Tax.
    GoTo("AB");
    EXPECT_EQ(combo->Text(), "");
    MouseClick(combo->Button(), Point(5, 5));
    ASSERT_TRUE(ListShowing());
    const TRect third = combo->ListBox()->ItemRect(2);
    MouseClick(combo->ListBox(), Point(third.left + 5, (third.top + third.bottom) / 2));
    EXPECT_FALSE(ListShowing());
    EXPECT_EQ(combo->Text(), "Tax");
    TypeKey(VK_TAB);
    EXPECT_TRUE(other->Focused());
    employees->DataSet()->CheckBrowseMode();
    EXPECT_EQ(employees->StoredField("AB", Dept), "TX");

    // CD: back by Shift+Tab, L finds Litigation, Alt+Down opens the list, Down and Enter take Probate.
    GoTo("CD");
    TypeKey(VK_TAB, {ssShift});
    ASSERT_TRUE(combo->Focused());
    TypeText("L");
    EXPECT_EQ(combo->Text(), "Litigation");
    TypeKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(ListShowing());
    TypeKey(VK_DOWN);
    TypeKey(VK_RETURN);
    EXPECT_FALSE(ListShowing());
    EXPECT_EQ(combo->Text(), "Probate");
    TypeKey(VK_TAB);
    employees->DataSet()->CheckBrowseMode();
    EXPECT_EQ(employees->StoredField("CD", Dept), "PR");

    // Each record shows its stored code by name again.
    GoTo("AB");
    EXPECT_EQ(combo->Text(), "Tax");
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbcomb-records-stored.png"));
    GoTo("CD");
    EXPECT_EQ(combo->Text(), "Probate");
    EXPECT_TRUE(dialogs.Shown.empty());
}

}  // namespace
