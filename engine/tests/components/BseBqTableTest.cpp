// The table component on fake engine tables: the read-only fallback and the password retry of an open, and the
// failures of a key search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classes/ClassRegistry.h"
#include "classes/DataModule.h"
#include "classes/FormResource.h"
#include "db/StringField.h"
#include "engine/components/BseBqTable.h"
#include "engine/components/BseDatabase.h"
#include "engine/components/BseSession.h"
#include "engine/core/BseEng.h"
#include "engine/tests/support/FakeKeyedTable.h"
#include "engine/tests/support/SessTestSupport.h"

namespace {

// The error the fake database raises when a read/write open hits a read-only file.
// AReadOnlyFileOpensReadOnly expects the component to answer it by opening again with mode 1.
constexpr Word DBIERR_TABLEREADONLY = 0x2A0B;
// The field type the fake descriptors give to Address when WithAddress is set, so that the
// component builds child definitions from the fields that follow it.
constexpr Word fldADT = 20;

// What the fake tables answer.
struct TFaults {
    bool ReadOnlyFile = false;         // a read/write open answers "table read-only"
    Integer PasswordsWanted = 0;       // opens answering "not sufficient table rights"
    bool KeySearchFails = false;       // a key search fails with an error other than "not found"
    bool WithAddress = false;          // the table describes an ADT of one member after its code
    // Every open mode the fake database was asked for, in call order, so a test can see whether
    // the component retried and with which mode.
    std::vector<Integer> OpenModes;
};
// Shared by the fakes and the tests; SetUp replaces it with a fresh TFaults before each test, so
// no setting carries over to the next test.
TFaults faults;

// Fake keyed table with one 8-character Code field and one index ByCode on field 1, holding A, B
// and C. It reports back the open mode the database passed to it.
class TCodeTable : public TFakeKeyedTable {
    DUN_CLASS(TCodeTable, TFakeKeyedTable)
public:
    TCodeTable(Integer openMode, TBoreaCollection* collection)
        : TFakeKeyedTable({{"Code", fldZSTRING, 8}}, {{"ByCode", {1}}}, collection), openMode_(openMode)
    {
        // FindKeyRaisesFailuresOtherThanAMissingKey relies on B being present and X being absent.
        for (const char* code : {"A", "B", "C"}) Add({code});
    }
    void GetCursorProps(CURProps& properties) override
    {
        TFakeKeyedTable::GetCursorProps(properties);
        // Passing the requested mode through is what lets CanModify reflect a read-only retry.
        properties.eOpenMode = openMode_;
        properties.iIndexes = 1;
        // The count of 3 must agree with GetFieldDescs, which fills descriptors 1 and 2 only in
        // the same case.
        if (faults.WithAddress) properties.iFields = 3;
    }
    void GetFieldDescs(FLDDesc* descriptors) override
    {
        TFakeKeyedTable::GetFieldDescs(descriptors);
        if (!faults.WithAddress) return;
        // Both extra slots start as copies of Code, so they keep its size and layout, and only
        // names and the Address type are changed.
        descriptors[1] = descriptors[2] = descriptors[0];
        std::strcpy(descriptors[1].szName, "Address");
        descriptors[1].iFldType = fldADT;
        // One member: Street, the descriptor right after it, as
        // DefinitionsReadFromTheEngineAreNotStored expects from ChildDefs.
        descriptors[1].iUnits1 = 1;
        std::strcpy(descriptors[2].szName, "Street");
    }
    void GetRecordForKey(bool keyItself, Word fieldCount, Byte* record, const Byte* key, Word length) override
    {
        // This is an error other than "not found", so FindKey has to raise it instead of returning
        // false.
        if (faults.KeySearchFails) RaiseEngineError(DBIERR_INVALIDHNDL);
        SetToKey(keySEARCHEQ, keyItself, fieldCount, length, key);
        // The record is copied only when the caller passes a buffer; a null record just positions
        // the cursor.
        if (record) GetRecord(dbiNOLOCK, record, nullptr);
    }

private:
    Integer openMode_;
};

class TCodeDatabase : public TTestDatabase {
    DUN_CLASS(TCodeDatabase, TTestDatabase)
public:
    using TTestDatabase::TTestDatabase;
    // Every call is recorded before any fault is raised, so failed attempts show up in OpenModes
    // too. The rights fault is checked before the read-only one.
    TBaseTable* OpenTable(const std::string&, const std::string&, Word, Integer openMode, Integer) override
    {
        faults.OpenModes.push_back(openMode);
        if (faults.PasswordsWanted > 0) {
            // Each refused open uses up one unit. With PasswordsWanted = 1, only the first attempt
            // fails and the retry made after OnPassword succeeds.
            --faults.PasswordsWanted;
            RaiseEngineError(DBIERR_NOTSUFFTABLERIGHTS);
        }
        // Only mode 0 is refused, so the component's retry with mode 1 succeeds, giving OpenModes
        // {0, 1}.
        if (faults.ReadOnlyFile && openMode == 0) RaiseEngineError(DBIERR_TABLEREADONLY);
        return CreateObject<TCodeTable>(openMode, Tables());
    }
};

// The engine session the components get through GetEngineClass. Its only change is to create
// TCodeDatabase, so every open reaches the fault switches.
class TCodeSession : public TTestSession {
    DUN_CLASS(TCodeSession, TTestSession)
public:
    using TTestSession::TTestSession;
    TBaseDatabase* CreateDatabase(const DBDesc& description, const std::string& name, Integer openMode,
                                  Integer shareMode, const TDatabaseOptions& options) override
    {
        return CreateObject<TCodeDatabase>(this, Databases(), &description, openMode, shareMode, name.c_str(),
                                           options);
    }
};

// The driver classes of these tests: one engine object, one list and one default session.
struct TTableWorld {
    TVirtEng* Engine = nullptr;
    TbqSessionlist* List = nullptr;
    TbqSession* Default = nullptr;
};
// Read by every override below. TearDown resets it so that no test sees pointers from the test
// before it.
TTableWorld tableWorld;

class TtTableSessionList : public TbqSessionlist {
    DUN_CLASS(TtTableSessionList, TbqSessionlist)
public:
    TVirtEng* EngineObject() override { return tableWorld.Engine; }
    TbqSession* DefaultSession() override { return tableWorld.Default; }
    TClass SessionClass() override;
    // The list lock hooks do nothing here.
    void CreateListLock() override {}
    void DeleteListLock() override {}
};

class TtTableDatabase : public TbqDatabase {
    DUN_CLASS(TtTableDatabase, TbqDatabase)
public:
    explicit TtTableDatabase(TComponent* owner) : TbqDatabase(owner) {}
    // Answers false for the login prompt default.
    bool LoginPromptDefault() override { return false; }
    TVirtEng* Engine() override { return tableWorld.Engine; }
    void SetSessionList() override { BindSessionList(tableWorld.List); }
    TbqSession* DefaultSession() override { return tableWorld.Default; }
};

class TtTable : public TbqTable {
    DUN_CLASS(TtTable, TbqTable)
public:
    // SetSessionList is called in the constructor body, where this class's override already
    // applies, so the table is bound to tableWorld.List before SetDatabaseName and SetTableName
    // run.
    explicit TtTable(TComponent* owner) : TbqTable(owner) { SetSessionList(); }
    TVirtEng* Engine() const override { return tableWorld.Engine; }
    void SetSessionList() override { BindSessionList(tableWorld.List); }
    TbqSession* DefaultSession() override { return tableWorld.Default; }
    TClass GetBatchMoveClass() override { return nullptr; }
};

class TtTableSession : public TbqSession {
    DUN_CLASS(TtTableSession, TbqSession)
public:
    explicit TtTableSession(TComponent* owner) : TbqSession(owner) {}
    TVirtEng* Engine() override { return tableWorld.Engine; }
    void SetEngineObject(TVirtEng* engine) override { tableWorld.Engine = engine; }
    void CriticalSectionStart() override {}
    void CriticalSectionEnd() override {}
    void SetSessionList() override { BindSessionList(tableWorld.List); }
    // This factory is where the fakes enter: the session makes TCodeSession, which makes
    // TCodeDatabase, whose OpenTable returns TCodeTable.
    TSessionClass GetEngineClass() override { return &MakeSession<TCodeSession>; }
    TbqSession* DefaultSession() override { return tableWorld.Default; }
    TClass GetDatabaseClass() override { return TtTableDatabase::StaticClass(); }
    TClass GetTableClass() override { return TtTable::StaticClass(); }
};

// Defined out of line because TtTableSession is declared after the list class.
TClass TtTableSessionList::SessionClass() { return TtTableSession::StaticClass(); }

class TableComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is created before the default session and the table, because their
        // SetSessionList overrides bind to tableWorld.List.
        faults = TFaults{};
        aliases.Add("CODES", {{"PhysicalName", "c:\\codes"}});
        tableWorld.List = CreateObject<TtTableSessionList>();
        tableWorld.Default = CreateObject<TtTableSession>(nullptr);
        tableWorld.Default->SetSessionName("Default");
        table = new TtTable(nullptr);
        table->SetDatabaseName("codes");
        table->SetTableName("codes.dat");
    }
    void TearDown() override
    {
        // The table is freed before the list it is bound to, and then the world is cleared.
        table->Free();
        tableWorld.List->Free();
        tableWorld = TTableWorld{};
    }

    TTestAliases aliases;
    TtTable* table = nullptr;
};

