// A test's count of the files this program opens by name through its own import of CreateFileA (the code linked
// into the test program; a DLL's opens are not counted), while the counter lives.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"

class TFileOpenCounter {
public:
    TFileOpenCounter()
    {
        names_.clear();
        slot_ = ImportSlot("kernel32.dll", "CreateFileA");
        original_ = reinterpret_cast<TCreateFileA>(*slot_);
        Replace(reinterpret_cast<ULONG_PTR>(&Counting));
    }
    ~TFileOpenCounter() { Replace(reinterpret_cast<ULONG_PTR>(original_)); }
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

    // The program's import address slot of the function.
    static ULONG_PTR* ImportSlot(const char* dll, const char* function)
    {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        const auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
             ++entry) {
            if (!SameText(reinterpret_cast<const char*>(base + entry->Name), dll)) continue;
            auto* named = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
            auto* bound = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            for (; named->u1.AddressOfData; ++named, ++bound) {
                if (IMAGE_SNAP_BY_ORDINAL(named->u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + named->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                    return reinterpret_cast<ULONG_PTR*>(&bound->u1.Function);
            }
        }
        return nullptr;
    }

    void Replace(ULONG_PTR function)
    {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = function;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    static inline std::vector<std::string> names_;
    static inline TCreateFileA original_ = nullptr;
    ULONG_PTR* slot_ = nullptr;
};
