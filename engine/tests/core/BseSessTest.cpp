// The abstract session: alias parameters, configuration records, database lists from records and the registry,
// name resolution, configuration lists and session information.
#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/BseCfg.h"
#include "engine/core/BseError.h"
#include "engine/tests/support/SessTestSupport.h"

namespace {

// Deleter for TSessionPtr: it ends a session by calling its Free method instead of using delete.
struct TFreeSession {
    void operator()(TBaseSession* session) const { session->Free(); }
};
using TSessionPtr = std::unique_ptr<TBaseSession, TFreeSession>;

// The session name "Test" is the one GetSesInfo is expected to report later, so the two must stay
// in step.
TSessionPtr NewSession()
{
    return TSessionPtr(CreateObject<TTestSession>(nullptr, "", "Test", nullptr));
}

// Returns the code of an EBoreaEngineError thrown by the action, or 0 when the action returns
// normally; exceptions of any other type pass through to the test.
Word CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EBoreaEngineError& error) {
        return error.Code();
    }
    return 0;
}

// Reads the database list one DBDesc row at a time until GetNextRecord throws EBoreaEOFError,
// which is the normal end of the loop rather than a failure, then closes the list through the
// session.
std::vector<std::string> ListNames(TBaseSession* session, std::vector<std::string>* physicalNames = nullptr)
{
    TBaseTable* list = session->OpenDatabaseList();
    std::vector<std::string> names;
    try {
        for (;;) {
            // The row is zeroed on each pass, so a field the list leaves unfilled reads as empty
            // text rather than as the previous row's value.
            DBDesc row{};
            list->GetNextRecord(0, reinterpret_cast<Byte*>(&row), nullptr);
            names.push_back(row.szName);
            if (physicalNames) physicalNames->push_back(row.szPhyName);
        }
    } catch (const EBoreaEOFError&) {
    }
    session->CloseList(list);
    return names;
}

