/*
 * Implements a dataset over an engine cursor handle. OpenCursor creates the handle; InternalOpen
 * reads its properties, lays out record buffers, binds fields and attaches filters; CloseCursor
 * releases the lock and the handle. Each record buffer holds the engine record, calculated fields,
 * one cached blob-string pointer per blob field, a TRecInfo and the bookmark, at offsets set by
 * InitBufferPointers. Reads, moves and posts call Engine(), and Check turns their failures into
 * exceptions. Block reading fills a separate buffer with several records per engine call, and
 * cached updates are refused.
 */
#include "engine/components/BseBDEDataset.h"

#include <algorithm>
#include <cstring>

#include "db/DBConsts.h"
#include "db/ObjectFields.h"
#include "engine/components/BseMainStartup.h"
#include "engine/components/BseMainText.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseTable.h"

namespace {

// Update status given to a newly initialised record buffer.
constexpr Byte UpdateStatusInserted = 2;

// The dataset components' start-up and shut-down.
struct TDatasetUnitStartup {
    TDatasetUnitStartup() { ChainComStartup(); }
    ~TDatasetUnitStartup() { EndComStartup(); }
};

// A file-scope object, so ChainComStartup runs during static initialisation and EndComStartup runs
// during static destruction.
const TDatasetUnitStartup unitStartup;

}  // namespace

TbqBDEDataset::TbqBDEDataset(TComponent* owner) : TDataSet(owner) {}

// Detaching the update object drops its free notification and clears its dataset link if that link
// points here.
TbqBDEDataset::~TbqBDEDataset() { SetUpdateObject(nullptr); }

void TbqBDEDataset::Publish(TPublisher<TbqBDEDataset>& p)
{
    p.Property("CachedUpdates", &TbqBDEDataset::CachedUpdates, &TbqBDEDataset::SetCachedUpdates).Default(false);
    p.Property("ObjectView", &TDataSet::ObjectView, &TDataSet::SetObjectView).Default(false);
}

// --- Opening and closing -------------------------------------------------------------------------------------------

void TbqBDEDataset::OpenCursor(bool infoQuery)
{
    // The handle exists before the base open, because InternalOpen reads the cursor properties
    // through it.
    handle_ = CreateHandle();
    if (!handle_) throw ENoResultSet("Error creating cursor handle");
    TDataSet::OpenCursor(infoQuery);
}

void TbqBDEDataset::CloseCursor()
{
    // The base close, which runs InternalClose, happens while the handle is still valid. The
    // handle is released afterwards.
    TDataSet::CloseCursor();
    if (!handle_) return;
    DestroyHandle();
    handle_ = nullptr;
}

void TbqBDEDataset::DestroyHandle()
{
    Engine()->RelRecordLock(handle_, false);
    Engine()->CloseCursor(handle_);
}

void TbqBDEDataset::InternalOpen()
{
    CURProps props{};
    Check(Engine()->GetCursorProps(handle_, props));
    recordSize_ = props.iRecBufSize;
    SetBookmarkSize(props.iBookMarkSize);
    // The dataset is modifiable only when the open mode is 0 and the cursor is not a temporary
    // table.
    canModify_ = props.eOpenMode == 0 && props.bTempTable == 0;
    // The engine refuses the constraint callback, so a modifiable dataset with constraints does not open.
    constraintLayer_ = HasConstraints() && GetCanModify();
    if (constraintLayer_) Check(Engine()->RegisterConstraintCallBack());
    // SetRecNo and IsSequenced act only when this is 1.
    recNoStatus_ = props.iSeqNums;
    FieldDefs()->SetUpdated(false);
    FieldDefs()->Update();
    GetIndexInfo();
    if (DefaultFields()) CreateFields();
    BindFields(true);
    if (ObjectView()) GetObjectTypeNames(Fields());
    // Uses the record size just read, so no second property query is needed.
    InitBufferPointers(false);
    AllocKeyBuffers();
    Engine()->SetToBegin(handle_);
    PrepareCursor();
    if (!Filter().empty()) exprFilter_ = CreateExprFilter(Filter(), FilterOptions(), 0);
    if (OnFilterRecord()) funcFilter_ = CreateFuncFilter(1);
    if (Filtered()) ActivateFilters();
}

void TbqBDEDataset::InternalClose()
{
    // The filters are dropped before key buffers and fields are freed.
    exprFilter_ = nullptr;
    funcFilter_ = nullptr;
    FreeKeyBuffers();
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    ClearIndexInfo();
    canModify_ = false;
    constraintLayer_ = false;
}

// --- Record buffers ------------------------------------------------------------------------------------------------

