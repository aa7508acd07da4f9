// Dialog buttons made from the settings on a real form, and what they show on the screen.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxdata/Vxintl.h"

namespace {

// Checks that vxCreateDialogButton builds OK, Cancel and Help buttons on a form from the current
// TvxIntl settings, either as bitmap buttons or as plain ones, and checks how the bitmap buttons
// paint. SetUp gives each test a fresh form. A test changes settings by making its own TvxIntl and
// calling SetConnected(true), and TearDown connects a freshly made TvxIntl so the next test starts
// from the plain settings. Scaled turns a size given at 96 pixels per inch into the screen's
// density, because the expected sizes follow screen scaling. The painting test shows the form and
// captures it once, then scans each button's face for glyph-coloured and text-coloured pixels.
class VxdialogButtonTest : public ::testing::Test {
protected:
    // The form has no owner and lives in the unique_ptr. Every button is created with the form as
    // its owner (checked at 38), so it is destroyed together with the form.
    void SetUp() override { form.reset(CreateObject<TForm>(nullptr)); }
    void TearDown() override
    {
        // Connecting a new TvxIntl replaces whatever a test connected, which is why the Cancel
        // caption at 140 is back to "Cancel" after the custom caption set at 32.
        TvxIntl defaults(nullptr);
        defaults.SetConnected(true);
    }
    // The multiplication comes before the integer division, so there is only one truncation: at
    // 144 pixels per inch, 77 gives 11088 / 96 = 115. At 96 every value comes back unchanged.
    Integer Scaled(Integer value) const { return value * Screen->PixelsPerInch() / 96; }

