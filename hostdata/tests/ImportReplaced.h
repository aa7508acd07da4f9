// A test's replacement of a function this program imports (in the code linked into the test program; a DLL's own
// calls are not reached), put back when the replacement ends.
#pragma once

#include <cstring>

#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"

class TImportReplaced {
public:
    // slot_ is declared before original_, so original_ reads the address the loader bound in the
    // slot. Original returns that address, and the destructor writes it back.
    TImportReplaced(const char* dll, const char* function, const void* replacement)
        : slot_(ImportSlot(dll, function)), original_(*slot_)
    {
        Write(reinterpret_cast<ULONG_PTR>(replacement));
    }
    ~TImportReplaced() { Write(original_); }
    // Copies are deleted so that only one object writes the saved address back.
    TImportReplaced(const TImportReplaced&) = delete;
    TImportReplaced& operator=(const TImportReplaced&) = delete;

    template <class TFunction>
    TFunction Original() const
    {
        // TFunction must be a function pointer type with the imported function's signature.
        return reinterpret_cast<TFunction>(original_);
    }

private:
    // The program's import address slot of the function.
    static ULONG_PTR* ImportSlot(const char* dll, const char* function)
    {
        // GetModuleHandleA(nullptr) is the executable's own image, so only the imports of the code
        // linked into it are searched.
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        const auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
             ++entry) {
            if (!SameText(reinterpret_cast<const char*>(base + entry->Name), dll)) continue;
            // OriginalFirstThunk names the imports and FirstThunk holds their bound addresses at
            // the same index, so the two are stepped together.
            auto* named = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
            auto* bound = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            for (; named->u1.AddressOfData; ++named, ++bound) {
                // An import by ordinal has no name to compare, so it is passed over.
                if (IMAGE_SNAP_BY_ORDINAL(named->u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + named->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                    return reinterpret_cast<ULONG_PTR*>(&bound->u1.Function);
            }
        }
        return nullptr;
    }

    void Write(ULONG_PTR function)
    {
        DWORD protection = 0;
        // The slot's page is made writable only for this one store, then given its previous
        // protection back.
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = function;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    ULONG_PTR* slot_;
    ULONG_PTR original_;
};
