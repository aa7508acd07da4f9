// The record view's layout: the fields read from the Selected lines or the dataset, the control chosen for each,
// the labels and controls created or borrowed, and the two layouts that place them and size the form.
#include "vxcontrols/dialogs/vxrcdvwLayout.h"

#include <algorithm>

#include "db/DataSet.h"
#include "db/DateTimeFields.h"
#include "db/Field.h"
#include "rtl/IntConv.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxcontrols/richtext/vxriched.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxstr.h"
#include "vxdata/vxDataSource.h"

namespace {

// Null gives false. The class name is checked through vxIsClassNamed, so a borrowed rich edit is
// recognised without a typed cast; IsWide and the vertical layout use it to give such a control
// the full available width.
bool IsBorrowedRichEdit(TControl* control)
{
    return control && vxIsClassNamed(control->ClassType(), "TvxCustomRichEdit");
}

}  // namespace

// ---- the layout

TvxRecordViewLayout::TvxRecordViewLayout(TvxRecordViewDialog* dialog)
        : dialog_(dialog),
          form_(dialog->form_),
          box_(dialog->form_->ScrollBox),
          dataSet_(dialog->GetPrimaryDataSet()),
          margin_(dialog->Margin())
{
    // The canvas font is set to the form's font before "0" is measured, so zeroHeight_ (used for
    // memo heights) is in the form's font and not whatever the canvas last held.
    vxGetWorkArea(work_);
    TCanvas* canvas = form_->Canvas();
    canvas->Font()->Assign(form_->Font());
    zeroWidth_ = canvas->TextWidth("0");
    zeroHeight_ = canvas->TextHeight("0");
}

// Order matters: the fields must be read and widestNatural_ known before either layout runs,
// because both size the form width from it before any control exists. Rejected fields still count
// toward widestNatural_, since Accepts runs later. OK/Cancel are placed against the user panel's
// width, or 0 when there is no user panel.
void TvxRecordViewLayout::Run()
{
    ReadFields();
    for (const TViewField& field : fields_)
        if (IsShown(field)) widestNatural_ = std::max(widestNatural_, NaturalWidth(field));
    if (dialog_->Style() == rvsVertical) VerticalLayout();
    else HorizontalLayout();
    dialog_->editColumn_ = editColumn_;
    dialog_->PlaceOKCancel(form_->UserPanel ? form_->UserPanel->Width() : 0);
}

// With no Selected lines, or with IgnoreSelected, every dataset field is taken with its own label,
// width and read-only flag. Otherwise each line is tab-separated as name, width, label, read-only.
// For example, "NAME\t20\tCustomer~name\tT" gives field NAME, width 20, that label, and read-only.
// An unknown name gives a null Field that is still kept.
void TvxRecordViewLayout::ReadFields()
{
    TStrings* selected = dialog_->Selected();
    if (selected->Count() == 0 || dialog_->IgnoreSelected) {
        for (Integer i = 0; i < dataSet_->FieldCount(); ++i) {
            TField* field = dataSet_->Fields()->Fields(i);
            fields_.push_back({field, field->DisplayLabel(), field->DisplayWidth(), field->ReadOnly()});
        }
        return;
    }
    for (Integer i = 0; i < selected->Count(); ++i) {
        std::string name, width, label, readOnly;
        Integer position = 1;
        vxNextToken(selected->Strings(i), "\t", position, name);
        vxNextToken(selected->Strings(i), "\t", position, width);
        vxNextToken(selected->Strings(i), "\t", position, label);
        vxNextToken(selected->Strings(i), "\t", position, readOnly);
        fields_.push_back({dataSet_->FindField(name), label, StrToInt(width), readOnly == "T"});
    }
}

