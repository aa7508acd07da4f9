/*
 * Prints through the system spooler or, when a capture is set, records each page's texts and
 * shapes instead. TPrinter keeps the chosen printer index, a lazily loaded DEVMODE buffer and a
 * device context opened on demand. Setters that change the printer or its mode close the device
 * context, so the next Handle opens it with the new settings. A job runs BeginDoc, then NewPage
 * between pages, then EndDoc or Abort, and the setters raise while a job runs. The printingJobs
 * map lets the static abort procedure find the printer of a device context, and printer names come
 * from a replaceable service.
 */
#include "vcl/Printers.h"

#include <algorithm>
#include <map>

#include "rtl/OSError.h"
#include "vcl/Forms.h"

namespace {
// The printers whose jobs are being printed, by their device contexts.
std::map<HDC, TPrinter*> printingJobs;
}  // namespace

// ---- capture

void TPrinterCapture::Drawn(const TCanvasDrawing& drawing)
{
    // Nothing is recorded until BeginDoc has given the capture its first page.
    if (Pages.empty()) return;
    static const char* const textKinds[] = {"TextOut", "TextRect", "ExtTextOut", "DrawText"};
    // The text drawing kinds become texts with position and font; every other kind is kept as a
    // shape with its rectangle.
    for (const char* kind : textKinds) {
        if (drawing.Kind != kind) continue;
        Pages.back().Texts.push_back(TPrintedText{drawing.Pos.x, drawing.Pos.y, drawing.Text, drawing.FontName,
                                                  drawing.FontHeight, drawing.FontStyle.Contains(fsBold)});
        return;
    }
    Pages.back().Shapes.push_back(TPrintedShape{drawing.Kind, drawing.Rect});
}

std::vector<std::string> TPrintedPage::Lines() const
{
    // The map orders rows by ascending Y, and texts with the same Y join one line sorted by X. For
    // example "b" at (50,10), "a" at (0,10) and "c" at (0,20) give the lines "a b" and "c".
    std::map<Integer, std::vector<const TPrintedText*>> byY;
    for (const TPrintedText& text : Texts) byY[text.Y].push_back(&text);
    std::vector<std::string> lines;
    for (auto& [y, texts] : byY) {
        std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->X < b->X; });
        std::string line;
        for (const TPrintedText* text : texts) line += (line.empty() ? "" : " ") + text->Text;
        lines.push_back(line);
    }
    return lines;
}

// ---- printer canvas: draws on the printer DC and tells the capture

class TPrinter::TPrinterCanvas : public TCanvas {
public:
    explicit TPrinterCanvas(TPrinter* printer) : printer_(printer) {}

protected:
    // The font keeps its point size at the printer's resolution, however it was set before (at the screen's).
    void CreateHandle() override
    {
        // The canvas draws straight on the printer's device context, which Handle opens when none
        // is open.
        SetHandle(printer_->Handle());
        TFont* font = Font();
        const Integer printerPixelsPerInch = GetDeviceCaps(printer_->Handle(), LOGPIXELSY);
        if (font->PixelsPerInch() == printerPixelsPerInch) return;
        // The point size is read before the resolution changes and written back after it, so the
        // size stays while the pixel height follows the printer.
        const Integer size = font->Size();
        font->SetPixelsPerInch(printerPixelsPerInch);
        font->SetSize(size);
    }

private:
    TPrinter* printer_;
};

TPrinter::TPrinter() = default;

TPrinter::~TPrinter()
{
    // A running job is aborted first, and the canvas is released before the device context is
    // deleted.
    if (printing_) Abort();
    canvas_.reset();
    CloseDeviceContext();
}

const std::vector<std::string>& TPrinter::Printers()
{
    // Names are asked of the service once and cached until Refresh.
    if (!printersLoaded_) {
        printers_ = PrinterService()->PrinterNames();
        printersLoaded_ = true;
    }
    return printers_;
}

void TPrinter::Refresh()
{
    // Dropping the index and the device mode makes the next use fall back to the default printer
    // and reload its settings.
    CheckPrinting(false);
    printers_.clear();
    printersLoaded_ = false;
    printerIndex_ = -1;
    deviceMode_.clear();
    CloseDeviceContext();
}

Integer TPrinter::PrinterIndex()
{
    // With no explicit choice, the default printer's position is looked up on each call and not
    // stored; the result is -1 when there is no default or it is not in the list.
    if (printerIndex_ >= 0) return printerIndex_;
    const std::string name = PrinterService()->DefaultPrinterName();
    const auto& all = Printers();
    auto found = std::find(all.begin(), all.end(), name);
    return name.empty() || found == all.end() ? -1 : Integer(found - all.begin());
}

void TPrinter::SetPrinterIndex(Integer index)
{
    CheckPrinting(false);
    // -1 is accepted and selects the default printer again.
    if (index < -1 || index >= Integer(Printers().size())) throw EPrinter("Printer selected is not valid");
    printerIndex_ = index;
    deviceMode_.clear();
    CloseDeviceContext();
}

