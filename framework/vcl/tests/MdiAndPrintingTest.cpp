// An MDI frame with one child, pages printed through the printer capture and on the machine's file printer, and the
// system's print box handing its choices to the printer.
#include "rtl/WinApi.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/FilePrinterOutput.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Printers.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"

namespace {

// Sets the MDI frame style and bounds in its constructor, so each frame the tests create through
// Application->CreateForm is already a frame when it is shown and has a ClientHandle.
class TFrameForm : public TForm {
    DUN_CLASS(TFrameForm, TForm)
public:
    explicit TFrameForm(TComponent* owner) : TForm(owner)
    {
        SetFormStyle(fsMDIForm);
        SetBounds(20, 20, 500, 400);
    }
};

// An MDI child with one edit at its top left; the tests create it after a frame and expect it
// among that frame's MDIChildren.
class TChildForm : public TForm {
    DUN_CLASS(TChildForm, TForm)
public:
    explicit TChildForm(TComponent* owner) : TForm(owner)
    {
        SetFormStyle(fsMDIChild);
        SetBounds(0, 0, 300, 200);
        edit = new TEdit(this);
        edit->SetParent(this);
        edit->SetBounds(10, 10, 100, 22);
    }
    // Owned and parented by the child; the tests focus it and type into it.
    TEdit* edit;
};

TEST(Mdi, FrameHoldsOneVisibleChildWhoseEditTakesTypedKeys)
{
    auto* frame = Application->CreateForm<TFrameForm>();
    auto* child = Application->CreateForm<TChildForm>();
    frame->Show();
    ActivateForm(frame);
    EXPECT_NE(frame->ClientHandle(), nullptr);
    ASSERT_EQ(frame->MDIChildCount(), 1);
    EXPECT_EQ(frame->MDIChildren(0), child);
    EXPECT_EQ(frame->ActiveMDIChild(), child);
    EXPECT_TRUE(child->Visible());
    // The child's window sits inside the frame's MDI client window, not directly in the frame.
    EXPECT_EQ(GetParent(child->Handle()), frame->ClientHandle());

    child->edit->SetFocus();
    PumpMessages();
    TypeText("mdi");
    EXPECT_EQ(child->edit->Text(), "mdi");
    // An MDI child is expected to refuse hiding with EInvalidOperation rather than disappear.
    EXPECT_THROW(child->Hide(), EInvalidOperation);
    delete child;
    // Deleting the child must take it off the frame's list, so the count drops from one to zero.
    EXPECT_EQ(frame->MDIChildCount(), 0);
    delete frame;
}

// Fault mended: the frame, active again after a box, gave the focus to the first control of its own (a button
// beside the MDI area) instead of the child's control that had it.
TEST(Mdi, TheChildsControlHasTheFocusAgainAfterABoxCloses)
{
    auto* frame = Application->CreateForm<TFrameForm>();
    auto* button = new TButton(frame);
    button->SetParent(frame);
    button->SetAlign(alTop);
    auto* child = Application->CreateForm<TChildForm>();
    frame->Show();
    ActivateForm(frame);
    child->edit->SetFocus();
    PumpMessages();
    ASSERT_EQ(GetFocus(), child->edit->Handle());

    // A second thread looks for the box by its caption every 50 ms, up to 100 tries (about five
    // seconds), and posts IDOK to it, because MessageBoxA blocks this thread in its own modal loop
    // until the box closes.
    std::thread closer([] {
        HWND box = nullptr;
        for (int i = 0; i < 100 && !box; ++i, Sleep(50)) box = FindWindowA("#32770", "Mdi box");
        if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    MessageBoxA(frame->Handle(), "Closed by the test", "Mdi box", MB_OK);
    closer.join();
    PumpMessages();
    // Once the box is gone, focus must return to the child's edit, not to the alTop button that
    // comes first in the frame.
    EXPECT_EQ(GetFocus(), child->edit->Handle());
    delete child;
    delete frame;
}

// Coloured bars aligned to the frame's edges stay on screen beside the MDI client from the first showing on.
TEST(Mdi, ClientAreaLeavesTheFramesAlignedBarsVisible)
{
    auto* frame = Application->CreateForm<TFrameForm>();
    // Each bar is a 4-pixel panel with no outer bevel, so its colour fills it edge to edge.
    auto bar = [frame](TAlign align, TColor colour) {
        auto* panel = new TPanel(frame);
        panel->SetParent(frame);
        panel->SetAlign(align);
        panel->SetHeight(4);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(colour);
        return panel;
    };
    TPanel* top = bar(alTop, clRed);
    TPanel* bottom = bar(alBottom, clNavy);
    auto* child = Application->CreateForm<TChildForm>();
    frame->Show();
    ActivateForm(frame);
    PumpMessages();

    const RECT client = ScreenClientRect(frame->Handle());
    RECT mdi{};
    GetWindowRect(frame->ClientHandle(), &mdi);
    EXPECT_EQ(mdi.top, client.top + top->Height());
    // The MDI client must start just below the top bar and end just above the bottom bar.
    EXPECT_EQ(mdi.bottom, client.bottom - bottom->Height());
    const TWindowImage image(frame->Handle());
    const Integer middle = (client.left + client.right) / 2;
    EXPECT_EQ(image.ScreenPixel(middle, client.top + 1), clRed);
    // Rows client.top + 1 and client.bottom - 2 both fall inside the 4-pixel bars, sampled in the
    // middle column.
    EXPECT_EQ(image.ScreenPixel(middle, client.bottom - 2), clNavy);
    delete child;
    delete frame;
}

TEST(PrinterCapture, RecordsTextLinesAndShapesPerPage)
{
    TPrinterCapture capture;
    TPrinter* printer = Printer();
    // With a capture set, drawing on the shared Printer()'s canvas is recorded page by page;
    // clearing it at the end leaves the shared printer without a reference to this local object.
    printer->SetCapture(&capture);
    printer->SetTitle("Account summary");
    TCanvas* canvas = printer->Canvas();
    printer->BeginDoc();
    canvas->Font()->SetStyle({fsBold});
    canvas->Font()->SetSize(10);
    // 10 × 600 / 72 = 83.3, rounded to 83 and negative because the height is given as character
    // height.
    EXPECT_EQ(canvas->Font()->Height(), -83);  // 10 points at 600 dpi
    canvas->TextOut(250, 300, "Client:");
    canvas->TextOut(900, 300, "ACME");
    canvas->TextOut(250, 400, "Second line");
    canvas->MoveTo(250, 500);
    canvas->LineTo(2000, 500);
    printer->NewPage();
    canvas->TextOut(250, 300, "Page two");
    printer->EndDoc();
    printer->SetCapture(nullptr);

    EXPECT_EQ(capture.Title, "Account summary");
    EXPECT_TRUE(capture.Ended);
    ASSERT_EQ(capture.Pages.size(), 2u);
    // The two TextOut calls at y 300 are expected as one line, joined in x order with a space.
    EXPECT_EQ(capture.Pages[0].Lines(), (std::vector<std::string>{"Client: ACME", "Second line"}));
    EXPECT_TRUE(capture.Pages[0].Texts[0].Bold);
    ASSERT_EQ(capture.Pages[0].Shapes.size(), 1u);
    EXPECT_EQ(capture.Pages[0].Shapes[0].Kind, "Line");
    EXPECT_EQ(capture.Pages[1].Lines(), (std::vector<std::string>{"Page two"}));
}

TEST(PrinterCapture, PrintingStateErrors)
{
    TPrinterCapture capture;
    TPrinter printer;
    printer.SetCapture(&capture);
    // NewPage and EndDoc need a running job, and BeginDoc may not start a second one; Abort ends
    // the job and reports it to the capture.
    EXPECT_THROW(printer.NewPage(), EPrinter);
    EXPECT_THROW(printer.EndDoc(), EPrinter);
    printer.BeginDoc();
    EXPECT_THROW(printer.BeginDoc(), EPrinter);
    printer.Abort();
    EXPECT_TRUE(capture.Aborted);
    EXPECT_FALSE(printer.Printing());
}

TEST(Printer, RealPrinterHasLetterPageMetricsAndPrintsADocument)
{
    TPrinter printer;
    // Stops the test when no printer is selected.
    ASSERT_GE(printer.PrinterIndex(), 0);
    const Integer dpi = GetDeviceCaps(printer.Handle(), LOGPIXELSX);
    EXPECT_EQ(dpi, 600);
    EXPECT_GT(printer.PageWidth(), 0);
    // 600 × 17 / 2 = 5100 and 600 × 11 = 6600 pixels, the widths and heights of an 8.5 by 11 inch
    // page.
    EXPECT_LE(printer.PageWidth(), dpi * 17 / 2);
    EXPECT_LE(printer.PageHeight(), dpi * 11);
    printer.SetTitle("vcl test");
    printer.BeginDoc();
    printer.Canvas()->TextOut(100, 100, "Hello");
    EXPECT_GT(printer.Canvas()->TextWidth("Hello"), 0);
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
}

// Fault mended: a font sized before the job kept its pixel height at the printer's resolution (10 points printed
// as 1.6); a size set during the job is taken at the printer's resolution as it stands.
TEST(Printer, AFontKeepsItsPointSizeOnThePrinter)
{
    TPrinter printer;
    ASSERT_GE(printer.PrinterIndex(), 0);
    // Clears the file printer's earlier output, so the sizes read back come only from this job.
    std::remove(FilePrinterOutputPath().c_str());
    // The size is set before BeginDoc; this is the case the test guards.
    printer.Canvas()->Font()->SetSize(10);
    printer.BeginDoc();
    printer.Canvas()->TextOut(100, 100, "Ten");
    printer.Canvas()->Font()->SetSize(14);
    printer.Canvas()->TextOut(100, 300, "Fourteen");
    printer.NewPage();
    printer.Canvas()->TextOut(100, 100, "Still");
    printer.EndDoc();
    EXPECT_EQ(printer.Canvas()->Font()->Size(), 14);
    const std::vector<double> sizes = FilePrinterFontSizes();
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_NEAR(sizes.front(), 10, 0.25);
    // The first text must print at 10 points and every later one at 14, including the text on page
    // two after NewPage.
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_NEAR(sizes[i], 14, 0.25) << i;
}

// Keys for the window with the focus, left in the queue for the running modal loop to read.
void QueueKey(Word key, bool shift = false)
{
    // keybd_event puts synthetic input into the input queue; Shift is held around the key when
    // asked, as in Shift+End.
    if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(BYTE(key), 0, 0, 0);
    keybd_event(BYTE(key), 0, KEYEVENTF_KEYUP, 0);
    if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
}

// Focuses a control of the box and queues keys that replace its text.
void QueueTextFor(HWND box, int id, const std::string& text)
{
    SetFocus(GetDlgItem(box, id));
    QueueKey(VK_HOME);
    // Home then Shift+End selects the whole text, so the typed characters replace it.
    QueueKey(VK_END, true);
    // Only the low byte of VkKeyScanA, the key code, is used; its shift state is dropped, so only
    // characters typed without modifiers, such as digits, come out right.
    for (char c : text) QueueKey(Word(VkKeyScanA(c) & 0xFF));
}

// Runs one step per timer tick while a system dialog box is in front.
class TBoxScript {
public:
    std::vector<std::function<void(HWND)>> Steps;

    // A step runs only while a dialog box of the compared class is in front, so steps wait for the
    // box to open; each tick runs at most one step, so the keys queued by one step are read before
    // the next.
    void Tick()
    {
        HWND box = GetForegroundWindow();
        char name[32] = {};
        if (!box || next_ >= Steps.size() || !GetClassNameA(box, name, sizeof name) || std::string(name) != "#32770")
            return;
        Steps[next_++](box);
    }
    // True once every step has run; the test asserts this, so a box that closed early fails.
    bool Done() const { return next_ == Steps.size(); }

private:
    size_t next_ = 0;
};

// Global because the timer callback gets no user data; it must be set before SetTimer and cleared
// after KillTimer.
TBoxScript* runningScript = nullptr;
void CALLBACK TickRunningScript(HWND, UINT, UINT_PTR, DWORD) { runningScript->Tick(); }

TEST(PrintDialog, TheRangeCopiesAndOrientationOfTheBoxBecomeThePrinters)
{
    struct Case {
        const char* name;
        TPrintRange startRange;
        int rangeButton;
        std::string pages;  // "from-to" typed for a page range
        std::string copies;
        TPrintRange range;
        Integer from, to;
    };
    // The first case starts on all pages and picks pages 2 to 3 with 3 copies; the second starts
    // on a page range and picks all, so From and To keep 4.
    const Case cases[] = {
        {"pages 2 to 3", prAllPages, rad3, "2-3", "3", prPageNums, 2, 3},
        {"all", prPageNums, rad1, "", "2", prAllPages, 4, 4},
    };
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Landscape is set before the box opens so the test can check the box leaves it as it was.
        Printer()->SetOrientation(poLandscape);
        TPrintDialog dialog(nullptr);
        dialog.MinPage = 1;
        dialog.MaxPage = 5;
        dialog.FromPage = dialog.ToPage = 4;
        dialog.PrintRange = c.startRange;
        TBoxScript script;
        script.Steps.push_back([&](HWND box) {
            // Each case overwrites the same picture of the box in the temporary folder.
            SaveWindowToPng(box, std::string(temp) + "print-dialog.png");
            SetFocus(GetDlgItem(box, c.rangeButton));
            QueueKey(VK_SPACE);
        });
        if (!c.pages.empty()) {
            // The range is split by position: for "2-3", substr(0, 1) gives "2" and substr(2)
            // gives "3", so only single-digit pages fit.
            script.Steps.push_back([&](HWND box) { QueueTextFor(box, edt1, c.pages.substr(0, 1)); });
            script.Steps.push_back([&](HWND box) { QueueTextFor(box, edt2, c.pages.substr(2)); });
        }
        script.Steps.push_back([&](HWND box) { QueueTextFor(box, edt3, c.copies); });
        script.Steps.push_back([](HWND) { QueueKey(VK_RETURN); });
        runningScript = &script;
        // A timer with no window calls TickRunningScript every 200 ms from the message loop the
        // modal box runs.
        const UINT_PTR timer = SetTimer(nullptr, 0, 200, TickRunningScript);
        const bool accepted = dialog.Run();
        KillTimer(nullptr, timer);
        runningScript = nullptr;
        ASSERT_TRUE(script.Done());
        ASSERT_TRUE(accepted);
        EXPECT_EQ(dialog.PrintRange, c.range);
        EXPECT_EQ(dialog.FromPage, c.from);
        EXPECT_EQ(dialog.ToPage, c.to);
        const Integer copies = std::stoi(c.copies);
        EXPECT_EQ(dialog.Copies, copies);
        EXPECT_EQ(Printer()->Copies(), copies);
        // The copy count must reach the printer and its device mode, not just the dialog.
        EXPECT_EQ(Printer()->DeviceMode()->dmCopies, copies);
        EXPECT_EQ(Printer()->Orientation(), poLandscape);
        // Resets the shared printer so the next case and other tests start in portrait with one
        // copy.
        Printer()->SetOrientation(poPortrait);
        Printer()->SetCopies(1);
    }
}

}  // namespace
