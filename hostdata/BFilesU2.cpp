/*
 * Wraps the Btrieve requester for the host data files. A THostFileLayer keeps numbered slots, each
 * holding an open TWinBtr, its path and, for a tagged spec, a record structure sized from the tag
 * table. The free functions forward to one layer per program, so callers name files by number. The
 * requester is loaded by the first open. Opens, reads and deletes that meet a lock are retried at
 * once until LockRetryPeriodMs passes, and then the user is asked whether to go on. Other failures
 * throw EAbort through Fail. A loaded layer registers with a static finalizer, so one still
 * running at program end is shut down.
 */
#include "hostdata/BFilesU2.h"

#include <algorithm>
#include <cstring>

#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrLoad.h"
#include "hostdata/OVWCon.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

// OpenHostFileByNumber joins this to each table spec with a backslash.
std::string HostDataDirectory;

namespace {

namespace Op {
constexpr Word Insert = 2;
constexpr Word Unlock = 27;
using namespace BtrOperation;
}  // namespace Op

// Added to a read or get operation, it asks Btrieve for a single-record no-wait lock. A record
// held elsewhere then returns a lock status at once instead of waiting, and the retry loops handle
// that status.
constexpr Word SingleNoWaitLockBias = 200;
// OpenHostFile retries this status like a file lock.
constexpr SmallInt IncompatibleOpenMode = 88;
// Set as the file's status when a key is longer than the key buffer, just before the locate fails.
constexpr SmallInt KeyBufferTooShort = 21;
// InsertRecord puts this many zero bytes before the caller's text.
constexpr size_t AutoIncrementLength = 4;
constexpr size_t MaxErrorTextLength = 255;
// When this bit is set in the file flags word of the stat buffer, each key's number is read from
// its segment spec instead of being its position.
constexpr Word KeyNumbersGivenFlag = 0x0400;
constexpr size_t KeyNumberOffset = 14;

// The table is indexed by HostFileTag, so its order must match that enumeration. A negative length
// gives the tag no structure, while a zero length still gets one.
const THostFileTagInfo TagTable[HostFileTagCount] = {
    {"CL", 393}, {"FE", 80}, {"MC", -1}, {"MT", -1}, {"MR", -1}, {"CA", 439}, {"EM", 74}, {"FS", 40},
    {"CD", 70},  {"TB", 144}, {"AD", -1}, {"SC", 2404}, {"SO", 504}, {"BI", 86}, {"MO", 0}, {"M2", -1},
    {"DC", 779}, {"DI", -1}, {"TA", -1}, {"TD", -1}, {"HF", -1}, {"RD", -1}, {"LI", 48}, {"TF", 75},
    {"TI", 127}, {"YE", 24}, {"NT", 97}, {"YG", 24}, {"CF", 178}};

// The host files by number, each with its tag and the key it is read by; 13 (the history bill file) and numbers
// past 15 open nothing.
struct THostFileEntry {
    const char* Spec;
    Byte Key;
};
// The index is the file number. Spec is "path;tag", relative to HostDataDirectory, and Key is the
// key number set once the file is open.
const THostFileEntry HostFileTable[] = {
    {nullptr, 0},           {"YClient.qf;CL", 1},  {"YCase.qf;CA", 1},  {"YEmpl.qf;EM", 1}, {"FSplit.qf;FS", 2},
    {"Cdesc.qf;CD", 1},     {"YTable.qf;TB", 3},   {"CaseAddr.qf;AD", 1}, {"TSC.qc;SC", 1}, {"Sysop.qc;SO", 0},
    {"Fee.qf;FE", 1},       {"Bill.qf;BI", 1},     {"HFee.qf;HF", 1},   {nullptr, 0},      {"Cal.qf;DC", 2},
    {"TrDesc.qf;TD", 1}};

// The keyed operations of GetRecordByKeyKind, by kind.
const Word KeyKindOperations[] = {Op::GetEqual, Op::GetGreater, Op::GetLess, Op::GetGreaterOrEqual,
                                  Op::GetLessOrEqual};

// Every failure in this file ends as an EAbort carrying its message text.
[[noreturn]] void Fail(const std::string& text)
{
    throw EAbort(text);
}

std::string StatusLines(SmallInt status)
{
    return "Btrieve status " + IntToStr(status) + ".\r" + BtrieveStatusText(status);
}

bool IsLockStatus(SmallInt status)
{
    return status == BtrStatus::RecordLocked || status == BtrStatus::FileLocked;
}

Cardinal LockRetryDeadline()
{
    return TickCount() + LockRetryPeriodMs;
}

// Compares through the signed distance, so the tick counter's wrap does not matter.
bool DeadlinePassed(Cardinal deadline)
{
    // Example: with a deadline of 0xFFFFFF00 and a tick count that has wrapped to 0x10, the
    // difference is 0x110, which is positive, so the deadline has passed.
    return Integer(TickCount() - deadline) > 0;
}

bool AskRetry(const std::string& question)
{
    // Only Yes goes on; No or closing the dialog ends the retry.
    return MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
}

// Shuts down the layers still running when the program ends. Made at the first start of the record manager, after
// its binding, so it ends before the binding does; a layer that ends before it has left the list in its own
// shut-down, so no ended layer is shut down again.
class TLayerFinalizer {
public:
    void Add(THostFileLayer* layer)
    {
        // A layer loaded twice is listed once.
        if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) layers_.push_back(layer);
    }
    void Remove(THostFileLayer* layer)
    {
        layers_.erase(std::remove(layers_.begin(), layers_.end(), layer), layers_.end());
    }
    ~TLayerFinalizer()
    {
        // Shutdown calls Remove on this list, so the loop walks a copy.
        const std::vector<THostFileLayer*> running = layers_;
        for (THostFileLayer* layer : running) layer->Shutdown();
    }

private:
    std::vector<THostFileLayer*> layers_;
};