// A null field is never shown. Read-only and calculated fields are hidden only when their option
// is set. The read-only test uses the view field's flag, which may come from a Selected line
// rather than the field.
bool TvxRecordViewLayout::IsShown(const TViewField& field) const
{
    const TvxRecordViewOptions options = dialog_->Options();
    return field.Field && !(field.ReadOnly && options.Contains(rvoHideReadOnly)) &&
           !(field.Field->Calculated() && options.Contains(rvoHideCalculated));
}

// Starts at true, so the field is created unless the dialog's hook clears accept.
bool TvxRecordViewLayout::Accepts(const TViewField& field)
{
    bool accept = true;
    dialog_->DoBeforeCreateControl(form_, field.Field, accept);
    return accept;
}

// The canvas font is restored afterwards, so later measurements still see the form's font.
Integer TvxRecordViewLayout::TextWidthIn(TFont* font, const std::string& text)
{
    TCanvas* canvas = form_->Canvas();
    canvas->Font()->Assign(font);
    const Integer width = canvas->TextWidth(text);
    canvas->Font()->Assign(form_->Font());
    return width;
}

// ---- control choice

TStrings* TvxRecordViewLayout::ControlTypeLines() const
{
    // Dataset-held control lines win unless ControlInfoInDataset is off, in which case the
    // dialog's ControlType lines are used.
    if (!dialog_->ControlInfoInDataset()) return dialog_->ControlType();
    return vxGetControlTypes(dataSet_);
}

// Precedence: custom controls first, and only with rvoUseCustomControls and some lines. The first
// "field;CheckBox;checked;unchecked" line whose name matches exactly wins; "Active;CheckBox;Y;N"
// gives a check box storing Y or N. Next comes a control borrowed from the owner form. Then a
// date/time picker (only with rvoUseDateTimePicker), rich text, or memo. Anything else keeps the
// default kind, which NewStandardControl makes an edit.
TvxRecordViewLayout::TChoice TvxRecordViewLayout::ChooseControl(const TViewField& field) const
{
    TChoice choice;
    TStrings* lines = ControlTypeLines();
    if (dialog_->Options().Contains(rvoUseCustomControls) && lines) {
        TStringList parts;
        for (Integer i = 0; i < lines->Count(); ++i) {
            vxSplitString(lines->Strings(i), ';', &parts);
            if (parts.Count() < 4 || parts.Strings(0) != field.Field->FieldName() || parts.Strings(1) != "CheckBox")
                continue;
            choice.Kind = TKind::CheckBox;
            choice.Checked = parts.Strings(2);
            choice.Unchecked = parts.Strings(3);
            return choice;
        }
        if ((choice.Borrowed = FindNamedControl(field.Field))) {
            choice.Kind = TKind::Borrowed;
            return choice;
        }
    }
    if (dynamic_cast<TDateTimeField*>(field.Field) && dialog_->Options().Contains(rvoUseDateTimePicker))
        choice.Kind = TKind::DateTime;
    else if (vxIsRichTextField(field.Field, true))
        choice.Kind = TKind::RichEdit;
    else if (field.Field->DataType() == ftMemo)
        choice.Kind = TKind::Memo;
    return choice;
}

// A line without a control name names none: the field keeps its standard control.
TCustomEdit* TvxRecordViewLayout::FindNamedControl(TField* field) const
{
    // Here a line needs at least three parts. The field name is matched with vxTextEquals, and the
    // type must pass vxIsNamedControlType or be "RichEdit". The third part is looked up by name on
    // the owner form, and only a TCustomEdit counts, so a non-edit component lets later lines be
    // tried. With no owner form, nothing is found.
    TStrings* lines = ControlTypeLines();
    TComponent* ownerForm = vxGetOwnerForm(dialog_);
    TStringList parts;
    for (Integer i = 0; ownerForm && i < lines->Count(); ++i) {
        vxSplitString(lines->Strings(i), ';', &parts);
        if (parts.Count() < 3 || !vxTextEquals(parts.Strings(0), field->FieldName())) continue;
        if (!vxIsNamedControlType(parts.Strings(1)) && parts.Strings(1) != "RichEdit") continue;
        if (auto* control = dynamic_cast<TCustomEdit*>(ownerForm->FindComponent(parts.Strings(2)))) return control;
    }
    return nullptr;
}

