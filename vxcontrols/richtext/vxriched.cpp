// The rich-text control's core: the measurement units and page margins, the print loop, and the control's window,
// properties, paper size, wrapping at the page width and printing within the margins.
#include "vxcontrols/richtext/vxriched.h"

#include <algorithm>
#include <cmath>

#include <richedit.h>

#include "classes/ClassRegistry.h"
#include "rtl/FloatConv.h"
#include "vcl/Menus.h"
#include "vcl/Printers.h"
#include "vxcontrols/richtext/vxricholecallback.h"
#include "vxcontrols/richtext/vxrichedInternal.h"

using vxriched_detail::TFlagScope;

namespace {

// Runs the class registration during static initialisation; the flag only carries the call.
const bool registered = (RegisterClasses<TvxCustomRichEdit>(), true);

// Decimal input such as 0.7 inch lands a hair below the twips it means.
constexpr double TwipsEpsilon = 1e-6;

// The characters stripped from the end of a measure: spaces, the apostrophes of the inch mark, and
// the letters of cm in either case. So "1.5 cm" and "2''" become "1.5" and "2".
bool IsUnitSuffix(char c) { return c == ' ' || c == '\'' || c == 'c' || c == 'm' || c == 'C' || c == 'M'; }

bool PrinterAvailable()
{
    TPrinter* printer = Printer();
    return !printer->Printers().empty() && printer->PrinterIndex() >= 0;
}

}  // namespace

// ---- units

double vxTwipsToUnits(Integer twips, TvxMeasurementUnits units)
{
    // There are 1440 twips to an inch, and the result is rounded to hundredths: 1000 twips is
    // 0.694 inch, given as 0.69.
    double value = twips / 1440.0;
    if (units == muCentimeters) value *= vxCentimetresPerInch;
    return std::round(value * 100) / 100;
}

Integer vxUnitsToTwips(const std::string& text, TvxMeasurementUnits units)
{
    std::string number = text;
    while (!number.empty() && IsUnitSuffix(number.back())) number.pop_back();
    double twips = StrToFloat(number) * 1440;
    if (units == muCentimeters) twips /= vxCentimetresPerInch;
    // The epsilon is added away from zero before truncating. For "0.7''" the product can land just
    // below 1008, which truncation alone would make 1007.
    return Integer(std::trunc(twips + (twips < 0 ? -TwipsEpsilon : TwipsEpsilon)));
}

std::string vxFormatUnitsPlain(double value, TvxMeasurementUnits units)
{
    return FloatToStr(value) + (units == muCentimeters ? " cm" : "''");
}

std::string vxFormatUnits(Integer steps, double value, TvxMeasurementUnits units)
{
    // Zero steps means twentieths of a centimetre or eighths of an inch.
    if (steps == 0) steps = units == muCentimeters ? 20 : 8;
    const double away = 1 / (1.5 * steps);
    // Two thirds of a step are added away from zero, then the value is cut down to a whole step in
    // thousandths. For 0.3 inch in eighths this gives 383, and 383 - 383 % 125 = 375, so 0.375''.
    // Because % keeps the sign, -0.3 gives -0.375.
    const Int64 thousandths = Int64(std::trunc((value < 0 ? value - away : value + away) * 1000));
    const Int64 step = 1000 / steps;
    return vxFormatUnitsPlain((thousandths - thousandths % step) / 1000.0, units);
}

std::string vxMeasureNumber(const std::string& text)
{
    std::string number = text;
    while (!number.empty() && IsUnitSuffix(number.back())) number.pop_back();
    // Leading spaces go too; an empty or all-space text gives an empty number.
    const size_t first = number.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : number.substr(first);
}

bool vxIsMeasure(const std::string& text, TvxMeasurementUnits units, Integer minTwips, Integer maxTwips)
{
    const std::string number = vxMeasureNumber(text);
    double value = 0;
    if (number.empty() || !TryStrToFloat(number, value)) return false;
    // a huge number is out of range before it becomes an integer
    if (std::abs(value) * 1440 > 2.0 * vxMeasureLimitTwips * vxCentimetresPerInch) return false;
    // The bound above keeps this conversion within Integer. The range check that follows includes
    // both ends.
    const Integer twips = vxUnitsToTwips(number, units);
    return twips >= minTwips && twips <= maxTwips;
}

