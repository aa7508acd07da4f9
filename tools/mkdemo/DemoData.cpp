/*
 * Writes a fixed set of demo accounting data into a host data folder as records inserted into
 * named files: clients, cases, employees, a year of fee entries, bills with payments, notes and
 * one report request. TDemoMaker::Make creates every file empty, then fills them in turn. The fee
 * and bill writers gather per-case totals and history invoices in the maker's maps, and later
 * writers read them. Fee entries come from a seeded sequence, so the same day gives the same data.
 * Program-folder files are built in a private scratch folder and then moved into place.
 */
#include "tools/mkdemo/DemoData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <map>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/HostDataDir.h"

namespace {

// Suffixes are right-justified and client codes left-justified to these widths in the records'
// suffix and combined key fields.
constexpr int ClientCodeWidth = 7;
constexpr int SuffixWidth = 7;

// An empty FirstName marks a company: WriteClients gives it client type "CO", and a person gets
// "IN".
struct TDemoClient {
    std::string Code;
    std::string LastName;
    std::string FirstName;
    std::string City;
    bool Active;
    // The responsible attorney and the client's own phone; the office's number when it has none.
    std::string CCA = "";
    std::string Phone = "555-0100";
};

// Client matches a TDemoClient Code. Only cases with ClosedDaysAgo 0 are picked by CaseOfClient,
// so only they receive generated fees and retainers.
struct TDemoCase {
    std::string Client;
    std::string Suffix;
    std::string AlternateId;
    std::string Description;
    std::string Attorney;
    int OpenedDaysAgo;
    int ClosedDaysAgo;  // 0: open
};

// The two Records flags decide whether WriteFees gives the employee time in the last 75 days and
// in the older days. A Rate above 150 makes the class "AT", any other "PL".
struct TDemoEmployee {
    std::string Code;
    std::string FirstName;
    std::string LastName;
    std::string Dept;
    double Rate;
    bool Active;
    bool RecordsCurrentTime;
    bool RecordsHistoryTime;
};

// A bill of one case: its age, amounts and how much of it was paid.
struct TDemoBill {
    std::string Client;
    std::string Suffix;
    int DaysAgo;
    double Fees;
    double DirectCosts;
    double IndirectCosts;
    double PaidShare;  // 0 to 1
    // True sends the bill and its payment to hbill.qf instead of bill.qf.
    bool History;
    const char* Status = nullptr;  // none: "P" when paid in full, else "B"
};

// A bill record of another type on an invoice of Bills: an adjustment ("A") or a retainer applied to it ("R").
struct TDemoBillEntry {
    size_t Bill;  // index into Bills
    std::string Type;
    int DaysAgo;
    double Fees;
    double Retainer;
};

// ClientOf falls back to the first entry for an unknown code, so ACME must stay first for that
// fallback to mean what it does now.
const std::vector<TDemoClient> Clients = {
    {"ACME", "Acme Tooling Co.", "", "Springfield", true, "JRS", "555-2101"},
    {"BARR", "Barrington", "Helen", "Riverton", true},
    {"CASTLE", "Castlemoor Holdings", "", "Lakeside", true, "ABW", "555-3870"},
    {"DELGADO", "Delgado", "Ramon", "Springfield", true, "MKL", "555-4412"},
    {"ELM", "Elm Street Bakery", "", "Riverton", true},
    {"FOSTER", "Foster", "Grace", "Hillcrest", false},
    {"GRANT", "Grant & Sons Ltd.", "", "Lakeside", false, "JRS", "555-6290"},
    {"HALE", "Hale", "Victor", "Hillcrest", true, "MKL", "555-7033"},
    {"IVES", "Ives", "Nora", "Springfield", true},  // a client without cases
};

// Positions matter. WriteFees puts costs on entries 0, 5 and 7 and trust money on 11, and
// HistoryInvoiceNumber uses the index. Inserting or reordering entries moves those entries and
// renumbers history invoices.
const std::vector<TDemoCase> Cases = {
    {"ACME", "1", "ACME-GEN", "General corporate matters", "JRS", 900, 0},
    {"ACME", "2", "ACME-LEASE-2", "Warehouse lease dispute", "MKL", 400, 0},
    {"ACME", "10", "PAT-4471", "Patent application 4471", "JRS", 200, 0},
    {"BARR", "1", "", "Estate of A. Barrington", "MKL", 500, 0},
    {"CASTLE", "1", "CM-ACQ", "Acquisition of Northgate Mall", "JRS", 700, 0},
    {"CASTLE", "2", "CM-ZONING", "Zoning variance", "ABW", 300, 0},
    {"CASTLE", "3", "", "Tenant collections", "ABW", 250, 0},
    {"DELGADO", "1", "DEL-2024-17", "Personal injury claim", "MKL", 450, 0},
    {"ELM", "1", "", "Franchise agreement", "JRS", 120, 0},
    {"FOSTER", "1", "", "Real estate closing", "MKL", 800, 600},
    {"GRANT", "1", "GS-EMP", "Employment matters", "JRS", 1000, 0},
    {"HALE", "1", "", "Divorce proceedings", "MKL", 150, 0},
    {"HALE", "12", "HALE-TRUST", "Family trust", "JRS", 90, 0},
};

// DNC and TLP record no time at all; SAH records only history time.
const std::vector<TDemoEmployee> Employees = {
    {"JRS", "James", "Rowan", "LT", 275.0, true, true, true},
    {"MKL", "Maria", "Kessler", "LT", 210.0, true, true, true},
    {"ABW", "Alan", "Brandt-White", "RE", 120.0, true, true, true},
    {"SAH", "Sam", "Hollis", "RE", 180.0, true, false, true},
    {"TLP", "Tessa", "Pryor", "LT", 190.0, true, false, false},
    {"DNC", "Dana", "Colvin", "CO", 95.0, false, false, false},
};

// Bills aged into every bucket: under 30, 31-60, 61-90, 91-120 and over 120 days; history bills are paid.
const std::vector<TDemoBill> Bills = {
    {"ACME", "1", 12, 3250.00, 120.50, 35.00, 0.0, false},
    {"ACME", "1", 44, 2890.00, 0.00, 22.40, 0.5, false},
    {"ACME", "2", 73, 1575.00, 310.00, 0.00, 0.0, false},
    {"ACME", "10", 102, 4200.00, 650.00, 48.00, 0.25, false},
    {"BARR", "1", 163, 980.00, 45.00, 0.00, 0.0, false},
    {"CASTLE", "2", 20, 1860.00, 0.00, 14.00, 0.0, false},
    {"CASTLE", "3", 131, 640.00, 85.00, 0.00, 0.1, false},
    {"DELGADO", "1", 35, 1260.00, 0.00, 0.00, 0.0, false},
    {"DELGADO", "1", 66, 1470.00, 240.00, 12.00, 0.0, false},
    {"DELGADO", "1", 96, 2100.00, 0.00, 18.00, 0.0, false},
    {"GRANT", "1", 210, 530.00, 0.00, 0.00, 0.0, false},
    {"HALE", "1", 5, 1890.00, 60.00, 0.00, 0.0, false},
    {"ELM", "1", 3, 980.00, 0.00, 0.00, 0.0, false, "H"},
    {"ACME", "1", 230, 5120.00, 210.00, 40.00, 1.0, true},
    {"CASTLE", "1", 260, 8800.00, 1240.00, 96.00, 1.0, true},
    {"ELM", "1", 95, 720.00, 0.00, 0.00, 1.0, true},
    {"FOSTER", "1", 640, 2450.00, 380.00, 20.00, 1.0, true},
};

// A fee write-off on an invoice and a retainer applied to another.
const std::vector<TDemoBillEntry> BillEntries = {
    {8, "A", 50, -150.00, 0.00},
    {3, "R", 80, -200.00, -200.00},
};

// Unapplied retainer payments (no invoice), stored negative.
const std::vector<std::pair<std::string, double>> Retainers = {{"HALE", 1500.00}, {"DELGADO", 750.00}};

// The Suffix is written to note.qf as it stands, unpadded, unlike the suffixes in fee, bill and
// case records.
struct TNote {
    std::string Client;
    std::string Suffix;
    std::vector<std::string> Lines;  // none: the account carries only a marker
};

// The accounts with no lines each get one marker record in WriteNotes, with sequence ' ' and empty
// text.
const std::vector<TNote> Notes = {
    {"ACME", "1",
     {"Called accounts payable; invoice was sent to the wrong office.",
      "Resent invoice to Springfield office, attention M. Ortiz.",
      "Promised payment by the end of the month."}},
    {"BARR", "", {"Client traveling; executor to settle after probate closes.", "Sent second reminder letter."}},
    {"CASTLE", "3", {}},
    {"DELGADO", "1",
     {"Settlement expected next quarter; client asks to defer payment.", "Agreed to monthly payments of $500.",
      "First monthly payment missed.", "Left voice mail.", "Payment plan confirmed in writing."}},
    {"GRANT", "1", {}},
};

// Line i of a note gets character i as its NoteNumber: 0 to 9, then A to Z. The indexing therefore
// holds for notes of up to 36 lines.
const char* const NoteSequence = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A deterministic sequence for the fee entries, so every run makes the same data.
class TDemoRandom {
public:
    // A linear congruential step that relies on 32-bit unsigned wrap-around. The upper bits are
    // taken modulo range, so Next(3) gives 0, 1 or 2. range must not be 0.
    unsigned Next(unsigned range)
    {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) % range;
    }

private:
    // Changing this seed, or the number or order of Next calls in WriteFees, changes every
    // generated fee and the totals that follow from them.
    unsigned state_ = 20240601u;
};

