// The record navigator and its buttons: a button's style, glyph and hint, its enabling, clicks and auto-repeat, the
// button list and its layout, the data link, and the navigator's bookmark store.
#include "vxcontrols/navigator/vxDBNavigator.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "classes/TypInfo.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxfltdlg.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxlocdlg.h"

namespace {

// The dialogs the buttons create by class name come with the navigator.
const bool registered =
    (RegisterClasses<TvxNavButton, TvxDBNavigator, TvxFilterDialog, TvxLocateDialog>(), true);

// Width and height in pixels of every default glyph image, applied to the shared image list below.
constexpr Integer GlyphSize = 18;

// These ranges rely on the enumerator order: every style up to nbsRestoreBookmark is a data style,
// and the dialog styles are the contiguous run from nbsFilterDialog to nbsSearchDialog.
bool IsDataStyle(TvxNavButtonStyle style) { return style <= nbsRestoreBookmark; }
bool IsDialogStyle(TvxNavButtonStyle style) { return style >= nbsFilterDialog && style <= nbsSearchDialog; }
bool IsPageStyle(TvxNavButtonStyle style) { return style == nbsPriorPage || style == nbsNextPage; }
// Only the four record moves and the two page moves auto-repeat while the mouse is held;
// StartRepeat checks this before arming its timer.
bool IsRepeatStyle(TvxNavButtonStyle style)
{
    return style == nbsFirst || style == nbsPrior || style == nbsNext || style == nbsLast || IsPageStyle(style);
}
// The high bit of GetAsyncKeyState is set while the key is physically down at the moment of the
// call, so this reads the live button state rather than the queued messages.
bool LeftButtonHeld() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

// The text with the number in place of its first "%d" (the text is never used as a format).
std::string WithMoveBy(std::string text, Integer moveBy)
{
    // Example: "Move %d records" with 10 becomes "Move 10 records"; only the first "%d" is
    // replaced, and text without one comes back unchanged.
    const auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(moveBy));
    return text;
}

// Reads the published string property named after the style plus "Hint" from the international
// hints object, e.g. style name "Next" reads "NextHint". A custom button, or a style with no such
// property, gets an empty hint.
std::string IntlHint(TvxNavButtonStyle style)
{
    if (style == nbsCustom) return "";
    TvxDBNavigatorIntlHints* hints = vxIntl()->Navigator()->Hints();
    PPropInfo prop = GetPropInfo(hints, vxNavStyleName(style) + "Hint");
    return prop ? GetStrProp(hints, prop) : std::string();
}

// Shows the error through the application, then ends the operation silently.
[[noreturn]] void ShowAndAbort(TObject* sender, const std::string& text)
{
    // Raising inside the try lets the application handler report the error as an active exception;
    // the following Abort then unwinds the caller without a second message.
    try {
        throw EInvalidOperation(text);
    } catch (...) {
        Application->HandleException(sender);
    }
    Abort();
}

// Sets a published object property when the instance has one of class type that the value fits.
void SetObjectPropIfAny(TObject* instance, const std::string& name, TObject* value)
{
    PPropInfo prop = GetPropInfo(instance, name);
    // Only class-typed properties are set. A value whose class does not inherit from the
    // property's class is ignored, while a null value is always stored and clears the property.
    if (!prop || prop->PropType->Kind != tkClass) return;
    const TClass propClass = prop->PropType->ClassType;
    if (value && propClass && !value->ClassType()->InheritsFrom(propClass)) return;
    SetObjectProp(instance, prop, value);
}

}  // namespace

std::string vxNavStyleName(TvxNavButtonStyle style)
{
    // GetEnumName gives the full enumerator name, and its three-character prefix is cut off, so
    // nbsFirst yields "First".
    return GetEnumName(TypeInfo<TvxNavButtonStyle>(), style).substr(3);
}

Integer vxDialogStyleOf(const std::string& className)
{
    // Drops the three-character class prefix and compares the rest case-insensitively with each
    // dialog style name, e.g. "TvxFilterDialog" gives "FilterDialog", which matches
    // nbsFilterDialog. Names shorter than three characters, or with no match, return -1.
    if (className.size() < 3) return -1;
    const std::string name = className.substr(3);
    for (Integer style = nbsFilterDialog; style <= nbsSearchDialog; ++style)
        if (SameText(vxNavStyleName(TvxNavButtonStyle(style)), name)) return style;
    return -1;
}

// Builds the class name from "Tvx" plus the style name and finds it in the class registry; this
// only works for classes registered at the top of this file.
TClass vxDialogClassOf(TvxNavButtonDlgStyle style) { return FindClass("Tvx" + vxNavStyleName(style)); }

void vxSetDialogDataSource(TvxCustomDialog* dialog, TDataSource* dataSource)
{
    // A search dialog takes the dataset through its "SearchTable" property, and every other dialog
    // takes the source through "DataSource". A null source clears the property.
    if (vxIsClassNamed(dialog->ClassType(), "TvxSearchDialog"))
        SetObjectPropIfAny(dialog, "SearchTable", dataSource ? dataSource->DataSet() : nullptr);
    else
        SetObjectPropIfAny(dialog, "DataSource", dataSource);
}

TImageList* vxNavDefaultImages()
{
    // Built once on first call and shared by every button until the program ends. Each style from
    // nbsFirst to nbsSearchDialog adds an enabled glyph and then a disabled one, so each style
    // owns two adjacent images. SetDefaultGlyph addresses them as 2*style with NumGlyphs 2.
    static const std::unique_ptr<TImageList> images = [] {
        auto list = std::make_unique<TImageList>(nullptr);
        list->SetWidth(GlyphSize);
        list->SetHeight(GlyphSize);
        for (Integer style = nbsFirst; style <= nbsSearchDialog; ++style) {
            std::string name = vxNavStyleName(TvxNavButtonStyle(style));
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            for (const char* state : {"_ENABLED", "_DISABLED"}) {
                TBitmap glyph;
                // The resource name comes from the upper-cased style name plus the state, e.g.
                // "VX_DBN_FIRST_ENABLED", and is loaded from the executable's own module.
                glyph.LoadFromResourceName(GetModuleHandleA(nullptr), "VX_DBN_" + name + state);
                list->AddMasked(&glyph, glyph.TransparentColor());
            }
        }
        return list;
    }();
    return images.get();
}

