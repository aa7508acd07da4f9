/*
 * Implements panels, radio groups, bevels, shapes, images and timers. Panels and radio groups
 * paint their own frame and caption. The radio group keeps one child radio button per item: it
 * rebuilds them whenever Items changes and lays them out column by column whenever the group moves
 * or resizes. Bevels, shapes and images only paint, and the last two repaint when their brush, pen
 * or picture changes. Each timer owns a hidden message window; the current timer service starts
 * and stops it, and a module-level list of running timers lets a service swap move them.
 */
#include "vcl/ExtCtrls.h"

#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/MessageWindow.h"
#include "vcl/StdCtrls.h"

namespace {

// Draws width one-pixel rings, light on the top and left and dark on the bottom and right (swapped
// for bvLowered), shrinking rect by one pixel per ring so the caller is left with the area inside
// the bevel. For example, width 2 on a 100x40 rect leaves 96x36. bvSpace only shrinks rect, and
// bvNone leaves it alone.
void DrawBevel(HDC dc, TRect& rect, TBevelCut cut, Integer width)
{
    if (cut == bvNone) return;
    if (cut != bvSpace) {
        const COLORREF topLeft = GetSysColor(cut == bvLowered ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
        const COLORREF bottomRight = GetSysColor(cut == bvLowered ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
        for (Integer i = 0; i < width; ++i) {
            HBRUSH light = CreateSolidBrush(topLeft), dark = CreateSolidBrush(bottomRight);
            RECT top{rect.left, rect.top, rect.right, rect.top + 1}, left{rect.left, rect.top, rect.left + 1, rect.bottom};
            RECT bottom{rect.left, rect.bottom - 1, rect.right, rect.bottom};
            RECT right{rect.right - 1, rect.top, rect.right, rect.bottom};
            FillRect(dc, &top, light);
            FillRect(dc, &left, light);
            FillRect(dc, &bottom, dark);
            FillRect(dc, &right, dark);
            DeleteObject(light);
            DeleteObject(dark);
            InflateRect(&rect, -1, -1);
        }
    } else {
        InflateRect(&rect, -width, -width);
    }
}

}  // namespace

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                  csDoubleClicks};
    color_ = clBtnFace;
    width_ = 185;
    height_ = 41;
}