class TDemoMaker {
public:
    // today is floored to a whole day, so HostDate and IsWeekend count back whole days from that
    // point.
    TDemoMaker(THostDataDir& dir, TDateTime today) : dir_(dir), today_(std::floor(today)) {}

    // The order is required. WriteFees fills totals_ and historyInvoices_. WriteBills adds
    // billings and payments to totals_ and bills the history invoices. Only then can WriteCases
    // copy the finished totals into the case records.
    void Make()
    {
        MakeEmptyFiles();
        WriteSystemOptions();
        WriteEmployees();
        WriteCodeTables();
        WriteClients();
        WriteFees();
        WriteBills();
        WriteCases();
        WriteNotes();
        WriteReportData();
        // Files are closed once, after every insert has been made.
        dir_.CloseFiles();
    }

private:
    // Case-to-date sums per CaseKey, gathered as fees, costs and bills are inserted. Payments are
    // kept positive here. LastPayment is the greatest payment date string seen so far.
    struct TCaseTotals {
        double Fees = 0, FeeHours = 0, DirectCosts = 0, IndirectCosts = 0;
        double FeeBillings = 0, DcBillings = 0, IcBillings = 0, FeePayments = 0;
        std::string LastPayment;
    };

    // Counts daysAgo back from today_ and formats the date through HostDateOf; 0 gives today.
    std::string HostDate(int daysAgo) const
    {
        Word year, month, day;
        DecodeDate(today_ - daysAgo, year, month, day);
        return HostDateOf(year, month, day);
    }

