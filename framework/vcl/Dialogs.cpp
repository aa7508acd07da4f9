/*
 * Builds the program's message boxes, message dialogs and input queries, and wraps the Windows
 * common dialogs for opening and saving files and for choosing colours, fonts, printers and search
 * text. Every public entry point goes through the current TDialogService, which SetDialogService
 * can swap for another, so a replacement can intercept each box. Message dialogs are built by
 * CreateMessageDialog: an icon, a label sized to the text, and buttons in a fixed order, which
 * LayOut then places. A common dialog runs through TCommonDialog::Execute, then the service's
 * Execute, then the dialog's own Run. The find dialog is modeless: its notices arrive later at a
 * message-only window, and a hook on its box reports when the box goes.
 */
#include "vcl/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/MessageWindow.h"
#include "vcl/Printers.h"
#include "vcl/StdCtrls.h"

namespace {

TDialogService realService;
// Never null: SetDialogService maps nullptr back to the built-in instance.
TDialogService* currentService = &realService;

// Links a button flag to its component name, its caption (& marks the accelerator) and the modal
// result its click sets; Help carries mrNone and gets its own OnClick in AddButtons.
struct TButtonKind {
    TMsgDlgBtn Button;
    const char* Name;
    const char* Caption;
    TModalResult Result;
};

// In the order the dialog shows them.
const TButtonKind buttonKinds[] = {
    {mbYes, "Yes", "&Yes", mrYes},          {mbNo, "No", "&No", mrNo},
    {mbOK, "OK", "OK", mrOk},               {mbCancel, "Cancel", "Cancel", mrCancel},
    {mbAbort, "Abort", "&Abort", mrAbort},  {mbRetry, "Retry", "&Retry", mrRetry},
    {mbIgnore, "Ignore", "&Ignore", mrIgnore}, {mbAll, "All", "&All", mrAll},
    {mbNoToAll, "NoToAll", "N&o to All", mrNoToAll}, {mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
    {mbHelp, "Help", "&Help", mrNone},
};

constexpr Integer dialogMargin = 8;
constexpr Integer iconSize = 32;
constexpr Integer buttonHeight = 25;
constexpr Integer minButtonWidth = 75;
constexpr Integer buttonSpacing = 6;

// Enter presses OK, else Yes, else Retry; Escape presses Cancel, else No, else OK.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons)
{
    // When neither OK nor Yes is present the result is mbRetry even if Retry is absent; then no
    // button becomes the default. For {mbAbort, mbIgnore} no button is the default, and likewise
    // CancelButtonOf then gives mbOK, so no button is the cancel button either.
    if (buttons.Contains(mbOK)) return mbOK;
    return buttons.Contains(mbYes) ? mbYes : mbRetry;
}

TMsgDlgBtn CancelButtonOf(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbCancel)) return mbCancel;
    return buttons.Contains(mbNo) ? mbNo : mbOK;
}

const char* IconNameOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return IDI_WARNING;
    case mtError:
        return IDI_ERROR;
    case mtInformation:
        return IDI_INFORMATION;
    case mtConfirmation:
        return IDI_QUESTION;
    default:
        // Other types get no icon, and CreateMessageDialog then starts the text at the margin.
        return nullptr;
    }
}

// The size the text takes in the font, wrapped at half the screen's width.
SIZE MeasureText(TFont* font, const std::string& text, UINT flags)
{
    // A screen DC with the dialog font selected; the old font goes back before the DC is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font->Handle());
    // With DT_CALCRECT, DrawTextA wraps at this right edge and returns the height in bottom; on a
    // 1920-pixel screen the text wraps at 960.
    RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
    // Empty text is measured as one space, so the label still gets one line's height.
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &rect, flags | DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    return SIZE{rect.right, rect.bottom};
}

