// The rich-text control's editor window: its bars and menus, what it shows for the caller's options, its layout
// and state, and its commands.
#include "vxcontrols/richtext/vxrich.h"

#include <algorithm>
#include <string>

#include <set>

#include "classes/ClassRegistry.h"
#include "db/DBConsts.h"
#include "db/DataSet.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/IntConv.h"
#include "vcl/Printers.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxintl.h"

// ---- the editor window

namespace {

// Registers the window class at static initialisation; the bool only gives the call a place to
// run.
const bool registered = (RegisterClasses<TvxRichEditForm>(), true);

// Descriptions and patterns alternate, separated by bars. The open and save dialogs share this
// filter, so both list RTF first.
const char* const fileFilter = "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT";

// Posted by Show: lay the window out again once it is visible.
constexpr UINT layoutMessage = WM_APP + 1;

// The largest font size the rich edit takes, in points.
constexpr Integer maxFontPoints = 1638;

// Callback for EnumFontFamiliesExA: returning 1 keeps the enumeration going, and names arrives as
// the set passed in by FontNames. A face can be reported once per character set, and inserting
// into a set keeps one copy.
int CALLBACK AddFontName(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM names)
{
    // Vertical faces ("@...") are left out.
    if (font->lfFaceName[0] != '@') reinterpret_cast<std::set<std::string>*>(names)->insert(font->lfFaceName);
    return 1;
}

// The fonts a device context lists.
std::set<std::string> FontNames(HDC dc)
{
    // The std::set both drops repeats and sorts, and the combo later takes the names in that
    // sorted order.
    std::set<std::string> names;
    LOGFONTA wanted{};
    // DEFAULT_CHARSET asks for faces in every character set rather than in one.
    wanted.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &wanted, &AddFontName, LPARAM(&names), 0);
    return names;
}

// The menu font of the system, else the system font.
void SelectMenuFont(TCanvas* canvas)
{
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    // The menu font comes from the non-client metrics. If that query or creating the font fails,
    // the stock system font is used instead.
    HFONT font = SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
                     ? CreateFontIndirectA(&metrics.lfMenuFont)
                     : nullptr;
    if (font) {
        canvas->Font()->SetHandle(font);
        DeleteObject(font);
    } else {
        canvas->Font()->SetHandle(HFONT(GetStockObject(SYSTEM_FONT)));
    }
}

}  // namespace

TvxRichEditOptions vxReadOnlyEditorOptions(TvxRichEditOptions options)
{
    // The product keeps only the listed options, and any other flag in options is dropped.
    // Example: {reoShowLoad, reoShowPrint, reoShowRuler} becomes {reoShowPrint}.
    return options * TvxRichEditOptions{reoShowPrint, reoShowPageSetup, reoShowHints, reoShowInsertObject,
                                        reoCloseOnEscape, reoFlatButtons};
}

TvxRichEditorVisibility vxRichEditorVisibility(TvxRichEditOptions options, TvxRichEditOleOptions oleOptions,
                                               bool readOnly)
{
    // Narrowing first means a read-only caller also loses Load, Save As, Save and Exit, the three
    // bars and the ruler, since none of their options is in the kept set.
    if (readOnly) options = vxReadOnlyEditorOptions(options);
    auto has = [options](TvxRichEditOption option) { return options.Contains(option); };
    TvxRichEditorVisibility v{};
    v.Load = has(reoShowLoad);
    v.SaveAs = has(reoShowSaveAs);
    v.SaveExit = has(reoShowSaveExit);
    v.Print = has(reoShowPrint);
    v.PageSetup = has(reoShowPageSetup);
    // A separator shows when either item of its group shows: FileSep1 with Load or Save and Exit,
    // FileSep2 with Print or Page Setup.
    v.FileSep1 = v.Load || v.SaveExit;
    v.FileSep2 = v.Print || v.PageSetup;
    // Inserting changes the text: a read-only caller gets no Insert Object.
    v.InsertObject = has(reoShowInsertObject) && !oleOptions.Contains(reoDisableOLE) && !readOnly;
    v.ToolBar = has(reoShowToolBar);
    v.FormatBar = has(reoShowFormatBar);
    v.StatusBar = has(reoShowStatusBar);
    v.Ruler = has(reoShowRuler);
    // The Format and View menus and the New button depend on write access alone, whatever the
    // options say.
    v.FormatMenu = v.ViewMenu = v.NewButton = !readOnly;
    return v;
}

Integer vxFontSizePoints(const std::string& text)
{
    Integer points = 0;
    // Example: "12" gives 12, while "0", "2000" or "abc" give 0, which callers read as refused.
    if (!TryStrToInt(text, points) || points < 1 || points > maxFontPoints) return 0;
    return points;
}