    // Days numbered 1 and 7 by DayOfWeek count as the weekend, and WriteFees writes no time for
    // them.
    static bool IsWeekend(TDateTime date)
    {
        const Word weekday = DayOfWeek(date);
        return weekday == 1 || weekday == 7;
    }

    // The unpadded client and suffix joined by a slash, such as "ACME/10"; totals_ is keyed by it.
    static std::string CaseKey(const std::string& client, const std::string& suffix) { return client + "/" + suffix; }

    THostRecord Record(const std::string& file) const { return dir_.NewRecord(file); }

    // Every listed file is made before any insert, so files this maker never writes to, such as
    // ClntSave.qf and casesave.qf, still exist empty.
    void MakeEmptyFiles()
    {
        for (const char* file : {"Sysop.qc", "yempl.qf", "ytable.qf", "yclient.qf", "ClntSave.qf", "ycase.qf",
                                 "casesave.qf", "fee.qf", "hfee.qf", "bill.qf", "hbill.qf", "note.qf",
                                 DemoReportDataFile}) {
            dir_.MakeFile(file);
        }
    }

    void WriteSystemOptions()
    {
        THostRecord options = Record("Sysop.qc");
        options.Set("DateFmt", "M").Set("CaseID", "C").Set("UniqueCaseSuffix", "N").Set("AltIDCap", "Y");
        options.Set("DispOpen", "Y").Set("ExitRemind", "N").Set("MaxChar", "078");
        dir_.Insert("Sysop.qc", options);
    }

