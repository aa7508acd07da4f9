// The lookup and search dialogs: the components and their checks, showing the form over a dataset, the index
// chooser, and the form with its incremental search.
#include "vxcontrols/dialogs/vxidlg.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "classes/TypInfo.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "db/IndexDefs.h"
#include "engine/components/BseDatabase.h"
#include "engine/tables/DBTables.h"
#include "rtl/StringRoutines.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/HeaderControl.h"
#include "vcl/StdCtrls.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxtable.h"
#include "vxdata/vxDataSource.h"

namespace {

// The comma expression makes the registration of the three classes run while this constant is
// initialised at startup; the true value itself is never read.
const bool registered = (RegisterClasses<TvxLookupDialog, TvxSearchDialog, TvxLookupDlg>(), true);

void Refuse(const std::string& text) { MessageDlg(text, mtWarning, {mbOK}, 0); }

// Decides whether a dataset has indexes to sort and search by: a TTable or TvxClientDataSet by
// class name, or any dataset that publishes an IndexDefs property. DoShow drops opShowSearchBy and
// ApplySortIndex skips reordering when this is false.
bool IsTableOrClient(TDataSet* dataSet)
{
    return vxIsClassNamed(dataSet->ClassType(), "TTable") ||
           vxIsClassNamed(dataSet->ClassType(), "TvxClientDataSet") || IsPublishedProp(dataSet, "IndexDefs");
}

// Splits a ';' list and drops empty pieces: "A;;B;" yields A, then B, and an empty string yields
// no names. The loop stops once start passes the end, after the last find has returned npos.
std::vector<std::string> SplitFields(const std::string& fields)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= fields.size()) {
        const size_t end = std::min(fields.find(';', start), fields.size());
        if (end > start) names.push_back(fields.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The index of the name; a key chosen by number ("1") is the index whose name begins with it (" 1 - Client Code").
TIndexDef* IndexNamed(const TIndexDefs* defs, const std::string& name)
{
    // An exact name match wins. Otherwise the name must parse as an integer and is compared with
    // the trimmed text before " - " in each index name. A name that matches nothing and is not a
    // number gives nullptr.
    if (const Integer found = defs->IndexOf(name); found >= 0) return defs->Items(found);
    Integer number = 0;
    if (!TryStrToInt(name, number)) return nullptr;
    for (Integer i = 0; i < defs->Count(); ++i) {
        const std::string& indexName = defs->Items(i)->Name;
        const size_t dash = indexName.find(" - ");
        Integer indexNumber = 0;
        if (dash != std::string::npos && TryStrToInt(Trim(indexName.substr(0, dash)), indexNumber) &&
            indexNumber == number)
            return defs->Items(i);
    }
    return nullptr;
}

// Range syncing needs SyncSQLByRange and a database that reports itself SQL-based; Execute uses it
// both before and after showing the form.
bool IsSqlSynchronised(TvxTable* table)
{
    return table->SyncSQLByRange && table->Database() && table->Database()->IsSQLBased();
}

}  // namespace

// Execute of the dialogs reaches this unit by its symbol, so every executable that links the library carries it.
extern "C" {
extern bool vxLookupDlgLinked;
bool vxLookupDlgLinked = true;
}

// ---- the components ----

TvxCustomLookupDialog::TvxCustomLookupDialog(TComponent* owner)
    : TvxCustomDialog(owner), selected_(std::make_unique<TStringList>())
{
}

TvxCustomLookupDialog::~TvxCustomLookupDialog() = default;

template <typename D>
void TvxCustomLookupDialog::PublishGrid(TPublisher<D>& p)
{
    p.Property("Selected", &D::Selected, &D::SetSelected);
    p.Property("GridTitleAlignment", &D::GridTitleAlignment).Default(taLeftJustify);
    p.Property("GridColor", &D::GridColor).Default(clWhite);
    p.Property("Options", &D::Options).Default(TvxDBLookupDlgOptions{opShowOKCancel, opShowSearchBy});
    p.Property("GridOptions", &D::GridOptions);
}

template <typename D>
void TvxCustomLookupDialog::PublishForm(TPublisher<D>& p)
{
    p.Property("Caption", &D::Caption);
    p.Property("MaxWidth", &D::MaxWidth).Default(0);
    p.Property("MaxHeight", &D::MaxHeight).Default(209);
    p.Property("CharCase", &D::CharCase).Default(ecNormal);
}

template <typename D>
void TvxCustomLookupDialog::PublishButtonsAndEvents(TPublisher<D>& p)
{
    p.Property("UseTFields", &D::UseTFields).Default(true);
    p.Property("UserButton1Caption", &D::UserButton1Caption);
    p.Property("UserButton2Caption", &D::UserButton2Caption);
    p.Property("OnUserButton1Click", &D::OnUserButton1Click);
    p.Property("OnUserButton2Click", &D::OnUserButton2Click);
    p.Property("OnInitDialog", &D::OnInitDialog);
    p.Property("OnCloseDialog", &D::OnCloseDialog);
    p.Property("OnSortChange", &D::OnSortChange);
}

// FreeNotification makes the dataset call Notification on this dialog when it is destroyed, so the
// stored pointer can be cleared; SetSearchTable does the same.
void TvxCustomLookupDialog::SetBrowseTable(TDataSet* value)
{
    browseTable_ = value;
    if (value) value->FreeNotification(this);
}

void TvxCustomLookupDialog::SetSearchTable(TvxTable* value)
{
    searchTable_ = value;
    if (value) value->FreeNotification(this);
}

// On opRemove, either stored table that is going away is set to null. This lets Execute treat it
// as unset instead of reaching a freed object.
void TvxCustomLookupDialog::Notification(TComponent* component, TOperation operation)
{
    TvxCustomDialog::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == browseTable_) browseTable_ = nullptr;
    if (component == searchTable_) searchTable_ = nullptr;
}