void AddIcon(TForm* form, TMsgDlgType type)
{
    const char* iconName = IconNameOf(type);
    if (!iconName) return;
    auto* image = new TImage(form);
    image->SetName("Image");
    image->SetParent(form);
    // CopyIcon gives the picture an icon handle of its own, not the shared one that LoadIconA
    // returns.
    image->Picture()->Icon()->SetHandle(CopyIcon(LoadIconA(nullptr, iconName)));
    image->SetBounds(dialogMargin, dialogMargin, iconSize, iconSize);
}

TLabel* AddMessage(TForm* form, const std::string& text, Integer left)
{
    // DT_NOPREFIX here and SetShowAccelChar(false) below both keep & as a literal character, so
    // the measured size matches what the label draws.
    const SIZE size = MeasureText(form->Font(), text, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    auto* label = new TLabel(form);
    label->SetName("Message");
    label->SetParent(form);
    label->SetShowAccelChar(false);
    label->SetWordWrap(true);
    label->SetCaption(text);
    label->SetBounds(left, dialogMargin, size.cx, size.cy);
    return label;
}

std::vector<TButton*> AddButtons(TForm* form, TMsgDlgButtons buttons)
{
    std::vector<TButton*> added;
    for (const TButtonKind& kind : buttonKinds) {
        if (!buttons.Contains(kind.Button)) continue;
        auto* button = new TButton(form);
        button->SetName(kind.Name);
        button->SetParent(form);
        button->SetCaption(kind.Caption);
        button->SetModalResult(kind.Result);
        // Both functions return a single button, so at most one button is the default and at most
        // one is the cancel button.
        button->SetDefault(kind.Button == DefaultButtonOf(buttons));
        button->SetCancel(kind.Button == CancelButtonOf(buttons));
        // Without DT_NOPREFIX the & is not measured, matching the underline the button draws; a
        // caption 40 wide gives 56, raised to the 75 minimum.
        const Integer width = MeasureText(form->Font(), kind.Caption, DT_SINGLELINE).cx + 2 * dialogMargin;
        // The position is a placeholder until LayOut places the row.
        button->SetBounds(0, 0, std::max(minButtonWidth, width), buttonHeight);
        if (kind.Button == mbHelp) {
            // Opens the application's help file only when one is set.
            button->OnClick = [](TObject*) {
                if (!Application->HelpFile().empty())
                    WinHelpA(Application->Handle(), Application->HelpFile().c_str(), HELP_FINDER, 0);
            };
        }
        added.push_back(button);
    }
    return added;
}

// Sizes the form round the icon and text, with the buttons centred in a row below them.
void LayOut(TForm* form, TLabel* message, const std::vector<TButton*>& buttons)
{
    // Example: a message at left 48, 200 wide and 30 high, with OK and Cancel each 75 wide:
    // rowWidth 156, textBottom max(38, 40) = 40, clientWidth 256, rowTop 56, x = (256 + 8 − 156) /
    // 2 = 54, and the client area becomes 264 by 89.
    Integer rowWidth = 0;
    for (TButton* button : buttons) rowWidth += button->Width();
    if (!buttons.empty()) rowWidth += buttonSpacing * Integer(buttons.size() - 1);
    // The text area is never shorter than the icon.
    const Integer textBottom = std::max(message->Top() + message->Height(), dialogMargin + iconSize);
    const Integer clientWidth = std::max(message->Left() + message->Width(), rowWidth) + dialogMargin;
    const Integer rowTop = textBottom + 2 * dialogMargin;
    // clientWidth + dialogMargin is the final client width, so the row is centred in the whole
    // form, not in the content width.
    Integer x = (clientWidth + dialogMargin - rowWidth) / 2;
    for (TButton* button : buttons) {
        button->SetBounds(x, rowTop, button->Width(), buttonHeight);
        x += button->Width() + buttonSpacing;
    }
    form->SetClientWidth(clientWidth + dialogMargin);
    form->SetClientHeight(rowTop + buttonHeight + dialogMargin);
}

// The window a box stands over: the active window, or while the program is in the background the form that was
// active last (else the main form); the hidden application window only when no form is shown.
HWND ActiveFormWindow()
{
    // GetActiveWindow gives null while the program is in the background.
    if (HWND active = GetActiveWindow()) return active;
    for (TCustomForm* form : {Screen->ActiveForm(), Application->MainForm()})
        if (form && form->HandleAllocated() && IsWindowVisible(form->Handle()))
            return GetAncestor(form->Handle(), GA_ROOT);
    return Application->Handle();
}

}  // namespace

