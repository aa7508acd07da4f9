// The conversions between the ANSI and OEM character sets.
#include "rtl/CodePages.h"

#include <array>

#include "rtl/WinApi.h"

namespace {

using TSystemConversion = BOOL(WINAPI*)(LPCSTR, LPSTR, DWORD);

// Between two single-byte code pages a conversion maps each byte on its own: the system's answer for every byte,
// asked once, stands in for a call per text. Where either code page has multi-byte characters the system converts.
struct TConversion {
    TSystemConversion System = nullptr;
    bool ByteWise = false;
    std::array<char, 256> Map{};
};

bool SingleByteCodePage(UINT codePage)
{
    CPINFO info{};
    return GetCPInfo(codePage, &info) && info.MaxCharSize == 1;
}

TConversion Prepare(TSystemConversion system)
{
    TConversion conversion;
    conversion.System = system;
    conversion.ByteWise = SingleByteCodePage(CP_ACP) && SingleByteCodePage(CP_OEMCP);
    if (!conversion.ByteWise) return conversion;
    std::array<char, 256> bytes;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i);
    system(bytes.data(), conversion.Map.data(), DWORD(bytes.size()));
    return conversion;
}

void Convert(const TConversion& conversion, const char* source, char* dest, Cardinal length)
{
    if (length == 0) return;
    if (!conversion.ByteWise) {
        conversion.System(source, dest, length);
        return;
    }
    for (Cardinal i = 0; i < length; ++i) dest[i] = conversion.Map[Byte(source[i])];
}

}  // namespace

void CharToOemBuffer(const char* source, char* dest, Cardinal length)
{
    static const TConversion conversion = Prepare(&CharToOemBuffA);
    Convert(conversion, source, dest, length);
}

void OemToCharBuffer(const char* source, char* dest, Cardinal length)
{
    static const TConversion conversion = Prepare(&OemToCharBuffA);
    Convert(conversion, source, dest, length);
}

std::string CharToOemString(const std::string& s)
{
    std::string result(s.size(), '\0');
    CharToOemBuffer(s.data(), result.data(), Cardinal(s.size()));
    return result;
}

std::string OemToCharString(const std::string& s)
{
    std::string result(s.size(), '\0');
    OemToCharBuffer(s.data(), result.data(), Cardinal(s.size()));
    return result;
}
