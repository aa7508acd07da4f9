/*
 * Computes one account's status figures from the data module's fee, bill and case files and turns
 * them into label texts. Read stores the trimmed client and suffix and the padded case key, then
 * runs three independent steps: work in progress, receivables, and case-to-date with the last
 * payment. Each step sets its own Read flag only on success. AccountStatusTexts fills only the
 * texts of flagged blocks, so an unread block's labels come out empty.
 */
#include "duntrack/AccountStatus.h"

#include <cmath>
#include <numeric>
#include <set>

#include "duntrack/OVWDatModU.h"
#include "hostdata/DateFmtu.h"
#include "rtl/Clock.h"
#include "rtl/StringRoutines.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"

namespace {

const std::string AllDates = "999999";
constexpr size_t InvoiceWidth = 8;
constexpr Integer DaysPerBucket = 30;
constexpr Integer BucketCount = 5;

std::string Text(TDataSet* table, const char* field) { return table->FieldByName(field)->AsString(); }
double Amount(TDataSet* table, const char* field) { return table->FieldByName(field)->AsFloat(); }

// A shown payment: the stored value negated, never "-0.00".
double Negated(double amount) { return -amount + 0.0; }

// What an invoice still owes: all its amounts, the held ones included.
double InvoiceBalance(const InvoiceAmounts& amounts) { return std::accumulate(amounts.begin(), amounts.end(), 0.0); }

// The invoice numbers of the entries of ListInvoices, each once.
std::set<std::string> DistinctInvoices(const TStringList& entries)
{
    std::set<std::string> invoices;
    // A set both drops repeated invoice numbers and orders them. An entry shorter than eight
    // characters is kept whole.
    for (Integer i = 0; i < entries.Count(); ++i) invoices.insert(entries.Strings(i).substr(0, InvoiceWidth));
    return invoices;
}

void ShowCaseToDateFailure()
{
    MessageDlg("Ordavane was unable to read the \rCTD values stored in the case file.\r\rPlease contact KDV for "
               "assistance.",
               mtError, TMsgDlgButtons{mbOK}, 0);
}

}  // namespace

std::string AmountText(double amount) { return Format("%15n", {amount}); }

// For example, a date 45 days back gives (45 + 29) / 30 = 2. A date 200 days back gives 7, which
// is capped to 5.
Integer AgeBucket(const std::string& hostDate)
{
    const TDateTime date = HostDateToDate(hostDate, true);
    // The error flag is global, so it is reset here so that it does not carry over to the next
    // conversion.
    if (HostDateError) {
        HostDateError = false;
        return 0;
    }
    // Today, or a future date, gives a zero or negative difference, which is raised to 1 and so
    // lands in bucket 1.
    const Integer days = std::max<Integer>(Integer(std::trunc(Date()) - std::trunc(date)), 1);
    return std::min<Integer>((days + DaysPerBucket - 1) / DaysPerBucket, BucketCount);
}

TAccountStatusTexts AccountStatusTexts(const TAccountStatus& status, bool caseGiven)
{
    TAccountStatusTexts texts;
    if (status.WorkInProgressRead) {
        texts.WIPFees = AmountText(status.WIPFees);
        texts.WIPCosts = AmountText(status.WIPCosts);
    }
    if (status.ReceivablesRead) {
        for (size_t i = 0; i < texts.Buckets.size(); ++i) texts.Buckets[i] = AmountText(status.Buckets[i]);
        texts.TotalAR = AmountText(status.TotalAR);
    }
    if (status.CaseToDateRead) {
        texts.CTDFeeDollars = AmountText(status.FeeDollars);
        texts.CTDCostDollars = AmountText(status.CostDollars);
        texts.CTDFeeBillings = AmountText(status.FeeBillings);
        texts.CTDCostBillings = AmountText(status.CostBillings);
        // Payments are stored negative and shown positive: a stored -250.00 is shown as 250.00.
        texts.CTDFeePayments = AmountText(Negated(status.FeePayments));
        texts.CTDCostPayments = AmountText(Negated(status.CostPayments));
        if (!caseGiven) texts.NumCases = "Number of Cases:  " + IntToStr(status.CaseCount);
        if (!status.LastPaymentDate.empty()) {
            // Trim drops the padding of the 15-wide amount field.
            texts.PmtAmt = Trim(AmountText(Negated(status.LastPaymentAmount)));
            texts.PmtDate = Trim(HostDateToDisplayDate(status.LastPaymentDate, false));
        }
    }
    return texts;
}

// ---- TAccountStatusReader

TAccountStatusReader::TAccountStatusReader(TDM* dataModule, const std::string& dataDirectory)
    : dm_(dataModule), dataDirectory_(dataDirectory)
{
}

TAccountStatus TAccountStatusReader::Read(const std::string& clientCode, const std::string& caseSuffix)
{
    // Every later step reads these three members, so they must be set before any step runs.
    client_ = Trim(clientCode);
    suffix_ = Trim(caseSuffix);
    // Right-justified in 7, so "12" becomes five blanks then "12", and an empty suffix becomes
    // seven blanks.
    caseKey_ = Format("%7s", {suffix_});
    TAccountStatus status;
    // Held across all three steps and released when Read returns.
    const THostDataModule::TFilesLookedUpOnce oneLookUp(dm_);
    ReadWorkInProgress(status);
    ReadReceivables(status);
    ReadCaseToDate(status);
    // Closed between accounts: a file deleted while this process holds it open stays reachable by its name under
    // Wine, so only a file opened afresh is sure to be the one its name leads to.
    dm_->CloseFees();
    dm_->CloseBills();
    dm_->CloseBill2();
    return status;
}