void TvxPrintMargins::Assign(TPersistent* source)
{
    auto* margins = dynamic_cast<TvxPrintMargins*>(source);
    // A source that is not margins leaves these margins unchanged.
    if (!margins) return;
    top_ = margins->top_;
    bottom_ = margins->bottom_;
    left_ = margins->left_;
    right_ = margins->right_;
}

void TvxPrintMargins::Publish(TPublisher<TvxPrintMargins>& p)
{
    p.Property("Top", &TvxPrintMargins::Top, &TvxPrintMargins::SetTop);
    p.Property("Bottom", &TvxPrintMargins::Bottom, &TvxPrintMargins::SetBottom);
    p.Property("Left", &TvxPrintMargins::Left, &TvxPrintMargins::SetLeft);
    p.Property("Right", &TvxPrintMargins::Right, &TvxPrintMargins::SetRight);
}

TRect vxMarginRect(const TvxPrinterPage& page, Integer leftTwips, Integer topTwips, Integer rightTwips,
                   Integer bottomTwips)
{
    // Device pixels are turned into twips with the product taken in 64 bits.
    auto twX = [&](Integer pixels) { return Integer(Int64(pixels) * 1440 / page.PixelsPerInchX); };
    auto twY = [&](Integer pixels) { return Integer(Int64(pixels) * 1440 / page.PixelsPerInchY); };
    auto clip = [](Integer value, Integer low, Integer high) { return std::min(std::max(value, low), high); };
    // The printable area is taken as the page less its offset on each side.
    const Integer maxX = twX(page.Size.x - 2 * page.Offset.x);
    const Integer maxY = twY(page.Size.y - 2 * page.Offset.y);
    TRect rect;
    // Margins count from the paper's edge, while the result counts from the printable area's
    // corner and is clipped into it, with right never left of left and bottom never above top. At
    // 600 dpi, a 5100-pixel page with a 100-pixel offset and 1-inch margins gives left 1200 and
    // right 10560 twips.
    rect.left = clip(leftTwips - twX(page.Offset.x), 0, maxX);
    rect.right = clip(twX(page.Size.x) - rightTwips - twX(page.Offset.x), rect.left, maxX);
    rect.top = clip(topTwips - twY(page.Offset.y), 0, maxY);
    rect.bottom = clip(twY(page.Size.y) - bottomTwips - twY(page.Offset.y), rect.top, maxY);
    return rect;
}

TRect vxPrinterFormatRect(const TvxPrinterPage& page, Integer pageHeight, Integer marginsTwips,
                          Integer screenPixelsPerInchX, Integer screenPixelsPerInchY, Integer leftTextMargin)
{
    // The page width in inches, less both margins, becomes screen pixels plus the text margin and
    // 4. An 8.5-inch page with 2 inches of margins at 96 dpi gives 624 + leftTextMargin + 4.
    const double inches = double(page.Size.x) / page.PixelsPerInchX - marginsTwips / 1440.0;
    TRect rect;
    rect.left = leftTextMargin;
    rect.top = 0;
    rect.right = Integer(std::trunc(inches * screenPixelsPerInchX)) + leftTextMargin + 4;
    // The printer's page height is scaled to screen pixels: 6600 printer pixels at 600 dpi become
    // 1056 at 96.
    rect.bottom = pageHeight * screenPixelsPerInchY / page.PixelsPerInchY;
    return rect;
}

// ---- the print loop

Integer vxMeasurePages(const TvxFormatPage& formatPage, Integer textLength)
{
    Integer from = 0;
    for (;;) {
        const Integer next = formatPage(from, false);
        // The loop stops on failure (-1), on no progress (which would otherwise repeat forever),
        // and once the text is used up, returning that last value. Print treats 0 or less as
        // nothing laid out.
        if (next == -1 || next <= from || next >= textLength) return next;
        from = next;
    }
}

void vxPrintPages(const TvxFormatPage& formatPage, Integer end, const std::function<void()>& newPage)
{
    Integer from = 0;
    for (;;) {
        // Each page is rendered. A new page starts only while text remains, so none follows the
        // last page.
        const Integer next = formatPage(from, true);
        if (next == -1 || next <= from || next >= end) return;
        newPage();
        from = next;
    }
}