// The base version only throws, so each dialog kind that is asked for its primary dataset must
// override it, as TvxSearchDialog does below.
TDataSet* TvxCustomLookupDialog::GetPrimaryDataSet()
{
    throw EInvalidOperation("Derived classes of \"TvxCustomLookupDialog\" must implement function "
                            "\"GetPrimaryDataSet\"");
}

// Returns an empty string when the tables can be shown, otherwise the warning text Execute
// displays. The shadow and the search table must be different objects. When both are set they must
// name the same database and table, compared case-insensitively, so "Data"/"clients.db" matches
// "DATA"/"CLIENTS.DB".
std::string TvxCustomLookupDialog::CheckSearchTables(TDataSet* shown) const
{
    if (searchTable_ && searchTable_ == browseTable_)
        return "Your SearchTable and ShadowSearchTable must reference two distinct TvxTable objects, but each must "
               "reference the same physical table.";
    // A shown dataset that is not a TvxTable casts to null and is refused below, the same as when
    // no table is set.
    auto* table = dynamic_cast<TvxTable*>(shown);
    if (searchTable_ && table && table != searchTable_ &&
        (UpperCase(table->DatabaseName()) != UpperCase(searchTable_->DatabaseName()) ||
         UpperCase(table->TableName()) != UpperCase(searchTable_->TableName())))
        return "Your SearchTable and ShadowSearchTable must reference two distinct TvxTable objects, and each must "
               "reference the same physical table.";
    // Neither table given: nothing to search.
    if (!table) return "Search Table is not active.";
    if (!table->Database()) return "Unable to open search or lookup table.";
    if (!table->Active() || (searchTable_ && !searchTable_->Active())) return "Search Table is not active.";
    return {};
}

// Shows the shadow (browse) table when one is set, else the search table itself. With a shadow,
// the shadow is first given the search table's range or has its narrowed range cancelled, and is
// moved to the search table's record. After OK, the range and record are copied back.
bool TvxCustomLookupDialog::Execute()
{
    TDataSet* shown = browseTable_ ? browseTable_ : searchTable_;
    const std::string refusal = CheckSearchTables(shown);
    if (!refusal.empty()) {
        Refuse(refusal);
        return false;
    }
    // CheckSearchTables has already refused any shown dataset that is not a TvxTable, so this cast
    // holds.
    auto* table = static_cast<TvxTable*>(shown);
    const bool isShadow = table != searchTable_;
    if (searchTable_) {
        if (IsSqlSynchronised(table))
            table->SetRangeFromTable(searchTable_);
        else if (table->NarrowSearch)
            table->CancelRange();
        if (isShadow) {
            // A failure to position the shadow on the search table's record is swallowed, so the
            // dialog still opens at wherever the shadow stands.
            try {
                table->GotoCurrent(searchTable_);
            } catch (const Exception&) {
            }
        }
    }
    // The stored column list is passed only for a shadow table; with a null list vxShowLookupDlg
    // builds columns from the visible fields. Cancel returns here before anything is copied back
    // to the search table.
    if (!vxShowLookupDlg(Screen->ActiveForm(), isShadow ? selected_.get() : nullptr, table, *this)) return false;
    if (searchTable_) {
        if (IsSqlSynchronised(searchTable_)) searchTable_->SetRangeFromTable(table);
        // An empty shadow has Bof and Eof both true, so there is no record to move the search
        // table to.
        if (isShadow && !(table->Bof() && table->Eof())) searchTable_->GotoCurrent(table);
    }
    return true;
}

TvxLookupDialog::TvxLookupDialog(TComponent* owner) : TvxCustomLookupDialog(owner) { Caption = "Lookup"; }

