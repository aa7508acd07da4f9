// The cursor dataset on host files of the record manager: Locate by the active key and by a scan, Lookup, and
// expression and record filters evaluated on the Btrieve cursor.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/btrieve/BtrSess.h"
#include "engine/components/BseBDEDataset.h"
#include "engine/core/BseEng.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"

namespace {

namespace fs = std::filesystem;

// Deleter for the fixture's unique_ptrs: the owned engine and datasets are released through their
// Free method rather than through delete.
struct TFreeObject {
    void operator()(TObject* object) const { object->Free(); }
};

// The client file on one key, opened through the facade.
class TClientDataset : public TbqBDEDataset {
    DUN_CLASS(TClientDataset, TbqBDEDataset)
public:
    TClientDataset(TVirtEng* engine, TBaseDatabase* database, std::string tableName, std::string indexName)
        : TbqBDEDataset(nullptr), engine_(engine), database_(database), tableName_(std::move(tableName)),
          indexName_(std::move(indexName))
    {
    }
    TVirtEng* Engine() const override { return engine_; }

    // The stored code is trimmed so that the tests can compare plain codes such as "ACME",
    // whatever blanks surround them in the field.
    std::string Code() const { return Trim(FieldByName("Client Code")->AsString()); }
    // Walks the dataset from First to Eof, so any active filter decides which codes appear. The
    // cursor is left at the end, so a caller that needs a position must move again.
    std::vector<std::string> Codes()
    {
        std::vector<std::string> codes;
        for (First(); !Eof(); Next()) codes.push_back(Code());
        return codes;
    }

protected:
    // The dataset calls this when it opens. It opens the table through the engine on the given
    // index name with the default index id, and the engine's status goes through Check before the
    // cursor is handed back.
    TBaseTable* CreateHandle() override
    {
        TBaseTable* cursor = nullptr;
        Check(engine_->OpenTable(database_, tableName_, indexName_, DefaultIndexId, 0, 0, cursor));
        return cursor;
    }

private:
    TVirtEng* engine_;
    TBaseDatabase* database_;
    std::string tableName_;
    std::string indexName_;
};

class HostCursorDataset : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps separate test processes apart. Anything left
        // there by an earlier run is removed before the client file is built.
        folder_ = (fs::temp_directory_path() / ("bdehost_" + std::to_string(GetCurrentProcessId()))).string();
        fs::remove_all(folder_);
        MakeClients();
        engine_.reset(CreateObject<TVirtEng>(&MakeSession<TBtrSession>, nullptr, nullptr));
        ASSERT_EQ(engine_->OpenDatabase(folder_.c_str(), nullptr, 0, 0, nullptr, 0, nullptr, nullptr, database_), 0);
        // The dataset is opened on index "1". The Locate cases treat Client Code as the active key
        // of that index.
        clients_.reset(new TClientDataset(engine_.get(), database_, "yclient.qf;RES:YCLIENT", "1"));
        clients_->Open();
    }
    void TearDown() override
    {
        // The dataset holds a cursor opened through the engine, so it is released before the
        // engine. The folder is removed through the error_code overload, so a failed removal
        // cannot throw during teardown.
        clients_.reset();
        engine_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void MakeClients()
    {
        THostDataDir dir(folder_);
        MakeClientFile(dir);
    }

    std::string folder_;
    std::unique_ptr<TVirtEng, TFreeObject> engine_;
    TBaseDatabase* database_ = nullptr;
    std::unique_ptr<TClientDataset, TFreeObject> clients_;
};

}  // namespace

