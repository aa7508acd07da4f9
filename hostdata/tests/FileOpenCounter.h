// A test's count of the files this program opens by name through its own import of CreateFileA (the code linked
// into the test program; a DLL's opens are not counted), while the counter lives.
#pragma once

#include <string>
#include <vector>

#include "hostdata/tests/ImportReplaced.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"

class TFileOpenCounter {
public:
    TFileOpenCounter() : replaced_("kernel32.dll", "CreateFileA", reinterpret_cast<const void*>(&Counting))
    {
        names_.clear();
        original_ = replaced_.Original<TCreateFileA>();
    }
    TFileOpenCounter(const TFileOpenCounter&) = delete;
    TFileOpenCounter& operator=(const TFileOpenCounter&) = delete;

    // The opens of paths ending in the file name (any case).
    int Count(const std::string& fileName) const
    {
        int count = 0;
        for (const std::string& name : names_)
            if (name.size() >= fileName.size() &&
                SameText(name.substr(name.size() - fileName.size()), fileName))
                ++count;
        return count;
    }

private:
    using TCreateFileA = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

    static HANDLE WINAPI Counting(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags, HANDLE model)
    {
        names_.push_back(name ? name : "");
        return original_(name, access, share, security, disposition, flags, model);
    }

    static inline std::vector<std::string> names_;
    static inline TCreateFileA original_ = nullptr;
    TImportReplaced replaced_;
};