TLayerFinalizer& LayerFinalizer()
{
    static TLayerFinalizer finalizer;
    return finalizer;
}

// The status of one call on the caller's buffer.
SmallInt RunOnBuffer(TWinBtr& file, Word operation, void* buffer, Word length)
{
    // Engine calls throw on failure. This turns the throw into the status the file recorded, so
    // callers can switch on statuses.
    try {
        file.ExecuteOnBuffer(operation, buffer, length);
        return BtrStatus::Ok;
    } catch (const EBoreaEngineError&) {
        return file.GetStatus();
    }
}

SmallInt OpenStatus(TWinBtr& file, const std::string& path, SmallInt mode)
{
    try {
        file.Open(path, nullptr, ShortInt(mode));
        return BtrStatus::Ok;
    } catch (const EBoreaEngineError&) {
        return file.GetStatus();
    }
}

[[noreturn]] void FailOpen(const std::string& spec, SmallInt status)
{
    Fail("The file " + spec + " could not be opened.\r\r" + StatusLines(status) + ".");
}

[[noreturn]] void FailLocate(SmallInt status)
{
    Fail("A record could not be located in the file.\r\r" + StatusLines(status));
}

[[noreturn]] void FailDelete(SmallInt status)
{
    Fail("This record could not be deleted.\r" + StatusLines(status));
}

void CopyKeyToKeyBuffer(const std::string& key, Byte (&keyBuffer)[TWinBtr::KeyBufferSize])
{
    // The whole buffer is zeroed so bytes past the key are 0. The caller must have checked that
    // the key fits, as ExecuteKeyedOperation does.
    std::memset(keyBuffer, 0, sizeof(keyBuffer));
    std::memcpy(keyBuffer, key.data(), key.size());
}

const THostFileTagInfo* FindTag(const std::string& tag)
{
    // Linear search. An empty or unknown tag gives nullptr, so an untagged spec gets no structure.
    for (const THostFileTagInfo& info : TagTable) {
        if (tag == info.Name) return &info;
    }
    return nullptr;
}

