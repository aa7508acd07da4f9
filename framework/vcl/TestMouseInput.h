// The input record of a mouse event at a point of the screen, for tests and benchmarks that move and click as a
// person does.
#pragma once

#include "rtl/WinApi.h"
#include "vcl/Graphics.h"

// Absolute coordinates run 0..65535 over the primary screen.
inline INPUT AbsoluteMouseInput(DWORD flags, TPoint screen)
{
    const Int64 width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG((Int64(screen.x) * 65536 + width - 1) / width);
    input.mi.dy = LONG((Int64(screen.y) * 65536 + height - 1) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}