TEST_F(TableComponentTest, AReadOnlyFileOpensReadOnly)
{
    faults.ReadOnlyFile = true;
    table->Open();
    // The first attempt asks for mode 0 and is refused; the retry asks for mode 1, and the opened
    // table reports that mode, so CanModify is false.
    EXPECT_EQ(faults.OpenModes, (std::vector<Integer>{0, 1}));
    EXPECT_FALSE(table->CanModify());
}

TEST_F(TableComponentTest, AGrantedPasswordRetriesTheOpenAndARefusedOneRaises)
{
    Integer asked = 0;
    // Setting continueFlag to true asks the component to try the open again; asked counts how many
    // times the handler was called.
    tableWorld.Default->OnPassword = [&](TObject*, bool& continueFlag) {
        ++asked;
        continueFlag = true;
    };
    faults.PasswordsWanted = 1;
    table->Open();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(table->Active());
    table->Close();

    // This handler leaves continueFlag false, so the component gives up and the "not sufficient
    // table rights" error propagates.
    tableWorld.Default->OnPassword = [&](TObject*, bool& continueFlag) { continueFlag = false; };
    faults.PasswordsWanted = 1;
    EXPECT_THROW(table->Open(), ETDBEngineError);
    EXPECT_FALSE(table->Active());
}