// ---- TvxNavButton

TvxNavButton::TvxNavButton(TComponent* owner) : TvxSpeedButton(owner) {}

// Calling Destroying first sets csDestroying, which Notification checks so that freeing a linked
// dialog during teardown does not refresh the button.
TvxNavButton::~TvxNavButton() { Destroying(); }

void TvxNavButton::Publish(TPublisher<TvxNavButton>& p)
{
    p.Property("Dialog", &TvxNavButton::Dialog, &TvxNavButton::SetDialog);
    p.Property("Index", &TvxNavButton::Index, &TvxNavButton::SetIndex);
    p.Property("LineBreak", &TvxNavButton::LineBreak, &TvxNavButton::SetLineBreak).Default(false);
    p.Property("Style", &TvxNavButton::Style, &TvxNavButton::SetStyle);
    p.Property("ImageIndex", &TvxNavButton::ImageIndex, &TvxNavButton::SetImageIndex).Default(-1);
    p.Property("OnAfterCreateDialog", &TvxNavButton::OnAfterCreateDialog);
    p.Property("OnRowChanged", &TvxNavButton::OnRowChanged);
    p.Property("OnUpdateState", &TvxNavButton::OnUpdateState);
}

TvxNavButtons* TvxNavButton::GetButtons()
{
    // A button made by AddButton knows its list. One streamed in finds the list through its
    // navigator parent. Otherwise the error is shown and the operation is aborted, so this never
    // returns null.
    if (buttons_) return buttons_;
    if (auto* navigator = dynamic_cast<TvxDBNavigator*>(Parent())) return navigator->Buttons();
    ShowAndAbort(this, "Parent propety of TvxNavButton not defined");
}

TvxDBNavigator* TvxNavButton::GetNavigator()
{
    // Unlike GetButtons, this returns null when there is no navigator parent, and the callers
    // check for that.
    if (buttons_) return buttons_->GetNavigator();
    return dynamic_cast<TvxDBNavigator*>(Parent());
}

// The index is the button's position among the navigator's child controls, found by a linear
// search. A button not in that list throws.
Integer TvxNavButton::RetrieveIndex()
{
    TvxNavButtons* buttons = GetButtons();
    for (Integer i = 0; i < buttons->Count(); ++i)
        if (buttons->Buttons(i) == this) return i;
    throw EInvalidOperation("Button parameter of RetrieveIndex not in Buttons list");
}

void TvxNavButton::SetIndex(Integer value)
{
    TvxDBNavigator* navigator = GetButtons()->GetNavigator();
    // While the navigator is loading, the streamed child order is kept and nothing is reordered.
    // Otherwise the button moves in the child list and the layout follows.
    if (value == RetrieveIndex() || navigator->ComponentState().Contains(csLoading)) return;
    navigator->SetChildOrder(this, value);
    GetButtons()->Relayout();
}

void TvxNavButton::SetLineBreak(bool value)
{
    lineBreak_ = value;
    // During loading only the flag is stored, and layout is left until the buttons are in place.
    if (!IsLoading()) GetButtons()->Relayout();
}

void TvxNavButton::SetDialog(TvxCustomDialog* value)
{
    // Only dialogs whose class name maps to a dialog style are accepted. Linking one also switches
    // the button to that style. A previous dialog is always unhooked, but it is freed only when
    // the button owns it. A null value clears the link and leaves the style unchanged.
    if (value == dialog_) return;
    const Integer style = value ? vxDialogStyleOf(value->ClassName()) : -1;
    if (value && style < 0)
        throw EInvalidOperation("A dialog of class " + value->ClassName() + " has no navigator button style");
    TvxCustomDialog* old = dialog_;
    dialog_ = value;
    if (old) {
        old->RemoveFreeNotification(this);
        if (old->Owner() == this) delete old;
    }
    if (value) {
        value->FreeNotification(this);
        SetStyle(TvxNavButtonStyle(style));
    }
    UpdateState(ucRefresh);
}

void TvxNavButton::Notification(TComponent* component, TOperation operation)
{
    TvxSpeedButton::Notification(component, operation);
    // When the linked dialog is freed elsewhere, the button forgets it and recomputes its
    // enabling, unless the button itself is being destroyed.
    if (operation != opRemove || component != dialog_) return;
    dialog_ = nullptr;
    if (!ComponentState().Contains(csDestroying)) UpdateState(ucRefresh);
}

void TvxNavButton::SetStyle(TvxNavButtonStyle value)
{
    style_ = value;
    // A button with its own image keeps it; only a button without one (ImageIndex -1) gets the
    // style's default glyph. The hint is always reset to the style's default.
    if (ImageIndex() == -1) SetDefaultGlyph();
    SetHint(GetDefaultHint());
    UpdateState(ucRefresh);
}

void TvxNavButton::KeepHintTemplate()
{
    const std::string hint = Hint();
    if (hint.empty())
        hintTemplate_ = IntlHint(style_);
    else if (hint != FormattedHint())
        hintTemplate_ = hint;
}

std::string TvxNavButton::FormattedHint()
{
    TvxDBNavigator* navigator = GetNavigator();
    // Only page buttons inside a navigator substitute MoveBy; for example, template "Move %d" with
    // MoveBy 10 shows "Move 10". Every other button shows the template as it stands.
    if (!IsPageStyle(style_) || !navigator) return hintTemplate_;
    return WithMoveBy(hintTemplate_, navigator->MoveBy());
}

std::string TvxNavButton::GetDefaultHint()
{
    KeepHintTemplate();
    return FormattedHint();
}

void TvxNavButton::SetImageIndex(Integer value)
{
    // -1 returns to the style's default glyph. Any other index turns the default glyph off and
    // takes the image from the navigator's ImageList, or from no list when there is no navigator.
    if (value == -1) {
        SetDefaultGlyph();
        return;
    }
    defaultGlyph_ = false;
    TvxDBNavigator* navigator = GetNavigator();
    SetImageList(navigator ? navigator->ImageList() : nullptr);
    TvxSpeedButton::SetImageIndex(value);
}

void TvxNavButton::SetDefaultGlyph()
{
    // Custom buttons have no default glyph. During loading this is skipped and happens later in
    // Loaded through SetImageIndex. Index 2*style picks the style's enabled image, and NumGlyphs 2
    // makes the next image the disabled one.
    if (style_ == nbsCustom || IsLoading()) return;
    defaultGlyph_ = true;
    TvxSpeedButton::SetImageIndex(2 * Integer(style_));
    SetNumGlyphs(2);
    SetImageList(vxNavDefaultImages());
}