// Each string repeats its member's name so the publisher can bind the form's components and
// handlers by name. Renaming a member means renaming its string too.
void TvxRichEditForm::Publish(TPublisher<TvxRichEditForm>& p)
{
    using F = TvxRichEditForm;
    p.Field("ToolBarBevel", &F::ToolBarBevel);
    p.Field("FormatBarBevel", &F::FormatBarBevel);
    p.Field("RulerBevel", &F::RulerBevel);
    p.Field("Toolbar", &F::Toolbar);
    p.Field("NewButton", &F::NewButton);
    p.Field("LoadButton1", &F::LoadButton1);
    p.Field("SaveAsButton", &F::SaveAsButton);
    p.Field("PrintButton", &F::PrintButton);
    p.Field("FindButton", &F::FindButton);
    p.Field("CutButton", &F::CutButton);
    p.Field("CopyButton", &F::CopyButton);
    p.Field("PasteButton", &F::PasteButton);
    p.Field("UndoButton", &F::UndoButton);
    p.Field("RedoButton", &F::RedoButton);
    p.Field("ToolbarBevel1", &F::ToolbarBevel1);
    p.Field("Bevel1", &F::Bevel1);
    p.Field("Bevel2", &F::Bevel2);
    p.Field("UserButtonBevel", &F::UserButtonBevel);
    p.Field("FormatBar", &F::FormatBar);
    p.Field("FontNameCombo", &F::FontNameCombo);
    p.Field("FontSizeCombo", &F::FontSizeCombo);
    p.Field("BoldButton", &F::BoldButton);
    p.Field("ItalicButton", &F::ItalicButton);
    p.Field("UnderlineButton", &F::UnderlineButton);
    p.Field("SpeedButton1", &F::SpeedButton1);
    p.Field("LeftButton", &F::LeftButton);
    p.Field("CenterButton", &F::CenterButton);
    p.Field("RightButton", &F::RightButton);
    p.Field("BulletButton", &F::BulletButton);
    p.Field("StatusBar", &F::StatusBar);
    p.Field("MainMenu1", &F::MainMenu1);
    p.Field("File1", &F::File1);
    p.Field("Load1", &F::Load1);
    p.Field("SaveAs1", &F::SaveAs1);
    p.Field("SaveExit1", &F::SaveExit1);
    p.Field("FileSep1", &F::FileSep1);
    p.Field("Print1", &F::Print1);
    p.Field("PageSetup1", &F::PageSetup1);
    p.Field("FileSep2", &F::FileSep2);
    p.Field("Exit1", &F::Exit1);
    p.Field("Edit1", &F::Edit1);
    p.Field("Undo1", &F::Undo1);
    p.Field("Redo1", &F::Redo1);
    p.Field("EditSep1", &F::EditSep1);
    p.Field("Cut1", &F::Cut1);
    p.Field("Copy1", &F::Copy1);
    p.Field("Paste1", &F::Paste1);
    p.Field("Clear1", &F::Clear1);
    p.Field("SelectAll1", &F::SelectAll1);
    p.Field("EditSep2", &F::EditSep2);
    p.Field("Find1", &F::Find1);
    p.Field("FindNext1", &F::FindNext1);
    p.Field("Replace1", &F::Replace1);
    p.Field("View1", &F::View1);
    p.Field("Toolbar1", &F::Toolbar1);
    p.Field("FormatBar1", &F::FormatBar1);
    p.Field("StatusBar1", &F::StatusBar1);
    p.Field("Ruler1", &F::Ruler1);
    p.Field("OptionsSep", &F::OptionsSep);
    p.Field("Options1", &F::Options1);
    p.Field("Insert1", &F::Insert1);
    p.Field("DateandTime1", &F::DateandTime1);
    p.Field("InsertObject1", &F::InsertObject1);
    p.Field("Format1", &F::Format1);
    p.Field("Font1", &F::Font1);
    p.Field("BulletStyle1", &F::BulletStyle1);
    p.Field("Paragraph1", &F::Paragraph1);
    p.Field("Tabs1", &F::Tabs1);
    p.Field("Help1", &F::Help1);
    p.Field("PopupMenu1", &F::PopupMenu1);
    p.Field("Automatic1", &F::Automatic1);
    p.Method("FormCreate", &F::FormCreate);
    p.Method("FormShow", &F::FormShow);
    p.Method("FormClose", &F::FormClose);
    p.Method("FormCloseQuery", &F::FormCloseQuery);
    p.Method("FormResize", &F::FormResize);
    p.Method("FormKeyPress", &F::FormKeyPress);
    p.Method("FormKeyUp", &F::FormKeyUp);
    p.Method("Load1Click", &F::Load1Click);
    p.Method("SaveAs1Click", &F::SaveAs1Click);
    p.Method("SaveExit1Click", &F::SaveExit1Click);
    p.Method("Print1Click", &F::Print1Click);
    p.Method("PageSetup1Click", &F::PageSetup1Click);
    p.Method("Exit1Click", &F::Exit1Click);
    p.Method("NewButtonClick", &F::NewButtonClick);
    p.Method("Edit1Click", &F::Edit1Click);
    p.Method("Undo1Click", &F::Undo1Click);
    p.Method("Redo1Click", &F::Redo1Click);
    p.Method("Cut1Click", &F::Cut1Click);
    p.Method("Copy1Click", &F::Copy1Click);
    p.Method("Paste1Click", &F::Paste1Click);
    p.Method("Clear1Click", &F::Clear1Click);
    p.Method("SelectAll1Click", &F::SelectAll1Click);
    p.Method("Find1Click", &F::Find1Click);
    p.Method("FindNext1Click", &F::FindNext1Click);
    p.Method("Replace1Click", &F::Replace1Click);
    p.Method("Font1Click", &F::Font1Click);
    p.Method("BulletStyle1Click", &F::BulletStyle1Click);
    p.Method("Paragraph1Click", &F::Paragraph1Click);
    p.Method("Tabs1Click", &F::Tabs1Click);
    p.Method("InsertObject1Click", &F::InsertObject1Click);
    p.Method("Toolbar1Click", &F::Toolbar1Click);
    p.Method("FormatBar1Click", &F::FormatBar1Click);
    p.Method("StatusBar1Click", &F::StatusBar1Click);
    p.Method("Ruler1Click", &F::Ruler1Click);
    p.Method("BoldButtonMouseDown", &F::BoldButtonMouseDown);
    p.Method("BoldButtonClick", &F::BoldButtonClick);
    p.Method("ItalicButtonClick", &F::ItalicButtonClick);
    p.Method("UnderlineButtonClick", &F::UnderlineButtonClick);
    p.Method("LeftButtonClick", &F::LeftButtonClick);
    p.Method("CenterButtonClick", &F::CenterButtonClick);
    p.Method("RightButtonClick", &F::RightButtonClick);
    p.Method("BulletButtonClick", &F::BulletButtonClick);
    p.Method("SpeedButton1Click", &F::SpeedButton1Click);
    p.Method("FontNameComboDropDown", &F::FontNameComboDropDown);
    p.Method("FontNameComboCloseUp", &F::FontNameComboCloseUp);
    p.Method("FontSizeComboCloseUp", &F::FontSizeComboCloseUp);
}

// ---- made by Execute

void TvxRichEditForm::CreateRuler()
{
    // The ruler is built before CreateSurface, which places the surface below the ruler's height.
    // It first takes the full form width through alTop, so its drawing rectangle can be worked
    // out, inset 6 pixels at the sides and 4 at top and bottom. It then goes to alNone so Layout
    // can move it.
    Ruler = new TvxRulerPanel(this);
    Ruler->SetParent(this);
    Ruler->SetBevelOuter(bvNone);
    Ruler->SetTop(FormatBar->Top() + FormatBar->Height() + 10);
    // 25 pixels at up to 96 pixels per inch, 27 above that.
    Ruler->SetHeight(PixelsPerInch() < 97 ? 25 : 27);
    Ruler->SetAlign(alTop);
    Ruler->SetRulerRect(TRect{6, 4, Ruler->Width() - 6, Ruler->Height() - 4});
    Ruler->SetAlign(alNone);
    // Bound to the caller for now; CreateSurface rebinds it to the surface.
    Ruler->SetRichEdit(Caller);
    // In printer-size mode the ruler's width follows the page; otherwise it matches the form. The
    // rectangle is computed again after the width changes, and the markers are made last, once the
    // rectangle is final.
    if (Caller->EditWidth() == rewPrinterSize)
        Ruler->SetPrinterWidth();
    else
        Ruler->SetWidth(Width());
    Ruler->SetRulerRect(TRect{6, 4, Ruler->Width() - 6, Ruler->Height() - 4});
    Ruler->CreateMarkers(this);
}