void TvxLookupDialog::Publish(TPublisher<TvxLookupDialog>& p)
{
    using D = TvxLookupDialog;
    PublishGrid(p);
    p.Property("LookupTable", &D::LookupTable, &D::SetLookupTable);
    PublishForm(p);
    p.Property("PictureMaskFromField", &D::PictureMaskFromField).Default(false);
    PublishButtonsAndEvents(p);
}

// Refuses with a warning when no lookup table is set or it is closed, then shows the form over it
// with the stored column list.
bool TvxLookupDialog::Execute()
{
    if (!LookupTable()) {
        Refuse("You must define a lookupTable.");
        return false;
    }
    if (!LookupTable()->Active()) {
        Refuse("Search Table is not active.");
        return false;
    }
    return vxShowLookupDlg(Screen->ActiveForm(), Selected(), LookupTable(), *this);
}

TvxSearchDialog::TvxSearchDialog(TComponent* owner) : TvxCustomLookupDialog(owner) { Caption = "Search"; }

void TvxSearchDialog::Publish(TPublisher<TvxSearchDialog>& p)
{
    using D = TvxSearchDialog;
    PublishGrid(p);
    p.Property("SearchTable", &D::SearchTable, &D::SetSearchTable);
    p.Property("ShadowSearchTable", &D::ShadowSearchTable, &D::SetShadowSearchTable);
    p.Property("PictureMaskFromField", &D::PictureMaskFromField).Default(false);
    PublishForm(p);
    PublishButtonsAndEvents(p);
}

TDataSet* TvxSearchDialog::GetPrimaryDataSet() { return SearchTable(); }

// The shadow table is kept in the base class's browse-table slot, so it gets the same free
// notification, and a non-TvxTable there reads back as null.
TvxTable* TvxSearchDialog::ShadowSearchTable() const { return dynamic_cast<TvxTable*>(BrowseTable()); }

void TvxSearchDialog::SetShadowSearchTable(TvxTable* value) { SetBrowseTable(value); }

// ---- showing the form ----

void vxDefaultSelected(TStrings* list, TDataSet* dataSet)
{
    // The list is cleared first, so an inactive dataset leaves it empty after the message.
    list->Clear();
    if (!dataSet->Active()) {
        MessageDlg("DataSet for this component must be active.", mtInformation, {mbOK}, 0);
        return;
    }
    for (Integer i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields()->Fields(i);
        if (!field->Visible()) continue;
        // One tab-separated line per visible field: name, display width, label and "F". A field
        // CustNo of width 10 labelled Customer gives "CustNo\t10\tCustomer\tF".
        list->Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" + field->DisplayLabel() +
                  "\tF");
    }
}

// Builds a fresh form for each call and copies every setting from the dialog component onto it.
// The result is true only when the form closes with mrOk.
bool vxShowLookupDlg(TCustomForm* activeForm, TStrings* selected, TDataSet* dataSet,
                     const TvxCustomLookupDialog& settings)
{
    auto* form = CreateObject<TvxLookupDlg>(Application);
    // The guard frees the form on every way out, including exceptions. It first detaches
    // DataSource1 from the dataset, which stays alive after the form is gone.
    struct TFormFree {
        TvxLookupDlg* Form;
        ~TFormFree()
        {
            Form->DataSource1->SetDataSet(nullptr);
            Form->Free();
        }
    } formFree{form};
    form->SetCaption(settings.Caption);
    // A stay-on-top active form would otherwise cover this dialog, so the dialog takes the same
    // style.
    if (activeForm && activeForm->FormStyle() == fsStayOnTop) form->SetFormStyle(fsStayOnTop);
    TvxDBGrid* grid = form->vxDBGrid1;
    // A non-empty column list is given to the grid, and with UseTFields it is also applied to the
    // dataset's own fields. Otherwise the columns come from the dataset's visible fields.
    if (selected && selected->Count() > 0) {
        grid->SetSelected(selected);
        if (settings.UseTFields) vxApplySelected(dataSet, selected);
    } else {
        TStringList defaults;
        vxDefaultSelected(&defaults, dataSet);
        grid->SetSelected(&defaults);
    }
    grid->SetUseTFields(settings.UseTFields);
    grid->SetOptions(settings.GridOptions);
    if (settings.GridOptions.Contains(dgMultiSelect))
        grid->SetMultiSelectOptions(TvxMultiSelectOptions{msoAutoUnselect, msoShiftSelect});
    grid->SetColor(settings.GridColor);
    grid->SetTitleAlignment(settings.GridTitleAlignment);
    // opFixFirstColumn keeps one column fixed while scrolling sideways; otherwise there is none.
    grid->SetFixedCols(settings.Options.Contains(opFixFirstColumn) ? 1 : 0);
    form->DataSet = dataSet;
    form->Options = settings.Options;
    form->MaxWidth = settings.MaxWidth;
    form->MaxHeight = settings.MaxHeight;
    form->PictureMaskFromField = settings.PictureMaskFromField;
    form->OnUserButton1Click = settings.OnUserButton1Click;
    form->OnUserButton2Click = settings.OnUserButton2Click;
    form->OnInitDialog = settings.OnInitDialog;
    form->OnCloseDialog = settings.OnCloseDialog;
    form->OnSortChange = settings.OnSortChange;
    form->UserButton1->SetCaption(settings.UserButton1Caption);
    form->UserButton2->SetCaption(settings.UserButton2Caption);
    form->InitialText.clear();
    form->vxIncrementalSearch1->SetCharCase(settings.CharCase);
    return form->ShowModal() == mrOk;
}