SmallInt DeleteStatus(TWinBtr& file)
{
    try {
        file.Delete();
        return BtrStatus::Ok;
    } catch (const EBoreaEngineError&) {
        return file.GetStatus();
    }
}

Word StatWord(const std::vector<Byte>& stat, size_t offset)
{
    // Two bytes, low byte first.
    return Word(stat[offset] | stat[offset + 1] << 8);
}

// Whether the open file has the key number: its keys are numbered by their order unless the file gives numbers.
bool FileHasKey(TWinBtr& file, Byte key)
{
    // The stat buffer holds the key count at offset 4 and the flags at offset 10, with the segment
    // specs starting after the file spec. Segments flagged SegmentContinues belong to the same key
    // and are skipped, so each pass of the loop starts at a new key. Running out of buffer ends
    // the search with false.
    std::vector<Byte> stat(TWinBtr::StatBufferSize);
    file.GetStat(stat.data());
    const Integer keys = StatWord(stat, 4);
    const bool numbersGiven = (StatWord(stat, 10) & KeyNumbersGivenFlag) != 0;
    size_t segment = TWinBtr::FileSpecSize;
    for (Integer ordinal = 0; ordinal < keys && segment + TWinBtr::SegmentSpecSize <= stat.size(); ++ordinal) {
        if ((numbersGiven ? stat[segment + KeyNumberOffset] : ordinal) == key) return true;
        while (segment + TWinBtr::SegmentSpecSize <= stat.size() &&
               (StatWord(stat, segment + 4) & TWinBtr::SegmentContinues)) {
            segment += TWinBtr::SegmentSpecSize;
        }
        segment += TWinBtr::SegmentSpecSize;
    }
    return false;
}

THostFileLayer& ProgramLayer()
{
    // One layer per program, built at first use and destroyed at program end.
    static THostFileLayer layer;
    return layer;
}

// Shows why a numbered file cannot be opened and ends the program; the operation that needed it is not done.
[[noreturn]] void EndProgramWithoutFile(const std::string& spec)
{
    MessageDlg("Unable to open " + spec + ".\r\rYou will not be able to perform this operation at this time.\r\r" +
                       ContactForAssistanceText,
               mtError, TMsgDlgButtons{mbOK}, 0);
    // Terminate only queues the end of the program. Abort's silent exception then stops the
    // caller's operation at once.
    Application->Terminate();
    Abort();
}

}  // namespace

// ---- THostFileLayer

THostFileLayer::~THostFileLayer()
{
    // Shutdown also takes the layer off the finalizer's list, so the finalizer never reaches a
    // destroyed layer.
    Shutdown();
}

bool THostFileLayer::LoadBtrieveDll(std::string& errorText, size_t maxLength)
{
    // AlreadyInitialized counts as success, so a second load works. Only a successful load
    // registers the layer for the finalizer.
    const SmallInt status = StartBtrieveRequester(nullptr, DefaultRequesterDll);
    if (status != BtrStatus::Ok && status != BtrStatus::AlreadyInitialized) {
        errorText = BtrieveStatusText(status).substr(0, maxLength);
        return false;
    }
    LayerFinalizer().Add(this);
    requesterLoaded_ = true;
    return true;
}

TWinBtr& THostFileLayer::CheckFileNumber(Byte n)
{
    // The requester is checked before the slot, so with no requester loaded every numbered call
    // fails with the DLL message.
    if (!requesterLoaded_) Fail("WBTRV32.DLL is not loaded!");
    if (!slots_[n].File) {
        Fail(variant_.NumberInInvalidFileText ? "Filenumber " + IntToStr(n) + " is not valid!"
                                               : "Filenumber is not valid!");
    }
    return *slots_[n].File;
}

void THostFileLayer::CheckRecordBuffer(TWinBtr& file, const TDynCharArr& buffer)
{
    // The buffer must hold a whole record, and an empty buffer fails even if the record length is
    // 0.
    if (buffer.empty() || buffer.size() < file.GetRecordLength()) Fail("Databuffer is invalid!");
}