void TvxRichEditForm::CreateSurface()
{
    // The surface is made from the caller's own class, so whatever that class adds also works
    // inside the editor.
    RichEdit1 = static_cast<TvxCustomRichEdit*>(CreateObjectOfClass(Caller->ClassType(), this));
    RichEdit1->SetOleOptions(Caller->OleOptions());
    RichEdit1->SetScrollBars(ssVertical);
    RichEdit1->SetWordWrap(Caller->WordWrap());
    RichEdit1->SetParent(this);
    // These are initial bounds only; Layout later sets the top, width and height from the visible
    // bars.
    RichEdit1->SetBounds(0, Ruler->Height() + 62, 595, 330);
    RichEdit1->SetHideSelection(false);
    RichEdit1->SetTabOrder(3);
    RichEdit1->SetWantTabs(true);
    RichEdit1->SetWantReturns(true);
    // Every selection move refreshes the bars and the ruler through RichEdit1SelectionChange.
    RichEdit1->OnSelectionChange = [this](TObject* sender) { RichEdit1SelectionChange(sender); };
    RichEdit1->SetPopupOptions(TvxRichEditPopupOptions{rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupFont,
                                                       rpoPopupBullet, rpoPopupParagraph});
    RichEdit1->SetEditorCaption("Edit Rich Text");
    RichEdit1->SetName("RichEdit1");
    Ruler->SetRichEdit(RichEdit1);

    SetCaption(Caller->EditorCaption());
    TFont* font = Caller->Font();
    RichEdit1->SetFont(font);
    // The default attributes copy the caller's font, so text typed into an empty surface gets the
    // caller's face, style, colour, size and pitch.
    TTextAttributes* defaults = RichEdit1->DefAttributes();
    defaults->SetName(font->Name());
    defaults->SetStyle(font->Style());
    defaults->SetColor(font->Color());
    defaults->SetSize(font->Size());
    defaults->SetPitch(font->Pitch());

    RichEdit1->SetMeasurementUnits(Caller->MeasurementUnits());
    RichEdit1->OnInitDialog = Caller->OnInitDialog;
    RichEdit1->SetPrintMargins(Caller->PrintMargins());
    RichEdit1->SetEditWidth(Caller->EditWidth());
    RichEdit1->SetPaperSize(Caller->PaperSize());
    RichEdit1->SetMaxLength(Caller->MaxLength());
    RichEdit1->SetSelStart(Caller->SelStart());
    RichEdit1->SetAutoURLDetect(Caller->AutoURLDetect());
    RichEdit1->OnURLOpen = Caller->OnURLOpen;
    // A caller being designed gets a fixed option mask and a writable surface. At run time the
    // caller's own options and read-only flag apply.
    if (Caller->ComponentState().Contains(csDesigning)) {
        RichEdit1->SetEditorOptions(TvxRichEditOptions::FromMask(0x1FFF));
        RichEdit1->SetReadOnly(false);
    } else {
        RichEdit1->SetEditorOptions(Caller->EditorOptions());
        RichEdit1->SetReadOnly(Caller->ReadOnly());
    }
}

// Saved sizes are used only when positive. A saved left or top below 1 means the window is centred
// in the work area on that axis.
void TvxRichEditForm::PlaceWindow()
{
    const TvxFormPosition* position = Caller->EditorPosition();
    if (position->Width() > 0) SetWidth(position->Width());
    if (position->Height() > 0) SetHeight(position->Height());
    TRect workArea;
    vxGetWorkArea(workArea);
    // Example: a work area from 0 to 1024 and a scaled width of 600 give a left of (1024 - 0 -
    // 600) / 2 = 212.
    auto centred = [this](Integer from, Integer to, Integer size) { return from + (to - from - Scaled(size)) / 2; };
    SetLeft(position->Left() >= 1 ? position->Left() : centred(workArea.left, workArea.right, Width()));
    SetTop(position->Top() >= 1 ? position->Top() : centred(workArea.top, workArea.bottom, Height()));
}

// A field that refuses the text raises here, while the window is still open with the user's text.
void TvxRichEditForm::StoreEdits()
{
    // Nothing is written when the surface was not modified.
    if (!RichEdit1->Modified()) return;
    // The caller's field edit is begun before anything is written. An unbound caller takes the
    // surface content, a blob field takes the Lines object, and any other field takes the plain
    // Text.
    Caller->BeginFieldEdit();
    TField* field = Caller->GetField();
    if (!field)
        RichEdit1->CopyContentTo(Caller);
    else if (field->IsBlob())
        field->Assign(RichEdit1->Lines());
    else
        field->SetAsString(RichEdit1->Text());
}

void TvxRichEditForm::WriteBack()
{
    // The close notification and the caller's modified flag follow only real edits. Margins and
    // paper size are copied back every time, since page setup changes them without touching the
    // text.
    if (RichEdit1->Modified()) {
        Caller->DoCloseDialog(this);
        Caller->SetModified(true);
    }
    Caller->SetPrintMargins(RichEdit1->PrintMargins());
    Caller->SetPaperSize(RichEdit1->PaperSize());
}

// A bound caller takes the edits only when its dataset went into edit state.
bool TvxRichEditForm::CallerTakesEdits()
{
    // Unmodified text or an unbound caller needs no edit state, so the check passes at once.
    if (!RichEdit1->Modified() || !Caller->GetField()) return true;
    std::string failure;
    try {
        // Starting the field edit either leaves the dataset in dsEdit or dsInsert, or in another
        // state, which is reported as read-only. An exception gives its message instead. Any
        // failure is shown, and returning false keeps the window open.
        Caller->BeginFieldEdit();
        const TDataSetState state = Caller->GetField()->DataSet()->State();
        if (state != dsEdit && state != dsInsert) failure = dbconsts::SDataSetReadOnly;
    } catch (const Exception& e) {
        failure = e.Message();
    }
    if (failure.empty()) return true;
    MessageDlg(failure, mtError, {mbOK}, 0);
    return false;
}

// ---- form events

void TvxRichEditForm::FormCreate(TObject*)
{
    // The dialogs are owned by the form. Both file dialogs share the filter, and the save dialog's
    // default extension is rtf.
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = fileFilter;
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = fileFilter;
    SaveDialog1->DefaultExt = "rtf";
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->Collate = true;
    DrawGlyphs();
}

void TvxRichEditForm::FormShow(TObject*)
{
    // The order matters. The colour menu and hint handler come first, then the content, then
    // options, bars and texts. Next comes the caller's OnInitDialog, and only after it the surface
    // menu, which that handler may have replaced.
    PrepareColorMenu();
    // The application's hint handler is saved and replaced so the status bar shows hints;
    // FormClose puts the saved one back.
    savedHint_ = Application->OnHint;
    hintSaved_ = true;
    Application->OnHint = [this](TObject* sender) { ShowApplicationHint(sender); };
    // Copying the content may mark the caller modified. Its earlier flag is restored, so opening
    // the editor alone changes nothing.
    const bool callerModified = Caller->Modified();
    Caller->CopyContentTo(RichEdit1);
    Caller->SetModified(callerModified);
    Screen->SetCursor(crDefault);
    RichEdit1->SetLeftTextMargin(6);
    FillFontNames();
    UpdateLockKeys();
    UpdateState();
    // Cleared after the content and state are set up, so Modified later means edits made by the
    // user.
    RichEdit1->SetModified(false);
    // A read-only surface keeps only the options vxReadOnlyEditorOptions allows, and this happens
    // before ApplyVisibility reads them.
    if (RichEdit1->ReadOnly()) RichEdit1->SetEditorOptions(vxReadOnlyEditorOptions(RichEdit1->EditorOptions()));
    ApplyVisibility();
    MoveUserButtonsIn();
    // Runs after the user buttons are moved in, so they are unflattened and shifted down along
    // with the rest of the tool bar.
    if (!Caller->EditorOptions().Contains(reoFlatButtons)) UnflattenButtons();
    ScaleToPixelsPerInch();
    SetTexts();
    RichEdit1->DoInitDialog(this);
    FollowSurfaceMenu();
    Layout();
    // The format rectangle needs a visible window: the layout is done again once the window shows.
    PostMessageA(Handle(), layoutMessage, 0, 0);
    // The surface is the active control once the window can give it the focus.
    if (RichEdit1->CanFocus()) SetActiveControl(RichEdit1);
}