// ---- the index chooser ----

void TvxTempKeyCombo::Change()
{
    // After the combo's own change handling, the form re-sorts and re-sizes through
    // vxKeyCombo1Change.
    TvxKeyCombo::Change();
    form_->vxKeyCombo1Change(this);
}

void TvxTempKeyCombo::KeyDown(Word& key, TShiftState shift)
{
    // Only a plain Down key on a closed list opens it. Every other key, and Alt+Down, returns here
    // without further handling in this override.
    if (key != VK_DOWN || shift.Contains(ssAlt) || DroppedDown()) return;
    SetFocus();
    SetDroppedDown(true);
}

// ---- the form ----

TvxLookupDlg::TvxLookupDlg(TComponent* owner) : TForm(owner) {}

// The OK and Cancel buttons and the index combo are created in code, not loaded with the form. OK
// is the default button, and tab orders 4 and 5 put the buttons after the search controls. The
// combo stays hidden until LayoutControls shows it.
void TvxLookupDlg::AfterConstruction()
{
    TForm::AfterConstruction();
    OKButton = vxCreateDialogButton(this, vxbkOK);
    OKButton->SetTabOrder(4);
    OKButton->SetDefault(true);
    OKButton->SetTop(600);
    OKButton->SetVisible(true);
    CancelButton = vxCreateDialogButton(this, vxbkCancel);
    CancelButton->SetTabOrder(5);
    CancelButton->SetTop(600);
    CancelButton->SetVisible(true);
    KeyCombo = new TvxTempKeyCombo(this, this);
    KeyCombo->SetVisible(false);
    KeyCombo->SetParent(this);
    KeyCombo->SetDataSource(DataSource1);
}

// Converts a design size at 96 pixels per inch to the form's density: 13 at 192 gives 26.
Integer TvxLookupDlg::Scaled(Integer value) const { return MulDiv(value, PixelsPerInch(), 96); }

// A zero maximum means no limit and becomes the screen size less the margins. Otherwise the value
// is capped: on a 1024×768 screen a MaxHeight of 209 stays 209 and a MaxWidth of 0 becomes 984.
void TvxLookupDlg::LimitMaxSizes()
{
    const Integer widest = Screen->Width() - 40;
    const Integer highest = Screen->Height() - 200;
    MaxWidth = MaxWidth == 0 ? widest : std::min(MaxWidth, widest);
    MaxHeight = MaxHeight == 0 ? highest : std::min(MaxHeight, highest);
}

void TvxLookupDlg::DoShow()
{
    // Without indexes there is nothing to choose, so the search-by chooser is turned off for this
    // showing.
    if (DataSet && !IsTableOrClient(DataSet)) Options -= TvxDBLookupDlgOptions{opShowSearchBy};
    TRect work;
    vxGetWorkArea(work);
    LimitMaxSizes();
    // Centres the expected window, meaning the maximum size plus the same margins, in the work
    // area. With a work area 768 high and MaxHeight 209, the top is (768 − 409) / 2 = 179. It
    // never goes below 0.
    auto centredTop = [&] { return std::max<Integer>(0, (work.top + work.bottom - (MaxHeight + 200)) / 2); };
    auto centredLeft = [&] { return Integer((work.left + work.right - (MaxWidth + 40)) / 2); };
    SetTop(centredTop());
    SetLeft(centredLeft());
    DefaultLeft = -1;
    // OnInitDialog runs only before the first activation. If it changed a maximum size but left
    // that coordinate alone, the form is re-centred. A left edge it moved is kept in DefaultLeft,
    // which LayoutControls uses in place of centring (−1 means centre).
    if (OnInitDialog && !Activated) {
        const Integer computedLeft = Left();
        const Integer computedTop = Top();
        const Integer oldMaxWidth = MaxWidth;
        const Integer oldMaxHeight = MaxHeight;
        OnInitDialog(this);
        if (MaxWidth != oldMaxWidth && Left() == computedLeft) SetLeft(centredLeft());
        if (MaxHeight != oldMaxHeight && Top() == computedTop) SetTop(centredTop());
        DefaultLeft = Left() == computedLeft ? -1 : Left();
    }
    // The grid must be bound before sorting and layout, which read its fields and column widths.
    // Texts are set before layout because MinimumWidth and the short-label check read label sizes.
    DataSource1->SetDataSet(DataSet);
    ApplyIntlTexts();
    ApplySortIndex();
    vxIncrementalSearch1->SetPictureMaskFromField(PictureMaskFromField);
    LayoutControls(false);
    if (Options.Contains(opShowSearchBy)) KeyCombo->BuildList(vxDBGrid1);
    TForm::DoShow();
}

