/*
 * Implements the base cursor that drivers extend. It turns primitive moves into record reads that
 * respect an optional low and high key range and the active filters; in the base those moves raise
 * BOF or EOF. It also provides key search, bookmarks, block reads and writes, record counting and
 * table emptying. A read goes through StepOrEnd, which chooses a move from the cursor state, and
 * then AcceptOrEnd, which keeps stepping in the same direction past records the filters reject and
 * reports leaving the range as a BOF or EOF code. The public Get and Go methods turn those codes
 * into exceptions, and each read lends its buffer to the cursor through TRecordBufferLoan. Many
 * operations are left to drivers and raise DBIERR_NOTSUPPORTED here.
 */
#include "engine/core/BseTable.h"

#include <algorithm>
#include <cstring>

#include "engine/core/BseCache.h"
#include "engine/core/BseError.h"
#include "engine/core/BseFilt.h"
#include "rtl/StringRoutines.h"

namespace {

// Values of direction_. AcceptOrEnd steps backward only for DirectionBackward.
constexpr Byte DirectionForward = 1;
constexpr Byte DirectionBackward = 2;
// The number of delete-and-recount passes EmptyRecords makes before it gives up.
constexpr Integer EmptyRecordsRounds = 5;
// GetRecordCount pumps messages after every 16 records counted.
constexpr Integer RecordsPerMessagePump = 16;

// Lends the cursor a record buffer for one call: the buffer it had before comes back when the call ends, so the
// cursor never keeps a caller's or a scratch buffer that is gone.
class TRecordBufferLoan {
public:
    // The previous buffer is saved before the new one is installed, so the destructor can put it
    // back.
    TRecordBufferLoan(TBaseTable* table, Byte* buffer) : table_(table), previous_(table->GetRecordBuffer())
    {
        table_->SetRecordBuffer(buffer);
    }
    ~TRecordBufferLoan() { table_->SetRecordBuffer(previous_); }
    TRecordBufferLoan(const TRecordBufferLoan&) = delete;
    TRecordBufferLoan& operator=(const TRecordBufferLoan&) = delete;

private:
    TBaseTable* table_;
    Byte* previous_;
};

std::string Cut(const std::string& text, size_t length)
{
    return text.substr(0, length);
}

// Raises the end of data that code names; nothing for DBIERR_NONE.
void RaiseAtEnd(Word code)
{
    // Any other code, including DBIERR_NONE, returns without raising.
    if (code == DBIERR_EOF) RaiseEOF();
    if (code == DBIERR_BOF) RaiseBOF();
}

}  // namespace

// The table name and the open options are both cut to MaxTableNameLength.
TBaseTable::TBaseTable(TBapiListItem* owner, TBoreaCollection* collection, const std::string& tableName,
                       const std::string& openOptions, Integer openMode, Integer shareMode)
        : TBapiListItem(owner, collection),
          openMode_(openMode),
          shareMode_(shareMode),
          fieldCache_(std::make_unique<TBoreaFieldCache>(this)),
          filters_(std::make_unique<TBoreaCollection>()),
          openOptions_(Cut(openOptions, MaxTableNameLength)),
          tableName_(Cut(tableName, MaxTableNameLength))
{
}

TBaseTable::~TBaseTable() = default;

void TBaseTable::AfterConstruction()
{
    TBapiListItem::AfterConstruction();
    // The driver block is sized by the virtual GetDriverBlockSize and zero-filled before
    // AfterCreate, so the hook can already use it.
    driverBlock_.assign(GetDriverBlockSize(), 0);
    AfterCreate();
}

void TBaseTable::BeforeDestruction()
{
    // The driver's BeforeDestroy runs while the base item is still intact.
    BeforeDestroy();
    TBapiListItem::BeforeDestruction();
}

void TBaseTable::SetTableName(const std::string& name)
{
    tableName_ = Cut(name, MaxTableNameLength);
}