// ---- TvxCustomRichEdit

TvxCustomRichEdit::TvxCustomRichEdit(TComponent* owner)
    : TCustomRichEdit(owner),
      lines_(std::make_unique<TvxRichEditStrings>(this)),
      printMargins_(std::make_unique<TvxPrintMargins>()),
      editorPosition_(std::make_unique<TvxFormPosition>()),
      popupOptions_(TvxRichEditPopupOptions::FromMask(0x3F8F)),
      editorOptions_(TvxRichEditOptions::FromMask(0x1FFC))
{
    // The command dialogs and the popup menu exist only at run time.
    if (!state_.Contains(csDesigning)) {
        CreateCommandDialogs();
        BuildPopupMenu();
    }
    // The screen's vertical resolution, used as the Y scale of the format rectangle.
    HDC dc = GetDC(nullptr);
    screenPixelsPerInch_ = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    oleCallback_ = new TRichEditOleCallback(this);
    // The reference taken here is the one the destructor releases last.
    oleCallback_->AddRef();
    if (Application) printJobName_ = Application->Title();
}

TvxCustomRichEdit::~TvxCustomRichEdit()
{
    Destroying();
    DestroyHandle();  // while this class still answers the window's last messages
    // OLE resources go after the window, then the object menu items and verb names; the callback's
    // reference is dropped last.
    ReleaseOle();
    ClearOleMenuItems();
    verbNames_.clear();
    oleCallback_->Release();
}

void TvxCustomRichEdit::Publish(TPublisher<TvxCustomRichEdit>& p)
{
    // Lines is not written when the component is streamed.
    p.Property("Lines", &TvxCustomRichEdit::Lines, &TvxCustomRichEdit::SetLines).Stored(false);
}