// A new structure for a tag with a record length, kept as that tag's latest; none for any other tag.
std::shared_ptr<TOVFileStructure> THostFileLayer::MakeTagStructure(const std::string& tag, Byte n)
{
    const THostFileTagInfo* info = FindTag(tag);
    if (!info || info->RecordLength < 0) return nullptr;
    auto structure = std::make_shared<TOVFileStructure>();
    structure->SetBufferLength(size_t(info->RecordLength));
    structure->FileNumber = n;
    // The structure is stored at the tag's position in TagTable. A later open of the same tag
    // replaces the stored one, while earlier holders keep theirs through the shared pointer.
    tagStructures_[size_t(info - TagTable)] = structure;
    return structure;
}

void THostFileLayer::ExecuteRecordOperation(Byte n, TDynCharArr& buffer, bool& endOfFile, bool& locked,
                                            Word operation)
{
    // Both flags are reset on every call, so a retry reads fresh results. End of file and a lock
    // come back as flags; any other status throws.
    locked = false;
    TWinBtr& file = CheckFileNumber(n);
    CheckRecordBuffer(file, buffer);
    endOfFile = false;
    const SmallInt status = RunOnBuffer(file, operation, buffer.data(), file.GetRecordLength());
    if (status == BtrStatus::Ok) return;
    if (status == BtrStatus::EndOfFile) {
        endOfFile = true;
    } else if (IsLockStatus(status)) {
        locked = true;
    } else {
        Fail("A record could not be read from the file.\r\r" + StatusLines(status));
    }
}

bool THostFileLayer::ExecuteKeyedOperation(Byte n, const std::string& key, TDynCharArr& buffer, bool& locked,
                                           bool& endOfFile, Word operation)
{
    locked = false;
    endOfFile = false;
    TWinBtr& file = CheckFileNumber(n);
    CheckRecordBuffer(file, buffer);
    // A key that is too long fails before anything is sent to the engine.
    if (key.size() > size_t(TWinBtr::KeyBufferSize)) {
        file.SetStatus(KeyBufferTooShort);
        FailLocate(KeyBufferTooShort);
    }
    // A slot whose file is not open goes to FailLocate with FileNotOpen.
    SmallInt status = BtrStatus::FileNotOpen;
    if (file.IsOpen()) {
        Byte keyBuffer[TWinBtr::KeyBufferSize];
        CopyKeyToKeyBuffer(key, keyBuffer);
        std::memcpy(file.KeyBuffer(), keyBuffer, sizeof(keyBuffer));
        status = RunOnBuffer(file, operation, buffer.data(), file.GetRecordLength());
    }
    // Only Ok returns true. A missing key is a plain miss, and locks and end of file are flagged.
    switch (status) {
    case BtrStatus::Ok: return true;
    case BtrStatus::RecordLocked:
    case BtrStatus::FileLocked: locked = true; return false;
    case BtrStatus::KeyNotFound: return false;
    case BtrStatus::EndOfFile: endOfFile = true; return false;
    // FailLocate throws, so control never leaves the switch here.
    default: FailLocate(status);
    }
}

// Repeats a locked read at once until the deadline, then asks whether to go on.
bool THostFileLayer::RetryLockedOperation(Byte n, TDynCharArr& buffer, const std::string* key, Word operation,
                                          bool& endOfFile)
{
    Cardinal deadline = LockRetryDeadline();
    // For unkeyed reads the result stays true, and ReadWithoutKey ignores it.
    bool result = true;
    for (;;) {
        bool locked = false;
        if (key) {
            result = ExecuteKeyedOperation(n, *key, buffer, locked, endOfFile, operation);
        } else {
            ExecuteRecordOperation(n, buffer, endOfFile, locked, operation);
        }
        if (!locked) return result;
        // Until the deadline the operation is repeated at once, with no pause.
        if (!DeadlinePassed(deadline)) continue;
        // No ends the read with EAbort, and Yes starts a fresh retry period.
        if (!AskRetry("A record lock was encountered.  Retry?")) Fail("A record lock was encountered.");
        deadline = LockRetryDeadline();
    }
}

