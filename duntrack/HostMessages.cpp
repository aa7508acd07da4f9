/*
 * Holds the names of the registered host messages, and packs and unpacks the fixed-column texts of
 * the global atoms sent with them. A client text has the code in columns 1-7 and the name after
 * it. A case text has a 72-column name and then a 7-column suffix. ReadGlobalAtom fetches an
 * atom's text, and the parse functions split that text into an account.
 */
#include "duntrack/HostMessages.h"

#include "rtl/StringRoutines.h"

const char* const BringAcctStatToFrontName = "OV_BringAcctStatToFront";
const char* const JustCalledFromClientName = "OV_Msg_JustCalledFromClient";
const char* const JustCalledFromCaseName = "OV_Msg_JustCalledFromCase";
const char* const JustCalledFromAccountStatusName = "OV_Msg_JustCalledFromAccountStatus";
const char* const AccountStatusRefreshName = "OV_Msg_AccountStatusRefresh";

namespace {

constexpr Integer AtomBufferSize = 256;
// Copy counts from 1, so the name starts at column 8 and the suffix at 8 + 72 = 80.
constexpr Integer NameStart = AtomClientCodeLength + 1;
constexpr Integer SuffixStart = NameStart + AtomCaseNameLength;

std::string Padded(const std::string& text, size_t length)
{
    // Longer text is cut and shorter text is padded with spaces, so "AB" at width 7 becomes "AB"
    // followed by five spaces.
    std::string padded = text.substr(0, length);
    padded.resize(length, ' ');
    return padded;
}

}  // namespace

THostAccount ClientAtomAccount(const std::string& text)
{
    // The client name takes everything from column 8, up to 255 characters; the suffix stays
    // empty.
    return {Copy(text, 1, AtomClientCodeLength), Copy(text, NameStart, AtomBufferSize - 1), ""};
}

THostAccount CaseAtomAccount(const std::string& text)
{
    return {Copy(text, 1, AtomClientCodeLength), Copy(text, NameStart, AtomCaseNameLength),
            Copy(text, SuffixStart, AtomSuffixLength)};
}

std::string ClientAtomText(const std::string& clientCode, const std::string& clientName)
{
    return Padded(clientCode, AtomClientCodeLength) + clientName;
}

std::string CaseAtomText(const std::string& clientCode, const std::string& clientName, const std::string& caseSuffix)
{
    return Padded(clientCode, AtomClientCodeLength) + Padded(clientName, AtomCaseNameLength) +
           Padded(caseSuffix, AtomSuffixLength);
}

std::optional<std::string> ReadGlobalAtom(ATOM atom)
{
    char buffer[AtomBufferSize] = {};
    // GlobalGetAtomNameA returns 0 when the atom cannot be read, and that is turned into no value.
    const UINT length = GlobalGetAtomNameA(atom, buffer, AtomBufferSize - 1);
    if (length == 0) return std::nullopt;
    return std::string(buffer, length);
}