    void WriteEmployees()
    {
        for (const TDemoEmployee& employee : Employees) {
            THostRecord record = Record("yempl.qf");
            // Budgets assume 1500 hours: JRS at 275 gets 412500. An inactive employee is marked
            // "N" in Unassigned, and an active one gets an empty value.
            record.Set("Employee Code", employee.Code)
                    .Set("CAP Last Name", employee.LastName.substr(0, 3))
                    .Set("Employee First Name", employee.FirstName)
                    .Set("Employee Last Name", employee.LastName)
                    .Set("Employee Dept", employee.Dept)
                    .Set("Employee Class", employee.Rate > 150 ? "AT" : "PL")
                    .Set("String Hire Date", HostDate(2000))
                    .SetDecimal("Budget $", employee.Rate * 1500)
                    .SetDecimal("Budget Hours", 1500)
                    .Set("Unassigned", employee.Active ? "" : "N");
            // The same hire date, 2000 days back, written again in the binary date field alongside
            // the string form above.
            Word year, month, day;
            DecodeDate(today_ - 2000, year, month, day);
            record.SetDate("Btrieve Hire Date", year, month, day);
            dir_.Insert("yempl.qf", record);
        }
    }

    void WriteCodeTables()
    {
        const struct {
            const char* List;
            const char* Code;
            const char* Description;
        } codes[] = {
            {"O", "01", "Main office"},          {"O", "02", "Riverton branch"},
            {"L", "CO", "Corporation"},          {"L", "IN", "Individual"},
            {"L", "ES", "Estate"},               {"A", "LT", "Litigation"},
            {"A", "RE", "Real estate"},          {"A", "PR", "Probate"},
            {"A", "IP", "Intellectual property"}, {"D", "LT", "Litigation department"},
            {"D", "RE", "Real estate department"}, {"D", "CO", "Corporate department"},
            {"S", "01", "Thank you for your prompt payment."},
            {"S", "02", "Your account is past due. Please remit promptly."},
        };
        for (const auto& code : codes) {
            THostRecord record = Record("ytable.qf");
            record.Set("type code", code.List).Set("code", code.Code).Set("Description", code.Description);
            dir_.Insert("ytable.qf", record);
        }
    }

    void WriteClients()
    {
        for (const TDemoClient& client : Clients) {
            THostRecord record = Record("yclient.qf");
            record.Set("Client Code", client.Code)
                    .Set("First 6 Last Name", client.LastName.substr(0, 6))
                    .Set("Client First Name", client.FirstName)
                    .Set("Client Last Name", client.LastName)
                    .Set("Address Line 1", "100 Main Street")
                    .Set("City", client.City)
                    .Set("State Zip Country", "ST 00000")
                    .Set("Phone 1", client.Phone)
                    .Set("CCA", client.CCA)
                    .Set("Office Code", "01")
                    .Set("Client Type 1", client.FirstName.empty() ? "CO" : "IN")
                    .Set("Unassigned", client.Active ? "000000" : "800000");
            dir_.Insert("yclient.qf", record);
        }
    }

    // Picks among the client's open cases by pick modulo their count. For example, pick 4 over
    // ACME's three open cases gives index 1, the case with suffix "2". Returns nullptr when the
    // client has no open case.
    const TDemoCase* CaseOfClient(const std::string& client, unsigned pick) const
    {
        std::vector<const TDemoCase*> open;
        for (const TDemoCase& c : Cases) {
            if (c.Client == client && c.ClosedDaysAgo == 0) open.push_back(&c);
        }
        return open.empty() ? nullptr : open[pick % open.size()];
    }

    void InsertFee(const std::string& file, const TDemoCase& c, const TDemoEmployee& employee, int daysAgo,
                   double hours, const std::string& invoice)
    {
        // Rounded to cents: 1.75 hours at 210 is 367.50. The billable sum applies BillableShare to
        // that rounded amount and rounds again.
        const double amount = std::round(hours * employee.Rate * 100) / 100;
        const double billable = std::round(amount * BillableShare(daysAgo) * 100) / 100;
        THostRecord fee = Record(file);
        fee.Set("Client Code", c.Client)
                .Set("Case Suffix", RightJustified(c.Suffix, SuffixWidth))
                .Set("Type", "F")
                .Set("Transaction Date", HostDate(daysAgo))
                .Set("Employee Code", employee.Code)
                .Set("Entry Date", HostDate(daysAgo))
                .SetDecimal("Actual Hours", hours)
                .SetDecimal("Actual $", amount)
                .Set("Bill Enp Code", employee.Code)
                .SetDecimal("Billable Hours", hours)
                .SetDecimal("Billable $", billable)
                .Set("Invoice Number", invoice);
        dir_.Insert(file, fee);
        // Case totals take the actual amount and hours, not the billable ones. Billed fees reach
        // the totals only through WriteBill.
        TCaseTotals& totals = totals_[CaseKey(c.Client, c.Suffix)];
        totals.Fees += amount;
        totals.FeeHours += hours;
        // Only history fees carry an invoice. The first fee seen for an invoice fixes its case and
        // day. WriteFees walks daysAgo upward, so that day is the invoice's most recent fee.
        if (invoice.empty()) return;
        THistoryInvoice& billed = historyInvoices_[invoice];
        if (!billed.Case) billed = {&c, daysAgo, 0};
        billed.Fees += billable;
    }

