/*
 * Builds the form, scrolling and application layers on top of TWinControl. TCustomForm makes its
 * top-level window from border, style and position properties, keeps a record of which of its
 * controls holds the focus and sends enter and exit events along that path, and runs modal loops.
 * TControlScrollBar and TScrollingWinControl keep scroll ranges over the child controls and move
 * those children when scrolled. TApplication owns a hidden window that owns the forms, pumps
 * messages through key, MDI and dialog filters, times hints and reports exceptions. TScreen lists
 * the live forms and records the active form and control, which forms add themselves to on
 * construction and clear on destruction. A static object created during static initialisation
 * makes Application and Screen and registers the streamable classes.
 */
#include "vcl/Forms.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "rtl/InitProc.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/OleStartup.h"
#include "vcl/StdCtrls.h"

// Both are set by the static TGlobals object below; code in this file dereferences them without
// checking for null.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Incremented on each SetFocusedControl call, so a caller that saves it before sending a focus
// message can tell whether a handler moved the focus by comparing afterwards.
Integer focusCount = 0;

// Timer ids on the application window: the first delays the hint's appearance, the second hides
// it; WM_TIMER hands the id to TApplication::HintTimer.
constexpr UINT_PTR hintShowTimer = 1, hintHideTimer = 2;

// The form the hidden application window hands the focus to: the active form, else the main form.
HWND FormToFocus()
{
    // The active form is checked before the main form; a form counts only when its window is
    // visible and enabled, and the root ancestor is returned so an MDI child yields its frame.
    for (TCustomForm* form : {Screen->ActiveForm(), Application->MainForm()})
        if (form && form->HandleAllocated() && IsWindowVisible(form->Handle()) && IsWindowEnabled(form->Handle()))
            return GetAncestor(form->Handle(), GA_ROOT);
    return nullptr;
}

// The application window takes the focus when it is brought forward (by another program, or a second copy of
// this one); once that activation is done the focus goes on to the form, so that typed keys reach it.
LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETFOCUS:
        // Posting defers the hand-off until the queue reaches it, by which time the system's
        // activation handling has finished.
        PostMessageA(window, CM_ENTER, 0, 0);
        return 0;
    case CM_ENTER:
        // The focus may have gone elsewhere since the post, so it is handed on only while the
        // application window still holds it.
        if (GetFocus() == window)
            if (HWND form = FormToFocus()) ::SetFocus(form);
        return 0;
    case WM_TIMER:
        // Each hint timer fires once: it is killed at once, so HintTimer runs a single time per
        // SetTimer.
        KillTimer(window, wParam);
        // An exception cannot pass back through the window procedure into the system, so any
        // failure in the hint code is reported here.
        try {
            Application->HintTimer(wParam);
        } catch (...) {
            Application->HandleException(Application);
        }
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

// The hint of a control, or of the nearest parent that has one.
std::string ControlHint(const TControl* control)
{
    while (control && control->Hint().empty()) control = control->Parent();
    // Walks up Parent() until a non-empty hint is found; a null control, or a chain where none has
    // a hint, gives an empty string.
    return control ? control->Hint() : std::string();
}

// EnumThreadWindows callback for RunModal: appends each visible, enabled top-level window of the
// thread to the vector passed in data, and returns TRUE so enumeration goes on over all of them.
BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM data)
{
    auto* list = reinterpret_cast<std::vector<HWND>*>(data);
    if (IsWindowVisible(window) && IsWindowEnabled(window)) list->push_back(window);
    return TRUE;
}

// The application and screen objects exist for the program's whole life; OLE is started with the application's
// initialisation and ended at shut-down.
struct TGlobals {
    TGlobals()
    {
        ChainOleStartup();
        Application = new TApplication(nullptr);
        Screen = new TScreen(nullptr);
        // The lambda reads the global Application at each call, so the hook reaches whatever
        // object Application points to at that time.
        ApplicationHandleException = [](TObject* sender) { Application->HandleException(sender); };
        // Every listed component class is put in the class registry once, during static
        // initialisation, before any form is read.
        RegisterClasses<TForm, TLabel, TEdit, TMemo, TButton, TCheckBox, TRadioButton, TGroupBox, TComboBox,
                        TListBox, TScrollBox, TScrollBar, TRadioGroup, TBitBtn, TSpeedButton, TPanel, TBevel, TShape,
                        TImage, TTimer, TStatusBar, TMainMenu, TPopupMenu, TMenuItem, TImageList>();
    }
    // Runs at static destruction; it deletes neither Application nor Screen.
    ~TGlobals() { EndOleStartup(); }
} globals;

}  // namespace

// ---- TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner)
{
    // Forms start hidden; showing is a separate step through Show, RunModal or a Visible property
    // read from the form file.
    visible_ = false;
    color_ = clBtnFace;
    parentFont_ = false;
    parentColor_ = false;
    width_ = 320;
    height_ = 240;
    // The form owns its icon object and it always exists, so SetIcon and CreateWindowHandle read
    // its handle without a null check.
    icon_ = std::make_unique<TIcon>();
    // The canvas draws on this form; PaintWindow gives it a device context only for the length of
    // OnPaint.
    auto canvas = std::make_unique<TControlCanvas>();
    canvas->SetControl(this);
    canvas_ = std::move(canvas);
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // fsCreating stays set until AfterConstruction, which keeps ShowOrHideWindow from showing a
    // form whose properties are still being read.
    formState_.Include(fsCreating);
    // Each form adds itself to Screen's list here; the destructor takes it out again.
    Screen->forms_.push_back(this);
}

TCustomForm::~TCustomForm()
{
    // Runs before the clean-up below, so that while children are deleted the form already counts
    // as going away (SetFocusedControl and WndProc test csDestroying).
    Destroying();
    // Application may be gone at shut-down, hence the check; if this was the main form Application
    // forgets it.
    if (Application) Application->FormDestroyed(this);
    auto& forms = Screen->forms_;
    // Erase-remove drops every entry for this form from Screen's list, not only the first.
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // Screen's pointers to this form, or to a control inside it, are cleared so nothing reads a
    // deleted object afterwards.
    if (Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
    if (Screen->focusedForm_ == this) Screen->focusedForm_ = nullptr;
    if (Screen->activeControl_ && ContainsControl(Screen->activeControl_)) Screen->activeControl_ = nullptr;
    activeControl_ = focusedControl_ = nullptr;
    // Children first (they reach the form while they go), then the window, then the other components.
    while (!controls_.empty()) {
        // Children are taken from the back one at a time; RemoveControl runs before delete so
        // controls_ no longer lists a child while its destructor runs.
        TControl* child = controls_.back();
        RemoveControl(child);
        delete child;
    }
    // The window goes after the children's own windows are gone; owned components such as menus
    // and timers go last.
    DestroyHandle();
    DestroyComponents();
}

void TCustomForm::AfterConstruction()
{
    TWinControl::AfterConstruction();
    // InitInheritedComponent runs with TForm as the stopping class while fsCreating is still set,
    // so properties it sets do not show the window yet.
    InitInheritedComponent(this, TForm::StaticClass());
    formState_.Exclude(fsCreating);
    // OnCreate runs only after the resource is read and fsCreating is cleared, so handlers see
    // loaded properties.
    DoCreate();
    // A form visible from creation (an MDI child, or one read visible) shows now.
    if (visible_) ShowOrHideWindow();
}

// The controls, then the components that are not controls (menus, timers, dialogs).
void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The inherited walk reports the controls; owned components that have a parent are skipped
    // below because that walk already covered them.
    TWinControl::GetChildren(proc, root);
    for (Integer i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->HasParent()) proc(Components(i));
}

void TCustomForm::BeforeDestruction()
{
    TWinControl::BeforeDestruction();
    // OnDestroy runs from BeforeDestruction, before the destructor clears focus state and deletes
    // the children, so handlers still find them intact.
    DoDestroy();
}

