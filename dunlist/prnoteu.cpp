/*
 * Builds and runs the Note Report. FormCreate makes a band report with three bands: a page header
 * showing the page number, a detail band showing one account's client data and figures, and a
 * child band printing one note line. The report pulls records from NoteTable one at a time:
 * QuickRep1BeforePrint opens and rewinds the table, QuickRep1NeedData steps it, and each band's
 * before-print handler fills or suppresses its band from the current record. The detail band
 * prints once per run of consecutive records of one account, remembered in LastPrintedClient and
 * LastPrintedCase. A table that fails to open shows a message and asks the application to
 * terminate, which stops the data feed.
 */
#include "dunlist/prnoteu.h"

#include "dunlist/ClientCaseLookU.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/delinqu.h"
#include "hostdata/LookupFormHandlers.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vxdata/BtrInfoU.h"

TPrNotef* PrNotef = nullptr;

namespace {

// Messages that EndProgramWith shows just before it asks the application to terminate.
const std::string NoteOpenFailure = "Unable to open note file.";
const std::string CaseOpenFailure = "Unable to open case file.\r\rPlease contact KDV, Inc. for assistance.";

// The band's width at design; the report's units are its pixels (1/96 inch).
constexpr Integer BandWidth = 576;
// The widths of the amounts: those of the A/R row end under their right-aligned captions, the others at the
// right edge of their column.
constexpr Integer AmountWidth = 80;
constexpr Integer AgedAmountWidth = 52;
// Cost-column amounts end here; each width is 437 minus its left, so 357 gives 80 and 358 gives
// 79.
constexpr Integer SecondColumnRight = 437;
// "Last Payment" and the amount below it end here.
constexpr Integer LastPaymentRight = 551;

}  // namespace

TPrNotef::TPrNotef(TComponent* owner) : TForm(owner) {}

void TPrNotef::Publish(TPublisher<TPrNotef>& p)
{
    p.Field("NoteTable", &TPrNotef::NoteTable);
    p.Method("FormCreate", &TPrNotef::FormCreate);
}

// ---- the report's layout

void TPrNotef::FormCreate(TObject*)
{
    // The bands below attach to QuickRep1, and the child band to ClientCaseBand, so this order of
    // creation is required.
    QuickRep1 = CreateObject<TBandReport>(this);
    QuickRep1->SetName("QuickRep1");
    QuickRep1->ReportTitle = "Note Report";
    QuickRep1->Zoom = 80;
    QuickRep1->Options = {roFirstPageHeader, roLastPageFooter};
    QuickRep1->PrintIfEmpty = true;
    QuickRep1->OnBeforePrint = [this](TBandReport* sender, bool& print) { QuickRep1BeforePrint(sender, print); };
    QuickRep1->OnNeedData = [this](TObject* sender, bool& more) { QuickRep1NeedData(sender, more); };
    MakeHeaderBand();
    MakeClientCaseBand();
    MakeNoteChildBand();
}

TReportLabel* TPrNotef::AddLabel(TReportBand* band, const std::string& name, const std::string& caption,
                                 Integer left, Integer top, Integer width, TAlignment alignment)
{
    auto* label = CreateObject<TReportLabel>(this);
    label->Caption = caption;
    label->Alignment = alignment;
    Place(label, band, name, left, top, width);
    return label;
}

// A right-aligned caption as wide as its text, so that it starts at its left position.
TReportLabel* TPrNotef::AddRightCaption(TReportBand* band, const std::string& caption, Integer left, Integer top)
{
    // Width 0 is a placeholder; the next line sizes the label to its text, so right justification
    // leaves the text starting exactly at left.
    TReportLabel* label = AddLabel(band, "", caption, left, top, 0, taRightJustify);
    label->Width = label->TextWidth(caption);
    return label;
}

TReportDBText* TPrNotef::AddDBText(TReportBand* band, const std::string& name, const std::string& field,
                                   Integer left, Integer top, Integer width)
{
    auto* text = CreateObject<TReportDBText>(this);
    // NoteTable's pointer is read now, so the table must be assigned before FormCreate runs; a
    // table assigned later does not reach items already made.
    text->DataSet = NoteTable;
    text->DataField = field;
    Place(text, band, name, left, top, width);
    return text;
}