void TvxCustomRichEdit::CreateParams(TCreateParams& params)
{
    // Version 1 or below keeps the inherited window class untouched.
    if (richEditVersion_ <= 1) {
        TCustomRichEdit::CreateParams(params);
        return;
    }
    // The library loads once per window and is freed at WM_NCDESTROY; if loading fails, the older
    // class is used.
    if (!library_) library_ = LoadRichEditLibrary();
    TCustomRichEdit::CreateParams(params);
    params.SystemClass = library_ ? "RICHEDIT20A" : "RICHEDIT";
    // Scroll bars stay shown but disabled, the selection stays shown without focus, and
    // printer-width wrapping scrolls sideways.
    if (!HideScrollBars()) params.Style |= ES_DISABLENOSCROLL;
    if (!HideSelection()) params.Style |= ES_NOHIDESEL;
    if (editWidth_ == rewPrinterSize) params.Style |= ES_AUTOHSCROLL;
    params.ClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TvxCustomRichEdit::CreateWnd()
{
    // A new window has no format rectangle yet, so the remembered one is cleared and the next
    // SetFormatRect is not skipped.
    lastFormatRect_ = TRect{};
    TCustomRichEdit::CreateWnd();
    if (!oleOptions_.Contains(reoDisableOLE)) InstallOleCallback();
    if (autoURLDetect_) {
        // A new window starts without URL detection. ENM_LINK is needed for the EN_LINK notices
        // that WndProc handles.
        SendMessageA(handle_, EM_AUTOURLDETECT, TRUE, 0);
        SendMessageA(handle_, EM_SETEVENTMASK, 0, SendMessageA(handle_, EM_GETEVENTMASK, 0, 0) | ENM_LINK);
    }
}

// While change handling is suppressed the contents are not kept over the window's re-creation.
void TvxCustomRichEdit::DestroyWnd()
{
    if (suppressChange_)
        TCustomEdit::DestroyWnd();
    else
        TCustomRichEdit::DestroyWnd();
}

void TvxCustomRichEdit::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case EM_FORMATRANGE:
        if (message.LParam) {
            auto* range = reinterpret_cast<FORMATRANGE*>(message.LParam);
            // The margin rectangle replaces rc for every layout aimed at a device, Print's
            // included. A zero lParam, which only frees the cache, passes straight on.
            if (range->hdcTarget) ApplyPrintMargins(range->rc);
        }
        TCustomRichEdit::WndProc(message);
        return;
    case WM_SIZE:
        TCustomRichEdit::WndProc(message);
        // This runs after the inherited handling, so Width and Height are already the new size.
        if (editWidth_ == rewWindowSize) SetFormatRect();
        return;
    case EM_SETCHARFORMAT:
    case EM_SETPARAFORMAT: {
        // The window does not count a format change of the text as a change; the format of an empty selection
        // is only that of the next characters typed.
        const bool text = message.Msg == EM_SETPARAFORMAT || (message.WParam & SCF_WORD) ||
                          ((message.WParam & SCF_SELECTION) && SelLength() > 0);
        TCustomRichEdit::WndProc(message);
        // A format change is counted only when the window reported success, and not while text is
        // being set.
        if (text && message.Result && !settingText_) {
            SetModified(true);
            FormatChanged();
        }
        return;
    }
    case EM_FINDTEXT:
    case EM_FINDTEXTEX:
        // Forced so that a search always runs forward through its range.
        message.WParam |= FR_DOWN;
        TCustomRichEdit::WndProc(message);
        return;
    case CN_NOTIFY:
        // Link notices go to LinkNotified instead of the inherited handling.
        if (reinterpret_cast<const NMHDR*>(message.LParam)->code == EN_LINK)
            LinkNotified(*reinterpret_cast<const ENLINK*>(message.LParam));
        else
            TCustomRichEdit::WndProc(message);
        return;
    case WM_CONTEXTMENU:
        // Object items are added only with the option on, an OLE interface present and a popup
        // menu set.
        if (oleOptions_.Contains(reoAdjustPopupMenu) && richEditOle_ && PopupMenu()) AddObjectMenuItems();
        TCustomRichEdit::WndProc(message);
        return;
    case CM_FONTCHANGED:
        TCustomRichEdit::WndProc(message);
        FollowFont();
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        TCustomRichEdit::WndProc(message);  // the window tells of a link click on its way
        linkArmed_ = false;
        return;
    // The window's last message: OLE and the library go with it. Clearing library_ makes the next
    // CreateParams load the library again.
    case WM_NCDESTROY:
        TCustomRichEdit::WndProc(message);
        ReleaseOle();
        if (library_) FreeLibrary(library_);
        library_ = nullptr;
        return;
    default:
        TCustomRichEdit::WndProc(message);
    }
}

void TvxCustomRichEdit::SelectionChange()
{
    TCustomRichEdit::SelectionChange();
    // Window-width wrapping rechecks the rectangle; SetFormatRect skips it when unchanged.
    if (editWidth_ == rewWindowSize && Focused()) SetFormatRect();
}

void TvxCustomRichEdit::Change()
{
    // SetFormatRect sets suppressChange_ while it works, so its messages raise no change.
    if (!suppressChange_) TCustomRichEdit::Change();
}

void TvxCustomRichEdit::Loaded()
{
    TCustomRichEdit::Loaded();
    // A control loaded invisible at run time gets its window hidden.
    if (!state_.Contains(csDesigning) && !Visible() && HandleAllocated()) ShowWindow(handle_, SW_HIDE);
    if (!state_.Contains(csDesigning)) SetPopupCaptions();
}

void TvxCustomRichEdit::Notification(TComponent* component, TOperation operation)
{
    TCustomRichEdit::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == userSpeedButton1_) userSpeedButton1_ = nullptr;
    if (component == userSpeedButton2_) userSpeedButton2_ = nullptr;
    // An object item goes with the menu it was added to.
    oleMenuItems_.erase(std::remove(oleMenuItems_.begin(), oleMenuItems_.end(), component), oleMenuItems_.end());
}

void TvxCustomRichEdit::SetUserSpeedButton(TSpeedButton*& field, TSpeedButton* button)
{
    field = button;
    if (!button) return;
    button->FreeNotification(this);
    // The button is hidden, and its removal will be reported to Notification.
    button->SetVisible(false);
}

