/*
 * Builds and throws the engine's error exceptions, maps driver statuses to engine codes and reads
 * context texts from the program's string table. Every raising routine throws and never returns,
 * and a context text longer than EngineErrorTextMax is cut when the error is made.
 */
#include "engine/core/BseError.h"

#include "rtl/WinApi.h"

namespace {

std::string CutText(const std::string& text)
{
    return text.substr(0, EngineErrorTextMax);
}

}  // namespace

EBoreaEngineError::EBoreaEngineError(Word code) : EAbort(std::string()), code_(code) {}

EBoreaEngineError::EBoreaEngineError(Word code, const std::string& text)
        : EAbort(std::string()), code_(code), text_(CutText(text))
{
}

void EBoreaEngineError::GetNativeText(std::string& text) const
{
    text.clear();
}

void RaiseEngineError(Word code)
{
    throw EBoreaEngineError(code);
}

void RaiseEngineErrorText(Word code, const std::string& text)
{
    throw EBoreaEngineError(code, text);
}

void RaiseEOF()
{
    throw EBoreaEOFError();
}

void RaiseBOF()
{
    throw EBoreaBOFError();
}

void RaiseNotSupported(Integer textId)
{
    RaiseEngineErrorText(DBIERR_NOTSUPPORTED, LoadProgramString(textId));
}

Word MapStatusToCode(const TStatusCodePair* pairs, Integer count, Word status)
{
    // Status 0 passes through unmapped, so success never turns into an error code; with a pair {7,
    // DBIERR_EOF}, status 7 gives DBIERR_EOF and an unmatched 9 stays 9.
    if (status == 0 || count <= 0) return status;
    for (Integer i = 0; i < count; ++i) {
        if (pairs[i].Status == status) return pairs[i].Code;
    }
    return status;
}

std::string LoadProgramString(Integer id)
{
    // Ids outside the 16-bit range give an empty text without a resource lookup; longer entries
    // come back cut to fit the buffer.
    if (id < 0 || id > 0xFFFF) return std::string();
    char text[1024];
    const int length = LoadStringA(GetModuleHandleA(nullptr), UINT(id), text, sizeof(text));
    return length > 0 ? std::string(text, length) : std::string();
}
