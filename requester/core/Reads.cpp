// Gets, steps, positions and percentages.
#include "requester/core/Engine.h"
#include "requester/core/Statuses.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

namespace reqcore {

namespace {

constexpr uint64_t MaxSeq = std::numeric_limits<uint64_t>::max();

// Filled in place: the record is read as its page holds it.
using BoundKey = TableState::BoundKey;

struct Found {
  uint32_t position = 0;
  bool hasRecord = false;
  RecordView record;
  const BoundKey* key = nullptr;  // null for physical order
  std::string_view entryKey;    // the record's entry in key (in the page the cursor's hint holds, or in entryBytes)
  std::string entryBytes;
  uint64_t stamp = 0;  // of the key's index, when found there (at the handle's cursor's hint); otherwise 0
};

bool ReadUint32(const Call& call, uint32_t& value) {
  if (!call.data || call.Offered() < 4) return false;
  std::memcpy(&value, call.data, 4);
  return true;
}

int16_t KeyFromBuffer(const TableState& state, const BoundKey& key, const Call& call, std::string& norm) {
  const uint16_t length = key.rawLength;
  if (!call.key || call.keyLen < length) return Status::KeyBufferTooShort;
  key.Normalize(state.schema, std::string_view(reinterpret_cast<const char*>(call.key), length), norm);
  return Status::Ok;
}

// The record an index entry names: its absence is damage.
void FromIndex(const TableState& state, const BoundKey& key, const KeyIndex::Pos& p, Found& found) {
  const KeyIndex& index = *key.index;
  const KeyIndex::Entry entry = index.EntryAt(p);
  found.position = entry.position;
  found.entryKey = entry.key;
  found.hasRecord = state.RecordAt(key.def->number, entry, found.record);
  if (!found.hasRecord) throw PageMismatch();
  found.key = &key;
  found.stamp = index.Stamp();
}

void FromPosition(const TableState& state, uint32_t position, Found& found) {
  found.position = position;
  found.hasRecord = state.records.Look(position, found.record);
}

// The index entry next/previous continue from.
int16_t Anchor(const TableState& state, const Handle& handle, const KeyDef& key, std::string& anchor) {
  const Cursor& cursor = handle.cursor;
  if (cursor.kind == Cursor::Kind::Keyed) {
    if (cursor.keyNum != key.number) return Status::DifferentKeyNumber;
    anchor = cursor.entry.key;
    return Status::Ok;
  }
  RecordView record;
  if (cursor.kind != Cursor::Kind::Physical || !state.records.Look(cursor.position, record)) return Status::NoPosition;
  anchor = state.EntryOf(key, cursor.position, record.data, record.SeqOf(key.number)).key;
  return Status::Ok;
}

// The entry is found at the cursor's hint, moved in its own memory: once moved, it no longer stands where the
// cursor's entry is until the read is delivered. Should the call fail, the cursor's entry is still there to search
// from.
int16_t FindKeyed(const TableState& state, Handle& handle, const Call& call, const BoundKey& key, Found& found) {
  const KeyIndex& index = *key.index;
  const int number = key.def->number;
  Cursor& cursor = handle.cursor;
  KeyIndex::Pos& p = cursor.hint;
  int16_t status = Status::Ok;
  switch (call.op) {
    case Op::GetFirst:
      cursor.hintStamp = 0;
      p = index.Begin();
      break;
    case Op::GetLast:
      cursor.hintStamp = 0;
      p = index.Last();
      break;
    case Op::GetNext:
    case Op::GetPrevious: {
      if (cursor.kind == Cursor::Kind::Keyed && cursor.keyNum == number && cursor.hintStamp == index.Stamp()) {
        cursor.hintStamp = 0;
        call.op == Op::GetNext ? index.ToNext(p) : index.ToPrev(p);
        break;
      }
      std::string anchor;
      if ((status = Anchor(state, handle, *key.def, anchor)) != Status::Ok) return status;
      cursor.hintStamp = 0;
      index.Seek(anchor, call.op == Op::GetNext, p);
      if (call.op == Op::GetPrevious) index.ToPrev(p);
      break;
    }
    default: {
      std::string entry;
      if ((status = KeyFromBuffer(state, key, call, entry)) != Status::Ok) return status;
      const size_t normLength = entry.size();
      cursor.hintStamp = 0;
      // Greater and less or equal start above the key's last entry, the others at its first.
      const bool above = call.op == Op::GetGreater || call.op == Op::GetLessOrEqual;
      index.MakeEntryKey(entry, above ? MaxSeq : 0);
      index.Seek(entry, above, p);
      if (call.op == Op::GetEqual && (index.IsEnd(p) || index.Norm(p) != std::string_view(entry).substr(0, normLength)))
        return Status::KeyNotFound;
      if (call.op == Op::GetLess || call.op == Op::GetLessOrEqual) index.ToPrev(p);
    }
  }
  if (index.IsEnd(p)) return Status::EndOfFile;
  FromIndex(state, key, p, found);
  return Status::Ok;
}

int16_t FindPhysical(const TableState& state, const Handle& handle, const Call& call, Found& found) {
  const RecordStore& records = state.records;
  uint32_t position = 0;
  if (call.op == Op::StepFirst) {
    position = records.First();
  } else if (call.op == Op::StepLast) {
    position = records.Last();
  } else {
    if (handle.cursor.kind == Cursor::Kind::None) return Status::NoPosition;
    position = call.op == Op::StepNext ? records.After(handle.cursor.position) : records.Before(handle.cursor.position);
  }
  if (position == 0) return Status::EndOfFile;
  FromPosition(state, position, found);
  return Status::Ok;
}

int16_t FindByPercentage(const TableState& state, Handle& handle, const Call& call, const BoundKey* key,
                         Found& found) {
  uint32_t percentage;
  if (!ReadUint32(call, percentage)) return Status::DataBufferTooShort;
  if (percentage > 10000) return Status::InvalidOperation;
  size_t count = key ? key->index->Size() : state.records.Size();
  if (count == 0) return Status::EndOfFile;
  // The record whose place it is: ceil(percentage / 10000 x count) - 1, the inverse of find percentage.
  size_t rank = static_cast<size_t>((uint64_t(percentage) * count + 9999) / 10000);
  rank = rank == 0 ? 0 : rank - 1;
  if (key) {
    handle.cursor.hintStamp = 0;
    handle.cursor.hint = key->index->AtRank(rank);
    FromIndex(state, *key, handle.cursor.hint, found);
  } else {
    FromPosition(state, state.records.AtRank(rank), found);
  }
  return Status::Ok;
}

int16_t FindDirect(const TableState& state, const Call& call, const BoundKey* key, Found& found) {
  uint32_t position;
  if (!ReadUint32(call, position)) return Status::DataBufferTooShort;
  FromPosition(state, position, found);
  if (!found.hasRecord) return Status::InvalidPosition;
  found.key = key;
  if (key) {
    const KeyDef& def = *key->def;
    found.entryBytes = state.EntryOf(def, position, found.record.data, found.record.SeqOf(def.number)).key;
    found.entryKey = found.entryBytes;
  }
  return Status::Ok;
}

// A status the pages read decided: it counts when they held.
int16_t Checked(Handle& handle, int16_t status) {
  handle.file->CheckPagesRead();
  return status;
}

// Hands the record over, takes the lock asked for and moves the cursor to found; on failure only its hint has moved
// (and no longer counts). The record and its entry are copied out of their pages before the pages are known to have
// held: a call that fails when run again leaves the caller's buffers as they were.
int16_t Deliver(Handle& handle, const Call& call, Found& found, bool physical) {
  if (!found.hasRecord) throw PageMismatch();  // an index naming a position without a record
  const std::string& data = handle.readRecord.assign(found.record.data);
  handle.readEntry.assign(found.entryKey);
  handle.file->CheckPagesRead();
  if (!call.data || call.Offered() < data.size()) return Status::DataBufferTooShort;
  if (found.key && (!call.key || call.keyLen < found.key->rawLength)) return Status::KeyBufferTooShort;
  if (call.lock) {
    if (handle.lockedPosition != found.position) {
      if (!handle.file->LockRecord(found.position)) return Status::RecordLocked;
      ReleaseLock(handle);
      handle.lockedPosition = found.position;
    }
  }
  std::memcpy(call.data, data.data(), data.size());
  call.Returned(static_cast<uint16_t>(data.size()));
  if (found.key) found.key->CopyRaw(data, call.key);
  Cursor& cursor = handle.cursor;
  cursor.kind = physical || !found.key ? Cursor::Kind::Physical : Cursor::Kind::Keyed;
  if (found.key) cursor.keyNum = static_cast<int8_t>(found.key->def->number);
  cursor.entry.key.swap(handle.readEntry);
  cursor.entry.position = found.position;
  cursor.position = found.position;
  cursor.current = true;
  cursor.version = found.record.version;
  if (found.stamp == 0) cursor.hint = {};  // a record not found by an index: the cursor stands in none
  cursor.hintStamp = found.stamp;
  return Status::Ok;
}

int16_t GetPosition(const Handle& handle, const Call& call) {
  if (handle.cursor.kind == Cursor::Kind::None || !handle.cursor.current) return Status::NoPosition;
  if (!call.data || call.Offered() < 4) return Status::DataBufferTooShort;
  std::memcpy(call.data, &handle.cursor.position, 4);
  call.Returned(4);
  return Status::Ok;
}

int16_t FindPercentage(const TableState& state, const Call& call, const BoundKey* key) {
  if (!call.data || call.Offered() < 4) return Status::DataBufferTooShort;
  size_t rank, count;
  if (key) {
    std::string norm;
    if (int16_t status = KeyFromBuffer(state, *key, call, norm); status != Status::Ok) return status;
    const KeyIndex& index = *key->index;
    count = index.Size();
    rank = index.Rank(index.LowerBound(index.EntryKey(norm, 0)));
  } else {
    uint32_t position;
    std::memcpy(&position, call.data, 4);
    if (RecordView record; !state.records.Look(position, record)) return Status::InvalidPosition;
    count = state.records.Size();
    rank = state.records.Rank(position);
  }
  // Just above rank / count, so that trunc(percentage / 10000 x count) gives the rank back even in floating point.
  uint32_t percentage = rank == 0 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(10000, rank * 10000ull / count + 1));
  std::memcpy(call.data, &percentage, 4);
  call.Returned(4);
  return Status::Ok;
}

bool IsStep(uint16_t op) {
  return op == Op::StepNext || op == Op::StepFirst || op == Op::StepLast || op == Op::StepPrevious;
}

}  // namespace