void TPrNotef::Place(TReportItem* item, TReportBand* band, const std::string& name, Integer left, Integer top,
                     Integer width)
{
    item->SetName(name);
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->SetBand(band);
}

void TPrNotef::MakeHeaderBand()
{
    HeaderBand = CreateObject<TReportBand>(this);
    HeaderBand->SetName("HeaderBand");
    HeaderBand->BandType = rbPageHeader;
    HeaderBand->Height = 32;
    HeaderBand->SetReport(QuickRep1);
    HeaderBand->OnBeforePrint = [this](TReportBand* sender, bool& print) { HeaderBandBeforePrint(sender, print); };
    AddLabel(HeaderBand, "", "Note Report", 0, 13, BandWidth, taCenter);
    // Width 576 - 472 = 104 makes the page number end at the band's right edge.
    QRPageLabel = AddLabel(HeaderBand, "QRPageLabel", "", 472, 13, BandWidth - 472, taRightJustify);
}

void TPrNotef::MakeClientCaseBand()
{
    TReportBand* band = ClientCaseBand = CreateObject<TReportBand>(this);
    band->SetName("ClientCaseBand");
    band->BandType = rbDetail;
    band->Height = 219;
    band->SetReport(QuickRep1);
    band->OnBeforePrint = [this](TReportBand* sender, bool& print) { ClientCaseBandBeforePrint(sender, print); };
    const TAlignment right = taRightJustify;
    // These helpers capture band and right by reference, so they are valid only inside this
    // method.
    auto amount = [&](const char* name, Integer left, Integer top) {
        return AddLabel(band, name, "", left, top, AmountWidth, right);
    };
    auto secondAmount = [&](const char* name, Integer left, Integer top) {
        return AddLabel(band, name, "", left, top, SecondColumnRight - left, right);
    };
    auto aged = [&](const char* name, Integer left) {
        // Every aged amount sits on one row at top 192, just below the A/R captions at 171.
        return AddLabel(band, name, "", left, 192, AgedAmountWidth, right);
    };

    ClText = AddDBText(band, "ClText", "ClientCode", 13, 13, 80);
    CaseText = AddDBText(band, "CaseText", "CaseSuffix", 96, 13, 80);
    QRClientNameLabel = AddLabel(band, "QRClientNameLabel", "", 314, 13, BandWidth - 314);

    QRCCALabel = AddLabel(band, "QRCCALabel", "", 13, 40, 240);
    QRPhoneLabel = AddLabel(band, "QRPhoneLabel", "", 259, 40, 190);
    QRNumberofCasesLabel = AddLabel(band, "QRNumberofCasesLabel", "", 453, 40, BandWidth - 453);

    AddLabel(band, "", "CTD", 13, 64, 60);
    AddLabel(band, "", "Fees", 98, 62, 78);
    QRFeeAmtLabel = amount("QRFeeAmtLabel", 178, 62);
    AddLabel(band, "", "Costs", 267, 62, 88);
    QRCostAmtLabel = secondAmount("QRCostAmtLabel", 357, 62);
    AddRightCaption(band, "Last Payment", 451, 62);

    AddLabel(band, "", "Fee Billings", 98, 90, 78);
    QRFeeBillingAmtLabel = amount("QRFeeBillingAmtLabel", 178, 90);
    AddLabel(band, "", "Cost Billings", 267, 90, 88);
    QRCostBillingsAmtLabel = secondAmount("QRCostBillingsAmtLabel", 358, 90);
    QRLastPayDateLabel = AddLabel(band, "QRLastPayDateLabel", "", 476, 90, LastPaymentRight - 476);

    AddLabel(band, "", "Fee Payments", 98, 118, 78);
    QRFeePaymentsAmtLabel = amount("QRFeePaymentsAmtLabel", 178, 118);
    AddLabel(band, "", "Cost Payments", 267, 117, 88);
    QRCostPaymentsAmtLabel = secondAmount("QRCostPaymentsAmtLabel", 358, 117);
    QRLastPaymentAmtLabel = AddLabel(band, "QRLastPaymentAmtLabel", "", 485, 117, LastPaymentRight - 485, right);

    AddLabel(band, "", "WIP", 11, 144, 60);
    AddLabel(band, "", "Fees", 98, 144, 78);
    QRWIPFeeAmtLabel = amount("QRWIPFeeAmtLabel", 178, 144);
    AddLabel(band, "", "Costs", 267, 144, 88);
    QRWIPCostAmtLabel = secondAmount("QRWIPCostAmtLabel", 358, 144);

    AddLabel(band, "", "A/R", 11, 171, 60);
    AddRightCaption(band, "<30", 112, 171);
    AddRightCaption(band, "31-60", 164, 171);
    AddRightCaption(band, "61-90", 227, 171);
    AddRightCaption(band, "91-120", 282, 171);
    AddRightCaption(band, ">120", 358, 171);
    // Width 421 + 52 - 409 = 64 ends the caption at 473, the right edge of QRARTotalAmtLabel below
    // it.
    AddLabel(band, "", "Total A/R", 409, 171, 421 + AgedAmountWidth - 409);
    QRL30AmtLabel = aged("QRL30AmtLabel", 98);
    QR3160AmtLabel = aged("QR3160AmtLabel", 158);
    QR6190AmtLabel = aged("QR6190AmtLabel", 221);
    QR91120AmtLabel = aged("QR91120AmtLabel", 282);
    QRG120AmtLabel = aged("QRG120AmtLabel", 350);
    QRARTotalAmtLabel = aged("QRARTotalAmtLabel", 421);
}

