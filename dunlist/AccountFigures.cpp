/*
 * Computes an account's money figures, for one case or summed over all of a client's cases. It
 * opens ranges of the data module's fee, bill and history bill tables on each case key and
 * combines their sums with the to-date fields of the current case record. SumCase clears case_ and
 * runs the steps in a fixed order, and each step reopens the table it reads with its own record
 * type. ClientLevel walks the client's range of the case table, runs SumCase for each case and
 * folds every result into a client total with AddCase. ShowTotals formats each figure and hands it
 * to the screen or print target picked by the mode, and a table that fails to open ends the
 * program through Require.
 */
#include "dunlist/AccountFigures.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "dunlist/DateFmtu.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/bin.h"
#include "rtl/Strings.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {

// Width of the suffix in the fee and bill keys: a suffix is trimmed, then padded to this width, so
// "AB" becomes five blanks followed by "AB".
constexpr size_t SuffixWidth = 7;
// Each listed invoice entry starts with its invoice number in this many characters; the rest of
// the entry is dropped.
constexpr size_t InvoiceWidth = 8;
// Passed as the date argument to every invoice list, invoice sum and retainer sum below.
const std::string AllDates = "999999";

std::string Text(TDataSet* table, const char* field) { return table->FieldByName(field)->AsString(); }
double Amount(TDataSet* table, const char* field) { return table->FieldByName(field)->AsFloat(); }