    // Some days' time is written down (billed for less) or written up (billed for more).
    static double BillableShare(int daysAgo)
    {
        // Day 34 is billed at 80% and day 46 at 115%. The first day divisible by both 17 and 23 is
        // 391, past the 365 days WriteFees writes, so the check order never matters.
        if (daysAgo % 17 == 0) return 0.8;
        if (daysAgo % 23 == 0) return 1.15;
        return 1.0;
    }

    // Costs are charged under the case's attorney. Sub type "D" adds to direct costs, and any
    // other sub type adds to indirect costs.
    void InsertCost(const TDemoCase& c, int daysAgo, const std::string& subType, double amount)
    {
        THostRecord cost = Record("fee.qf");
        cost.Set("Client Code", c.Client)
                .Set("Case Suffix", RightJustified(c.Suffix, SuffixWidth))
                .Set("Type", "C")
                .Set("Sub Type", subType)
                .Set("Transaction Date", HostDate(daysAgo))
                .Set("Employee Code", c.Attorney)
                .Set("Entry Date", HostDate(daysAgo))
                .SetDecimal("Actual $", amount)
                .Set("Bill Enp Code", c.Attorney)
                .SetDecimal("Billable $", amount);
        dir_.Insert("fee.qf", cost);
        TCaseTotals& totals = totals_[CaseKey(c.Client, c.Suffix)];
        (subType == "D" ? totals.DirectCosts : totals.IndirectCosts) += amount;
    }

    // Trust entries carry no employee and are not added to the case totals.
    void InsertTrust(const TDemoCase& c, int daysAgo, double amount)
    {
        THostRecord trust = Record("fee.qf");
        trust.Set("Client Code", c.Client)
                .Set("Case Suffix", RightJustified(c.Suffix, SuffixWidth))
                .Set("Type", "T")
                .Set("Transaction Date", HostDate(daysAgo))
                .Set("Entry Date", HostDate(daysAgo))
                .SetDecimal("Actual $", amount)
                .SetDecimal("Billable $", amount);
        dir_.Insert("fee.qf", trust);
    }

    // Work days of the last 75 days are unbilled time in fee.qf; older ones, back to a year, billed time in hfee.qf.
    void WriteFees()
    {
        // The clients whose open cases receive random time. CaseOfClient's result is dereferenced,
        // so each listed client needs an open case.
        static const char* const activeClients[] = {"ACME", "CASTLE", "DELGADO", "HALE", "ELM", "BARR"};
        for (int daysAgo = 1; daysAgo <= 365; ++daysAgo) {
            if (IsWeekend(today_ - daysAgo)) continue;
            // History days fall 76 to 365 days back; the days from 1 to 75 are current.
            const bool history = daysAgo > 75;
            for (const TDemoEmployee& employee : Employees) {
                if (!(history ? employee.RecordsHistoryTime : employee.RecordsCurrentTime)) continue;
                // Next is called in a fixed order: skip, then client, then case, then hours. The
                // same seed therefore always yields the same entries. About a third of
                // employee-days are skipped.
                if (random_.Next(3) == 0) continue;
                const TDemoCase* c = CaseOfClient(activeClients[random_.Next(6)], random_.Next(5));
                // From 0.25 to 6 hours, in quarter-hour steps.
                const double hours = 0.25 * (1 + random_.Next(24));
                InsertFee(history ? "hfee.qf" : "fee.qf", *c, employee, daysAgo, hours,
                          history ? HistoryInvoiceNumber(*c, daysAgo) : "");
            }
        }
        // Fixed costs on ACME/1, CASTLE/2 and DELGADO/1, and trust money on HALE/1, chosen by the
        // positions of those cases in Cases.
        InsertCost(Cases[0], 8, "D", 245.00);
        InsertCost(Cases[0], 21, "I", 18.40);
        InsertCost(Cases[5], 33, "D", 1200.00);
        InsertCost(Cases[7], 14, "I", 62.75);
        InsertTrust(Cases[11], 30, 2500.00);
    }