void TAccountStatusReader::ReadWorkInProgress(TAccountStatus& status)
{
    // If the fee file does not open, WorkInProgressRead stays false and both WIP texts stay empty.
    if (!dm_->OpenFees("Fee.qf", "", "", "", client_, caseKey_)) return;
    FeeTotals totals{};
    dm_->SumFees(caseKey_, AllDates, totals);
    status.WIPFees = totals[6];
    status.WIPCosts = totals[12] + totals[18];
    status.WorkInProgressRead = true;
}

void TAccountStatusReader::ReadReceivables(TAccountStatus& status)
{
    // Buckets may already hold part of the sums, but ReceivablesRead stays false, so none of them
    // are shown. The bill file is closed before the next account is read.
    if (!AgeInvoices(status) || !AddOpenRetainers(status)) {
        dm_->CloseBills();
        return;
    }
    // The total is the five buckets together, with the open retainers included through the first
    // bucket.
    for (double amount : status.Buckets) status.TotalAR += amount;
    status.ReceivablesRead = true;
}

bool TAccountStatusReader::AgeInvoices(TAccountStatus& status)
{
    if (!dm_->OpenBills("Bill.qf", client_, caseKey_, "B")) return false;
    TStringList entries;
    dm_->ListInvoices(AllDates, false, &entries, false);
    const std::set<std::string> invoices = DistinctInvoices(entries);
    // No invoices means nothing is aged. The buckets stay zero and the read still counts as a
    // success.
    if (invoices.empty()) return true;
    if (!dm_->OpenBillsByInvoice("bill.qf")) return false;
    for (const std::string& invoice : invoices) {
        InvoiceAmounts amounts{};
        std::string billDate, cutDate;
        double retainerAdjustment = 0;
        dm_->SumInvoiceAmounts(invoice, AllDates, true, amounts, billDate, cutDate, retainerAdjustment);
        // An invoice without a bill date cannot be aged, so it is skipped.
        if (Trim(billDate).empty()) continue;
        const Integer bucket = AgeBucket(billDate);
        // A bucket of 0 marks an invalid date, and that invoice's balance is left out of every
        // bucket.
        if (bucket > 0) status.Buckets[size_t(bucket - 1)] += InvoiceBalance(amounts);
    }
    return true;
}

bool TAccountStatusReader::AddOpenRetainers(TAccountStatus& status)
{
    if (!dm_->OpenBills("Bill.qf", client_, caseKey_, "R")) return false;
    // Open retainers are counted as at most 30 days old.
    status.Buckets[0] += dm_->SumOpenRetainers(AllDates);
    return true;
}

void TAccountStatusReader::RangeCases()
{
    TvxBkTable* cases = dm_->Case2_;
    // Kept open from one account to the next: the alternate-identifier list shows this table, and a close empties
    // the field. A case file deleted or replaced since is opened afresh.
    dm_->OpenOnIndex(cases, dataDirectory_ + "\\ycase.qf;RES:YCASE", "1");
    // An empty suffix ranges over all of the client's cases, from a blank suffix up to "ZZZZZZZ".
    // A given suffix ranges over that one case.
    if (suffix_.empty())
        cases->SetRange({client_, ""}, {client_, "ZZZZZZZ"});
    else
        cases->SetRange({client_, caseKey_}, {client_, caseKey_});
}

void TAccountStatusReader::ReadCaseToDate(TAccountStatus& status)
{
    TvxBkTable* cases = dm_->Case2_;
    try {
        RangeCases();
        std::vector<std::string> suffixes;
        {
            // The alternate-identifier list shows this table: it follows only the walk's end.
            const TControlsDisabled held(cases);
            // Each case in the range adds to the sums and contributes its suffix for the payment
            // search.
            for (cases->First(); !cases->Eof(); cases->Next()) {
                suffixes.push_back(Text(cases, "Case Suffix"));
                status.FeeDollars += Amount(cases, "CTD act fees");
                status.CostDollars += Amount(cases, "CTD dir cost") + Amount(cases, "CTD indirect cost");
                status.FeeBillings += Amount(cases, "CTD fee billings");
                status.CostBillings += Amount(cases, "CTD DC Billings") + Amount(cases, "CTD IC Billings");
                status.FeePayments += Amount(cases, "CTD fee payments");
                status.CostPayments += Amount(cases, "CTD DC Payments") + Amount(cases, "CTD IC Payments");
                ++status.CaseCount;
            }
            // The table is put back on the first case of the range.
            cases->First();
        }
        // Both bill files are searched, Bill.qf first. If Bill.qf fails, HBill.qf is not tried and
        // the block stays unread. With no cases the block counts as read, with zero sums and no
        // payment.
        if (!suffixes.empty() && (!FindLastPayment(dm_->Bill_, "Bill.qf", suffixes, status) ||
                                  !FindLastPayment(dm_->Bill2_, "HBill.qf", suffixes, status)))
            return;
        status.CaseToDateRead = true;
    } catch (const Exception&) {
        ShowCaseToDateFailure();
        // After a failure the table is closed, so the next read opens it afresh. CaseToDateRead
        // stays false.
        if (cases->Active()) cases->Close();
    }
}

bool TAccountStatusReader::FindLastPayment(TvxBkTable* bills, const std::string& fileName,
                                           const std::vector<std::string>& suffixes, TAccountStatus& status)
{
    // The file is opened on the first suffix. Each suffix's range is then set in turn below.
    if (!dm_->OpenBillsOn(bills, fileName, client_, suffixes.front(), "P")) return false;
    for (const std::string& suffix : suffixes) {
        bills->SetRange({client_, suffix}, {client_, suffix, "P", "999999"});
        // The same two status fields are passed for every suffix and both files. What they hold at
        // the end is whatever the data module's search leaves there.
        dm_->FindLastPayment(bills, status.LastPaymentAmount, status.LastPaymentDate);
    }
    return true;
}