void THostFileLayer::ReadWithoutKey(Byte n, TDynCharArr& buffer, bool& endOfFile, bool lock, Word operation)
{
    // The lock request is added once here, and the same operation is passed to the retry, so each
    // retry asks for the lock too.
    if (lock) operation += SingleNoWaitLockBias;
    bool locked = false;
    ExecuteRecordOperation(n, buffer, endOfFile, locked, operation);
    if (locked) RetryLockedOperation(n, buffer, nullptr, operation, endOfFile);
}

void THostFileLayer::RetryDeleteRecord(Byte n)
{
    // Each retry deletes the record the file is positioned on, as the first try did.
    Cardinal deadline = LockRetryDeadline();
    for (;;) {
        const SmallInt status = DeleteStatus(CheckFileNumber(n));
        if (status == BtrStatus::Ok) return;
        if (!IsLockStatus(status)) FailDelete(status);
        if (!DeadlinePassed(deadline)) continue;
        if (!AskRetry("A record lock was encountered.  Retry?")) Fail("A record lock was encountered.");
        deadline = LockRetryDeadline();
    }
}

void THostFileLayer::FreeAllFileSlots()
{
    // Drops each file object, structure and path without calling Close on the files.
    for (TBtrFile& slot : slots_) {
        slot.File.reset();
        slot.Structure.reset();
        slot.Path.clear();
    }
}

void THostFileLayer::OpenHostFile(Byte n, const std::string& spec, SmallInt mode)
{
    if (!requesterLoaded_) {
        std::string errorText;
        // If the requester cannot be loaded, the call returns quietly and the slot stays empty.
        if (!LoadBtrieveDll(errorText, MaxErrorTextLength)) return;
    }
    Cardinal deadline = LockRetryDeadline();
    TBtrFile& slot = slots_[n];
    // Opening a number that is already in use fails instead of replacing the file.
    if (slot.File) Fail("File already opened as number " + IntToStr(n) + ":\r" + slot.Path);
    // An untagged variant takes the whole spec, any ';' included, as the path.
    const THostFileSpec parts = variant_.Tagged ? SplitHostFileSpec(spec) : THostFileSpec{spec, ""};
    auto file = std::make_unique<TWinBtr>(nullptr);
    for (;;) {
        const SmallInt status = OpenStatus(*file, parts.Path, mode);
        if (status == BtrStatus::Ok) break;
        // Only a file lock and an incompatible open mode are retried; any other status fails at
        // once.
        if (status != BtrStatus::FileLocked && status != IncompatibleOpenMode) FailOpen(spec, status);
        if (!DeadlinePassed(deadline)) continue;
        if (!AskRetry("File:  " + spec + "\r\rA file lock was encountered.  Retry?")) FailOpen(spec, status);
        deadline = LockRetryDeadline();
    }
    // The slot is filled only after a successful open. On a failure the unique_ptr frees the
    // unopened file object.
    slot.File = std::move(file);
    slot.Path = parts.Path;
    slot.Structure = MakeTagStructure(parts.Tag, n);
}

void THostFileLayer::CloseHostFile(Byte n)
{
    TBtrFile& slot = slots_[n];
    // Closing an empty or unopened slot does nothing. A failed close throws before the slot is
    // cleared, so the slot keeps its file.
    if (!slot.File || !slot.File->IsOpen()) return;
    try {
        slot.File->Close();
    } catch (const EBoreaEngineError&) {
        Fail("The file " + slot.Path + " could not be closed.\r\r" + StatusLines(slot.File->GetStatus()));
    }
    slot.Path.clear();
    slot.Structure.reset();
    slot.File.reset();
}

bool THostFileLayer::IsFileOpen(Byte n) const
{
    return slots_[n].File && slots_[n].File->IsOpen();
}