void TbqBDEDataset::InitBufferPointers(bool readProps)
{
    if (readProps) {
        CURProps props{};
        Check(Engine()->GetCursorProps(handle_, props));
        recordSize_ = props.iRecBufSize;
        SetBookmarkSize(props.iBookMarkSize);
    }
    // Worked example of the layout: record 100, calculated fields 20, two blob fields with 8-byte
    // pointers, bookmark 4. The blob cache sits at 120, the TRecInfo at 136, the bookmark at 136 +
    // sizeof(TRecInfo), and the total is 140 + sizeof(TRecInfo).
    blobCacheOfs_ = recordSize_ + CalcFieldsSize();
    recInfoOfs_ = blobCacheOfs_ + Integer(sizeof(std::string*)) * BlobFieldCount();
    bookmarkOfs_ = recInfoOfs_ + Integer(sizeof(TRecInfo));
    recBufSize_ = bookmarkOfs_ + BookmarkSize();
}

void TbqBDEDataset::RebuildBuffers()
{
    try {
        // Shrinking the list to zero first frees every old buffer with the old blob offsets,
        // before InitBufferPointers changes them. On failure the dataset goes inactive and its
        // cursor is closed before rethrowing.
        SetBufListSize(0);
        InitBufferPointers(true);
        SetBufListSize(BufferCount() + 1);
    } catch (...) {
        SetState(dsInactive);
        CloseCursor();
        throw;
    }
}

TRecordBuffer TbqBDEDataset::AllocRecordBuffer()
{
    // Zero-filled, so the blob pointer slots start null and FreeRecordBuffer's deletes do nothing
    // on them.
    return new char[recBufSize_]();
}

void TbqBDEDataset::FreeRecordBuffer(TRecordBuffer& buffer)
{
    if (!buffer) return;
    // Deletes the string each blob slot points to. Null slots are skipped by delete itself.
    for (Integer i = 0; i < BlobFieldCount(); ++i)
        delete reinterpret_cast<std::string**>(buffer + blobCacheOfs_)[i];
    delete[] buffer;
    buffer = nullptr;
}

TbqBDEDataset::TRecInfo* TbqBDEDataset::RecInfo(TRecordBuffer buffer) const
{
    return reinterpret_cast<TRecInfo*>(buffer + recInfoOfs_);
}

void TbqBDEDataset::InternalInitRecord(TRecordBuffer buffer)
{
    Engine()->InitRecord(handle_, reinterpret_cast<Byte*>(buffer));
}

void TbqBDEDataset::InitRecord(TRecordBuffer buffer)
{
    TDataSet::InitRecord(buffer);
    ClearBlobCache(buffer);
    // A new record has no record number, inserted status and the inserted bookmark flag.
    TRecInfo* info = RecInfo(buffer);
    info->RecordNumber = -1;
    info->UpdateStatus = UpdateStatusInserted;
    info->BookmarkFlag = bfInserted;
}

void TbqBDEDataset::ClearCalcFields(TRecordBuffer buffer)
{
    // The calculated fields sit directly after the recordSize_ record bytes.
    std::memset(buffer + recordSize_, 0, CalcFieldsSize());
}

TGetResult TbqBDEDataset::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    Byte* record = reinterpret_cast<Byte*>(buffer);
    Word result = 0;
    switch (mode) {
    case gmCurrent: result = Engine()->GetRecord(handle_, dbiNOLOCK, record, &recProps_); break;
    case gmNext: result = Engine()->GetNextRecord(handle_, dbiNOLOCK, record, &recProps_); break;
    case gmPrior: result = Engine()->GetPriorRecord(handle_, dbiNOLOCK, record, &recProps_); break;
    }
    // Beginning and end of the cursor are returned without raising. Other failures raise only when
    // doCheck is set, and otherwise give grError.
    if (result == DBIERR_BOF) return grBOF;
    if (result == DBIERR_EOF) return grEOF;
    if (result != 0) {
        if (doCheck) Check(result);
        return grError;
    }
    TRecInfo* info = RecInfo(buffer);
    info->RecordNumber = -1;
    // The update status comes from the record properties filled by the read.
    info->UpdateStatus = Byte(recProps_.iRecStatus);
    info->BookmarkFlag = bfCurrent;
    ClearBlobCache(buffer);
    GetCalcFields(buffer);
    Check(Engine()->GetBookMark(handle_, buffer + bookmarkOfs_));
    return grOK;
}

bool TbqBDEDataset::GetCurrentRecord(TRecordBuffer buffer)
{
    // Only a current, browsed record is reread, and the engine cursor is moved to the active
    // record first.
    if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
    UpdateCursorPos();
    return Engine()->GetRecord(handle_, dbiNOLOCK, reinterpret_cast<Byte*>(buffer), nullptr) == 0;
}

Integer TbqBDEDataset::GetRecordCount()
{
    CheckActive();
    Integer count = 0;
    // Tries the exact count first, then the engine's count, and gives -1 when both fail.
    if (Engine()->GetExactRecordCount(handle_, count) == 0) return count;
    if (Engine()->GetRecordCount(handle_, count) == 0) return count;
    return -1;
}