TDialogService* DialogService() { return currentService; }

TDialogService* SetDialogService(TDialogService* service)
{
    TDialogService* old = currentService;
    currentService = service ? service : &realService;
    // Returns the previous replacement, or nullptr when the built-in service was in use, so
    // passing the result back restores the earlier state: Set(mock) returns nullptr, and
    // Set(nullptr) then returns mock. Nothing is deleted here.
    return old == &realService ? nullptr : old;
}

Integer TDialogService::MessageBox(const std::string& text, const std::string& caption, UINT flags)
{
    // MB_TASKMODAL is always added to the caller's flags.
    return MessageBoxA(ActiveFormWindow(), text.c_str(), caption.c_str(), flags | MB_TASKMODAL);
}

TModalResult TDialogService::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                        Integer x, Integer y)
{
    // The unique_ptr frees the form after ShowModal, even if ShowModal throws.
    std::unique_ptr<TForm> form(CreateMessageDialog(text, type, buttons));
    // Both coordinates must be non-negative; the −1, −1 that MessageDlg passes keeps the
    // screen-centred position.
    if (x >= 0 && y >= 0) {
        form->SetPosition(poDesigned);
        form->SetLeft(x);
        form->SetTop(y);
    }
    return form->ShowModal();
}

// A small form: the prompt, an edit with the value, OK and Cancel.
bool TDialogService::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    // A form with no owner; the controls below take the form as owner, and the unique_ptr frees it
    // on return.
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    form->SetBorderStyle(bsDialog);
    form->SetCaption(caption);
    form->SetPosition(poScreenCenter);
    form->SetClientWidth(240);
    form->SetClientHeight(104);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetCaption(prompt);
    label->SetBounds(8, 8, 224, 16);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(8, 28, 224, 22);
    edit->SetText(value);
    // The text is selected, so typing replaces the starting value.
    edit->SelectAll();
    // An accelerator in the prompt moves the focus to the edit.
    label->SetFocusControl(edit);
    auto* ok = new TButton(form.get());
    ok->SetParent(form.get());
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    ok->SetBounds(76, 66, 75, 25);
    auto* cancel = new TButton(form.get());
    cancel->SetParent(form.get());
    cancel->SetCaption("Cancel");
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    cancel->SetBounds(157, 66, 75, 25);
    // Any result other than OK leaves value untouched.
    if (form->ShowModal() != mrOk) return false;
    // Read before the form is freed at scope exit.
    value = edit->Text();
    return true;
}

// The built-in service just runs the form or dialog; a replacement service can intercept here.
TModalResult TDialogService::ShowModal(TCustomForm* form) { return form->RunModal(); }

bool TDialogService::Execute(TCommonDialog* dialog) { return dialog->Run(); }

std::string MessageDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return "Warning";
    case mtError:
        return "Error";
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Confirm";
    default:
        // Types without a caption of their own use the application's title.
        return Application->Title();
    }
}

