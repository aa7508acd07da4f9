// A test's count of the fonts this program's own code selects into window DCs while the counter lives: the window
// system realizes a font afresh at each such selection (the system's own controls' selections are not counted).
#pragma once

#include "hostdata/tests/ImportReplaced.h"
#include "rtl/Types.h"
#include "rtl/WinApi.h"

class TFontSelections {
public:
    TFontSelections() : replaced_("gdi32.dll", "SelectObject", reinterpret_cast<const void*>(&Counting))
    {
        count_ = 0;
        original_ = replaced_.Original<TSelectObject>();
    }

    Integer Count() const { return count_; }

private:
    using TSelectObject = HGDIOBJ(WINAPI*)(HDC, HGDIOBJ);

    static HGDIOBJ WINAPI Counting(HDC dc, HGDIOBJ object)
    {
        if (GetObjectType(object) == OBJ_FONT && WindowFromDC(dc)) ++count_;
        return original_(dc, object);
    }

    static inline Integer count_ = 0;
    static inline TSelectObject original_ = nullptr;
    TImportReplaced replaced_;
};
