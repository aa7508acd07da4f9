/*
 * Opens, ranges and closes the note viewer's fee and bill tables on the shared host-data module,
 * and turns open failures into warning boxes. Each open call puts a table on an index of the host
 * file that FileName names, may set a key range for one client or case, and leaves the table on
 * its first record. The invoice calls hand the work to the base module's routines and filter or
 * trim what comes back. Destruction closes the module's tables and swallows any error.
 */
#include "dunlist/OVWDatModU.h"

#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"

TDataModule1* DataModule1 = nullptr;

namespace {

// This is the closing line of both bill warnings, and it also goes into the fee open style.
const std::string CallText = "Please Call KDV, Inc. for assistance.";

bool IsBlank(const std::string& text) { return Trim(text).empty(); }

std::string BillFileKind(const std::string& fileName)
{
    // The word naming which billing file FileName is, judged against "hbill.qf"; it fills the gap
    // in the warning text.
    return THostDataModule::FileKind(fileName, "hbill.qf", false);
}

void ShowWarning(const std::string& text) { MessageDlg(text, mtWarning, TMsgDlgButtons{mbOK}, 0); }

}  // namespace

TDataModule1::TDataModule1(TComponent* owner) : THostDataModule(owner) {}

void TDataModule1::Publish(TPublisher<TDataModule1>& p)
{
    p.Field("HBill_", &TDataModule1::HBill_);
    p.Method("DataModule1Destroy", &TDataModule1::DataModule1Destroy);
}

void TDataModule1::DataModule1Destroy(TObject*)
{
    try {
        // A throw from any close ends the remaining closes silently, so tables after it in this
        // order stay open, but destruction itself never fails.
        if (CaseSave_->Active()) CaseSave_->Close();
        for (TvxBkTable* table : {GroupRates_, EmpRates_, Bill_, HBill_, Fee_, TrDesc_})
            if (table->Active()) CloseAndClear(table, false);
        for (TvxBkTable* table : {Batch_, BatchDesc_})
            if (table->Active()) table->Close();
        // The six code tables are treated as opened together: all are closed when OffCodes1_ is
        // active, without checking each one.
        if (OffCodes1_->Active())
            for (TvxBkTable* table : {OffCodes1_, OffCodes2_, ClTypeOne1_, ClTypeOne2_, ClTypeTwo1_, ClTypeTwo2_})
                table->Close();
    } catch (...) {
    }
}

void TDataModule1::CloseFees() { CloseAndClear(Fee_, false); }
void TDataModule1::CloseBills() { CloseAndClear(Bill_, false); }
void TDataModule1::CloseHistoryBills() { CloseAndClear(HBill_, false); }

bool TDataModule1::OpenFees(const std::string& FileName, const std::string& FeeType, const std::string& StartDate,
                            const std::string& EndDate, const std::string& ClientCode, const std::string& CaseSuffix)
{
    // The style is built on the first call and shared by every later call.
    static const TFeeOpenStyle style{false, false, CallText};
    return OpenFeeRange(style, FileName, FeeType, StartDate, EndDate, ClientCode, CaseSuffix);
}

bool TDataModule1::OpenBills(const std::string& FileName, const std::string& ClientCode,
                             const std::string& CaseSuffix, const std::string& Type)
{
    return OpenBillsOn(Bill_, FileName, ClientCode, CaseSuffix, Type);
}

bool TDataModule1::OpenBillsOn(TvxBkTable* table, const std::string& FileName, const std::string& ClientCode,
                               const std::string& CaseSuffix, const std::string& Type)
{
    try {
        OpenOnIndex(table, HostTableName(FileName, "BILLS"), "1");
        // With suffix "0012" and type "F", the range runs from client, "0012", "F" to the same
        // keys plus "999999": one case's records of that type. With a blank suffix it runs from
        // the client's lowest key to "ZZZZZZZ", spanning the client's cases whatever Type is.
        if (!IsBlank(CaseSuffix))
            table->SetRange({ClientCode, CaseSuffix, Type}, {ClientCode, CaseSuffix, Type, "999999"});
        else
            table->SetRange({ClientCode, ""}, {ClientCode, "ZZZZZZZ", Type, "999999"});
        table->First();
        return true;
    } catch (const Exception&) {
        // "\r" puts CallText on its own line, and the false return tells the caller the table
        // could not be read.
        ShowWarning("Unable to open the " + BillFileKind(FileName) + " billing file." + "\r" + CallText);
        return false;
    }
}

bool TDataModule1::OpenBillsByInvoice(const std::string& FileName)
{
    try {
        // The table goes on index "3" with no range, so the whole file is in order of invoice.
        OpenOnIndex(Bill_, HostTableName(FileName, "BILLS"), "3");
        Bill_->First();
        return true;
    } catch (const Exception&) {
        ShowWarning("Unable to open the " + BillFileKind(FileName) + " billing file to calculate A/R." + "\r" +
                    CallText);
        return false;
    }
}

void TDataModule1::ListInvoices(const std::string& MaxDate, bool History, TStringList* Invoices,
                                bool SkipPaidBilled)
{
    ForEachBilledInvoice(MaxDate, History, [&](const std::string& entry, const std::string& status) {
        // Status is compared whole, so "P", "B" and "PB" are dropped and any other status, blank
        // included, is kept.
        if (SkipPaidBilled && (status == "P" || status == "B" || status == "PB")) return;
        Invoices->Add(entry);
    });
}

void TDataModule1::SumInvoiceAmounts(const std::string& InvoiceNumber, const std::string& MaxDate,
                                     std::string& CutDate, std::string& BillDate, InvoiceAmounts& amounts)
{
    // The base routine also reports a retainer adjustment; this version takes it into a local and
    // discards it.
    double noRetainerAdjustment = 0;
    THostDataModule::SumInvoiceAmounts(InvoiceNumber, MaxDate, true, amounts, BillDate, CutDate,
                                       noRetainerAdjustment);
}
