// The rich-text control's stream loader: the growing memory stream, the reader that normalises line ends and can
// stop after the first part of a text, streaming into the window, and copying the contents to another rich edit.
#include "vxcontrols/richtext/vxriched.h"

#include <algorithm>
#include <cstring>

#include <richedit.h>

#include "db/DataSet.h"
#include "vxcontrols/richtext/vxrichedInternal.h"

using vxriched_detail::TFlagScope;
using vxriched_detail::THourGlass;

namespace {

// LF and a lone CR become CR LF; CR LF stays.
std::string NormalizeLineEnds(const std::string& text)
{
    std::string result;
    result.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            result += "\r\n";
        } else if (c == '\r') {
            result += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            result += c;
        }
    }
    return result;
}

// Rich text up to its first paragraph definition's first group, closed there.
std::string CutAfterFirstParagraph(const std::string& text)
{
    const size_t pard = text.find("\\pard");
    if (pard == std::string::npos) return text;
    const size_t group = text.find('{', pard + 5);
    if (group == std::string::npos) return text;
    return text.substr(0, group) + "}";
}

DWORD CALLBACK RichStreamIn(DWORD_PTR data, LPBYTE buffer, LONG size, LONG* done)
{
    try {
        *done = reinterpret_cast<TvxRichStreamReader*>(data)->Next(reinterpret_cast<char*>(buffer), size);
        return 0;
    } catch (...) {
        *done = 0;
        return 1;
    }
}

}  // namespace

// ---- TvxRichMemoryStream

TvxRichMemoryStream::~TvxRichMemoryStream() { SetCapacity(0); }

void TvxRichMemoryStream::SetCapacity(Int64 capacity)
{
    HANDLE heap = GetProcessHeap();
    if (capacity <= 0) {
        if (block_) HeapFree(heap, 0, block_);
        block_ = nullptr;
        capacity_ = 0;
        SetPointer(nullptr, size_ = 0);
        return;
    }
    const Int64 rounded = (capacity + CapacityStep - 1) / CapacityStep * CapacityStep;
    if (rounded == capacity_) return;
    void* block = nullptr;
    if (uint64_t(rounded) <= SIZE_MAX)
        block = block_ ? HeapReAlloc(heap, 0, block_, SIZE_T(rounded)) : HeapAlloc(heap, 0, SIZE_T(rounded));
    if (!block) throw EStreamError("Out of memory while expanding memory stream");
    block_ = block;
    capacity_ = rounded;
    size_ = std::min(size_, capacity_);
    SetPointer(block_, size_);
}

void TvxRichMemoryStream::SetSize(Int64 newSize)
{
    SetCapacity(newSize);
    size_ = std::max<Int64>(newSize, 0);
    SetPointer(block_, size_);
    if (position_ > size_) position_ = size_;
}

Integer TvxRichMemoryStream::Write(const void* buffer, Integer count)
{
    if (position_ < 0 || count <= 0) return 0;
    const Int64 end = position_ + count;
    if (end > size_) {
        if (end > capacity_) SetCapacity(end);
        size_ = end;
        SetPointer(block_, size_);
    }
    std::memcpy(static_cast<char*>(block_) + position_, buffer, size_t(count));
    position_ = end;
    return count;
}

// ---- TvxRichStreamReader

// A held CR goes in front of the part; the part is small enough that doubling every byte still fits the buffer.
std::string TvxRichStreamReader::ReadPart(Integer size)
{
    for (;;) {
        std::string part = pendingCR_ ? "\r" : "";
        const Integer room = std::max<Integer>((size - Integer(part.size()) * 2) / 2, 0);
        pendingCR_ = false;
        std::vector<char> read(size_t(room) + 1);
        const Integer got = room > 0 ? converter_->ConvertReadStream(stream_, read.data(), room) : 0;
        part.append(read.data(), size_t(std::max<Integer>(got, 0)));
        if (firstPartOnly_) {
            active_ = false;
            return part;
        }
        if (got > 0 && part.back() == '\r') {
            part.pop_back();
            pendingCR_ = true;
            if (part.empty()) continue;
        }
        return part;
    }
}

// Reads on until there is something for the window or the text ends (a field's word may be held back).
Integer TvxRichStreamReader::Next(char* buffer, Integer size)
{
    while (pending_.empty() && active_) {
        const std::string part = ReadPart(size);
        const bool ended = part.empty() || firstPartOnly_;
        if (ended) active_ = false;
        std::string text = NormalizeLineEnds(part);
        if (firstPartOnly_) text = CutAfterFirstParagraph(text);
        if (guard_ && !guard_->Accept(text.data(), Integer(text.size())))
            throw ERichTextRefused(RichTextRefusal(*guard_));
        if (guard_ && guard_->RichText()) {
            text = markup_.Pass(text.data(), Integer(text.size()));
            if (ended) text += markup_.Pass(nullptr, 0);
        }
        if (guard_) read_ += text;
        pending_ += text;
    }
    const Integer count = std::min<Integer>(Integer(pending_.size()), size);
    std::memcpy(buffer, pending_.data(), size_t(count));
    pending_.erase(0, size_t(count));
    return count;
}

// ---- streaming in

bool TvxCustomRichEdit::StreamInOnce(TStream* stream, UINT format, bool firstPartOnly)
{
    HWND window = Handle();
    std::unique_ptr<TConversion> converter = DefaultConverter();
    TRichTextGuard guard;
    TvxRichStreamReader reader(converter.get(), stream, firstPartOnly, (format & SF_RTF) ? &guard : nullptr);
    EDITSTREAM edit{DWORD_PTR(&reader), 0, &RichStreamIn};
    const bool whole = !(format & SFF_SELECTION);
    {
        TFlagScope setting(settingText_, whole || settingText_);
        SendMessageA(window, EM_STREAMIN, format, LPARAM(&edit));
        if (whole && edit.dwError == 0 && guard.RichText()) MendLoadedRichText(window, reader.Read());
    }
    if (whole) SetModified(false);
    if (guard.Refused()) throw ERichTextRefused(RichTextRefusal(guard));
    return edit.dwError == 0;
}

// Rich text that the window refuses is read again as plain text; whatever the window refuses last is an error.
void TvxCustomRichEdit::LoadRichStream(TStream* stream, bool firstPartOnly, bool intoSelection)
{
    const Int64 start = stream->Position();
    const UINT format = (PlainText() ? SF_TEXT : SF_RTF) | (intoSelection ? SFF_SELECTION : 0);
    if (StreamInOnce(stream, format, firstPartOnly)) return;
    if (format == SF_RTF) {
        stream->SetPosition(start);
        if (StreamInOnce(stream, SF_TEXT, firstPartOnly)) return;
    }
    throw EOutOfResources("Failed to Load Stream");
}

// An unloaded data-aware source gives its field's whole contents, never the first part it paints from.
void TvxCustomRichEdit::CopyContentTo(TCustomRichEdit* target)
{
    THourGlass hourGlass;
    TField* field = GetField();
    if (field && !IsContentLoaded()) {
        auto* richTarget = dynamic_cast<TvxCustomRichEdit*>(target);
        std::unique_ptr<TStream> blob(field->DataSet()->CreateBlobStream(field, bmRead));
        if (blob) (richTarget ? richTarget : this)->LoadRichStream(blob.get(), false, false);
        if (richTarget) return;
    }
    TvxRichMemoryStream stream;
    lines_->SaveToStream(&stream);
    stream.SetPosition(0);
    target->TCustomRichEdit::Lines()->LoadFromStream(&stream);
}
