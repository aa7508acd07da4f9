// TPrNotef: holds the "Note Report", every account of the note file in key order, each with a block of client data
// and account figures followed by its note lines. The form is made at start and never shown itself.
#pragma once

#include <string>

#include "dunlist/AccountFigures.h"
#include "report/Report.h"
#include "vcl/Forms.h"

class TvxBkTable;

class TPrNotef : public TForm, public TAccountFigureTarget {
    DUN_CLASS(TPrNotef, TForm)
public:
    explicit TPrNotef(TComponent* owner);
    static void Publish(TPublisher<TPrNotef>& p);

    TvxBkTable* NoteTable = nullptr;

    TBandReport* QuickRep1 = nullptr;
    TReportBand *HeaderBand = nullptr, *ClientCaseBand = nullptr, *NoteChildBand = nullptr;
    TReportLabel* QRPageLabel = nullptr;
    TReportDBText *ClText = nullptr, *CaseText = nullptr, *NoteText = nullptr;
    TReportLabel *QRClientNameLabel = nullptr, *QRCCALabel = nullptr, *QRPhoneLabel = nullptr,
                 *QRNumberofCasesLabel = nullptr;
    TReportLabel *QRFeeAmtLabel = nullptr, *QRCostAmtLabel = nullptr, *QRFeeBillingAmtLabel = nullptr,
                 *QRCostBillingsAmtLabel = nullptr, *QRLastPayDateLabel = nullptr, *QRFeePaymentsAmtLabel = nullptr,
                 *QRCostPaymentsAmtLabel = nullptr, *QRLastPaymentAmtLabel = nullptr, *QRWIPFeeAmtLabel = nullptr,
                 *QRWIPCostAmtLabel = nullptr, *QRL30AmtLabel = nullptr, *QR3160AmtLabel = nullptr,
                 *QR6190AmtLabel = nullptr, *QR91120AmtLabel = nullptr, *QRG120AmtLabel = nullptr,
                 *QRARTotalAmtLabel = nullptr;

    // The run's record counter and the account whose band was printed last.
    Integer RecordCount = 0;
    std::string LastPrintedClient, LastPrintedCase;

    void FormCreate(TObject* Sender);
    void QuickRep1BeforePrint(TBandReport* Sender, bool& PrintReport);
    void QuickRep1NeedData(TObject* Sender, bool& MoreData);
    void HeaderBandBeforePrint(TReportBand* Sender, bool& PrintBand);
    void ClientCaseBandBeforePrint(TReportBand* Sender, bool& PrintBand);
    // The tracking program's marker of an account without notes (a blank note number) prints no note line.
    void NoteChildBandBeforePrint(TReportBand* Sender, bool& PrintBand);

    // The account band's figure labels.
    void ShowFigure(TAccountFigure figure, const std::string& text) override;

private:
    void MakeHeaderBand();
    void MakeClientCaseBand();
    void MakeNoteChildBand();
    // An item of the band; value items are named, static captions are not.
    TReportLabel* AddLabel(TReportBand* band, const std::string& name, const std::string& caption, Integer left,
                           Integer top, Integer width, TAlignment alignment = taLeftJustify);
    TReportLabel* AddRightCaption(TReportBand* band, const std::string& caption, Integer left, Integer top);
    TReportDBText* AddDBText(TReportBand* band, const std::string& name, const std::string& field, Integer left,
                             Integer top, Integer width);
    void Place(TReportItem* item, TReportBand* band, const std::string& name, Integer left, Integer top,
               Integer width);
    void ShowClientOf(const std::string& clientKey);
    bool SelectCase(const std::string& clientKey, const std::string& caseKey);
    void EndProgramWith(const std::string& text);
};

extern TPrNotef* PrNotef;
