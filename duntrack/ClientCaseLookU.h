// TClientCaseLookF1: the account form, the tracking program's one MDI child. It inherits the lookup form and, each
// time a client or a client-matter is settled in its fields, shows the account status (work in progress, aged
// receivables, case-to-date figures, last payment) and the delinquent-account notes, with the buttons that add,
// edit and delete notes and step through the accounts that have notes.
#pragma once

#include <memory>
#include <string>

#include "classes/Action.h"
#include "duntrack/AccountNotes.h"
#include "duntrack/ClientCaseLookupU.h"
#include "vcl/Buttons.h"
#include "vcl/Grids.h"

class TDBText;
class TDataSource;
class TvxBkTable;
struct TAccountStatusTexts;

// Program-wide state the main window shares with the account form.
// True while the main window's first showing applies the command line: the exit handlers do nothing then.
extern bool StartUpInProgress;
// The command line's values may still be applied; the form's note and stepping actions clear it.
extern bool PassedValuesPending;
// "C", "N", "S" or "A": which lookup fields take part in the Tab order.
extern std::string EntryMode;

class TClientCaseLookF1 : public TClientCaseLookF {
    DUN_CLASS(TClientCaseLookF1, TClientCaseLookF)
public:
    explicit TClientCaseLookF1(TComponent* owner);
    static void Publish(TPublisher<TClientCaseLookF1>& p);

    TDBText *CCA = nullptr, *Phone = nullptr, *RA1 = nullptr;
    TLabel *LabelCCA = nullptr, *LabelRA1 = nullptr, *LabelFormatCode = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
           *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr,
           *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr;
    TLabel *CTDFeeDollars = nullptr, *CTDFeeBillings = nullptr, *CTDFeePayments = nullptr,
           *CTDCostDollars = nullptr, *CTDCostBillings = nullptr, *CTDCostPayments = nullptr;
    TLabel *WIPFees = nullptr, *WIPCosts = nullptr;
    TLabel *LessThirty = nullptr, *ThirtyOneSixty = nullptr, *SixtyOneNinety = nullptr,
           *NinetyOneOneTwenty = nullptr, *MoreThanOneTwenty = nullptr, *TotalAR = nullptr;
    TLabel *LabelPmtDate = nullptr, *LabelPmtAmt = nullptr, *LabelNumCases = nullptr;
    TBevel* Bevel1 = nullptr;
    TEdit* EditMinAR = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    TBitBtn *AddBitBtn = nullptr, *NextBitBtn = nullptr, *PriorBitBtn = nullptr, *DeleteBitBtn = nullptr,
            *ExitBitBtn = nullptr;
    TButton* ButtonEdit = nullptr;
    TShape *Shape1 = nullptr, *Shape2 = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction *HideEdits = nullptr, *ShowEdits = nullptr;
    TvxBkTable *Case1_ = nullptr, *Bill_ = nullptr;
    TDataSource *Case1Src = nullptr, *BillSrc = nullptr;

    // Unlocks the fields; with clearFields the fields are emptied and no case is chosen.
    void ResetAccount(bool clearFields);
    // The browse: the figures, then the notes of the account the fields name, then the minimum total A/R; without a
    // client code the figures are empty.
    void ShowAccount();
    // Empties the fields, the note grid and every figure, and hides the client's phone and CCA.
    void ClearAccountDisplay();
    void RemoveFromAccountList(const std::string& accountKey);
    // The notes and the account list; created at the first showing.
    TAccountNotes* Notes() const { return notes_.get(); }
    bool EditsShown() const { return editsShown_; }

    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void ClientCodeExit(TObject* Sender);
    void ClientNameExit(TObject* Sender);
    void CaseSuffixExit(TObject* Sender);
    void AlternateIDExit(TObject* Sender);
    void ExitBitBtnClick(TObject* Sender);
    void HideEditsExecute(TObject* Sender);
    void ShowEditsExecute(TObject* Sender);
    void ActionList1Execute(TBasicAction* Action, bool& Handled);
    void SetCoverEdits();
    void AddBitBtnClick(TObject* Sender);
    void DeleteBitBtnClick(TObject* Sender);
    void NextBitBtnClick(TObject* Sender);
    void PriorBitBtnClick(TObject* Sender);
    void EditMinARExit(TObject* Sender);
    void ButtonEditClick(TObject* Sender);
    void StringGrid1SelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void StringGrid1TopLeftChanged(TObject* Sender);
    void StringGrid1DrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State);

protected:
    void WndProc(TMessage& message) override;

private:
    void ScaleForm();
    void PrepareNotes();
    void ShowStatusTexts(const TAccountStatusTexts& texts);
    // Clears the fields, but for the client code and case suffix set next (when not empty), and the notes.
    void ClearFieldsAndNotes(const TAccountFields& setNext);
    // A step's clear: the figures and the client's texts, which the browse of the account it goes to sets again, are
    // cleared at the form's next paint or at the step's end, unless that browse has set them by then. The fields the
    // step sets at once (the client code, and the case suffix of a case) are not cleared on the way.
    void ClearAccountDisplayForStep(const TAccountFields& next);
    void ClearStepsTextsDue();
    void ShowClientTexts();
    // The client's phone and CCA, which name the client list's current client, hidden while no client is shown.
    void HideClientTexts();
    void ShowClientTextsOfCase();
    // Switches the alternate identifier's search and button off once a case is chosen.
    void FixAlternateID(bool moveFocus);
    // The notes of the shown account into the grid; false when the note file is not open.
    bool ShowAccountNotes();
    void ApplyMinimumAR();
    // The grid shows the notes' rows; row becomes the current one, or with -1 the grid scrolls to the first row.
    void ShowNotes(Integer row);
    void PlaceEditButton(Integer row);
    void GoToAccount(const TStep& step);
    std::string ShownAccountKey() const;
    // Whether the focus left a field for Next or Prior with the account the last browse showed still named: the step
    // browses the account it goes to, so this one is not read again on the way.
    bool LeftForStepFromBrowsedAccount() const;
    // Whether the fields name the account the last browse showed; says so when not.
    bool FieldsNameBrowsedAccount() const;
    TBitBtn* StepButton() const;

    std::unique_ptr<TAccountNotes> notes_;
    std::string dataDirectory_;
    bool shown_ = false;
    bool editsShown_ = true;
    // Set while stepping moves the focus on to the case suffix: the client alone is not browsed on the way.
    bool steppingToCase_ = false;
    // Set while stepping moves the focus to the client code: the field it leaves is not validated or browsed. The
    // client name a step pressed as Alt+N leaves would put the client it names back over the code the step set, and
    // a case field left after a step's skip would browse the step's client with the case shown before.
    bool steppingToClient_ = false;
    // Set while a step's clear of the figures, or of the client's texts, waits (see ClearAccountDisplayForStep).
    bool statusTextsClearDue_ = false;
    bool clientTextsHideDue_ = false;
    double totalARForMinimum_ = 0;
    // The account the last browse showed the figures and notes of; empty while none is shown.
    std::string browsedAccountKey_;
};

extern TClientCaseLookF1* ClientCaseLookF1;
