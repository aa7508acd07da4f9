// The data module's creation and destruction, and the account queries that are the tracking program's own.
#include "duntrack/OVWDatModU.h"

#include "hostdata/OVWCon.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"

TDM* DM = nullptr;

namespace {

std::string Text(TDataSet* table, const char* field) { return table->FieldByName(field)->AsString(); }
double Amount(TDataSet* table, const char* field) { return table->FieldByName(field)->AsFloat(); }
// Empty text and text of only spaces both count as blank, for suffixes, client codes and invoice
// numbers alike.
bool IsBlank(const std::string& text) { return Trim(text).empty(); }

// One fee or cost record into its group of FeeTotals (base 0 fees, 6 indirect and 12 direct costs).
void AddToGroup(FeeTotals& totals, int base, double actual, double billable, bool invoiced)
{
    // Within a group, offset 5 collects invoiced billable, 6 uninvoiced billable, 1 actual and 4
    // all billable, 2 the billable excess and 3 the actual excess. For actual 100, billable 120,
    // invoiced: [5] += 120, [1] += 100, [4] += 120, [2] += 20.
    totals[base + (invoiced ? 5 : 6)] += billable;
    totals[base + 1] += actual;
    totals[base + 4] += billable;
    if (billable > actual)
        totals[base + 2] += billable - actual;
    else if (actual > billable)
        totals[base + 3] += actual - billable;
}

void ShowBillFileFailure(const std::string& fileName, const std::string& tableName, const std::string& error)
{
    // The warning names the kind of file FileKind derives from the file name, the table name that
    // failed, and the exception's own text.
    MessageDlg("Unable to open the " + THostDataModule::FileKind(fileName, "hbill.qf", true) + " billing file.  (" + tableName + ")." + "\r" +
                   "The following error was encountered:  " + "\r" + error + "\r" + "\r" + ContactForAssistanceText,
               mtWarning, TMsgDlgButtons{mbOK}, 0);
}

}  // namespace

TDM::TDM(TComponent* owner) : THostDataModule(owner) {}

#define DM_FIELD(name) p.Field(#name, &TDM::name)
#define DM_METHOD(name) p.Method(#name, &TDM::name)

void TDM::Publish(TPublisher<TDM>& p)
{
    DM_FIELD(Fee2_); DM_FIELD(Bill2_); DM_FIELD(Tran1_); DM_FIELD(Tran2_); DM_FIELD(GlacTB); DM_FIELD(GL2TB);
    DM_FIELD(RepDat_);
    DM_FIELD(Fee2Source); DM_FIELD(Bill2Source); DM_FIELD(TranSource); DM_FIELD(Tran2Source); DM_FIELD(GlacDS);
    DM_FIELD(GL2DS); DM_FIELD(RepDatSrc);

    DM_METHOD(DMCreate); DM_METHOD(DataModule1Destroy);
    DM_METHOD(Fee_BeforeDelete); DM_METHOD(TrDesc_BeforeDelete); DM_METHOD(Fee_EditError); DM_METHOD(Fee_BeforeEdit);
    DM_METHOD(Fee_BeforeInsert); DM_METHOD(Fee_BeforePost); DM_METHOD(Bill_BeforePost); DM_METHOD(Bill_BeforeDelete);
    DM_METHOD(TrDesc_BeforePost); DM_METHOD(Case1_BeforeScroll);
}

#undef DM_FIELD
#undef DM_METHOD

// --- Creation and destruction ---------------------------------------------------------------------------------------

void TDM::DMCreate(TObject*)
{
    LockMessage.clear();
    LockDeadline = 0;
    LockRetryInterval = 5000;
}

void TDM::DataModule1Destroy(TObject*)
{
    // Any exception from a close ends the teardown at that point without a message; the tables
    // after it are not closed here.
    try {
        if (CaseSave_->Active()) CaseSave_->Close();
        CloseGroupRates();
        CloseEmpRates();
        CloseBills();
        CloseBill2();
        CloseFees();
        CloseFee2();
        CloseTrDesc();
        for (TvxBkTable* table : {Batch_, BatchDesc_, GlacTB})
            if (table->Active()) table->Close();
        // The state of OffCodes1_ decides for the whole group: the six code tables are closed
        // without checking each one, and the two transaction tables are closed only in this case.
        if (OffCodes1_->Active()) {
            for (TvxBkTable* table : {OffCodes1_, OffCodes2_, ClTypeOne1_, ClTypeOne2_, ClTypeTwo1_, ClTypeTwo2_})
                table->Close();
            CloseTran1();
            CloseTran2();
        }
    } catch (...) {
    }
}

// --- Close operations ------------------------------------------------------------------------------------------------

void TDM::CloseFees() { CloseAndClear(Fee_, true); }
void TDM::CloseFee2() { CloseAndClear(Fee2_, true); }
void TDM::CloseBills() { CloseAndClear(Bill_, true); }
void TDM::CloseBill2() { CloseAndClear(Bill2_, true); }
void TDM::CloseTran1() { CloseAndClear(Tran1_, true); }
void TDM::CloseTran2() { CloseAndClear(Tran2_, true); }

// --- Opening the account tables ---------------------------------------------------------------------------------------

bool TDM::OpenFees(const std::string& FileName, const std::string& FeeType, const std::string& StartDate,
                   const std::string& EndDate, const std::string& ClientCode, const std::string& CaseSuffix)
{
    // The one style is built on first use and shared by every call: two flags and the contact
    // text, passed to OpenFeeRange.
    static const TFeeOpenStyle style{true, true, ContactForAssistanceText};
    return OpenFeeRange(style, FileName, FeeType, StartDate, EndDate, ClientCode, CaseSuffix);
}