void TPrNotef::MakeNoteChildBand()
{
    NoteChildBand = CreateObject<TReportBand>(this);
    NoteChildBand->SetName("NoteChildBand");
    NoteChildBand->Height = 32;
    NoteChildBand->SetReport(QuickRep1);
    // With no BandType set, this band is tied to the detail band only through SetParentBand.
    NoteChildBand->SetParentBand(ClientCaseBand);
    NoteChildBand->OnBeforePrint = [this](TReportBand* sender, bool& print) {
        NoteChildBandBeforePrint(sender, print);
    };
    NoteText = AddDBText(NoteChildBand, "NoteText", "Note", 26, 13, BandWidth - 26);
}

// ---- the run

void TPrNotef::QuickRep1BeforePrint(TBandReport*, bool& PrintReport)
{
    try {
        // The table is opened only once, but the index and position are reset on every run so a
        // reprint starts again at the first record in index order.
        if (!NoteTable->Active()) {
            NoteTable->SetTableName(DataDirectory + "\\note.qf;RES:NOTES");
            NoteTable->Open();
        }
        NoteTable->SetIndexName("1");
        NoteTable->First();
    } catch (const Exception&) {
        // PrintReport false stops this run, and the terminate request also makes QuickRep1NeedData
        // stop.
        EndProgramWith(NoteOpenFailure);
        PrintReport = false;
        return;
    }
    // RecordCount 0 keeps the first NeedData call from stepping past the record First chose.
    // Clearing the last account lets the first account print its band even if the previous run
    // ended on that same account.
    RecordCount = 0;
    LastPrintedClient.clear();
    LastPrintedCase.clear();
}

void TPrNotef::QuickRep1NeedData(TObject*, bool& MoreData)
{
    // Set by EndProgramWith, for example after a case table fails in SelectCase, so no further
    // records are fed.
    if (Application->Terminated()) {
        MoreData = false;
        return;
    }
    // For three records, calls 1 to 3 give records 1 to 3, and call 4 moves to Eof and returns
    // false. An empty table yields false on the first call.
    if (RecordCount > 0) NoteTable->Next();
    ++RecordCount;
    MoreData = !NoteTable->Eof();
}

void TPrNotef::HeaderBandBeforePrint(TReportBand*, bool&)
{
    QRPageLabel->Caption = std::to_string(QuickRep1->PageNumber());
}