Integer TbqBDEDataset::GetRecNo()
{
    CheckActive();
    TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
    return buffer ? RecInfo(buffer)->RecordNumber : -1;
}

void TbqBDEDataset::SetRecNo(Integer value)
{
    CheckBrowseMode();
    // Does nothing unless the cursor supports sequence numbers and the number differs from the
    // current one. A successful move is resynced with the record centred.
    if (recNoStatus_ != 1 || value == RecNo()) return;
    if (Engine()->SetToSeqNo(handle_, value) == 0) Resync({rmCenter});
}

bool TbqBDEDataset::IsSequenced()
{
    return recNoStatus_ == 1 && !Filtered();
}

// --- Navigation and editing ----------------------------------------------------------------------------------------

void TbqBDEDataset::InternalFirst()
{
    Check(Engine()->SetToBegin(handle_));
}

void TbqBDEDataset::InternalLast()
{
    Check(Engine()->SetToEnd(handle_));
}

void TbqBDEDataset::InternalEdit()
{
    // Rereads the record under a write lock and drops cached blobs so they are read again.
    Check(Engine()->GetRecord(handle_, dbiWRITELOCK, reinterpret_cast<Byte*>(ActiveBuffer()), nullptr));
    ClearBlobCache(ActiveBuffer());
}

void TbqBDEDataset::InternalInsert()
{
    SetBoolProp(Engine(), handle_, curMAKECRACK, true);
    CursorPosChanged();
}

void TbqBDEDataset::InternalPost()
{
    Byte* record = reinterpret_cast<Byte*>(ActiveBuffer());
    // Edit modifies the locked record. Insert adds it without a lock.
    if (State() == dsEdit)
        Check(Engine()->ModifyRecord(handle_, record, true));
    else
        Check(Engine()->InsertRecord(handle_, dbiNOLOCK, record));
}

void TbqBDEDataset::InternalAddRecord(const TRecordBuffer buffer, bool append)
{
    Byte* record = reinterpret_cast<Byte*>(buffer);
    if (append)
        Check(Engine()->AppendRecord(handle_, record));
    else
        Check(Engine()->InsertRecord(handle_, dbiNOLOCK, record));
}

void TbqBDEDataset::InternalDelete()
{
    const Word result = Engine()->DeleteRecord(handle_, nullptr);
    // A failure whose high byte is 0x22 is ignored. Any other nonzero result raises.
    if (result != 0 && (result >> 8) != 0x22) Check(result);
}

void TbqBDEDataset::InternalCancel()
{
    // Only edit holds the write lock taken in InternalEdit, so only edit releases it.
    if (State() == dsEdit) Engine()->RelRecordLock(handle_, false);
}

void TbqBDEDataset::InternalRefresh()
{
    // A dataset field of reference type rereads just the active record. Otherwise the whole cursor
    // is reread.
    if (DataSetField() && DataSetField()->DataType() == ftReference)
        Check(Engine()->ForceRecordReread(handle_, reinterpret_cast<Byte*>(ActiveBuffer())));
    else
        Check(Engine()->ForceReread(handle_));
}

// --- Bookmarks -----------------------------------------------------------------------------------------------------

void TbqBDEDataset::InternalGotoBookmark(const char* bookmark)
{
    Check(Engine()->SetToBookMark(handle_, bookmark));
}

void TbqBDEDataset::InternalSetToRecord(TRecordBuffer buffer)
{
    InternalGotoBookmark(buffer + bookmarkOfs_);
}

TBookmarkFlag TbqBDEDataset::GetBookmarkFlag(TRecordBuffer buffer)
{
    return TBookmarkFlag(RecInfo(buffer)->BookmarkFlag);
}

void TbqBDEDataset::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value)
{
    RecInfo(buffer)->BookmarkFlag = Byte(value);
}

void TbqBDEDataset::GetBookmarkData(TRecordBuffer buffer, char* data)
{
    std::memcpy(data, buffer + bookmarkOfs_, BookmarkSize());
}

void TbqBDEDataset::SetBookmarkData(TRecordBuffer buffer, const char* data)
{
    std::memcpy(buffer + bookmarkOfs_, data, BookmarkSize());
}

Integer TbqBDEDataset::CompareBookmarks(const TBookmark& b1, const TBookmark& b2)
{
    // Empty bookmarks sort after non-empty ones, and two empties are equal. Without a handle, 0 is
    // returned. An engine result of 2 is reported as 0.
    if (b1.empty() && b2.empty()) return 0;
    if (b1.empty()) return 1;
    if (b2.empty()) return -1;
    if (!handle_) return 0;
    Integer result = 0;
    Check(Engine()->CompareBookMarks(handle_, b1.data(), b2.data(), result));
    return result == 2 ? 0 : result;
}

