/*
 * Reads and writes the workstation's configuration strings under HKEY_LOCAL_MACHINE, and holds
 * small helpers that the forms share for hover notices, frame styles and lookup combos. A
 * configuration name is first mapped to a registry key and a value name. In alias mode AliasPlace
 * does the mapping, and in host mode HostPlace does it. The value is then read through
 * ReadMachineString. Writes go through WriteConfigValue, which picks the key from the name and
 * hands one or more values to WriteValues. Every registry failure ends in an information box and
 * an empty or false result, never in an exception for the caller.
 */
#include "hostdata/OVWCon.h"

#include <memory>
#include <utility>
#include <vector>

#include "rtl/Registry.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vxcontrols/lookup/vxdblook.h"

// Message texts for the program's dialogs; the read and write failure messages below end with
// ContactForAssistanceText.
const std::string CallForAssistanceSuffix = "\r\rPlease call KDV, Inc. for assistance.";
const std::string ContactForAssistanceText = "Please contact KDV, Inc. for assistance.";
const std::string NoAccessText = "Sorry, you don't have access to this function.";
const std::string MinusNinetyNineText = "-99";

// Registry paths, taken relative to HKEY_LOCAL_MACHINE because MachineRegistry sets that root:
// three alias keys and the host and remote settings keys.
const std::string AliasKeyVavuz = "\\Software\\Borea\\Btrieve\\Aliases\\VAVUZ";
const std::string AliasKeyOvwmas = "\\Software\\Borea\\Btrieve\\Aliases\\OVWMAS";
const std::string AliasKeyOvmngr = "\\Software\\Borea\\Btrieve\\Aliases\\OVMNGR";
const std::string HostKey = "\\Software\\KDV\\Ordavane\\Host";
const std::string RemoteKey = "\\Software\\KDV\\Ordavane\\Remote";

// The control that PostHoverToMainForm leaves out; while it is null, no hover message is posted at
// all.
TControl* HoverWatchedControl = nullptr;

namespace {

// Where a configuration name is stored: the registry key and the value name under it.
struct TConfigPlace {
    std::string Key;
    std::string ValueName;
};

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, so "REM" does not match "REMOTE".
    return text.compare(0, prefix.size(), prefix) == 0;
}

TConfigPlace AliasPlace(const std::string& name)
{
    // Names starting with REMOTE or CMDATA read PhysicalName under their own alias key, whatever
    // follows the prefix. For example, "REMOTEPhysicalName" gives {AliasKeyOvwmas,
    // "PhysicalName"}. Any other name is itself the value name under the VAVUZ alias key.
    if (StartsWith(name, "REMOTE")) return {AliasKeyOvwmas, "PhysicalName"};
    if (StartsWith(name, "CMDATA")) return {AliasKeyOvmngr, "PhysicalName"};
    return {AliasKeyVavuz, name};
}

TConfigPlace HostPlace(const std::string& name)
{
    // The four prefixes select values under the remote key, and REMOTE is tested first. So
    // "REMOTE..." reads AuditPrinter, as "APRINTER" does, and "PRINTEROPTS" reads
    // BatchPrintOptions. Any other name is read under the host key by its own name.
    if (StartsWith(name, "REMOTE")) return {RemoteKey, "AuditPrinter"};
    if (StartsWith(name, "BPRINTER")) return {RemoteKey, "BatchPrinter"};
    if (StartsWith(name, "APRINTER")) return {RemoteKey, "AuditPrinter"};
    if (StartsWith(name, "PRINTEROPTS")) return {RemoteKey, "BatchPrintOptions"};
    return {HostKey, name};
}

void ShowInformation(const std::string& text)
{
    // An information box with only an OK button, used for every failure message here.
    MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0);
}

std::unique_ptr<TRegistry> MachineRegistry()
{
    // The caller owns the registry object, which is freed with the unique_ptr.
    auto registry = std::make_unique<TRegistry>();
    registry->SetRootKey(HKEY_LOCAL_MACHINE);
    return registry;
}

// The remote printer value a name selects by its first character.
std::string RemotePrinterValueName(const std::string& name)
{
    // Reads name[0] without a size check; WriteConfigValue calls this only after
    // IsRemotePrinterName, which needs at least eight characters. For example, "APRINTER" gives
    // AuditPrinter, and "BPRINTER" or any other first letter gives BatchPrinter.
    if (name[0] == 'A') return "AuditPrinter";
    if (name[0] == 'P') return "BatchPrintOptions";
    return "BatchPrinter";
}

bool IsRemotePrinterName(const std::string& name)
{
    // True only when PRINTER starts at the second character: "BPRINTER" matches, but "PRINTEROPTS"
    // (position 0) and "PRINTER" alone do not.
    return name.find("PRINTER") == 1;
}