// The surface's context menu formats without moving the selection: the state is refreshed after each command. A
// menu the surface does not own (one an OnInitDialog handler gave it) outlives the window and is left alone.
void TvxRichEditForm::FollowSurfaceMenu()
{
    // Only top-level items that have a click handler are wrapped. Each call wraps them again, so
    // calling this twice would refresh the state twice per command.
    TPopupMenu* menu = RichEdit1->PopupMenu();
    if (!menu || menu->Owner() != RichEdit1) return;
    TMenuItem* items = menu->Items();
    for (Integer i = 0; i < items->Count(); ++i) {
        TMenuItem* item = items->Items(i);
        if (!item->OnClick) continue;
        // The original handler is captured by value and runs first, then UpdateState follows it.
        item->OnClick = [this, command = item->OnClick](TObject* sender) {
            command(sender);
            UpdateState();
        };
    }
}

void TvxRichEditForm::PrepareColorMenu()
{
    // Automatic1 carries the surface font's colour as RGB, so choosing it gives the text back its
    // default colour.
    Automatic1->SetTag(Integer(ColorToRGB(RichEdit1->Font()->Color())));
    // Every item of PopupMenu1 is drawn by the form, and its Tag is read as the colour it applies.
    TMenuItem* items = PopupMenu1->Items();
    for (Integer i = 0; i < items->Count(); ++i) {
        TMenuItem* item = items->Items(i);
        item->SetOwnerDraw(true);
        item->OnMeasureItem = [this, item](TObject*, TCanvas* canvas, Integer& width, Integer& height) {
            MeasureColorItem(item, canvas, width, height);
        };
        item->OnDrawItem = [this, item](TObject*, TCanvas* canvas, const TRect& rect, bool selected) {
            DrawColorItem(item, canvas, rect, selected);
        };
        item->OnClick = [this, item](TObject*) { SetSelectionColor(TColor(item->Tag())); };
    }
}

void TvxRichEditForm::MeasureColorItem(TMenuItem* item, TCanvas* canvas, Integer& width, Integer& height)
{
    SelectMenuFont(canvas);
    // Leaves room for a swatch 40 pixels wide with 3 pixels on its left, then the caption.
    // Example: a caption 60 pixels wide gives an item 105 wide, and its height is the text height
    // plus 2.
    const std::string caption = StripHotkey(item->Caption());
    height = canvas->TextHeight(caption) + 2;
    width = canvas->TextWidth(caption) + 45;
}

void TvxRichEditForm::DrawColorItem(TMenuItem* item, TCanvas* canvas, const TRect& rect, bool selected)
{
    SelectMenuFont(canvas);
    // Highlight colours are used when selected. The swatch is filled with the item's Tag colour
    // and inset 2 pixels top and bottom.
    canvas->Brush()->SetColor(selected ? clHighlight : clBtnFace);
    canvas->Font()->SetColor(selected ? clHighlightText : clWindowText);
    canvas->FillRect(rect);
    canvas->Pen()->SetColor(selected ? clBlack : clWindowText);
    canvas->Brush()->SetColor(TColor(item->Tag()));
    canvas->Rectangle(rect.left + 3, rect.top + 2, rect.left + 43, rect.bottom - 2);
    canvas->Brush()->SetStyle(bsClear);
    // The caption starts 46 pixels in, past the swatch's right edge at 43.
    TRect textRect{rect.left + 46, rect.top, rect.right, rect.bottom};
    canvas->DrawText(item->Caption(), textRect, DT_SINGLELINE | DT_VCENTER);
}

void TvxRichEditForm::ShowApplicationHint(TObject*)
{
    // Only the long part of the hint is shown, in the first status panel, when there is one.
    if (StatusBar->Panels()->Count() > 0) StatusBar->Panels()->Items(0)->SetText(GetLongHint(Application->Hint()));
}

void TvxRichEditForm::FillFontNames()
{
    // The screen device context is released as soon as its fonts are listed.
    HDC screen = GetDC(nullptr);
    std::set<std::string> names = FontNames(screen);
    ReleaseDC(nullptr, screen);
    // In printer-size mode with at least one printer installed, faces missing from the printer's
    // list are removed.
    if (RichEdit1->EditWidth() == rewPrinterSize && !Printer()->Printers().empty()) {
        const std::set<std::string> printerNames = FontNames(Printer()->Handle());
        std::erase_if(names, [&](const std::string& name) { return !printerNames.count(name); });
    }
    TStrings* items = FontNameCombo->Items();
    // BeginUpdate and EndUpdate bracket the rebuild of the list.
    items->BeginUpdate();
    items->Clear();
    for (const std::string& name : names) items->Add(name);
    items->EndUpdate();
}

void TvxRichEditForm::ApplyVisibility()
{
    const TvxRichEditorVisibility v =
        vxRichEditorVisibility(RichEdit1->EditorOptions(), RichEdit1->OleOptions(), RichEdit1->ReadOnly());
    // Menu items are only ever hidden here, never shown, so items the options leave on keep the
    // visibility they had. The bars and the ruler are set either way.
    auto hideWhenNot = [](bool shown, std::initializer_list<TMenuItem*> items) {
        if (!shown)
            for (TMenuItem* item : items) item->SetVisible(false);
    };
    hideWhenNot(v.Load, {Load1});
    if (!v.Load) LoadButton1->SetVisible(false);
    hideWhenNot(v.SaveAs, {SaveAs1});
    if (!v.SaveAs) SaveAsButton->SetVisible(false);
    hideWhenNot(v.Print, {Print1});
    if (!v.Print) PrintButton->SetVisible(false);
    // Without Insert Object, InsertObject1 and Insert1 are hidden together.
    hideWhenNot(v.InsertObject, {InsertObject1, Insert1});
    hideWhenNot(v.FileSep2, {FileSep2});
    hideWhenNot(v.PageSetup, {PageSetup1});
    hideWhenNot(v.SaveExit, {SaveExit1});
    hideWhenNot(v.FileSep1, {FileSep1});
    hideWhenNot(v.FormatMenu, {Format1});
    hideWhenNot(v.ViewMenu, {View1});
    if (!v.NewButton) NewButton->SetVisible(false);
    StatusBar->SetVisible(v.StatusBar);
    FormatBar->SetVisible(v.FormatBar);
    FormatBarBevel->SetVisible(v.FormatBar);
    Toolbar->SetVisible(v.ToolBar);
    ToolBarBevel->SetVisible(v.ToolBar);
    Ruler->SetVisible(v.Ruler);
    RulerBevel->SetVisible(v.Ruler);
    // The View menu's checks follow the bars' actual visibility.
    Toolbar1->SetChecked(Toolbar->Visible());
    FormatBar1->SetChecked(FormatBar->Visible());
    StatusBar1->SetChecked(StatusBar->Visible());
    Ruler1->SetChecked(Ruler->Visible());
}