// Standard means a control this layout builds itself; the horizontal layout applies
// rvoSetControlMinWidth only to these.
bool TvxRecordViewLayout::IsStandard(const TChoice& choice)
{
    return choice.Kind != TKind::CheckBox && choice.Kind != TKind::Borrowed;
}

// Wide controls are the ones the horizontal layout stretches across the row under
// rvoMaximizeMemoWidth.
bool TvxRecordViewLayout::IsWide(const TChoice& choice) const
{
    return choice.Kind == TKind::Memo || choice.Kind == TKind::RichEdit ||
           (choice.Kind == TKind::Borrowed && IsBorrowedRichEdit(choice.Borrowed));
}

// ---- creating labels and controls

TLabel* TvxRecordViewLayout::CreateLabel(const TViewField& field, const TChoice& choice)
{
    // Check boxes get the framing label because their own caption is emptied, leaving the label as
    // the only visible cue of focus. '~' in a label becomes a space.
    TLabel* label = choice.Kind == TKind::CheckBox ? new TvxLabel(form_) : new TLabel(form_);
    label->SetParent(box_);
    label->Font()->Assign(dialog_->LabelFont());
    label->SetCaption(vxReplaceChar(field.Label, '~', ' '));
    return label;
}

// The field's control at the point, or nullptr when it cannot be bound to the field.
TControl* TvxRecordViewLayout::CreateControl(const TViewField& field, const TChoice& choice, TLabel* label,
                                             TPoint at)
{
    // A null return means binding failed; the caller then deletes the label. Only a control that
    // was created is recorded in controls_ and positioned.
    TControl* control = nullptr;
    if (choice.Kind == TKind::CheckBox) control = CreateCheckBox(field, choice);
    else if (choice.Kind == TKind::Borrowed) control = BorrowControl(field, choice.Borrowed);
    else control = CreateStandardControl(field, choice, label);
    if (!control) return nullptr;
    control->SetLeft(at.x);
    control->SetTop(at.y);
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) label->SetFocusControl(windowed);
    dialog_->controls_.push_back(control);
    return control;
}

TControl* TvxRecordViewLayout::CreateCheckBox(const TViewField& field, const TChoice& choice)
{
    // Unlike standard controls, a read-only or calculated check box only loses its tab stop and
    // stays enabled. The binding result is not checked here, so this never returns null.
    auto* box = new TvxDBCheckBox(form_);
    box->SetParent(box_);
    box->SetDataSource(dialog_->DataSource());
    box->SetDataField(field.Field->FieldName());
    box->SetCaption("");
    box->SetValueChecked(choice.Checked);
    box->SetValueUnchecked(choice.Unchecked);
    box->SetWidth(17);
    if (field.ReadOnly || field.Field->Calculated()) box->SetTabStop(false);
    dialog_->DoAfterCreateControl(form_, field.Field, box);
    return box;
}

// A control that cannot take the field goes straight back to its form.
TControl* TvxRecordViewLayout::BorrowControl(const TViewField& field, TCustomEdit* control)
{
    // Borrow records the original parent and bounds first, which is what lets ReturnBorrowed put
    // the control back when binding fails.
    dialog_->Borrow(control);
    if (!vxSetDataSource(control, dialog_->DataSource()) || !vxSetDataField(control, field.Field->FieldName())) {
        dialog_->ReturnBorrowed(control);
        return nullptr;
    }
    auto* combo = dynamic_cast<TvxDBCustomLookupCombo*>(control);
    // Only a data field (neither calculated nor lookup) makes a lookup combo show its lookup
    // record.
    if (combo && !field.Field->Calculated() && !field.Field->Lookup()) combo->ShowLookupRecord();
    control->SetCtl3D(true);
    control->SetBorderStyle(bsSingle);
    dialog_->DoAfterCreateControl(form_, field.Field, control);
    return control;
}