    // One invoice per case and month of history time.
    static std::string HistoryInvoiceNumber(const TDemoCase& c, int daysAgo)
    {
        // The case's index times 20, plus the 30-day period. Cases[1] at 100 days ago gives 2000 +
        // 20 + 3 = 2023. Periods reach at most 12, so two cases never share a number, and the
        // range stays clear of the 1001 series used by Bills.
        return InvoiceNumber(2000 + int(&c - Cases.data()) * 20 + daysAgo / 30);
    }

    static std::string InvoiceNumber(int number)
    {
        const std::string digits = std::to_string(number);
        // Zero-padded to eight digits: 1001 becomes "00001001".
        return std::string(8 - digits.size(), '0') + digits;
    }

    // Status starts empty here; WriteBill sets it on the bill record, and payments and entries
    // keep it empty. The transaction and cut dates are the same day.
    THostRecord BillRecord(const std::string& file, const TDemoBill& bill, const std::string& type, int daysAgo,
                           const std::string& invoice)
    {
        THostRecord record = Record(file);
        record.Set("Client Code", bill.Client)
                .Set("Case Suffix", RightJustified(bill.Suffix, SuffixWidth))
                .Set("Type", type)
                .Set("Transaction Date", HostDate(daysAgo))
                .Set("Sys\\Cut Date", HostDate(daysAgo))
                .Set("Status", "")
                .Set("Invoice Number", invoice);
        return record;
    }

    void WriteBill(const TDemoBill& bill, const std::string& invoice)
    {
        const std::string file = bill.History ? "hbill.qf" : "bill.qf";
        THostRecord billed = BillRecord(file, bill, "B", bill.DaysAgo, invoice);
        billed.Set("Status", bill.Status ? bill.Status : bill.PaidShare >= 1 ? "P" : "B");
        billed.SetDecimal("Fees", bill.Fees).SetDecimal("Direct Costs", bill.DirectCosts);
        billed.SetDecimal("Indirect Costs", bill.IndirectCosts);
        dir_.Insert(file, billed);
        TCaseTotals& totals = totals_[CaseKey(bill.Client, bill.Suffix)];
        totals.FeeBillings += bill.Fees;
        totals.DcBillings += bill.DirectCosts;
        totals.IcBillings += bill.IndirectCosts;
        if (bill.PaidShare <= 0) return;

        // A bill older than 20 days is paid 18 days after it was billed, and a newer one is paid
        // yesterday. For example, a 44-day bill is paid 26 days ago.
        const int paidDaysAgo = bill.DaysAgo > 20 ? bill.DaysAgo - 18 : 1;
        // A partial payment covers only that share of the fees: 2890 at 0.5 pays 1445.00. Costs
        // are paid back only when PaidShare reaches 1.
        const double paidFees = std::round(bill.Fees * bill.PaidShare * 100) / 100;
        THostRecord payment = BillRecord(file, bill, "P", paidDaysAgo, invoice);
        payment.SetDecimal("Fees", -paidFees);
        if (bill.PaidShare >= 1) {
            payment.SetDecimal("Direct Costs", -bill.DirectCosts).SetDecimal("Indirect Costs", -bill.IndirectCosts);
        }
        dir_.Insert(file, payment);
        totals.FeePayments += paidFees;
        const std::string paidOn = HostDate(paidDaysAgo);
        // Keeps the greatest payment date string as the case's last payment.
        if (paidOn > totals.LastPayment) totals.LastPayment = paidOn;
    }