// Each Property call binds a name to a getter and, where given, a setter; event properties bind
// only the member, and ClientWidth and ClientHeight are marked not stored.
void TCustomForm::Publish(TPublisher<TCustomForm>& p)
{
    p.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    p.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    p.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    p.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons);
    p.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    p.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    p.Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    p.Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    p.Property("AutoScroll", &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll);
    p.Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    p.Property("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
    p.Property("WindowState", &TCustomForm::WindowStateValue, &TCustomForm::SetWindowState).Default(wsNormal);
    p.Property("ClientWidth", &TCustomForm::ClientWidthValue, &TCustomForm::SetClientWidth).Stored(false);
    p.Property("ClientHeight", &TCustomForm::ClientHeightValue, &TCustomForm::SetClientHeight).Stored(false);
    p.Property("OnCreate", &TCustomForm::OnCreate);
    p.Property("OnDestroy", &TCustomForm::OnDestroy);
    p.Property("OnShow", &TCustomForm::OnShow);
    p.Property("OnHide", &TCustomForm::OnHide);
    p.Property("OnActivate", &TCustomForm::OnActivate);
    p.Property("OnDeactivate", &TCustomForm::OnDeactivate);
    p.Property("OnClose", &TCustomForm::OnClose);
    p.Property("OnCloseQuery", &TCustomForm::OnCloseQuery);
    p.Property("OnPaint", &TCustomForm::OnPaint);
    p.Property("OnResize", &TCustomForm::OnResize);
}

void TCustomForm::DoCreate()
{
    // Like the other Do methods and Activate and Deactivate, this fires only when a handler is
    // assigned and lets its exceptions reach the caller.
    if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow()
{
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action)
{
    if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate()
{
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    if (style == formStyle_) return;
    formStyle_ = style;
    // Choosing the MDI child style makes the form visible as well: CreateParams then adds
    // WS_VISIBLE and AfterConstruction shows it.
    if (style == fsMDIChild) visible_ = true;
    // Form style is fixed in window styles at creation, so the window is rebuilt; the border
    // setters below do the same.
    RecreateWnd();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == borderStyle_) return;
    borderStyle_ = style;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    if (icons == borderIcons_) return;
    borderIcons_ = icons;
    RecreateWnd();
}

void TCustomForm::SetIcon(TIcon* icon)
{
    // The form keeps its own copy of the icon handle, so the caller's TIcon may be freed; a null
    // icon, or one without a handle, clears the form's icon.
    icon_->SetHandle(icon && icon->Handle() ? CopyIcon(icon->Handle()) : nullptr);
    // Without a window the icon is attached later by CreateWindowHandle.
    if (handle_) SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_->Handle()));
}

void TCustomForm::SetMenu(TMainMenu* menu)
{
    // The old bar is detached from the window before the pointer changes; a null menu just leaves
    // the window without one.
    if (menu_ && handle_) ::SetMenu(handle_, nullptr);
    menu_ = menu;
    if (menu_) {
        menu_->FreeNotification(this);
        // HasMenuBar decides whether the window shows the bar; with no window yet
        // CreateWindowHandle attaches it later.
        if (handle_ && HasMenuBar()) ::SetMenu(handle_, menu_->Handle());
    }
}

TRect TCustomForm::ClientRect()
{
    // Once a window exists, or whenever the form is not loading, the real window is made if needed
    // and asked for its client area.
    if (handle_ || !state_.Contains(csLoading)) {
        HandleNeeded();
        return TWinControl::ClientRect();
    }
    // While the form file is read the window is not made: properties read later (the form style among them) would
    // make it anew. The client area is the window's size less the frame its style gives.
    TCreateParams params;
    // The frame size is got by adjusting an empty rectangle; for example a 320 by 240 form whose
    // frame adds 16 across and 39 down has a 304 by 201 client area, and a frame bigger than the
    // form clamps to 0.
    CreateParams(params);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, params.Style, HasMenuBar(), params.ExStyle);
    return TRect{0, 0, std::max<Integer>(0, width_ - (frame.right - frame.left)),
                 std::max<Integer>(0, height_ - (frame.bottom - frame.top))};
}

TWindowState TCustomForm::WindowState()
{
    // With a window the live state is read, since the user may have minimised or maximised it;
    // before that the stored value is returned.
    if (handle_) {
        if (IsIconic(handle_)) return wsMinimized;
        if (IsZoomed(handle_)) return wsMaximized;
        return wsNormal;
    }
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState state)
{
    // The value is stored even while hidden; ShowOrHideWindow uses it at the next show.
    windowState_ = state;
    if (handle_ && IsWindowVisible(handle_)) {
        // The table is indexed by state, so it relies on wsNormal, wsMinimized and wsMaximized
        // being 0, 1 and 2.
        static const int commands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
        ShowWindow(handle_, commands[state]);
    }
}

Integer TCustomForm::MDIChildCount() const
{
    Integer count = 0;
    // Counts forms in Screen's list whose window is a child of this frame's MDI client; forms of
    // other frames, or without a window, are skipped.
    for (TCustomForm* form : Screen->forms_)
        if (form->formStyle_ == fsMDIChild && form->handle_ && GetParent(form->handle_) == clientHandle_) ++count;
    // A form that is not a frame has no client and counts zero.
    return clientHandle_ ? count : 0;
}

TCustomForm* TCustomForm::MDIChildren(Integer index) const
{
    // Uses the same test and order as MDIChildCount, counting index down to the match, so index 0
    // is the first such child in Screen's list.
    for (TCustomForm* form : Screen->forms_)
        if (clientHandle_ && form->formStyle_ == fsMDIChild && form->handle_ && GetParent(form->handle_) == clientHandle_ &&
            index-- == 0)
            return form;
    // An index outside 0 to MDIChildCount()-1, or any index on a form without an MDI client, ends
    // here.
    throw EListError("List index out of bounds");
}

TCustomForm* TCustomForm::ActiveMDIChild() const
{
    if (!clientHandle_) return nullptr;
    // The MDI client reports its active child window; FindControl maps it to a control, and the
    // cast gives null when that control is not a form.
    auto active = reinterpret_cast<HWND>(SendMessageA(clientHandle_, WM_MDIGETACTIVE, 0, 0));
    return dynamic_cast<TCustomForm*>(FindControl(active));
}

void TCustomForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // Style and ExStyle are assigned, not added to, so the inherited window styles are replaced by
    // ones built from the form's own properties.
    params.Style = WS_CLIPCHILDREN;
    params.ExStyle = WS_EX_CONTROLPARENT;
    switch (borderStyle_) {
    case bsNone:
        params.Style |= WS_POPUP;
        break;
    case bsSingle:
        params.Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        params.Style |= WS_POPUP | WS_CAPTION;
        params.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case bsToolWindow:
        params.Style |= WS_CAPTION;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // A system menu is added only with a border; minimise and maximise boxes are left off dialog
    // and tool-window frames.
    if (borderStyle_ != bsNone && borderIcons_.Contains(biSystemMenu)) {
        params.Style |= WS_SYSMENU;
        if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
            if (borderIcons_.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (!enabled_) params.Style |= WS_DISABLED;
    if (formStyle_ == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
    // Default placement lets the system choose the position; the designed width and height are
    // kept.
    if (position_ == poDefault || position_ == poDefaultPosOnly) params.X = params.Y = CW_USEDEFAULT;
    // Every form's window is owned by the application window, which Handle() makes on first use.
    params.WndParent = Application->Handle();
    // The hidden application window owns every form, so the form that stands for the program (the main form, or one
    // shown before there is any) asks for its taskbar button.
    if (!Application->MainForm() || Application->MainForm() == this) params.ExStyle |= WS_EX_APPWINDOW;
    // An MDI child's params are replaced wholesale: border style and icons are ignored and it is a
    // sizeable captioned child of the main form's MDI client.
    if (formStyle_ == fsMDIChild) {
        TCustomForm* main = Application->MainForm();
        // The main form must be an MDI frame; otherwise creation stops with EInvalidOperation
        // before any window is made.
        if (!main || main->formStyle_ != fsMDIForm) throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        params.ExStyle |= WS_EX_MDICHILD;
        params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                       WS_MINIMIZEBOX | WS_MAXIMIZEBOX | (visible_ ? WS_VISIBLE : 0);
        params.WndParent = main->ClientHandle();
    }
}

namespace {

// The MDI client fills the frame's client area. Its children keep the styles they ask for, it paints around its
// siblings (panels of the frame beside it), and it has no scroll bars: forms here do not scroll.
HWND CreateMDIClient(HWND frame)
{
    // No window menu is given; the second field is the command id the MDI client gives its first
    // child window.
    CLIENTCREATESTRUCT client{nullptr, 0xFF00};
    RECT rect;
    // The client starts over the frame's whole client area; AlignControls later moves it beside
    // aligned controls.
    GetClientRect(frame, &rect);
    return CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                           WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE | MDIS_ALLCHILDSTYLES, 0, 0,
                           rect.right, rect.bottom, frame, nullptr, GetModuleHandleA(nullptr), &client);
}

}  // namespace

void TCustomForm::CreateWindowHandle(const TCreateParams& params)
{
    TWinControl::CreateWindowHandle(params);
    // Creation can fail without throwing; nothing is attached then.
    if (!handle_) return;
    // The MDI client is made as soon as the frame exists, so child forms' CreateParams find
    // ClientHandle set.
    if (formStyle_ == fsMDIForm) clientHandle_ = CreateMDIClient(handle_);
    if (HasMenuBar()) ::SetMenu(handle_, menu_->Handle());
    if (icon_->Handle()) SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_->Handle()));
}

