// Processes beside a test program, for the tests where two writers meet: the host peer (another workstation on the
// host's record files, hostdata/tests/HostPeer.cpp) and one test of the test program itself run in a child process
// that the test kills.
#pragma once

#include <memory>
#include <string>

#include "rtl/WinApi.h"

// CreateProcessA of path with the command line, tried again a few times: Wine now and then fails to create a process
// on a loaded machine. The system's error of the last try where none succeeded.
bool StartProcess(const std::string& path, std::string commandLine, PROCESS_INFORMATION& started, DWORD& error);

class TSecondProcess {
public:
    // Starts a program of the test program's folder with the arguments.
    TSecondProcess(const std::string& program, const std::string& arguments);
    // Kills the process when it still runs.
    ~TSecondProcess();
    TSecondProcess(const TSecondProcess&) = delete;
    TSecondProcess& operator=(const TSecondProcess&) = delete;

    bool Started() const { return process_ != nullptr; }
    // The system's error where it did not start.
    DWORD StartError() const { return startError_; }
    DWORD Id() const { return id_; }
    // The exit code once the process ended; -1 when it still runs after the time.
    long Wait(DWORD timeoutMs = 60000);
    // Waits until the event is set (true), or the process ends or the time is up (false).
    bool WaitForEvent(HANDLE event, DWORD timeoutMs = 60000);
    void Kill();

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    DWORD startError_ = 0;
};

// A named event shared with a second process.
class TProcessSignal {
public:
    TProcessSignal();
    ~TProcessSignal();
    TProcessSignal(const TProcessSignal&) = delete;
    TProcessSignal& operator=(const TProcessSignal&) = delete;

    const std::string& Name() const { return name_; }
    HANDLE Handle() const { return event_; }

private:
    std::string name_;
    HANDLE event_ = nullptr;
};

// Another workstation saves one note ("add" of the host peer); true when it did.
bool AddNoteElsewhere(const std::string& dataDirectory, const std::string& client, const std::string& suffix,
                      const std::string& number, const std::string& text);
// Another workstation deletes one note ("delete" of the host peer); true when it did.
bool DeleteNoteElsewhere(const std::string& dataDirectory, const std::string& client, const std::string& suffix,
                         const std::string& number);
// A record locked at another workstation: the host peer holds it until it is released or the object is freed.
class THeldRecord {
public:
    THeldRecord(const std::string& dataDirectory, const std::string& file, const std::string& key);
    THeldRecord(const THeldRecord&) = delete;
    THeldRecord& operator=(const THeldRecord&) = delete;

    bool Held() const { return held_; }
    // The workstation unlocks the record and goes on running; true once it did.
    bool Release();

private:
    TProcessSignal locked_, release_;
    TSecondProcess peer_;
    bool held_ = false;
};

// Another workstation locks the record of the data directory's file, the first whose key 1 is at least the key and
// holds it; null (after a test failure) when it could not lock it.
std::unique_ptr<THeldRecord> LockRecordElsewhere(const std::string& dataDirectory, const std::string& file,
                                                 const std::string& key);
// The same for one note.
std::unique_ptr<THeldRecord> LockNoteElsewhere(const std::string& dataDirectory, const std::string& client,
                                               const std::string& suffix, const std::string& number);

// Runs one test of this test program, disabled or not, in a child process, with the signal's name and a data
// directory in its environment.
std::unique_ptr<TSecondProcess> StartChildTest(const std::string& testName, const TProcessSignal& signal,
                                               const std::string& dataDirectory = "");
// In such a child: the parent's data directory.
std::string ParentDataDirectory();
// In such a child: sets the parent's signal and waits to be killed.
[[noreturn]] void SignalParentAndWait();