// Every kind without its own control, including the default, becomes a TvxDBEdit.
TCustomEdit* TvxRecordViewLayout::NewStandardControl(TKind kind)
{
    switch (kind) {
    case TKind::DateTime:
        return new TvxDBDateTimePicker(form_);
    case TKind::RichEdit:
        return new TvxDBRichEdit(form_);
    case TKind::Memo:
        return new TvxDBMemo(form_);
    default:
        return new TvxDBEdit(form_);
    }
}

// A control that fails to bind is deleted here, since it was created locally and not borrowed.
TControl* TvxRecordViewLayout::CreateStandardControl(const TViewField& field, const TChoice& choice, TLabel* label)
{
    TCustomEdit* control = NewStandardControl(choice.Kind);
    label->SetFocusControl(control);
    control->SetParent(box_);
    if (!vxSetDataSource(control, dialog_->DataSource()) || !vxSetDataField(control, field.Field->FieldName())) {
        delete control;
        return nullptr;
    }
    // Read-only and calculated fields get ReadOnlyColor and no tab stop; read-only ones are also
    // disabled below.
    if (field.ReadOnly || field.Field->Calculated()) {
        control->SetColor(dialog_->ReadOnlyColor());
        control->SetTabStop(false);
    }
    auto* edit = dynamic_cast<TvxDBEdit*>(control);
    if (edit && field.Field->DataType() == ftString) edit->SetMaxLength(field.Field->Size());
    auto* memo = dynamic_cast<TvxDBMemo*>(control);
    // Without WantReturns, Enter in a memo no longer inserts a line under rvoEnterToTab.
    if (memo && dialog_->Options().Contains(rvoEnterToTab)) memo->SetWantReturns(false);
    if (field.ReadOnly) control->SetEnabled(false);
    if (!dialog_->IsSingleLineControl(control))
        control->SetHeight(zeroHeight_ * dialog_->LinesPerMemoControl() + 8);
    Integer width = ApplyWidthRules(StandardWidth(field, control));
    control->SetWidth(width);
    dialog_->DoAfterCreateControl(form_, field.Field, control);
    // Width rules are applied again after the hook, so a width set by an OnAfterCreateControl
    // handler is still capped or stretched.
    control->SetWidth(ApplyWidthRules(control->Width()));
    return control;
}

Integer TvxRecordViewLayout::StandardWidth(const TViewField& field, TCustomEdit* control)
{
    // Needs editColumn_ set by the layout first: multi-line controls fill from the edit column to
    // the right margin, less 20. Single-line controls take their natural width, plus the button
    // for a date/time picker.
    if (!dialog_->IsSingleLineControl(control))
        return form_->Width() - editColumn_ - margin_->RightOffset() - 20;
    Integer width = NaturalWidth(field);
    if (auto* picker = dynamic_cast<TvxDBDateTimePicker*>(control)) width += picker->ButtonWidth();
    return width;
}

Integer TvxRecordViewLayout::ApplyWidthRules(Integer width) const
{
    const TvxRecordViewOptions options = dialog_->Options();
    // With available_ 300, rvoShortenEditBox turns 420 into 300 and rvoConsistentEditWidth turns
    // 120 into 300. With both options set, every width becomes exactly available_.
    if (options.Contains(rvoShortenEditBox)) width = std::min(width, available_);
    if (options.Contains(rvoConsistentEditWidth)) width = std::max(width, available_);
    return width;
}

// ---- the two layouts

