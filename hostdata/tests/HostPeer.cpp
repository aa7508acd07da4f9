// Another workstation on the host's record files, for the programs' tests that need a second process:
//   add <data directory> <client> <case> <number> <text>  saves one note in note.qf as a program does, then ends;
//   delete <data directory> <client> <case> <number>       deletes that note of note.qf, then ends;
//   lock <data directory> <file> <key> <locked> <release>  locks the first record of the file whose key 1 is at
//                                                         least the key, as the host does (a read with a lock bias),
//                                                         and sets the event named locked; once the event named
//                                                         release is set it unlocks the record and resets locked;
//                                                         then it waits to be killed;
//   fill <data directory> <file> <record> <writing>        inserts the record (in hexadecimal, without its
//                                                         autoincrement field) again and again, each on its own, as
//                                                         a person enters records; it sets the event named writing
//                                                         after the first and goes on until it is killed.
// Exit code 0 after an add or a delete; 1 for wrong arguments, 2 when the file or the record fails.
#include <string>

#include "hostdata/BFilesU2.h"
#include "rtl/Format.h"
#include "rtl/WinApi.h"

namespace {

constexpr Byte PeerFile = 99;

int AddNote(char** argv)
{
    OpenHostFile(PeerFile, std::string(argv[2]) + "\\note.qf", 0);
    SetFileIndex(PeerFile, 1);
    InsertRecord(PeerFile, Format("%-7s%-7s%1s%-78s", {std::string(argv[3]), std::string(argv[4]),
                                                       std::string(argv[5]), std::string(argv[6])}));
    ShutdownHostFiles();
    return 0;
}

int DeleteNote(char** argv)
{
    OpenHostFile(PeerFile, std::string(argv[2]) + "\\note.qf", 0);
    SetFileIndex(PeerFile, 1);
    TDynCharArr record(HostFileSlot(PeerFile).File->GetRecordLength());
    if (!GetEqualRecord(PeerFile, Format("%-7s%-7s%1s", {std::string(argv[3]), std::string(argv[4]),
                                                         std::string(argv[5])}),
                        record, false))
        return 2;
    DeleteCurrentRecord(PeerFile);
    ShutdownHostFiles();
    return 0;
}

// The record found must hold the key, so a key matching no record locks nothing.
int LockRecord(char** argv)
{
    OpenHostFile(PeerFile, std::string(argv[2]) + "\\" + argv[3], 0);
    SetFileIndex(PeerFile, 1);
    const std::string key = argv[4];
    TDynCharArr record(HostFileSlot(PeerFile).File->GetRecordLength());
    bool locked = false, endOfFile = false;
    if (!ExecuteKeyedOperation(PeerFile, key, record, locked, endOfFile,
                               BtrOperation::GetGreaterOrEqual + TWinBtr::SingleNoWaitLockBias) ||
        std::string(record.begin(), record.end()).find(key) == std::string::npos)
        return 2;
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[5]);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[6]);
    if (!held || !release || !SetEvent(held) || WaitForSingleObject(release, INFINITE) != WAIT_OBJECT_0) return 2;
    UnlockRecord(PeerFile);
    if (!ResetEvent(held)) return 2;
    Sleep(INFINITE);
    return 0;
}

int FillFile(char** argv)
{
    OpenHostFile(PeerFile, std::string(argv[2]) + "\\" + argv[3], 0);
    const std::string hex = argv[4];
    std::string record;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) record += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    InsertRecord(PeerFile, record);
    HANDLE writing = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[5]);
    if (!writing || !SetEvent(writing)) return 2;
    for (;;) {
        Sleep(10);
        InsertRecord(PeerFile, record);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string verb = argc > 1 ? argv[1] : "";
    try {
        if (verb == "add" && argc == 7) return AddNote(argv);
        if (verb == "delete" && argc == 6) return DeleteNote(argv);
        if (verb == "lock" && argc == 7) return LockRecord(argv);
        if (verb == "fill" && argc == 6) return FillFile(argv);
        return 1;
    } catch (const std::exception&) {
        return 2;
    }
}