void TCustomForm::DestroyWnd()
{
    if (menu_) ::SetMenu(handle_, nullptr);
    // An MDI child's window is destroyed by the MDI client on WM_MDIDESTROY; the caption is saved
    // to text_ so a rebuilt window keeps it, and the handle is cleared without the inherited
    // destruction.
    if (formStyle_ == fsMDIChild && handle_) {
        if (TCustomForm* main = Application->MainForm(); main && main->clientHandle_) {
            HWND window = handle_;
            text_ = GetText();
            SendMessageA(main->clientHandle_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
            handle_ = nullptr;
            return;
        }
    }
    TWinControl::DestroyWnd();
    // For a frame the MDI client went with the frame's window, so only the stale handle needs
    // clearing.
    clientHandle_ = nullptr;
}

void TCustomForm::PaintWindow(HDC dc)
{
    // Without OnPaint the canvas is not touched.
    if (!OnPaint) return;
    // The canvas borrows the paint DC only while OnPaint runs, with the form's font and colour; it
    // is detached on both the normal and the exception path so it never holds the DC past this
    // call.
    canvas_->SetHandle(dc);
    canvas_->Font()->Assign(font_.get());
    canvas_->Brush()->SetColor(color_);
    try {
        OnPaint(this);
    } catch (...) {
        canvas_->SetHandle(nullptr);
        throw;
    }
    canvas_->SetHandle(nullptr);
}

void TCustomForm::Show()
{
    SetVisible(true);
    // MDI children are ordered by their client (ShowOrHideWindow activates them), so only other
    // forms are raised.
    if (handle_ && formStyle_ != fsMDIChild) BringWindowToTop(handle_);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::ApplyPosition()
{
    // Positioning happens once per form, at its first show; later shows keep wherever the form has
    // been moved.
    if (positioned_) return;
    positioned_ = true;
    TCustomForm* center = nullptr;
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        // Both modes centre on Screen's size: a 320 by 240 form on a 1920 by 1080 screen lands at
        // 800, 420.
        SetBounds((Screen->Width() - width_) / 2, (Screen->Height() - height_) / 2, width_, height_);
        return;
    case poMainFormCenter:
        center = Application->MainForm();
        break;
    case poOwnerFormCenter:
        center = dynamic_cast<TCustomForm*>(Owner());
        break;
    // poDesigned and the default-position modes keep the bounds the form has.
    default:
        return;
    }
    // A form cannot centre on itself; with no other form to centre on it falls back to the screen
    // centre.
    if (!center || center == this) center = nullptr;
    // Centred on a 600 by 400 form at 100, 50, a 320 by 240 form goes to 240, 130.
    if (center)
        SetBounds(center->Left() + (center->Width() - width_) / 2, center->Top() + (center->Height() - height_) / 2,
                  width_, height_);
    else
        SetBounds((Screen->Width() - width_) / 2, (Screen->Height() - height_) / 2, width_, height_);
}

void TCustomForm::ShowOrHideWindow()
{
    // Visibility changes while loading or constructing are deferred; AfterConstruction calls this
    // again once fsCreating is cleared.
    if (state_.Contains(csLoading) || formState_.Contains(fsCreating)) return;
    if (visible_) {
        // The window exists before OnShow runs, so handlers may use it.
        HandleNeeded();
        // fsShowing marks that OnShow is running and is cleared on both the normal and the
        // exception path.
        formState_.Include(fsShowing);
        try {
            DoShow();
        } catch (...) {
            formState_.Exclude(fsShowing);
            throw;
        }
        formState_.Exclude(fsShowing);
        // Placed after OnShow, which may size the form.
        ApplyPosition();
        // Indexed by windowState_ in the same order as SetWindowState's table.
        static const int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        ShowWindow(handle_, commands[windowState_]);
        // An MDI child is then made its client's active child.
        if (formStyle_ == fsMDIChild)
            SendMessageA(GetParent(handle_), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(handle_), 0);
    } else if (handle_) {
        // An MDI child cannot be hidden; the exception reaches whoever changed Visible.
        if (formStyle_ == fsMDIChild) throw EInvalidOperation("Cannot hide an MDI Child Form");
        DoHide();
        ShowWindow(handle_, SW_HIDE);
    }
}

void TCustomForm::Close()
{
    // A modal form is not closed here: mrCancel makes RunModal's loop call CloseModal, which runs
    // the close events.
    if (formState_.Contains(fsModal)) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    // By default an MDI child minimises when it has a minimise icon and otherwise stays; OnClose
    // may change the action.
    if (formStyle_ == fsMDIChild) action = borderIcons_.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    // caNone, whether by default or from the handler, cancels the close.
    if (action == caNone) return;
    // Closing the main form ends the application whatever other action was chosen.
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        // caFree defers deletion through a posted CM_RELEASE, so the form outlives the handler
        // that asked for it.
        Release();
        break;
    default:
        break;
    }
}