void TvxNavButton::Loaded()
{
    TvxSpeedButton::Loaded();
    // Reapplying the streamed index now chooses between the navigator's list and the default
    // glyph, which was skipped while loading.
    SetImageIndex(ImageIndex());
}

void TvxNavButton::SetParent(TWinControl* parent)
{
    // A non-navigator parent is refused with a message box and a silent Abort. A null parent is
    // allowed so the button can be removed.
    if (parent && !dynamic_cast<TvxDBNavigator*>(parent)) {
        Application->MessageBox("Parent of TvxNavButton must be TvxDBNavigator", Application->Title(),
                                MB_OK | MB_ICONERROR);
        Abort();
    }
    TvxSpeedButton::SetParent(parent);
}

bool TvxNavButton::FitsInNavigator()
{
    TvxDBNavigator* navigator = GetNavigator();
    // The comparisons are strict, so a button that exactly touches the far edge counts as not
    // fitting. Example: a navigator 25 high with a button at top 0 and height 25 gives 25 < 25,
    // which is false.
    return navigator && Top() + Height() < navigator->Height() && Left() + Width() < navigator->Width();
}

// ---- enabling

void TvxNavButton::UpdateState(TvxUpdateCause cause)
{
    TvxDBNavigator* navigator = GetNavigator();
    // Both events fire for every style, custom included, and for every cause before any enabling
    // logic. OnRowChanged fires only when the dataset changed.
    if (OnUpdateState) OnUpdateState(this, navigator, this, cause);
    if (cause == ucDataSetChanged && OnRowChanged) OnRowChanged(this);
    if (style_ == nbsCustom) return;
    TDataSet* dataSet = navigator ? navigator->GetDataSet(false) : nullptr;
    if (!dataSet) {
        SetEnabled(false);
        return;
    }
    // On an editing change, the restore button keeps whatever enabled state it already has.
    if (style_ == nbsRestoreBookmark && cause == ucEditingChanged) return;
    // A button is enabled only when the data link is active and its own style condition also
    // holds.
    SetEnabled(navigator->LinkActive() && IsEnabledFor(navigator, dataSet));
}

bool TvxNavButton::IsEnabledFor(TvxDBNavigator* navigator, TDataSet* dataSet)
{
    // Moves backwards are disabled at Bof and moves forwards at Eof. Edit requires that no edit is
    // in progress, while Post and Cancel require one.
    switch (style_) {
        case nbsFirst: case nbsPrior: case nbsPriorPage:
            return !dataSet->Bof();
        case nbsNext: case nbsLast: case nbsNextPage:
            return !dataSet->Eof();
        case nbsInsert: case nbsDelete: case nbsRefresh:
            return dataSet->CanModify();
        case nbsEdit:
            return dataSet->CanModify() && !navigator->LinkEditing();
        case nbsPost: case nbsCancel:
            return dataSet->CanModify() && navigator->LinkEditing();
        case nbsSaveBookmark:
            return true;
        case nbsRestoreBookmark:
            // Restore is enabled only while the store holds a valid bookmark for this dataset.
            return !navigator->GetBookmark(dataSet, false).empty();
        default:
            // Dialog styles stay enabled before a dialog exists, because one is found or created
            // on click. Once linked, the dialog must have a primary dataset.
            return !dialog_ || dialog_->GetPrimaryDataSet();
    }
}

// ---- clicks

void TvxNavButton::Click()
{
    // The base Click runs OnClick, and a button with a handler skips the built-in action. Any
    // error stops auto-repeat, so a failing move is not retried on every tick. The error is then
    // reported through the application instead of propagating.
    TvxSpeedButton::Click();
    if (OnClick) return;
    try {
        TvxDBNavigator* navigator = GetButtons()->GetNavigator();
        // GetDataSet(true) throws when the source or its dataset is missing, and that error lands
        // in the handler below.
        RunAction(navigator->GetDataSet(true), navigator);
    } catch (...) {
        StopRepeat();
        Application->HandleException(this);
    }
}

void TvxNavButton::RunAction(TDataSet* dataSet, TvxDBNavigator* navigator)
{
    switch (style_) {
        case nbsFirst: dataSet->First(); break;
        case nbsPrior: dataSet->Prior(); break;
        case nbsNext: dataSet->Next(); break;
        case nbsLast: dataSet->Last(); break;
        case nbsInsert: dataSet->Append(); break;
        case nbsDelete:
            // When Options lacks noConfirmDelete, the record is deleted at once. When Options
            // contains it, a confirmation is shown and only Cancel keeps the record. The published
            // default includes noConfirmDelete, so the default is to ask.
            if (!navigator->Options().Contains(noConfirmDelete) ||
                MessageDlg(vxIntl()->Navigator()->ConfirmDeleteMessage, mtConfirmation, {mbOK, mbCancel}, 0) !=
                    mrCancel)
                dataSet->Delete();
            break;
        case nbsEdit: dataSet->Edit(); break;
        case nbsPost: dataSet->Post(); break;
        case nbsCancel: dataSet->Cancel(); break;
        case nbsRefresh: dataSet->Refresh(); break;
        // The absolute value makes the sign of MoveBy irrelevant: MoveBy 10 or -10 both move back
        // 10 records here and forward 10 on nbsNextPage.
        case nbsPriorPage: dataSet->MoveBy(-std::abs(navigator->MoveBy())); break;
        case nbsNextPage: dataSet->MoveBy(std::abs(navigator->MoveBy())); break;
        // renew=true replaces the stored bookmark with one taken at the current record.
        case nbsSaveBookmark: navigator->GetBookmark(dataSet, true); break;
        case nbsRestoreBookmark:
            try {
                // If the jump fails, for instance because the bookmark no longer resolves, the
                // stored bookmarks for this dataset are dropped instead of reporting an error.
                dataSet->GotoBookmark(navigator->GetBookmark(dataSet, false));
            } catch (...) {
                navigator->RemoveBookmarks(dataSet);
            }
            break;
        case nbsCustom: break;
        default:
            // Dialog styles find or create their dialog and execute it. In design mode GetDialog
            // returns null, so nothing runs.
            if (TvxCustomDialog* dialog = GetDialog()) dialog->Execute();
    }
}