void TBaseTable::SetPhysicalName(const std::string& name)
{
    // The name is trimmed before it is cut, so surrounding blanks do not use up the length limit.
    physicalName_ = Cut(Trim(name), MaxPhysicalNameLength);
}

Word TBaseTable::RangeCondition(bool inclusive, bool lowEnd)
{
    // For example, an exclusive low end seeks with skGreater, and an inclusive high end uses
    // skLessOrEqual.
    if (lowEnd) return inclusive ? skGreaterOrEqual : skGreater;
    return inclusive ? skLessOrEqual : skLess;
}

// With nothing to move over, First and Prior report BOF and Last and Next report EOF. Drivers
// override these moves.
void TBaseTable::MoveFirst()
{
    RaiseBOF();
}

void TBaseTable::MoveLast()
{
    RaiseEOF();
}

void TBaseTable::MoveNext()
{
    RaiseEOF();
}

void TBaseTable::MovePrior()
{
    RaiseBOF();
}

// In the base, reaching the end leaves as an exception from the Move method, so whenever this
// returns, it returns DBIERR_NONE.
Word TBaseTable::MoveOrEnd(TMove move)
{
    switch (move) {
    case TMove::First: MoveFirst(); break;
    case TMove::Last: MoveLast(); break;
    case TMove::Next: MoveNext(); break;
    case TMove::Prior: MovePrior(); break;
    }
    return DBIERR_NONE;
}

// ---- range and filter checks

Integer TBaseTable::CompareWithRangeEnd(const Byte* record, const TRangeEnd& end, Byte* key, bool keyBuilt)
{
    // keyBuilt lets the high-end check reuse the key already built from this record for the low
    // end.
    if (!keyBuilt) {
        Word keyLength = 0;
        BuildKey(record, key, keyLength, Word(end.Length), Word(end.FieldCount));
    }
    Integer result = 0;
    CompareKeys(key, end.KeyCopy, result, Word(end.Length), Word(end.FieldCount));
    return result;
}

Word TBaseTable::RangeEnd(const Byte* record)
{
    // A record below the low end gives BOF and one above the high end gives EOF. An exclusive end
    // that compares equal counts as outside: c == 0 with Inclusive false gives BOF at the low end.
    if (!lowRange_.Active && !highRange_.Active) return DBIERR_NONE;
    Byte key[MaxKeyLength] = {};
    if (lowRange_.Active) {
        const Integer c = CompareWithRangeEnd(record, lowRange_, key, false);
        if (c < 0 || (c == 0 && !lowRange_.Inclusive)) return DBIERR_BOF;
    }
    if (highRange_.Active) {
        // The low end's key is reused only when both ends use the same field count and length
        // (sameKeyRange_).
        const bool keyBuilt = lowRange_.Active && sameKeyRange_;
        const Integer c = CompareWithRangeEnd(record, highRange_, key, keyBuilt);
        if (c > 0 || (c == 0 && !highRange_.Inclusive)) return DBIERR_EOF;
    }
    return DBIERR_NONE;
}

bool TBaseTable::RecordPassesFilters(Byte* record)
{
    // Only active filters are evaluated, and the first one that rejects the record ends the check.
    for (Integer i = 0; i < filters_->Count(); ++i) {
        auto* filter = static_cast<TFilterListItem*>(filters_->Items(i));
        if (filter->Active() && !filter->Evaluate(record)) return false;
    }
    return true;
}

void TBaseTable::Accept(const std::function<void()>& afterStep)
{
    // Leaving the range or the file while skipping rejected records raises BOF or EOF.
    RaiseAtEnd(AcceptOrEnd(afterStep));
}

Word TBaseTable::AcceptOrEnd(const std::function<void()>& afterStep)
{
    Byte* record = recordBuffer_;
    // With no record buffer there is nothing to check, so the record is accepted.
    if (!record) return DBIERR_NONE;
    Word end = RangeEnd(record);
    while (end == DBIERR_NONE && filtersActive_ && !RecordPassesFilters(record)) {
        // The buffer is put back before each move so that every step reads into it and the range
        // check below sees the new record.
        SetRecordBuffer(record);
        if (const Word fileEnd = MoveOrEnd(direction_ == DirectionBackward ? TMove::Prior : TMove::Next))
            return fileEnd;
        if (afterStep) afterStep();
        end = RangeEnd(record);
    }
    return end;
}