TForm* CreateMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // Held in a unique_ptr until release, so a throw while the form is being built frees it; the
    // caller owns the returned form.
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    form->SetBorderStyle(bsDialog);
    form->SetCaption(MessageDlgCaption(type));
    form->SetPosition(poScreenCenter);
    AddIcon(form.get(), type);
    // With an icon the text starts at 2 × 8 + 32 = 48, otherwise at 8.
    TLabel* message = AddMessage(form.get(), text, IconNameOf(type) ? 2 * dialogMargin + iconSize : dialogMargin);
    const std::vector<TButton*> added = AddButtons(form.get(), buttons);
    LayOut(form.get(), message, added);
    const auto defaultButton = std::find_if(added.begin(), added.end(), [](TButton* b) { return b->Default(); });
    if (defaultButton != added.end()) {
        TForm* shown = form.get();
        // The default button gets the focus when the form is shown. The lambda holds raw pointers,
        // which live as long as the form does. With no default button, OnShow is left unset.
        form->OnShow = [shown, button = *defaultButton](TObject*) { shown->SetActiveControl(button); };
    }
    return form.release();
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer helpContext)
{
    // −1, −1 tells the service to keep the dialog's own position.
    return DialogService()->MessageDlg(text, type, buttons, -1, -1);
}

TModalResult MessageDlgPos(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer helpContext,
                           Integer x, Integer y)
{
    return DialogService()->MessageDlg(text, type, buttons, x, y);
}

// Uses the native message box, not a built form.
void ShowMessage(const std::string& text) { DialogService()->MessageBox(text, Application->Title(), MB_OK); }

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue)
{
    // A working copy; on cancel the default is returned, and on OK the entered text, even if it is
    // empty.
    std::string value = defaultValue;
    return DialogService()->InputQuery(caption, prompt, value) ? value : defaultValue;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    return DialogService()->InputQuery(caption, prompt, value);
}

// ---- common dialogs

bool TCommonDialog::Execute()
{
    // OnShow fires before the box opens.
    if (OnShow) OnShow(this);
    const bool result = DialogService()->Execute(this);
    // Modeless dialogs skip OnClose here; the find dialog raises it from BoxDestroyed when its box
    // goes.
    if (OnClose && !Modeless()) OnClose(this);
    return result;
}

HWND TCommonDialog::OwnerWindow() const { return ActiveFormWindow(); }

bool TOpenDialog::Run() { return RunFileDialog(false); }

bool TOpenDialog::RunFileDialog(bool save)
{
    // The filter uses '|' between its parts and the API wants NUL between them with a double NUL
    // at the end: "Text|*.txt" becomes "Text\0*.txt\0\0".
    std::string filter = Filter;
    for (char& c : filter)
        if (c == '|') c = '\0';
    filter.append(2, '\0');
    // 4 × MAX_PATH characters; strncpy fills at most size − 1, so the last byte stays NUL and a
    // longer FileName is cut short.
    std::vector<char> file(MAX_PATH * 4, '\0');
    std::strncpy(file.data(), FileName.c_str(), file.size() - 1);
    OPENFILENAMEA data{};
    data.lStructSize = sizeof data;
    data.hwndOwner = OwnerWindow();
    data.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    data.nFilterIndex = FilterIndex;
    data.lpstrFile = file.data();
    data.nMaxFile = DWORD(file.size());
    data.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
    data.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
    data.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
    data.Flags = OFN_EXPLORER | OFN_ENABLESIZING;
    if (Options.Contains(ofOverwritePrompt)) data.Flags |= OFN_OVERWRITEPROMPT;
    if (Options.Contains(ofHideReadOnly)) data.Flags |= OFN_HIDEREADONLY;
    if (Options.Contains(ofNoChangeDir)) data.Flags |= OFN_NOCHANGEDIR;
    if (Options.Contains(ofPathMustExist)) data.Flags |= OFN_PATHMUSTEXIST;
    if (Options.Contains(ofFileMustExist)) data.Flags |= OFN_FILEMUSTEXIST;
    if (Options.Contains(ofCreatePrompt)) data.Flags |= OFN_CREATEPROMPT;
    const BOOL ok = save ? GetSaveFileNameA(&data) : GetOpenFileNameA(&data);
    // On cancel or error FileName and FilterIndex keep their values.
    if (!ok) return false;
    FileName = file.data();
    FilterIndex = Integer(data.nFilterIndex);
    return true;
}