void TvxLookupDlg::Activate()
{
    // Only the first activation focuses the search box and shows the status. Setting Activated
    // also lets DataSource1DataChange update the status from then on.
    if (!Activated) {
        if (vxIncrementalSearch1->Visible()) vxIncrementalSearch1->SetFocus();
        UpdateStatus();
        Activated = true;
        // Text already in the box is either searched at once when match text is shown, or has the
        // caret placed after it.
        if (!vxIncrementalSearch1->Text().empty()) {
            if (vxIncrementalSearch1->ShowMatchText())
                vxIncrementalSearch1->RunPendingSearch(true);
            else
                vxIncrementalSearch1->SetSelStart(Integer(vxIncrementalSearch1->Text().size()));
        }
    }
    TForm::Activate();
}

void TvxLookupDlg::ApplyIntlTexts()
{
    const TvxIntl* intl = vxIntl();
    const TvxSearchDialogIntl* texts = intl->SearchDialog();
    Font()->SetStyle(intl->DialogFontStyle());
    SearchCharacterLabel->SetCaption(texts->SearchCharLabel);
    SortByLabel->SetCaption(texts->SearchByLabel);
    vxIncrementalSearch1->SetHint(texts->SearchCharHint);
    KeyCombo->SetHint(texts->SearchByHint);
}

Integer TvxLookupDlg::MinimumWidth() const
{
    // Starts from the right edge of the Sort By label. With OK/Cancel that start is replaced by
    // the buttons' sum: two 75-wide buttons give 168, and a 75-wide user button makes it 273.
    // Otherwise user buttons can only raise it.
    Integer minimum = SortByLabel->Left() + SortByLabel->Width() + 3;
    const bool hasButton1 = !UserButton1->Caption().empty();
    const bool hasButton2 = !UserButton2->Caption().empty();
    if (Options.Contains(opShowOKCancel)) {
        minimum = OKButton->Width() + CancelButton->Width() + 18;
        if (hasButton1) minimum += UserButton1->Width() + 30;
        if (hasButton2) minimum += UserButton2->Width() + 30;
    } else if (hasButton1 && hasButton2) {
        minimum = std::max(minimum, UserButton1->Width() + UserButton2->Width() + 35);
    } else if (hasButton1 || hasButton2) {
        minimum = std::max(minimum, UserButton1->Width() + 35);
    }
    // The status header's width is a floor whenever the status bar option is on, even if
    // ShowsStatus later hides it.
    if (Options.Contains(opShowStatusBar)) minimum = std::max(minimum, StatusHeader->Width());
    return minimum;
}

bool TvxLookupDlg::ShowsStatus() const
{
    auto* table = dynamic_cast<TvxTable*>(DataSet);
    // The record status is shown only for an active Paradox TvxTable with opShowStatusBar set.
    return Options.Contains(opShowStatusBar) && table && table->Active() && table->IsParadoxTable();
}