void TvxCustomRichEdit::SetAutoURLDetect(bool value)
{
    autoURLDetect_ = value;
    // Without a window, the value waits for CreateWnd, which applies it.
    if (!HandleAllocated()) return;
    SendMessageA(handle_, EM_AUTOURLDETECT, value, 0);
    const LRESULT mask = SendMessageA(handle_, EM_GETEVENTMASK, 0, 0);
    SendMessageA(handle_, EM_SETEVENTMASK, 0, value ? mask | ENM_LINK : mask & ~ENM_LINK);
}

void TvxCustomRichEdit::SetOleOptions(TvxRichEditOleOptions value)
{
    if (value == oleOptions_) return;
    oleOptions_ = value;
    // OLE options take effect only in a new window, because CreateWnd installs the callback.
    if (HandleAllocated()) RecreateWnd();
}

void TvxCustomRichEdit::SetRichEditVersion(Integer version)
{
    if (version == richEditVersion_) return;
    richEditVersion_ = version;
    if (HandleAllocated()) RecreateWnd();
}

void TvxCustomRichEdit::SetEditWidth(TvxRichEditWidth value)
{
    const bool changed = value != editWidth_;
    editWidth_ = value;
    // Clearing the remembered rectangle makes SetFormatRect send it even if it is unchanged.
    lastFormatRect_ = TRect{};
    if (changed && HandleAllocated()) RecreateWnd();  // the style for sideways scrolling
    SetFormatRect();
}

void TvxCustomRichEdit::SetPaperSize(Integer value)
{
    paperSize_ = value;
    // The size is always stored. The printer and the rectangle follow only on a form and for
    // printer-width wrapping.
    if (!GetParentForm(this) || editWidth_ == rewWindowSize) return;
    ApplyPaperSizeToPrinter();
    SetFormatRect();
}

// The printer's next device context is made from the changed device mode; its other settings stay.
void TvxCustomRichEdit::ApplyPaperSizeToPrinter()
{
    if (!PrinterAvailable()) return;
    TPrinter* printer = Printer();
    DEVMODEA* mode = printer->DeviceMode();
    if (!mode) return;
    mode->dmFields |= DM_PAPERSIZE;
    mode->dmPaperSize = SmallInt(paperSize_);
    printer->DeviceModeChanged();
}

TvxPrinterPage TvxCustomRichEdit::PrinterPage()
{
    HDC dc = Printer()->Handle();
    TvxPrinterPage page;
    // The physical paper size and the offset of the printable area, both in device pixels, plus
    // the device resolution.
    page.Size = TPoint{GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)};
    page.Offset = TPoint{GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
    page.PixelsPerInchX = GetDeviceCaps(dc, LOGPIXELSX);
    page.PixelsPerInchY = GetDeviceCaps(dc, LOGPIXELSY);
    return page;
}

void TvxCustomRichEdit::SetFormatRect()
{
    if (!HandleAllocated()) return;
    // While this scope lives, suppressChange_ is set, so Change stays quiet.
    TFlagScope suppress(suppressChange_, true);
    Integer scrollRoom = 0;
    INT low = 0, high = 0;
    const TScrollStyle bars = ScrollBars();
    // Room is kept only for a vertical bar that is allowed and has a range to scroll.
    if ((bars == ssVertical || bars == ssBoth) && GetScrollRange(handle_, SB_VERT, &low, &high) && high != low)
        scrollRoom = GetSystemMetrics(SM_CXVSCROLL);
    TRect rect;
    if (editWidth_ == rewPrinterSize) {
        if (!PrinterAvailable()) return;
        HDC screen = GetDC(nullptr);
        const Integer screenX = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        // The left and right margins go through text into twips, the same path that typed values
        // take.
        const Integer margins = UnitsToTwips(FloatToStr(printMargins_->Left() + printMargins_->Right()));
        const TvxPrinterPage page = PrinterPage();
        rect = vxPrinterFormatRect(page, Printer()->PageHeight(), margins, screenX, screenPixelsPerInch_,
                                   leftTextMargin_);
        // Leaves room for the scroll bar's width and 5 more pixels.
        if (scrollRoom) rect.right -= scrollRoom + 5;
        // The window keeps its rectangle within itself: lines wrap at the page's width and scroll sideways.
        const Integer pageTwips = Integer(Int64(page.Size.x) * 1440 / page.PixelsPerInchX);
        // Lines wrap at the page width less the margins, never below 0. For a letter page with
        // 1-inch margins this is 12240 - 2880 = 9360 twips.
        SendMessageA(handle_, EM_SETTARGETDEVICE, WPARAM(Printer()->Handle()), std::max(0, pageTwips - margins));
    } else {
        // A hidden window or an unchanged rectangle sends nothing.
        if (!IsWindowVisible(handle_)) return;
        rect = TRect{leftTextMargin_, 2, Width() - 4 - scrollRoom, Height()};
        if (EqualRect(&rect, &lastFormatRect_)) return;
    }
    SendMessageA(handle_, EM_SETRECT, 0, LPARAM(&rect));
    lastFormatRect_ = rect;
}