void THostFileLayer::SetFileIndex(Byte n, Byte key)
{
    TWinBtr& file = CheckFileNumber(n);
    // The key is checked against the file's stat first. The status is set to InvalidKeyNumber so
    // that GetStatus reports why the call failed.
    if (!FileHasKey(file, key)) {
        file.SetStatus(BtrStatus::InvalidKeyNumber);
        Fail("Unable to set an index for file #" + IntToStr(n) + ".\r\r" + StatusLines(BtrStatus::InvalidKeyNumber));
    }
    file.SetKeyNumber(ShortInt(key));
}

bool THostFileLayer::GetEqualRecord(Byte n, const std::string& key, TDynCharArr& buffer, bool lock)
{
    const Word operation = Op::GetEqual + (lock ? SingleNoWaitLockBias : 0);
    bool locked = false;
    bool endOfFile = false;
    const bool found = ExecuteKeyedOperation(n, key, buffer, locked, endOfFile, operation);
    // The retry is entered only when the first try met a lock.
    if (!found && locked) return RetryLockedOperation(n, buffer, &key, operation, endOfFile);
    return found;
}

void THostFileLayer::InsertRecord(Byte n, const std::string& text)
{
    TWinBtr& file = CheckFileNumber(n);
    // The length passed is the prefix plus the text, cast to Word.
    std::string record(AutoIncrementLength, '\0');
    record += text;
    const SmallInt status = RunOnBuffer(file, Op::Insert, record.data(), Word(record.size()));
    if (status != BtrStatus::Ok) Fail("This record could not be written.\r" + StatusLines(status));
}

void THostFileLayer::DeleteCurrentRecord(Byte n)
{
    const SmallInt status = DeleteStatus(CheckFileNumber(n));
    if (status == BtrStatus::Ok) return;
    if (!IsLockStatus(status)) FailDelete(status);
    // A locked first delete goes on to the retry loop; any other failure has already thrown.
    RetryDeleteRecord(n);
}

void THostFileLayer::UnlockRecord(Byte n)
{
    Cardinal anyPosition = 0;
    const SmallInt status = RunOnBuffer(CheckFileNumber(n), Op::Unlock, &anyPosition, sizeof anyPosition);
    // A record that is not locked counts as success, so unlocking twice does not fail.
    if (status != BtrStatus::Ok && status != BtrStatus::RecordNotLocked)
        Fail("A record lock could not be released.\r\r" + StatusLines(status));
}

void THostFileLayer::BeginTransaction()
{
    if (!requesterLoaded_) Fail("WBTRV32.DLL is not loaded!");
    // Starting a transaction needs no open file, so an unopened scratch object is enough.
    TWinBtr scratch(nullptr);
    try {
        scratch.BeginTransaction(false);
    } catch (const EBoreaEngineError&) {
        Fail("A transaction could not be started.\r\r" + StatusLines(scratch.GetStatus()));
    }
}

void THostFileLayer::EndTransaction()
{
    TWinBtr scratch(nullptr);
    try {
        scratch.EndTransaction();
    } catch (const EBoreaEngineError&) {
        Fail("The changes could not be written.\r\r" + StatusLines(scratch.GetStatus()));
    }
}

void THostFileLayer::AbortTransaction()
{
    // Any engine error is swallowed, so aborting is harmless when nothing is pending.
    TWinBtr scratch(nullptr);
    try {
        scratch.AbortTransaction();
    } catch (const EBoreaEngineError&) {
        // No transaction was open: nothing is written to take back.
    }
}

Word THostFileLayer::GetRecordLength(Byte n)
{
    // An empty slot fails in CheckFileNumber before the length is read.
    TWinBtr& file = CheckFileNumber(n);
    try {
        return file.GetRecordLength();
    } catch (const EBoreaEngineError&) {
        Fail("Unable to retrieve record length.\r\r" + StatusLines(file.GetStatus()));
    }
}