// Sizes the grid to its columns within the minimum and maximum widths, then stacks the search row,
// grid, status bar, search-by row, user buttons and OK/Cancel from top to bottom. The form's
// height follows the lowest control. With widthsOnly it only widens the last column.
void TvxLookupDlg::LayoutControls(bool widthsOnly)
{
    const Integer captionAllowance =
        2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 9;
    const Integer minimum = MinimumWidth();
    TvxDBGrid* grid = vxDBGrid1;
    // Total column width plus a thumb's width and 4. Columns of 100 and 80 with 1-pixel lines and
    // a 16-pixel thumb give 202. Against a minimum of 273, the last column grows by 71.
    Integer width = GetSystemMetrics(SM_CXHTHUMB) + 4;
    for (Integer col = 0; col < grid->ColCount(); ++col) width += grid->ColWidths(col) + grid->GridLineWidth();
    if (width < minimum) {
        const Integer last = grid->ColCount() - 1;
        if (last >= 0) grid->SetColWidths(last, grid->ColWidths(last) + minimum - width);
        width = minimum;
    }
    if (widthsOnly) return;

    LimitMaxSizes();
    grid->SetHeight(MaxHeight);
    // The grid is never narrower than the minimum or wider than MaxWidth unless the minimum
    // exceeds it. When every column fits, only the vertical scroll bar is kept.
    const Integer gridWidth = std::max(std::min(width, MaxWidth), minimum);
    if (gridWidth >= width) grid->SetScrollBars(ssVertical);
    const Integer oldGridWidth = grid->Width();
    grid->SetWidth(gridWidth);
    grid->FitHeightToRows();
    // The form keeps the same border around the grid as before, so it changes width by the grid's
    // change.
    SetWidth(gridWidth + (Width() - oldGridWidth));
    SetLeft(DefaultLeft >= 0 ? DefaultLeft : (Screen->Width() - Width()) / 2);

    SearchCharacterLabel->SetTop(8);
    vxIncrementalSearch1->SetTop(Scaled(13) + SearchCharacterLabel->Top() + 3);
    grid->SetTop(vxIncrementalSearch1->Top() + vxIncrementalSearch1->Height() + 8);
    Integer bottom = grid->Top() + grid->Height();

    const bool hasButton1 = !UserButton1->Caption().empty();
    const bool hasButton2 = !UserButton2->Caption().empty();
    const bool showsButtons = Options.Contains(opShowOKCancel) || hasButton1 || hasButton2;
    if (ShowsStatus()) {
        // With buttons below, the status header overlaps the grid's last pixel; without them, it
        // sits 10 below the grid.
        StatusHeader->SetBounds(grid->Left(), showsButtons ? bottom - 1 : bottom + 10, grid->Width(),
                                StatusHeader->Height());
        StatusHeader->SetVisible(true);
        bottom = StatusHeader->Top() + StatusHeader->Height();
    }

    if (!Options.Contains(opShowSearchBy)) {
        vxIncrementalSearch1->SetWidth(gridWidth);
    } else if (Options.Contains(opGroupControls)) {
        const Integer half = (gridWidth - 20) / 2;
        vxIncrementalSearch1->SetWidth(half);
        KeyCombo->SetBounds(vxIncrementalSearch1->Left() + half + 20, vxIncrementalSearch1->Top(), half,
                            KeyCombo->Height());
        SortByLabel->SetLeft(SearchCharacterLabel->Left() + half + 20);
        SortByLabel->SetTop(SearchCharacterLabel->Top());
        KeyCombo->SetTabOrder(1);
        SortByLabel->SetVisible(true);
        KeyCombo->SetVisible(true);
    } else {
        vxIncrementalSearch1->SetWidth(gridWidth);
        // Ungrouped, the Sort By label and a full-width combo go under the grid, and they become
        // the new bottom.
        SortByLabel->SetBounds(SearchCharacterLabel->Left(), bottom + 8, SortByLabel->Width(), SortByLabel->Height());
        KeyCombo->SetBounds(grid->Left(), SortByLabel->Top() + SortByLabel->Height() + 3, gridWidth,
                            KeyCombo->Height());
        SortByLabel->SetVisible(true);
        KeyCombo->SetVisible(true);
        bottom = KeyCombo->Top() + KeyCombo->Height();
    }

    if (hasButton1 || hasButton2) {
        UserButtonPanel->SetTop(bottom + 5);
        TButton* last = nullptr;
        for (TButton* button : {UserButton1, UserButton2}) {
            if (button->Caption().empty()) continue;
            // The first button sits at 10, and the second sits 15 right of the first shown one, or
            // at 15 alone. At least one caption is non-empty here, so last is set after the loop.
            button->SetLeft(button == UserButton1 ? 10 : (last ? last->Left() + last->Width() + 15 : 15));
            button->SetVisible(true);
            last = button;
        }
        UserButtonPanel->SetWidth(Options.Contains(opShowOKCancel) ? last->Left() + last->Width() + 10 : gridWidth);
        UserButtonPanel->SetVisible(true);
    }

    if (Options.Contains(opShowOKCancel)) {
        // OK and Cancel are right-aligned near the form's edge; they move 5 right when the grid is
        // held at its minimum width.
        const Integer shift = gridWidth == minimum ? 5 : 0;
        for (TButton* button : {OKButton, CancelButton}) {
            button->SetTabStop(true);
            button->SetTop(bottom + 13);
        }
        OKButton->SetLeft(Width() - 2 * OKButton->Width() - 36 + shift);
        CancelButton->SetLeft(Width() - OKButton->Width() - 23 + shift);
        SetHeight(OKButton->Top() + OKButton->Height() + captionAllowance);
    } else if (hasButton1 || hasButton2) {
        SetHeight(UserButtonPanel->Top() + UserButtonPanel->Height() + captionAllowance);
    } else {
        SetHeight(bottom + captionAllowance);
    }

    // A grouped search box narrower than its label gets the short label text.
    if (Options.Contains(opShowSearchBy) && Options.Contains(opGroupControls) &&
        vxIncrementalSearch1->Width() < SearchCharacterLabel->Width())
        SearchCharacterLabel->SetCaption(vxIntl()->SearchDialog()->SearchCharShortLabel);
}

