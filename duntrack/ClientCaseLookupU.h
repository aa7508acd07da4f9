// TClientCaseLookF: the form through which an account is named, a client by code or name and optionally one of its
// cases by case suffix or alternate identifier, on the lookup form both programs share. Its own: inactive clients
// hidden and refused, the saved-clients file copied from its template, the numeric case order, the case range's
// record for the key filter, the typed case suffix completed on key down, and its checks' messages. The account form
// inherits it.
#pragma once

#include <string>

#include "hostdata/ClientCaseLookBase.h"

class TDataSet;
class TvxBkTable;
class TvxDBCustomLookupCombo;
class TvxDBGrid;

// The key range last set on the case-suffix list; IndexName "-1" when none is set.
struct TCase1RangeValues {
    std::string FromClient, FromSuffix, ToClient, ToSuffix;
    std::string IndexName = "-1";
};

// Program-wide state of the lookup fields, shared with the main window's key filter.
extern TCase1RangeValues Case1RangeValues;
extern bool ClientListNeedsRefresh;
extern bool NameListNeedsRefresh;
// The characters typed into the case suffix since the last reset.
extern std::string TypeAheadBuffer;
// 0, 1 or 2: the case suffix's Space handling and the key filter's Tab rule hand it on.
extern Integer CaseKeyState;
// Settings read at start-up.
extern bool NumericOrder;
extern bool HideInactiveClients;
extern bool HideClosedCases;
extern std::string AltIDCaption;

// The filter that hides inactive clients.
extern const char* const ActiveClientsFilter;

class TClientCaseLookF : public TClientCaseLookBase {
    DUN_CLASS(TClientCaseLookF, TClientCaseLookBase)
public:
    explicit TClientCaseLookF(TComponent* owner);
    static void Publish(TPublisher<TClientCaseLookF>& p);

    TvxDBGrid* vxDBGrid1 = nullptr;
    TLabel *LabelClientCode = nullptr, *LabelClientName = nullptr, *LabelCaseSuffix = nullptr,
           *LabelAlternateID = nullptr;

    // Operations the account form calls.
    // Client1 (index "1") and Client2 (index "3") on the client file, filtered when inactive clients are hidden;
    // a missing ClntSave.qf is copied from the program's Yclient.clo.
    void OpenClientTables() override;
    // Case2, the alternate-identifier list (index "3", ranged); Case1 is opened by PrepareCaseList.
    void OpenCaseTables() override;
    // The exits of the four fields: true when the field's value is accepted. Refusals show their box (none for
    // the alternate identifier) and, except for the client code, take the focus back.
    bool ValidateClientCode();
    bool ValidateClientName() override;
    // addRequested stays false: adding a client is never allowed in this program.
    bool ValidateCaseSuffix(bool& addRequested);
    bool ValidateAlternateID() override;
    // Ranges Case1 over the cases of Client1's current client, unless a range is set.
    void SetCaseRange();
    void ClearCaseRange();
    void UnlockFields();

    // The enter of the case suffix: Case1 reopened on the index, range, columns and lookup field that fit the
    // typed client and numeric order, unless the chosen case keeps the client's list.
    void PrepareCaseList() override;
    // The enter of the alternate identifier: Case2 on index "3", ranged over the identifiers that are set, unless
    // a case is chosen in case-entry mode.
    void PrepareAlternateIDList() override;
    // Takes the client of the case on Case2 into the client fields; false when it cannot be found.
    bool SelectClientOfCase(TvxDBCustomLookupCombo* caller);

    void FormCreate(TObject* Sender);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled);
    void ClientCodeChange(TObject* Sender);
    void ClientCodeExit(TObject* Sender);
    void ClientNameKeyPress(TObject* Sender, char& Key);
    void CaseSuffixChange(TObject* Sender);
    void CaseSuffixKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void CaseSuffixExit(TObject* Sender);
    void Timer1Timer(TObject* Sender);

protected:
    THostDataModule* HostModule() const override;
    // Client code and case suffix grow by what their text areas lack for seven letters of their own font, as after
    // the form is scaled.
    void FitCaseFieldsToText();

private:
    void SizeCaseFields();
    // Both fields take the width, keeping the case suffix's right edge.
    void SetCaseFieldsWidth(Integer width);
    // The client code, trimmed.
    std::string TypedClient() const;
    // Searches the typed client on Client1 (its filter lifted); accepted, or refused with its box. An inactive
    // client is refused with its own box and clears the fields, which leaves nothing to refuse.
    bool FindTypedClient(const std::string& code, bool& found);
    void RefuseField(TvxDBCustomLookupCombo* combo, const std::string& text, Integer dx);
    bool ValidateSuffixOfClient(const std::string& suffixText);
    bool ValidateSuffixWithoutClient(const std::string& suffixText);
    void RangeCaseList(const std::string& index, const std::string& fromClient, const std::string& fromSuffix,
                       const std::string& toClient, const std::string& toSuffix);
    void RightJustifyCaseSuffix();
    void ExtendTypeAhead(Word key, bool wholeSelected);
    void ResetTypeAhead();
    void CompleteTypeAhead();
};
