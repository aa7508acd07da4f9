/*
 * Runs the dialog for editing one note. On creation it enlarges the edit box and buttons, but only
 * on 96-pixels-per-inch screens. Each showing records the text the caller put in, puts the focus
 * in the edit box and titles the dialog with the client code and case suffix. A change enables
 * Save once the text differs from the recorded text. Save sets Saved and closes the dialog. Cancel
 * closes it without setting Saved. Delete empties the text, and that counts as a change when the
 * text was not already empty.
 */
#include "duntrack/EdtNoteU.h"

#include "classes/ClassRegistry.h"
#include "duntrack/AddNoteU.h"

TEdtNoteF* EdtNoteF = nullptr;

namespace {

const bool registered = (RegisterClasses<TEdtNoteF>(), true);

constexpr Integer SmallFontsPixelsPerInch = 96;

}  // namespace

void TEdtNoteF::Publish(TPublisher<TEdtNoteF>& p)
{
    p.Field("Edit1", &TEdtNoteF::Edit1);
    p.Field("BitBtnDelete", &TEdtNoteF::BitBtnDelete);
    p.Field("BitBtnSave", &TEdtNoteF::BitBtnSave);
    p.Field("BitBtnCancel", &TEdtNoteF::BitBtnCancel);
    p.Method("FormCreate", &TEdtNoteF::FormCreate);
    p.Method("FormShow", &TEdtNoteF::FormShow);
    p.Method("Edit1Change", &TEdtNoteF::Edit1Change);
    p.Method("BitBtnSaveClick", &TEdtNoteF::BitBtnSaveClick);
    p.Method("BitBtnDeleteClick", &TEdtNoteF::BitBtnDeleteClick);
    p.Method("BitBtnCancelClick", &TEdtNoteF::BitBtnCancelClick);
}

void TEdtNoteF::FormCreate(TObject*)
{
    // The text the account form puts in before the first showing is no change of the user's.
    ignoreChange_ = true;
    Edit1->HandleNeeded();
    // Only at exactly 96 pixels per inch are the controls enlarged; at any other setting the
    // designed layout is kept.
    if (Screen->PixelsPerInch() != SmallFontsPixelsPerInch) return;
    GrowFont(Edit1, 1);
    // The edit box grows by a quarter of its width, so 200 pixels become 250.
    Edit1->SetWidth(Edit1->Width() + Edit1->Width() / 4);
    // Cancel and Save are placed again from the right edge, 8 pixels apart, Cancel rightmost, so
    // both stay right-aligned after the edit box widens.
    BitBtnCancel->SetLeft(ClientWidth() - BitBtnCancel->Width() - 8);
    BitBtnSave->SetLeft(BitBtnCancel->Left() - BitBtnSave->Width() - 8);
    const Integer height = BitBtnDelete->Height();
    // Delete moves right by half its width and down by its height less 12, and grows by a third: a
    // 24-pixel-high button moves down 12 and becomes 32 high.
    BitBtnDelete->SetBounds(BitBtnDelete->Left() + BitBtnDelete->Width() / 2, BitBtnDelete->Top() + height - 12,
                            BitBtnDelete->Width(), height + height / 3);
    TFontStyles style = BitBtnDelete->Font()->Style();
    style.Include(fsBold);
    BitBtnDelete->Font()->SetStyle(style);
    GrowFont(BitBtnDelete, 2);
}

void TEdtNoteF::FormShow(TObject*)
{
    Saved = false;
    shownText_ = Edit1->Text();
    // Each showing starts in the note's text, whichever button had the focus when the dialog was last closed.
    SetActiveControl(Edit1);
    SetCaption(NoteCaption("Editing a Delinquent Account Note for ", ClientCode, CaseSuffix));
}

void TEdtNoteF::Edit1Change(TObject*)
{
    // Exactly one change event is swallowed after creation; every later event is compared with the
    // text recorded at the latest showing.
    if (ignoreChange_) {
        ignoreChange_ = false;
        return;
    }
    // Nothing here disables Save again, so typing back to the shown text leaves it enabled.
    if (Edit1->Text() != shownText_) BitBtnSave->SetEnabled(true);
}

void TEdtNoteF::BitBtnDeleteClick(TObject*) { Edit1->SetText(""); }

void TEdtNoteF::BitBtnSaveClick(TObject*)
{
    Saved = true;
    Close();
}

void TEdtNoteF::BitBtnCancelClick(TObject*) { Close(); }