TvxCustomDialog* TvxNavButton::GetDialog()
{
    // The search order is: the linked dialog, then a dialog already in the container that serves
    // the same dataset and has the style's class, and finally a new dialog owned by that
    // container.
    if (dialog_) return dialog_;
    if (ComponentState().Contains(csDesigning)) return nullptr;
    TvxDBNavigator* navigator = GetButtons()->GetNavigator();
    TDataSet* dataSet = navigator->GetDataSet(true);
    // Filter dialogs are looked up in and owned by the dataset; all other dialogs belong to the
    // navigator.
    TComponent* container = style_ == nbsFilterDialog ? static_cast<TComponent*>(dataSet) : navigator;
    TClass dialogClass = vxDialogClassOf(style_);
    for (Integer i = 0; i < container->ComponentCount(); ++i) {
        auto* found = dynamic_cast<TvxCustomDialog*>(container->Components(i));
        if (found && found->GetPrimaryDataSet() == dataSet && found->ClassType()->InheritsFrom(dialogClass)) {
            SetDialog(found);
            return found;
        }
    }
    // The class is instantiated by reference. If the result is not a dialog, it is freed and an
    // error is raised.
    TObject* made = CreateObjectOfClass(dialogClass, container);
    auto* created = dynamic_cast<TvxCustomDialog*>(made);
    if (!created) {
        delete made;
        throw EInvalidOperation(dialogClass->ClassName() + " is not a dialog");
    }
    // The source first, so that the button is enabled by the dialog's dataset.
    vxSetDialogDataSource(created, navigator->DataSource());
    SetDialog(created);
    if (OnAfterCreateDialog) OnAfterCreateDialog(this, created);
    return created;
}

// ---- auto-repeat

void TvxNavButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    TvxSpeedButton::MouseDown(button, shift, x, y);
    // Repeat is armed for any mouse button, but the first tick checks the left button and stops
    // when it is not held.
    StartRepeat();
}

void TvxNavButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    StopRepeat();
    TvxSpeedButton::MouseUp(button, shift, x, y);
}

void TvxNavButton::Dispatch(TMessage& message)
{
    TvxSpeedButton::Dispatch(message);
    // Re-entering the button while the press it captured is still held resumes repeat, and leaving
    // the button stops it.
    if (message.Msg == CM_MOUSEENTER && ControlState().Contains(csLButtonDown) && LeftButtonHeld())
        StartRepeat();
    else if (message.Msg == CM_MOUSELEAVE)
        StopRepeat();
}

void TvxNavButton::StartRepeat()
{
    // The timer is created once, owned by the button, and calls RepeatTimer. Each start restarts
    // the countdown with the initial delay, which is 500 ms when there is no navigator.
    if (!IsRepeatStyle(style_)) return;
    if (!timer_) {
        timer_ = new TTimer(this);
        timer_->OnTimer = [this](TObject*) { RepeatTimer(); };
    }
    TvxDBNavigator* navigator = GetNavigator();
    timer_->SetEnabled(false);
    timer_->SetInterval(navigator ? navigator->RepeatInterval()->InitialDelay() : 500);
    timer_->SetEnabled(true);
}

// The timer stays with the button, stopped, so that a tick may stop it.
void TvxNavButton::StopRepeat()
{
    if (timer_) timer_->SetEnabled(false);
}

void TvxNavButton::RepeatTimer()
{
    // Releasing the left button anywhere, even outside the button, ends the repeat at the next
    // tick. Otherwise every tick after the first uses the shorter interval (100 ms without a
    // navigator) and clicks again. Example: delay 500 and interval 100 held for 750 ms gives ticks
    // at 500, 600 and 700.
    if (!LeftButtonHeld()) {
        StopRepeat();
        return;
    }
    TvxDBNavigator* navigator = GetNavigator();
    timer_->SetInterval(navigator ? navigator->RepeatInterval()->Interval() : 100);
    Click();
}

// ---- TvxNavButtons

std::vector<TvxNavButton*> TvxNavButtons::Visible()
{
    // Buttons are listed in the navigator's child order. IsHidden never hides a button in design
    // mode, so there invisible buttons still take part in layout.
    std::vector<TvxNavButton*> visible;
    for (Integer i = 0; i < Count(); ++i)
        if (!IsHidden(Buttons(i))) visible.push_back(Buttons(i));
    return visible;
}

// CheckControl refuses every child that is not a button, which is why the count equals
// ControlCount and Buttons can cast statically.
Integer TvxNavButtons::Count() { return navigator_->ControlCount(); }

TvxNavButton* TvxNavButtons::Buttons(Integer index)
{
    if (index < 0 || index >= Count()) throw EInvalidOperation("Index of Buttons[] out of range");
    return static_cast<TvxNavButton*>(navigator_->Controls(index));
}

bool TvxNavButtons::IsHidden(TvxNavButton* button)
{
    return !button->Visible() && !navigator_->ComponentState().Contains(csDesigning);
}

// VisibleCount and VisibleButtons rebuild the visible list on every call.
Integer TvxNavButtons::VisibleCount() { return Integer(Visible().size()); }

TvxNavButton* TvxNavButtons::VisibleButtons(Integer index)
{
    const std::vector<TvxNavButton*> visible = Visible();
    if (index < 0 || index >= Integer(visible.size()))
        throw EInvalidOperation("Index of VisibleButtons[] out of range");
    return visible[index];
}

TvxNavButton* TvxNavButtons::RightButton()
{
    // Picks the visible button with the largest right edge; on ties the earlier button wins. It
    // returns null when nothing is visible, which is why AutoSize checks VisibleCount first.
    TvxNavButton* right = nullptr;
    for (TvxNavButton* button : Visible())
        if (!right || button->Left() + button->Width() > right->Left() + right->Width()) right = button;
    return right;
}

TvxNavButton* TvxNavButtons::BottomButton()
{
    TvxNavButton* bottom = nullptr;
    for (TvxNavButton* button : Visible())
        if (!bottom || button->Top() + button->Height() > bottom->Top() + bottom->Height()) bottom = button;
    return bottom;
}