bool TDM::OpenBills(const std::string& FileName, const std::string& ClientCode, const std::string& CaseSuffix,
                    const std::string& TypeOrDirectory)
{
    return OpenBillsOn(Bill_, FileName, ClientCode, CaseSuffix, TypeOrDirectory);
}

bool TDM::OpenBillsOn(TvxBkTable* bills, const std::string& FileName, const std::string& ClientCode,
                      const std::string& CaseSuffix, const std::string& TypeOrDirectory)
{
    // With one character, TypeOrDirectory is a bill type that replaces the range type "B" and
    // selects the host table name. Longer text is a directory put in front of the name. When
    // empty, the name and "B" are kept. "D:\x" gives "D:\x\" + FileName + ";RES:BILLS".
    std::string tableName = FileName + ";RES:BILLS";
    std::string rangeType = "B";
    if (TypeOrDirectory.size() == 1) {
        tableName = HostTableName(FileName, "BILLS");
        rangeType = TypeOrDirectory;
    } else if (!TypeOrDirectory.empty()) {
        tableName = TypeOrDirectory + "\\" + tableName;
    }
    try {
        OpenOnIndex(bills, tableName, "1");
        // With a suffix, the range covers that client-matter up to the range type and invoice
        // 999999. With only a client code, it covers every suffix of that client up to "ZZZZZZZ".
        // With neither, the whole index is open.
        if (!IsBlank(CaseSuffix))
            bills->SetRange({ClientCode, CaseSuffix}, {ClientCode, CaseSuffix, rangeType, "999999"});
        else if (!IsBlank(ClientCode))
            bills->SetRange({ClientCode}, {ClientCode, "ZZZZZZZ", rangeType, "999999"});
        bills->First();
        return true;
    } catch (const Exception& e) {
        ShowBillFileFailure(FileName, tableName, e.Message());
        // After a failed open the table is left closed, so the next call starts from a closed
        // table.
        if (bills->Active()) bills->Close();
        return false;
    }
}

bool TDM::OpenBillsByInvoice(const std::string& FileName)
{
    // Pos counts from 1: "bill.qf" at position 1 or 2 ("bill.qf", "hbill.qf") means FileName is
    // the bill file itself; otherwise FileName is a prefix, so "C:\data\" gives
    // "C:\data\bill.qf;RES:BILLS".
    const Integer at = Pos("bill.qf", FileName);
    const std::string tableName =
        at == 1 || at == 2 ? HostTableName(FileName, "BILLS") : FileName + "bill.qf;RES:BILLS";
    try {
        OpenOnIndex(Bill_, tableName, "3");
        Bill_->First();
        return true;
    } catch (const Exception& e) {
        ShowBillFileFailure(FileName, tableName + " - Invoice key", e.Message());
        if (Bill_->Active()) Bill_->Close();
        return false;
    }
}

// --- Queries ---------------------------------------------------------------------------------------------------------

void TDM::SumFees(const std::string& CaseSuffix, const std::string& MaxDate, FeeTotals& totals)
{
    // The loop starts at the table's current record and does not rewind. Dates are compared as
    // text, so they must be in a form that sorts that way.
    for (; !Fee_->Eof(); Fee_->Next()) {
        if (Text(Fee_, "Transaction Date") > MaxDate) continue;
        // A blank suffix sums every suffix within the open range.
        if (!IsBlank(CaseSuffix) && Text(Fee_, "Case Suffix") != CaseSuffix) continue;
        const std::string type = Text(Fee_, "Type");
        const double actual = Amount(Fee_, "Actual $");
        const double billable = Amount(Fee_, "Billable $");
        const bool invoiced = !IsBlank(Text(Fee_, "Invoice Number"));
        // A fee also adds its hours at 19 and 20 and goes into group 0. A cost goes into group 6
        // when its subtype starts with "I" and into 12 when it starts with "D". Any other type or
        // subtype is counted nowhere.
        if (type == "F") {
            totals[19] += Amount(Fee_, "Actual Hours");
            totals[20] += Amount(Fee_, "Billable Hours");
            AddToGroup(totals, 0, actual, billable, invoiced);
        } else if (type == "C") {
            const std::string subType = Text(Fee_, "Sub Type").substr(0, 1);
            if (subType == "I")
                AddToGroup(totals, 6, actual, billable, invoiced);
            else if (subType == "D")
                AddToGroup(totals, 12, actual, billable, invoiced);
        }
    }
}

void TDM::ListInvoices(const std::string& MaxDate, bool History, TStringList* Invoices, bool SkipStatusPB)
{
    // Both lists are sorted and ignore duplicates, so each entry is kept once.
    Invoices->SetDuplicates(dupIgnore);
    Invoices->SetSorted(true);
    TStringList paidOrBilled;
    paidOrBilled.SetDuplicates(dupIgnore);
    paidOrBilled.SetSorted(true);
    // Entries of status P or B go into their own list. With SkipStatusPB set they are dropped
    // instead, unless MaxDate is "999998".
    ForEachBilledInvoice(MaxDate, History, [&](const std::string& entry, const std::string& status) {
        const bool isPaidOrBilled = status == "P" || status == "B";
        if (SkipStatusPB && isPaidOrBilled && MaxDate != "999998") return;
        (isPaidOrBilled ? &paidOrBilled : Invoices)->Add(entry);
    });
    // Sorting is switched off before appending, so the P and B entries follow all the others, in
    // their own sorted order.
    Invoices->SetSorted(false);
    for (Integer i = 0; i < paidOrBilled.Count(); ++i) Invoices->Add(paidOrBilled.Strings(i));
}