void TPrNotef::ClientCaseBandBeforePrint(TReportBand*, bool& PrintBand)
{
    const std::string clientKey = PaddedKey(NoteTable->FieldByName("ClientCode")->AsString());
    const std::string caseKey = TrimmedKey(NoteTable->FieldByName("CaseSuffix")->AsString());
    // Only the last printed account is remembered, so the block is suppressed only for consecutive
    // notes of one account; the child band still handles each note.
    if (clientKey == LastPrintedClient && caseKey == LastPrintedCase) {
        PrintBand = false;
        return;
    }
    const bool clientLevel = Trim(caseKey).empty();
    // This caption is cleared so an earlier account's case count cannot carry over to an account
    // that sets none.
    QRNumberofCasesLabel->Caption.clear();
    // The keys are stored before SelectCase, so an account whose case fails is not retried on its
    // next note.
    LastPrintedClient = clientKey;
    LastPrintedCase = caseKey;
    ShowClientOf(clientKey);
    if (!SelectCase(clientKey, caseKey)) {
        PrintBand = false;
        return;
    }
    if (clientLevel)
        ClientCaseLookF1->ClientLevel(clientKey, true);
    else
        ClientCaseLookF1->CaseLevel(clientKey, caseKey, true);
}

void TPrNotef::NoteChildBandBeforePrint(TReportBand*, bool& PrintBand)
{
    // Prints a note line only when the record's NoteNumber is not blank after trimming.
    PrintBand = !Trim(NoteTable->FieldByName("NoteNumber")->AsString()).empty();
}

// The client's name, CCA and phone; empty when the client is not on file.
void TPrNotef::ShowClientOf(const std::string& clientKey)
{
    ClientCaseLookF1->EnsureClientTables();
    TvxBkTable* clients = DataModule1->Client1_;
    // Ranging on the single key makes First land on that client or at Eof when the client is
    // absent. Empty captions on a miss keep the previous client's details from showing.
    clients->SetRange({clientKey}, {clientKey});
    clients->First();
    const bool found = !clients->Eof();
    QRClientNameLabel->Caption = found ? FieldText(clients, "LastCommaFirst") : "";
    QRCCALabel->Caption = found ? FieldText(clients, "CCA") : "";
    QRPhoneLabel->Caption = found ? FieldText(clients, "Phone 1") : "";
    // Cancelling the range leaves the client table unranged for later lookups.
    clients->CancelRange();
}

// Case1_ on the account's case; a client-level account needs none.
bool TPrNotef::SelectCase(const std::string& clientKey, const std::string& caseKey)
{
    // Case tables are prepared even for a client-level account, before the blank-suffix return.
    if (!ClientCaseLookF1->CaseTablesPrepared()) ClientCaseLookF1->OpenCaseTables();
    if (Trim(caseKey).empty()) return true;
    try {
        ClientCaseLookF1->RangeCaseTable(clientKey, caseKey);
    } catch (const Exception&) {
        EndProgramWith(CaseOpenFailure);
        return false;
    }
    return true;
}

void TPrNotef::ShowFigure(TAccountFigure figure, const std::string& text)
{
    using F = TAccountFigure;
    TReportLabel* label = nullptr;
    switch (figure) {
    case F::CtdFees: label = QRFeeAmtLabel; break;
    case F::WipFees: label = QRWIPFeeAmtLabel; break;
    case F::CtdCosts: label = QRCostAmtLabel; break;
    case F::WipCosts: label = QRWIPCostAmtLabel; break;
    case F::FeeBillings: label = QRFeeBillingAmtLabel; break;
    case F::CostBillings: label = QRCostBillingsAmtLabel; break;
    case F::FeePayments: label = QRFeePaymentsAmtLabel; break;
    case F::CostPayments: label = QRCostPaymentsAmtLabel; break;
    case F::LastPaymentDate: label = QRLastPayDateLabel; break;
    case F::LastPaymentAmount: label = QRLastPaymentAmtLabel; break;
    case F::Under30: label = QRL30AmtLabel; break;
    case F::From31To60: label = QR3160AmtLabel; break;
    case F::From61To90: label = QR6190AmtLabel; break;
    case F::From91To120: label = QR91120AmtLabel; break;
    case F::Over120: label = QRG120AmtLabel; break;
    case F::TotalAR: label = QRARTotalAmtLabel; break;
    case F::CaseCount: label = QRNumberofCasesLabel; break;
    }
    // A figure outside the listed cases leaves label null and changes nothing.
    if (label) label->Caption = text;
}

void TPrNotef::EndProgramWith(const std::string& text)
{
    // The modal dialog returns before Terminate is called; Terminate only requests the end, so
    // callers still return their own failure flag.
    MessageDlg(text, mtError, {mbOK}, 0);
    Application->Terminate();
}