TvxNavButton* TvxNavButtons::ButtonAt(TvxNavButton* button, Integer x, Integer y)
{
    // Finds the place a moved button should take. Negative coordinates are clamped to zero. The
    // first other visible button containing the point wins. If none does and the point lies right
    // of or below the last visible button, the result is null, which means move to the end.
    // Otherwise the button itself is returned, which means no move. Example: (-5, 3) is tested as
    // (0, 3).
    const TPoint point = Point(std::max(x, 0), std::max(y, 0));
    const std::vector<TvxNavButton*> visible = Visible();
    for (TvxNavButton* other : visible) {
        const TRect bounds = other->BoundsRect();
        if (other != button && PtInRect(&bounds, point)) return other;
    }
    if (!visible.empty()) {
        const TRect last = visible.back()->BoundsRect();
        if (point.x >= last.right || point.y >= last.bottom) return nullptr;
    }
    return button;
}

void TvxNavButtons::ShowStyleButton(TvxNavButtonStyle style)
{
    // Only the first button of the style is shown. With none present, a new button is added and
    // moved to the child position equal to the style's ordinal.
    for (Integer i = 0; i < Count(); ++i) {
        if (Buttons(i)->Style() == style) {
            Buttons(i)->SetVisible(true);
            return;
        }
    }
    AddButton(style, nullptr)->SetIndex(style);
}

void TvxNavButtons::HideStyleButton(TvxNavButtonStyle style)
{
    // Every button of the style is hidden, not just the first.
    for (Integer i = 0; i < Count(); ++i)
        if (Buttons(i)->Style() == style) Buttons(i)->SetVisible(false);
}

TvxNavButton* TvxNavButtons::AddButton(TvxNavButtonStyle style, TvxCustomDialog* dialog)
{
    // The button is owned by the navigator's owner and parented to the navigator. buttons_ is set
    // before SetParent so that GetButtons works during setup. The setup runs inside BeginUpdate,
    // and on failure the button is freed and the error rethrown.
    auto* button = new TvxNavButton(navigator_->Owner());
    BeginUpdate();
    try {
        button->buttons_ = this;
        button->SetParent(navigator_);
        button->SetStyle(style);
        button->SetFlat(navigator_->Flat());
        // A dialog is linked only for dialog styles; for every other style the dialog argument is
        // ignored.
        if (IsDialogStyle(style)) button->SetDialog(dialog);
        button->SetHint(button->GetDefaultHint());
        button->UpdateState(ucRefresh);
    } catch (...) {
        EndUpdate();
        delete button;
        throw;
    }
    EndUpdate();
    Arrange();
    // After arranging, a button that does not fit makes the navigator grow or resize.
    if (!button->FitsInNavigator()) GrowToLastButton();
    return button;
}