void TPanel::Publish(TPublisher<TPanel>& p)
{
    p.Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone);
    p.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
    p.Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1);
    p.Property("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0);
    p.Property("Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter);
}

void TCustomPanel::AdjustClientRect(TRect& rect)
{
    // Must match Paint's layout. For example, border 2 with both bevels at width 1 gives an inset
    // of 4, so a 185x41 panel offers its children 177x33.
    Integer inset = borderWidth_;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    InflateRect(&rect, -inset, -inset);
}

void TCustomPanel::Paint()
{
    TCanvas* canvas = Canvas();
    TRect rect = ClientRect();
    canvas->Brush()->SetColor(color_);
    canvas->FillRect(rect);
    HDC dc = canvas->Handle();
    // The order is outer bevel, border gap, then inner bevel, the same as AdjustClientRect; the
    // caption is centred vertically in what remains.
    DrawBevel(dc, rect, bevelOuter_, bevelWidth_);
    InflateRect(&rect, -borderWidth_, -borderWidth_);
    DrawBevel(dc, rect, bevelInner_, bevelWidth_);
    if (text_.empty()) return;
    // The table is indexed by alignment_, so its order has to follow TAlignment's.
    static const UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // A clear brush keeps the text from painting a background box over the bevels.
    canvas->Brush()->SetStyle(bsClear);
    canvas->DrawText(text_, rect, DT_SINGLELINE | DT_VCENTER | alignments[alignment_]);
}

void TCustomPanel::Dispatch(TMessage& message)
{
    // A caption change only needs a repaint and is not passed on.
    if (message.Msg == CM_TEXTCHANGED) {
        Invalidate();
        return;
    }
    TCustomControl::Dispatch(message);
}

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomControl(owner), items_(std::make_unique<TStringList>())
{
    controlStyle_ = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    parentColor_ = true;
    width_ = 185;
    height_ = 105;
    // Every change to Items rebuilds the buttons.
    items_->OnChange = [this](TObject*) { UpdateButtons(); };
}

TRadioGroup::~TRadioGroup() { buttons_.clear(); }

void TRadioGroup::Publish(TPublisher<TRadioGroup>& p)
{
    p.Property("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
    p.Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
    p.Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
}

void TRadioGroup::Loaded()
{
    TCustomControl::Loaded();
    // UpdateButtons does nothing while loading, so the buttons are built once, here, from the
    // loaded Items and ItemIndex.
    UpdateButtons();
}

void TRadioGroup::SetColumns(Integer columns)
{
    // For example, 0 becomes 1 and 20 becomes 16.
    columns_ = std::clamp<Integer>(columns, 1, 16);
    ArrangeButtons();
}

// One radio button per item, owned by nobody: the group's window frees them as its children.
void TRadioGroup::UpdateButtons()
{
    if (state_.Contains(csLoading)) return;
    // Surplus buttons are removed from the end, so the remaining buttons keep their captured
    // indices.
    while (Integer(buttons_.size()) > items_->Count()) {
        TRadioButton* button = buttons_.back();
        buttons_.pop_back();
        delete button;
    }
    while (Integer(buttons_.size()) < items_->Count()) {
        auto* button = new TRadioButton(nullptr);
        const Integer index = Integer(buttons_.size());
        // Captures the button's position by value, so each button reports its own index.
        button->OnClick = [this, index](TObject*) { ButtonClicked(index); };
        button->SetParent(this);
        buttons_.push_back(button);
    }
    // SetChecked can fire a button's click, and updating_ makes ButtonClicked ignore those clicks.
    updating_ = true;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->SetCaption(items_->Strings(Integer(i)));
        buttons_[i]->SetChecked(Integer(i) == itemIndex_);
    }
    updating_ = false;
    // If Items shrank below the selection, the index is dropped; no button was checked for it in
    // the loop above.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons()
{
    if (buttons_.empty()) return;
    // The buttons are laid out column-major, with rows equal to n/columns rounded up. For example,
    // 5 items in 2 columns of a 185x105 group give rows 3 and columnWidth 84, and item 3 goes to
    // column 1, row 0. rowHeight is (105-16-4)/3 = 28, but each button is capped at 17 high.
    const Integer rows = (Integer(buttons_.size()) + columns_ - 1) / columns_;
    const Integer top = 16, columnWidth = (width_ - 16) / columns_;
    const Integer rowHeight = std::max<Integer>((height_ - top - 4) / rows, 1);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Integer column = Integer(i) / rows, row = Integer(i) % rows;
        buttons_[i]->SetBounds(8 + column * columnWidth, top + row * rowHeight, columnWidth - 4, std::min(rowHeight, 17));
    }
}

void TRadioGroup::SetItemIndex(Integer index)
{
    // Out-of-range indices become -1.
    if (index < -1 || index >= items_->Count()) index = -1;
    // While loading, the value is only stored, with no button update and no Click; Loaded builds
    // the buttons from it.
    if (state_.Contains(csLoading)) {
        itemIndex_ = index;
        return;
    }
    // Click fires only on a real change.
    if (index == itemIndex_) return;
    itemIndex_ = index;
    updating_ = true;
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(Integer(i) == index);
    updating_ = false;
    Click();
}

void TRadioGroup::ButtonClicked(Integer index)
{
    if (updating_) return;
    // Only the button that became checked sets the index.
    if (buttons_[index]->Checked()) SetItemIndex(index);
}

void TRadioGroup::Paint()
{
    TCanvas* canvas = Canvas();
    RECT frame = ClientRect();
    // Lowers the frame by half a text line so that the etched line runs through the middle of the
    // caption.
    frame.top += canvas->TextHeight("0") / 2;
    canvas->DrawEdge(frame, EDGE_ETCHED, BF_RECT);
    if (text_.empty()) return;
    TRect textRect{8, 0, 8, 0};
    // DT_CALCRECT widens textRect from x = 8 to fit the caption. The second call draws the caption
    // with the brush set to the group's colour.
    canvas->DrawText(text_, textRect, DT_CALCRECT | DT_SINGLELINE);
    canvas->Brush()->SetColor(color_);
    canvas->DrawText(text_, textRect, DT_SINGLELINE);
}

void TRadioGroup::Dispatch(TMessage& message)
{
    if (message.Msg == CM_TEXTCHANGED) {
        Invalidate();
        return;
    }
    if (message.Msg == WM_WINDOWPOSCHANGED) {
        // The base class handles the move first; the buttons are then rearranged for the group's
        // size.
        TCustomControl::Dispatch(message);
        ArrangeButtons();
        return;
    }
    TCustomControl::Dispatch(message);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    width_ = 50;
    height_ = 50;
}

void TBevel::Publish(TPublisher<TBevel>& p)
{
    p.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
    p.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

void TBevel::Paint()
{
    TCanvas* canvas = Canvas();
    TRect rect = ClientRect();
    // Only the line shapes use edge; bsBox draws a single outer border.
    const UINT edge = style_ == bsLowered ? EDGE_SUNKEN : EDGE_RAISED;
    switch (shape_) {
    case bsBox:
        canvas->DrawEdge(rect, style_ == bsLowered ? BDR_SUNKENOUTER : BDR_RAISEDOUTER, BF_RECT);
        break;
    case bsFrame:
        canvas->DrawEdge(rect, EDGE_ETCHED, BF_RECT);
        break;
    case bsTopLine:
        canvas->DrawEdge(rect, edge, BF_TOP);
        break;
    case bsBottomLine:
        canvas->DrawEdge(rect, edge, BF_BOTTOM);
        break;
    case bsLeftLine:
        canvas->DrawEdge(rect, edge, BF_LEFT);
        break;
    case bsRightLine:
        canvas->DrawEdge(rect, edge, BF_RIGHT);
        break;
    case bsSpacer:
        break;
    }
}

TShape::TShape(TComponent* owner)
        : TGraphicControl(owner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>())
{
    width_ = 65;
    height_ = 65;
    brush_->OnChange = [this](TObject*) { Invalidate(); };
    pen_->OnChange = [this](TObject*) { Invalidate(); };
}

void TShape::Publish(TPublisher<TShape>& p)
{
    p.Property("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
    p.Property("Brush", &TShape::Brush, &TShape::SetBrush);
    p.Property("Pen", &TShape::Pen, &TShape::SetPen);
}

void TShape::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->SetPen(pen_.get());
    canvas->SetBrush(brush_.get());
    const Integer penWidth = pen_->Width();
    // Insets by half the pen width so that the whole outline stays inside the control. For
    // example, a 65-wide control with a 3-pixel pen gives x = 1 and w = 63.
    Integer x = penWidth / 2, y = x;
    Integer w = width_ - penWidth + 1, h = height_ - penWidth + 1;
    // Square shapes use the shorter side and are centred on the longer one. For example, with a
    // 100x60 control and a 1-pixel pen, side is 60 and x is 20.
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        const Integer side = std::min(w, h);
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare:
        canvas->Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare:
        // The corner ellipse is a quarter of the side.
        canvas->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
        break;
    // Covers both stEllipse and stCircle.
    default:
        canvas->Ellipse(x, y, x + w, y + h);
        break;
    }
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>())
{
    width_ = 105;
    height_ = 105;
    picture_->OnChange = [this](TObject*) { Invalidate(); };
}

void TImage::Publish(TPublisher<TImage>& p)
{
    p.Property("Picture", &TImage::Picture, &TImage::SetPicture);
    p.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
    p.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
}

void TImage::Paint()
{
    TGraphic* graphic = picture_->Graphic();
    if (!graphic || graphic->Empty()) return;
    if (stretch_) {
        Canvas()->StretchDraw(ClientRect(), graphic);
        return;
    }
    // An image wider than the control gets a negative offset and is cropped equally on both sides.
    const Integer x = center_ ? (width_ - graphic->Width()) / 2 : 0;
    const Integer y = center_ ? (height_ - graphic->Height()) / 2 : 0;
    Canvas()->Draw(x, y, graphic);
}

// Window timers: each TTimer's hidden window gets the queue's WM_TIMER.
class TWindowTimers : public TTimerService {
public:
    // Each timer has its own window, so the id is always 1. SetTimer with the same id replaces the
    // running timer, which is how a new interval takes effect.
    void StartTimer(TTimer* timer) override { SetTimer(timer->window_, 1, timer->interval_, nullptr); }
    void StopTimer(TTimer* timer) override { KillTimer(timer->window_, 1); }

    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_TIMER) {
            // Maps the window back to the TTimer that was passed to AllocateMessageWindow.
            if (auto* timer = MessageWindowObject<TTimer>(window)) Tick(timer);
            return 0;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    }
};