    void WriteBills()
    {
        // Bills get invoices from 00001001 upward in list order. BillEntries name a bill by its
        // index, so entry 8, DELGADO's 66-day bill, goes on invoice 00001009.
        int invoice = 1001;
        for (const TDemoBill& bill : Bills) WriteBill(bill, InvoiceNumber(invoice++));
        for (const TDemoBillEntry& entry : BillEntries) {
            const TDemoBill& bill = Bills[entry.Bill];
            THostRecord record = BillRecord("bill.qf", bill, entry.Type, entry.DaysAgo,
                                            InvoiceNumber(1001 + int(entry.Bill)));
            record.SetDecimal("Fees", entry.Fees).SetDecimal("Retainer", entry.Retainer);
            dir_.Insert("bill.qf", record);
        }
        WriteHistoryInvoices();
        for (const auto& [client, amount] : Retainers) {
            // Each unapplied retainer goes on the client's first open case, 9 days back, with no
            // invoice. Its amount is written negated.
            const TDemoCase* c = CaseOfClient(client, 0);
            TDemoBill retainer{client, c->Suffix, 0, 0, 0, 0, 0, false};
            THostRecord payment = BillRecord("bill.qf", retainer, "P", 9, "");
            payment.SetDecimal("Retainer", -amount);
            dir_.Insert("bill.qf", payment);
        }
    }

    // The invoices the history fees name: billed a few days after their latest fee and paid in full.
    void WriteHistoryInvoices()
    {
        for (const auto& [invoice, billed] : historyInvoices_) {
            // Billed five days after the latest fee, but never within the last 75 days. A latest
            // fee 78 days ago gives 76 days ago, not 73.
            const int billedDaysAgo = std::max(billed.DaysAgo - 5, 76);
            // History invoices carry only fees and a PaidShare of 1, so WriteBill also writes
            // their full payment into hbill.qf and adds it to the case totals.
            TDemoBill bill{billed.Case->Client, billed.Case->Suffix, billedDaysAgo, billed.Fees, 0, 0, 1.0, true};
            WriteBill(bill, invoice);
        }
    }

    void WriteCases()
    {
        for (const TDemoCase& c : Cases) {
            // operator[] gives a case with no entries zero totals and an empty last-payment date.
            const TCaseTotals& totals = totals_[CaseKey(c.Client, c.Suffix)];
            const std::string client = LeftJustified(c.Client, ClientCodeWidth);
            THostRecord record = Record("ycase.qf");
            record.Set("Client Code", c.Client)
                    .Set("Case Suffix", RightJustified(c.Suffix, SuffixWidth))
                    .Set("Alternate ID", c.AlternateId)
                    .Set("Description Line 1", c.Description)
                    .Set("Resp Atty 1", c.Attorney)
                    .Set("Department Code", "LT")
                    .Set("Case Type 1", "LT")
                    .Set("Case Status 1", c.ClosedDaysAgo ? "C" : "")
                    .Set("LeftJustCaseSuffix", c.Suffix)
                    .Set("First 10 Client Last", ClientOf(c.Client).LastName.substr(0, 10))
                    .Set("Date Opened", HostDate(c.OpenedDaysAgo))
                    .Set("Date Last Update", HostDate(1))
                    .Set("Date Last Payment", totals.LastPayment)
                    .Set("Date Closed", c.ClosedDaysAgo ? HostDate(c.ClosedDaysAgo) : "")
                    .SetDecimal("CTD act fees", totals.Fees)
                    .SetDecimal("CTD dir cost", totals.DirectCosts)
                    .SetDecimal("CTD indirect cost", totals.IndirectCosts)
                    .SetDecimal("CTD fee billings", totals.FeeBillings)
                    .SetDecimal("CTD DC Billings", totals.DcBillings)
                    .SetDecimal("CTD IC Billings", totals.IcBillings)
                    .SetDecimal("CTD fee payments", -totals.FeePayments)
                    .SetDecimal("CTD fee hours", totals.FeeHours)
                    .Set("CaseClient", LeftJustified(c.Suffix, SuffixWidth) + client)
                    .Set("RJCaseClient", RightJustified(c.Suffix, SuffixWidth) + client);
            dir_.Insert("ycase.qf", record);
        }
    }

    // Falls back to the first client when no code matches.
    static const TDemoClient& ClientOf(const std::string& code)
    {
        for (const TDemoClient& client : Clients) {
            if (client.Code == code) return client;
        }
        return Clients.front();
    }