void TvxRecordViewLayout::VerticalLayout()
{
    // Labels form a right-aligned column as wide as the widest shown label, and controls start at
    // editColumn_ with one field per row.
    TvxVertEditSpacing* spacing = dialog_->EditSpacing()->VerticalView();
    Integer widestLabel = 0;
    for (const TViewField& field : fields_)
        if (IsShown(field))
            widestLabel = std::max(widestLabel, TextWidthIn(dialog_->LabelFont(), vxReplaceChar(field.Label, '~', ' ')));
    // E.g. left margin 5, widest label 80, gap 5 gives an edit column of 90.
    editColumn_ = margin_->LeftOffset() + widestLabel + spacing->BetweenLabelEdit();
    // The form width is set before any control is created, because available_ and StandardWidth
    // read it.
    SizeFormWidth(editColumn_ + widestNatural_, 0);
    available_ = form_->Width() - editColumn_ - margin_->RightOffset() - 20;
    const bool minWidth = dialog_->Options().Contains(rvoSetControlMinWidth);
    Integer y = margin_->TopOffset();
    // 8 stands as the scroll increment when no row is placed.
    Integer lastHeight = 8;
    for (const TViewField& field : fields_) {
        if (!IsShown(field) || !Accepts(field)) continue;
        const TChoice choice = ChooseControl(field);
        TLabel* label = CreateLabel(field, choice);
        label->SetAutoSize(false);
        // Labels sit 1 pixel lower beside check boxes and 4 beside other controls.
        label->SetBounds(margin_->LeftOffset(), y + (choice.Kind == TKind::CheckBox ? 1 : 4), widestLabel,
                         label->Height());
        label->SetAlignment(taRightJustify);
        // The hook receives labels as well as controls.
        dialog_->DoAfterCreateControl(form_, field.Field, label);
        TControl* control = CreateControl(field, choice, label, Point(editColumn_, y));
        if (!control) {
            delete label;
            continue;
        }
        // Borrowed controls keep their own size otherwise, so their width is set here: available_
        // for a rich edit, else the natural width, and with rvoSetControlMinWidth at least one
        // more than the label column.
        if (choice.Kind == TKind::Borrowed) {
            Integer width = IsBorrowedRichEdit(control) ? available_ : NaturalWidth(field);
            if (minWidth) width = std::max(width, widestLabel + 1);
            control->SetWidth(width);
        }
        y += control->Height() + spacing->BetweenRow();
        lastHeight = control->Height();
        widestPlaced_ = std::max(widestPlaced_, control->Width());
    }
    // The menu goes on before the height is computed, since SizeFormHeight adds a menu bar only
    // when one was applied.
    ApplyMenu();
    // The last row's gap is replaced by the bottom margin: top 5 with two 21-high rows and gap 2
    // reaches 51, and 51 + 5 − 2 = 54.
    y += margin_->BottomOffset() - spacing->BetweenRow();
    SizeFormHeight(y);
    box_->VertScrollBar()->SetMargin(6);
    box_->HorzScrollBar()->SetMargin(6);
    box_->VertScrollBar()->SetIncrement(spacing->BetweenRow() + lastHeight);
    box_->VertScrollBar()->SetRange(y);
    // Content taller than the record panel (less 12) needs a vertical scroll bar, so the form
    // widens by the system thumb width.
    if (form_->RecordPanel->Height() - 12 < y) form_->SetWidth(form_->Width() + GetSystemMetrics(SM_CXHTHUMB));
    const Integer contentWidth = ContentWidth(editColumn_ + widestPlaced_);
    if (WorkWidth() < form_->Width()) form_->SetWidth(WorkWidth());
    // If the capped form is narrower than the content, it grows in height to leave room for a
    // horizontal scroll bar.
    if (form_->Width() < contentWidth) form_->SetHeight(form_->Height() + GetSystemMetrics(SM_CYVTHUMB));
    SetHorzRange(dialog_->Options().Contains(rvoConsistentEditWidth)
                     ? widestPlaced_
                     : editColumn_ + widestPlaced_ + margin_->RightOffset());
}

