// A test's count of the windows the program's own code invalidates (by a rectangle or a region), and how often.
#pragma once

#include <map>

#include "hostdata/tests/ImportReplaced.h"
#include "rtl/Types.h"
#include "rtl/WinApi.h"

// The windows this program's own code invalidates, and how often, while the counter lives (what the system's
// controls invalidate of themselves is not counted).
class TInvalidations {
public:
    TInvalidations()
        : replaced_("user32.dll", "InvalidateRect", reinterpret_cast<const void*>(&Counting)),
          replacedRegion_("user32.dll", "InvalidateRgn", reinterpret_cast<const void*>(&CountingRegion))
    {
        counts_.clear();
        original_ = replaced_.Original<TInvalidateRect>();
        originalRegion_ = replacedRegion_.Original<TInvalidateRgn>();
    }
    Integer Count(HWND window) const
    {
        const auto found = counts_.find(window);
        return found == counts_.end() ? 0 : found->second;
    }

private:
    using TInvalidateRect = BOOL(WINAPI*)(HWND, const RECT*, BOOL);
    using TInvalidateRgn = BOOL(WINAPI*)(HWND, HRGN, BOOL);

    static BOOL WINAPI Counting(HWND window, const RECT* rect, BOOL erase)
    {
        ++counts_[window];
        return original_(window, rect, erase);
    }
    static BOOL WINAPI CountingRegion(HWND window, HRGN region, BOOL erase)
    {
        ++counts_[window];
        return originalRegion_(window, region, erase);
    }

    static inline std::map<HWND, Integer> counts_;
    static inline TInvalidateRect original_ = nullptr;
    static inline TInvalidateRgn originalRegion_ = nullptr;
    TImportReplaced replaced_, replacedRegion_;
};