std::string TPrinter::CurrentPrinterName()
{
    const Integer index = PrinterIndex();
    if (index < 0) throw EPrinter("There is no default printer currently selected");
    return Printers()[index];
}

std::string TPrinter::CurrentDeviceName() { return PrinterService()->DeviceName(CurrentPrinterName()); }

void TPrinter::LoadDeviceMode()
{
    // The buffer is loaded once per printer choice; the setters edit it in place and the device
    // context is created from it.
    if (!deviceMode_.empty()) return;
    std::string name = CurrentDeviceName();
    HANDLE printer = nullptr;
    if (!OpenPrinterA(name.data(), &printer, nullptr)) throw EPrinter("Printer selected is not valid");
    // With no output buffer the call returns the size the driver's DEVMODE needs; when the second
    // call fails the buffer is emptied and DeviceMode gives nullptr.
    const LONG size = DocumentPropertiesA(nullptr, printer, name.data(), nullptr, nullptr, 0);
    if (size > 0) {
        deviceMode_.resize(size);
        auto* mode = reinterpret_cast<DEVMODEA*>(deviceMode_.data());
        if (DocumentPropertiesA(nullptr, printer, name.data(), mode, nullptr, DM_OUT_BUFFER) != IDOK)
            deviceMode_.clear();
    }
    ClosePrinter(printer);
}

DEVMODEA* TPrinter::DeviceMode()
{
    LoadDeviceMode();
    return deviceMode_.empty() ? nullptr : reinterpret_cast<DEVMODEA*>(deviceMode_.data());
}

void TPrinter::DeviceModeChanged()
{
    CheckPrinting(false);
    // The copies are read only when the driver marks them valid, and a value below 1 counts as 1.
    if (DEVMODEA* mode = DeviceMode(); mode && (mode->dmFields & DM_COPIES))
        copies_ = std::max<Integer>(mode->dmCopies, 1);
    CloseDeviceContext();
}

void TPrinter::OpenDeviceContext()
{
    if (dc_) return;
    const std::string name = CurrentDeviceName();
    // The edited DEVMODE is passed, so changes made through DeviceMode, SetOrientation or
    // SetCopies apply when the context is next opened.
    dc_ = CreateDCA("WINSPOOL", name.c_str(), nullptr, DeviceMode());
    if (!dc_) throw EPrinter("Printer selected is not valid");
}

void TPrinter::CloseDeviceContext()
{
    // The canvas is detached first so it does not keep the deleted handle.
    if (canvas_) canvas_->SetHandle(nullptr);
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
}

HDC TPrinter::Handle()
{
    OpenDeviceContext();
    return dc_;
}

TCanvas* TPrinter::Canvas()
{
    if (!canvas_) canvas_ = std::make_unique<TPrinterCanvas>(this);
    return canvas_.get();
}

Integer TPrinter::PageWidth() { return GetDeviceCaps(Handle(), HORZRES); }

Integer TPrinter::PageHeight() { return GetDeviceCaps(Handle(), VERTRES); }

TPrinterOrientation TPrinter::Orientation()
{
    DEVMODEA* mode = DeviceMode();
    // Without a device mode, portrait is reported.
    return mode && mode->dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation orientation)
{
    CheckPrinting(false);
    if (DEVMODEA* mode = DeviceMode()) {
        mode->dmOrientation = orientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        mode->dmFields |= DM_ORIENTATION;
    }
    CloseDeviceContext();
}

void TPrinter::SetCopies(Integer copies)
{
    CheckPrinting(false);
    copies_ = copies;
    if (DEVMODEA* mode = DeviceMode()) {
        mode->dmCopies = SmallInt(copies);
        mode->dmFields |= DM_COPIES;
    }
    CloseDeviceContext();
}

void TPrinter::SetCapture(TPrinterCapture* capture)
{
    CheckPrinting(false);
    capture_ = capture;
}

void TPrinter::CheckPrinting(bool printing) const
{
    if (printing_ != printing)
        throw EPrinter(printing ? "Printing not in progress" : "Printing in progress");
}

void TPrinter::BeginDoc()
{
    CheckPrinting(false);
    OpenDeviceContext();
    // Detaching and then asking for the handle makes the canvas run CreateHandle again on the open
    // context, refitting its font.
    Canvas()->SetHandle(nullptr);
    Canvas()->Handle();
    aborted_ = false;
    pageNumber_ = 1;
    // With a capture nothing goes to the spooler: the pages restart as one empty page and the
    // canvas reports its drawing to the capture.
    if (capture_) {
        capture_->Title = title_;
        capture_->Pages.assign(1, TPrintedPage{});
        capture_->Ended = capture_->Aborted = false;
        Canvas()->SetListener(capture_);
    } else {
        Canvas()->SetListener(nullptr);
        DOCINFOA doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = title_.c_str();
        // The job is registered in printingJobs so the abort procedure can find this printer.
        SetAbortProc(dc_, AbortProc);
        if (StartDocA(dc_, &doc) <= 0) throw EPrinter("Printing could not be started");
        CheckPageCall(StartPage(dc_));
        printingJobs[dc_] = this;
    }
    printing_ = true;
}

