/*
 * Wraps one open record-manager file. Every operation reaches the requester through CallRequester,
 * which passes the object's position block, a 255-byte key length and the current key number,
 * using BtrCallId when a client id was given and BtrCall otherwise. Most calls go through
 * TryExecute. It offers pendingLength_ bytes of the current data buffer, then resets that offer to
 * the full own buffer, and points the data buffer back at the own buffer after a success. Execute,
 * ExecuteOrEnd and ExecuteOnScratch decide which failures raise. RefreshStat caches the statistics
 * in statBuffer_, and the readers take fixed offsets from it. Open must succeed before the other
 * calls.
 */
#include "engine/btrieve/BtrWObj.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrLoad.h"

namespace {

namespace Op {
// Operation codes handed to the requester. TryExecute adds a bias set through SetLockBias to the
// code of the next call.
constexpr Word Open = 0;
constexpr Word Close = 1;
constexpr Word Insert = 2;
constexpr Word Update = 3;
constexpr Word Delete = 4;
constexpr Word GetEqual = 5;
constexpr Word GetNext = 6;
constexpr Word GetPrev = 7;
constexpr Word GetFirst = 12;
constexpr Word GetLast = 13;
constexpr Word Stat = 15;
constexpr Word SetDirectory = 17;
constexpr Word GetDirectory = 18;
constexpr Word BeginTransaction = 19;
// Differs from BeginTransaction by 1000. BeginTransaction picks it when concurrent is true.
constexpr Word BeginConcurrentTransaction = 1019;
constexpr Word EndTransaction = 20;
constexpr Word AbortTransaction = 21;
constexpr Word GetPosition = 22;
constexpr Word GetDirect = 23;
constexpr Word StepNext = 24;
constexpr Word Stop = 25;
constexpr Word Unlock = 27;
constexpr Word CreateIndex = 31;
constexpr Word DropIndex = 32;
constexpr Word StepFirst = 33;
constexpr Word StepLast = 34;
constexpr Word StepPrev = 35;
constexpr Word GetByPercentage = 44;
constexpr Word FindPercentage = 45;
}  // namespace Op

// CreateIndex ORs this into a nonzero key number. Key number 0 is passed unchanged.
constexpr ShortInt ExactKeyNumberFlag = ShortInt(0x80);
// Size of the zeroed local area that Stop offers as data.
constexpr Word StopScratchSize = 5;
// How many leading bytes of the own buffer GotoPosition clears before the direct read, capped at
// the buffer size.
constexpr Word GotoPositionClearSize = 12;

// Copies the two bytes out with memcpy, so statistics fields at any offset can be read whatever
// their alignment.
Word ReadWord(const Byte* at)
{
    Word value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// The entry index where key ordinal `key` starts among the `entries` segment entries that follow the file
// specification (entries itself when it starts right after them); -1 when the entries end before it. A key ends
// at an entry whose continuation flag is clear.
int FirstSegmentOfKey(const Byte* reply, int entries, int key)
{
    int index = 0;
    // Each entry whose continuation flag (the word at entry offset 4) is clear closes one key. The
    // loop stops just after the entry that closes key - 1. For example, with flags [continues,
    // ends, ends], key 1 gives index 2, and key 0 returns 0 without reading anything.
    for (int keysSeen = 0; keysSeen < key; ++index) {
        if (index >= entries) return -1;
        const Byte* entry = reply + TWinBtr::FileSpecSize + index * TWinBtr::SegmentSpecSize;
        if (!(ReadWord(entry + 4) & TWinBtr::SegmentContinues)) ++keysSeen;
    }
    return index;
}

}  // namespace

// Passes another key number for the calls of its lifetime.
class TWinBtr::TKeyNumberScope {
public:
    // Saves the key number before overwriting it, so the destructor restores it even when the call
    // in between raises.
    TKeyNumberScope(TWinBtr& file, ShortInt keyNumber) : file_(file), saved_(file.keyNumber_)
    {
        file.keyNumber_ = keyNumber;
    }
    ~TKeyNumberScope() { file_.keyNumber_ = saved_; }

private:
    TWinBtr& file_;
    ShortInt saved_;
};

// Tolerates a too-short data buffer (status 22) for the calls of its lifetime.
class TWinBtr::TToleranceScope {
public:
    // Saves the previous tolerance rather than writing false on exit, so nested scopes
    // (CreateIndex calling RefreshStat inside another scope) unwind correctly.
    explicit TToleranceScope(TWinBtr& file) : file_(file), saved_(file.shortBufferTolerated_)
    {
        file.shortBufferTolerated_ = true;
    }
    ~TToleranceScope() { file_.shortBufferTolerated_ = saved_; }

private:
    TWinBtr& file_;
    bool saved_;
};

// With a client id, its 16 bytes are copied into clientId_ and every later call carries them. With
// null, calls use BtrCall.
TWinBtr::TWinBtr(const void* clientId)
{
    if (clientId) {
        std::memcpy(clientId_, clientId, ClientIdSize);
        useClientId_ = true;
    }
}

// Close can raise from the requester. The exception is swallowed because a destructor that throws
// would terminate the program, and FreeBuffer runs either way.
TWinBtr::~TWinBtr()
{
    if (open_) {
        try {
            Close();
        } catch (...) {
        }
    }
    FreeBuffer();
}

// A tolerated status 22 is rewritten to 0 in status_ itself. Later reads therefore keep seeing 0
// even after the tolerance scope has ended.
SmallInt TWinBtr::GetStatus()
{
    if (status_ == BtrStatus::DataBufferTooShort && shortBufferTolerated_) status_ = BtrStatus::Ok;
    return status_;
}

SmallInt TWinBtr::CallRequester(Word operation, void* data, Word* length, void* key, Byte keyLength,
                                ShortInt keyNumber)
{
    if (useClientId_) {
        return BtrCallId(operation, positionBlock_, data, length, key, keyLength, keyNumber, clientId_);
    }
    return BtrCall(operation, positionBlock_, data, length, key, keyLength, keyNumber);
}

// Stores the status before raising, so GetStatus reports it after the exception is caught.
void TWinBtr::RaiseStatus(SmallInt status)
{
    status_ = status;
    RaiseBtrieveError(status);
}

void TWinBtr::Execute(Word operation)
{
    if (!TryExecute(operation)) RaiseBtrieveError(status_);
}

bool TWinBtr::ExecuteOrEnd(Word operation)
{
    if (TryExecute(operation)) return true;
    // Only end of file (status 9) becomes false. Every other failure raises.
    if (status_ != BtrStatus::EndOfFile) RaiseBtrieveError(status_);
    return false;
}

bool TWinBtr::TryExecute(Word operation)
{
    // The lock bias applies to exactly one call. It is folded into the operation and cleared
    // before the call, so it is used up even when the call fails.
    const bool locking = lockBias_ != 0;
    if (locking) {
        operation = Word(operation + lockBias_);
        lockBias_ = 0;
    }
    // pendingLength_ is offered for this call only and then returns to the full buffer size. For
    // example, SetDataLength(0) followed by BeginTransaction offers 0, and the next call offers
    // bufferSize_ again.
    dataLength_ = pendingLength_;
    pendingLength_ = bufferSize_;
    const Word offered = dataLength_;
    status_ = CallRequester(operation, dataBuffer_, &dataLength_, keyBuffer_, CallKeyLength, keyNumber_);
    if (!StatusOK()) return false;
    // When the own buffer received the reply, the bytes between the returned length and the
    // offered length are zeroed, so a shorter record is not followed by bytes of an earlier one.
    if (dataBuffer_ == ownBuffer_.get()) ZeroOwnBufferTail(dataLength_, offered);
    // A SetDataBuffer redirection is undone only after a success. On failure it stays in place for
    // the next call.
    dataBuffer_ = ownBuffer_.get();
    // After a biased (locking) call, the record's position is kept for Unlock. This GetPosition
    // runs with the bias already cleared and raises if it fails.
    if (locking) lockedPosition_ = GetPosition();
    return true;
}

// Zeroes only within both the offered length and the own buffer. For example, offered 100, buffer
// 80 and returned 50 clears bytes 50 to 79.
void TWinBtr::ZeroOwnBufferTail(Word returned, Word offered)
{
    const Word end = std::min(offered, bufferSize_);
    if (returned < end) std::memset(ownBuffer_.get() + returned, 0, end - returned);
}

// Unlike a plain TryExecute, a failure here also points the data buffer back at the own buffer. A
// raised error therefore never leaves dataBuffer_ aimed at scratch memory that may be a local of
// the caller.
void TWinBtr::ExecuteOnScratch(Word operation, void* scratch, Word length)
{
    dataBuffer_ = scratch;
    pendingLength_ = length;
    if (TryExecute(operation)) return;
    dataBuffer_ = ownBuffer_.get();
    RaiseBtrieveError(status_);
}

// Leaves pendingLength_, lockBias_, dataLength_ and dataBuffer_ untouched. Only status_ and the
// key buffer can change.
void TWinBtr::ExecuteOnBuffer(Word operation, void* buffer, Word length)
{
    Word dataLength = length;
    status_ = CallRequester(operation, buffer, &dataLength, keyBuffer_, CallKeyLength, keyNumber_);
    if (!StatusOK()) RaiseBtrieveError(status_);
}

// The same size returns early, keeping the buffer and setting status Ok. The new buffer is
// zero-filled. If allocation fails, the object has no buffer, zero sizes and status 22, which Open
// reads through StatusOK.
void TWinBtr::SetBufferSize(Word size)
{
    status_ = BtrStatus::Ok;
    if (size == bufferSize_) return;
    FreeBuffer();
    ownBuffer_.reset(new (std::nothrow) Byte[size]());
    if (!ownBuffer_) {
        pendingLength_ = 0;
        status_ = BtrStatus::DataBufferTooShort;
        return;
    }
    bufferSize_ = pendingLength_ = size;
    dataBuffer_ = ownBuffer_.get();
}

void TWinBtr::FreeBuffer()
{
    ownBuffer_.reset();
    dataBuffer_ = nullptr;
    bufferSize_ = pendingLength_ = 0;
}

void TWinBtr::SetDataBuffer(void* buffer)
{
    if (buffer) dataBuffer_ = buffer;
}

Word TWinBtr::SetDataLength(Word length)
{
    pendingLength_ = length;
    return length;
}

void TWinBtr::ClearKey(Integer count)
{
    // Counts outside 1..KeyBufferSize do nothing rather than being clamped.
    if (count > 0 && count <= KeyBufferSize) std::memset(keyBuffer_, 0, size_t(count));
}

void TWinBtr::Open(const std::string& fileName, const char* owner, ShortInt mode)
{
    if (open_) Close();
    // Names longer than 255 bytes are rejected. The name is copied into a zeroed 256-byte array,
    // so it always ends in a zero byte.
    if (fileName.size() > CallKeyLength) {
        status_ = BtrStatus::InvalidFileName;
        RaiseBtrieveErrorWithText(status_, fileName);
    }
    char name[KeyBufferSize] = {};
    std::memcpy(name, fileName.data(), fileName.size());
    keyLength_ = Byte(fileName.size());
    std::string ownerText = owner ? owner : "";
    // An owner is offered with its terminating zero (size + 1). Without one, a zero length is
    // offered.
    dataLength_ = ownerText.empty() ? 0 : Word(ownerText.size() + 1);
    status_ = CallRequester(Op::Open, ownerText.data(), &dataLength_, name, CallKeyLength, mode);
    if (!StatusOK()) RaiseBtrieveErrorWithText(status_, fileName);
    // open_ is set before the statistics are read because GetRecordLength and KeyCount return 0 on
    // a closed object. It is cleared again if the record buffer cannot be allocated.
    open_ = true;
    keyNumber_ = DefaultKeyNumber;
    // statBuffer_ is zero here, either freshly built or cleared by Close, so GetRecordLength
    // refreshes the statistics before the buffer is sized to the record length.
    SetBufferSize(GetRecordLength());
    open_ = StatusOK();
    // KeyCount answers 0 on an engine error, which makes every later move physical.
    noKeys_ = KeyCount() == 0;
}

void TWinBtr::Close()
{
    if (!open_) RaiseStatus(BtrStatus::FileNotOpen);
    Byte scratch[4] = {};
    // A failed close raises from here, before open_, the lock and the buffers are reset.
    ExecuteOnScratch(Op::Close, scratch, sizeof(scratch));
    open_ = false;
    lockedPosition_ = 0;
    FreeBuffer();
    // Clearing the statistics makes the next Open refresh them.
    std::memset(statBuffer_, 0, sizeof(statBuffer_));
}

void TWinBtr::Insert()
{
    Execute(Op::Insert);
}

void TWinBtr::Update()
{
    Execute(Op::Update);
    try {
        // Releases the lock recorded by a biased read. Unlock does nothing when no locked position
        // was recorded.
        Unlock();
    } catch (const EBtrieveEngineError& e) {
        // The requester may release the lock with the write itself; the update stands.
        if (e.Status() != BtrStatus::RecordNotLocked) throw;
        lockedPosition_ = 0;
        status_ = BtrStatus::Ok;
    }
}

void TWinBtr::Delete()
{
    Execute(Op::Delete);
}

void TWinBtr::GetEqual(const void* key, Byte keyLength, ShortInt keyNumber)
{
    GetByKey(Op::GetEqual, key, keyNumber, keyLength);
}

void TWinBtr::GetByKey(Word operation, const void* key, ShortInt keyNumber, Byte keyLength)
{
    if (!GetByKeyOrEnd(operation, key, keyNumber, keyLength)) RaiseBtrieveError(status_);
}

bool TWinBtr::GetByKeyOrEnd(Word operation, const void* key, ShortInt keyNumber, Byte keyLength)
{
    // A null key raises InvalidKeyPath before anything is copied. The key number set here stays
    // selected for later moves.
    if (!key) RaiseStatus(BtrStatus::InvalidKeyPath);
    std::memcpy(keyBuffer_, key, keyLength);
    keyLength_ = keyLength;
    keyNumber_ = keyNumber;
    return ExecuteOrEnd(operation);
}

void TWinBtr::GetFirst()
{
    Execute(MoveOperation(TMove::First));
}

void TWinBtr::GetLast()
{
    Execute(MoveOperation(TMove::Last));
}

void TWinBtr::GetNext()
{
    Execute(MoveOperation(TMove::Next));
}

void TWinBtr::GetPrev()
{
    Execute(MoveOperation(TMove::Prior));
}

bool TWinBtr::MoveOrEnd(TMove move)
{
    return ExecuteOrEnd(MoveOperation(move));
}

Word TWinBtr::MoveOperation(TMove move) const
{
    switch (move) {
    case TMove::First: return Physical() ? Op::StepFirst : Op::GetFirst;
    case TMove::Last: return Physical() ? Op::StepLast : Op::GetLast;
    case TMove::Next: return Physical() ? Op::StepNext : Op::GetNext;
    case TMove::Prior: break;
    }
    // Prior is resolved after the switch, so every value of move yields an operation.
    return Physical() ? Op::StepPrev : Op::GetPrev;
}

void TWinBtr::RefreshStat()
{
    // Status 22 does not raise here. The buffer is zeroed first, so fields past the returned
    // length read as 0.
    TToleranceScope tolerance(*this);
    std::memset(statBuffer_, 0, sizeof(statBuffer_));
    ExecuteOnScratch(Op::Stat, statBuffer_, StatBufferSize);
}

void TWinBtr::GetAcs(void* dest)
{
    // Sizes the reply from the cached key count, with one 265-byte sequence per key after the
    // statistics area. The bounds checks below stop reads beyond what actually came back.
    const Integer keys = StatWord(4);
    std::vector<Byte> reply(size_t(StatBufferSize) + size_t(keys) * CollatingSequenceSize);
    {
        TToleranceScope tolerance(*this);
        ExecuteOnScratch(Op::Stat, reply.data(), Word(std::min<size_t>(reply.size(), 0xFFFF)));
    }
    const size_t returned = std::min<size_t>(dataLength_, reply.size());
    // Counts the 16-byte entries after the 16-byte file spec within the returned length. For
    // example, 329 returned bytes give (329 - 16) / 16 = 19 entries.
    const int entries = returned > size_t(FileSpecSize) ? int((returned - FileSpecSize) / SegmentSpecSize) : 0;
    // A negative (physical) key number gives -1, which raises status 22 below.
    const int keySegment = keyNumber_ >= 0 ? FirstSegmentOfKey(reply.data(), entries, keyNumber_) : -1;
    // The collating sequences start right after the entry that closes the last key, found by
    // asking for key ordinal keys.
    const int sequencesStart = FirstSegmentOfKey(reply.data(), entries, keys);
    if (keySegment < 0 || keySegment >= entries || sequencesStart < 0) RaiseStatus(BtrStatus::DataBufferTooShort);
    // Byte 15 of the key's first segment entry is taken as the number of its sequence among those
    // following the segments.
    const Byte number = reply[FileSpecSize + keySegment * SegmentSpecSize + 15];
    const size_t offset =
            FileSpecSize + size_t(sequencesStart) * SegmentSpecSize + size_t(number) * CollatingSequenceSize;
    if (offset + CollatingSequenceSize > returned) RaiseStatus(BtrStatus::DataBufferTooShort);
    std::memcpy(dest, reply.data() + offset, CollatingSequenceSize);
}

void TWinBtr::SetDirectory(const std::string& path)
{
    if (path.size() >= KeyBufferSize) {
        status_ = BtrStatus::InvalidFileName;
        RaiseBtrieveErrorWithText(status_, path);
    }
    // Copies the path with its terminating zero, so paths of up to 255 bytes fit the 256-byte key
    // buffer.
    std::memcpy(keyBuffer_, path.c_str(), path.size() + 1);
    Execute(Op::SetDirectory);
}

void TWinBtr::GetDirectory(char* destination, size_t size)
{
    ClearKey(Integer(std::min<size_t>(size, KeyBufferSize)));
    {
        TKeyNumberScope defaultDrive(*this, 0);
        Execute(Op::GetDirectory);
    }
    if (size == 0) return;
    // Scans at most 255 bytes for the terminator, then copies what fits in size - 1 bytes. For
    // example, a 40-byte path into a 16-byte destination keeps the first 15 bytes.
    const Byte* end = std::find(keyBuffer_, keyBuffer_ + KeyBufferSize - 1, 0);
    const size_t length = std::min<size_t>(size_t(end - keyBuffer_), size - 1);
    std::memcpy(destination, keyBuffer_, length);
    destination[length] = '\0';
}

void TWinBtr::BeginTransaction(bool concurrent)
{
    // Offers a zero data length to this one call only.
    SetDataLength(0);
    Execute(concurrent ? Op::BeginConcurrentTransaction : Op::BeginTransaction);
}

void TWinBtr::EndTransaction()
{
    Execute(Op::EndTransaction);
}

void TWinBtr::AbortTransaction()
{
    Execute(Op::AbortTransaction);
}

Cardinal TWinBtr::GetPosition()
{
    Cardinal position = 0;
    ExecuteOnScratch(Op::GetPosition, &position, sizeof(position));
    return position;
}

void TWinBtr::PutPositionInDataBuffer(Cardinal value)
{
    // The size is checked only when the data buffer is the own buffer. A null data buffer raises
    // status 22.
    if (!dataBuffer_ || (dataBuffer_ == ownBuffer_.get() && bufferSize_ < sizeof(value))) {
        RaiseStatus(BtrStatus::DataBufferTooShort);
    }
    std::memcpy(dataBuffer_, &value, sizeof(value));
}

void TWinBtr::GetDirect(Cardinal position)
{
    PutPositionInDataBuffer(position);
    Execute(Op::GetDirect);
}

void TWinBtr::GotoPosition(Cardinal position)
{
    // Drops any SetDataBuffer redirection. With no own buffer, GetDirect then raises status 22.
    dataBuffer_ = ownBuffer_.get();
    if (ownBuffer_) std::memset(ownBuffer_.get(), 0, std::min<Word>(GotoPositionClearSize, bufferSize_));
    GetDirect(position);
}

void TWinBtr::Stop()
{
    Byte scratch[StopScratchSize] = {};
    Word length = StopScratchSize;
    status_ = CallRequester(Op::Stop, scratch, &length, keyBuffer_, 0, 0);
}

void TWinBtr::Unlock()
{
    // With no recorded lock, no call is made. The recorded position is cleared only after a
    // successful unlock.
    if (lockedPosition_ == 0) return;
    Cardinal position = lockedPosition_;
    ExecuteOnScratch(Op::Unlock, &position, sizeof(position));
    lockedPosition_ = 0;
}

void TWinBtr::CreateIndex(const void* specs, Integer segments, ShortInt keyNumber)
{
    {
        // segments * 16 bytes of the caller's specs form the data. The previous key number returns
        // when the scope ends.
        TKeyNumberScope key(*this, keyNumber != 0 ? ShortInt(keyNumber | ExactKeyNumberFlag) : ShortInt(0));
        ExecuteOnScratch(Op::CreateIndex, const_cast<void*>(specs), Word(segments * SegmentSpecSize));
    }
    // The key layout changed, so the cached statistics read by IsAcsKey and the count readers are
    // refreshed.
    RefreshStat();
}

void TWinBtr::DropIndex(ShortInt keyNumber)
{
    {
        TKeyNumberScope key(*this, keyNumber);
        Execute(Op::DropIndex);
    }
    RefreshStat();
}

void TWinBtr::GetByPercentage(bool byKey, Integer percentage)
{
    PutPositionInDataBuffer(Cardinal(percentage));
    // With byKey false, the physical key number -1 is used. The scope lasts until the method
    // returns.
    TKeyNumberScope key(*this, byKey ? keyNumber_ : PhysicalKeyNumber);
    Execute(Op::GetByPercentage);
}

Integer TWinBtr::FindPercentage(bool byKey)
{
    try {
        const Cardinal position = GetPosition();
        // The physical variant sends the current position in the same Cardinal that receives the
        // result. The key variant sends 0.
        Cardinal result = byKey ? 0 : position;
        {
            TKeyNumberScope key(*this, byKey ? keyNumber_ : PhysicalKeyNumber);
            ExecuteOnScratch(Op::FindPercentage, &result, sizeof(result));
        }
        // Returns to the position saved before the call.
        GetDirect(position);
        return Integer(result);
    } catch (const EBtrieveEngineError&) {
        return 0;
    }
}

Word TWinBtr::StatWord(int offset) const
{
    return ReadWord(statBuffer_ + offset);
}

void TWinBtr::GetStat(void* dest)
{
    RefreshStat();
    std::memcpy(dest, statBuffer_, StatBufferSize);
}

Word TWinBtr::GetRecordLength()
{
    if (!open_) return 0;
    // Refreshes only while the cached record length is zero. Otherwise the cache is used as it
    // stands.
    if (StatWord(0) == 0) RefreshStat();
    return StatWord(0);
}

Word TWinBtr::GetPageSize()
{
    if (!open_) return 0;
    // The refresh test uses the record length word, not the page size word.
    if (StatWord(0) == 0) RefreshStat();
    return StatWord(2);
}

Integer TWinBtr::GetKeyCount()
{
    if (!open_) return 0;
    // Key and record counts refresh on every read.
    RefreshStat();
    return StatWord(4);
}

Integer TWinBtr::GetRecordCount()
{
    if (!open_) return 0;
    RefreshStat();
    Integer count;
    // An Integer copied from offset 6 of the statistics.
    std::memcpy(&count, statBuffer_ + 6, sizeof(count));
    return count;
}

Integer TWinBtr::KeyCount()
{
    try {
        return GetKeyCount();
    } catch (const EBtrieveEngineError&) {
        return 0;
    }
}

Integer TWinBtr::RecordCount()
{
    try {
        return GetRecordCount();
    } catch (const EBtrieveEngineError&) {
        return 0;
    }
}

bool TWinBtr::IsAcsKey() const
{
    if (keyNumber_ < 0) return false;
    // Reads only the cached statistics, scanning up to MaxStatSegments entries ((1920 - 16) / 16 =
    // 119).
    const int segment = FirstSegmentOfKey(statBuffer_, MaxStatSegments, keyNumber_);
    if (segment < 0 || segment >= MaxStatSegments) return false;
    const Byte* entry = statBuffer_ + FileSpecSize + segment * SegmentSpecSize;
    return (ReadWord(entry + 4) & SegmentAltCollating) != 0;
}
