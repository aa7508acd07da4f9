// The library's speed button: which glyph each state draws, where glyph and caption go in flat and 3-D buttons,
// when a flat button shows its frame, and the real mouse over it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/TestHelpers.h"
#include "vxdata/vxSpeedButton.h"

namespace {

// The button with its paint in reach, counting the repaints it asks for.
class TTestButton : public TvxSpeedButton {
public:
    explicit TTestButton(TComponent* owner) : TvxSpeedButton(owner) {}
    using TvxSpeedButton::Paint;
    // Counts each repaint request and then passes it on, so
    // SettingAPropertyToItsValueDoesNotRepaint can tell which setters asked for a repaint.
    void Invalidate() override
    {
        ++Invalidations;
        TvxSpeedButton::Invalidate();
    }
    // Construction and the setters in SetUp may already raise this count, so tests reset it to 0
    // before they measure.
    Integer Invalidations = 0;
};

// Eight 16 x 16 glyphs of distinct colours.
void FillImages(TImageList* images)
{
    // The eight colours fill image indexes 0 to 7, so the index an ImageList drawing records shows
    // which glyph the button picked.
    const TColor colours[] = {clRed, clGray, clBlue, clGreen, clYellow, clSilver, clNavy, clMaroon};
    for (TColor colour : colours) {
        TBitmap bitmap;
        // Each bitmap is white with a 10 x 10 coloured square set 3 pixels in, and AddMasked with
        // clWhite makes the white border the mask.
        bitmap.SetSize(16, 16);
        bitmap.Canvas()->Brush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect(TRect{0, 0, 16, 16});
        bitmap.Canvas()->Brush()->SetColor(colour);
        bitmap.Canvas()->FillRect(TRect{3, 3, 13, 13});
        images->AddMasked(&bitmap, clWhite);
    }
}

class SpeedButtonForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form has no owner and is held by the unique_ptr, so it is destroyed after each test;
        // the image list and every button are owned by the form.
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(100, 100, 320, 160);
        images = new TImageList(form.get());
        FillImages(images);
        // The default button is made before Show, so it exists when the form first appears.
        button = NewButton(8, 8);
        form->Show();
        // Activating the form and pumping messages lets paints and the real-mouse tests run on a
        // shown, active window.
        ActivateForm(form.get());
        PumpMessages();
    }

    TTestButton* NewButton(Integer left, Integer top)
    {
        // The form owns each button, so buttons left alive go with the form;
        // GlyphByStateAndNumGlyphs frees its own because it makes one per case.
        auto* b = new TTestButton(form.get());
        b->SetParent(form.get());
        // 25 x 25 is also the default size that DefaultsAndUncountedInterface checks.
        b->SetBounds(left, top, 25, 25);
        b->SetImageList(images);
        return b;
    }

    // What one paint of the button draws.
    std::vector<TCanvasDrawing> Paint(TTestButton* b)
    {
        TCanvasRecorder recorder;
        OnCanvas(b, [&] {
            // The listener is attached only around Paint, so only that paint's canvas calls are
            // recorded, and it is detached before OnCanvas takes the DC away.
            b->Canvas()->SetListener(&recorder);
            b->Paint();
            b->Canvas()->SetListener(nullptr);
        });
        return recorder.Drawings;
    }

    // Runs the action while the button's canvas draws on the form with the button's font, as in a paint.
    void OnCanvas(TTestButton* b, const std::function<void()>& action)
    {
        // The button's canvas draws through a DC of the form window, released once the action
        // ends.
        HDC dc = GetDC(form->Handle());
        b->Canvas()->SetHandle(dc);
        // Copying the button's font makes text measured here match what Paint measures.
        b->Canvas()->Font()->Assign(b->Font());
        action();
        // The handle is cleared before the DC is released, so the canvas keeps no released DC.
        b->Canvas()->SetHandle(nullptr);
        ReleaseDC(form->Handle(), dc);
    }

    // Returns the first drawing of that kind, or nullptr when there is none; the pointer points
    // into the vector and lives only as long as it does.
    static const TCanvasDrawing* Find(const std::vector<TCanvasDrawing>& drawings, const std::string& kind)
    {
        for (const auto& d : drawings)
            if (d.Kind == kind) return &d;
        return nullptr;
    }

    // Adds csLButtonDown to the control state without any mouse message, giving the pressed look
    // without a click.
    static void Press(TTestButton* b) { b->SetControlState(b->ControlState() + TControlState{csLButtonDown}); }

    std::unique_ptr<TForm> form;
    TImageList* images = nullptr;
    TTestButton* button = nullptr;
};

