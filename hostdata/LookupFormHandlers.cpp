#include "hostdata/LookupFormHandlers.h"

#include "db/DataSet.h"
#include "rtl/Format.h"
#include "rtl/WinApi.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vxcontrols/vxdblook.h"

void InformAtCombo(TControl* combo, const std::string& text, Integer dx, Integer dy)
{
    const TPoint origin = combo->ClientOrigin();
    MessageDlgPos(text, mtInformation, {mbOK}, 0, origin.x + dx, origin.y + dy);
}

void QueueKeyPress(Word key)
{
    keybd_event(BYTE(key), 0, 0, 0);
    keybd_event(BYTE(key), 0, KEYEVENTF_KEYUP, 0);
}

bool CaretAfterSeventh(TvxDBCustomLookupCombo* combo)
{
    return combo->Text().size() == 7 && combo->SelStart() == 7;
}

bool WholeTextSelected(TvxDBCustomLookupCombo* combo)
{
    return combo->SelLength() == Integer(combo->Text().size());
}

void TabWhenClientCodeFull(TvxDBCustomLookupCombo* clientCode)
{
    if (CaretAfterSeventh(clientCode)) QueueKeyPress(VK_TAB);
}

void ExplainCoverEdit(TObject* coverEdit, TWinControl* next)
{
    static const char* const fieldNames[] = {"Client Code", "Client Name", "Case Suffix"};
    const Integer tag = static_cast<TComponent*>(coverEdit)->Tag();
    if (tag < 1 || tag > 3) return;
    MessageDlg(std::string(fieldNames[tag - 1]) + " cannot be changed here.\rUse Global Change utility instead",
               mtInformation, {mbOK}, 0);
    next->SetFocus();
}

void SetAltIDCharCase(TvxDBCustomLookupCombo* alternateID, const std::string& altIDCaption)
{
    alternateID->SetCharCase(altIDCaption == "Y" ? ecUpperCase : ecNormal);
}

std::string FieldText(TDataSet* table, const char* field)
{
    return table->FieldByName(field)->AsString();
}

std::string ClientKey(const std::string& code)
{
    return Format("%-7s", {code});
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

THourGlass::THourGlass() : saved_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }

THourGlass::~THourGlass() { Screen->SetCursor(saved_); }