int16_t DoRead(Engine& engine, const Call& call) {
  Handle* handle = engine.HandleOf(call);
  if (!handle) return Status::FileNotOpen;
  // The position is the handle's own, the record it last read: no page is read for it, so no commit is taken.
  if (call.op == Op::GetPosition) return GetPosition(*handle, call);
  // Every answer below counts only after the check of the pages read (Deliver's or Checked's): the read may start
  // on the commit the last call found in use without reading the meta pages.
  if (int16_t status = handle->file->SyncForRead(); status != Status::Ok) return status;
  const TableState& state = handle->file->State();
  if (IsStep(call.op)) {
    Found found;
    int16_t status = FindPhysical(state, *handle, call, found);
    return status == Status::Ok ? Deliver(*handle, call, found, true) : Checked(*handle, status);
  }
  const BoundKey* key = state.Key(call.keyNum);
  bool physicalAllowed = call.op == Op::GetDirect || call.op == Op::GetByPercentage || call.op == Op::FindPercentage;
  if (!key && !(physicalAllowed && (call.keyNum < 0 || state.schema.keys.empty())))
    return Checked(*handle, Status::InvalidKeyNumber);
  if (call.op == Op::FindPercentage) return Checked(*handle, FindPercentage(state, call, key));
  Found found;
  int16_t status = call.op == Op::GetDirect         ? FindDirect(state, call, key, found)
                   : call.op == Op::GetByPercentage ? FindByPercentage(state, *handle, call, key, found)
                                                    : FindKeyed(state, *handle, call, *key, found);
  return status == Status::Ok ? Deliver(*handle, call, found, key == nullptr) : Checked(*handle, status);
}

}  // namespace reqcore