TEST_F(HostCursorDataset, LocateByTheActiveKeyAndByScan)
{
    struct TCase {
        std::string Field;
        std::string Value;
        TLocateOptions Options;
        std::string Found;  // empty: not found, the position stays on BAKER
    } cases[] = {
        {"Client Code", "DELTA", {}, "DELTA"},
        {"Client Code", "DELTB", {}, ""},
        {"Client Code", "EV", {loPartialKey}, "EVANS"},
        {"Client Last Name", "Clark", {}, "EVANS"},
        {"Client Last Name", "young", {loCaseInsensitive}, "BAKER"},
        {"Client Last Name", "cl", {loCaseInsensitive, loPartialKey}, "EVANS"},
        {"Client Last Name", "Nobody", {}, ""},
    };
    // Each case starts on the second record, BAKER, so a failed Locate shows up as a position that
    // has not moved. For example, "DELTB" misses and BAKER stays current. "EV" with loPartialKey
    // matches EVANS by prefix on the key. "Clark" on the last name is found by a scan.
    for (const TCase& c : cases) {
        clients_->First();
        clients_->Next();
        EXPECT_EQ(clients_->Locate(c.Field, Variant(c.Value), c.Options), !c.Found.empty()) << c.Value;
        EXPECT_EQ(clients_->Code(), c.Found.empty() ? "BAKER" : c.Found) << c.Value;
    }
}

TEST_F(HostCursorDataset, LookupReadsAnotherRecordWithoutMoving)
{
    clients_->First();
    // Lookup finds the record of the client named Brown and returns its code, DELTA, while the
    // cursor stays on the first record, ACME.
    EXPECT_EQ(Trim(clients_->Lookup("Client Last Name", Variant("Brown"), "Client Code").ToString()), "DELTA");
    EXPECT_EQ(clients_->Code(), "ACME");
}

TEST_F(HostCursorDataset, ExpressionAndRecordFiltersCombine)
{
    // The expression filter keeps only records whose Unassigned value sorts below '8'. Three of
    // the five clients pass it.
    clients_->SetFilter("[Unassigned] < '8'");
    clients_->SetFiltered(true);
    EXPECT_EQ(clients_->Codes(), (std::vector<std::string>{"ACME", "CARTER", "EVANS"}));
    // The record filter is added while Filtered stays true, and both filters apply together:
    // CARTER passes the expression but is dropped here. Switching Filtered off brings all five
    // records back.
    clients_->SetOnFilterRecord([](TDataSet* data, bool& accept) {
        accept = Trim(data->FieldByName("Client Code")->AsString()) != "CARTER";
    });
    EXPECT_EQ(clients_->Codes(), (std::vector<std::string>{"ACME", "EVANS"}));
    clients_->SetFiltered(false);
    EXPECT_EQ(clients_->Codes().size(), 5u);
}

TEST_F(HostCursorDataset, ARecordLockedByAnotherSessionRaisesTheLockStatusFirst)
{
    TBaseSession* mainSession = nullptr;
    TBaseSession* otherSession = nullptr;
    TBaseDatabase* otherDatabase = nullptr;
    ASSERT_EQ(engine_->GetCurrSession(mainSession), 0);
    ASSERT_EQ(engine_->StartSession("", otherSession, ""), 0);
    // The second database is opened while otherSession is current. That ties it and its dataset to
    // a session other than the fixture's.
    ASSERT_EQ(engine_->SetCurrSession(otherSession), 0);
    ASSERT_EQ(engine_->OpenDatabase(folder_.c_str(), nullptr, 0, 0, nullptr, 0, nullptr, nullptr, otherDatabase), 0);
    TClientDataset other(engine_.get(), otherDatabase, "yclient.qf;RES:YCLIENT", "1");
    other.Open();
    // This Edit on the first record, made from the other session, is what the main session's Edit
    // then runs into.
    other.Edit();
    ASSERT_EQ(engine_->SetCurrSession(mainSession), 0);
    clients_->First();
    try {
        clients_->Edit();
        FAIL() << "the locked record was edited";
    } catch (const ETDBEngineError& e) {
        // Only the first 17 characters are compared, the length of "Btrieve Status 84", so any
        // text after the status is not checked.
        EXPECT_EQ(e.Message().substr(0, 17), "Btrieve Status 84") << e.Message();
    }
    // The other dataset is cancelled and closed here, before TearDown frees the engine it was
    // opened through.
    other.Cancel();
    other.Close();
}