bool TCustomForm::CloseQuery()
{
    if (formStyle_ == fsMDIForm) {
        // A frame asks each of its MDI children first; the first refusal stops the query and the
        // frame's own OnCloseQuery does not run.
        for (Integer i = 0; i < MDIChildCount(); ++i)
            if (!MDIChildren(i)->CloseQuery()) return false;
    }
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

// Dispatch deletes the form when CM_RELEASE arrives, after the current message's handlers have
// returned.
void TCustomForm::Release() { PostMessageA(Handle(), CM_RELEASE, 0, 0); }

TModalResult TCustomForm::ShowModal() { return DialogService()->ShowModal(this); }

TModalResult TCustomForm::RunModal()
{
    // A form may become modal only while hidden, enabled, not already modal and not an MDI child.
    if (visible_ || !enabled_ || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // Any mouse capture is cancelled so a drag in another window does not carry on under the modal
    // form.
    if (GetCapture()) SendMessageA(GetCapture(), WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    formState_.Include(fsModal);
    // The active window and focused form are saved so restore() can put them back afterwards.
    HWND activeWindow = GetActiveWindow();
    TCustomForm* focusedForm = Screen->focusedForm_;
    OwnByActiveWindow(activeWindow);
    std::vector<HWND> disabled;
    // Every visible, enabled window of this thread is disabled; the form is still hidden here, so
    // its own window is not in the list and stays the only one taking input.
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabledWindow, reinterpret_cast<LPARAM>(&disabled));
    for (HWND window : disabled) EnableWindow(window, FALSE);
    // restore runs on both normal and exception exits: it re-enables exactly the windows disabled
    // above, hides the form, gives ownership back to the application window and restores
    // activation.
    auto restore = [&] {
        for (HWND window : disabled) EnableWindow(window, TRUE);
        if (handle_ && IsWindowVisible(handle_)) {
            Perform(CM_DEACTIVATE);
            ShowOrHideWindowQuietly();
        }
        visible_ = false;
        if (handle_) SetWindowLongPtrA(handle_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Application->Handle()));
        if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
        // The saved form is restored only if it is still in Screen's list, since it may have been
        // destroyed during the modal run.
        if (focusedForm && std::find(Screen->forms_.begin(), Screen->forms_.end(), focusedForm) != Screen->forms_.end())
            Screen->focusedForm_ = focusedForm;
        formState_.Exclude(fsModal);
    };
    try {
        modalResult_ = mrNone;
        Show();
        SetForegroundWindow(handle_);
        // Each turn handles one message or idles; a result other than mrNone triggers CloseModal,
        // which may set it back to mrNone and keep the loop going, and Terminate ends it with
        // mrCancel.
        do {
            Application->HandleMessage();
            if (Application->Terminated())
                modalResult_ = mrCancel;
            else if (modalResult_ != mrNone)
                CloseModal();
        } while (modalResult_ == mrNone);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return modalResult_;
}

// A modal form is owned by the window it stands over (the active one, else the program's active form) while it
// shows, so that a window manager keeps it in front of that window; the application window owns it again after.
void TCustomForm::OwnByActiveWindow(HWND activeWindow)
{
    // The root ancestor is used so a child window or MDI child resolves to its top-level window.
    HWND owner = activeWindow ? GetAncestor(activeWindow, GA_ROOT) : FormToFocus();
    HandleNeeded();
    // The form never becomes its own owner.
    if (owner && owner != handle_)
        SetWindowLongPtrA(handle_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

void TCustomForm::ShowOrHideWindowQuietly()
{
    // Hides the window and fires OnHide without going through Visible, so RunModal can hide the
    // form while it sets visible_ itself.
    DoHide();
    ShowWindow(handle_, SW_HIDE);
}

// A close that raises is reported by the application, and the form stays open as the user left it.
void TCustomForm::CloseModal()
{
    try {
        // If CloseQuery refuses, action stays caNone, which resets modalResult_ and keeps the
        // modal loop running.
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        switch (action) {
        case caNone:
            modalResult_ = mrNone;
            break;
        // caFree still ends the loop with the current result; the form is deleted later by
        // CM_RELEASE.
        case caFree:
            Release();
            break;
        default:
            break;
        }
    } catch (...) {
        // A failing close handler also keeps the loop running, with the form still showing.
        modalResult_ = mrNone;
        Application->HandleException(this);
    }
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (activeControl_ == control) return;
    // The control must belong to this form and not be the form itself; its ability to take the
    // focus is checked only when not loading.
    if (control && (control == this || GetParentForm(control) != this ||
                    (!state_.Contains(csLoading) && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    // While loading, or while the form is inactive, only the field is stored; SetActive applies it
    // later.
    if (!state_.Contains(csLoading) && active_) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* control)
{
    // wasActive is read before SetActiveControl; an inactive form is then activated, which focuses
    // the control as well.
    const bool wasActive = active_;
    SetActiveControl(control);
    if (!wasActive) SetFocus();
}

// A control that can no longer hold the focus (disabled or hidden) passes it to the next tab stop before it goes, as
// the system's dialogs do; with none left the form itself takes it, so keys never reach a window without the focus.
void TCustomForm::DefocusControl(TWinControl* control)
{
    // Acts only when the active control is the given control or lies inside it.
    if (!control->ContainsControl(activeControl_)) return;
    SetActiveControl(FindNextControl(activeControl_, true, true, false));
}

void TCustomForm::SendCancelMode(TControl* sender)
{
    // The active control hears first; a capturing control that is not the active one is told
    // separately, so neither gets the message twice.
    if (active_ && activeControl_) activeControl_->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
    TControl* capture = GetCaptureControl();
    if (capture && capture != activeControl_) capture->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

void TCustomForm::ControlDestroyed(TWinControl* control)
{
    // Pointers to the destroyed control, or to any control inside it, are cleared in the form and
    // in Screen.
    if (control->ContainsControl(activeControl_)) activeControl_ = nullptr;
    if (control->ContainsControl(focusedControl_)) focusedControl_ = nullptr;
    if (Screen->activeControl_ && control->ContainsControl(Screen->activeControl_)) Screen->activeControl_ = nullptr;
}

void TCustomForm::SetFocus()
{
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (formStyle_ == fsMDIChild) {
        // An MDI child is activated through the main form's MDI client instead of becoming the
        // foreground window.
        if (TCustomForm* main = Application->MainForm())
            SendMessageA(main->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Handle()), 0);
    }
    // A minimised form is restored before it is activated.
    if (IsIconic(Handle())) ShowWindow(handle_, SW_RESTORE);
    if (formStyle_ != fsMDIChild) SetForegroundWindow(handle_);
    SetActive(true);
}

void TCustomForm::SetWindowFocus()
{
    // With no active control the form's own window takes the focus.
    TWinControl* target = activeControl_ ? activeControl_ : this;
    ::SetFocus(target->Handle());
}

void TCustomForm::SetActive(bool active)
{
    // Deactivation cancels any mode, such as a drag, still in progress in the form.
    if (active_ && !active) SendCancelMode(nullptr);
    active_ = active;
    if (!active_) return;
    // A form activated with no active control takes the one FindNextControl gives when started
    // from null.
    if (!activeControl_) activeControl_ = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
}

// Sends CM_ENTER/CM_EXIT; false when the handler moved the focus elsewhere or raised (failure then holds it).
bool TCustomForm::SendFocusMessage(TWinControl* control, Cardinal msg, std::exception_ptr* failure)
{
    // Any SetFocusedControl run inside the handler increments focusCount, which is how a moved
    // focus is detected.
    const Integer count = focusCount;
    try {
        control->Perform(msg);
    } catch (...) {
        *failure = std::current_exception();
        return false;
    }
    return focusCount == count;
}

// The form's focus bookkeeping when a window of it takes the focus: the controls left get CM_EXIT (from the inside
// out), the controls entered CM_ENTER (from the outside in). An exit handler that moves the focus stops the move;
// one that raises keeps the focus where it was and the exception is shown afterwards.
bool TCustomForm::SetFocusedControl(TWinControl* control)
{
    // A form going away gets the focus back from its dying children: it must not become active again.
    if (state_.Contains(csDestroying)) return false;
    // Incremented before anything else, so a nested call made from a handler changes the value
    // callers compare against.
    ++focusCount;
    activeControl_ = control != this ? control : nullptr;
    Screen->activeControl_ = control;
    Screen->activeForm_ = this;
    // A control already in the middle of being focused stops re-entry here; the Guard clears
    // csFocusing on every return below.
    if (control->ControlState().Contains(csFocusing)) return false;
    control->SetControlState(control->ControlState() + TControlState{csFocusing});
    struct Guard {
        TWinControl* c;
        ~Guard() { c->SetControlState(c->ControlState() - TControlState{csFocusing}); }
    } guard{control};

    // When the focus comes from another form, that form is deactivated first and this one
    // activated, each checked for a focus move by its handler.
    const bool formEntered = Screen->focusedForm_ != this;
    if (formEntered) {
        if (TCustomForm* previous = Screen->focusedForm_) {
            // Cleared before CM_DEACTIVATE, so a nested call does not treat the old form as still
            // focused.
            Screen->focusedForm_ = nullptr;
            const Integer count = focusCount;
            previous->Perform(CM_DEACTIVATE);
            if (count != focusCount) return false;
            // No control of the form left has the focus: its buttons show its default button again.
            previous->Perform(CM_FOCUSCHANGED, 0, 0);
        }
        Screen->focusedForm_ = this;
        const Integer count = focusCount;
        Perform(CM_ACTIVATE);
        if (count != focusCount) return false;
    }
    // focusedControl_ records where the enter and exit chain stands; a form with no record starts
    // at itself.
    if (!focusedControl_) focusedControl_ = this;
    if (focusedControl_ == control) {
        if (formEntered) Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
        return true;
    }

    // Exit phase: climbs from the old focused control to the nearest ancestor that also contains
    // the new one, sending CM_EXIT to each control left; moving from an edit in Panel1 to a button
    // in Panel2 exits the edit, then Panel1.
    TWinControl* previous = focusedControl_;
    while (focusedControl_ && !focusedControl_->ContainsControl(control)) {
        TWinControl* leaving = focusedControl_;
        focusedControl_ = leaving->Parent();
        std::exception_ptr failure;
        if (!SendFocusMessage(leaving, CM_EXIT, &failure)) {
            if (failure) {
                // A raising exit handler rolls the focus back to the control it left from, then
                // the exception is reported with the control that raised it as sender.
                focusedControl_ = previous;
                activeControl_ = previous != this ? previous : nullptr;
                Screen->activeControl_ = previous;
                ::SetFocus(previous->Handle());
                try {
                    std::rethrow_exception(failure);
                } catch (...) {
                    Application->HandleException(leaving);
                }
            }
            return false;
        }
    }
    // Enter phase: each turn finds the child of focusedControl_ on the path down to control and
    // enters it, so in the example above Panel2 is entered, then the button.
    while (focusedControl_ != control) {
        TWinControl* entering = control;
        while (entering->Parent() != focusedControl_) entering = entering->Parent();
        focusedControl_ = entering;
        std::exception_ptr failure;
        const bool stayed = SendFocusMessage(entering, CM_ENTER, &failure);
        // An enter failure does not roll back: it is reported, and the walk stops because
        // SendFocusMessage returned false.
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (...) {
                Application->HandleException(entering);
            }
        }
        if (!stayed) return false;
    }
    // Every scrolling ancestor scrolls the control into view, innermost first.
    for (TWinControl* parent = control->Parent(); parent; parent = parent->Parent())
        if (auto* scrolling = dynamic_cast<TScrollingWinControl*>(parent)) scrolling->ScrollInView(control);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    return true;
}

bool TCustomForm::IsShortCut(TWMKey& message)
{
    // The form's own menu is tried first; an MDI child then tries the frame's menu, so frame
    // shortcuts work while a child is active.
    if (menu_ && menu_->IsShortCut(message)) return true;
    if (formStyle_ == fsMDIChild) {
        if (TCustomForm* main = Application->MainForm(); main && main != this && main->menu_)
            return main->menu_->IsShortCut(message);
    }
    return false;
}

bool TCustomForm::DoKeyDown(TWMKey& message)
{
    // A handler that sets CharCode to zero consumes the key, and the true result reports that.
    KeyDown(message.CharCode, KeyDataToShiftState(message.KeyData));
    return message.CharCode == 0;
}

bool TCustomForm::DoKeyUp(TWMKey& message)
{
    KeyUp(message.CharCode, KeyDataToShiftState(message.KeyData));
    return message.CharCode == 0;
}

bool TCustomForm::DoKeyPress(TWMKey& message)
{
    // The character goes through a char copy that the handler may replace; it is written back as a
    // byte, and zero means consumed.
    char ch = char(message.CharCode);
    KeyPress(ch);
    message.CharCode = Byte(ch);
    return ch == 0;
}

void TCustomForm::MenuCommand(Word id)
{
    // The form's menu handles its own command ids first; a frame passes the rest to the active MDI
    // child's menu.
    if (menu_ && menu_->DispatchCommand(id)) return;
    if (formStyle_ == fsMDIForm) {
        if (TCustomForm* child = ActiveMDIChild(); child && child->menu_) child->menu_->DispatchCommand(id);
    }
}

void TCustomForm::WndProc(TMessage& message)
{
    // The focus given to the form's window is passed on at once: a frame's to its active MDI
    // child, any other form's to its active control; a form being destroyed handles the message
    // normally.
    if (message.Msg == WM_SETFOCUS && !state_.Contains(csDestroying)) {
        HWND target = nullptr;
        if (formStyle_ == fsMDIForm) {
            if (TCustomForm* child = ActiveMDIChild()) target = child->Handle();
        } else if (activeControl_ && activeControl_ != this) {
            target = activeControl_->Handle();
        }
        if (target) {
            ::SetFocus(target);
            return;
        }
    }
    TWinControl::WndProc(message);
}

void TCustomForm::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_DIALOGKEY: {
        const TWMKey& key = MessageAs<TWMKey>(message);
        // A Tab asks for every shift key, read together; the other keys for Alt alone.
        TShiftState shift;
        // For example Shift+Tab gives ssShift only and moves backwards; Ctrl+Tab has ssCtrl and is
        // left to the inherited dispatch.
        if (key.CharCode == VK_TAB)
            shift = GetShiftState();
        else if (GetKeyState(VK_MENU) < 0)
            shift.Include(ssAlt);
        // Any combination with Alt falls through to the inherited dispatch.
        if (!shift.Contains(ssAlt)) {
            if (key.CharCode == VK_TAB && !shift.Contains(ssCtrl)) {
                SelectNext(activeControl_, !shift.Contains(ssShift), true);
                // Result 1 marks the key as handled.
                message.Result = 1;
                return;
            }
            // Arrow keys move only among the active control's siblings within its parent: right
            // and down forward, left and up back.
            if ((key.CharCode == VK_LEFT || key.CharCode == VK_RIGHT || key.CharCode == VK_UP ||
                 key.CharCode == VK_DOWN) && activeControl_ && activeControl_->Parent()) {
                activeControl_->Parent()->SelectNext(activeControl_,
                                                     key.CharCode == VK_RIGHT || key.CharCode == VK_DOWN, false);
                message.Result = 1;
                return;
            }
        }
        break;
    }
    case CM_ACTIVATE:
        Activate();
        return;
    case CM_DEACTIVATE:
        Deactivate();
        return;
    case CM_FOCUSCHANGED:
        // Buttons learn which control has the focus (the default button is active unless a button is focused).
        NotifyFocusChanged(message);
        return;
    case CM_VISIBLECHANGED:
        ShowOrHideWindow();
        return;
    case CM_RELEASE:
        // The form is deleted here, so nothing may touch this after the return.
        delete this;
        return;
    case WM_ACTIVATE: {
        // Default handling runs first, so the system's own activation of the window completes
        // before the form's focus logic.
        DefaultHandler(message);
        const bool active = LOWORD(message.WParam) != WA_INACTIVE;
        // The frame's default handling has given the focus to its active child, which puts it back on its own
        // control; a control of the frame must not take it from there.
        if (formStyle_ == fsMDIForm && active && ActiveMDIChild())
            active_ = true;
        else if (formStyle_ != fsMDIChild)
            SetActive(active);
        return;
    }
    case WM_MDIACTIVATE:
        DefaultHandler(message);
        // LParam names the window being activated; this child is active only when that is its own
        // handle, so all other children become inactive.
        if (formStyle_ == fsMDIChild) SetActive(reinterpret_cast<HWND>(message.LParam) == handle_);
        return;
    case WM_CLOSE:
        // The system's close request goes through Close, so OnCloseQuery and OnClose run.
        Close();
        return;
    case WM_CANCELMODE:
        SendCancelMode(nullptr);
        DefaultHandler(message);
        return;
    case WM_COMMAND:
        // A menu command has no control window and notification code 0; control notifications fall
        // through.
        if (message.LParam == 0 && HIWORD(message.WParam) == 0) {
            MenuCommand(LOWORD(message.WParam));
            // A frame also passes the command to the default frame handling, which acts on
            // commands of its own.
            if (formStyle_ == fsMDIForm) DefaultHandler(message);
            return;
        }
        break;
    case WM_INITMENUPOPUP:
        // A menu's own OnClick runs as its pop-up opens (not the window menu's); it may set its items' states.
        if (!HIWORD(message.LParam)) DispatchOwnedMenuPopup(this, reinterpret_cast<HMENU>(message.WParam));
        break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        // A menu's owner-drawn item: found by its command among the form's menus.
        if (reinterpret_cast<const MEASUREITEMSTRUCT*>(message.LParam)->CtlType == ODT_MENU &&
            DispatchOwnedMenuDrawing(this, message))
            return;
        break;
    case WM_SIZE:
        // The frame's default handling stretches the MDI client over the whole client area (the first showing sends
        // WM_SIZE alone): it goes back beside the aligned controls.
        DefaultHandler(message);
        // The frame's aligned controls are placed again and the MDI client moved into the area
        // left.
        if (formStyle_ == fsMDIForm) AlignControls();
        if (OnResize) OnResize(this);
        return;
    case WM_GETMINMAXINFO:
        DefaultHandler(message);
        // The default limits are filled in first, then the form's constraints override them.
        ConstrainTracking(*reinterpret_cast<MINMAXINFO*>(message.LParam));
        return;
    case WM_WINDOWPOSCHANGED:
        TWinControl::Dispatch(message);
        if (formStyle_ == fsMDIForm) AlignControls();
        return;
    default:
        break;
    }
    TWinControl::Dispatch(message);
}

// The user sizes the form within its constraints.
void TCustomForm::ConstrainTracking(MINMAXINFO& info) const
{
    // Only positive limits apply and zero keeps the system's value: MinWidth 200 with MaxWidth 0
    // stops the user going below 200 but sets no upper bound.
    if (constraints_->MinWidth() > 0) info.ptMinTrackSize.x = constraints_->MinWidth();
    if (constraints_->MinHeight() > 0) info.ptMinTrackSize.y = constraints_->MinHeight();
    if (constraints_->MaxWidth() > 0) info.ptMaxTrackSize.x = constraints_->MaxWidth();
    if (constraints_->MaxHeight() > 0) info.ptMaxTrackSize.y = constraints_->MaxHeight();
}

void TCustomForm::NotifyFocusChanged(TMessage& message)
{
    std::vector<TWinControl*> all;
    // Every control in the tab order gets the message with the same parameters; LParam is the
    // focused control, or 0 when the form lost the focus.
    GetTabOrderList(all);
    for (TWinControl* control : all) control->Perform(CM_FOCUSCHANGED, message.WParam, message.LParam);
}

void TCustomForm::AlignControls()
{
    // AlignChildren places aligned controls and returns the client area they leave; the MDI client
    // is moved into that remainder.
    const TRect rest = AlignChildren();
    if (clientHandle_)
        MoveWindow(clientHandle_, rest.left, rest.top, rest.right - rest.left, rest.bottom - rest.top, TRUE);
}

void TCustomForm::DefaultHandler(TMessage& message)
{
    // MDI windows pass unhandled messages to the MDI default procedures instead of the plain one;
    // the handle check covers calls before the window exists.
    if (handle_ && formStyle_ == fsMDIChild) {
        message.Result = DefMDIChildProcA(handle_, message.Msg, message.WParam, message.LParam);
        return;
    }
    if (handle_ && formStyle_ == fsMDIForm) {
        message.Result = DefFrameProcA(handle_, clientHandle_, message.Msg, message.WParam, message.LParam);
        return;
    }
    TWinControl::DefaultHandler(message);
}

// ---- scrolling controls

void TControlScrollBar::Publish(TPublisher<TControlScrollBar>& p)
{
    p.Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
    p.Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
    p.Property("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
    p.Property("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0);
    p.Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

void TControlScrollBar::Assign(TPersistent* source)
{
    if (auto* bar = dynamic_cast<TControlScrollBar*>(source)) {
        increment_ = bar->increment_;
        margin_ = bar->margin_;
        visible_ = bar->visible_;
        // Range is set before position, so the copied position is clamped against the new range;
        // the other fields are copied without updating the bar.
        SetRange(bar->range_);
        SetPosition(bar->position_);
        return;
    }
    TPersistent::Assign(source);
}

Integer TControlScrollBar::PageSize() const
{
    const TRect client = control_->ClientRect();
    // The visible extent along the bar: client width for the horizontal bar, client height for the
    // vertical one.
    return kind_ == sbHorizontal ? client.right : client.bottom;
}

// Example: range 1000 with a 300-pixel page gives a maximum of 700; a range at or below the page
// gives 0.
Integer TControlScrollBar::MaxPosition() const { return std::max<Integer>(0, range_ - PageSize()); }

// The bar shows only when enabled and the content is larger than the page.
bool TControlScrollBar::IsScrollBarVisible() const { return visible_ && range_ > PageSize(); }

void TControlScrollBar::SetPosition(Integer position)
{
    // The position is clamped to 0..MaxPosition, and children move by the opposite of the change:
    // scrolling from 100 to 160 gives delta -60, moving each child 60 pixels back.
    position = std::clamp<Integer>(position, 0, MaxPosition());
    if (position == position_) return;
    const Integer delta = position_ - position;
    position_ = position;
    if (kind_ == sbHorizontal)
        control_->ScrollBy(delta, 0);
    else
        control_->ScrollBy(0, delta);
    Update();
}

void TControlScrollBar::SetRange(Integer range)
{
    range_ = std::max<Integer>(range, 0);
    Update();
    // A shrinking range pulls the position back within it.
    if (position_ > MaxPosition()) SetPosition(MaxPosition());
}

void TControlScrollBar::SetMargin(Integer margin)
{
    margin_ = std::max<Integer>(margin, 0);
    // The margin enters the range only through the owner's auto-scroll calculation, so the owner
    // recomputes it.
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool visible)
{
    visible_ = visible;
    Update();
}

void TControlScrollBar::Update()
{
    // Without a window there is nothing to set; CreateWindowHandle updates both bars once one
    // exists.
    if (!control_->HandleAllocated()) return;
    const int bar = kind_ == sbHorizontal ? SB_HORZ : SB_VERT;
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    // A hidden bar is sent zero range, page and position; a shown one has nMax of range_-1, so the
    // positions run 0..range_-1.
    if (IsScrollBarVisible()) {
        info.nMax = range_ - 1;
        info.nPage = UINT(PageSize());
        info.nPos = position_;
    }
    ShowScrollBar(control_->Handle(), bar, IsScrollBarVisible());
    SetScrollInfo(control_->Handle(), bar, &info, TRUE);
}

void TControlScrollBar::Scroll(Word code, Integer thumb)
{
    // A page step is the page less one increment, but never less than one increment: a 300-pixel
    // page with increment 8 steps 292, a 5-pixel page steps 8.
    const Integer page = std::max<Integer>(PageSize() - increment_, increment_);
    switch (code) {
    case SB_LINEUP:
        SetPosition(position_ - increment_);
        break;
    case SB_LINEDOWN:
        SetPosition(position_ + increment_);
        break;
    case SB_PAGEUP:
        SetPosition(position_ - page);
        break;
    case SB_PAGEDOWN:
        SetPosition(position_ + page);
        break;
    // thumb is the track position Dispatch reads from the bar itself.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        SetPosition(thumb);
        break;
    case SB_TOP:
        SetPosition(0);
        break;
    case SB_BOTTOM:
        SetPosition(MaxPosition());
        break;
    default:
        break;
    }
}

// Both bars are owned here and point back at this control, so they live as long as it does.
TScrollingWinControl::TScrollingWinControl(TComponent* owner)
        : TWinControl(owner), horz_(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
          vert_(std::make_unique<TControlScrollBar>(this, sbVertical))
{
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::Publish(TPublisher<TScrollingWinControl>& p)
{
    p.Property("HorzScrollBar", &TScrollingWinControl::HorzScrollBar, &TScrollingWinControl::SetHorzScrollBar);
    p.Property("VertScrollBar", &TScrollingWinControl::VertScrollBar, &TScrollingWinControl::SetVertScrollBar);
    p.Property("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).Default(true);
}

void TScrollingWinControl::SetAutoScroll(bool value)
{
    autoScroll_ = value;
    UpdateScrollBars();
}

void TScrollingWinControl::CreateWindowHandle(const TCreateParams& params)
{
    TWinControl::CreateWindowHandle(params);
    // Ranges are computed once a window exists; Loaded below does the same once loading ends,
    // since UpdateScrollBars skips while loading.
    UpdateScrollBars();
}

void TScrollingWinControl::Loaded()
{
    TWinControl::Loaded();
    UpdateScrollBars();
}

void TScrollingWinControl::ChildBoundsChanged(TControl*) { UpdateScrollBars(); }

void TScrollingWinControl::AlignControls()
{
    TWinControl::AlignControls();
    UpdateScrollBars();
}

// With AutoScroll the ranges reach the far edges of the visible children (in unscrolled coordinates).
void TScrollingWinControl::UpdateScrollBars()
{
    // updating_ blocks re-entry while ranges are computed; ScrollBy sets it too, so moving
    // children does not start a recomputation per child.
    if (updating_ || state_.Contains(csLoading)) return;
    updating_ = true;
    if (autoScroll_) {
        Integer right = 0, bottom = 0;
        for (TControl* control : controls_) {
            // Hidden children and aligned children are left out of the range.
            if (!control->Visible() || control->Align() != alNone) continue;
            // Adding the position turns current coordinates into unscrolled ones: a child at left
            // 50, width 100, with the bar at 30, reaches 180.
            right = std::max(right, control->Left() + control->Width() + horz_->position_);
            bottom = std::max(bottom, control->Top() + control->Height() + vert_->position_);
        }
        // Ranges are written straight to the bars, bypassing SetRange, and applied by the two
        // Update calls.
        horz_->range_ = right + horz_->margin_;
        vert_->range_ = bottom + vert_->margin_;
    }
    horz_->Update();
    vert_->Update();
    updating_ = false;
    // Positions past the new maximum are pulled back only after the guard is lifted.
    if (horz_->position_ > horz_->MaxPosition()) horz_->SetPosition(horz_->MaxPosition());
    if (vert_->position_ > vert_->MaxPosition()) vert_->SetPosition(vert_->MaxPosition());
}

void TScrollingWinControl::ScrollBy(Integer deltaX, Integer deltaY)
{
    // The previous updating_ value is restored afterwards, so a call made from UpdateScrollBars
    // keeps its guard.
    const bool wasUpdating = updating_;
    updating_ = true;
    DisableAlign();
    // A copy of the list is walked, so changes to controls_ during SetBounds do not disturb the
    // loop.
    for (TControl* control : std::vector<TControl*>(controls_))
        control->SetBounds(control->Left() + deltaX, control->Top() + deltaY, control->Width(), control->Height());
    EnableAlign();
    updating_ = wasUpdating;
    Invalidate();
}

void TScrollingWinControl::ScrollInView(TControl* control)
{
    if (!control || !ContainsControl(control) || control == this) return;
    // The rectangle is moved into this control's client coordinates by adding each intermediate
    // parent's offset, then widened by the margins.
    TRect rect = control->BoundsRect();
    for (TControl* parent = control->Parent(); parent && parent != this; parent = parent->Parent())
        OffsetRect(&rect, parent->Left(), parent->Top());
    InflateRect(&rect, horz_->margin_, vert_->margin_);
    const TRect client = ClientRect();
    // A control starting before the view scrolls back by its overhang; one ending past the right
    // edge scrolls forward by its overhang but no further than its left edge: client 300 wide,
    // rect 250..400 scrolls 100, rect 250..700 scrolls 250.
    if (rect.left < 0)
        horz_->SetPosition(horz_->position_ + rect.left);
    else if (rect.right > client.right)
        horz_->SetPosition(horz_->position_ + std::min<Integer>(rect.right - client.right, rect.left));
    if (rect.top < 0)
        vert_->SetPosition(vert_->position_ + rect.top);
    else if (rect.bottom > client.bottom)
        vert_->SetPosition(vert_->position_ + std::min<Integer>(rect.bottom - client.bottom, rect.top));
}

void TScrollingWinControl::Dispatch(TMessage& message)
{
    // Only the control's own bars are handled here (LParam 0, no scroll bar control); messages
    // from scroll bar controls pass on.
    if ((message.Msg == WM_HSCROLL || message.Msg == WM_VSCROLL) && message.LParam == 0) {
        TControlScrollBar* bar = message.Msg == WM_HSCROLL ? horz_.get() : vert_.get();
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(handle_, message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &info);
        bar->Scroll(LOWORD(message.WParam), info.nTrackPos);
        return;
    }
    if (message.Msg == WM_SIZE) {
        TWinControl::Dispatch(message);
        // A size change alters the page, so ranges and clamping are redone.
        UpdateScrollBars();
        return;
    }
    TWinControl::Dispatch(message);
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner)
{
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    width_ = 185;
    height_ = 41;
}

void TScrollBox::Publish(TPublisher<TScrollBox>& p)
{
    p.Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
}

void TScrollBox::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& params)
{
    TScrollingWinControl::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
    // The border is a creation style, which is why SetBorderStyle rebuilds the window.
    AddBorder(params, borderStyle_);
}

// ---- TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner)
{
    char path[MAX_PATH];
    // The title defaults to the executable's file name without folder or extension: a path ending
    // in apps/Edit.exe gives Edit, and a name with no dot is kept whole.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    title_ = name.substr(0, name.find_last_of('.'));
}

TApplication::~TApplication()
{
    if (handle_) DestroyWindow(handle_);
}

void TApplication::Initialize()
{
    // Nothing happens when no InitProc hook was set.
    if (InitProc) InitProc();
}

HWND TApplication::Handle()
{
    // The hidden window is made on first request and kept until the destructor.
    if (!handle_) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ApplicationWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "DunApplication";
        RegisterClassA(&wc);
        // A zero-size window; it owns the forms through CreateParams and receives the hint timers.
        handle_ = CreateWindowExA(0, "DunApplication", title_.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0,
                                  0, nullptr, nullptr, wc.hInstance, nullptr);
    }
    return handle_;
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    // The window text changes only if the window exists; Handle() uses title_ when it makes one.
    if (handle_) SetWindowTextA(handle_, title.c_str());
}

std::string TApplication::ExeName() const
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

void TApplication::FormCreated(TCustomForm* form)
{
    // The first form registered becomes the main form and gets its window at once.
    if (!mainForm_) {
        mainForm_ = form;
        form->HandleNeeded();
    }
}

void TApplication::FormDestroyed(TCustomForm* form)
{
    if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Run()
{
    // Without a main form, or when it fails to show, Run returns at once; otherwise messages are
    // handled until terminated_ is set.
    if (!mainForm_ || !ShowMainForm()) return;
    while (!terminated_) HandleMessage();
}

// A main form that fails to show (a file its start-up needs cannot be opened) ends the program after the
// failure's message, shown once though a handler met the same failure on the way.
bool TApplication::ShowMainForm()
{
    std::vector<std::string> shown;
    // While the main form shows, ShowException records each text it displays here, so the catch
    // below skips one already shown.
    startUpMessages_ = &shown;
    bool showed = false;
    try {
        mainForm_->Show();
        showed = true;
    } catch (const std::exception& e) {
        // Only std::exception texts can be compared; other exceptions are reported
        // unconditionally.
        if (std::find(shown.begin(), shown.end(), ExceptionText(e)) == shown.end()) HandleException(this);
    } catch (...) {
        HandleException(this);
    }
    // Cleared before return so later messages are not recorded into this local list.
    startUpMessages_ = nullptr;
    return showed;
}

void TApplication::Terminate()
{
    // terminated_ stops Run and RunModal at their next check; the posted WM_QUIT also sets it when
    // ProcessMessage sees it.
    terminated_ = true;
    PostQuitMessage(0);
}

namespace {

// The system's default key handling activates the menu bar when Alt is released with no key pressed since its press.
// It hears of each key pressed with Alt here, before a handler that takes the key keeps it from that handling (and
// before a box the handler shows takes Alt's release).
void EndAltAsMenuKey(const TMsg& msg)
{
    // KF_ALTDOWN is a flag of the key message's high word, hence the shift into lParam.
    constexpr LPARAM altDown = LPARAM(KF_ALTDOWN) << 16;
    // Only key presses made with Alt held, other than Alt itself, are passed on, with a zero key
    // code.
    if (msg.message != WM_SYSKEYDOWN || msg.wParam == VK_MENU || !(msg.lParam & altDown)) return;
    DefWindowProcA(msg.hwnd, WM_SYSKEYDOWN, 0, msg.lParam);
}

}  // namespace

bool TApplication::ProcessMessage(TMsg& msg)
{
    // False only when the queue is empty; HandleMessage then idles.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        // WM_QUIT ends the loop without being dispatched.
        terminated_ = true;
        return true;
    }
    EndAltAsMenuKey(msg);
    bool handled = false;
    if (OnMessage) {
        try {
            OnMessage(msg, handled);
        } catch (...) {
            // After an exception from OnMessage the message is still processed normally.
            handled = false;
            HandleException(this);
        }
    }
    // Runs for every message, including ones OnMessage handled.
    CancelHintOnInput(msg);
    // Each filter may consume the message, in order MDI accelerators, framework key handling,
    // dialog navigation; only unconsumed messages are translated and dispatched.
    if (!handled && !IsMDIMsg(msg) && !IsKeyMsg(msg) && !IsDlgMsg(msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

void TApplication::ProcessMessages()
{
    TMsg msg;
    // Drains every pending message and returns once the queue is empty; it never idles or waits.
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage()
{
    TMsg msg;
    if (!ProcessMessage(msg)) Idle();
}

void TApplication::Idle()
{
    // done starts true; a handler that sets it false is called again on the next empty queue
    // instead of waiting for a message.
    bool done = true;
    if (OnIdle) {
        try {
            OnIdle(this, done);
        } catch (...) {
            HandleException(this);
        }
    }
    if (done && !terminated_) WaitMessage();
}

// Keys go to the framework control of their window as CN_ messages first (dialog keys, shortcuts, accelerators).
bool TApplication::IsKeyMsg(TMsg& msg)
{
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    // With capture set, keys go to the capturing window; keys on the MDI client are handled by its
    // frame.
    HWND window = GetCapture() ? GetCapture() : msg.hwnd;
    if (mainForm_ && window == mainForm_->ClientHandle()) window = mainForm_->Handle();
    TWinControl* control = FindVCLWindow(window);
    if (!control) return false;
    // The key is sent as CN_BASE plus its message id, and a nonzero result consumes it.
    return SendMessageA(control->Handle(), CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

bool TApplication::IsMDIMsg(TMsg& msg)
{
    // MDI system accelerators apply only when the main form is a frame with an active child.
    if (!mainForm_ || mainForm_->FormStyle() != fsMDIForm || !mainForm_->ActiveMDIChild()) return false;
    return TranslateMDISysAccel(mainForm_->ClientHandle(), &msg) != 0;
}

bool TApplication::IsDlgMsg(TMsg& msg)
{
    // Windows already destroyed but still listed are skipped by the IsWindow check.
    for (HWND window : dialogWindows_)
        if (IsWindow(window) && IsDialogMessageA(window, &msg)) return true;
    return false;
}

// A key or a click ends the hint.
void TApplication::CancelHintOnInput(const TMsg& msg)
{
    // With no hint control there is no hint to end.
    if (!hintControl_) return;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        CancelHint();
        break;
    default:
        break;
    }
}

void TApplication::HintTimer(UINT_PTR id)
{
    if (id == hintShowTimer) ActivateHint();
    if (id == hintHideTimer) HideHint();
}

void TApplication::SetShowHint(bool value)
{
    showHint_ = value;
    if (!value) CancelHint();
}

void TApplication::SetHint(const std::string& hint)
{
    // OnHint fires only when the text changes.
    if (hint == hint_) return;
    hint_ = hint;
    if (OnHint) OnHint(this);
}

void TApplication::HintMouseMessage(TControl* control)
{
    // The long hint is published on every call, even when no pop-up hint shows.
    SetHint(GetLongHint(ControlHint(control)));
    // Moving within the same control keeps its pending or shown hint.
    if (control == hintControl_) return;
    CancelHint();
    // A pop-up hint needs a control, ShowHint set on both the application and the control, and a
    // non-empty short hint.
    if (!control || !showHint_ || !control->ShowHint() || GetShortHint(ControlHint(control)).empty()) return;
    hintControl_ = control;
    // The delay is at least 1 ms; a zero or negative hintPause_ becomes 1.
    SetTimer(Handle(), hintShowTimer, UINT(std::max<Integer>(hintPause_, 1)), nullptr);
}

// The short hint just below the mouse pointer, kept on the screen.
void TApplication::ActivateHint()
{
    // The control may have been hidden during the delay.
    if (!hintControl_ || !hintControl_->Showing()) return;
    if (!hintWindow_) hintWindow_ = CreateObject<THintWindow>(this);
    hintWindow_->SetColor(hintColor_);
    const std::string text = GetShortHint(ControlHint(hintControl_));
    // The text wraps at half the screen width.
    TRect rect = hintWindow_->CalcHintRect(Screen->Width() / 2, text);
    POINT cursor;
    GetCursorPos(&cursor);
    // x is clamped so the hint stays on screen: the pointer at 1900 with a 200-wide hint on a 1920
    // screen gives 1720.
    const Integer x = std::clamp<Integer>(cursor.x, 0, std::max<Integer>(Screen->Width() - rect.right, 0));
    Integer y = cursor.y + GetSystemMetrics(SM_CYCURSOR);
    // With no room below, the hint goes above the pointer with a 2-pixel gap: pointer at y 1000
    // with a 30-high hint gives 968.
    if (y + rect.bottom > Screen->Height()) y = cursor.y - rect.bottom - 2;
    OffsetRect(&rect, x, y);
    hintWindow_->ActivateHint(rect, text);
    SetTimer(Handle(), hintHideTimer, UINT(std::max<Integer>(hintHidePause_, 1)), nullptr);
}

void TApplication::HideHint()
{
    if (hintWindow_) hintWindow_->ReleaseHandle();
}

void TApplication::CancelHint()
{
    // The timers live on the application window; with no window none were set.
    if (handle_) {
        KillTimer(handle_, hintShowTimer);
        KillTimer(handle_, hintHideTimer);
    }
    HideHint();
    hintControl_ = nullptr;
}

void TApplication::ControlDestroyed(TControl* control)
{
    if (control == hintControl_) CancelHint();
    // The hint window is itself a control, so its destruction clears the pointer and ActivateHint
    // makes a new one.
    if (control == hintWindow_) hintWindow_ = nullptr;
}

void TApplication::AddDialogWindow(HWND window) { dialogWindows_.push_back(window); }

void TApplication::RemoveDialogWindow(HWND window)
{
    dialogWindows_.erase(std::remove(dialogWindows_.begin(), dialogWindows_.end(), window), dialogWindows_.end());
}

// Must be called inside a catch block, since the bare throw rethrows the exception being handled;
// EAbort is silent, and a failure inside OnException is shown if it is a std::exception and
// dropped otherwise.
void TApplication::HandleException(TObject* sender)
{
    try {
        throw;
    } catch (EAbort&) {
    } catch (Exception& e) {
        if (OnException) {
            try {
                OnException(sender, e);
            } catch (std::exception& inner) {
                ShowException(inner);
            } catch (...) {
            }
        } else {
            ShowException(e);
        }
    } catch (std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception("Unknown exception"));
    }
}

// The message with a full stop added when it ends in a letter or digit, as the platform shows it.
std::string TApplication::ExceptionText(const std::exception& e)
{
    std::string text = e.what();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

void TApplication::ShowException(const std::exception& e)
{
    const std::string text = ExceptionText(e);
    // Recorded for ShowMainForm while the main form is being shown.
    if (startUpMessages_) startUpMessages_->push_back(text);
    MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

Integer TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags)
{
    // An empty caption falls back to the application title.
    return DialogService()->MessageBox(text, caption.empty() ? title_ : caption, flags);
}

// ---- TScreen

TScreen::TScreen(TComponent* owner) : TComponent(owner)
{
    HDC dc = GetDC(nullptr);
    // The screen's vertical logical pixels per inch, read once when Screen is made.
    pixelsPerInch_ = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
}

void TScreen::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    static const struct {
        TCursor Cursor;
        int Id;
    } cursors[] = {{crArrow, 32512}, {crIBeam, 32513}, {crHourGlass, 32514}, {crCross, 32515},
                   {crUpArrow, 32516}, {crSizeNWSE, 32642}, {crSizeNESW, 32643}, {crSizeWE, 32644},
                   {crSizeNS, 32645}, {crSizeAll, 32646}, {crNo, 32648}, {crAppStart, 32650},
                   {crHelp, 32651}, {crHandPoint, 32649}, {crSQLWait, 32514}};
    // A cursor not in the table keeps the first id, the same as crArrow's; crSQLWait shares
    // crHourGlass's id.
    int id = 32512;
    for (const auto& entry : cursors)
        if (entry.Cursor == cursor) id = entry.Id;
    ::SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(id)));
}