void TvxRichEditForm::MoveUserButtonsIn()
{
    const bool flat = Caller->EditorOptions().Contains(reoFlatButtons);
    // User buttons start 32 pixels right of the Undo button and sit side by side at its top and
    // height. Example: Undo at 200 and 23 wide puts the first button at 255, and the second at 255
    // plus the first's width.
    Integer left = UndoButton->Left() + UndoButton->Width() + 32;
    auto moveIn = [&](TSpeedButton* button, TWinControl*& formerParent) {
        if (!button) return;
        UserButtonBevel->SetVisible(true);
        // The old parent is kept so PutUserButtonsBack can return the button when the window
        // closes.
        formerParent = button->Parent();
        button->SetParent(Toolbar);
        button->SetVisible(true);
        button->SetFlat(flat);
        button->SetBounds(left, UndoButton->Top(), button->Width(), UndoButton->Height());
        left += button->Width();
    };
    moveIn(Caller->UserSpeedButton1(), userButtonParent1_);
    moveIn(Caller->UserSpeedButton2(), userButtonParent2_);
}

void TvxRichEditForm::PutUserButtonsBack()
{
    auto putBack = [](TSpeedButton* button, TWinControl*& formerParent) {
        // A button that was never moved in has no former parent and is skipped. Clearing the
        // parent afterwards makes a second call do nothing.
        if (!button || !formerParent) return;
        button->SetParent(formerParent);
        button->SetVisible(false);
        formerParent = nullptr;
    };
    putBack(Caller->UserSpeedButton1(), userButtonParent1_);
    putBack(Caller->UserSpeedButton2(), userButtonParent2_);
}

void TvxRichEditForm::UnflattenButtons()
{
    // The tool bar grows 4 pixels and the format bar 2, and each button moves down by half that,
    // so it stays centred. Raised buttons get one pixel less margin, and bevels on the bars are
    // hidden.
    Toolbar->SetHeight(Toolbar->Height() + 4);
    FormatBar->SetHeight(FormatBar->Height() + 2);
    for (TPanel* bar : {Toolbar, FormatBar}) {
        const Integer down = bar == Toolbar ? 2 : 1;
        for (Integer i = 0; i < bar->ControlCount(); ++i) {
            TControl* control = bar->Controls(i);
            if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
                button->SetTop(button->Top() + down);
                button->SetMargin(button->Margin() - 1);
                button->SetFlat(false);
            } else if (dynamic_cast<TBevel*>(control)) {
                control->SetVisible(false);
            }
        }
    }
}

void TvxRichEditForm::ScaleToPixelsPerInch()
{
    SetWidth(Scaled(Width()));
    SetHeight(Scaled(Height()));
    // Panels 1 to 3 are scaled where they exist; panel 0's width is set by Layout.
    for (Integer i = 1; i <= 3 && i < StatusBar->Panels()->Count(); ++i) {
        TStatusPanel* panel = StatusBar->Panels()->Items(i);
        panel->SetWidth(Scaled(panel->Width()));
    }
}

void TvxRichEditForm::SetTexts()
{
    const TvxRichEditMenuLabels* labels = vxIntl()->RichEdit()->MenuLabels();
    const std::pair<TMenuItem*, std::string> captions[] = {
        {File1, labels->FileCaption},           {Load1, labels->LoadCaption},
        {SaveAs1, labels->SaveAsCaption},       {SaveExit1, labels->SaveExitCaption},
        {Print1, labels->PrintCaption},         {PageSetup1, labels->PageSetupCaption},
        {Exit1, labels->ExitCaption},           {Edit1, labels->EditCaption},
        {Undo1, labels->UndoCaption},           {Cut1, labels->CutCaption},
        {Copy1, labels->CopyCaption},           {Paste1, labels->PasteCaption},
        {Clear1, labels->ClearCaption},         {SelectAll1, labels->SelectallCaption},
        {Find1, labels->FindCaption},           {FindNext1, labels->FindNextCaption},
        {Replace1, labels->ReplaceCaption},     {InsertObject1, labels->InsertObjectCaption},
        {View1, labels->ViewCaption},           {Toolbar1, labels->ToolbarCaption},
        {FormatBar1, labels->FormatBarCaption}, {StatusBar1, labels->ViewStatusBarCaption},
        {Options1, labels->OptionsCaption},     {Format1, labels->FormatCaption},
        {Font1, labels->FontCaption},           {BulletStyle1, labels->BulletStyleCaption},
        {Paragraph1, labels->ParagraphCaption}, {Tabs1, labels->TabsCaption},
        {Help1, labels->HelpCaption}};
    for (const auto& [item, caption] : captions) item->SetCaption(caption);
    // Without reoShowHints no hints are set and the application hint handler is cleared. FormClose
    // still restores the one FormShow saved.
    if (RichEdit1->EditorOptions().Contains(reoShowHints))
        SetHints();
    else
        Application->OnHint = nullptr;
}

void TvxRichEditForm::SetHints()
{
    const TvxDBRichEditIntl* texts = vxIntl()->RichEdit();
    const std::pair<TControl*, std::string> controlHints[] = {
        {FontNameCombo, texts->FontNameComboHint}, {FontSizeCombo, texts->FontSizeComboHint},
        {NewButton, texts->NewButtonHint},         {LoadButton1, texts->LoadButtonHint},
        {SaveAsButton, texts->SaveAsButtonHint},   {PrintButton, texts->PrintButtonHint},
        {FindButton, texts->FindButtonHint},       {CutButton, texts->CutButtonHint},
        {CopyButton, texts->CopyButtonHint},       {UndoButton, texts->UndoButtonHint},
        {PasteButton, texts->PasteButtonHint},     {BoldButton, texts->BoldButtonHint},
        {UnderlineButton, texts->UnderlineButtonHint}, {ItalicButton, texts->ItalicButtonHint},
        {LeftButton, texts->LeftButtonHint},       {CenterButton, texts->CenterButtonHint},
        {RightButton, texts->RightButtonHint},     {BulletButton, texts->BulletButtonHint}};
    // Controls get their hint text with showing turned on. Menu items get hint text only, which
    // reaches the status bar through the application hint.
    for (const auto& [control, hint] : controlHints) {
        control->SetHint(hint);
        control->SetShowHint(true);
    }
    const std::pair<TMenuItem*, std::string> menuHints[] = {
        {Load1, texts->LoadButtonHint},         {SaveAs1, texts->SaveAsButtonHint},
        {Print1, texts->PrintButtonHint},       {Undo1, texts->UndoButtonHint},
        {Cut1, texts->CutButtonHint},           {Copy1, texts->CopyButtonHint},
        {Paste1, texts->PasteButtonHint},       {Find1, texts->FindButtonHint},
        {BulletStyle1, texts->BulletButtonHint}, {SaveExit1, texts->SaveExitHint},
        {PageSetup1, texts->PageSetupHint},     {Exit1, texts->ExitHint},
        {Clear1, texts->ClearHint},             {SelectAll1, texts->SelectAllHint},
        {FindNext1, texts->FindNextHint},       {Replace1, texts->ReplaceHint},
        {InsertObject1, texts->InsertObjectHint}, {Toolbar1, texts->ToolbarHint},
        {FormatBar1, texts->FormatBarHint},     {StatusBar1, texts->ViewStatusBarHint},
        {Options1, texts->OptionsHint},         {Font1, texts->FontHint},
        {Paragraph1, texts->ParagraphHint},     {Tabs1, texts->TabsHint}};
    for (const auto& [item, hint] : menuHints) item->SetHint(hint);
}