void THostFileLayer::Shutdown()
{
    // Structures and slots are freed on every call. The requester is stopped, and the layer taken
    // off the finalizer's list, only while it is loaded, so a second call only frees again.
    for (auto& structure : tagStructures_) structure.reset();
    FreeAllFileSlots();
    if (!requesterLoaded_) return;
    StopBtrieveRequester();
    requesterLoaded_ = false;
    LayerFinalizer().Remove(this);
}

// ---- TOVFileStructure

void TOVFileStructure::GetFirst()
{
    // These reads go through the program's layer by FileNumber without locks, and leave their
    // results in Buffer and EndOfFile.
    GetFirstRecord(FileNumber, Buffer, EndOfFile, false);
}

void TOVFileStructure::GetNext()
{
    GetNextRecord(FileNumber, Buffer, EndOfFile, false);
}

// Returns false for a miss, a lock, end of file or a kind outside the table.
bool TOVFileStructure::GetByKey(const std::string& key, int kind)
{
    return GetRecordByKeyKind(FileNumber, key, Buffer, EndOfFile, kind);
}

// ---- the program's layer

const THostFileTagInfo& HostFileTagInfo(HostFileTag tag)
{
    // The tag is used as an index with no range check.
    return TagTable[size_t(tag)];
}

namespace {
// The open mode the two checks below use to open a file read-only.
constexpr ShortInt ReadOnlyMode = -2;

// The requester held while a file is opened directly for a check, which may come before any of the program's files
// loaded it.
class TRequesterHeld {
public:
    TRequesterHeld()
    {
        const SmallInt status = StartBtrieveRequester(nullptr, DefaultRequesterDll);
        // Only Ok or AlreadyInitialized sets held_, and only then does the destructor stop the
        // requester.
        held_ = status == BtrStatus::Ok || status == BtrStatus::AlreadyInitialized;
    }
    ~TRequesterHeld()
    {
        if (held_) StopBtrieveRequester();
    }
    TRequesterHeld(const TRequesterHeld&) = delete;
    TRequesterHeld& operator=(const TRequesterHeld&) = delete;

private:
    bool held_ = false;
};
}  // namespace

void CheckTagRecordLength(const std::string& path, Word length, HostFileTag tag)
{
    // The tag's table length is cast to Word before it is compared.
    if (length != Word(HostFileTagInfo(tag).RecordLength))
        Fail("The file " + path + " has records of " + IntToStr(length) + " bytes, not of its layout.");
}

void CheckTagLayout(const std::string& path, HostFileTag tag)
{
    // The requester is declared first so it is released last, after the file object.
    const TRequesterHeld requester;
    TWinBtr file(nullptr);
    const SmallInt status = OpenStatus(file, path, ReadOnlyMode);
    if (status != BtrStatus::Ok) FailOpen(path, status);
    const Word length = file.GetRecordLength();
    // The file is closed before the comparison, so a mismatch fails with no file left open.
    file.Close();
    CheckTagRecordLength(path, length, tag);
}

void CheckKeyedRead(const std::string& path, const std::string& key, ShortInt keyNumber)
{
    const TRequesterHeld requester;
    TWinBtr file(nullptr);
    SmallInt status = OpenStatus(file, path, ReadOnlyMode);
    if (status == BtrStatus::Ok) {
        try {
            // The key length is passed as a Byte.
            file.GetEqual(key.data(), Byte(key.size()), keyNumber);
        } catch (const EBoreaEngineError&) {
            status = file.GetStatus();
        }
        try {
            file.Close();
        } catch (const EBoreaEngineError&) {
        }
    }
    // A missing key still counts as a readable file. Errors from closing are ignored so that the
    // read's status decides the outcome.
    if (status != BtrStatus::Ok && status != BtrStatus::KeyNotFound)
        Fail("The file " + path + " is damaged or cannot be read.\r\r" + StatusLines(status) + ".");
}

