// A thread keeps its own thread block and thread storage when the system returns it from an exception handler or an
// APC, after another thread has started and ended: under emulation it once went on with the ended thread's.
#include <string>

#include <gtest/gtest.h>

#include "rtl/WinApi.h"

namespace {

constexpr DWORD kTestException = 0xE0000001;

LONG CALLBACK ContinueAfterTestException(EXCEPTION_POINTERS* info)
{
    return info->ExceptionRecord->ExceptionCode == kTestException ? EXCEPTION_CONTINUE_EXECUTION
                                                                   : EXCEPTION_CONTINUE_SEARCH;
}

void RaiseAndContinue()
{
    void* handler = AddVectoredExceptionHandler(1, ContinueAfterTestException);
    RaiseException(kTestException, 0, 0, nullptr);
    RemoveVectoredExceptionHandler(handler);
}

void CALLBACK DoNothing(ULONG_PTR) {}

void RunAnApc()
{
    QueueUserAPC(DoNothing, GetCurrentThread(), 0);
    SleepEx(0, TRUE);
}

DWORD WINAPI EndAtOnce(void*) { return 0; }

struct TReturn {
    const char* Name;
    void (*Run)();
};

class ThreadBlocks : public ::testing::TestWithParam<TReturn> {};

TEST_P(ThreadBlocks, StayTheThreadsOwnAfterAnotherThreadEnded)
{
    const DWORD id = GetCurrentThreadId();
    const DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int marker = 0;
    TlsSetValue(slot, &marker);
    HANDLE thread = CreateThread(nullptr, 0, EndAtOnce, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    GetParam().Run();

    EXPECT_EQ(GetCurrentThreadId(), id);
    EXPECT_EQ(TlsGetValue(slot), &marker);
    TlsFree(slot);
}

INSTANTIATE_TEST_SUITE_P(Returns, ThreadBlocks,
                         ::testing::Values(TReturn{"Exception", RaiseAndContinue}, TReturn{"Apc", RunAnApc}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
