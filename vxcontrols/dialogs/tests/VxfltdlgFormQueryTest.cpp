// A full pass of the filter dialog's query modification on the library's query over the scripted SQL requester: the
// form lists the columns of the query's table, the user types a value, and OK reopens the query on its text with
// the condition added.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/dialogs/Vxfltdlg.h"
#include "vxcontrols/dialogs/tests/FilterFormSupport.h"
#include "vxdata/Vxfltdlg.h"
#include "vxdata/tests/ScriptedQueryFixture.h"

namespace {

using namespace filterdialog;

class FilterFormOnScriptedQuery : public ScriptedQueryFixture {
protected:
    void SetUp() override
    {
        ScriptedQueryFixture::SetUp();
        // The alias's folder holds the dictionary the form reads the table's columns from.
        query_.reset(NewQuery("@SITE"));
        source_ = new TDataSource(nullptr);
        source_->SetDataSet(query_.get());
        dialog_ = new TvxFilterDialog(nullptr);
        dialog_->SetDataSource(source_);
        dialog_->SetFilterMethod(fdByQueryModify);
    }
    void TearDown() override
    {
        dialog_->Free();
        source_->Free();
        ScriptedQueryFixture::TearDown();
    }

    static Texts Lines(TStrings* strings)
    {
        Texts lines;
        for (Integer i = 0; i < strings->Count(); ++i) lines.push_back(strings->Strings(i));
        return lines;
    }

    TScriptedDialogs boxes_;
    TDataSource* source_ = nullptr;
    TvxFilterDialog* dialog_ = nullptr;
};

TEST_F(FilterFormOnScriptedQuery, OKAddsTheConditionAndReopensTheQueryThroughTheRequester)
{
    const std::string modified = "SELECT CODE, GRP FROM ITEMS WHERE (GRP > @QVAR0000)\r\nAnd (\r\n"
                                 "(Upper(ITEMS.\"CODE\") like 'B%')\r\n)\r\n";
    AddItems("SELECT CODE, GRP FROM ITEMS WHERE (GRP > 0)\r\nAnd (\r\n(Upper(ITEMS.\"CODE\") like 'B%')\r\n)\r\n",
             {{"BOB", 2}});
    query_->Open();
    Texts listed;
    const bool ok = RunFilterForm(boxes_, dialog_, [&](TvxFilterDlg* form) {
        listed = Lines(form->FieldsListBox->Items());
        SelectField(form, "CODE");
        form->FilterValueEdit->SetFocus();
        TypeText("b");
        ClickControl(form->OKButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(listed, (Texts{"CODE", "GRP"}));
    EXPECT_TRUE(boxes_.Shown.empty()) << boxes_.Shown.front().Text;
    EXPECT_EQ(Lines(query_->SQL()), (Texts{"SELECT CODE, GRP FROM ITEMS WHERE (GRP > :Least)", "And (",
                                           "(Upper(ITEMS.\"CODE\") like 'B%')", ")"}));
    ASSERT_TRUE(query_->Active());
    EXPECT_EQ(Script().Last("_XQLCompile")->Text, modified);
    EXPECT_EQ(Script().Last("XQLSubst")->Text, "QVAR0000=0") << "the parameter keeps its value";
    EXPECT_EQ(Column("CODE"), Texts{"BOB"});
    EXPECT_EQ(Column("Title"), Texts{"Vegetables"});

    // Clearing the filter gives the query its own text back.
    dialog_->ClearFilter();
    EXPECT_EQ(Lines(query_->SQL()), Texts{"SELECT CODE, GRP FROM ITEMS WHERE GRP > :Least"});
}

}  // namespace