void TvxRecordViewLayout::HorizontalLayout()
{
    // Fields flow left to right into rows, each label above its control. x is the offset within
    // the row from editColumn_, and the form is at least 400 wide.
    TvxHorzEditSpacing* spacing = dialog_->EditSpacing()->HorizontalView();
    const TvxRecordViewOptions options = dialog_->Options();
    editColumn_ = margin_->LeftOffset();
    SizeFormWidth(editColumn_ + widestNatural_, 400);
    // Unlike the vertical layout, the scroll box's left offset is also subtracted.
    available_ = form_->Width() - box_->Left() - editColumn_ - margin_->RightOffset() - 20;
    Integer y = margin_->TopOffset(), x = 0, rowHeight = 0, labelHeight = 0, widestRow = 0;
    for (const TViewField& field : fields_) {
        // A null field, as from an unknown Selected name, ends the current row; this is checked
        // before IsShown drops such fields.
        if (!field.Field) {
            NewRow(x, y, rowHeight, labelHeight);
            continue;
        }
        if (!IsShown(field) || !Accepts(field)) continue;
        const TChoice choice = ChooseControl(field);
        const bool maximized = IsWide(choice) && options.Contains(rvoMaximizeMemoWidth);
        const std::string caption = vxReplaceChar(field.Label, '~', ' ');
        const Integer labelWidth = TextWidthIn(dialog_->LabelFont(), caption);
        const Integer controlWidth = maximized ? available_ : NaturalWidth(field);
        // A cell wraps only when the row already holds something. With available 300 and x 200 at
        // gap 5, a 90-wide control gives 295 and stays, while a 100-wide one gives 305 and starts
        // a new row.
        if (x > 0 &&
            available_ < std::max(controlWidth, spacing->LabelIndent() + labelWidth) + spacing->BetweenEditsInRow() + x)
            NewRow(x, y, rowHeight, labelHeight);
        TLabel* label = CreateLabel(field, choice);
        label->SetBounds(margin_->LeftOffset() + x + spacing->LabelIndent(), y, labelWidth, label->Height());
        dialog_->DoAfterCreateControl(form_, field.Field, label);
        // The latest label height is kept for NewRow and for the final height.
        labelHeight = label->Height();
        TControl* control =
            CreateControl(field, choice, label, Point(editColumn_ + x, y + spacing->BetweenLabelEdit() + labelHeight));
        if (!control) {
            delete label;
            continue;
        }
        // A maximized control starts at the row's left edge, whatever x was.
        if (maximized) {
            control->SetLeft(editColumn_);
            control->SetWidth(std::max(widestNatural_, available_));
        } else if (choice.Kind == TKind::Borrowed) {
            control->SetWidth(NaturalWidth(field));
        }
        if (options.Contains(rvoSetControlMinWidth) && IsStandard(choice) && control->Width() < labelWidth)
            control->SetWidth(labelWidth + 1);
        rowHeight = std::max(rowHeight, control->Height());
        // The cell advances x by the wider of control and indented label, plus the gap.
        x = std::max(control->Width(), labelWidth + spacing->LabelIndent()) + x + spacing->BetweenEditsInRow();
        widestRow = std::max(widestRow, x - spacing->BetweenEditsInRow());
        widestPlaced_ = std::max(widestPlaced_, control->Width());
    }
    ApplyMenu();
    // The last row's label, gap, tallest control and the bottom margin close the content height.
    y += spacing->BetweenLabelEdit() + rowHeight + labelHeight + margin_->BottomOffset();
    SizeFormHeight(y);
    box_->VertScrollBar()->SetIncrement(rowHeight + spacing->BetweenRow());
    box_->VertScrollBar()->SetRange(y);
    const Integer contentWidth = ContentWidth(editColumn_ + widestRow);
    if (form_->Width() > WorkWidth()) form_->SetWidth(WorkWidth());
    // A form narrower than its content grows in height for a horizontal scroll bar. Otherwise it
    // shrinks to the content, plus thumb width when a vertical scroll bar is needed.
    if (form_->Width() < contentWidth)
        form_->SetHeight(form_->Height() + GetSystemMetrics(SM_CYVTHUMB));
    else
        form_->SetWidth(contentWidth +
                        (form_->RecordPanel->Height() < y + 12 ? GetSystemMetrics(SM_CXHTHUMB) : 0));
    SetHorzRange(editColumn_ + widestPlaced_ + margin_->RightOffset());
}