// The system calls it while it spools a page: the program's windows keep painting and taking input (a Cancel button
// may abort the job); false ends the job.
BOOL CALLBACK TPrinter::AbortProc(HDC dc, int)
{
    // Exceptions from message handling are reported here instead of leaving the system callback.
    try {
        Application->ProcessMessages();
    } catch (...) {
        Application->HandleException(nullptr);
    }
    const auto job = printingJobs.find(dc);
    // An unregistered device context keeps printing; a registered printer stops once Abort has
    // run.
    return job == printingJobs.end() || !job->second->aborted_;
}

// The abort procedure runs before the page ends too, as the platform's spooler runs it while a page spools (Wine's
// does not): the windows repaint, and a Cancel click may abort the job.
void TPrinter::EndPrinterPage()
{
    AbortProc(dc_, 0);
    // EndPage is skipped when the abort procedure's message loop aborted the job.
    if (!aborted_) CheckPageCall(EndPage(dc_));
}

// A failed page call ends the system's job and raises the system's reason; once the job was aborted (the abort
// procedure makes the calls fail) nothing is raised.
void TPrinter::CheckPageCall(int result)
{
    if (result > 0 || aborted_) return;
    // The error is read before AbortDoc runs; aborted_ is set before the throw so later page calls
    // raise nothing more.
    const DWORD error = GetLastError();
    AbortDoc(dc_);
    aborted_ = true;
    throw EPrinter(error ? SysErrorMessage(error) : std::string("Printing could not be continued"));
}

void TPrinter::NewPage()
{
    CheckPrinting(true);
    // A captured page is added empty, and the next drawing goes to it.
    ++pageNumber_;
    if (capture_) {
        capture_->Pages.emplace_back();
        return;
    }
    EndPrinterPage();
    CheckPageCall(StartPage(dc_));
    // The canvas is detached and reattached so its CreateHandle runs again for the new page.
    Canvas()->SetHandle(nullptr);
    Canvas()->Handle();
}

// After a failed page call (already raised) the job just ends.
void TPrinter::EndDoc()
{
    CheckPrinting(true);
    if (capture_) {
        capture_->Ended = true;
    } else if (!aborted_) {
        try {
            EndPrinterPage();
            if (!printing_) return;  // aborted while the last page spooled
            CheckPageCall(::EndDoc(dc_));
        } catch (...) {
            // A failing EndPage or EndDoc still ends the job before the exception goes on.
            EndJob();
            throw;
        }
    }
    EndJob();
    aborted_ = false;
    pageNumber_ = 0;
}

void TPrinter::Abort()
{
    CheckPrinting(true);
    // Set before AbortDoc so the abort procedure and CheckPageCall treat the job as ended.
    aborted_ = true;
    if (capture_)
        capture_->Aborted = true;
    else
        AbortDoc(dc_);
    EndJob();
}

void TPrinter::EndJob()
{
    printing_ = false;
    // A captured job's device context was never registered, so nothing is erased for it.
    printingJobs.erase(dc_);
    Canvas()->SetListener(nullptr);
}

// ---- printer service: the system's printers

std::vector<std::string> TPrinterService::PrinterNames()
{
    std::vector<std::string> names;
    DWORD needed = 0, count = 0;
    // The first call only reports the buffer size needed for level 4 entries; the buffer keeps at
    // least one byte.
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed,
                      &count)) {
        auto* info = reinterpret_cast<PRINTER_INFO_4A*>(buffer.data());
        // The entries point into the buffer, so each name is copied out.
        for (DWORD i = 0; i < count; ++i) names.push_back(info[i].pPrinterName);
    }
    return names;
}

std::string TPrinterService::DefaultPrinterName()
{
    char name[256];
    DWORD size = sizeof name;
    // Any failure gives an empty name, which PrinterIndex treats as no default.
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

namespace {
std::unique_ptr<TPrinter> thePrinter;
TPrinterService systemPrinters;
TPrinterService* currentPrinterService = &systemPrinters;
}  // namespace

TPrinter* Printer()
{
    if (!thePrinter) thePrinter = std::make_unique<TPrinter>();
    return thePrinter.get();
}

TPrinter* SetPrinter(TPrinter* printer)
{
    // The old printer passes to the caller, and the new one is owned here.
    TPrinter* old = thePrinter.release();
    thePrinter.reset(printer);
    return old;
}

TPrinterService* PrinterService() { return currentPrinterService; }

TPrinterService* SetPrinterService(TPrinterService* service)
{
    TPrinterService* old = currentPrinterService;
    // nullptr restores the system service, and the printer's cached names and index are dropped so
    // they come from the new service.
    currentPrinterService = service ? service : &systemPrinters;
    if (thePrinter) thePrinter->Refresh();
    // nullptr is returned when the previous service was the built-in one.
    return old == &systemPrinters ? nullptr : old;
}