// ---- navigation

Word TBaseTable::SeekRangeEnd(const TRangeEnd& end, bool lowEnd)
{
    // Seeks the saved key of the range end, using the condition RangeCondition derives from its
    // inclusiveness and side.
    return SeekKeyOrEnd(RangeCondition(end.Inclusive, lowEnd), true, recordBuffer_, end.KeyCopy, Word(end.Length),
                        Word(end.FieldCount));
}

void TBaseTable::GoFirst()
{
    RaiseAtEnd(GoToEnd(true));
}

void TBaseTable::GoLast()
{
    RaiseAtEnd(GoToEnd(false));
}

Word TBaseTable::GoToEnd(bool first)
{
    const TRangeEnd& end = first ? lowRange_ : highRange_;
    // First goes to the low range key when one is active, and last goes to the high one; otherwise
    // the plain file moves are used.
    return end.Active ? SeekRangeEnd(end, first) : MoveOrEnd(first ? TMove::First : TMove::Last);
}

Byte* TBaseTable::ReadBuffer(Byte* record, std::vector<Byte>& scratch)
{
    // A caller's buffer is used as it is. Otherwise a zeroed scratch buffer of GetRecordBufferSize
    // is used, or null when that size is zero.
    if (record) return record;
    const Word size = GetRecordBufferSize();
    if (size == 0) return nullptr;
    scratch.assign(size, 0);
    return scratch.data();
}

Word TBaseTable::StepOrEnd(Integer lock, Byte* record, RECProps* properties, bool forward)
{
    direction_ = forward ? DirectionForward : DirectionBackward;
    std::vector<Byte> scratch;
    Byte* buffer = ReadBuffer(record, scratch);
    TRecordBufferLoan loan(this, buffer);
    const TCursorState fromStart = forward ? curAtBegin : curAtEnd;
    Word fileEnd = DBIERR_NONE;
    // No state, or the starting end for this direction, starts from the range end or the file end.
    // Being on a record or on a crack steps once. Any other state returns EOF when moving forward
    // and BOF when moving backward, without moving.
    if (state_ == curNone || state_ == fromStart)
        fileEnd = GoToEnd(forward);
    else if (state_ == curOnRecord || state_ == curCrack)
        fileEnd = MoveOrEnd(forward ? TMove::Next : TMove::Prior);
    else
        return forward ? DBIERR_EOF : DBIERR_BOF;
    if (fileEnd) return fileEnd;
    // A record that ends the range or is filtered out up to the end of the file ends the read with
    // that code, and state_ is left as it was.
    if (const Word end = AcceptOrEnd()) return end;
    state_ = curOnRecord;
    // With a lock, GetRecord rereads the record under that lock; without one, only the properties
    // are fetched.
    if (lock != dbiNOLOCK)
        GetRecord(lock, buffer, properties);
    else
        GetRecordProps(properties);
    return DBIERR_NONE;
}

void TBaseTable::GetNextRecord(Integer lock, Byte* record, RECProps* properties)
{
    RaiseAtEnd(StepOrEnd(lock, record, properties, true));
}

void TBaseTable::GetPriorRecord(Integer lock, Byte* record, RECProps* properties)
{
    RaiseAtEnd(StepOrEnd(lock, record, properties, false));
}

Word TBaseTable::StepToRecord(Integer lock, Byte* record, RECProps* properties, bool forward)
{
    // Reaching the end leaves as an exception, so this returns DBIERR_NONE only after a record is
    // read.
    if (forward)
        GetNextRecord(lock, record, properties);
    else
        GetPriorRecord(lock, record, properties);
    return DBIERR_NONE;
}