void TvxRichEditForm::FormClose(TObject*, TCloseAction&)
{
    // Restores the hint handler once; clearing the flag keeps a later close from restoring it
    // again.
    if (hintSaved_) Application->OnHint = savedHint_;
    hintSaved_ = false;
    PutUserButtonsBack();
}

void TvxRichEditForm::FormCloseQuery(TObject*, bool& canClose)
{
    // For any result but OK, unmodified text simply cancels and modified text asks first. Yes
    // turns the close into OK and goes on to store the edits, and No cancels and drops them.
    // Cancel, or closing the question, keeps the window open.
    if (ModalResult() != mrOk) {
        if (!RichEdit1->Modified()) {
            SetModalResult(mrCancel);
            return;
        }
        switch (MessageDlg(vxIntl()->UserMessages()->RichEditExitWarning, mtConfirmation, {mbYes, mbNo, mbCancel},
                           0)) {
        case mrYes:
            SetModalResult(mrOk);
            break;
        case mrNo:
            SetModalResult(mrCancel);
            return;
        default:
            canClose = false;
            return;
        }
    }
    // On the OK path the caller must accept the edits first, and StoreEdits runs only after that.
    canClose = CallerTakesEdits();
    if (canClose) StoreEdits();
}

void TvxRichEditForm::FormResize(TObject*)
{
    // Resize can arrive while the form is being built, before the surface and the ruler exist.
    if (RichEdit1 && Ruler) Layout();
}

void TvxRichEditForm::FormKeyPress(TObject*, char& key)
{
    // In read-only mode Escape always closes, and other keys pass unchanged.
    if (RichEdit1->ReadOnly()) {
        if (key == VK_ESCAPE) {
            key = 0;
            Close();
        }
        return;
    }
    // Escape either closes or undoes, depending on reoCloseOnEscape. The key is zeroed so the
    // surface does not receive it.
    if (key == VK_ESCAPE) {
        key = 0;
        if (RichEdit1->EditorOptions().Contains(reoCloseOnEscape))
            Close();
        else
            Undo1Click(this);
        return;
    }
    if (GetKeyState(VK_CONTROL) >= 0) return;
    const std::pair<char, std::pair<TSpeedButton*, TFontStyle>> styleKeys[] = {
        {'B' - '@', {BoldButton, fsBold}}, {'U' - '@', {UnderlineButton, fsUnderline}},
        {'I' - '@', {ItalicButton, fsItalic}}};
    for (const auto& [control, target] : styleKeys) {
        if (key != control) continue;
        key = 0;
        // The button's Down, which UpdateState keeps in line with the selection, is recorded
        // before the toggle. ToggleStyle then sets the opposite, so bold text loses bold.
        styleButtonWasDown_ = target.first->Down();
        ToggleStyle(target.first, target.second);
        return;
    }
}

void TvxRichEditForm::FormKeyUp(TObject*, Word& key, TShiftState shift)
{
    // Ctrl+Z runs Undo1Click, which also refreshes the state. Every key release then refreshes the
    // lock-key panels.
    if (key == 'Z' && shift.Contains(ssCtrl)) Undo1Click(this);
    UpdateLockKeys();
}

void TvxRichEditForm::UpdateLockKeys()
{
    // Needs at least three panels. The low bit of GetKeyState is the lock's toggle state, so each
    // caption shows only while Caps Lock or Num Lock is on.
    if (StatusBar->Panels()->Count() < 3) return;
    const TvxDBRichEditIntl* texts = vxIntl()->RichEdit();
    StatusBar->Panels()->Items(1)->SetText(GetKeyState(VK_CAPITAL) & 1 ? texts->CAPLockCaption : "");
    StatusBar->Panels()->Items(2)->SetText(GetKeyState(VK_NUMLOCK) & 1 ? texts->NUMLockCaption : "");
}

void TvxRichEditForm::Dispatch(TMessage& message)
{
    // The message posted by FormShow runs Layout and goes no further.
    if (message.Msg == layoutMessage) {
        Layout();
        return;
    }
    TForm::Dispatch(message);
    // TrackPopupMenu in SpeedButton1Click names the form's window, so a colour chosen there comes
    // back as WM_COMMAND with no control handle and notification 0. The command ID then finds the
    // item in PopupMenu1, which is clicked.
    if (message.Msg == WM_COMMAND && message.LParam == 0 && HIWORD(message.WParam) == 0)
        if (TMenuItem* item = PopupMenu1->FindItem(LOWORD(message.WParam))) item->Click();
}

// ---- state

void TvxRichEditForm::UpdateState()
{
    // Reading the selection's attributes needs the surface's window, so nothing is refreshed
    // before that window exists.
    if (!RichEdit1->HandleAllocated()) return;
    TTextAttributes* attributes = RichEdit1->SelAttributes();
    const TFontStyles style = attributes->Style();
    BoldButton->SetDown(style.Contains(fsBold));
    UnderlineButton->SetDown(style.Contains(fsUnderline));
    ItalicButton->SetDown(style.Contains(fsItalic));
    const std::string face = attributes->Name();
    const Integer faceIndex = FontNameCombo->Items()->IndexOf(face);
    // A face that is not in the list is still shown, in red, and FontNameComboDropDown turns it
    // back to black. A listed face is selected in the normal colour.
    if (faceIndex < 0) {
        FontNameCombo->SetText(face);
        FontNameCombo->Font()->SetColor(clRed);
    } else {
        FontNameCombo->SetItemIndex(faceIndex);
        FontNameCombo->Font()->SetColor(clWindowText);
    }
    // The size box moves only when the size is one of its entries; otherwise it keeps its previous
    // text.
    const Integer sizeIndex = FontSizeCombo->Items()->IndexOf(IntToStr(attributes->Size()));
    if (sizeIndex >= 0) FontSizeCombo->SetItemIndex(sizeIndex);
    const bool bullet = RichEdit1->Paragraph()->Numbering() == nsBullet;
    BulletButton->SetDown(bullet);
    // The menu check is set only when it differs.
    if (BulletStyle1->Checked() != bullet) BulletStyle1->SetChecked(bullet);
    // Only the matching button is pushed down; any other alignment leaves all three as they were.
    switch (RichEdit1->Paragraph()->Alignment()) {
    case taLeftJustify:
        LeftButton->SetDown(true);
        break;
    case taCenter:
        CenterButton->SetDown(true);
        break;
    case taRightJustify:
        RightButton->SetDown(true);
        break;
    }
    // The commands and the ruler are refreshed after the bars.
    UpdateCommands();
    Ruler->FollowParagraph();
}

void TvxRichEditForm::UpdateCommands()
{
    const bool writable = !RichEdit1->ReadOnly();
    const bool selection = RichEdit1->SelLength() > 0;
    TStrings* lines = RichEdit1->Lines();
    // A single empty line counts as no text, so Select All, Find and Replace stay disabled.
    const bool hasText = lines->Count() > 1 || (lines->Count() == 1 && !lines->Strings(0).empty());
    auto enable = [](bool enabled, std::initializer_list<TComponent*> commands) {
        for (TComponent* command : commands) {
            // Menu items are touched only when their enabled state changes, while controls are set
            // every time.
            if (auto* item = dynamic_cast<TMenuItem*>(command)) {
                if (item->Enabled() != enabled) item->SetEnabled(enabled);
            } else {
                static_cast<TControl*>(command)->SetEnabled(enabled);
            }
        }
    };
    enable(writable && RichEdit1->CanPaste(), {Paste1, PasteButton});
    // EM_CANUNDO and EM_CANREDO report whether the surface has something to undo or redo.
    enable(RichEdit1->Perform(EM_CANUNDO) != 0, {Undo1, UndoButton});
    enable(RichEdit1->Perform(EM_CANREDO) != 0, {Redo1, RedoButton});
    enable(selection && writable, {Cut1, CutButton, Clear1});
    enable(selection, {Copy1, CopyButton});
    enable(hasText, {SelectAll1, Find1, FindButton});
    // Find Next is enabled only after an earlier search has stored its text.
    enable(!RichEdit1->FindState().LastFindText.empty(), {FindNext1});
    enable(hasText && writable, {Replace1});
}

