/*
 * Reads and writes one blob field of a TbqBDEDataset record buffer, which the constructor takes
 * from GetActiveRecBuf; without such a buffer the stream stays unopened, and Read, Write and
 * Truncate then do nothing. When reading, Open serves the value from the dataset's blob cache if
 * CacheBlobs is on and the buffer is the active one; otherwise it opens the engine blob. Any other
 * mode needs a writable field in dsEdit or dsInsert. Reads from the engine that follow each other
 * from the start collect the text until the whole value is in hand, then move it into the cache.
 * Writes and truncation go straight to the engine and empty the cached value. The destructor marks
 * the field modified, frees the engine blob unless the field is modified or cached, and announces
 * deFieldChange.
 */
#include "engine/components/BseBlobStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "classes/Component.h"
#include "db/DBConsts.h"
#include "engine/components/BseBDEDataset.h"
#include "engine/components/BseMainText.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseError.h"

namespace {
constexpr const char* SNoFieldAccess = "Cannot access field '%s' in a filter";
constexpr Integer blobReadOnly = 1;
constexpr Integer blobReadWrite = 0;
constexpr Word DBIERR_INVALIDBLOBOFFSET = 0x270E;
}  // namespace

TbqBlobStream::TbqBlobStream(TBlobField* field, TBlobStreamMode mode)
    : field_(field),
      dataSet_(dynamic_cast<TbqBDEDataset*>(field->DataSet())),
      mode_(mode),
      fieldNo_(Word(field->FieldNo()))
{
    if (!dataSet_) throw EInvalidCast("Invalid class typecast");
    // Without an active record buffer the constructor returns before Open, so opened_ stays false.
    if (!dataSet_->GetActiveRecBuf(record_)) return;
    Open();
}

void TbqBlobStream::Open()
{
    if (dataSet_->State() == dsFilter) DatabaseErrorFmt(SNoFieldAccess, {field_->DisplayName()});
    if (!field_->Modified()) {
        Integer openMode = blobReadOnly;
        if (mode_ == bmRead) {
            // The cache serves the read only for the active buffer, and only when the field is
            // null or the cache already holds its text; an empty cache entry for a non-null field
            // sends the read to the engine.
            cached_ = dataSet_->CacheBlobs() && record_ == dataSet_->ActiveBuffer() &&
                      (field_->IsNull() || !dataSet_->GetBlobData(field_, record_).empty());
        } else {
            // The cached value is emptied before the read-only and edit-state checks, so it is
            // gone even when they raise.
            dataSet_->SetBlobData(field_, record_, "");
            if (field_->ReadOnly()) DatabaseErrorFmt(dbconsts::SFieldReadOnly, {field_->DisplayName()});
            if (dataSet_->State() != dsEdit && dataSet_->State() != dsInsert) DatabaseError(dbconsts::SNotEditing);
            openMode = blobReadWrite;
        }
        if (!cached_) {
            // In browse mode the current record is reread into the active buffer before the engine
            // blob is opened on it.
            if (dataSet_->State() == dsBrowse) dataSet_->GetCurrentRecord(dataSet_->ActiveBuffer());
            CheckEngineResult(Engine(), Engine()->OpenBlob(dataSet_->Handle(), Record(), fieldNo_, openMode));
        }
    }
    opened_ = true;
    if (mode_ != bmWrite) return;
    // A write-mode stream saves the present value and then cuts the blob at position 0, so writing
    // starts from an empty value that PutBackStoredValue can restore.
    KeepStoredValue();
    Truncate();
}

void TbqBlobStream::KeepStoredValue()
{
    stored_.assign(size_t(BlobSize()), '\0');
    if (stored_.empty()) return;
    Cardinal read = 0;
    const Word result = Engine()->GetBlob(dataSet_->Handle(), Record(), fieldNo_, 0, Cardinal(stored_.size()),
                                          stored_.data(), read);
    if (result != 0 && result != DBIERR_ENDOFBLOB) RaiseEngineError(Engine(), result);
    stored_.resize(read);
}

// Undoes what this stream wrote: the field holds the value it had before the stream was opened.
void TbqBlobStream::PutBackStoredValue()
{
    Engine()->TruncateBlob(dataSet_->Handle(), Record(), fieldNo_, 0);
    if (!stored_.empty())
        Engine()->PutBlob(dataSet_->Handle(), Record(), fieldNo_, 0, Cardinal(stored_.size()), stored_.data());
    modified_ = false;
}

TbqBlobStream::~TbqBlobStream()
{
    if (!opened_) return;
    if (modified_) field_->SetModified(true);
    // Modified was set just above when this stream wrote, so the engine blob is freed only for
    // unchanged, uncached values.
    if (!field_->Modified() && !cached_) Engine()->FreeBlob(dataSet_->Handle(), Record(), fieldNo_);
    if (!modified_) return;
    try {
        dataSet_->DataEvent(deFieldChange, intptr_t(field_));
    } catch (...) {
        if (ApplicationHandleException) ApplicationHandleException(dataSet_);
    }
}

