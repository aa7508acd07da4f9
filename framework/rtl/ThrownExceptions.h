// A test's count of the C++ exceptions this process throws while the counter lives, where a throw goes through the
// system's exception dispatch (the 64-bit build's unwinding); the 32-bit build unwinds on its own and is not seen.
#pragma once

#include "rtl/Types.h"
#include "rtl/WinApi.h"

class TThrownExceptions {
public:
    // Whether this build's throws go through the system, so that the counter sees them.
    static constexpr bool Seen =
#ifdef __SEH__
            true;
#else
            false;
#endif

    TThrownExceptions() : handler_(AddVectoredExceptionHandler(1, &Counting)) { count_ = 0; }
    ~TThrownExceptions() { RemoveVectoredExceptionHandler(handler_); }
    TThrownExceptions(const TThrownExceptions&) = delete;
    TThrownExceptions& operator=(const TThrownExceptions&) = delete;

    Integer Count() const { return count_; }

private:
    // The code the compiler's runtime raises a C++ throw with ("GCC").
    static constexpr DWORD CppThrowCode = 0x20474343;

    static LONG CALLBACK Counting(EXCEPTION_POINTERS* exception)
    {
        if (exception->ExceptionRecord->ExceptionCode == CppThrowCode) ++count_;
        return EXCEPTION_CONTINUE_SEARCH;
    }

    static inline Integer count_ = 0;
    PVOID handler_;
};