bool TColorDialog::Run()
{
    // Static, so the custom colours are shared by every colour dialog and kept between calls.
    static COLORREF custom[16] = {};
    CHOOSECOLORA data{};
    data.lStructSize = sizeof data;
    data.hwndOwner = OwnerWindow();
    data.rgbResult = ColorToRGB(Color);
    data.lpCustColors = custom;
    data.Flags = CC_RGBINIT;
    if (!ChooseColorA(&data)) return false;
    Color = TColor(data.rgbResult);
    return true;
}

namespace {

DWORD FontDialogFlags(TFontDialogDevice device, TFontDialogOptions options)
{
    // Indexed by the device's enum value, so the order must follow TFontDialogDevice's.
    static const DWORD devices[] = {CF_SCREENFONTS, CF_PRINTERFONTS, CF_BOTH};
    static const std::pair<TFontDialogOption, DWORD> flags[] = {
        {fdAnsiOnly, CF_ANSIONLY}, {fdTrueTypeOnly, CF_TTONLY}, {fdEffects, CF_EFFECTS},
        {fdFixedPitchOnly, CF_FIXEDPITCHONLY}, {fdForceFontExist, CF_FORCEFONTEXIST}, {fdNoFaceSel, CF_NOFACESEL},
        {fdNoOEMFonts, CF_NOOEMFONTS}, {fdNoSimulations, CF_NOSIMULATIONS}, {fdNoSizeSel, CF_NOSIZESEL},
        {fdNoStyleSel, CF_NOSTYLESEL}, {fdNoVectorFonts, CF_NOVECTORFONTS}, {fdShowHelp, CF_SHOWHELP},
        {fdWysiwyg, CF_WYSIWYG}, {fdLimitSize, CF_LIMITSIZE}, {fdScalableOnly, CF_SCALABLEONLY},
        {fdApplyButton, CF_APPLY}};
    DWORD result = devices[device];
    for (const auto& [option, flag] : flags)
        if (options.Contains(option)) result |= flag;
    return result;
}

}  // namespace

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}

bool TFontDialog::Run()
{
    LOGFONTA logFont{};
    // The current font's LOGFONT seeds the box through CF_INITTOLOGFONTSTRUCT, and ChooseFontA
    // writes the chosen font back into it.
    GetObjectA(font_->Handle(), sizeof logFont, &logFont);
    CHOOSEFONTA data{};
    data.lStructSize = sizeof data;
    data.hwndOwner = OwnerWindow();
    data.lpLogFont = &logFont;
    data.Flags = CF_INITTOLOGFONTSTRUCT | FontDialogFlags(Device, Options);
    HDC printerDC = nullptr;
    // A printer DC is used only for printer or both devices, when printers exist and one is
    // selected.
    if (Device != fdScreen && !Printer()->Printers().empty() && Printer()->PrinterIndex() >= 0)
        printerDC = data.hDC = Printer()->Handle();
    // Without a DC the printer flags are cleared: CF_BOTH loses CF_PRINTERFONTS and leaves screen
    // fonts only.
    if (!printerDC) data.Flags &= ~(CF_PRINTERFONTS | CF_WYSIWYG);
    if (Options.Contains(fdLimitSize)) {
        data.nSizeMin = MinFontSize;
        data.nSizeMax = MaxFontSize;
    }
    data.rgbColors = ColorToRGB(font_->Color());
    if (!ChooseFontA(&data)) return false;
    // The font is rebuilt from the LOGFONT the box filled.
    font_->SetHandle(CreateFontIndirectA(&logFont));
    font_->SetColor(TColor(data.rgbColors));
    return true;
}

