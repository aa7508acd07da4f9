// The shared data module's tables, its account queries and the openers both programs' modules build on.
#include "hostdata/HostDataModule.h"

#include "classes/ClassRegistry.h"
#include "hostdata/HostFileIdentity.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"

namespace {

// The comma expression makes RegisterClasses run while this file's namespace-scope objects are
// initialised.
const bool registered = (RegisterClasses<TvxBkTable, TvxDataSource>(), true);

std::string Text(TDataSet* table, const char* field) { return table->FieldByName(field)->AsString(); }
double Amount(TDataSet* table, const char* field) { return table->FieldByName(field)->AsFloat(); }
bool IsBlank(const std::string& text) { return Trim(text).empty(); }
bool IsHeldOrBilled(const std::string& status) { return status == "H" || status == "B"; }
// For example, "1234" at width 8 becomes "1234" followed by four blanks; text already at or over
// the width is returned unchanged.
std::string BlankPadded(const std::string& text, size_t width)
{
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// Fees, direct costs, indirect costs, finance charges, sales tax and retainer of the current bill record.
std::array<double, 6> BillAmounts(TDataSet* bills)
{
    // SumInvoiceAmounts and FindLastPayment depend on this order; in SumInvoiceAmounts the
    // retainer, at index 5, is also taken apart.
    return {Amount(bills, "Fees"),          Amount(bills, "Direct Costs"), Amount(bills, "Indirect Costs"),
            Amount(bills, "Finance Charges"), Amount(bills, "Sales Tax"),    Amount(bills, "Retainer")};
}

double Sum(const std::array<double, 6>& amounts)
{
    double sum = 0;
    for (double amount : amounts) sum += amount;
    return sum;
}

}  // namespace

THostDataModule::THostDataModule(TComponent* owner) : TDataModule(owner) {}

#define HDM_FIELD(name) p.Field(#name, &THostDataModule::name)
#define HDM_METHOD(name) p.Method(#name, &THostDataModule::name)

// Each table, data source and handler is published under its name string, which is what binding by
// name looks up.
void THostDataModule::Publish(TPublisher<THostDataModule>& p)
{
    HDM_FIELD(Client1_); HDM_FIELD(Client2_); HDM_FIELD(ClientSave_); HDM_FIELD(Case1_); HDM_FIELD(Case2_);
    HDM_FIELD(CaseSave_); HDM_FIELD(CaseDescs_); HDM_FIELD(CaseDescsSave); HDM_FIELD(CaseAddresses);
    HDM_FIELD(CaseAddrSave); HDM_FIELD(Fee_); HDM_FIELD(Bill_);
    HDM_FIELD(OffCodes1_); HDM_FIELD(OffCodes2_); HDM_FIELD(ClTypeOne1_); HDM_FIELD(ClTypeOne2_);
    HDM_FIELD(ClTypeTwo1_); HDM_FIELD(ClTypeTwo2_); HDM_FIELD(CaTypeOne1_); HDM_FIELD(CaTypeOne2_);
    HDM_FIELD(CaTypeTwo1_); HDM_FIELD(CaTypeTwo2_); HDM_FIELD(CaTypeThree1_); HDM_FIELD(CaTypeThree2_);
    HDM_FIELD(DeptCodes1_); HDM_FIELD(DeptCodes2_); HDM_FIELD(StMsg1_); HDM_FIELD(StMsg2_);
    HDM_FIELD(RAOne1_); HDM_FIELD(RAOne2_); HDM_FIELD(RATwo1_); HDM_FIELD(RATwo2_); HDM_FIELD(RAThree1_);
    HDM_FIELD(RAThree2_);
    HDM_FIELD(TrDesc_); HDM_FIELD(BatchDesc_); HDM_FIELD(Batch_); HDM_FIELD(EmpRates_); HDM_FIELD(GroupRates_);

    HDM_FIELD(Client1Src); HDM_FIELD(Client2Src); HDM_FIELD(ClientSaveSrc); HDM_FIELD(Case1Src);
    HDM_FIELD(Case2Src); HDM_FIELD(CaseSaveSrc); HDM_FIELD(CaseDescsSrc); HDM_FIELD(CaseDescSaveSrc);
    HDM_FIELD(CaseAddrSrc); HDM_FIELD(CaseAddrSaveSrc); HDM_FIELD(FeeSource); HDM_FIELD(BillSource);
    HDM_FIELD(TrDescSrc); HDM_FIELD(DescsSrc); HDM_FIELD(BatchSrc); HDM_FIELD(EmpRateSrc);
    HDM_FIELD(GroupRatesSrc);
    HDM_FIELD(OffCodes1Src); HDM_FIELD(OffCodes2Src); HDM_FIELD(ClTypeOne1Src); HDM_FIELD(ClTypeOne2Src);
    HDM_FIELD(ClTypeTwo1Src); HDM_FIELD(ClTypeTwo2Src); HDM_FIELD(CaTypeOne1Src); HDM_FIELD(CaTypeOne2Src);
    HDM_FIELD(CaTypeTwo1Src); HDM_FIELD(CaTypeTwo2Src); HDM_FIELD(CaTypeThree1Src); HDM_FIELD(CaTypeThree2Src);
    HDM_FIELD(DeptCodes1Src); HDM_FIELD(DeptCodes2Src); HDM_FIELD(StMsg1Src); HDM_FIELD(StMsg2Src);
    HDM_FIELD(RAOne1Src); HDM_FIELD(RAOne2Src); HDM_FIELD(RATwo1Src); HDM_FIELD(RATwo2Src);
    HDM_FIELD(RAThree1Src); HDM_FIELD(RAThree2Src);

    HDM_METHOD(OffCodes1_CalcFields); HDM_METHOD(OffCodes1_FilterRecord); HDM_METHOD(ClTypeOne1_FilterRecord);
    HDM_METHOD(CaTypeOne1_FilterRecord); HDM_METHOD(CaTypeThree2_FilterRecord); HDM_METHOD(DeptCodes1_FilterRecord);
    HDM_METHOD(StMsg1_FilterRecord); HDM_METHOD(Client1_CalcFields); HDM_METHOD(Client1_SalesTaxSetText);
    HDM_METHOD(Client1_UnassignedSetText); HDM_METHOD(Client1_SalesTaxGetText);
    HDM_METHOD(Batch_CalcFields); HDM_METHOD(Batch_NewRecord); HDM_METHOD(Batch_BeforeDelete);
    HDM_METHOD(Batch_FilterRecord);
}

#undef HDM_FIELD
#undef HDM_METHOD

// For example, a data directory D with "casesave.qf" and layout "YCASE" gives
// D\casesave.qf;RES:YCASE.
std::string THostDataModule::HostTableName(const std::string& fileName, const std::string& layout) const
{
    return DataDirectory + "\\" + fileName + ";RES:" + layout;
}

std::string THostDataModule::FileKind(const std::string& fileName, const std::string& historyFile, bool ignoreCase)
{
    // For example, "HFEE.QF" against "hfee.qf" is "history" when ignoreCase is true and "current
    // period" when it is false.
    const bool history = ignoreCase ? SameText(fileName, historyFile) : fileName == historyFile;
    return history ? "history" : "current period";
}

void THostDataModule::OpenOnIndex(TvxBkTable* table, const std::string& tableName, const std::string& index)
{
    // A table already on the same unchanged file only drops pending edits, switches index and
    // loses its range; it is not reopened.
    if (IsKeptOpenOn(table, tableName)) {
        table->Cancel();
        table->SetIndexName(index);
        table->CancelRange();
        return;
    }
    const bool wasActive = table->Active();
    // Pending edits are cancelled before the close, so a table in edit state does not post them
    // while it closes.
    if (wasActive) {
        table->Cancel();
        table->Close();
    }
    table->SetTableName(tableName);
    // Read before the open: a file put in its place meanwhile makes the next read open the table afresh. Within an
    // account's reads a table found closed since its last open here is one closed after each read: its file is not
    // looked up, as no later read reuses it (should it stay open after all, the next read opens it afresh).
    const bool closedAfterEachRead = lookingUpOnce_ && openedFiles_.contains(table) && !wasActive;
    openedFiles_[table] = closedAfterEachRead ? THostFileIdentity{} : FileIdentity(TableFilePath(tableName));
    // Tables opened during an account's reads are trusted by IsKeptOpenOn without a second
    // identity check.
    if (lookingUpOnce_) openedThisRead_.insert(table);
    table->Open();
    table->SetIndexName(index);
}

bool THostDataModule::IsKeptOpenOn(TvxBkTable* table, const std::string& tableName)
{
    // File names are alike in any case: "Bill.qf" and "bill.qf" name one file.
    if (!table->Active() || !SameText(table->TableName(), tableName)) return false;
    // Opened within this account's reads, it is on the file as the reads meet it.
    if (openedThisRead_.contains(table)) return true;
    // A file whose identity was not found, or that was recorded empty as closed after each read,
    // is never treated as kept open, so the table is reopened.
    const auto opened = openedFiles_.find(table);
    return opened != openedFiles_.end() && opened->second.Found &&
           opened->second == FileIdentity(TableFilePath(tableName));
}

THostFileIdentity THostDataModule::FileIdentity(const std::string& path)
{
    // Outside a lookup scope, each call asks for the file's identity again.
    if (!lookingUpOnce_) return HostFileIdentity(path);
    // "Bill.qf" and "bill.qf" name one file.
    const std::string key = LowerCase(path);
    const auto known = lookedUp_.find(key);
    if (known != lookedUp_.end()) return known->second;
    // Within a scope, each lowercased path is looked up once and the cached identity is reused
    // until the outermost scope ends.
    return lookedUp_[key] = HostFileIdentity(path);
}

// Only the scope that found lookingUpOnce_ false is the outermost; nested scopes leave the cache
// to it.
THostDataModule::TFilesLookedUpOnce::TFilesLookedUpOnce(THostDataModule* module)
    : module_(module), outermost_(!module->lookingUpOnce_)
{
    module_->lookingUpOnce_ = true;
}

THostDataModule::TFilesLookedUpOnce::~TFilesLookedUpOnce()
{
    // openedFiles_ is not cleared here: identities recorded at open survive the scope for later
    // IsKeptOpenOn checks.
    if (!outermost_) return;
    module_->lookingUpOnce_ = false;
    module_->lookedUp_.clear();
    module_->openedThisRead_.clear();
}

// --- Close operations ------------------------------------------------------------------------------------------------

void THostDataModule::CloseAndClear(TvxBkTable* table, bool cancel)
{
    // The index and table name are cleared even for a table that was not active, so its next open
    // starts from nothing.
    if (table->Active()) {
        if (cancel) table->Cancel();
        table->Close();
    }
    table->SetIndexName("");
    table->SetTableName("");
}

void THostDataModule::CloseTrDesc() { CloseAndClear(TrDesc_, false); }
void THostDataModule::CloseEmpRates() { CloseAndClear(EmpRates_, false); }
void THostDataModule::CloseGroupRates() { CloseAndClear(GroupRates_, false); }

// --- Openers ---------------------------------------------------------------------------------------------------------

void THostDataModule::OpenCaseSave()
{
    // A failure is reported in a box and not raised, so callers go on with CaseSave_ possibly
    // closed.
    try {
        OpenOnIndex(CaseSave_, HostTableName("casesave.qf", "YCASE"), "4");
    } catch (const Exception&) {
        MessageDlg("Unable to open CASESAVE file", mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

bool THostDataModule::OpenFeeRange(const TFeeOpenStyle& style, const std::string& FileName,
                                   const std::string& FeeType, const std::string& StartDate,
                                   const std::string& EndDate, const std::string& ClientCode,
                                   const std::string& CaseSuffix)
{
    try {
        OpenOnIndex(Fee_, HostTableName(FileName, "FEES"), "1");
        // With a blank case suffix or no fee type, the range covers every fee of the client; with
        // no start date, every date of that suffix and type; otherwise StartDate through EndDate.
        if (IsBlank(CaseSuffix) || FeeType.empty())
            Fee_->SetRange({ClientCode, ""}, {ClientCode, "ZZZZZZZ", "Z", "999999"});
        else if (StartDate.empty())
            Fee_->SetRange({ClientCode, CaseSuffix, FeeType}, {ClientCode, CaseSuffix, FeeType, "999999"});
        else
            Fee_->SetRange({ClientCode, CaseSuffix, FeeType, StartDate}, {ClientCode, CaseSuffix, FeeType, EndDate});
        // A true result means the table was positioned on the first record in range; on failure
        // the table is closed only when the style asks for it.
        Fee_->First();
        return true;
    } catch (const Exception&) {
        MessageDlg("Unable to open the " + FileKind(FileName, "hfee.qf", style.HistoryIgnoresCase) + " fee file." +
                       "\r" + style.FailureEnd,
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
        if (style.CloseAfterFailure && Fee_->Active()) Fee_->Close();
        return false;
    }
}

// --- Queries ---------------------------------------------------------------------------------------------------------

void THostDataModule::ForEachBilledInvoice(
        const std::string& MaxDate, bool History,
        const std::function<void(const std::string& entry, const std::string& status)>& add)
{
    // The walk starts from Bill_'s current record, not from First, so the caller sets the position
    // and any range, and Bill_ ends at Eof.
    for (; !Bill_->Eof(); Bill_->Next()) {
        // Only type "B" records dated no later than MaxDate are passed on; dates are compared as
        // strings.
        if (Text(Bill_, "Type") != "B" || Text(Bill_, "Transaction Date") > MaxDate) continue;
        const std::string status = Text(Bill_, "Status");
        // The invoice number keeps its 8 characters: callers look the invoice up by the entry's first eight.
        add(BlankPadded(Text(Bill_, "Invoice Number"), 8) + (History ? "H" : "C") + Text(Bill_, "Case Suffix") +
                    status,
            status);
    }
}

double THostDataModule::SumOpenRetainers(const std::string& MaxDate)
{
    double sum = 0;
    // The walk starts from Bill_'s current position; only "P" or "A" records with a blank invoice
    // number, dated no later than MaxDate, add their retainer.
    for (; !Bill_->Eof(); Bill_->Next()) {
        const std::string type = Text(Bill_, "Type");
        if (IsBlank(Text(Bill_, "Invoice Number")) && (type == "P" || type == "A") &&
            Text(Bill_, "Transaction Date") <= MaxDate)
            sum += Amount(Bill_, "Retainer");
    }
    return sum;
}

void THostDataModule::SumInvoiceAmounts(const std::string& InvoiceNumber, const std::string& MaxDate, bool HeldMode,
                                        InvoiceAmounts& amounts, std::string& BillDate, std::string& CutDate,
                                        double& RetainerAdjustment)
{
    static const std::string types = "BPAR";
    // The range is over this invoice, from type "A" to type "R"; it stays set on Bill_ after the
    // call.
    Bill_->SetRange({InvoiceNumber, "A"}, {InvoiceNumber, "R"});
    for (Bill_->First(); !Bill_->Eof(); Bill_->Next()) {
        const std::string type = Text(Bill_, "Type");
        const std::string status = Text(Bill_, "Status");
        if (type == "B") {
            BillDate = Text(Bill_, "Transaction Date");
            CutDate = Text(Bill_, "Sys\\Cut Date");
            // A frozen bill outside held mode puts FrozenMark in amounts[24], which later stops
            // the retainer adjustment.
            if (!HeldMode && Trim(Text(Bill_, "Group\\Frozen")) == "F") amounts[24] = FrozenMark;
        }
        // The bill's dates are taken before the MaxDate test, so they are set even when the "B"
        // record itself falls after MaxDate.
        if (Text(Bill_, "Transaction Date") > MaxDate) continue;
        const std::array<double, 6> six = BillAmounts(Bill_);
        const double retainer = six[5];
        // In held mode, held or billed records add only to amounts[24]; for type "R" the sum
        // leaves out the retainer.
        if (HeldMode && IsHeldOrBilled(status)) {
            amounts[24] += Sum(six);
            if (type == "R") amounts[24] -= retainer;
            continue;
        }
        // The type picks a group of six in the order B, P, A, R: type "A" is group 2 and fills
        // amounts[12] to amounts[17]; other types are skipped.
        const size_t group = type.size() == 1 ? types.find(type[0]) : std::string::npos;
        if (group == std::string::npos) continue;
        for (size_t i = 0; i < six.size(); ++i) amounts[group * 6 + i] += six[i];
        // amounts[23] is group R's retainer slot (3*6+5), so for type "R" the retainer just added
        // there is taken off again.
        if (type == "R") amounts[23] -= retainer;
        // The retainer adjustment counts only records that are neither held nor billed, and only
        // when the invoice is not frozen: "P" lowers it and "R" raises it.
        if (!HeldMode && !IsHeldOrBilled(status) && amounts[24] != FrozenMark) {
            if (type == "P") RetainerAdjustment -= retainer;
            if (type == "R") RetainerAdjustment += retainer;
        }
    }
}

void THostDataModule::FindLastPayment(TDataSet* bills, double& Amount, std::string& LastDate)
{
    // The walk goes backward from the last record through the run of "P" records at the end,
    // stopping at the first other type or at Bof.
    bills->Last();
    while (Text(bills, "Type") == "P") {
        const std::string date = Text(bills, "Transaction Date");
        // A later date replaces Amount, and an equal date adds to it; for example, two payments of
        // 10 and 5 on the latest date give 15. LastDate must come in as the earliest date to
        // accept.
        if (date > LastDate) {
            LastDate = date;
            Amount = Sum(BillAmounts(bills));
        } else if (date == LastDate) {
            Amount += Sum(BillAmounts(bills));
        }
        bills->Prior();
        if (bills->Bof()) break;
    }
}