TEST_F(SpeedButtonForm, GlyphByStateAndNumGlyphs)
{
    // With image index 2 the cases give the glyph drawn as the index plus 1 when disabled (2 or
    // more glyphs), plus 2 when pressed and hot (3 or more), plus 3 when hot only (4 glyphs), else
    // plus 0. Disabled wins over pressed, so 4 glyphs disabled, pressed and hot draws 3. Index -1
    // with 2 glyphs disabled gives -1 + 1 = 0.
    const struct {
        Integer imageIndex, numGlyphs;
        bool enabled, pressed, hot;
        Integer drawn;  // -1: no glyph drawn
    } cases[] = {
        {2, 1, true, false, false, 2}, {2, 1, false, false, false, 2}, {2, 1, true, true, true, 2},
        {2, 1, true, false, true, 2},  {2, 2, false, false, false, 3}, {2, 2, true, true, true, 2},
        {2, 3, true, true, true, 4},   {2, 3, true, false, true, 2},   {2, 4, true, false, true, 5},
        {2, 4, false, true, true, 3},  {2, 4, true, true, false, 2},   {2, 4, true, true, true, 4},
        {-1, 1, true, false, false, -1}, {-1, 2, false, false, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh button per case keeps hot and pressed state from carrying over; it is freed at
        // the end of the loop.
        TTestButton* b = NewButton(40, 8);
        b->SetImageIndex(c.imageIndex);
        b->SetNumGlyphs(c.numGlyphs);
        b->SetEnabled(c.enabled);
        // CM_MOUSEENTER makes the button hot without moving the real mouse.
        if (c.hot) b->Perform(CM_MOUSEENTER);
        if (c.pressed) Press(b);
        const auto drawings = Paint(b);
        const TCanvasDrawing* glyph = Find(drawings, "ImageList");
        const std::string label = std::to_string(c.imageIndex) + "/" + std::to_string(c.numGlyphs) +
                                  (c.enabled ? " enabled" : " disabled") + (c.pressed ? " pressed" : "") +
                                  (c.hot ? " hot" : "");
        // A negative drawn value means no ImageList drawing at all.
        if (c.drawn < 0) {
            EXPECT_EQ(glyph, nullptr) << label;
        } else {
            ASSERT_NE(glyph, nullptr) << label;
            EXPECT_EQ(glyph->Index, c.drawn) << label;
            // Every glyph is asked for with Enabled true, even in the disabled cases, where the
            // look comes from the glyph index.
            EXPECT_TRUE(glyph->Enabled) << label;
        }
        b->Free();
    }
}

TEST_F(SpeedButtonForm, GlyphAndFramePositionsOfFlatAnd3DButtons)
{
    button->SetImageIndex(0);
    // 3-D: the system's push button, the glyph centred in its inner rectangle, pushed 2 pixels when pressed.
    auto drawings = Paint(button);
    ASSERT_EQ(DrawingKinds(drawings), (std::vector<std::string>{"DrawFrameControl", "ImageList"}));
    // DFCS_ADJUSTRECT has the push-button frame shrink the rectangle to its inside, where the
    // glyph is centred.
    EXPECT_EQ(drawings[0].Type, UINT(DFC_BUTTON));
    EXPECT_EQ(drawings[0].Flags, UINT(DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
    EXPECT_EQ(drawings[1].Pos.x, 5);
    EXPECT_EQ(drawings[1].Pos.y, 5);
    // The button is made both hot and pressed, so the pressed frame and the pressed glyph position
    // apply.
    button->Perform(CM_MOUSEENTER);
    Press(button);
    drawings = Paint(button);
    EXPECT_EQ(drawings[0].Flags, UINT(DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | DFCS_PUSHED));
    EXPECT_EQ(drawings[1].Pos.x, 7);
    EXPECT_EQ(drawings[1].Pos.y, 7);

    // Flat: the frame on the whole button, pushed 1 pixel when pressed.
    button->SetFlat(true);
    drawings = Paint(button);
    ASSERT_EQ(DrawingKinds(drawings), (std::vector<std::string>{"DrawEdge", "ImageList"}));
    EXPECT_EQ(drawings[0].Type, UINT(BDR_SUNKENOUTER));
    EXPECT_EQ(drawings[0].Flags, UINT(BF_RECT));
    // The edge covers the whole 25-pixel width, unlike the 3-D inner rectangle.
    EXPECT_EQ(drawings[0].Rect.right, 25);
    EXPECT_EQ(drawings[1].Pos.x, 6);
    EXPECT_EQ(drawings[1].Pos.y, 6);

    // A margin puts the glyph at the margin (plus one pixel down, and right for an odd width).
    button->SetControlState({});
    button->SetMargin(3);
    drawings = Paint(button);
    EXPECT_EQ(drawings[0].Type, UINT(BDR_RAISEDINNER));
    // Width 25 is odd, so x is 3 + 1 = 4, and y is always 3 + 1 = 4.
    EXPECT_EQ(drawings[1].Pos.x, 4);
    EXPECT_EQ(drawings[1].Pos.y, 4);
}

TEST_F(SpeedButtonForm, CaptionUnderTheGlyphOrAloneInTheMiddle)
{
    button->SetBounds(8, 8, 60, 44);
    button->SetCaption("Go");
    button->SetShowText(true);
    button->SetSpacing(4);
    button->SetFlat(true);
    button->SetImageIndex(1);
    auto drawings = Paint(button);
    // Flat and not hot, the button draws no edge, only the glyph and then the text.
    ASSERT_EQ(DrawingKinds(drawings), (std::vector<std::string>{"ImageList", "DrawText"}));
    Integer height = 0, width = 0;
    OnCanvas(button, [&] {
        height = button->Canvas()->TextHeight("Go");
        width = button->Canvas()->TextWidth("Go");
    });
    // Half the text height plus half the spacing of 4; with a text height of 13, half is 8, the
    // glyph top is 15 - 8 = 7 and the text top is 15 + 8 = 23.
    const Integer half = height / 2 + 2;
    // Glyph: centred (22, 14) moved down 1 and up half the text and spacing; text: centred, moved down as much.
    EXPECT_EQ(drawings[0].Pos.x, 22);
    EXPECT_EQ(drawings[0].Pos.y, 15 - half);
    const Integer textLeft = (60 - width) / 2, textTop = (44 - height) / 2;
    EXPECT_EQ(drawings[1].Rect.left, textLeft);
    EXPECT_EQ(drawings[1].Rect.top, textTop + half);
    EXPECT_EQ(drawings[1].Flags, UINT(DT_SINGLELINE | DT_VCENTER | DT_CENTER));
    EXPECT_EQ(drawings[1].Text, "Go");

    button->SetImageIndex(-1);
    drawings = Paint(button);
    ASSERT_EQ(DrawingKinds(drawings), (std::vector<std::string>{"DrawText"}));
    EXPECT_EQ(drawings[0].Rect.top, textTop);
    // A clear brush draws the text without filling the background behind it.
    EXPECT_EQ(drawings[0].BrushStyle, bsClear);
}

TEST_F(SpeedButtonForm, FlatFrameOnlyWhenHotAndEnabledOrAtDesignTime)
{
    button->SetFlat(true);
    button->SetImageIndex(0);
    const struct {
        bool hot, enabled, designing, framed;
    } cases[] = {{false, true, false, false}, {true, true, false, true}, {true, false, false, false},
                 {false, true, true, true},   {false, false, true, true}};
    for (const auto& c : cases) {
        // Each case sends enter or leave, so hot never carries over from the case before.
        button->Perform(c.hot ? CM_MOUSEENTER : CM_MOUSELEAVE);
        button->SetEnabled(c.enabled);
        button->SetDesigning(c.designing);
        // The three streamed flags name the failing case.
        EXPECT_EQ(Find(Paint(button), "DrawEdge") != nullptr, c.framed)
            << c.hot << c.enabled << c.designing;
    }
}

TEST_F(SpeedButtonForm, SettingAPropertyToItsValueDoesNotRepaint)
{
    auto* other = new TImageList(form.get());
    // Each first setter gets the value the button already has, because NewButton gave it this
    // image list and the rest are the defaults.
    button->Invalidations = 0;
    button->SetFlat(false);
    button->SetImageIndex(-1);
    button->SetImageList(images);
    button->SetMargin(-1);
    button->SetNumGlyphs(1);
    button->SetShowText(false);
    button->SetSpacing(4);
    EXPECT_EQ(button->Invalidations, 0);
    button->SetFlat(true);
    button->SetImageIndex(3);
    button->SetImageList(other);
    button->SetMargin(2);
    button->SetNumGlyphs(4);
    button->SetShowText(true);
    button->SetSpacing(6);
    // Seven setters each change their value once, so each asks for exactly one repaint.
    EXPECT_EQ(button->Invalidations, 7);
    // A freed image list is let go.
    other->Free();
    // The button is expected to drop its reference when the image list it uses is freed.
    EXPECT_EQ(button->ImageList(), nullptr);
}

TEST_F(SpeedButtonForm, RealMouseHoversPressesAndClicksTwiceWithoutDoubleClick)
{
    button->SetFlat(true);
    button->SetImageIndex(0);
    button->SetNumGlyphs(4);
    Integer clicks = 0, doubleClicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->OnDblClick = [&](TObject*) { ++doubleClicks; };
    // Coordinates are in the button's client space, and pumping lets the enter message arrive
    // before Hot is read.
    MouseMoveTo(button, {12, 12});
    PumpMessages();
    EXPECT_TRUE(button->Hot());
    // With 4 glyphs and image 0, hot gives 0 + 3 and pressed gives 0 + 2.
    EXPECT_EQ(button->GlyphIndex(), 3);
    MousePress(button, {12, 12});
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(button->GlyphIndex(), 2);
    // Released off the button: no click, and no longer pressed.
    MouseMoveTo(button, {60, 60});
    MouseRelease(button, {60, 60});
    PumpMessages();
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(clicks, 0);
    MouseClick(button, {12, 12});
    EXPECT_EQ(clicks, 1);
    MouseDoubleClick(button, {12, 12});
    // A double click arrives as two more clicks, since the button lacks csDoubleClicks, so
    // OnDblClick never runs.
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(doubleClicks, 0);
    MouseMoveTo(button, {200, 100});
    PumpMessages();
    EXPECT_FALSE(button->Hot());
}

TEST_F(SpeedButtonForm, ScreenshotOfFlatAnd3DButtons)
{
    button->SetImageIndex(0);
    TTestButton* caption3D = NewButton(40, 8);
    // NewButton sets 25 x 25; the wider bounds leave room for the caption under the glyph.
    caption3D->SetBounds(40, 8, 64, 44);
    caption3D->SetImageIndex(2);
    caption3D->SetCaption("Print");
    caption3D->SetShowText(true);
    TTestButton* flat = NewButton(8, 64);
    flat->SetFlat(true);
    flat->SetImageIndex(3);
    TTestButton* flatHot = NewButton(40, 64);
    flatHot->SetBounds(40, 64, 64, 44);
    flatHot->SetFlat(true);
    flatHot->SetImageIndex(4);
    flatHot->SetCaption("Find");
    flatHot->SetShowText(true);
    TTestButton* disabled = NewButton(120, 8);
    disabled->SetImageIndex(6);
    disabled->SetEnabled(false);
    MouseMoveTo(flatHot, {32, 22});
    PumpMessages();
    // The image is saved only once the flat button really shows its hot frame.
    ASSERT_TRUE(flatHot->Hot());
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxspeedbutton.png"));
}

TEST(SpeedButton, DefaultsAndUncountedInterface)
{
    // No owner; the button lives on the stack only for this test.
    TvxSpeedButton button(nullptr);
    EXPECT_EQ(button.Width(), 25);
    EXPECT_EQ(button.Height(), 25);
    EXPECT_EQ(button.GetImageIndex(), -1);
    EXPECT_EQ(button.Margin(), -1);
    EXPECT_EQ(button.NumGlyphs(), 1);
    EXPECT_EQ(button.Spacing(), 4);
    // Without csDoubleClicks, double clicks reach the button as single clicks, as the real-mouse
    // test shows.
    EXPECT_FALSE(button.ControlStyle().Contains(csDoubleClicks));

    void* object = nullptr;
    EXPECT_EQ(button.QueryInterface(__uuidof(IUnknown), &object), S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(&button));
    // Any interface the button does not give must fail and null the out pointer.
    const GUID unknownInterface = {0x5d1e4a2c, 0x7b3f, 0x4c9e, {0x8a, 0x11, 0x2f, 0x60, 0x93, 0xd4, 0x1b, 0x7e}};
    EXPECT_EQ(button.QueryInterface(unknownInterface, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // Expected counts 1 and then 0, from a button that is still destroyed normally at scope end.
    EXPECT_EQ(button.AddRef(), 1u);
    EXPECT_EQ(button.Release(), 0u);
}

}  // namespace