namespace {

// A movable global copy of the printer's device mode, for a printer dialog to start from (nullptr: none, and the
// box starts from the system's default printer); copies above 0 replace the printer's.
HGLOBAL CopyOfPrinterDeviceMode(Integer copies = 0, bool collate = false)
{
    const DEVMODEA* mode = nullptr;
    try {
        // A printer error becomes nullptr, so the box starts from the default printer.
        mode = Printer()->DeviceMode();
    } catch (const EPrinter&) {
        return nullptr;
    }
    if (!mode) return nullptr;
    // The block includes the driver's private data that follows the public fields.
    const size_t size = mode->dmSize + mode->dmDriverExtra;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy) return nullptr;
    auto* copied = static_cast<DEVMODEA*>(GlobalLock(copy));
    std::memcpy(copied, mode, size);
    // Copies of 3 sets dmCopies to 3 and marks DM_COPIES as valid.
    if (copies > 0) {
        copied->dmCopies = SmallInt(copies);
        copied->dmFields |= DM_COPIES;
    }
    if (collate) {
        copied->dmCollate = DMCOLLATE_TRUE;
        copied->dmFields |= DM_COLLATE;
    }
    GlobalUnlock(copy);
    return copy;
}

// The collation a printer dialog returns: in the device mode when the driver collates, else in the flags.
bool DialogCollates(const PRINTDLGA& data)
{
    if (data.Flags & PD_COLLATE) return true;
    if (!data.hDevMode) return false;
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(data.hDevMode));
    const bool collates = (mode->dmFields & DM_COLLATE) && mode->dmCollate == DMCOLLATE_TRUE;
    GlobalUnlock(data.hDevMode);
    return collates;
}

// The printer and device mode a printer dialog returns become the program's printer's; frees both.
void TakeDialogPrinter(PRINTDLGA& data)
{
    if (data.hDevNames) {
        auto* names = static_cast<DEVNAMES*>(GlobalLock(data.hDevNames));
        // DEVNAMES offsets count from the start of the block; the name is copied out before the
        // block is unlocked and freed.
        const std::string device = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
        GlobalUnlock(data.hDevNames);
        GlobalFree(data.hDevNames);
        data.hDevNames = nullptr;
        const auto& printers = Printer()->Printers();
        for (size_t i = 0; i < printers.size(); ++i)
            if (printers[i] == device) Printer()->SetPrinterIndex(Integer(i));
    }
    if (data.hDevMode) {
        auto* mode = static_cast<DEVMODEA*>(GlobalLock(data.hDevMode));
        // The printer index was set first, so this is the device mode of the newly chosen printer;
        // the copy never goes past the end of either block.
        if (DEVMODEA* current = Printer()->DeviceMode())
            std::memcpy(current, mode, std::min<size_t>(mode->dmSize + mode->dmDriverExtra,
                                                        current->dmSize + current->dmDriverExtra));
        GlobalUnlock(data.hDevMode);
        GlobalFree(data.hDevMode);
        // Nulled so the caller does not free the block again.
        data.hDevMode = nullptr;
        Printer()->DeviceModeChanged();
    }
}

DWORD PrintRangeFlag(TPrintRange range)
{
    static const DWORD flags[] = {PD_ALLPAGES, PD_SELECTION, PD_PAGENUMS};
    // Indexed by the range's enum value, in prAllPages, prSelection, prPageNums order.
    return flags[range];
}

TPrintRange PrintRangeOf(DWORD flags)
{
    // Selection is checked before page numbers.
    if (flags & PD_SELECTION) return prSelection;
    return flags & PD_PAGENUMS ? prPageNums : prAllPages;
}

}  // namespace

