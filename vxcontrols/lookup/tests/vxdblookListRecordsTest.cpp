// The lookup list standing alone over the host's employee file, bound to a client's coordinating attorney (CCA) in
// the client file: a click on a row and the Down key each write the employee's code into the client file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"
#include "vxdata/vxDataSource.h"

namespace {

class LookupListOnHostFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::make_unique<THostClientsFolder>("lookuplist");
        {
            THostDataDir dir(folder->Path());
            dir.MakeFile("yempl.qf");
            for (const char* code : {"E1", "E2", "E3"}) {
                THostRecord employee = dir.NewRecord("yempl.qf");
                dir.Insert("yempl.qf", employee.Set("Employee Code", code));
            }
        }
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(80, 80, 300, 200);
        clients = NewTable("yclient.qf;RES:YCLIENT");
        clients->Open();
        employees = NewTable("yempl.qf;RES:EMP");
        employees->Open();
        auto* source = new TvxDataSource(form.get());
        source->SetDataSet(clients);
        list = new TvxDBLookupList(form.get());
        list->SetParent(form.get());
        list->SetBounds(8, 8, 200, 110);
        list->SetLookupTable(employees);
        list->SetLookupField("Employee Code");
        list->SetDataSource(source);
        list->SetDataField("CCA");
        form->Show();
        ActivateForm(form.get());
        PumpMessages();
    }
    void TearDown() override
    {
        form.reset();
        PumpMessages();
        folder.reset();
    }

    TvxBkTable* NewTable(const std::string& name)
    {
        auto* table = new TvxBkTable(form.get());
        table->SetDatabaseName("vavuz");
        table->SetTableName(folder->Path() + "\\" + name);
        table->SetIndexName("1");
        return table;
    }
    // The CCA of the first client (ACME) as the file holds it, read through a table of its own.
    std::string StoredCca()
    {
        TvxBkTable* reader = NewTable("yclient.qf;RES:YCLIENT");
        reader->Open();
        const std::string cca = Trim(reader->FieldByName("CCA")->AsString());
        reader->Free();
        return cca;
    }
    TPoint RowPoint(Integer dataRow)
    {
        const TRect cell = list->CellRect(0, dataRow + list->TitleOffset());
        return Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    TScriptedDialogs dialogs;
    std::unique_ptr<THostClientsFolder> folder;
    std::unique_ptr<TForm> form;
    TvxBkTable* clients = nullptr;
    TvxBkTable* employees = nullptr;
    TvxDBLookupList* list = nullptr;
};

TEST_F(LookupListOnHostFiles, AClickAndTheDownKeyWriteTheEmployeesCode)
{
    ASSERT_EQ(StoredCca(), "");
    MouseClick(list, RowPoint(1));
    EXPECT_EQ(list->LookupValue(), "E2");
    EXPECT_EQ(clients->State(), dsEdit);
    clients->Post();
    EXPECT_EQ(StoredCca(), "E2");

    TypeKey(VK_DOWN);
    EXPECT_EQ(list->LookupValue(), "E3");
    clients->Post();
    EXPECT_EQ(StoredCca(), "E3");
    EXPECT_EQ(list->SelectedRow(), 2);
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdblook-list-records.png"));
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(LookupListOnHostFiles, KeysInAListWhoseLookupTableClosedKeepTheTakenValue)
{
    MouseClick(list, RowPoint(1));
    ASSERT_EQ(list->LookupValue(), "E2");
    employees->Close();
    PumpMessages();
    for (Word key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END}) TypeKey(key);
    EXPECT_EQ(list->LookupValue(), "E2");
    clients->Post();
    EXPECT_EQ(StoredCca(), "E2");
    EXPECT_TRUE(dialogs.Shown.empty());
}

}  // namespace
