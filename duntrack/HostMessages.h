// The messages the host product steers the tracking program with, and the texts of the global atoms that name
// the client or the client-matter they are about.
#pragma once

#include <optional>
#include <string>

#include "rtl/WinApi.h"

extern const char* const BringAcctStatToFrontName;
extern const char* const JustCalledFromClientName;
extern const char* const JustCalledFromCaseName;
extern const char* const JustCalledFromAccountStatusName;
extern const char* const AccountStatusRefreshName;

constexpr size_t AtomClientCodeLength = 7;
constexpr size_t AtomCaseNameLength = 72;
constexpr size_t AtomSuffixLength = 7;

// What an atom names; parts the text does not reach are empty.
struct THostAccount {
    std::string ClientCode;
    std::string ClientName;
    std::string CaseSuffix;
};

// Client message: code in 1-7, name from 8 on.
THostAccount ClientAtomAccount(const std::string& text);
// Case message: code in 1-7, name in 8-79, suffix in 80-86.
THostAccount CaseAtomAccount(const std::string& text);
// The atom texts the host sends: code and name padded to their places.
std::string ClientAtomText(const std::string& clientCode, const std::string& clientName);
std::string CaseAtomText(const std::string& clientCode, const std::string& clientName, const std::string& caseSuffix);

// The atom's name (at most 255 characters); none when it cannot be read.
std::optional<std::string> ReadGlobalAtom(ATOM atom);