TVirtEng* TbqBlobStream::Engine() { return dataSet_->Engine(); }

Byte* TbqBlobStream::Record() const { return reinterpret_cast<Byte*>(record_); }

Integer TbqBlobStream::Read(void* buffer, Integer count)
{
    if (!opened_) return 0;
    return cached_ ? ReadFromCache(buffer, count) : ReadFromEngine(buffer, count);
}

Integer TbqBlobStream::ReadFromCache(void* buffer, Integer count)
{
    const std::string text = dataSet_->GetBlobData(field_, record_);
    // The count is capped at what lies beyond the position: with 10 cached bytes, position 8 and
    // count 5, two bytes are copied.
    const Integer result = std::min(count, Integer(text.size()) - position_);
    if (result <= 0) return result;
    std::memcpy(buffer, text.data() + position_, size_t(result));
    position_ += result;
    return result;
}

Integer TbqBlobStream::ReadFromEngine(void* buffer, Integer count)
{
    Cardinal read = 0;
    const Word result = Engine()->GetBlob(dataSet_->Handle(), Record(), fieldNo_, Cardinal(position_),
                                          Cardinal(count), buffer, read);
    if (result == DBIERR_INVALIDBLOBOFFSET) return 0;
    if (result != 0 && result != DBIERR_ENDOFBLOB) RaiseEngineError(Engine(), result);
    char* bytes = static_cast<char*>(buffer);
    // Transliteration happens in place before collecting, so the cache holds converted text.
    if (field_->Transliterate()) NativeToAnsiBuf(Engine(), bytes, Integer(read), bytes);
    if (CollectsForCache()) CollectForCache(bytes, Integer(read));
    position_ += Integer(read);
    return Integer(read);
}

bool TbqBlobStream::CollectsForCache() const
{
    // Collecting goes on only while reads follow each other from the start; once a Seek moves
    // position_ away from the collected length, no later read adds to it.
    return dataSet_->CacheBlobs() && record_ == dataSet_->ActiveBuffer() && mode_ == bmRead &&
           !field_->Modified() && position_ == Integer(cacheText_.size());
}

void TbqBlobStream::CollectForCache(const char* bytes, Integer count)
{
    cacheText_.append(bytes, size_t(count));
    // Once the collected length equals the blob size, the text moves into the cache, the engine
    // blob is freed and later reads come from the cache.
    if (Integer(cacheText_.size()) != BlobSize()) return;
    dataSet_->SetBlobData(field_, record_, cacheText_);
    cacheText_.clear();
    cached_ = true;
    Engine()->FreeBlob(dataSet_->Handle(), Record(), fieldNo_);
}

Integer TbqBlobStream::Write(const void* buffer, Integer count)
{
    if (!opened_) return 0;
    const void* bytes = buffer;
    std::vector<char> native;
    if (field_->Transliterate()) {
        native.resize(size_t(std::max(count, 0)));
        AnsiToNativeBuf(Engine(), static_cast<const char*>(buffer), count, native.data());
        bytes = native.data();
    }
    try {
        CheckEngineResult(Engine(), Engine()->PutBlob(dataSet_->Handle(), Record(), fieldNo_, Cardinal(position_),
                                                      Cardinal(count), bytes));
    } catch (...) {
        // A failed write in bmWrite mode restores the value saved at open, so the field is not
        // left half written.
        if (mode_ == bmWrite) PutBackStoredValue();
        throw;
    }
    position_ += count;
    modified_ = true;
    // Each write empties the cached value, so later streams do not read the old text from the
    // cache.
    dataSet_->SetBlobData(field_, record_, "");
    return count;
}

Int64 TbqBlobStream::Seek(Int64 offset, Word origin)
{
    switch (origin) {
    case soFromBeginning: position_ = Integer(offset); break;
    case soFromCurrent: position_ += Integer(offset); break;
    // soFromEnd counts from the blob size: offset -4 on a 10-byte blob gives position 6.
    case soFromEnd: position_ = Integer(offset) + BlobSize(); break;
    }
    return position_;
}

void TbqBlobStream::Truncate()
{
    if (!opened_) return;
    CheckEngineResult(Engine(), Engine()->TruncateBlob(dataSet_->Handle(), Record(), fieldNo_, Cardinal(position_)));
    modified_ = true;
    dataSet_->SetBlobData(field_, record_, "");
}

Integer TbqBlobStream::BlobSize()
{
    if (!opened_) return 0;
    if (cached_) return Integer(dataSet_->GetBlobData(field_, record_).size());
    Cardinal size = 0;
    CheckEngineResult(Engine(), Engine()->GetBlobSize(dataSet_->Handle(), Record(), fieldNo_, size));
    return Integer(size);
}