namespace {
TWindowTimers windowTimers;
TTimerService* currentTimerService = &windowTimers;
// The timers started, in the order they were started.
std::vector<TTimer*> runningTimers;
}  // namespace

TTimerService* TimerService() { return currentTimerService; }

TTimerService* SetTimerService(TTimerService* service)
{
    TTimerService* old = currentTimerService;
    currentTimerService = service ? service : &windowTimers;
    // Iterates a copy because UpdateTimer erases each timer from runningTimers and appends it
    // again. Going through them in the old order keeps the start order on the new service.
    for (TTimer* timer : std::vector<TTimer*>(runningTimers)) timer->UpdateTimer();
    return old == &windowTimers ? nullptr : old;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    // The window must exist before UpdateTimer, because StartTimer uses window_.
    window_ = AllocateMessageWindow("DunTimer", TWindowTimers::WindowProc, this);
    UpdateTimer();
}

TTimer::~TTimer()
{
    // Tells a Tick in progress that this object is gone, so that it does not write to it
    // afterwards.
    if (freedInTick_) *freedInTick_ = true;
    StopTimer();
    DestroyWindow(window_);
}

void TTimer::Publish(TPublisher<TTimer>& p)
{
    p.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    p.Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    p.Property("OnTimer", &TTimer::OnTimer);
}