TEST_F(TableComponentTest, FindKeyRaisesFailuresOtherThanAMissingKey)
{
    table->Open();
    EXPECT_TRUE(table->FindKey({"B"}));
    EXPECT_FALSE(table->FindKey({"X"}));
    // The search for X failed without moving the cursor, which is still on B.
    EXPECT_EQ(table->FieldByName("Code")->AsString(), "B");
    faults.KeySearchFails = true;
    EXPECT_THROW(table->FindKey({"C"}), ETDBEngineError);
}

// Written must reproduce this text exactly, so its indentation, property order and line breaks are
// part of the test.
const char* const StoredDefsModule =
    "object Module: TDataModule\n"
    "  OldCreateOrder = False\n"
    "  object Codes: TtTable\n"
    "    Constraints = <\n"
    "      item\n"
    "        CustomConstraint = 'Code IS NOT NULL'\n"
    "        ErrorMessage = 'A code is needed'\n"
    "      end>\n"
    "    FieldDefs = <\n"
    "      item\n"
    "        Name = 'Code'\n"
    "        DataType = ftString\n"
    "        Size = 8\n"
    "      end>\n"
    "    IndexDefs = <\n"
    "      item\n"
    "        Name = 'ByCode'\n"
    "        Fields = 'Code'\n"
    "        Options = [ixPrimary]\n"
    "      end>\n"
    "    StoreDefs = True\n"
    "  end\n"
    "end\n";

