/*
 * A modal dialog for typing one note for an account. FormCreate adjusts the layout once, and
 * FormShow clears Added and puts the account in the caption. Add sets Added and closes; Cancel
 * only closes. The caller then reads Added and the note's text. The third button puts today's
 * display date in front of the text when there is room.
 */
#include "duntrack/AddNoteU.h"

#include "classes/ClassRegistry.h"
#include "hostdata/DateFmtu.h"
#include "rtl/Clock.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"

TAddNoteF* AddNoteF = nullptr;

namespace {

// Registers the form class once, during static initialization.
const bool registered = (RegisterClasses<TAddNoteF>(), true);

// A text shorter than this leaves room for the date and a blank within the 78 characters of a note.
constexpr size_t RoomForDate = 68;
constexpr Integer LargeFontsPixelsPerInch = 120;

}  // namespace

std::string NoteCaption(const std::string& start, const std::string& clientCode, const std::string& caseSuffix)
{
    const std::string suffix = Trim(caseSuffix);
    // For example, "X", " AB1 " and " 12" give "XAB1-12". An empty suffix adds no dash.
    return start + Trim(clientCode) + (suffix.empty() ? "" : "-" + suffix);
}

void GrowFont(TControl* control, Integer points) { control->Font()->SetSize(control->Font()->Size() + points); }

void TAddNoteF::Publish(TPublisher<TAddNoteF>& p)
{
    p.Field("Edit1", &TAddNoteF::Edit1);
    p.Field("BitBtnAdd", &TAddNoteF::BitBtnAdd);
    p.Field("BitBtnCancel", &TAddNoteF::BitBtnCancel);
    p.Field("BitBtn1", &TAddNoteF::BitBtn1);
    p.Method("FormCreate", &TAddNoteF::FormCreate);
    p.Method("FormShow", &TAddNoteF::FormShow);
    p.Method("Edit1Change", &TAddNoteF::Edit1Change);
    p.Method("BitBtnAddClick", &TAddNoteF::BitBtnAddClick);
    p.Method("BitBtnCancelClick", &TAddNoteF::BitBtnCancelClick);
    p.Method("BitBtn1Click", &TAddNoteF::BitBtn1Click);
}

void TAddNoteF::FormCreate(TObject*)
{
    // Outside 120 dpi, Cancel is placed 20 pixels from the right edge and Add 8 pixels to its
    // left. The date button is lowered by its height minus 6 and made half as tall again: a height
    // of 24 moves it down 18 and makes it 36.
    if (Screen->PixelsPerInch() != LargeFontsPixelsPerInch) {
        GrowFont(Edit1, 1);
        BitBtnCancel->SetLeft(ClientWidth() - BitBtnCancel->Width() - 20);
        BitBtnAdd->SetLeft(BitBtnCancel->Left() - BitBtnAdd->Width() - 8);
        const Integer height = BitBtn1->Height();
        BitBtn1->SetTop(BitBtn1->Top() + height - 6);
        BitBtn1->SetHeight(height + height / 2);
        GrowFont(BitBtn1, 1);
    }
    // The edit stretches to 16 pixels short of Add's left edge, and the date button is centred
    // under it.
    Edit1->SetWidth(BitBtnAdd->Left() - 16);
    BitBtn1->SetLeft(Edit1->Left() + (Edit1->Width() - BitBtn1->Width()) / 2);
}

void TAddNoteF::FormShow(TObject*)
{
    // Cleared on every showing, so a Cancel or a closed window reports no note.
    Added = false;
    // Each showing starts in the note's text, whichever button had the focus when the dialog was last closed.
    SetActiveControl(Edit1);
    SetCaption(NoteCaption("Adding a Delinquent Account Note for ", ClientCode, CaseSuffix));
}

// Add is enabled only while there is text.
void TAddNoteF::Edit1Change(TObject*) { BitBtnAdd->SetEnabled(!Edit1->Text().empty()); }

void TAddNoteF::BitBtnAddClick(TObject*)
{
    Added = true;
    Close();
}

void TAddNoteF::BitBtnCancelClick(TObject*) { Close(); }

void TAddNoteF::BitBtn1Click(TObject*)
{
    // A failed date conversion is swallowed, and the text is left as it was.
    try {
        const std::string today = HostDateToDisplayDate(DateToHostDate(true, Date()), true);
        // A 67-character text gets the date; a text of 68 or more is refused with the message.
        if (Edit1->Text().size() < RoomForDate) {
            Edit1->SetText(today + " " + Edit1->Text());
            Edit1->SetFocus();
            // No selection: the caret stands at the end of the text.
            Edit1->SetSelStart(Integer(Edit1->Text().size()));
        } else {
            MessageDlg("Insufficient space to insert date. Comment is limited to 78 characters.", mtError,
                       TMsgDlgButtons{mbOK}, 0);
        }
    } catch (const Exception&) {
    }
}