void TvxLookupDlg::SetSearchFieldFromGrid()
{
    // The first grid column's field becomes the search field only when the grid does not use
    // TFields and the dataset is not a TTable with index fields. It runs again after a column is
    // dragged.
    auto* table = dynamic_cast<TTable*>(DataSet);
    const bool tableWithIndex = table && !IndexFields().empty();
    if (vxDBGrid1->UseTFields() || tableWithIndex) return;
    if (TField* field = vxDBGrid1->GetFields(0)) vxIncrementalSearch1->SetSearchField(field->FieldName());
}

// Lists the key fields of the current index. For a TTable these are IndexFieldNames, or the fields
// of the index found by IndexNamed. For TvxClientDataSet it is the field whose label is the
// combo's text. For others the published IndexDefs and IndexName are read, keeping only fields the
// dataset has. No index gives an empty list.
std::vector<std::string> TvxLookupDlg::IndexFields() const
{
    std::vector<std::string> fields;
    if (auto* table = dynamic_cast<TTable*>(DataSet)) {
        std::string names = table->IndexFieldNames();
        if (names.empty())
            if (TIndexDef* index = IndexNamed(table->IndexDefs(), table->IndexName())) names = index->Fields;
        return SplitFields(names);
    }
    if (vxIsClassNamed(DataSet->ClassType(), "TvxClientDataSet")) {
        const std::string name = vxFieldNameFromLabel(DataSet, KeyCombo->Text());
        if (!name.empty()) fields.push_back(name);
        return fields;
    }
    auto* defs = dynamic_cast<TIndexDefs*>(GetObjectProp(DataSet, "IndexDefs"));
    TIndexDef* index = defs ? IndexNamed(defs, GetStrProp(DataSet, "IndexName")) : nullptr;
    if (!index) return fields;
    for (const std::string& name : SplitFields(index->Fields))
        if (DataSet->FindField(name)) fields.push_back(name);
    return fields;
}

