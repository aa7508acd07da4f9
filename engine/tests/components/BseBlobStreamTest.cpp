// The blob stream of the cursor dataset on a fake table whose memo is kept in the record: reading in parts, the
// blob cache, writing, seeking and the errors of a stream made in the wrong state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "db/BinaryFields.h"
#include "engine/components/BseBDEDataset.h"
#include "engine/components/BseBlobStream.h"
#include "engine/core/BseEng.h"
#include "engine/tests/support/FakeKeyedTable.h"
#include "engine/tests/support/SessTestSupport.h"

namespace {

// MemoOffset is both the size given to Code in the field list and the byte where the memo text
// starts in the record. Of the 32 memo bytes, 31 can hold text, because one is kept for the
// terminating zero.
constexpr Word MemoOffset = 8;
constexpr Word MemoSize = 32;

// Code and Memo; the memo's text sits zero-terminated in the record.
class TMemoTable : public TFakeKeyedTable {
    DUN_CLASS(TMemoTable, TFakeKeyedTable)
public:
    explicit TMemoTable(TBoreaCollection* collection)
        : TFakeKeyedTable({{"Code", fldZSTRING, MemoOffset}, {"Memo", fldBLOB, MemoSize}}, {{"ByCode", {1}}},
                          collection)
    {
    }
    // The tests read these counters to tell engine calls from values served by the blob cache.
    // SetUp resets both after its own write.
    static inline Integer Opens = 0;
    static inline Integer Reads = 0;

    void OpenBlob(Byte* record, Word field, Integer openMode) override { ++Opens; }
    // The size is the text length up to the zero byte: for "0123456789" it is 10.
    void GetBlobSize(Byte* record, Word field, Cardinal& size) override { size = Cardinal(Text(record).size()); }
    // Copies from the zero-terminated text at offset. An offset past the end raises, and an offset
    // exactly at the end reads 0 bytes. For example, length 5 at offset 5 of a 10-character text
    // reads 5.
    void GetBlob(Byte* record, Word field, Cardinal offset, Cardinal length, void* dest, Cardinal& read) override
    {
        ++Reads;
        const std::string text = Text(record);
        if (offset > text.size()) RaiseEngineError(0x270E);
        read = std::min<Cardinal>(length, Cardinal(text.size()) - offset);
        std::memcpy(dest, text.data() + offset, read);
    }
    // A text longer than the memo holds is refused before anything is written.
    void PutBlob(Byte* record, Word field, Cardinal offset, Cardinal length, const void* source) override
    {
        // The bound is checked before the memcpy, so a 40-character text (40 > 31) raises with
        // nothing written. Each accepted write puts a zero right after its last byte, so the text
        // ends where the write ended.
        if (offset + length > MemoSize - 1) RaiseEngineErrorText(0x2702, "The text is longer than the field holds");
        std::memcpy(record + MemoOffset + offset, source, length);
        record[MemoOffset + offset + length] = 0;
    }
    void TruncateBlob(Byte* record, Word field, Cardinal length) override { record[MemoOffset + length] = 0; }
    void FreeBlob(Byte* record, Word field) override {}

    // strnlen is capped at 31 characters, so a memo without a terminator is not read past its
    // bytes.
    static std::string Text(const Byte* record)
    {
        const auto* text = reinterpret_cast<const char*>(record + MemoOffset);
        return std::string(text, strnlen(text, MemoSize - 1));
    }
};

class TMemoDatabase : public TTestDatabase {
    DUN_CLASS(TMemoDatabase, TTestDatabase)
public:
    using TTestDatabase::TTestDatabase;
    // Every open builds a fresh memo table holding one record, code "A" with an empty memo. The
    // table name and index arguments are ignored.
    TBaseTable* OpenTable(const std::string& name, const std::string&, Word, Integer, Integer) override
    {
        auto* table = CreateObject<TMemoTable>(Tables());
        table->Add({"A", ""});
        return table;
    }
};

class TMemoSession : public TTestSession {
    DUN_CLASS(TMemoSession, TTestSession)
public:
    using TTestSession::TTestSession;
    // Overriding database creation is how an engine built on TMemoSession ends up opening
    // TMemoTable.
    TBaseDatabase* CreateDatabase(const DBDesc& description, const std::string& name, Integer openMode,
                                  Integer shareMode, const TDatabaseOptions& options) override
    {
        return CreateObject<TMemoDatabase>(this, Databases(), &description, openMode, shareMode, name.c_str(),
                                           options);
    }
};

class TMemoDataset : public TbqBDEDataset {
    DUN_CLASS(TMemoDataset, TbqBDEDataset)
public:
    TMemoDataset(TVirtEng* engine, TBaseDatabase* database)
        : TbqBDEDataset(nullptr), engine_(engine), database_(database)
    {
    }
    TVirtEng* Engine() const override { return engine_; }
    TStream* CreateBlobStream(TField* field, TBlobStreamMode mode) override
    {
        // dynamic_cast gives null when the field is not a TBlobField, and that null is passed on
        // to the stream.
        return new TbqBlobStream(dynamic_cast<TBlobField*>(field), mode);
    }

protected:
    TBaseTable* CreateHandle() override
    {
        TBaseTable* cursor = nullptr;
        Check(engine_->OpenTable(database_, "memo", "", DefaultIndexId, 0, 0, cursor));
        return cursor;
    }

private:
    TVirtEng* engine_;
    TBaseDatabase* database_;
};

class BlobStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.reset(CreateObject<TVirtEng>(&MakeSession<TMemoSession>, nullptr, nullptr));
        ASSERT_EQ(engine->OpenDatabase("c:\\data", nullptr, 0, 0, nullptr, 0, nullptr, nullptr, database), 0);
        dataSet.reset(new TMemoDataset(engine.get(), database));
        dataSet->Open();
        memo = dynamic_cast<TBlobField*>(dataSet->FieldByName("Memo"));
        ASSERT_NE(memo, nullptr);
        WriteMemo("0123456789");
        TMemoTable::Opens = 0;
        TMemoTable::Reads = 0;
    }

    void WriteMemo(const std::string& text)
    {
        dataSet->Edit();
        // The stream is freed before Post. Clearing Modified afterwards lets the tests check
        // Modified against a known false start.
        std::unique_ptr<TStream, TFreeObject> stream(dataSet->CreateBlobStream(memo, bmWrite));
        stream->WriteBuffer(text.data(), Integer(text.size()));
        stream.reset();
        dataSet->Post();
        // The dataset framework does not yet clear a blob field's Modified after a post.
        memo->SetModified(false);
    }

    std::unique_ptr<TStream, TFreeObject> Stream(TBlobStreamMode mode)
    {
        return std::unique_ptr<TStream, TFreeObject>(dataSet->CreateBlobStream(memo, mode));
    }

    std::unique_ptr<TVirtEng, TFreeObject> engine;
    TBaseDatabase* database = nullptr;
    std::unique_ptr<TMemoDataset, TFreeObject> dataSet;
    TBlobField* memo = nullptr;
};

