// The programs' table over a record-manager file: read from a form file with its setting lines, and a post that
// breaks a picture mask refused after BeforePost, unless the check is off.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/DataModule.h"
#include "classes/FormResource.h"
#include "db/DBErrors.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "vxdata/BtrInfoU.h"
#include "vxdata/Vxintl.h"

namespace {

// The form text gives the table the database "vavuz", a file name with a resource suffix and index
// "1", and one setting line each: the Edit control for field Unassigned, and for it a
// tab-separated picture mask of six '#' followed by two more entries.
const char* const ClientsModuleText = "object Tables: TDataModule\n"
                                      "  object Clients: TvxBkTable\n"
                                      "    DatabaseName = 'vavuz'\n"
                                      "    TableName = 'yclient.qf;RES:YCLIENT'\n"
                                      "    IndexName = '1'\n"
                                      "    ValidateWithMask = True\n"
                                      "    ControlType.Strings = (\n"
                                      "      'Unassigned;Edit')\n"
                                      "    PictureMasks.Strings = (\n"
                                      "      'Unassigned'#9'######'#9'F'#9'F')\n"
                                      "  end\n"
                                      "end\n";

// Pads a code with trailing spaces to seven characters, so "CARTER" becomes "CARTER " for FindKey;
// the code must not be longer than seven characters.
std::string Key(const std::string& code) { return code + std::string(7 - code.size(), ' '); }

class ProgramsTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder goes first and is freed last, so the table reads its files while they exist
        // and is gone before they are removed.
        folder_ = std::make_unique<THostClientsFolder>("btrinfo");
        module_.reset(CreateObject<TDataModule>(nullptr));
        ReadComponentText(module_.get(), ClientsModuleText);
        // dynamic_cast yields nullptr if Clients is missing or of another class, which each test
        // asserts against first.
        clients_ = dynamic_cast<TvxBkTable*>(module_->FindComponent("Clients"));
    }

    void TearDown() override
    {
        module_.reset();
        folder_.reset();
    }

    // Trim drops the blanks around the field's text before comparing.
    std::string Unassigned() const { return Trim(clients_->FieldByName("Unassigned")->AsString()); }

    std::unique_ptr<THostClientsFolder> folder_;
    std::unique_ptr<TDataModule> module_;
    TvxBkTable* clients_ = nullptr;
};

TEST_F(ProgramsTable, AFormFileSetsItsLinesAndTheMaskCheck)
{
    ASSERT_NE(clients_, nullptr);
    EXPECT_TRUE(clients_->ValidateWithMask());
    // Text ends each line with "\r\n", and the form file's #9 came back as a tab.
    EXPECT_EQ(clients_->ControlType()->Text(), "Unassigned;Edit\r\n");
    EXPECT_EQ(clients_->PictureMasks()->Text(), "Unassigned\t######\tF\tF\r\n");
}

TEST_F(ProgramsTable, APostThatBreaksAPictureMaskIsRefusedAfterBeforePost)
{
    ASSERT_NE(clients_, nullptr);
    // Points the table at the copy of the file in the test's folder before opening it.
    clients_->SetTableName(folder_->Path() + "\\yclient.qf;RES:YCLIENT");
    clients_->Open();
    std::vector<std::string> calls;
    clients_->BeforePost = [&](TDataSet*) { calls.push_back("BeforePost"); };
    clients_->OnInvalidValue = [&](TDataSet*, TField* field) { calls.push_back("invalid " + field->FieldName()); };
    ASSERT_TRUE(clients_->FindKey({Key("CARTER")}));
    clients_->Edit();
    clients_->FieldByName("Unassigned")->SetAsString("12A456");
    try {
        // The mask accepts "000000" but not "12A456", so this post must throw.
        clients_->Post();
        FAIL() << "the post was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), vxIntl()->UserMessages()->PictureValidateError + "Unassigned");
    }
    // BeforePost runs before the mask check, and OnInvalidValue is told which field failed before
    // the error is raised.
    EXPECT_EQ(calls, (std::vector<std::string>{"BeforePost", "invalid Unassigned"}));
    // A refused post leaves the record in edit, and Cancel restores the stored "000000".
    EXPECT_EQ(clients_->State(), dsEdit);
    clients_->Cancel();
    EXPECT_EQ(Unassigned(), "000000");

    // With the check off, the same value that failed above is stored.
    clients_->SetValidateWithMask(false);
    clients_->Edit();
    clients_->FieldByName("Unassigned")->SetAsString("12A456");
    clients_->Post();
    EXPECT_EQ(Unassigned(), "12A456");
}

}  // namespace