bool TPrintDialog::Run()
{
    PRINTDLGA data{};
    data.lStructSize = sizeof data;
    data.hwndOwner = OwnerWindow();
    data.hDevMode = CopyOfPrinterDeviceMode(Copies, Collate);
    // Example: MaxPage 0, prAllPages, no collate gives PD_ALLPAGES | PD_NOPAGENUMS |
    // PD_NOSELECTION plus the device-mode flag; the selection choice is offered only when the
    // range is already prSelection.
    data.Flags = PD_USEDEVMODECOPIESANDCOLLATE | PrintRangeFlag(PrintRange) | (MaxPage > 0 ? 0 : PD_NOPAGENUMS) |
                 (PrintRange == prSelection ? 0 : PD_NOSELECTION) | (Collate ? PD_COLLATE : 0);
    // The WORD casts keep only the low 16 bits.
    data.nCopies = WORD(Copies);
    data.nFromPage = WORD(FromPage);
    data.nToPage = WORD(ToPage);
    data.nMinPage = WORD(MinPage);
    data.nMaxPage = WORD(MaxPage);
    if (!PrintDlgA(&data)) {
        // The box may have replaced or added these handles, so whatever it left is freed.
        if (data.hDevMode) GlobalFree(data.hDevMode);
        if (data.hDevNames) GlobalFree(data.hDevNames);
        return false;
    }
    // Must come before TakeDialogPrinter, which frees hDevMode.
    Collate = DialogCollates(data);
    TakeDialogPrinter(data);
    // The copies come in the device mode, or in nCopies from a box that cannot put them there.
    if (data.nCopies > 1) Printer()->SetCopies(data.nCopies);
    // Read back from the printer, so it reflects whichever way the copies came.
    Copies = Printer()->Copies();
    FromPage = data.nFromPage;
    ToPage = data.nToPage;
    PrintRange = PrintRangeOf(data.Flags);
    return true;
}

bool TPrinterSetupDialog::Run()
{
    PRINTDLGA data{};
    data.lStructSize = sizeof data;
    data.hwndOwner = OwnerWindow();
    data.hDevMode = CopyOfPrinterDeviceMode();
    data.Flags = PD_PRINTSETUP;
    if (!PrintDlgA(&data)) {
        if (data.hDevMode) GlobalFree(data.hDevMode);
        return false;
    }
    TakeDialogPrinter(data);
    return true;
}

// ---- find and replace

namespace {
// The message the find and replace box sends its owner, registered once at start-up.
const UINT findMessage = RegisterWindowMessageA(FINDMSGSTRINGA);
}

LRESULT CALLBACK FindNoticeProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Other messages get default handling.
    if (msg != findMessage) return DefWindowProcA(window, msg, wParam, lParam);
    auto* dialog = MessageWindowObject<TFindDialog>(window);
    try {
        // Exceptions are handled here so they do not unwind through the Windows callback.
        dialog->Notified(*reinterpret_cast<FINDREPLACEA*>(lParam));
    } catch (...) {
        Application->HandleException(dialog);
    }
    return 0;
}

namespace {
constexpr const char* findDialogProperty = "DunFindDialog";
}

// Tells the dialog that its box is gone, however it went: closed, or with the window of the form that owns it.
UINT_PTR CALLBACK FindBoxHook(HWND box, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        const LPARAM dialog = reinterpret_cast<FINDREPLACEA*>(lParam)->lCustData;
        // lCustData carries the dialog pointer that Run set; it is kept on the box so that
        // WM_DESTROY can find the dialog.
        SetPropA(box, findDialogProperty, reinterpret_cast<HANDLE>(dialog));
        return TRUE;  // the box opens, with the focus where it puts it
    }
    if (msg == WM_DESTROY) {
        // Removing the property also returns the pointer, so the dialog is told only once.
        auto* dialog = static_cast<TFindDialog*>(RemovePropA(box, findDialogProperty));
        try {
            if (dialog) dialog->BoxDestroyed(box);
        } catch (...) {
            Application->HandleException(dialog);
        }
    }
    return 0;
}

TFindDialog::TFindDialog(TComponent* owner) : TCommonDialog(owner) {}

TFindDialog::~TFindDialog()
{
    // Cleared first, so closing the box during destruction does not call the user's handler.
    OnClose = nullptr;
    // Destroying the box runs the hook's WM_DESTROY, which clears window_ through BoxDestroyed.
    CloseDialog();
    if (noticeWindow_) DestroyWindow(noticeWindow_);
}

void TFindDialog::CloseDialog()
{
    if (window_) DestroyWindow(window_);
}

void TFindDialog::BoxDestroyed(HWND box)
{
    // A box that is no longer the current one is ignored.
    if (box != window_) return;
    Application->RemoveDialogWindow(window_);
    window_ = nullptr;
    if (OnClose) OnClose(this);
}