TEST_F(BlobStreamTest, AValueReadWholeIsServedFromTheCacheAfterwards)
{
    // Two 5-byte reads cost one open and two GetBlob calls. Once the whole value has been read,
    // GetBlobData returns it. A second stream then reads it with no further engine calls, and a
    // 20-byte request is clamped to the 10 bytes there are.
    auto stream = Stream(bmRead);
    char first[6] = {}, second[6] = {};
    EXPECT_EQ(stream->Read(first, 5), 5);
    EXPECT_EQ(stream->Read(second, 5), 5);
    EXPECT_EQ(std::string(first) + second, "0123456789");
    EXPECT_EQ(dataSet->GetBlobData(memo, dataSet->ActiveBuffer()), "0123456789");
    stream.reset();
    EXPECT_EQ(TMemoTable::Opens, 1);
    EXPECT_EQ(TMemoTable::Reads, 2);

    auto again = Stream(bmRead);
    char all[11] = {};
    EXPECT_EQ(again->Read(all, 20), 10);
    EXPECT_EQ(std::string(all), "0123456789");
    EXPECT_EQ(TMemoTable::Opens, 1) << "no engine call for a cached value";
    EXPECT_EQ(TMemoTable::Reads, 2);
}

TEST_F(BlobStreamTest, SeekingFromTheEndGivesTheSizeAndReadingPastItGivesNothing)
{
    auto stream = Stream(bmRead);
    // Seeking 0 from the end returns the size, 10. Seeking past the end to 20 is accepted, and
    // reading there returns 0.
    EXPECT_EQ(stream->Seek(0, soFromEnd), 10);
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1), 0);
    EXPECT_EQ(stream->Seek(20, soFromBeginning), 20);
    EXPECT_EQ(stream->Read(&byte, 1), 0);
}

TEST_F(BlobStreamTest, AWriteStreamStartsEmpty)
{
    dataSet->Edit();
    {
        auto stream = Stream(bmWrite);
        // A write stream starts at size 0 even though the memo holds 10 characters. "ab" therefore
        // replaces the value rather than overwriting its first two bytes, and the field reports
        // Modified before Post.
        EXPECT_EQ(stream->Size(), 0);
        stream->WriteBuffer("ab", 2);
    }
    EXPECT_TRUE(memo->Modified());
    dataSet->Post();
    EXPECT_EQ(memo->AsString(), "ab");
}

// A write the engine refuses leaves the field as it was, also when an earlier part of the text was written.
TEST_F(BlobStreamTest, ARefusedWriteLeavesTheStoredValue)
{
    dataSet->Edit();
    try {
        // 40 characters exceed the 31 the memo holds, so PutBlob raises. The field keeps
        // "0123456789" and is not marked Modified.
        memo->SetAsString(std::string(40, 'x'));
        ADD_FAILURE() << "the long text was taken";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("The text is longer than the field holds"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(memo->AsString(), "0123456789");
    EXPECT_FALSE(memo->Modified());
    {
        auto stream = Stream(bmWrite);
        stream->WriteBuffer("abc", 3);
        // The first 3 bytes are accepted, then 3 + 30 = 33 > 31 raises. After the stream is freed,
        // and again after Post, the field still reads the old value.
        EXPECT_THROW(stream->WriteBuffer(std::string(30, 'y').data(), 30), Exception);
    }
    EXPECT_EQ(memo->AsString(), "0123456789");
    dataSet->Post();
    EXPECT_EQ(memo->AsString(), "0123456789");
}

TEST_F(BlobStreamTest, StreamsInTheWrongStateRaise)
{
    // A write stream on a dataset in browse mode raises. So does a read-write stream on a
    // read-only field while editing. Both settings are restored afterwards.
    EXPECT_THROW(Stream(bmWrite), EDatabaseError) << "browse mode";
    memo->SetReadOnly(true);
    dataSet->Edit();
    EXPECT_THROW(Stream(bmReadWrite), EDatabaseError);
    dataSet->Cancel();
    memo->SetReadOnly(false);

    std::string message;
    // The stream is created inside OnFilterRecord, and the error is caught inside the handler so
    // filtering goes on. Turning Filtered on runs the handler, and the exact message is then
    // compared.
    dataSet->SetOnFilterRecord([&](TDataSet*, bool&) {
        try {
            Stream(bmRead);
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
    });
    dataSet->SetFiltered(true);
    EXPECT_EQ(message, "Cannot access field 'Memo' in a filter");
}

}  // namespace
