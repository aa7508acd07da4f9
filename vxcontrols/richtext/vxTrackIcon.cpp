// The rich-text ruler's draggable marker: its bitmap, limits, painting and the drag loop that moves it with the
// mouse.
#include "vxcontrols/richtext/vxTrackIcon.h"

#include "classes/ClassRegistry.h"
#include "vcl/Forms.h"

namespace {

const bool registered = (RegisterClasses<TvxTrackIcon>(), true);

}  // namespace

Integer vxTrackLimit(Integer value, Integer minValue, bool minLimited, Integer maxValue)
{
    if (minLimited && value < minValue) value = minValue;
    if (maxValue != 0 && value > maxValue) value = maxValue;
    return value;
}

// The drag loop holds the mouse itself: the parent does not route the mouse to the marker meanwhile.
TvxTrackIcon::TvxTrackIcon(TComponent* owner) : TGraphicControl(owner), bitmap_(std::make_unique<TBitmap>())
{
    TControlStyle style = ControlStyle();
    style.Exclude(csCaptureMouse);
    SetControlStyle(style);
}

TvxTrackIcon::~TvxTrackIcon() = default;

void TvxTrackIcon::Publish(TPublisher<TvxTrackIcon>& p)
{
    p.Property("OnEndDrag", &TvxTrackIcon::OnEndDrag);
    p.Property("BitmapName", &TvxTrackIcon::BitmapName, &TvxTrackIcon::SetBitmapName);
    p.Property("MinValue", &TvxTrackIcon::MinValue, &TvxTrackIcon::SetMinValue);
    p.Property("MaxValue", &TvxTrackIcon::MaxValue, &TvxTrackIcon::SetMaxValue);
}

void TvxTrackIcon::SetBitmapName(const std::string& value)
{
    if (value != bitmapName_) {
        bitmapName_ = value;
        if (!value.empty()) {
            bitmap_->LoadFromResourceName(GetModuleHandleA(nullptr), value);
            SetBounds(Left(), Top(), bitmap_->Width(), bitmap_->Height());
        }
    }
    Invalidate();
}

void TvxTrackIcon::SetMinValue(Integer value)
{
    minValue_ = value;
    minLimited_ = value != 0;
}

void TvxTrackIcon::SetMinLimit(Integer value)
{
    minValue_ = value;
    minLimited_ = true;
}

void TvxTrackIcon::Paint()
{
    if (bitmap_->Empty()) return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsClear);
    bitmap_->SetTransparent(true);
    canvas->Draw(0, 0, bitmap_.get());
}

void TvxTrackIcon::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button == mbLeft) DragLoop(x, y);
}

namespace {

// How long the drag waits for input before it looks whether the button is still held.
const DWORD idleCheckMs = 250;

bool LeftButtonHeld()
{
    return GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) < 0;
}

}  // namespace

// Mouse moves are taken here, not dispatched; everything else goes its usual way. A release that never arrives
// (the button is found up when input pauses, or a move comes without it) ends the drag as a release would; losing
// the capture or the activation cancels it and puts the marker back.
void TvxTrackIcon::DragLoop(Integer x0, Integer y0)
{
    TCustomForm* form = GetParentForm(this);
    if (!form) return;
    const HWND window = form->Handle();
    const HWND active = GetActiveWindow();
    const Integer startLeft = Left();
    SetCapture(window);
    bool moved = false;
    bool released = false;
    while (GetCapture() == window && GetActiveWindow() == active) {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const DWORD waited = MsgWaitForMultipleObjects(0, nullptr, FALSE, idleCheckMs, QS_ALLINPUT);
            if (waited == WAIT_TIMEOUT && !LeftButtonHeld()) {
                released = true;
                break;
            }
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(Integer(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            if (!(msg.wParam & MK_LBUTTON)) {
                released = true;
                break;
            }
            POINT cursor;
            GetCursorPos(&cursor);
            const TPoint at = ScreenToClient(Point(cursor.x, cursor.y));
            if (moved || at.x != x0 || at.y != y0) {
                moved = true;
                SetLeft(vxTrackLimit(at.x - x0 + Left(), minValue_, minLimited_, maxValue_));
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP) {
            released = true;
            if (moved && OnEndDrag) OnEndDrag(this);
            ReleaseCapture();
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (released) return;
    }
    if (GetCapture() == window) ReleaseCapture();
    if (!released)
        SetLeft(startLeft);
    else if (moved && OnEndDrag)
        OnEndDrag(this);
}