// Carriage returns are stripped, so the result can be compared with text that uses only "\n".
std::string Written(TComponent* root)
{
    std::string text = WriteComponentText(root);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

TEST_F(TableComponentTest, StoredDefinitionsAndConstraintsReadFromAFormAndWriteBack)
{
    // Registering the class lets the form reader create a TtTable from the class name in the text.
    RegisterClass(TtTable::StaticClass());
    TDataModule* module = CreateObject<TDataModule>(nullptr);
    ReadComponentText(module, StoredDefsModule);
    auto* codes = dynamic_cast<TtTable*>(module->FindComponent("Codes"));
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->FieldDefs()->Find("Code")->Size, 8);
    EXPECT_EQ(codes->IndexDefs()->Find("ByCode")->Fields, "Code");
    EXPECT_EQ(codes->Constraints()->Items(0)->ErrorMessage(), "A code is needed");
    EXPECT_EQ(Written(module), StoredDefsModule);

    // Definitions are written only with StoreDefs; constraints whenever there are any.
    codes->SetStoreDefs(false);
    std::string text = Written(module);
    EXPECT_EQ(text.find("Defs ="), std::string::npos) << text;
    EXPECT_NE(text.find("Constraints ="), std::string::npos) << text;
    codes->Constraints()->Clear();
    EXPECT_EQ(Written(module).find("Constraints ="), std::string::npos);

    // A change of the definitions stores them; the index definitions are copied in.
    codes->FieldDefs()->Add("Name", ftString, 20);
    // Changing the field definitions turns StoreDefs back on, even though it was switched off
    // above.
    EXPECT_TRUE(codes->StoreDefs());
    TIndexDefs other(codes);
    other.Add("ByName", "Name", {});
    codes->SetIndexDefs(&other);
    // SetIndexDefs replaces ByCode rather than adding to it, and copies each item, so the table's
    // item is a different object from other's.
    ASSERT_EQ(codes->IndexDefs()->Count(), 1);
    EXPECT_EQ(codes->IndexDefs()->Items(0)->Name, "ByName");
    EXPECT_NE(codes->IndexDefs()->Items(0), other.Items(0));
    module->Free();
}

// The engine answers the constraint callback with "not applicable": only a table that cannot modify opens with
// constraints.
TEST_F(TableComponentTest, AModifiableTableWithConstraintsDoesNotOpen)
{
    // Only a table that is not read-only and has a record or field constraint fails. Read-only
    // tables and tables without constraints open.
    enum TConstraint { None, Record, Field };
    struct TCase {
        TConstraint Constraint;
        bool ReadOnly;
        bool Opens;
    } cases[] = {{None, false, true}, {Record, false, false}, {Field, false, false}, {Record, true, true},
                 {Field, true, true}};
    // Each case uses its own table, freed at the end of the loop, so a failed open cannot affect
    // the next case.
    for (const TCase& c : cases) {
        TtTable* codes = new TtTable(nullptr);
        codes->SetDatabaseName("codes");
        codes->SetTableName("codes.dat");
        codes->SetReadOnly(c.ReadOnly);
        if (c.Constraint == Record) codes->Constraints()->Add()->SetCustomConstraint("Code IS NOT NULL");
        if (c.Constraint == Field) {
            // A persistent field with a custom constraint counts the same as a record constraint.
            auto* code = CreateObject<TStringField>(codes);
            code->SetFieldName("Code");
            code->SetSize(8);
            code->SetCustomConstraint("Code <> 'X'");
            code->SetDataSet(codes);
        }
        try {
            codes->Open();
            EXPECT_TRUE(c.Opens) << c.Constraint << c.ReadOnly;
        } catch (const ETDBEngineError& e) {
            EXPECT_FALSE(c.Opens) << c.Constraint << c.ReadOnly;
            EXPECT_EQ(e.Errors(0).ErrorCode, DBIERR_NA);
            // A failed open also releases the database the table had acquired.
            EXPECT_EQ(codes->Database(), nullptr) << "the database is released";
        }
        EXPECT_EQ(codes->Active(), c.Opens);
        codes->Free();
    }
}

TEST_F(TableComponentTest, DefinitionsReadFromTheEngineAreNotStored)
{
    faults.WithAddress = true;
    table->Open();
    TFieldDef* address = table->FieldDefs()->Find("Address");
    // The child definition comes from the descriptor after Address, because iUnits1 is 1.
    ASSERT_EQ(address->ChildDefs()->Count(), 1);
    EXPECT_EQ(address->ChildDefs()->Items(0)->Name, "Street");
    // Definitions filled in from the engine during Open leave StoreDefs false; only a later change
    // to them turns it on.
    EXPECT_FALSE(table->StoreDefs());
    table->FieldDefs()->Add("Extra", ftInteger);
    EXPECT_TRUE(table->StoreDefs());
}

}  // namespace