void TBaseTable::RereadCurrent(Integer lock, Byte* record)
{
    // The current record is reread through its bookmark, so the read is fresh and takes the
    // requested lock.
    std::vector<Byte> bookmark(GetBookmarkSize());
    GetBookMark(bookmark.data());
    ReadAtBookmark(bookmark.data(), record, lock);
}

// From a crack, the next record is tried first, then the prior one, and finally a restart from the
// beginning. Only an error from that last attempt reaches the caller.
void TBaseTable::RecoverFromCrack(Integer lock, Byte* record, RECProps* properties)
{
    try {
        GetNextRecord(lock, record, properties);
        return;
    } catch (const EBoreaEngineError&) {
    }
    try {
        GetPriorRecord(lock, record, properties);
        return;
    } catch (const EBoreaEngineError&) {
    }
    state_ = curNone;
    GetNextRecord(lock, record, properties);
}

void TBaseTable::GetRecord(Integer lock, Byte* record, RECProps* properties)
{
    switch (state_) {
    case curOnRecord: break;
    case curAtBegin: RaiseBOF();
    case curAtEnd: RaiseEOF();
    case curCrack: RecoverFromCrack(lock, record, properties); return;
    default: RaiseEngineError(DBIERR_NOCURRREC);
    }
    std::vector<Byte> scratch;
    Byte* buffer = ReadBuffer(record, scratch);
    TRecordBufferLoan loan(this, buffer);
    // Rereading before Accept means a record that changed so that it no longer fits the range or
    // the filters is caught here.
    RereadCurrent(lock, buffer);
    bool startAgain = false;
    try {
        Accept();
    } catch (const EBoreaEngineError&) {
        // Without a pending reread, a write lock taken by the reread is released before the error
        // is passed on, so a failed read leaves no record locked.
        if (!rereadPending_) {
            if (lock == dbiWRITELOCK) RelRecordLock(false);
            throw;
        }
        rereadPending_ = false;
        startAgain = true;
    }
    // When a reread was pending, a record that now fails restarts the read from the beginning and
    // returns the first record that passes.
    if (startAgain) {
        state_ = curNone;
        GetNextRecord(lock, record, properties);
        return;
    }
    // The reread asked for is done: a later read of a record that no longer passes is an error, not a new start.
    rereadPending_ = false;
    GetRecordProps(properties);
}

void TBaseTable::GetRelativeRecord(Integer offset, Integer lock, Byte* record, RECProps* properties)
{
    // Offset zero is rejected. Offset -3 makes three backward reads: the first two take no lock
    // and only the last takes the lock. An end reached partway through stops the loop with its
    // exception.
    CheckCondition(offset != 0, DBIERR_INVALIDPARAM);
    const Integer steps = offset > 0 ? offset : -offset;
    for (Integer step = 1; step <= steps; ++step) {
        const Integer stepLock = step == steps ? lock : dbiNOLOCK;
        if (offset > 0)
            GetNextRecord(stepLock, record, properties);
        else
            GetPriorRecord(stepLock, record, properties);
    }
}

void TBaseTable::GetRecordForKey(bool keyItself, Word fieldCount, Byte* record, const Byte* key, Word length)
{
    RaiseEngineError(DBIERR_INVALIDHNDL);
}

void TBaseTable::SetToKey(Word condition, bool keyItself, Word fieldCount, Word length, const Byte* key)
{
    std::vector<Byte> scratch;
    Byte* buffer = ReadBuffer(nullptr, scratch);
    TRecordBufferLoan loan(this, buffer);
    // keySEARCHGT maps to skGreater and keySEARCHGEQ to skGreaterOrEqual; any other condition
    // seeks an equal key.
    const Word seekCondition = condition == keySEARCHGT ? skGreater
            : condition == keySEARCHGEQ                 ? skGreaterOrEqual
                                                        : skEqual;
    try {
        SeekKey(seekCondition, keyItself, buffer, key, length, fieldCount);
    } catch (const EBoreaEngineError&) {
        // A failed greater-than or greater-or-equal search leaves the cursor at the end, while a
        // failed equal search passes its error on.
        if (seekCondition == skEqual) throw;
        SetToEnd();
        return;
    }
    // Forward, so that Accept skips rejected records toward later keys.
    direction_ = DirectionForward;
    try {
        Accept();
    } catch (const EBoreaEngineError& e) {
        // Past the range's last key (or the last record the filters pass) the search ends at the end, as past the
        // last key of the file.
        if (seekCondition == skEqual || e.Code() != DBIERR_EOF) throw;
        SetToEnd();
    }
}