void TTimer::SetEnabled(bool value)
{
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal value)
{
    interval_ = value;
    UpdateTimer();
}

void TTimer::StopTimer()
{
    if (!service_) return;
    service_->StopTimer(this);
    service_ = nullptr;
    // service_ is set only when the timer was added to runningTimers, so find locates it.
    runningTimers.erase(std::find(runningTimers.begin(), runningTimers.end(), this));
}

void TTimer::UpdateTimer()
{
    StopTimer();
    // A disabled timer, or one with a zero interval, stays stopped and off the list.
    if (!enabled_ || interval_ == 0) return;
    // The service is remembered so that StopTimer reaches the one that started the timer, even
    // after SetTimerService.
    service_ = TimerService();
    service_->StartTimer(this);
    runningTimers.push_back(this);
}

// A tick that comes while the previous one still runs (its handler waits in a message box or pumps the queue) is
// skipped: the handler never runs inside itself.
void TTimer::Tick()
{
    // A non-null freedInTick_ means a tick is already running.
    if (freedInTick_) return;
    bool freed = false;
    freedInTick_ = &freed;
    try {
        Timer();
    } catch (...) {
        Application->HandleException(this);
    }
    // If the handler freed the timer, this no longer exists and must not be touched.
    if (!freed) freedInTick_ = nullptr;
}

void TTimer::Timer()
{
    if (OnTimer) OnTimer(this);
}