void TvxRichEditForm::Layout()
{
    const bool redraw = RichEdit1->HandleAllocated();
    // Redrawing of the surface is switched off while the pieces move, if its window exists, and
    // switched back on with a full repaint at the end.
    if (redraw) SendMessageA(RichEdit1->Handle(), WM_SETREDRAW, FALSE, 0);
    try {
        if (RichEdit1->EditWidth() != rewPrinterSize) {
            // Outside printer-size mode the ruler spans the form less 8 pixels, and its rectangle
            // is worked out again. In printer-size mode it keeps the page width.
            Ruler->SetWidth(Width() - 8);
            Ruler->SetRulerRect(TRect{6, 4, Ruler->Width() - 6, Ruler->Height() - 4});
        }
        if (StatusBar->Panels()->Count() > 0) StatusBar->Panels()->Items(0)->SetWidth(Width() - Scaled(90));
        // Example: a format bar 28 high and a tool bar 30 high, both visible, give y = 30 + 32 =
        // 62. A visible 27-pixel ruler then puts its bevel at 62, itself at 64, and the surface at
        // 91.
        Integer y = (FormatBar->Visible() ? FormatBar->Height() + 2 : 0) + (Toolbar->Visible() ? Toolbar->Height() + 2 : 0);
        if (Ruler->Visible()) {
            RulerBevel->SetTop(y);
            Ruler->SetTop(y + 2);
            y += Ruler->Height() + 2;
        }
        const Integer statusHeight = StatusBar->Visible() ? StatusBar->Height() : 0;
        // The surface fills from y down to the status bar, when that bar is shown.
        RichEdit1->SetBounds(RichEdit1->Left(), y, Width() - 8, ClientHeight() - statusHeight - y);
        TvxTrackIcon* right = Ruler->RightMarker();
        // The right marker's left stops where its centre meets the rectangle's right end. A
        // rectangle ending at 300 and a marker 8 wide give a maximum of 296.
        right->SetMaxValue(Ruler->RulerRect().right - right->Width() / 2);
        Ruler->FollowParagraph();
        if (StatusBar->Visible())
            StatusBar->SetBounds(StatusBar->Left(), RichEdit1->Top() + RichEdit1->Height(), RichEdit1->Width(),
                                 StatusBar->Height());
    } catch (const std::exception&) {
        // A std::exception during the moves shows a message; the format rectangle and the redraw
        // below still run.
        ShowMessage("Error in resize");
    }
    RichEdit1->SetFormatRect();
    // In printer-size mode the width is changed by one pixel and back after the format rectangle
    // is set.
    if (RichEdit1->EditWidth() == rewPrinterSize) {
        RichEdit1->SetWidth(RichEdit1->Width() + 1);
        RichEdit1->SetWidth(RichEdit1->Width() - 1);
    }
    if (redraw) {
        SendMessageA(RichEdit1->Handle(), WM_SETREDRAW, TRUE, 0);
        RedrawWindow(RichEdit1->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
}

// ---- commands

void TvxRichEditForm::Load1Click(TObject*)
{
    // Nothing happens when the open dialog is cancelled; after loading, the focus goes back to the
    // surface.
    if (!OpenDialog1->Execute()) return;
    RichEdit1->Lines()->LoadFromFile(OpenDialog1->FileName);
    RichEdit1->SetFocus();
}

void TvxRichEditForm::SaveAs1Click(TObject*)
{
    if (!SaveDialog1->Execute()) return;
    const std::string fileName = SaveDialog1->FileName;
    // An existing file is overwritten only after Yes; No and Cancel both abandon the save.
    if (FileExists(fileName) &&
        MessageDlg(Format("OK to overwrite %s", {fileName}), mtConfirmation, {mbYes, mbNo, mbCancel}, 0) != mrYes)
        return;
    RichEdit1->Lines()->SaveToFile(fileName);
}

// Save and Exit sends the close through FormCloseQuery's store path. Exit's cancel result still
// asks there about unsaved edits.
void TvxRichEditForm::SaveExit1Click(TObject*) { SetModalResult(mrOk); }

void TvxRichEditForm::Exit1Click(TObject*) { SetModalResult(mrCancel); }

// Each copy is a print run of its own, so the device mode asks for one copy per run.
void TvxRichEditForm::Print1Click(TObject*)
{
    if (!PrintDialog1->Execute()) return;
    // A count below 1 prints once. Example: three copies run Print three times with the device set
    // to one copy. The device's own count is put back afterwards, also when printing raises.
    const Integer copies = std::max(1, PrintDialog1->Copies);
    TPrinter* printer = Printer();
    const Integer deviceCopies = printer->Copies();
    printer->SetCopies(1);
    try {
        for (Integer copy = 0; copy < copies; ++copy) RichEdit1->Print(Caller->PrintJobName());
    } catch (...) {
        printer->SetCopies(deviceCopies);
        throw;
    }
    printer->SetCopies(deviceCopies);
}

void TvxRichEditForm::PageSetup1Click(TObject*)
{
    // The dialog is freed when the method returns. After a confirmed setup, printer-size mode
    // refits the ruler to the page and passes the right marker to MarkerEndDrag as if it had just
    // been dragged. Otherwise the surface's format rectangle is renewed.
    std::unique_ptr<TvxPageSetupDialog> dialog(new TvxPageSetupDialog(this));
    dialog->SetRichEdit(RichEdit1);
    if (!dialog->Execute()) return;
    if (RichEdit1->EditWidth() == rewPrinterSize) {
        Ruler->SetPrinterWidth();
        Ruler->FollowParagraph();
        Ruler->MarkerEndDrag(Ruler->RightMarker());
    } else {
        RichEdit1->SetFormatRect();
    }
}

void TvxRichEditForm::NewButtonClick(TObject*)
{
    // Clearing needs confirmation. The cleared surface is marked modified, so closing the window
    // offers to store the empty text.
    if (MessageDlg(vxIntl()->UserMessages()->RichEditClearWarning, mtConfirmation, {mbOK, mbCancel}, 0) != mrOk)
        return;
    RichEdit1->Clear();
    RichEdit1->SetModified(true);
    UpdateState();
}

void TvxRichEditForm::Edit1Click(TObject*) { UpdateState(); }

void TvxRichEditForm::SendCommand(UINT message)
{
    // Each edit command reaches the surface as a message, and the bars then follow the surface's
    // new state.
    RichEdit1->Perform(message);
    UpdateState();
}

void TvxRichEditForm::Undo1Click(TObject*) { SendCommand(EM_UNDO); }

void TvxRichEditForm::Redo1Click(TObject*) { SendCommand(EM_REDO); }

void TvxRichEditForm::Cut1Click(TObject*) { SendCommand(WM_CUT); }

void TvxRichEditForm::Copy1Click(TObject*) { SendCommand(WM_COPY); }

void TvxRichEditForm::Paste1Click(TObject*) { SendCommand(WM_PASTE); }

void TvxRichEditForm::Clear1Click(TObject*) { SendCommand(WM_CLEAR); }

void TvxRichEditForm::SelectAll1Click(TObject*)
{
    RichEdit1->SelectAll();
    UpdateState();
}

void TvxRichEditForm::Find1Click(TObject*) { RichEdit1->ShowFindDialog(); }

void TvxRichEditForm::FindNext1Click(TObject*) { RichEdit1->FindNext(); }

void TvxRichEditForm::Replace1Click(TObject*) { RichEdit1->ShowReplaceDialog(); }

void TvxRichEditForm::Font1Click(TObject*)
{
    RichEdit1->ShowFontDialog();
    UpdateState();
}

void TvxRichEditForm::BulletStyle1Click(TObject*)
{
    // The menu has no mouse-down to record the bullet state, so it is read from the paragraph. The
    // shared click handler then applies the opposite.
    styleButtonWasDown_ = RichEdit1->Paragraph()->Numbering() == nsBullet;
    BulletButtonClick(BulletButton);
}

// The bars and the ruler follow the dialog's alignment and indents.
void TvxRichEditForm::Paragraph1Click(TObject*)
{
    // The bars and ruler are refreshed only when the dialog returns true.
    if (RichEdit1->ShowParagraphDialog()) UpdateState();
}

void TvxRichEditForm::Tabs1Click(TObject*) { RichEdit1->ShowTabDialog(); }

void TvxRichEditForm::InsertObject1Click(TObject*) { RichEdit1->InsertObjectDialog(); }

void TvxRichEditForm::ToggleBar(TMenuItem* item, TControl* bar, TControl* bevel)
{
    // The bar's new visibility is the opposite of its current one. The bevel, if there is one, and
    // the menu check follow it, and Layout then restacks everything.
    const bool shown = !bar->Visible();
    // Shown again, a bar goes back above the surface: the tool bar stays above the format bar.
    if (shown && bar == Toolbar) {
        ToolBarBevel->SetTop(0);
        Toolbar->SetTop(ToolBarBevel->Height());
    } else if (shown && bar == FormatBar && Toolbar->Visible()) {
        FormatBarBevel->SetTop(Toolbar->Top() + Toolbar->Height());
        FormatBar->SetTop(FormatBarBevel->Top() + FormatBarBevel->Height());
    }
    if (bevel) bevel->SetVisible(shown);
    bar->SetVisible(shown);
    item->SetChecked(shown);
    Layout();
}

void TvxRichEditForm::Toolbar1Click(TObject*) { ToggleBar(Toolbar1, Toolbar, ToolBarBevel); }

void TvxRichEditForm::FormatBar1Click(TObject*) { ToggleBar(FormatBar1, FormatBar, FormatBarBevel); }

void TvxRichEditForm::StatusBar1Click(TObject*) { ToggleBar(StatusBar1, StatusBar, nullptr); }

void TvxRichEditForm::Ruler1Click(TObject*) { ToggleBar(Ruler1, Ruler, RulerBevel); }

void TvxRichEditForm::BoldButtonMouseDown(TObject* sender, TMouseButton, TShiftState, Integer, Integer)
{
    // Records whether the pressed button was down before its click toggles it; ToggleStyle then
    // sets the opposite.
    styleButtonWasDown_ = static_cast<TSpeedButton*>(sender)->Down();
}

void TvxRichEditForm::ToggleStyle(TSpeedButton*, TFontStyle style)
{
    // The button passed in is not used; the style comes from the flag recorded before the click.
    RichEdit1->SetSelStyle(style, !styleButtonWasDown_);
    UpdateState();
}

void TvxRichEditForm::BoldButtonClick(TObject*) { ToggleStyle(BoldButton, fsBold); }

void TvxRichEditForm::ItalicButtonClick(TObject*) { ToggleStyle(ItalicButton, fsItalic); }

void TvxRichEditForm::UnderlineButtonClick(TObject*) { ToggleStyle(UnderlineButton, fsUnderline); }

void TvxRichEditForm::SetAlignment(TAlignment alignment)
{
    // The alignment is set on the paragraph, and UpdateState then pushes the matching button down.
    RichEdit1->Paragraph()->SetAlignment(alignment);
    UpdateState();
}

void TvxRichEditForm::LeftButtonClick(TObject*) { SetAlignment(taLeftJustify); }

void TvxRichEditForm::CenterButtonClick(TObject*) { SetAlignment(taCenter); }

void TvxRichEditForm::RightButtonClick(TObject*) { SetAlignment(taRightJustify); }

void TvxRichEditForm::BulletButtonClick(TObject*)
{
    // Bullets are turned on when the recorded flag says they were off, and off when it says they
    // were on.
    RichEdit1->SetBullets(!styleButtonWasDown_);
    UpdateState();
}

void TvxRichEditForm::SpeedButton1Click(TObject*)
{
    // The popup opens at the button's lower-left corner, one pixel to the left. Its owner is the
    // form's window, so the choice arrives through Dispatch.
    const TPoint at = SpeedButton1->ClientToScreen(Point(-1, SpeedButton1->Height()));
    TrackPopupMenu(PopupMenu1->Handle(), TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, Handle(), nullptr);
}

void TvxRichEditForm::SetSelectionColor(TColor color)
{
    // ColorToRGB turns a system colour such as clWindowText into its current RGB value before it
    // reaches the selection.
    RichEdit1->SelAttributes()->SetColor(ColorToRGB(color));
    UpdateState();
}

// Clears the red shown for an unlisted face while the list is open.
void TvxRichEditForm::FontNameComboDropDown(TObject*) { FontNameCombo->Font()->SetColor(clBlack); }

void TvxRichEditForm::FontNameComboCloseUp(TvxDBComboBox*, bool select)
{
    // Only a confirmed choice with text applies. The face goes to the selection, and the focus
    // goes back to the surface.
    if (!select || FontNameCombo->Text().empty()) return;
    RichEdit1->SetSelFontName(FontNameCombo->Text());
    RichEdit1->SetFocus();
    UpdateState();
}

// A size that is no whole number of points from 1 to 1638 is refused with a beep.
void TvxRichEditForm::FontSizeComboCloseUp(TvxDBComboBox*, bool select)
{
    const std::string text = FontSizeCombo->Text();
    // Nothing happens when the list closes without a choice or with empty text, and a refused size
    // leaves the selection as it was.
    if (!select || text.empty()) return;
    const Integer points = vxFontSizePoints(text);
    if (points == 0) {
        MessageBeep(0);
        return;
    }
    RichEdit1->SelAttributes()->SetSize(points);
    RichEdit1->SetFocus();
    UpdateState();
}

void TvxRichEditForm::RichEdit1SelectionChange(TObject*)
{
    // The state is refreshed only while the surface's Visible is set.
    if (RichEdit1->Visible()) UpdateState();
}
