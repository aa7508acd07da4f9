// A record locked by another process: the requester's lock holder (reqshell_lock_holder.exe beside the test
// program) opens a record file, locks the record whose key 0 is a 4-byte integer id, and holds the lock until it is
// killed, which frees the lock as a dead workstation's does.
#pragma once

#include <string>
#include <vector>

#include "rtl/WinApi.h"

class TRecordLockedElsewhere {
public:
    TRecordLockedElsewhere(const std::string& filePath, int id)
    {
        const std::string eventName = "vxlock_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(id);
        HANDLE locked = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
        std::string commandLine =
            "\"" + ProgramFolder() + "reqshell_lock_holder.exe\" \"" + filePath + "\" " + std::to_string(id) + " " +
            eventName;
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (locked && CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &started)) {
            CloseHandle(started.hThread);
            process_ = started.hProcess;
            const HANDLE waited[] = {locked, process_};
            held_ = WaitForMultipleObjects(2, waited, FALSE, 30000) == WAIT_OBJECT_0;
        }
        if (locked) CloseHandle(locked);
    }
    ~TRecordLockedElsewhere() { Release(); }
    TRecordLockedElsewhere(const TRecordLockedElsewhere&) = delete;
    TRecordLockedElsewhere& operator=(const TRecordLockedElsewhere&) = delete;

    // True once the other process holds the lock.
    bool Held() const { return held_; }
    // Kills the other process; its lock goes with it.
    void Release()
    {
        if (!process_) return;
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 30000);
        CloseHandle(process_);
        process_ = nullptr;
        held_ = false;
    }

private:
    static std::string ProgramFolder()
    {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder = path;
        return folder.substr(0, folder.find_last_of("\\/") + 1);
    }

    HANDLE process_ = nullptr;
    bool held_ = false;
};