bool TbqBDEDataset::BookmarkValid(const TBookmark& bookmark)
{
    if (!handle_ || bookmark.empty()) return false;
    // Moves the engine cursor, so the base is told first that its position is stale. The bookmark
    // is valid only if both the move and a lock-free read succeed.
    CursorPosChanged();
    return Engine()->SetToBookMark(handle_, bookmark.data()) == 0 &&
           Engine()->GetRecord(handle_, dbiNOLOCK, nullptr, nullptr) == 0;
}

// --- Block reading -------------------------------------------------------------------------------------------------

Byte* TbqBDEDataset::BlockRecord() const
{
    // Offset of the current record within the block buffer: blockIndex_ records of recordSize_
    // bytes each.
    return const_cast<Byte*>(blockBuffer_.data()) + blockIndex_ * recordSize_;
}

void TbqBDEDataset::SetBlockReadSize(Integer value)
{
    if (value == BlockReadSize()) return;
    // A value below 1 ends block reading and resyncs the dataset.
    if (value < 1) {
        TDataSet::SetBlockReadSize(value);
        CursorPosChanged();
        Resync({});
        return;
    }
    UpdateCursorPos();
    Engine()->SetProp(handle_, curMAKECRACK, 0);
    if (blockBuffer_.empty()) blockBuffer_.resize(BlockBufferSize);
    // The number of records per block is capped by the buffer capacity. A recordSize_ of 0 counts
    // as 1 to avoid dividing by zero.
    blockRecords_ = std::min(value, BlockBufferSize / std::max<Integer>(recordSize_, 1));
    // Index and count both equal the capacity, so the first BlockReadNext finds the block used up
    // and reads a new one.
    blockIndex_ = blockCount_ = blockRecords_;
    blockTotal_ = 0;
    TDataSet::SetBlockReadSize(value);
    BlockReadNext();
}

void TbqBDEDataset::BlockReadNext()
{
    // Steps within the current block. Once it is used up, a block that came back short means the
    // end was reached, so the cursor goes to Last. For example, 10 requested and 4 returned: after
    // index 3, the next call moves to Last.
    if (blockIndex_ < blockCount_ - 1) {
        ++blockIndex_;
    } else if (blockCount_ < blockRecords_) {
        Last();
        return;
    } else {
        Integer count = blockRecords_;
        const Word result = Engine()->ReadBlock(handle_, count, blockBuffer_.data());
        // End of file is accepted together with whatever count came back.
        if (result != 0 && result != DBIERR_EOF) Check(result);
        blockCount_ = count;
        if (count == 0) {
            Last();
            return;
        }
        blockTotal_ += count;
        blockIndex_ = 0;
    }
    if (CalcFieldsSize() > 0) GetCalcFields(TempBuffer());
    DataEvent(deDataSetScroll, -1);
}

void TbqBDEDataset::DataEvent(TDataEvent event, intptr_t info)
{
    // A parent scroll returns to the first record before the base handles the event.
    if (event == deParentScroll) First();
    TDataSet::DataEvent(event, info);
}

// --- Cached updates ------------------------------------------------------------------------------------------------

void TbqBDEDataset::SetCachedUpdates(bool value)
{
    // Turning cached updates on always raises. Turning them off does nothing.
    if (value) DatabaseError("Cached updates are not available on this dataset", this);
}

void TbqBDEDataset::SetUpdateObject(TTDataSetUpdateObject* value)
{
    if (value == updateObject_) return;
    if (updateObject_) {
        if (updateObject_->GetDataSet() == this) updateObject_->SetDataSet(nullptr);
        updateObject_->RemoveFreeNotification(this);
    }
    updateObject_ = value;
    if (!value) return;
    value->FreeNotification(this);
    auto* previous = dynamic_cast<TbqBDEDataset*>(value->GetDataSet());
    // An update object serves one dataset, so another dataset of this class holding it is detached
    // first.
    if (previous && previous != this) previous->SetUpdateObject(nullptr);
    value->SetDataSet(this);
}

void TbqBDEDataset::Notification(TComponent* component, TOperation operation)
{
    TDataSet::Notification(component, operation);
    // Clears the pointer when the update object is freed, so the destructor does not reach a freed
    // object.
    if (operation == opRemove && component == updateObject_) updateObject_ = nullptr;
}

Variant TbqBDEDataset::GetStateFieldValue(TDataSetState, TField*)
{
    // Always raises, because cached update mode is never active.
    DatabaseError("Not in cached update mode", this);
}

void TbqBDEDataset::SetStateFieldValue(TDataSetState, TField*, const Variant&)
{
    DatabaseError("Not in cached update mode", this);
}

TUpdateStatus TbqBDEDataset::UpdateStatus()
{
    // Always unmodified, since no updates are cached.
    return usUnmodified;
}
