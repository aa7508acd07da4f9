// The rich-text control's stored form in form files: the version, the contents as a length and the saved lines,
// and older files' plain lines read again as rich text.
#include "vxcontrols/richtext/vxriched.h"

#include <cstdint>

#include "classes/Filer.h"
#include "vxcontrols/richtext/vxrichedInternal.h"

using vxriched_detail::THourGlass;

// ---- the stored form

void TvxCustomRichEdit::DefineProperties(TFiler* filer)
{
    filer->DefineProperty(
        "RichEditVersion", [this](TReader* reader) { ReadVersion(reader); },
        [this](TWriter* writer) { WriteVersion(writer); }, true);
    TCustomRichEdit::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "Data", [this](TStream* stream) { ReadData(stream); }, [this](TStream* stream) { WriteData(stream); },
        GetField() == nullptr);
}

void TvxCustomRichEdit::ReadVersion(TReader* reader) { SetRichEditVersion(reader->ReadInteger()); }

void TvxCustomRichEdit::WriteVersion(TWriter* writer)
{
    richEditVersion_ = 2;
    writer->WriteInteger(2);
}

// A 4-byte little-endian length, then the contents as Lines saves them.
void TvxCustomRichEdit::WriteData(TStream* stream)
{
    TvxRichMemoryStream contents;
    lines_->SaveToStream(&contents);
    const int32_t length = int32_t(contents.Size());
    stream->WriteBuffer(&length, sizeof length);
    if (length > 0) stream->WriteBuffer(contents.Memory(), length);
}

void TvxCustomRichEdit::ReadData(TStream* stream)
{
    SetPlainText(false);
    int32_t length = 0;
    stream->ReadBuffer(&length, sizeof length);
    if (length > 0) {
        TvxRichMemoryStream contents;
        contents.CopyFrom(stream, length);
        contents.SetPosition(0);
        lines_->LoadFromStream(&contents);
    }
    readFromStoredForm_ = true;
    dataPropertyRead_ = true;
}

// Older form files keep the text as plain Lines, which may hold rich-text markup: read plainly, then read again
// as rich text.
void TvxCustomRichEdit::ReadState(TReader* reader)
{
    richEditVersion_ = 1;
    if (dataBound_) {
        TCustomRichEdit::ReadState(reader);
        return;
    }
    THourGlass hourGlass;
    dataPropertyRead_ = false;
    SetPlainText(true);
    TCustomRichEdit::ReadState(reader);
    if (dataPropertyRead_) return;
    if (!HandleAllocated()) {
        SetPlainText(false);
        return;
    }
    TvxRichMemoryStream text;
    lines_->SaveToStream(&text);
    SetPlainText(false);
    text.SetPosition(0);
    lines_->LoadFromStream(&text);
}