void TBaseTable::CopyPositionTo(TBaseTable* destination)
{
    // Copies the position by reading a bookmark here and setting it on the destination, which must
    // not be null.
    CheckParam(destination);
    std::vector<Byte> bookmark(GetBookmarkSize());
    GetBookMark(bookmark.data());
    destination->SetToBookMark(bookmark.data());
}

void TBaseTable::GetBookMark(void* bookmark)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::SetToBookMark(const void* bookmark)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::ReadAtBookmark(const void* bookmark, Byte* record, Integer lock)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

const Byte* TBaseTable::BookmarkKey(const void* bookmark)
{
    // The bookmark's bytes are read as a key, and a null bookmark is rejected.
    return static_cast<const Byte*>(CheckParam(bookmark));
}

void TBaseTable::CompareBookMarks(const void* bookmark1, const void* bookmark2, Integer& result)
{
    const Byte* key1 = BookmarkKey(bookmark1);
    const Byte* key2 = BookmarkKey(bookmark2);
    Integer c = 0;
    CompareKeys(key1, key2, c, 0, 0);
    // The comparison uses length and field count zero, and the result is reduced to -1, 0 or 1.
    result = c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---- ranges

SmallInt TBaseTable::UnblankKeyFieldCount(const Byte* key)
{
    // Counts the key fields that are not blank. For a three-field key whose last field is blank,
    // the result is 2.
    SmallInt count = SmallInt(KeyFieldCount);
    size_t offset = 0;
    // Fields lie one after another at their LocalSize. The walk stops at MaxKeyLength, and a field
    // that runs past it is padded with zero bytes by the resize below.
    for (Word i = 0; i < KeyFieldCount && offset < MaxKeyLength; ++i) {
        TFieldCacheItem* item = fieldCache_->Field(KeyFields[i]);
        // The logical value buffer is at least MaxKeyLength bytes, and at least the field length
        // plus one.
        std::vector<Byte> value(std::max<size_t>(MaxKeyLength, item->FieldLength() + 1u));
        std::vector<Byte> source(key + offset, key + std::min<size_t>(MaxKeyLength, offset + item->LocalSize));
        source.resize(item->LocalSize);
        bool blank = false;
        ConvertToLogical(item->LocalType, item->LocalSize, item->FieldUnits2(), item->FieldLength(), source.data(),
                         value.data(), blank);
        if (blank) --count;
        offset += item->LocalSize;
    }
    return count;
}

void TBaseTable::SetRangeEnd(TRangeEnd& end, bool keyItself, Word fieldCount, Word length, const Byte* key,
                             bool inclusive)
{
    end = TRangeEnd{};
    end.KeyItself = keyItself;
    // A null key leaves this end inactive, which means the range is open on that side.
    end.Active = key != nullptr;
    end.FieldCount = SmallInt(fieldCount);
    end.Length = SmallInt(length);
    end.Unqualified = fieldCount == 0 && length == 0;
    end.Inclusive = inclusive;
    // Only a key given as a key is copied here. A record-form end is filled later by
    // ActivateRangeEnd.
    if (!end.Active || !keyItself) return;
    std::memcpy(end.KeyCopy, key, std::min(KeyLength, MaxKeyLength));
    // With field count zero, the count of unblank fields is used, and a key whose fields are all
    // blank turns this end off.
    if (end.FieldCount == 0) {
        end.FieldCount = UnblankKeyFieldCount(end.KeyCopy);
        if (end.FieldCount <= 0) end.Active = false;
    }
}

void TBaseTable::ActivateRangeEnd(TRangeEnd& end, const Byte* record)
{
    // A record-form end builds its key from the record, and a build failure turns the end off
    // rather than raising.
    if (!end.Active || end.KeyItself) return;
    try {
        Word keyLength = 0;
        BuildKey(record, end.KeyCopy, keyLength, Word(end.Length), Word(end.FieldCount));
    } catch (const EBoreaEngineError&) {
        end.Active = false;
    }
}

void TBaseTable::SetRange(bool keyItself, Word fieldCount1, Word length1, const Byte* key1, bool inclusive1,
                          Word fieldCount2, Word length2, const Byte* key2, bool inclusive2)
{
    ResetRange();
    SetRangeEnd(lowRange_, keyItself, fieldCount1, length1, key1, inclusive1);
    SetRangeEnd(highRange_, keyItself, fieldCount2, length2, key2, inclusive2);
    ActivateRangeEnd(lowRange_, key1);
    ActivateRangeEnd(highRange_, key2);
    // The order matters: the reset, then the copies, then the keys built from records. The
    // equal-shape test gives RangeEnd the right to reuse the low end's key for the high end.
    sameKeyRange_ = lowRange_.Active && highRange_.Active && lowRange_.FieldCount == highRange_.FieldCount &&
                    lowRange_.Length == highRange_.Length;
}

void TBaseTable::ResetRange()
{
    lowRange_.Active = false;
    highRange_.Active = false;
    sameKeyRange_ = false;
}

// ---- blocks, counts, emptying

void TBaseTable::ReadBlock(Integer& count, Byte* buffer)
{
    // count comes in as the number of records wanted and goes out as the number read. Records are
    // packed one after another: ten records of 100 bytes fill offsets 0 to 900. Reaching the end
    // raises with count left at the number read so far.
    CheckParam(buffer);
    const Integer wanted = count;
    const size_t recordSize = GetRecordBufferSize();
    count = 0;
    size_t offset = 0;
    while (count < wanted) {
        GetNextRecord(dbiNOLOCK, buffer + offset, nullptr);
        ++count;
        offset += recordSize;
    }
}

void TBaseTable::WriteBlock(Integer& count, Byte* buffer)
{
    // Inserts the records one after another, re-reading GetRecordBufferSize for each step. A
    // failed insert raises with count left at the number inserted so far.
    CheckParam(buffer);
    const Integer wanted = count;
    count = 0;
    size_t offset = 0;
    while (count < wanted) {
        InsertRecord(dbiNOLOCK, buffer + offset);
        ++count;
        offset += GetRecordBufferSize();
    }
}

void TBaseTable::GetRecordCount(Integer& count)
{
    // Counts the records reachable from the beginning, which are the ones inside the range and
    // passing the filters. The old position is restored only if a bookmark could be taken;
    // otherwise the cursor stays at the end.
    count = 0;
    std::vector<Byte> bookmark(GetBookmarkSize());
    bool marked = false;
    try {
        GetBookMark(bookmark.data());
        marked = true;
    } catch (const EBoreaEngineError&) {
    }
    SetToBegin();
    std::vector<Byte> scratch;
    Byte* buffer = ReadBuffer(nullptr, scratch);
    try {
        for (;;) {
            GetNextRecord(dbiNOLOCK, buffer, nullptr);
            ++count;
            if (count % RecordsPerMessagePump == 0) EngineProcessMessages();
        }
    } catch (const EBoreaBoundryError&) {
    }
    if (marked) SetToBookMark(bookmark.data());
}

void TBaseTable::ForceRecordReread(Byte* record)
{
    // Sets up a pending reread and then reads the current record, so GetRecord may restart from
    // the beginning if the record no longer passes.
    ForceReread();
    GetRecord(dbiNOLOCK, record, nullptr);
}

void TBaseTable::DeleteAllInRange(Byte* record, std::exception_ptr& failure)
{
    // Each pass goes to the first acceptable record and deletes it. A boundary error means none
    // are left and returns normally. Any other engine error is stored in failure and stops the
    // pass.
    TRecordBufferLoan loan(this, record);
    for (;;) {
        try {
            direction_ = DirectionForward;
            SetRecordBuffer(record);
            GoFirst();
            Accept();
            DeleteRecord(record);
        } catch (const EBoreaBoundryError&) {
            return;
        } catch (const EBoreaEngineError&) {
            failure = std::current_exception();
            return;
        }
        EngineProcessMessages();
    }
}

void TBaseTable::EmptyRecords()
{
    std::vector<Byte> scratch;
    Byte* record = ReadBuffer(nullptr, scratch);
    std::exception_ptr failure;
    Integer remaining = 0;
    // Deletes and recounts, up to EmptyRecordsRounds times, stopping as soon as the count is zero.
    for (Integer round = 0; round < EmptyRecordsRounds; ++round) {
        // Cleared at the start of every round, so only the last round's error can be rethrown.
        failure = nullptr;
        DeleteAllInRange(record, failure);
        GetRecordCount(remaining);
        if (remaining == 0) break;
    }
    SetToBegin();
    // The cursor is placed at the beginning on every outcome. If records remain, the last deletion
    // error is raised, or DBIERR_WRITEERR when there was none.
    if (remaining == 0) return;
    if (failure) std::rethrow_exception(failure);
    RaiseEngineError(DBIERR_WRITEERR);
}

void TBaseTable::RestoreAfterEmpty(bool reopen, Integer shareMode)
{
    // The saved share mode is restored before the cursor is closed, so a reopen uses the caller's
    // mode.
    shareMode_ = shareMode;
    Close();
    if (!reopen) return;
    Open();
    CURProps properties{};
    GetCursorProps(properties);
}

void TBaseTable::EmptyTable()
{
    const Integer shareMode = shareMode_;
    const bool wasOpen = state_ != curClosed;
    // Emptying runs under share mode 1. reopen is true only when the cursor was open under another
    // mode; in every other case the restore leaves the cursor closed.
    const bool reopen = wasOpen && shareMode != 1;
    try {
        if (!wasOpen || shareMode != 1) {
            Close();
            shareMode_ = 1;
            Open();
        }
        CURProps properties{};
        GetCursorProps(properties);
        EmptyRecords();
    } catch (...) {
        try {
            RestoreAfterEmpty(reopen, shareMode);
        } catch (...) {
        }
        throw;
    }
    RestoreAfterEmpty(reopen, shareMode);
}

// ---- operations the base does not support

void TBaseTable::AcqTableLock(Integer lock)
{
    // The base cursor has no locks, validity checks, delayed updates, sequence numbers, positions,
    // indexes or blobs, so these raise DBIERR_NOTSUPPORTED unless a driver overrides them.
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::RelTableLock(Integer lock)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::GetVchkDesc(Word number, VCHKDesc& descriptor)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::BeginDelayedUpdates(TBaseTable*& cursor)
{
    // The cache table is created with this cursor as its owner, and a null result is rejected.
    cursor = CheckParam(CreateObject<TBaseCacheTable>(this));
}

void TBaseTable::EndDelayedUpdates(TBaseTable*& cursor)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::ApplyDelayedUpdates(Integer command)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::GetCacheCursor(TBaseTable*& cursor)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::UndeleteRecord()
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::GetSeqNo(Integer& number)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::SetToSeqNo(Integer number)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::GetRecordPosition(Cardinal& position)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::SetToRecordPosition(Cardinal position)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::SwitchToIndex(const std::string& name, bool keepPosition)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::AddIndex(const IDXDesc& descriptor)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::DeleteIndex(const std::string& name)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::OpenBlob(Byte* record, Word field, Integer openMode)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::GetBlobSize(Byte* record, Word field, Cardinal& size)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::GetBlob(Byte* record, Word field, Cardinal offset, Cardinal length, void* dest, Cardinal& read)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::PutBlob(Byte* record, Word field, Cardinal offset, Cardinal length, const void* source)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}