THostFileSpec SplitHostFileSpec(const std::string& spec)
{
    // Splits at the first ';': "YClient.qf;CL" gives path YClient.qf and tag CL. With no ';' the
    // tag is empty.
    const size_t separator = spec.find(';');
    if (separator == std::string::npos) return {spec, ""};
    return {spec.substr(0, separator), spec.substr(separator + 1)};
}

void OpenHostFile(Byte n, const std::string& spec, SmallInt mode)
{
    ProgramLayer().OpenHostFile(n, spec, mode);
}

void CloseHostFile(Byte n)
{
    ProgramLayer().CloseHostFile(n);
}

bool IsFileOpen(Byte n)
{
    return ProgramLayer().IsFileOpen(n);
}

void SetFileIndex(Byte n, Byte key)
{
    ProgramLayer().SetFileIndex(n, key);
}

void GetFirstRecord(Byte n, TDynCharArr& buffer, bool& endOfFile, bool lock)
{
    ProgramLayer().ReadWithoutKey(n, buffer, endOfFile, lock, Op::GetFirst);
}

void GetNextRecord(Byte n, TDynCharArr& buffer, bool& endOfFile, bool lock)
{
    ProgramLayer().ReadWithoutKey(n, buffer, endOfFile, lock, Op::GetNext);
}

void GetPrevRecord(Byte n, TDynCharArr& buffer, bool& endOfFile, bool lock)
{
    ProgramLayer().ReadWithoutKey(n, buffer, endOfFile, lock, Op::GetPrev);
}

bool GetEqualRecord(Byte n, const std::string& key, TDynCharArr& buffer, bool lock)
{
    return ProgramLayer().GetEqualRecord(n, key, buffer, lock);
}

bool ExecuteKeyedOperation(Byte n, const std::string& key, TDynCharArr& buffer, bool& locked, bool& endOfFile,
                           Word operation)
{
    return ProgramLayer().ExecuteKeyedOperation(n, key, buffer, locked, endOfFile, operation);
}

bool GetRecordByKeyKind(Byte n, const std::string& key, TDynCharArr& buffer, bool& endOfFile, int kind)
{
    // A kind outside 0 to 4 returns false without touching endOfFile.
    if (kind < 0 || size_t(kind) >= std::size(KeyKindOperations)) return false;
    bool locked = false;
    // The lock flag is dropped, so a locked record reads as a miss and is not retried.
    return ExecuteKeyedOperation(n, key, buffer, locked, endOfFile, KeyKindOperations[kind]);
}

void InsertRecord(Byte n, const std::string& text)
{
    ProgramLayer().InsertRecord(n, text);
}

void DeleteCurrentRecord(Byte n)
{
    ProgramLayer().DeleteCurrentRecord(n);
}

void UnlockRecord(Byte n)
{
    ProgramLayer().UnlockRecord(n);
}

void BeginFileTransaction()
{
    ProgramLayer().BeginTransaction();
}

void EndFileTransaction()
{
    ProgramLayer().EndTransaction();
}

void AbortFileTransaction()
{
    ProgramLayer().AbortTransaction();
}

void OpenHostFileByNumber(Byte n)
{
    // Numbers past the table, null entries and files already open return at once. Number 2, for
    // example, opens HostDataDirectory\YCase.qf with tag CA and sets key 1.
    if (n >= std::size(HostFileTable) || !HostFileTable[n].Spec || IsFileOpen(n)) return;
    const THostFileEntry& entry = HostFileTable[n];
    try {
        OpenHostFile(n, HostDataDirectory + "\\" + entry.Spec, 0);
        SetFileIndex(n, entry.Key);
    } catch (const Exception&) {
        EndProgramWithoutFile(entry.Spec);
    }
}

const TBtrFile& HostFileSlot(Byte n)
{
    // The reference points into the program layer's slots and reflects later opens and closes.
    return ProgramLayer().Slot(n);
}

std::shared_ptr<TOVFileStructure> HostTagStructure(HostFileTag tag)
{
    return ProgramLayer().TagStructure(tag);
}

void ShutdownHostFiles()
{
    ProgramLayer().Shutdown();
}
