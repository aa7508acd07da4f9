/*
 * Checks the registry wrapper against the live registry under one test key, which is deleted
 * before and after each test so every run starts from nothing. The tests cover typed values and
 * their errors and read-only access. They also check how relative and absolute paths resolve
 * against the current key, listing and deleting key trees, and changing the root key. Joined sorts
 * the listed names, so the checks don't depend on the order the keys are listed in.
 */
#include "rtl/Registry.h"

#include <gtest/gtest.h>

#include "rtl/Strings.h"

#include "Outcomes.h"

namespace {

// The leading backslash makes the path absolute from the root key.
const char* const TestKey = "\\Software\\dunsys-test";

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { TRegistry().DeleteKey(TestKey); }
    void TearDown() override { TRegistry().DeleteKey(TestKey); }

    // A registry whose current key is the (new) test key.
    static void OpenTestKey(TRegistry& reg) { ASSERT_TRUE(reg.OpenKey(TestKey, true)); }
};

std::string Joined(const TStringList& list)
{
    TStringList sorted;
    // Assign takes a non-const pointer, hence the cast; only the copy is sorted, so the caller's
    // list is left as it was.
    sorted.Assign(const_cast<TStringList*>(&list));
    sorted.SetSorted(true);
    return sorted.CommaText();
}

}  // namespace

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypes)
{
    TRegistry reg;
    OpenTestKey(reg);
    reg.WriteString("Name", "Smith & Co");
    reg.WriteString("Empty", "");
    reg.WriteInteger("Count", -12);
    reg.WriteBool("Flag", true);

    TRegistry other;
    ASSERT_TRUE(other.OpenKey(TestKey, false));
    EXPECT_EQ(other.ReadString("Name"), "Smith & Co");
    EXPECT_EQ(other.ReadString("Empty"), "");
    EXPECT_EQ(other.ReadInteger("Count"), -12);
    EXPECT_TRUE(other.ReadBool("Flag"));
    EXPECT_EQ(other.GetDataType("Name"), rdString);
    EXPECT_EQ(other.GetDataType("Count"), rdInteger);
    EXPECT_EQ(other.GetDataType("Missing"), rdUnknown);
    EXPECT_TRUE(other.ValueExists("Empty"));
    EXPECT_FALSE(other.ValueExists("Missing"));
    EXPECT_TRUE(other.DeleteValue("Name"));
    EXPECT_FALSE(other.DeleteValue("Name"));
    EXPECT_FALSE(other.ValueExists("Name"));
}

TEST_F(RegistryTest, MissingAndMistypedValues)
{
    TRegistry reg;
    OpenTestKey(reg);
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    // A missing string reads as empty, while a missing integer raises.
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_EQ(ErrorOf<ERegistryException>([&] { reg.ReadInteger("Missing"); }), "Failed to get data for 'Missing'");
    // Types are not converted: the string "12" is read neither as an integer nor as a bool.
    EXPECT_EQ(ErrorOf<ERegistryException>([&] { reg.ReadInteger("Text"); }), "Invalid data type for 'Text'");
    EXPECT_EQ(ErrorOf<ERegistryException>([&] { reg.ReadBool("Text"); }), "Invalid data type for 'Text'");
    EXPECT_EQ(ErrorOf<ERegistryException>([&] { reg.ReadString("Number"); }), "Invalid data type for 'Number'");
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites)
{
    TRegistry(KEY_ALL_ACCESS).OpenKey(TestKey, true);
    TRegistry reg;
    // A new registry asks for full access; opening read-only switches to KEY_READ, so writes fail.
    EXPECT_EQ(reg.Access(), LongWord(KEY_ALL_ACCESS));
    ASSERT_TRUE(reg.OpenKeyReadOnly(TestKey));
    EXPECT_EQ(reg.Access(), LongWord(KEY_READ));
    EXPECT_EQ(ErrorOf<ERegistryException>([&] { reg.WriteString("X", "y"); }), "Failed to set data for 'X'");
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\dunsys-test\\Missing"));
}

TEST_F(RegistryTest, RelativeAndAbsolutePaths)
{
    TRegistry reg;
    // SetUp deleted the key, so opening without create fails and leaves no key open.
    EXPECT_FALSE(reg.OpenKey(TestKey, false));  // not created without canCreate
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    OpenTestKey(reg);
    // The current path is kept without its leading backslash.
    EXPECT_EQ(reg.CurrentPath(), "Software\\dunsys-test");
    // A relative path opens below the current key, creating both levels.
    ASSERT_TRUE(reg.OpenKey("A\\B", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\dunsys-test\\A\\B");
    EXPECT_FALSE(reg.OpenKey("Missing", false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\dunsys-test\\A\\B");  // a failed open keeps the current key
    // An absolute path opens from the root whatever key is current.
    ASSERT_TRUE(reg.OpenKey(TestKey, false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\dunsys-test");
    EXPECT_TRUE(reg.KeyExists("A\\B"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\dunsys-test\\A"));
    EXPECT_FALSE(reg.KeyExists("B"));
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_TRUE(reg.KeyExists("Software\\dunsys-test\\A"));  // relative to the root once no key is open
}

TEST_F(RegistryTest, ListsAndDeletesKeyTrees)
{
    TRegistry reg;
    OpenTestKey(reg);
    EXPECT_FALSE(reg.HasSubKeys());
    reg.WriteString("One", "1");
    reg.WriteInteger("Two", 2);
    ASSERT_TRUE(reg.OpenKey("\\Software\\dunsys-test\\Beta\\Deep\\Deeper", true));
    ASSERT_TRUE(reg.OpenKey("\\Software\\dunsys-test\\Alpha", true));
    ASSERT_TRUE(reg.OpenKey(TestKey, false));
    EXPECT_TRUE(reg.HasSubKeys());

    TStringList names;
    // The stale entry shows that listing replaces the list's content instead of adding to it.
    names.Add("stale");
    reg.GetKeyNames(&names);
    EXPECT_EQ(Joined(names), "Alpha,Beta");
    reg.GetValueNames(&names);
    EXPECT_EQ(Joined(names), "One,Two");

    // Beta goes together with the keys nested below it; deleting it again reports false.
    EXPECT_TRUE(reg.DeleteKey("Beta"));
    EXPECT_FALSE(reg.KeyExists("Beta"));
    EXPECT_TRUE(reg.KeyExists("Alpha"));
    EXPECT_FALSE(reg.DeleteKey("Beta"));
    reg.CloseKey();
    EXPECT_TRUE(reg.DeleteKey(TestKey));
    EXPECT_FALSE(reg.KeyExists(TestKey));
}

TEST_F(RegistryTest, RootKeyChangeClosesTheKey)
{
    TRegistry reg;
    OpenTestKey(reg);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_EQ(reg.RootKey(), HKEY_LOCAL_MACHINE);
    // The test key exists only under the root it was created in.
    EXPECT_FALSE(reg.KeyExists(TestKey));
}
