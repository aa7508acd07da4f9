/*
 * Stores text in a fixed-size record buffer and derives integer, float, Boolean and date values by
 * parsing that text, failing with the field's display name when parsing fails. Setters for floats
 * and dates format the value as text and store that. When Transliterate is set, the dataset's
 * Translate converts the buffer on each read and write.
 */
#include "db/StringField.h"

#include <cstring>

#include "classes/TypInfo.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "rtl/SysUtils.h"

TStringField::TStringField(TComponent* owner) : TField(owner)
{
    SetDataType(ftString);
    SetSize(20);
}

std::string TStringField::GetAsString() const
{
    // Read into the string itself: a short value then needs no allocation.
    std::string text(size_t(DataSize()) + 1, '\0');
    // A missing value reads as empty. The buffer is one byte longer than DataSize and starts
    // zeroed, and the resize cuts the text at its first NUL.
    if (!GetData(text.data())) return std::string();
    if (transliterate_) DataSet()->Translate(text.data(), text.data(), false);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void TStringField::SetAsString(const std::string& value)
{
    std::string data(DataSize(), '\0');
    // At most Size() characters are copied, so longer text is cut off; the rest of the buffer
    // stays zero.
    value.copy(data.data(), Size());
    if (transliterate_) DataSet()->Translate(data.data(), data.data(), true);
    SetData(data.data());
}

Integer TStringField::GetAsInteger() const
{
    const std::string text = GetAsString();
    Integer value = 0;
    if (!TryStrToInt(text, value)) DatabaseErrorFmt(dbconsts::SInvalidIntegerValue, {text, DisplayName()});
    return value;
}

double TStringField::GetAsFloat() const
{
    const std::string text = GetAsString();
    double value = 0;
    if (!TextToFloat(text, value)) DatabaseErrorFmt(dbconsts::SInvalidFloatValue, {text, DisplayName()});
    return value;
}

void TStringField::SetAsFloat(double value)
{
    SetAsString(FloatToStr(value));
}

bool TStringField::GetAsBoolean() const
{
    const std::string text = GetAsString();
    // Only the first character counts: T, t, Y or y is true, and anything else, the empty string
    // included, is false.
    return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

TDateTime TStringField::GetAsDateTime() const
{
    return StrToDateTime(GetAsString());
}

void TStringField::SetAsDateTime(TDateTime value)
{
    SetAsString(DateTimeToStr(value));
}

void TStringField::Publish(TPublisher<TStringField>& p)
{
    p.Property("Size", &TStringField::Size, &TStringField::SetSize).Default(20);
    p.Property("Transliterate", &TStringField::Transliterate, &TStringField::SetTransliterate).Default(true);
}