// Every page the window lays out for a device lies within the margins on the printer's page.
void TvxCustomRichEdit::ApplyPrintMargins(RECT& rect)
{
    if (!PrinterAvailable()) return;
    // Each margin goes through text into twips, as typed values do. With no printer, the window's
    // rectangle stays as it is.
    auto twips = [&](double margin) { return UnitsToTwips(FloatToStr(margin)); };
    rect = vxMarginRect(PrinterPage(), twips(printMargins_->Left()), twips(printMargins_->Top()),
                        twips(printMargins_->Right()), twips(printMargins_->Bottom()));
}

void TvxCustomRichEdit::Print(const std::string& caption)
{
    TPrinter* printer = Printer();
    // The paper size goes into the device mode before BeginDoc makes the device context.
    if (editWidth_ == rewPrinterSize) ApplyPaperSizeToPrinter();
    printer->SetTitle(caption);
    printer->BeginDoc();
    HDC dc = printer->Handle();
    const Integer logX = GetDeviceCaps(dc, LOGPIXELSX), logY = GetDeviceCaps(dc, LOGPIXELSY);
    const TRect pageRect = PageRect();
    RECT area;
    // No page rectangle means the whole printable page in twips, for example 4900 pixels at 600
    // dpi give 11760 twips. rcPage keeps this area, while WndProc replaces rc with the margin
    // rectangle when a printer is available.
    if (IsRectEmpty(&pageRect))
        area = RECT{0, 0, printer->PageWidth() * 1440 / logX, printer->PageHeight() * 1440 / logY};
    else
        area = RECT{pageRect.left * 1440 / logX, pageRect.top * 1440 / logY, pageRect.right * 1440 / logX,
                    pageRect.bottom * 1440 / logY};
    FORMATRANGE range{};
    range.hdc = range.hdcTarget = dc;
    HWND window = Handle();
    // rc and rcPage are filled again on each call, since the window may change rc. The character
    // range runs from from to the end of the text.
    auto formatPage = [&](Integer from, bool render) {
        range.rc = range.rcPage = area;
        range.chrg = CHARRANGE{from, -1};
        return Integer(SendMessageA(window, EM_FORMATRANGE, render, LPARAM(&range)));
    };
    // A zero lParam frees the window's cached layout. This runs before and after each pass and on
    // failure.
    auto releaseCache = [&] { SendMessageA(window, EM_FORMATRANGE, 0, 0); };
    // The map mode is MM_TEXT while printing and is restored on both the normal and the failure
    // path.
    const int oldMapMode = SetMapMode(dc, MM_TEXT);
    try {
        releaseCache();
        // The first pass only measures, giving where the text ends; the second pass renders up to
        // that point.
        const Integer end = vxMeasurePages(formatPage, GetTextLen());
        // A window that lays out none of its text would print blank pages.
        if (end <= 0 && GetTextLen() > 0) throw EPrinter("The text could not be laid out on the printer's page");
        releaseCache();
        vxPrintPages(formatPage, end, [&] { printer->NewPage(); });
        printer->EndDoc();
    } catch (...) {
        releaseCache();
        SetMapMode(dc, oldMapMode);
        // A started document is aborted before the exception passes on.
        if (printer->Printing()) printer->Abort();
        throw;
    }
    releaseCache();
    SetMapMode(dc, oldMapMode);
}