// Pads on the left only; a text already at or over the width comes back whole and is never cut.
std::string RightJustified(const std::string& text, size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string LeftJustified(const std::string& text, size_t width)
{
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// Fixed, two decimals, at least three wide (the platform's Format shows a value that rounds to zero unsigned).
std::string FigureText(double value) { return Format("%3f", {value}); }

// The display text of a host date: empty when blank, the trimmed host date when it cannot be shown.
std::string PaymentDateText(const std::string& hostDate)
{
    std::string text = Trim(hostDate);
    if (!text.empty()) dunlist::HostDateToShortDisplayDate(hostDate, text);
    return text;
}

// A table that cannot be opened ends the program; the computation stops here.
[[noreturn]] void EndProgram()
{
    // Application may be null, and then only Abort runs; Abort raises the silent exception that
    // unwinds out of the caller, so no step after a failed open runs.
    if (Application) Application->Terminate();
    Abort();
}

void Require(bool opened)
{
    if (!opened) EndProgram();
}

struct TFeeSums {
    double Billable = 0;
    double Unbilled = 0;
};

// The billable amounts of Fee_'s range, and of those not yet on an invoice.
TFeeSums SumFeeRange(TDataSet* fees)
{
    // Reads from the table's current record to its end, so the open must leave the table on the
    // range's first record. Example: 100 invoiced plus 40 uninvoiced gives Billable 140 and
    // Unbilled 40.
    TFeeSums sums;
    for (; !fees->Eof(); fees->Next()) {
        const double billable = Amount(fees, "Billable $");
        sums.Billable += billable;
        if (Trim(Text(fees, "Invoice Number")).empty()) sums.Unbilled += billable;
    }
    return sums;
}

struct TBillSums {
    double Fees = 0;
    double Costs = 0;
};

// Fees and costs of the open records (status neither "P" nor "H") of Bill_'s range.
TBillSums SumOpenBills(TDataSet* bills)
{
    TBillSums sums;
    for (; !bills->Eof(); bills->Next()) {
        const std::string status = Text(bills, "Status");
        // Status P or H adds nothing; every other status, blank included, is counted.
        if (status == "P" || status == "H") continue;
        sums.Fees += Amount(bills, "Fees");
        sums.Costs += Amount(bills, "Direct Costs") + Amount(bills, "Indirect Costs");
    }
    return sums;
}

void AddCase(TAccountTotals& client, const TAccountTotals& one)
{
    client.CtdFees += one.CtdFees;
    client.CtdCosts += one.CtdCosts;
    client.FeeBillings += one.FeeBillings;
    client.CostBillings += one.CostBillings;
    client.FeePayments += one.FeePayments;
    client.CostPayments += one.CostPayments;
    client.WipFees += one.WipFees;
    client.WipCosts += one.WipCosts;
    client.TotalAR += one.TotalAR;
    for (size_t i = 0; i < client.Aged.size(); ++i) client.Aged[i] += one.Aged[i];
    // The later date wins by string comparison, and the client's starting six blanks sort below
    // any printable non-blank character, so the first dated case replaces them. Equal dates add
    // up: two cases paid the same day, -50 and -20, give -70.
    if (one.LastPaymentDate > client.LastPaymentDate) {
        client.LastPaymentDate = one.LastPaymentDate;
        client.LastPaymentAmount = one.LastPaymentAmount;
    } else if (one.LastPaymentDate == client.LastPaymentDate) {
        client.LastPaymentAmount += one.LastPaymentAmount;
    }
}

// 0 gives "0 case", 1 gives "1 case", 2 gives "2 cases".
std::string CaseCountText(Integer count) { return IntToStr(count) + (count < 2 ? " case" : " cases"); }

}  // namespace

TAccountFigures::TAccountFigures(TDataModule1* dataModule, TAccountFigureTarget& screen, TAccountFigureTarget& print)
    : dm_(dataModule), screen_(screen), print_(print)
{
}

Integer TAccountFigures::AgeBucket(const std::string& HostDate) const
{
    const TDateTime date = dunlist::HostDateToDate(HostDate, true);
    if (dunlist::HostDateError) return -1;
    // Both dates lose their time of day, and a date of today or later counts as one day old.
    const Integer days = std::max<Integer>(Integer(std::trunc(Date()) - std::trunc(date)), 1);
    // 1 to 30 days give bucket 1; 31 gives (31+29)/30 = 2; 45 gives 2; 200 gives 7, which is
    // capped at 5.
    return std::min<Integer>((days + 29) / 30, 5);
}

void TAccountFigures::ShowTotals(const TAccountTotals& totals, TAccountFigureTarget& target) const
{
    // The last payment amount is stored as a negative number, so negating it shows a stored -70 as
    // 70.
    const std::pair<TAccountFigure, double> money[] = {
        {TAccountFigure::CtdFees, totals.CtdFees},           {TAccountFigure::WipFees, totals.WipFees},
        {TAccountFigure::CtdCosts, totals.CtdCosts},         {TAccountFigure::WipCosts, totals.WipCosts},
        {TAccountFigure::FeeBillings, totals.FeeBillings},   {TAccountFigure::CostBillings, totals.CostBillings},
        {TAccountFigure::FeePayments, totals.FeePayments},   {TAccountFigure::CostPayments, totals.CostPayments},
        {TAccountFigure::LastPaymentAmount, -totals.LastPaymentAmount},
        {TAccountFigure::Under30, totals.Aged[0]},           {TAccountFigure::From31To60, totals.Aged[1]},
        {TAccountFigure::From61To90, totals.Aged[2]},        {TAccountFigure::From91To120, totals.Aged[3]},
        {TAccountFigure::Over120, totals.Aged[4]},           {TAccountFigure::TotalAR, totals.TotalAR},
    };
    for (const auto& [figure, value] : money) target.ShowFigure(figure, FigureText(value));
    target.ShowFigure(TAccountFigure::LastPaymentDate, PaymentDateText(totals.LastPaymentDate));
}

// --- One case ----------------------------------------------------------------------------------------------------------

void TAccountFigures::CaseLevel(const std::string& ClientKey, const std::string& CaseSuffix, bool PrintMode)
{
    // Only screen mode shows the alternate ID. It is read from Case1_'s current record, which
    // SumCase reads but never moves.
    if (!PrintMode) screen_.ShowAlternateID(Text(dm_->Case1_, "Alternate ID"));
    SumCase(ClientKey, CaseSuffix);
    ShowTotals(case_, TargetOf(PrintMode));
}

void TAccountFigures::SumCase(const std::string& ClientKey, const std::string& CaseSuffix)
{
    // The guard lasts through all seven steps, so each file name is looked up only once for the
    // account.
    const THostDataModule::TFilesLookedUpOnce oneLookUp(dm_);
    // AgeInvoices and AddOpenRetainers add with +=, so without this reset a previous case's aged
    // amounts would carry over.
    case_ = TAccountTotals{};
    // Fee and bill files hold the suffix right-justified.
    const std::string billCase = RightJustified(Trim(CaseSuffix), SuffixWidth);
    SumFees(ClientKey, billCase);
    SumCosts(ClientKey, billCase);
    SumBillings(ClientKey, billCase);
    SumPayments(ClientKey, billCase);
    FindLastPayment(ClientKey, billCase);
    AgeInvoices(ClientKey, billCase);
    AddOpenRetainers(ClientKey, billCase);
}

void TAccountFigures::SumFees(const std::string& clientKey, const std::string& billCase)
{
    Require(dm_->OpenFees("fee.qf", "F", "", "", clientKey, billCase));
    const TFeeSums sums = SumFeeRange(dm_->Fee_);
    TDataSet* theCase = dm_->Case1_;
    // Example: 1000 "CTD act fees" plus 250 billable, minus 50 "CTD fee wd", plus 10 "CTD fee wu",
    // gives 1210.
    case_.CtdFees = Amount(theCase, "CTD act fees") + sums.Billable - Amount(theCase, "CTD fee wd") +
                    Amount(theCase, "CTD fee wu");
    // Only the fee records that are not yet on an invoice count as work in progress.
    case_.WipFees = sums.Unbilled;
}

void TAccountFigures::SumCosts(const std::string& clientKey, const std::string& billCase)
{
    Require(dm_->OpenFees("fee.qf", "C", "", "", clientKey, billCase));
    const TFeeSums sums = SumFeeRange(dm_->Fee_);
    TDataSet* theCase = dm_->Case1_;
    case_.CtdCosts = Amount(theCase, "CTD dir cost") + sums.Billable - Amount(theCase, "CTD dir cost wd") +
                     Amount(theCase, "CTD dir cost wu") + Amount(theCase, "CTD indirect cost") -
                     Amount(theCase, "CTD indirect cost wd") + Amount(theCase, "CTD Indirect cost wu");
    case_.WipCosts = sums.Unbilled;
}

void TAccountFigures::SumBillings(const std::string& clientKey, const std::string& billCase)
{
    Require(dm_->OpenBills("bill.qf", clientKey, billCase, "B"));
    const TBillSums sums = SumOpenBills(dm_->Bill_);
    TDataSet* theCase = dm_->Case1_;
    // Billings are the open type-B bill records plus the to-date billing fields stored on the
    // case.
    case_.FeeBillings = sums.Fees + Amount(theCase, "CTD fee billings");
    case_.CostBillings = sums.Costs + Amount(theCase, "CTD DC Billings") + Amount(theCase, "CTD IC Billings");
}

void TAccountFigures::SumPayments(const std::string& clientKey, const std::string& billCase)
{
    Require(dm_->OpenBills("bill.qf", clientKey, billCase, "P"));
    const TBillSums sums = SumOpenBills(dm_->Bill_);
    TDataSet* theCase = dm_->Case1_;
    // Payments are stored as negative numbers, so an open sum of -300 plus a stored -200 shows as
    // 500.
    case_.FeePayments = -(sums.Fees + Amount(theCase, "CTD fee payments"));
    case_.CostPayments = -(sums.Costs + Amount(theCase, "CTD DC Payments") + Amount(theCase, "CTD IC Payments"));
}

// The history file is read through a table of its own, closed again at once: the current file stays open on Bill_
// for the reads that follow, and the history file is met afresh by each account's read.
void TAccountFigures::FindLastPayment(const std::string& clientKey, const std::string& billCase)
{
    // The current file is read before the history file, and both write into the same two fields of
    // case_.
    Require(dm_->OpenBills("bill.qf", clientKey, billCase, "P"));
    dm_->FindLastPayment(dm_->Bill_, case_.LastPaymentAmount, case_.LastPaymentDate);
    Require(dm_->OpenBillsOn(dm_->HBill_, "hbill.qf", clientKey, billCase, "P"));
    try {
        dm_->FindLastPayment(dm_->HBill_, case_.LastPaymentAmount, case_.LastPaymentDate);
    } catch (...) {
        dm_->CloseHistoryBills();
        throw;
    }
    dm_->CloseHistoryBills();
}

void TAccountFigures::AgeInvoices(const std::string& clientKey, const std::string& billCase)
{
    Require(dm_->OpenBills("bill.qf", clientKey, billCase, "B"));
    TStringList entries;
    // Lists the entries of the type-B range just opened.
    dm_->ListInvoices(AllDates, false, &entries, false);
    std::set<std::string> invoices;  // each invoice once, in order
    for (Integer i = 0; i < entries.Count(); ++i) invoices.insert(entries.Strings(i).substr(0, InvoiceWidth));
    // With no invoices, the table is not reopened by invoice and nothing is aged.
    if (invoices.empty()) return;
    Require(dm_->OpenBillsByInvoice("bill.qf"));
    for (const std::string& invoice : invoices) {
        InvoiceAmounts amounts{};
        std::string cutDate, billDate;
        dm_->SumInvoiceAmounts(invoice, AllDates, cutDate, billDate, amounts);
        // An invoice with a blank bill date is not aged; an unusable date gives -1 and is skipped
        // at the next test.
        if (Trim(billDate).empty()) continue;
        const Integer bucket = AgeBucket(billDate);
        if (bucket < 1) continue;
        // Every amount of an invoice goes into the same age bucket and into the total.
        for (double amount : amounts) {
            case_.Aged[bucket - 1] += amount;
            case_.TotalAR += amount;
        }
    }
}

void TAccountFigures::AddOpenRetainers(const std::string& clientKey, const std::string& billCase)
{
    double retainers = 0;
    // Types P and A are each reopened and summed. The combined retainers go into the first bucket
    // and the total, whatever their age.
    for (const char* type : {"P", "A"}) {
        Require(dm_->OpenBills("bill.qf", clientKey, billCase, type));
        retainers += dm_->SumOpenRetainers(AllDates);
    }
    case_.Aged[0] += retainers;
    case_.TotalAR += retainers;
}

// --- A whole client ----------------------------------------------------------------------------------------------------

void TAccountFigures::ClientLevel(const std::string& ClientKey, bool PrintMode)
{
    // Held across the whole loop, so this guard covers every SumCase call.
    const THostDataModule::TFilesLookedUpOnce oneLookUp(dm_);
    TvxBkTable* cases = dm_->Case1_;
    try {
        // A case table that is already open is reused as it stands; otherwise it is opened here.
        if (!cases->Active()) {
            cases->SetTableName(dm_->DataDirectory + "\\ycase.qf;RES:YCASE");
            cases->Open();
        }
        cases->SetIndexName("1");
        // Over the client code alone, so that every suffix of the client is inside.
        cases->SetRange({ClientKey}, {ClientKey});
        cases->First();
    } catch (const Exception&) {
        // EndProgram never returns, so the loop below never runs on a table that failed to open.
        MessageDlg("Unable to open case file.\r\r" + dunlist::ContactForAssistanceText, mtError,
                   TMsgDlgButtons{mbOK}, 0);
        EndProgram();
    }
    TAccountTotals client;
    Integer count = 0;
    for (; !cases->Eof(); cases->Next()) {
        // The suffix is cut to seven characters, trimmed and padded on the right. SumCase trims it
        // again and pads it on the left, so only the trimmed text matters.
        const std::string suffix = LeftJustified(Trim(Text(cases, "Case Suffix").substr(0, SuffixWidth)), SuffixWidth);
        SumCase(ClientKey, suffix);
        ++count;
        // Each SumCase overwrites case_, so the case is folded into the client total at once.
        // After the loop, case_ still holds the last case's figures.
        AddCase(client, case_);
    }
    // Clears the range so that Case1_ is not left narrowed to this client.
    cases->CancelRange();
    // The figures are the client's: no case's identifier stands beside them.
    if (!PrintMode) screen_.ShowAlternateID("");
    TAccountFigureTarget& target = TargetOf(PrintMode);
    // The case count is shown only at client level.
    target.ShowFigure(TAccountFigure::CaseCount, CaseCountText(count));
    ShowTotals(client, target);
}