void TvxLookupDlg::ApplySortIndex()
{
    SetSearchFieldFromGrid();
    if (!DataSet || !IsTableOrClient(DataSet)) return;
    vxIncrementalSearch1->SetSearchField("");
    const std::vector<std::string> indexFields = IndexFields();
    // Controls are re-enabled on both the normal and the exception path, so the grid is not left
    // frozen by a failed reorder.
    DataSet->DisableControls();
    try {
        OrderByIndexFields(indexFields);
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
}

void TvxLookupDlg::OrderByIndexFields(const std::vector<std::string>& indexFields)
{
    TvxDBGrid* grid = vxDBGrid1;
    // Moves the key fields to the front so the grid shows them first, and makes the first one the
    // search field.
    if (!indexFields.empty() && grid->UseTFields()) vxApplySelected(DataSet, grid->Selected());
    std::string searchField;
    if (grid->UseTFields()) {
        Integer position = 0;
        for (const std::string& name : indexFields) {
            TField* field = DataSet->FindField(name);
            if (!field || !field->Visible()) continue;
            // Visible key fields take positions 0, 1, … in key order; missing or hidden ones are
            // skipped.
            field->SetIndex(position++);
            if (searchField.empty()) searchField = field->FieldName();
        }
    } else {
        TStrings* lines = grid->Selected();
        for (Integer k = 0; k < Integer(indexFields.size()); ++k) {
            Integer j = 0;
            if (!vxFindSelectedLine(lines, indexFields[k], j)) continue;
            // The inserted copy shifts the old line down by one, hence j + 1. With [Name, City,
            // CustNo] and key CustNo (j = 2), inserting at 0 and deleting 3 gives [CustNo, Name,
            // City].
            lines->Insert(k, lines->Strings(j));
            lines->Delete(j + 1);
            if (searchField.empty()) searchField = indexFields[k];
        }
        grid->ApplySelected();
    }
    vxIncrementalSearch1->SetSearchField(searchField);
}

void TvxLookupDlg::UpdateStatus()
{
    if (!ShowsStatus()) return;
    if (Showing()) Update();
    auto* table = static_cast<TvxTable*>(DataSet);
    // The cursor is synced before RecNo is read. A negative record number or count leaves the
    // header unchanged. Otherwise the sections show the table name and StatusRecLabel + " 5 " +
    // StatusOfLabel + " 120".
    table->UpdateCursorPos();
    const Integer number = table->RecNo();
    const Integer count = table->RecordCount();
    if (number < 0 || count < 0) return;
    const TvxSearchDialogIntl* texts = vxIntl()->SearchDialog();
    StatusHeader->Sections()->Items(0)->SetText(TrimRight(table->TableName()));
    StatusHeader->Sections()->Items(1)->SetText(texts->StatusRecLabel + " " + IntToStr(number) + " " +
                                                 texts->StatusOfLabel + " " + IntToStr(count));
}

// ---- keys and mouse ----

void TvxLookupDlg::FormKeyDown(TObject*, Word& key, TShiftState shift)
{
    // While the combo has focus, its own keys are left alone.
    if (KeyCombo->Focused()) return;
    switch (key) {
    case VK_RETURN:
        if (OKButton->CanFocus()) OKButton->SetFocus();
        // Enter accepts the current record; focus moves to OK first when it can take it.
        SetModalResult(mrOk);
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        // Paging and arrow keys move the grid even while the search box has focus. Zeroing the key
        // stops the focused control from also acting on it.
        vxDBGrid1->KeyDown(key, shift);
        key = 0;
        break;
    default:
        break;
    }
}

void TvxLookupDlg::FormKeyUp(TObject*, Word& key, TShiftState)
{
    // Enter or Escape in the combo closes its list and returns focus to the search box, without
    // closing the form.
    if (!KeyCombo->Focused() || (key != VK_RETURN && key != VK_ESCAPE)) return;
    KeyCombo->SetDroppedDown(false);
    vxIncrementalSearch1->SetFocus();
}

void TvxLookupDlg::FormCloseQuery(TObject*, bool& canClose)
{
    // The form cannot close while the combo's list is open. Otherwise any pending search is run
    // before OnCloseDialog sees the record.
    if (KeyCombo->DroppedDown()) {
        canClose = false;
        return;
    }
    vxIncrementalSearch1->RunPendingSearch(false);
    if (OnCloseDialog) OnCloseDialog(this);
}

void TvxLookupDlg::vxKeyCombo1Change(TObject*)
{
    // Clears the search text, re-sorts for the chosen index and widens columns without a full
    // relayout.
    vxIncrementalSearch1->Clear();
    ApplySortIndex();
    LayoutControls(true);
    if (!KeyCombo->DroppedDown()) vxIncrementalSearch1->SetFocus();
    if (OnSortChange) OnSortChange(this);
}

void TvxLookupDlg::vxDBGrid1MouseDown(TObject*, TMouseButton, TShiftState, Integer x, Integer y)
{
    const TGridCoord cell = vxDBGrid1->MouseCoord(x, y);
    // Remembers whether the press was on a memo cell, since the double-click that follows is
    // judged by it.
    MemoClicked = vxDBGrid1->IsMemoCell(cell.X, cell.Y);
}

void TvxLookupDlg::vxDBGrid1DblClick(TObject*)
{
    if (vxDBGrid1->IsEditable()) return;
    // Editable grids keep double-clicks for editing. Otherwise a double-click accepts, unless it
    // hit a memo cell whose dialog is not disabled.
    if (!MemoClicked || vxDBGrid1->MemoAttributes().Contains(mDisableDialog)) SetModalResult(mrOk);
}

void TvxLookupDlg::vxDBGrid1ColumnMoved(TObject*, Integer, Integer) { SetSearchFieldFromGrid(); }

void TvxLookupDlg::DataSource1DataChange(TObject*, TField*)
{
    // Data changes before the first activation are ignored; Activate shows the status itself.
    if (Activated) UpdateStatus();
}

void TvxLookupDlg::UserButton1Click(TObject*)
{
    // The handler receives the dataset that DataSource1 is showing.
    if (OnUserButton1Click) OnUserButton1Click(this, DataSource1->DataSet());
}

void TvxLookupDlg::UserButton2Click(TObject*)
{
    if (OnUserButton2Click) OnUserButton2Click(this, DataSource1->DataSet());
}

void TvxLookupDlg::Publish(TPublisher<TvxLookupDlg>& p)
{
// Registers each form component and event handler under its own name, so the stored form can bind
// them by name.
#define LKP_FIELD(name) p.Field(#name, &TvxLookupDlg::name)
#define LKP_METHOD(name) p.Method(#name, &TvxLookupDlg::name)
    LKP_FIELD(SearchCharacterLabel);
    LKP_FIELD(SortByLabel);
    LKP_FIELD(vxIncrementalSearch1);
    LKP_FIELD(vxDBGrid1);
    LKP_FIELD(StatusHeader);
    LKP_FIELD(UserButtonPanel);
    LKP_FIELD(UserButton1);
    LKP_FIELD(UserButton2);
    LKP_FIELD(DataSource1);
    LKP_METHOD(FormKeyDown);
    LKP_METHOD(FormKeyUp);
    LKP_METHOD(FormCloseQuery);
    LKP_METHOD(vxKeyCombo1Change);
    LKP_METHOD(vxKeyCombo1Enter);
    LKP_METHOD(vxDBGrid1DblClick);
    LKP_METHOD(vxDBGrid1MouseDown);
    LKP_METHOD(vxDBGrid1ColumnMoved);
    LKP_METHOD(DataSource1DataChange);
    LKP_METHOD(UserButton1Click);
    LKP_METHOD(UserButton2Click);
#undef LKP_FIELD
#undef LKP_METHOD
}