    void InsertNote(const TNote& note, char sequence, const std::string& text)
    {
        THostRecord record = Record("note.qf");
        record.Set("ClientCode", note.Client)
                .Set("CaseSuffix", note.Suffix)
                .Set("NoteNumber", std::string(1, sequence))
                .Set("Note", text);
        dir_.Insert("note.qf", record);
    }

    void WriteNotes()
    {
        for (const TNote& note : Notes) {
            // An account with no lines still gets one record, the marker, so it shows as having a
            // note.
            if (note.Lines.empty()) InsertNote(note, ' ', "");
            for (size_t i = 0; i < note.Lines.size(); ++i) InsertNote(note, NoteSequence[i], note.Lines[i]);
        }
    }

    // A missing-time report by month over the last three months, all timekeepers, to the screen.
    void WriteReportData()
    {
        Word year, month, day;
        DecodeDate(today_, year, month, day);
        // The first day of the month two months before the current one. StartTranDate is written
        // as that many days ago, so the range covers three calendar months up to today.
        const TDateTime start = IncMonth(EncodeDate(year, month, 1), -2);
        THostRecord record = Record(DemoReportDataFile);
        record.Set("ReportCode", "MT")
                .Set("RangeOrList", "R")
                .Set("FileNumberPP", "000")
                .Set("PrintFileName", "MISSTIME")
                .Set("PrintFileNameS", "NONE (PRINTING TO SCREEN)")
                .Set("PrintSize", "W")
                .Set("PageLength", " 66")
                .Set("ProdStatus", "N")
                .Set("StartTranDate", HostDate(int(today_ - start)))
                .Set("EndTranDate", HostDate(0))
                .Set("StatusCodes", "M");
        dir_.Insert(DemoReportDataFile, record);
    }

    THostDataDir& dir_;
    TDateTime today_;
    TDemoRandom random_;
    std::map<std::string, TCaseTotals> totals_;
    // Per invoice of the history fees: its case, the day of its latest fee and the billable sum.
    struct THistoryInvoice {
        const TDemoCase* Case = nullptr;
        int DaysAgo = 0;
        double Fees = 0;
    };
    std::map<std::string, THistoryInvoice> historyInvoices_;
};

}  // namespace

void MakeDemoData(THostDataDir& dir, TDateTime today)
{
    TDemoMaker(dir, today).Make();
}

namespace {

// A folder beside path that this call made: the folder is made or refused as a whole, whoever else asks, so no other
// maker writes in it, even one whose process number is this one's (another Wine server's, another machine's).
std::string MakeOwnFolderBeside(const std::string& path)
{
    // Tries path.PID.0, path.PID.1 and so on up to 999. CreateDirectoryA fails if the folder
    // exists, so whoever creates a name first owns it.
    const std::string stem = path + "." + std::to_string(GetCurrentProcessId()) + ".";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string folder = stem + std::to_string(attempt);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        // Any failure other than an existing folder stops the attempts at once.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot make a folder beside " + path);
}

// Programs side by side (test programs sharing one program folder) make the same files there: each is made in a
// folder of this call's own and then moved over the old one, so no reader meets a file half made. Where the old one
// is open and cannot be replaced, it is the same file and stays.
void PlaceMadeFile(const std::string& path, const std::function<void(const std::string&)>& make)
{
    const std::string folder = MakeOwnFolderBeside(path);
    const std::string scratch = folder + "\\made";
    try {
        // If making the file throws, the whole private folder is removed and the exception passed
        // on.
        make(scratch);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        throw;
    }
    // MOVEFILE_REPLACE_EXISTING swaps the finished file in by one move. The folder is empty
    // afterwards either way and is removed.
    if (!MoveFileExA(scratch.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) DeleteFileA(scratch.c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

void MakeProgramDirectoryFiles(THostDataDir& programDir)
{
    // THostDataDir builds Yclient.clo at the scratch path, and that file then replaces the one in
    // the program folder.
    PlaceMadeFile(programDir.PathOf("Yclient.clo"),
                  [&](const std::string& path) { programDir.MakeFileAt("Yclient.clo", path); });
    PlaceMadeFile(programDir.PathOf("ycase.des"), [](const std::string& path) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << ButilDescription(THostFileDefs::Builtin().ForFile("casesave.qf"));
        // Checks the flush so that a failed write throws inside make, and the partial file is
        // removed with its folder instead of being moved into place.
        if (!file.flush()) throw std::runtime_error("cannot write " + path);
    });
}