// Opens key (never created) and writes the values; false after a message when the key does not open or a write
// fails.
bool WriteValues(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values,
                 const std::string& keyFailureText, const std::string& writeFailureText)
{
    auto registry = MachineRegistry();
    // Passing false means a missing key is reported with keyFailureText and not created.
    if (!registry->OpenKey(key, false)) {
        ShowInformation(keyFailureText);
        return false;
    }
    try {
        // Values are written in order; a write that throws stops the rest, while the earlier
        // values stay written.
        for (const auto& [valueName, data] : values) registry->WriteString(valueName, data);
    } catch (const Exception&) {
        ShowInformation(writeFailureText);
        return false;
    }
    return true;
}

}  // namespace

std::string ReadMachineString(const std::string& key, const std::string& valueName, const std::string& failureText)
{
    // Any exception from opening or reading is treated like a key that does not open: the message
    // shows and the result is empty. A caller therefore cannot tell a failure from a stored empty
    // string.
    try {
        auto registry = MachineRegistry();
        if (registry->OpenKeyReadOnly(key)) return registry->ReadString(valueName);
    } catch (const Exception&) {
    }
    ShowInformation(failureText);
    return "";
}

std::string ReadConfigValue(const std::string& name, bool aliasMode)
{
    // The failure message names the mapped value name, not the name passed in; for example,
    // "CMDATA1" reports 'PhysicalName'.
    const TConfigPlace place = aliasMode ? AliasPlace(name) : HostPlace(name);
    return ReadMachineString(place.Key, place.ValueName,
                             "Not able to read the '" + place.ValueName + "' value from the registry at this time." +
                                     ContactForAssistanceText);
}

bool WriteConfigValue(const std::string& name, const std::string& data)
{
    const std::string resetFailure = "Unable to reset the '" + name + "' value at this time." + ContactForAssistanceText;
    // Only this exact name writes two values in one open of the VAVUZ alias key: the data as
    // PhysicalName and a fixed mode description.
    if (name == "REMOTEPhysicalName") {
        return WriteValues(AliasKeyVavuz, {{"PhysicalName", data}, {"Descripton", "REMOTE Mode"}}, resetFailure,
                           resetFailure);
    }
    // Printer names write under the remote key; only a failure to open that key gets its own
    // remote-printer message.
    if (IsRemotePrinterName(name)) {
        return WriteValues(RemoteKey, {{RemotePrinterValueName(name), data}},
                           "Unable to reset the remote default printer value at this time." + ContactForAssistanceText,
                           resetFailure);
    }
    // Every other name becomes a value of that name under the host key.
    return WriteValues(HostKey, {{name, data}}, resetFailure, resetFailure);
}

void PostHoverToMainForm()
{
    // Nothing is posted without a watched control, an application object or a main form.
    if (!HoverWatchedControl || !Application || !Application->MainForm()) return;
    POINT cursor{};
    if (!GetCursorPos(&cursor)) return;
    TWinControl* underCursor = FindVCLWindow(WindowFromPoint(cursor));
    // Posts only when the cursor is over a found control that has a non-empty name and is not the
    // watched control; the message is queued, so the main form handles it later.
    if (!underCursor || underCursor->Name().empty() || underCursor == HoverWatchedControl) return;
    PostMessageA(Application->MainForm()->Handle(), HoverMessage, 0, 0);
}

void StripFormFrameStyle(TCreateParams& params)
{
    // Clears just the three frame bits and keeps every other style bit.
    params.Style &= ~DWORD(WS_DLGFRAME | WS_BORDER | WS_THICKFRAME);
}

void SetLookupComboSearch(TvxDBCustomLookupCombo* combo, bool on)
{
    // The three search features switch on and off together; off leaves the sequential search
    // options empty.
    combo->SetAutoDropDown(on);
    combo->SetShowMatchText(on);
    combo->SetSeqSearchOptions(on ? TvxSeqSearchOptions{ssoEnabled} : TvxSeqSearchOptions{});
}

void LookupComboKeyFilter(TvxDBCustomLookupCombo* combo, Word& key, bool blankKeyZero)
{
    // Backspace, Delete and the caret-moving keys count as editing keys.
    const bool editingKey = key == VK_BACK || key == VK_DELETE || key == VK_LEFT || key == VK_RIGHT ||
                            key == VK_HOME || key == VK_END;
    // Key 0 counts only when the caller asks for it and the trimmed text is blank.
    const bool blankZero = blankKeyZero && key == 0 && Trim(combo->Text()).empty();
    if (!editingKey && !blankZero) return;
    SetLookupComboSearch(combo, false);
    // Besides stopping search, the drop-down grid is hidden.
    combo->DropDownGrid()->SetVisible(false);
}

void ColorLookupCombos(TComponent* owner, bool invalidate)
{
    // Walks only the components the owner holds directly; anything that is not a TvxDBLookupCombo
    // is skipped.
    for (Integer i = 0; i < owner->ComponentCount(); ++i) {
        auto* combo = dynamic_cast<TvxDBLookupCombo*>(owner->Components(i));
        if (!combo) continue;
        combo->DropDownGrid()->SetColor(clYellow);
        combo->DropDownGrid()->Font()->SetColor(clMaroon);
        // Invalidate asks for a repaint so the new colours appear without waiting for the next
        // paint.
        if (invalidate) combo->Invalidate();
    }
}