// The box's notices come to a message-only window of the dialog's own, which outlives the windows of the forms. The
// box is owned by the form it searches: it stays above it and goes with its window.
bool TFindDialog::Run()
{
    // A second Run while the box is open only brings it forward.
    if (window_) {
        SetForegroundWindow(window_);
        return true;
    }
    // Created on the first Run and kept until the destructor.
    if (!noticeWindow_) noticeWindow_ = AllocateMessageWindow("DunFindNotices", FindNoticeProc, this);
    HWND form = OwnerWindow();
    // Copies at most size − 1 characters; shorter text is padded with zeros up to that length.
    std::strncpy(findBuffer_, FindText.c_str(), sizeof findBuffer_ - 1);
    std::strncpy(replaceBuffer_, ReplaceText.c_str(), sizeof replaceBuffer_ - 1);
    // A member, not a local, because the box reads and writes it for as long as it is open.
    data_ = FINDREPLACEA{};
    data_.lStructSize = sizeof data_;
    data_.hwndOwner = noticeWindow_;
    data_.lpstrFindWhat = findBuffer_;
    data_.wFindWhatLen = sizeof findBuffer_;
    data_.lpstrReplaceWith = replaceBuffer_;
    data_.wReplaceWithLen = sizeof replaceBuffer_;
    data_.lCustData = reinterpret_cast<LPARAM>(this);
    data_.lpfnHook = FindBoxHook;
    data_.Flags = FR_ENABLEHOOK;
    if (Options.Contains(frDown)) data_.Flags |= FR_DOWN;
    if (Options.Contains(frMatchCase)) data_.Flags |= FR_MATCHCASE;
    if (Options.Contains(frWholeWord)) data_.Flags |= FR_WHOLEWORD;
    if (Options.Contains(frHideMatchCase)) data_.Flags |= FR_HIDEMATCHCASE;
    if (Options.Contains(frHideWholeWord)) data_.Flags |= FR_HIDEWHOLEWORD;
    if (Options.Contains(frHideUpDown)) data_.Flags |= FR_HIDEUPDOWN;
    window_ = IsReplace() ? ::ReplaceTextA(&data_) : ::FindTextA(&data_);
    if (!window_) return false;
    // The owner becomes the form only after creation, while hwndOwner in data_ still names the
    // notice window.
    SetWindowLongPtrA(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(form));
    // Matched by RemoveDialogWindow in BoxDestroyed.
    Application->AddDialogWindow(window_);
    return true;
}

void TFindDialog::Notified(const FINDREPLACEA& data)
{
    FindText = data.lpstrFindWhat;
    // The find box passes no replace buffer, so the text becomes empty.
    ReplaceText = data.lpstrReplaceWith ? data.lpstrReplaceWith : "";
    // What the box shows and hides stays as set; what the user chose is read back.
    TFindOptions options;
    for (TFindOption kept : {frHideMatchCase, frHideWholeWord, frHideUpDown, frDisableMatchCase, frDisableUpDown,
                             frDisableWholeWord, frShowHelp})
        if (Options.Contains(kept)) options.Include(kept);
    if (data.Flags & FR_DOWN) options.Include(frDown);
    if (data.Flags & FR_MATCHCASE) options.Include(frMatchCase);
    if (data.Flags & FR_WHOLEWORD) options.Include(frWholeWord);
    // A notice with neither find nor replace flags, such as the box closing, leaves Options
    // unchanged and raises no event.
    if (data.Flags & FR_FINDNEXT) {
        options.Include(frFindNext);
        Options = options;
        if (OnFind) OnFind(this);
    } else if (data.Flags & (FR_REPLACE | FR_REPLACEALL)) {
        options.Include(data.Flags & FR_REPLACE ? frReplace : frReplaceAll);
        Options = options;
        if (OnReplace) OnReplace(this);
    }
}