TEST(AliasParams, PairsQuotesAndDroppedPairs)
{
    struct Case {
        const char* Text;
        std::vector<std::pair<std::string, std::string>> Expected;
    };
    // Pairs have the form NAME:"VALUE" and are separated by semicolons. Inside quotes, semicolons
    // and colons are kept. A value ends at its next quote, so in the third case only "open;USER:"
    // survives. A pair whose quote is never closed (B in the fourth case) or whose value is
    // unquoted (C:2 in the fifth) is dropped, while later pairs are still read. A space before the
    // opening quote stays in the value.
    const Case cases[] = {
        {"PATH:\"c:\\data\";USER NAME:\"anna\"", {{"PATH", "c:\\data"}, {"USER NAME", "anna"}}},
        {"PATH:\"a;b:c\"", {{"PATH", "a;b:c"}}},
        {"PATH:\"open;USER:\"x\"", {{"PATH", "open;USER:"}}},
        {"A:\"1\";B:\"2", {{"A", "1"}}},
        {"A:\"1;B\";C:2;D:\"4\"", {{"A", "1;B"}, {"D", "4"}}},
        {"PATH: \"x\"", {{"PATH", " x"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> actual;
        for (const TAliasParam& param : ParseAliasParams(c.Text)) actual.emplace_back(param.Name, param.Value);
        EXPECT_EQ(actual, c.Expected) << c.Text;
    }
}

TEST(ConfigRecords, AddAliasKeepsAnExistingRecordAndGetCopiesIt)
{
    TSessionPtr session = NewSession();
    // Adding an alias whose name already has a record leaves the first record in place, so PATH
    // still reads c:\one and USER NAME is still present.
    session->AddAlias(false, "A", "", "PATH:\"c:\\one\";USER NAME:\"u\"");
    session->AddAlias(false, "A", "", "PATH:\"c:\\two\"");
    Integer count = 0;
    FLDDesc descriptors[4] = {};
    Byte values[1025] = {};
    // GetConfigRecord writes one descriptor per pair and places each value in the buffer at that
    // descriptor's iOffset.
    session->GetConfigRecord("\\DATABASES\\A\\DB INFO", values, descriptors, count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(descriptors[0].szName, "PATH");
    EXPECT_STREQ(reinterpret_cast<char*>(values) + descriptors[0].iOffset, "c:\\one");
    EXPECT_STREQ(reinterpret_cast<char*>(values) + descriptors[1].iOffset, "u");
    // A missing record is reported differently by reading, which gives DBIERR_EOF, and by
    // modifying, which gives DBIERR_RECNOTFOUND.
    EXPECT_EQ(CodeOf([&] { session->GetConfigRecord("\\DATABASES\\B\\DB INFO", nullptr, nullptr, count); }),
              DBIERR_EOF);
    EXPECT_EQ(CodeOf([&] { session->ModifyConfigRecord("\\DATABASES\\B\\DB INFO", nullptr, nullptr, 0); }),
              DBIERR_RECNOTFOUND);
}

TEST(ConfigRecords, APathExistsWhenARecordsPathContainsIt)
{
    TSessionPtr session = NewSession();
    session->AddAlias(false, "SALES", "", "PATH:\"c:\\sales\"");
    EXPECT_EQ(CodeOf([&] { session->ConfigPathExists("\\DATABASES\\SALES\\DB INFO"); }), 0);
    // The test is on the text of the path, not on whole segments, so the partial name SAL matches
    // the SALES record.
    EXPECT_EQ(CodeOf([&] { session->ConfigPathExists("\\DATABASES\\SAL"); }), 0);
    EXPECT_EQ(CodeOf([&] { session->ConfigPathExists("\\DATABASES\\STOCK"); }), DBIERR_EOF);
}

TEST(ConfigRecords, ASessionAliasIsDeletedByItsName)
{
    TSessionPtr session = NewSession();
    session->AddAlias(false, "A", "", "PATH:\"c:\\a\"");
    // AB shares the prefix A, which shows that deletion compares the whole alias name.
    session->AddAlias(false, "AB", "", "PATH:\"c:\\ab\"");
    session->DeleteAlias("A");
    ASSERT_EQ(session->ConfigRecords()->Count(), 1);
    EXPECT_EQ(static_cast<TBaseCfgrecord*>(session->ConfigRecords()->At(0))->Path(), "\\DATABASES\\AB\\DB INFO");
    EXPECT_EQ(CodeOf([&] { session->DeleteAlias("A"); }), DBIERR_RECNOTFOUND);
}

TEST(ConfigRecords, DeleteMatchesThePathExactly)
{
    TSessionPtr session = NewSession();
    session->AddAlias(false, "A", "", "PATH:\"c:\\a\"");
    session->AddAlias(false, "AB", "", "PATH:\"c:\\ab\"");
    // Unlike ConfigPathExists, deleting needs the exact full path; a leading part of it matches
    // nothing and removes nothing.
    EXPECT_EQ(CodeOf([&] { session->DeleteConfigRecords("\\DATABASES\\A"); }), DBIERR_RECNOTFOUND);
    EXPECT_EQ(session->ConfigRecords()->Count(), 2);
    session->DeleteConfigRecords("\\DATABASES\\A\\DB INFO");
    ASSERT_EQ(session->ConfigRecords()->Count(), 1);
    EXPECT_EQ(static_cast<TBaseCfgrecord*>(session->ConfigRecords()->At(0))->Path(), "\\DATABASES\\AB\\DB INFO");
}

TEST(DatabaseList, RecordsFirstThenRegistryAliasesThenEnd)
{
    TTestAliases aliases;
    aliases.Add("REG1", {{"PhysicalName", "c:\\reg1"}, {"Description", "one"}});
    aliases.Add("REG2", {{"PhysicalName", "c:\\reg2\\"}});
    aliases.Add("REG3", {{"Description", "no path"}});
    TSessionPtr session = NewSession();
    session->AddAlias(false, "CFG1", "", "PATH:\"c:\\cfg1\"");
    session->AddAlias(false, "CFG2", "", "PhysicalName:\"c:\\cfg2\"");
    std::vector<std::string> physical;
    const std::vector<std::string> names = ListNames(session.get(), &physical);
    // Session configuration records come first, in the order they were added, and the registry
    // aliases follow. A record's path comes from either PATH or PhysicalName.
    EXPECT_EQ(names, (std::vector<std::string>{"CFG1", "CFG2", "REG1", "REG2", "REG3"}));
    // Physical names from records are kept as written. Registry names get a trailing backslash
    // unless they already end in one (REG2 keeps a single one). An alias without PhysicalName
    // gives an empty name.
    EXPECT_EQ(physical, (std::vector<std::string>{"c:\\cfg1", "c:\\cfg2", "c:\\reg1\\", "c:\\reg2\\", ""}));
}

TEST(DatabaseList, OpensReadOnlyAndExclusive)
{
    TSessionPtr session = NewSession();
    TBaseTable* list = session->OpenDatabaseList();
    // The database list can only be read, and nothing can share it.
    EXPECT_EQ(list->OpenMode(), OpenReadOnly);
    EXPECT_EQ(list->ShareMode(), ShareExclusive);
    session->CloseList(list);
}

TEST(DatabaseList, AnUnreadableAliasKeyDoesNotHideTheAliasesAfterIt)
{
    TTestAliases aliases;
    aliases.Add("GOOD1", {{"PhysicalName", "c:\\g1"}});
    // BAD2 stores PhysicalName as an integer, so its string cannot be read; the alias is skipped
    // and the listing goes on to GOOD3.
    aliases.AddInteger("BAD2", "PhysicalName", 7);
    aliases.Add("GOOD3", {{"PhysicalName", "c:\\g3"}});
    TSessionPtr session = NewSession();
    EXPECT_EQ(ListNames(session.get()), (std::vector<std::string>{"GOOD1", "GOOD3"}));
}

TEST(DatabaseDesc, PathsAliasesAndUnknownNames)
{
    TTestAliases aliases;
    aliases.Add("vavuz", {{"PhysicalName", "c:\\host"}, {"Description", "host data"}});
    TSessionPtr session = NewSession();
    DBDesc description{};
    // A name given as a directory path gets the placeholder name and text "PATH", a physical name
    // with a trailing backslash added, and the type STANDARD.
    session->GetDatabaseDescByName("C:\\DATA", description);
    EXPECT_STREQ(description.szName, "PATH");
    EXPECT_STREQ(description.szText, "PATH");
    EXPECT_STREQ(description.szPhyName, "C:\\DATA\\");
    EXPECT_STREQ(description.szDbType, "STANDARD");

    // The alias lookup ignores case: VAVUZ finds vavuz, and the description reports the stored
    // spelling and adds a trailing backslash to the path.
    session->GetDatabaseDescByName("VAVUZ", description);
    EXPECT_STREQ(description.szName, "vavuz");
    EXPECT_STREQ(description.szText, "host data");
    EXPECT_STREQ(description.szPhyName, "c:\\host\\");

    try {
        session->GetDatabaseDescByName("nosuch", description);
        FAIL();
    } catch (const EBoreaEngineError& error) {
        EXPECT_EQ(error.Code(), DBIERR_UNKNOWNDB);
        // The error text carries the unknown name as it was given.
        EXPECT_EQ(error.Text(), "nosuch");
    }
    // A failed lookup must leave no cursor open on the session.
    EXPECT_EQ(session->ListCursors()->Count(), 0);
}

TEST(RegistryAliases, AddWritesTheValuesDeleteRemovesTheKeyAFailedWriteIsReported)
{
    TTestAliases aliases;
    TSessionPtr session = NewSession();
    session->AddRegistryAlias("NEWALIAS", "PhysicalName:\"c:\\new\";Description:\"d\"");
    TRightsRegistry registry;
    // The aliases written are read back under HKEY_LOCAL_MACHINE.
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKeyReadOnly(TTestAliases::Key("NEWALIAS")));
    EXPECT_EQ(registry.ReadString("PhysicalName"), "c:\\new");
    EXPECT_EQ(registry.ReadString("Description"), "d");
    registry.CloseKey();
    session->DeleteRegistryAlias("NEWALIAS");
    EXPECT_FALSE(registry.KeyExists(TTestAliases::Key("NEWALIAS")));

    // Registry key names are limited to 255 characters, so a 300-character alias cannot be written
    // and is reported as DBIERR_WRITEERR.
    const std::string tooLong(300, 'x');
    EXPECT_EQ(CodeOf([&] { session->AddRegistryAlias(tooLong, "PhysicalName:\"c:\\x\""); }), DBIERR_WRITEERR);
}

TEST(SessionInfo, CountsDatabasesAndCursors)
{
    TSessionPtr session = NewSession();
    const TDatabaseOptions none;
    TBaseDatabase* first = session->OpenDatabase("c:\\one", nullptr, 0, 0, nullptr, none);
    TBaseDatabase* second = session->OpenDatabase("c:\\two", nullptr, 0, 0, nullptr, none);
    first->OpenTable("a", "", DefaultIndexId, 0, 0);
    second->OpenTable("b", "", DefaultIndexId, 0, 0);
    second->OpenTable("c", "", DefaultIndexId, 0, 0);
    SESInfo information{};
    session->LockWait = 5;
    session->GetSesInfo(information);
    // iDatabases counts open databases, and iCursors counts tables across all of them: 1 in the
    // first and 2 in the second, giving 3.
    EXPECT_EQ(information.iDatabases, 2);
    EXPECT_EQ(information.iCursors, 3);
    EXPECT_EQ(information.iLockWait, 5);
    EXPECT_STREQ(information.szName, "Test");
}

TEST(SessionTranslation, CopiesWhenTheFlagIsSetTranslatesOtherwise)
{
    TSessionPtr session = NewSession();
    const char oem[] = "\x81\x84";  // u and a with diaeresis in the OEM set
    char ansi[3] = {};
    // loss starts as true, so the check that it is false proves the copying path clears it.
    bool loss = true;
    session->IgnoreOemAnsi = true;
    session->NativeToAnsi(ansi, loss, 2, oem);
    EXPECT_EQ(std::string(ansi, 2), std::string(oem, 2));
    EXPECT_FALSE(loss);
    session->IgnoreOemAnsi = false;
    // With the flag cleared, the same bytes go through OEM-to-ANSI translation, and the result is
    // expected to differ from the input.
    session->NativeToAnsi(ansi, loss, 2, oem);
    EXPECT_EQ(std::string(ansi, 2), "\xFC\xE4");
}

}  // namespace