void TvxNavButtons::AddDefaultButtons()
{
    // In this order the page moves sit beside the prior and next buttons, which differs from the
    // enumerator order.
    static const TvxNavButtonStyle order[] = {
        nbsFirst, nbsPriorPage, nbsPrior, nbsNext,   nbsNextPage, nbsLast,         nbsInsert,
        nbsDelete, nbsEdit,     nbsPost,  nbsCancel, nbsRefresh,  nbsSaveBookmark, nbsRestoreBookmark};
    BeginUpdate();
    // EndUpdate runs on failure as well before the error is rethrown. Unlike AddDialogButtons, no
    // relayout follows here, so FirstPaint sizes or relayouts afterwards.
    try {
        for (TvxNavButtonStyle style : order) AddButton(style, nullptr);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvxNavButtons::AddDialogButtons()
{
    BeginUpdate();
    try {
        for (Integer style = nbsFilterDialog; style <= nbsSearchDialog; ++style)
            AddButton(TvxNavButtonStyle(style), nullptr);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    Relayout();
}

void TvxNavButtons::Clear()
{
    // Deleting from the end means each removal never shifts the index of a button not yet visited.
    for (Integer i = Count() - 1; i >= 0; --i) delete Buttons(i);
}

void TvxNavButtons::Relayout()
{
    // When buttons are sized to the panel, they are resized first and then positioned. Otherwise
    // they are positioned first and the navigator is then fitted around them.
    if (navigator_->AutosizeStyle() == asSizeNavButtons) {
        navigator_->AutoSize();
        Arrange();
    } else {
        Arrange();
        navigator_->AutoSize();
    }
}

// A line wraps before a button with LineBreak or one that does not fit, never before the first of a line.
void TvxNavButtons::Arrange()
{
    // Example: horizontal layout, no bevel, width 100 and buttons 25 wide. The buttons land at x
    // 0, 25, 50 and 75; the fifth would end at 125, so it wraps to x 0, y 25. The line step is the
    // previous button's height, not the tallest in the line.
    if (Locked() || navigator_->IsDestroying()) return;
    const bool horizontal = navigator_->Layout() == nlHorizontal;
    const Integer bevel = navigator_->BevelWidth();
    Integer x = bevel, y = bevel;
    TvxNavButton* previous = nullptr;
    BeginUpdate();
    try {
        for (TvxNavButton* button : Visible()) {
            if (horizontal && x > bevel && (button->LineBreak() || navigator_->Width() < x + button->Width())) {
                y += previous ? previous->Height() : 0;
                x = bevel;
            } else if (!horizontal && y > bevel &&
                       (button->LineBreak() || navigator_->Height() < y + button->Height())) {
                x += previous ? previous->Width() : 0;
                y = bevel;
            }
            button->SetBounds(x, y, button->Width(), button->Height());
            (horizontal ? x : y) += horizontal ? button->Width() : button->Height();
            previous = button;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvxNavButtons::GrowToLastButton()
{
    // With asSizeNavigator, only the size across the lines grows, to the last button's far edge:
    // for example, a horizontal last button at top 25 with height 25 gives height 50. Any other
    // style simply autosizes.
    if (navigator_->AutosizeStyle() != asSizeNavigator) {
        navigator_->AutoSize();
        return;
    }
    if (Count() == 0) return;
    TvxNavButton* last = Buttons(Count() - 1);
    if (navigator_->Layout() == nlHorizontal)
        navigator_->SetHeight(last->Top() + last->Height());
    else
        navigator_->SetWidth(last->Left() + last->Width());
}

void TvxNavButtons::UpdateButtons(TvxUpdateCause cause)
{
    // Every button is updated, hidden ones included.
    for (Integer i = 0; i < Count(); ++i) Buttons(i)->UpdateState(cause);
}

// ---- TvxNavRepeatInterval

void TvxNavRepeatInterval::Assign(TPersistent* source)
{
    // Only another repeat interval is copied field by field; any other source is passed to the
    // base Assign.
    auto* other = dynamic_cast<TvxNavRepeatInterval*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    initialDelay_ = other->initialDelay_;
    interval_ = other->interval_;
}

void TvxNavRepeatInterval::Publish(TPublisher<TvxNavRepeatInterval>& p)
{
    p.Property("InitialDelay", &TvxNavRepeatInterval::InitialDelay, &TvxNavRepeatInterval::SetInitialDelay);
    p.Property("Interval", &TvxNavRepeatInterval::Interval, &TvxNavRepeatInterval::SetInterval);
}

// ---- TvxNavDataLink

void TvxNavDataLink::DataSetChanged()
{
    // Each forward is skipped when the link has no navigator.
    if (navigator_) navigator_->DataSetChanged();
}

void TvxNavDataLink::EditingChanged()
{
    if (navigator_) navigator_->EditingChanged();
}

void TvxNavDataLink::ActiveChanged()
{
    if (navigator_) navigator_->ActiveChanged();
}

// ---- TvxDBNavigator

TvxDBNavigator::TvxDBNavigator(TComponent* owner)
        : TCustomPanel(owner),
          link_(std::make_unique<TvxNavDataLink>(this)),
          buttons_(std::make_unique<TvxNavButtons>(this)),
          repeatInterval_(std::make_unique<TvxNavRepeatInterval>())
{
    // Removing csAcceptsControls and csSetCaption stops the designer from dropping controls on the
    // panel and from giving it a caption. Width 1 is the "not yet sized" mark that FirstPaint
    // looks for.
    controlStyle_ = controlStyle_ - TControlStyle{csAcceptsControls, csSetCaption};
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    width_ = 1;
}

TvxDBNavigator::~TvxDBNavigator()
{
    // Destroying comes first, so that Arrange (through IsDestroying) and Notification do no work
    // while the buttons are deleted. The link is detached last.
    Destroying();
    buttons_->Clear();
    link_->SetDataSource(nullptr);
}

void TvxDBNavigator::Publish(TPublisher<TvxDBNavigator>& p)
{
    p.Property("DataSource", &TvxDBNavigator::DataSource, &TvxDBNavigator::SetDataSource);
    p.Property("Layout", &TvxDBNavigator::Layout, &TvxDBNavigator::SetLayout).Default(nlHorizontal);
    p.Property("AutosizeStyle", &TvxDBNavigator::AutosizeStyle, &TvxDBNavigator::SetAutosizeStyle)
        .Default(asSizeNavigator);
    p.Property("Flat", &TvxDBNavigator::Flat, &TvxDBNavigator::SetFlat).Default(true);
    p.Property("ImageList", &TvxDBNavigator::ImageList, &TvxDBNavigator::SetImageList);
    p.Property("MoveBy", &TvxDBNavigator::MoveBy, &TvxDBNavigator::SetMoveBy).Default(10);
    p.Property("Options", &TvxDBNavigator::Options, &TvxDBNavigator::SetOptions)
        .Default(TvxNavOptions{noConfirmDelete});
    p.Property("RepeatInterval", &TvxDBNavigator::RepeatInterval, &TvxDBNavigator::SetRepeatInterval);
    p.Property("ShowHint", &TvxDBNavigator::GetShowHint, &TvxDBNavigator::SetShowHint).Default(false);
    p.Property("BevelInner", &TvxDBNavigator::BevelInner, &TvxDBNavigator::SetBevelInner).Default(bvNone);
    p.Property("BevelOuter", &TvxDBNavigator::BevelOuter, &TvxDBNavigator::SetBevelOuter).Default(bvNone);
}

std::vector<TvxNavButton*> TvxDBNavigator::AllButtons()
{
    std::vector<TvxNavButton*> all;
    for (Integer i = 0; i < buttons_->Count(); ++i) all.push_back(buttons_->Buttons(i));
    return all;
}

TDataSet* TvxDBNavigator::GetDataSet(bool raiseIfMissing)
{
    TDataSource* source = DataSource();
    // raiseIfMissing chooses between throwing and returning null. Without raising, a source that
    // has no dataset also yields null.
    if (!source) {
        if (raiseIfMissing) throw EInvalidOperation("Error, DataSource not assigned");
        return nullptr;
    }
    if (!source->DataSet() && raiseIfMissing) throw EInvalidOperation("Error, DataSource has no DataSet");
    return source->DataSet();
}

void TvxDBNavigator::DataSetChanged() { buttons_->UpdateButtons(ucDataSetChanged); }

void TvxDBNavigator::EditingChanged() { buttons_->UpdateButtons(ucEditingChanged); }

void TvxDBNavigator::ActiveChanged()
{
    // Bookmarks of a dataset that became inactive are dropped before the buttons update, so
    // restore disables.
    TDataSet* dataSet = GetDataSet(false);
    if (dataSet && !dataSet->Active()) RemoveBookmarks(dataSet);
    buttons_->UpdateButtons(ucActiveChanged);
}

void TvxDBNavigator::SetDataSource(TDataSource* value)
{
    // FreeNotification lets Notification clear the source when it is freed. The navigator is
    // enabled only while it has a source.
    if (value) value->FreeNotification(this);
    link_->SetDataSource(value);
    SetEnabled(value != nullptr);
    buttons_->UpdateButtons(ucRefresh);
}

void TvxDBNavigator::SetDataSourceOf(TComponent* component, bool force)
{
    if (!component) return;
    // Without force, a component that has no source leaves the current one untouched; with force,
    // it clears it.
    TDataSource* source = vxGetDataSource(component);
    if (source || force) SetDataSource(source);
}

void TvxDBNavigator::EnabledChanged()
{
    // All buttons first copy the navigator's state. When enabled, each one then recomputes from
    // the data, so enabling never turns on a button the data rules out.
    for (TvxNavButton* button : AllButtons()) button->SetEnabled(Enabled());
    if (Enabled()) buttons_->UpdateButtons(ucRefresh);
}

void TvxDBNavigator::SetLayout(TvxNavLayout value)
{
    if (value == layout_) return;
    layout_ = value;
    buttons_->Relayout();
}

void TvxDBNavigator::SetAutosizeStyle(TvxNavAutoSizeStyle value)
{
    if (value == autosizeStyle_) return;
    autosizeStyle_ = value;
    buttons_->Relayout();
}

void TvxDBNavigator::SetFlat(bool value)
{
    flat_ = value;
    for (TvxNavButton* button : AllButtons()) button->SetFlat(value);
}

void TvxDBNavigator::SetShowHint(bool value)
{
    TCustomPanel::SetShowHint(value);
    for (TvxNavButton* button : AllButtons()) button->SetShowHint(value);
}

void TvxDBNavigator::SetImageList(TImageList* value)
{
    // Notifications from the old list are stopped. Only buttons whose ImageIndex is not negative
    // take the new list.
    if (imageList_ && imageList_ != value) imageList_->RemoveFreeNotification(this);
    imageList_ = value;
    if (value) value->FreeNotification(this);
    for (TvxNavButton* button : AllButtons())
        if (button->ImageIndex() >= 0) button->SetImageList(value);
}

void TvxDBNavigator::SetMoveBy(Integer value)
{
    if (value == moveBy_) return;
    // Templates are kept while MoveBy still has its old value, so each page hint is recognised as
    // generated. Example: hint "Move 10" matches the template "Move %d" formatted with 10, so the
    // template stays, and setting 20 shows "Move 20".
    std::vector<TvxNavButton*> pageButtons;
    for (TvxNavButton* button : AllButtons())
        if (IsPageStyle(button->Style())) pageButtons.push_back(button);
    for (TvxNavButton* button : pageButtons) button->KeepHintTemplate();
    moveBy_ = value;
    for (TvxNavButton* button : pageButtons) button->SetHint(button->FormattedHint());
}

TvxNavButtonStyles TvxDBNavigator::GetDataButtonStyles()
{
    // Only data styles are collected; custom and dialog buttons never appear in the set.
    TvxNavButtonStyles styles;
    for (TvxNavButton* button : AllButtons())
        if (IsDataStyle(button->Style())) styles.Include(button->Style());
    return styles;
}

void TvxDBNavigator::SetDataButtonStyles(TvxNavButtonStyles styles)
{
    // Outside loading, an empty navigator first gets the default buttons. Each data style is then
    // shown or hidden according to the set, and dialog buttons are left untouched.
    if (!ComponentState().Contains(csLoading) && buttons_->Count() == 0) buttons_->AddDefaultButtons();
    for (Integer style = nbsFirst; style <= nbsRestoreBookmark; ++style) {
        if (styles.Contains(TvxNavButtonStyle(style)))
            buttons_->ShowStyleButton(TvxNavButtonStyle(style));
        else
            buttons_->HideStyleButton(TvxNavButtonStyle(style));
    }
}

// Counts the bevels present, so the result is 0, 1 or 2.
Integer TvxDBNavigator::BevelWidth() { return (BevelInner() != bvNone) + (BevelOuter() != bvNone); }

Integer TvxDBNavigator::TotalButtonWidth()
{
    Integer total = 0;
    for (TvxNavButton* button : AllButtons())
        if (!buttons_->IsHidden(button)) total += button->Width();
    return total;
}

void TvxDBNavigator::AutoSize()
{
    // aligning_ is set so that bounds changes made here do not re-enter AlignButton, and it is
    // restored afterwards even on error. In navigator mode the panel spans the rightmost and
    // bottom edges plus BevelWidth; for example, a right button at left 75 and width 25 with one
    // bevel gives width 101.
    if (autosizeStyle_ == asNone || buttons_->VisibleCount() == 0) return;
    const bool wasAligning = aligning_;
    aligning_ = true;
    try {
        if (autosizeStyle_ == asSizeNavigator) {
            SetBounds(Left(), Top(), BevelWidth() + buttons_->RightButton()->Left() + buttons_->RightButton()->Width(),
                      BevelWidth() + buttons_->BottomButton()->Top() + buttons_->BottomButton()->Height());
        } else {
            SizeButtonsToPanel();
        }
    } catch (...) {
        aligning_ = wasAligning;
        throw;
    }
    aligning_ = wasAligning;
}

// The buttons fill the panel: the lines share the size across, the buttons of a line the size along it, the
// remainders handed out a pixel each to the first lines and buttons.
void TvxDBNavigator::SizeButtonsToPanel()
{
    // Example: horizontal layout, width 100 with no bevel, two lines and height 25. Across gives
    // line heights 13 and 12. A line of three buttons gets widths 34, 33 and 33.
    std::vector<TvxNavButton*> visible;
    for (TvxNavButton* button : AllButtons())
        if (!buttons_->IsHidden(button)) visible.push_back(button);
    const Integer breaks = Integer(std::count_if(visible.begin(), visible.end(),
                                                 [](TvxNavButton* button) { return button->LineBreak(); }));
    const Integer lines = breaks + 1;
    const bool horizontal = layout_ == nlHorizontal;
    const Integer width = Width() - 2 * BevelWidth(), height = Height() - 2 * BevelWidth();
    const Integer across = horizontal ? height : width, along = horizontal ? width : height;
    Integer acrossLeft = across % lines;
    auto sizeLine = [&](size_t first, size_t end) {
        const Integer count = Integer(end - first);
        if (count <= 0) return;
        const Integer lineSize = across / lines + (acrossLeft-- > 0 ? 1 : 0);
        Integer alongLeft = along % count;
        for (size_t i = first; i < end; ++i) {
            const Integer share = along / count + (alongLeft-- > 0 ? 1 : 0);
            TvxNavButton* button = visible[i];
            if (horizontal)
                button->SetBounds(button->Left(), button->Top(), share, lineSize);
            else
                button->SetBounds(button->Left(), button->Top(), lineSize, share);
        }
    };
    size_t lineStart = 0;
    for (size_t i = 0; i < visible.size(); ++i) {
        if (visible[i]->LineBreak()) {
            sizeLine(lineStart, i);
            // A button with LineBreak closes the line before it and begins the next one.
            lineStart = i;
        }
    }
    sizeLine(lineStart, visible.size());
}

void TvxDBNavigator::MatchButtonSizes(TControl* control)
{
    // In vertical layout every button takes the control's width; in horizontal layout it takes its
    // height, which is the size across the line.
    for (TvxNavButton* button : AllButtons()) {
        if (layout_ == nlVertical)
            button->SetBounds(button->Left(), button->Top(), control->Width(), button->Height());
        else
            button->SetBounds(button->Left(), button->Top(), button->Width(), control->Height());
    }
}

void TvxDBNavigator::AlignControls()
{
    // Both entry points skip while aligning or while the list is locked, so layouts already in
    // progress do not start another.
    if (!aligning_ && !buttons_->Locked()) AlignButton(nullptr);
}

void TvxDBNavigator::ChildBoundsChanged(TControl* child)
{
    if (!aligning_ && !buttons_->Locked()) AlignButton(child);
}

// A button that changed bounds gives every button its size across and takes the place of the button under its
// top-left corner (the last place when none); then everything is laid out again.
void TvxDBNavigator::AlignButton(TControl* control)
{
    // Example: dropping a button onto the third button's top-left corner moves it to that index.
    // Dropping it past the last visible button moves it to the end.
    aligning_ = true;
    try {
        if (auto* button = dynamic_cast<TvxNavButton*>(control)) {
            MatchButtonSizes(button);
            TvxNavButton* target = buttons_->ButtonAt(button, button->Left(), button->Top());
            if (!target)
                SetChildOrder(button, buttons_->Count() - 1);
            else if (target != button)
                SetChildOrder(button, target->Index());
        }
        aligning_ = false;
        buttons_->Relayout();
    } catch (...) {
        aligning_ = false;
        throw;
    }
}

void TvxDBNavigator::CheckControl(TControl* control, bool inserting)
{
    auto* button = dynamic_cast<TvxNavButton*>(control);
    // Inserted children must be buttons. Removing a non-button is ignored, and the list is told
    // about each button added or removed.
    if (inserting && !button)
        throw EInvalidOperation("TvxDBNavigator only accepts controls derived from TvxNavButton");
    if (!button) return;
    if (inserting)
        buttons_->ButtonInserted(button);
    else
        buttons_->ButtonRemoved(button);
}

void TvxDBNavigator::Dispatch(TMessage& message)
{
    switch (message.Msg) {
        case CM_CONTROLLISTCHANGE:
            // In CM_CONTROLLISTCHANGE, WParam carries the control and a nonzero LParam means
            // insertion.
            CheckControl(reinterpret_cast<TControl*>(message.WParam), message.LParam != 0);
            break;
        case CM_ENABLEDCHANGED:
            // The base handles the change first and the buttons follow. The early return keeps the
            // base from handling the message twice.
            TCustomPanel::Dispatch(message);
            EnabledChanged();
            return;
        case WM_PAINT:
            // Buttons are created before the first paint goes on to the base handler.
            FirstPaint();
            break;
    }
    TCustomPanel::Dispatch(message);
}

// A navigator without buttons gets the default ones when it first paints; one not yet sized (width 1) becomes a
// row of them.
void TvxDBNavigator::FirstPaint()
{
    // creatingButtons_ blocks re-entry from paint messages raised while the buttons are created.
    // Example: fourteen default buttons 25 wide make an unsized navigator 350 wide, as high as the
    // first button.
    if (creatingButtons_ || buttons_->Count() > 0) return;
    creatingButtons_ = true;
    try {
        buttons_->AddDefaultButtons();
        if (Width() == 1 && buttons_->Count() > 0)
            SetBounds(Left(), Top(), TotalButtonWidth(), buttons_->Buttons(0)->Height());
        else if (buttons_->Count() > 0)
            buttons_->Relayout();
    } catch (...) {
        creatingButtons_ = false;
        throw;
    }
    creatingButtons_ = false;
}

void TvxDBNavigator::CreateWnd()
{
    // Reassigning the same source refreshes the enabling. Layout and size are settled before the
    // base creates the window.
    SetDataSource(DataSource());
    buttons_->Arrange();
    AutoSize();
    TCustomPanel::CreateWnd();
}

void TvxDBNavigator::Loaded()
{
    // After loading, the streamed Flat and ImageList values are pushed to every button.
    TCustomPanel::Loaded();
    SetFlat(flat_);
    SetImageList(imageList_);
}

void TvxDBNavigator::Notification(TComponent* component, TOperation operation)
{
    // A freed source is cleared unless the navigator is itself being destroyed. A freed dataset
    // loses its bookmarks, since GetBookmark registers for its notification. A freed image list is
    // forgotten.
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == DataSource() && !IsDestroying()) SetDataSource(nullptr);
    if (auto* dataSet = dynamic_cast<TDataSet*>(component)) RemoveBookmarks(dataSet);
    if (component == imageList_) imageList_ = nullptr;
}

// ---- bookmark store

TBookmark TvxDBNavigator::GetBookmark(TDataSet* dataSet, bool renew)
{
    // Entries pair a dataset with a bookmark and are searched newest first. Without renew, this
    // returns the newest valid bookmark for the dataset, or an empty one. With renew, each entry
    // for the dataset is replaced in turn by the current position until a valid one can be
    // returned. If the dataset has no entry, one is appended. Buttons refresh after every change.
    if (!dataSet) return {};
    for (auto it = bookmarks_.rbegin(); it != bookmarks_.rend(); ++it) {
        if (it->DataSet != dataSet) continue;
        if (renew) {
            dataSet->FreeBookmark(it->Bookmark);
            it->Bookmark = dataSet->GetBookmark();
            const TBookmark renewed = it->Bookmark;
            buttons_->UpdateButtons(ucRefresh);
            if (!renewed.empty() && dataSet->BookmarkValid(renewed)) return renewed;
            continue;
        }
        if (!it->Bookmark.empty() && dataSet->BookmarkValid(it->Bookmark)) return it->Bookmark;
    }
    if (!renew) return {};
    dataSet->FreeNotification(this);
    bookmarks_.push_back({dataSet, dataSet->GetBookmark()});
    const TBookmark taken = bookmarks_.back().Bookmark;
    buttons_->UpdateButtons(ucRefresh);
    return taken;
}

void TvxDBNavigator::RemoveBookmarks(TDataSet* dataSet)
{
    // Every entry for the dataset is removed in one erase-remove pass; nothing is refreshed here.
    bookmarks_.erase(std::remove_if(bookmarks_.begin(), bookmarks_.end(),
                                    [dataSet](const TvxNavBookmark& mark) { return mark.DataSet == dataSet; }),
                     bookmarks_.end());
}