    std::unique_ptr<TForm> form;
};

TEST_F(VxdialogButtonTest, BitmapButtonsByDefault)
{
    // All three settings are made before SetConnected, and only buttons created afterwards are
    // checked against them.
    TvxIntl mine(nullptr);
    mine.SetDialogFontStyle(TFontStyles{fsBold});
    mine.SetBtnCancelCaption("&Abbrechen");
    mine.SetConnected(true);

    TButton* ok = vxCreateDialogButton(form.get(), vxbkOK);
    // With the default bitmapped setting the returned TButton is really a TBitBtn; the ASSERT
    // stops the test before okBitmap is used if it is not.
    auto* okBitmap = dynamic_cast<TBitBtn*>(ok);
    ASSERT_NE(okBitmap, nullptr);
    EXPECT_EQ(ok->Owner(), form.get());
    EXPECT_EQ(ok->Parent(), form.get());
    // The button comes back parented on the form but hidden, so the caller must position it and
    // make it visible.
    EXPECT_FALSE(ok->Visible());
    EXPECT_EQ(ok->Width(), Scaled(77));
    EXPECT_EQ(ok->Height(), Scaled(27));
    EXPECT_EQ(ok->Caption(), "&OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_EQ(okBitmap->Kind(), bkOK);
    EXPECT_EQ(okBitmap->NumGlyphs(), 2);
    EXPECT_EQ(okBitmap->Spacing(), -1);
    // The face name stays at its default, while the style takes the bold setting from 31.
    EXPECT_EQ(okBitmap->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(okBitmap->Font()->Style(), TFontStyles{fsBold});

    TButton* cancel = vxCreateDialogButton(form.get(), vxbkCancel);
    EXPECT_EQ(cancel->Caption(), "&Abbrechen");
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(vxCreateDialogButton(form.get(), vxbkHelp)->Caption(), "Help");
}

// The columns of a button's face that show the glyph's colour and those that show the caption's.
struct TFaceColumns {
    // A value of -1 means no pixel of that colour was found. The widen lambda replaces it with the
    // first column that matches.
    Integer GlyphLeft = -1, GlyphRight = -1, TextLeft = -1, TextRight = -1;
};

// Converts the button's client area to screen coordinates and scans it column by column, outer
// loop over x. Because x only grows, widen sets the left edge once and moves the right edge to the
// last matching column. Results are relative to the face: a glyph pixel at screen x 115 on a face
// starting at 110 records 5. ColorToRGB lets system colours such as clWindowText be compared with
// the captured RGB pixels.
TFaceColumns FaceColumns(const TWindowImage& image, TButton* button, TColor glyphColor)
{
    const RECT face = ScreenClientRect(button->Handle());
    TFaceColumns columns;
    const auto widen = [](Integer& left, Integer& right, Integer x) {
        if (left < 0) left = x;
        right = x;
    };
    const Integer frame = 4;  // the default button's line, the raised edge and the focus rectangle
    for (Integer x = face.left + frame; x < face.right - frame; ++x)
        for (Integer y = face.top + frame; y < face.bottom - frame; ++y) {
            const TColor pixel = image.ScreenPixel(x, y);
            if (pixel == TColor(ColorToRGB(glyphColor))) widen(columns.GlyphLeft, columns.GlyphRight, x - face.left);
            if (pixel == TColor(ColorToRGB(clWindowText))) widen(columns.TextLeft, columns.TextRight, x - face.left);
        }
    return columns;
}

// The whole glyph at the margin, and the caption clear of it, centred in the room beside it.
TEST_F(VxdialogButtonTest, OKAndCancelShowTheirWholeGlyphAndTheCaptionCentredBesideIt)
{
    TButton* ok = vxCreateDialogButton(form.get(), vxbkOK);
    TButton* cancel = vxCreateDialogButton(form.get(), vxbkCancel);
    // A second OK button, disabled at 99, checks the greyed painting beside the enabled ones.
    TButton* disabled = vxCreateDialogButton(form.get(), vxbkOK);
    form->SetBounds(100, 100, 300, 140);
    const struct {
        const char* Name;
        TButton* Button;
        Integer Left;
        TColor Glyph;
    } cases[] = {{"OK", ok, 10, clGreen}, {"Cancel", cancel, 100, clRed}, {"disabled OK", disabled, 190, clGray}};
    for (const auto& c : cases) {
        c.Button->SetLeft(c.Left);
        c.Button->SetTop(20);
        c.Button->SetVisible(true);
    }
    disabled->SetEnabled(false);
    // Showing, activating, updating and pumping messages lets every button paint before the
    // capture at 104; without this the image could hold unpainted faces.
    form->Show();
    ActivateForm(form.get());
    form->Update();
    PumpMessages();
    const TWindowImage image(form->Handle());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFaceColumns columns = FaceColumns(image, c.Button, c.Glyph);
        EXPECT_GE(columns.GlyphLeft, 0);
        // The first glyph column must lie within a small scaled margin inside the face, which is
        // what puts the glyph at the margin.
        EXPECT_LE(columns.GlyphLeft, Scaled(2) + 6);
        if (c.Button == disabled) {  // its glyph is the grey one (as is its caption)
            // No green anywhere on the disabled button shows that it does not paint the enabled OK
            // glyph.
            EXPECT_EQ(FaceColumns(image, c.Button, clGreen).GlyphLeft, -1);
            continue;
        }
        // The count is inclusive: columns 5 to 20 give 16.
        const Integer glyphWidth = columns.GlyphRight - columns.GlyphLeft + 1;
        EXPECT_GE(glyphWidth, 11);  // half of the 18-pixel glyph shows 9 columns at most
        EXPECT_LE(glyphWidth, 18);
        ASSERT_GE(columns.TextLeft, 0);
        // before is the gap from the glyph's last column to the caption's first; after is the gap
        // from the caption's last column to the right client edge. For example, GlyphRight 22,
        // TextLeft 30, TextRight 66 and ClientWidth 77 give before 8 and after 10; they differ by
        // 2, so this counts as centred.
        const Integer before = columns.TextLeft - columns.GlyphRight;
        const Integer after = c.Button->ClientWidth() - 1 - columns.TextRight;
        EXPECT_GE(before, 4);
        EXPECT_LE(std::abs(before - after), 4) << before << " " << after;
    }
    SaveWindowToPng(form->Handle(), "vxdialogbuttons.png");
}

TEST_F(VxdialogButtonTest, PlainButtonsWhenNotBitmapped)
{
    TvxIntl mine(nullptr);
    // Turning the bitmapped setting off yields plain TButtons that are 24 scaled pixels high
    // instead of 27, with the same width.
    mine.SetOKCancelBitmapped(false);
    mine.SetConnected(true);

    TButton* ok = vxCreateDialogButton(form.get(), vxbkOK);
    EXPECT_EQ(dynamic_cast<TBitBtn*>(ok), nullptr);
    EXPECT_EQ(ok->Width(), Scaled(77));
    EXPECT_EQ(ok->Height(), Scaled(24));
    EXPECT_EQ(ok->Caption(), "&OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_FALSE(ok->Visible());
    TButton* cancel = vxCreateDialogButton(form.get(), vxbkCancel);
    EXPECT_EQ(cancel->Caption(), "Cancel");
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(vxCreateDialogButton(form.get(), 7)->Caption(), "");
}

}  // namespace