void TvxRecordViewLayout::NewRow(Integer& x, Integer& y, Integer& rowHeight, Integer labelHeight) const
{
    // y advances by label height, label gap, tallest control and row gap; label 13, gap 1, row 21
    // and gap 2 add 37. labelHeight is passed by value and is not reset.
    TvxHorzEditSpacing* spacing = dialog_->EditSpacing()->HorizontalView();
    x = 0;
    y += spacing->BetweenLabelEdit() + rowHeight + spacing->BetweenRow() + labelHeight;
    rowHeight = 0;
}

void TvxRecordViewLayout::SizeFormWidth(Integer contentRight, Integer minimum)
{
    const Integer right = margin_->RightOffset();
    const Integer navigatorWidth = form_->Navigator ? form_->Navigator->Width() : 0;
    const Integer requested = dialog_->FormPosition()->Width();
    Integer width = 0;
    // A FormPosition width below 1 means automatic: offsets plus content plus right margin plus
    // 14, at least the navigator's width with margins and the given minimum. A requested width is
    // kept but never narrower than the navigator. Either way the form is capped inside the work
    // area.
    if (requested < 1) {
        width = form_->RecordPanel->Left() + box_->Left() + contentRight + right + 14;
        width = std::max({width, navigatorWidth + right + 14, minimum});
    } else {
        width = std::max(requested, navigatorWidth + right + 14);
    }
    form_->SetWidth(std::min(width, WorkWidth() - right - 14));
}

void TvxRecordViewLayout::ApplyMenu()
{
    TMainMenu* menu = dialog_->Menu();
    // A menu without items is not applied and adds no height.
    menuApplied_ = menu && menu->Items()->Count() > 0;
    if (menuApplied_) form_->SetMenu(menu);
}

void TvxRecordViewLayout::SizeFormHeight(Integer y)
{
    const Integer userPanel = form_->UserPanel ? form_->UserPanel->Height() : 0;
    // The height is caption + record panel top + content + user panel + 21, plus a menu bar unless
    // the border is bsDialog.
    Integer height = GetSystemMetrics(SM_CYCAPTION) + form_->RecordPanel->Top() + y + userPanel + 21;
    if (menuApplied_ && dialog_->BorderStyle() != bsDialog) height += GetSystemMetrics(SM_CYMENU);
    // formHeight_ keeps the full height before any cap from FormPosition or the work area.
    dialog_->formHeight_ = height;
    if (dialog_->FormPosition()->Height() >= 1) height = std::min(dialog_->FormPosition()->Height(), height);
    const Integer workHeight = Integer(work_.bottom - work_.top);
    // tooTall_ is left for SetHorzRange, which trims the range by the thumb width.
    tooTall_ = workHeight - 12 < height;
    if (tooTall_) height = workHeight - 12;
    form_->SetHeight(height);
}

Integer TvxRecordViewLayout::ContentWidth(Integer widest) const
{
    // Mirrors SizeFormWidth's automatic formula, so the two compare on the same basis.
    return form_->RecordPanel->Left() + box_->Left() + widest + margin_->RightOffset() + 14;
}

void TvxRecordViewLayout::SetHorzRange(Integer range)
{
    box_->HorzScrollBar()->SetRange(range - (tooTall_ ? GetSystemMetrics(SM_CXHTHUMB) : 0));
}
