/*
 * Caches a table's field descriptors, read from the table on first request, and binds each cached
 * field to a record buffer so that its value and its blank and changed indicators can be reached
 * directly. Field numbers are 1-based, the cache grows in order and no entry is dropped.
 * SetRecordAddresses binds all cached fields at once and resets their indicators.
 */
#include "engine/core/BseFields.h"

#include <algorithm>
#include <cstring>

#include "engine/core/BseError.h"
#include "engine/core/BseTable.h"
#include "rtl/StringRoutines.h"

std::string TFieldCacheItem::FieldName() const
{
    return std::string(Descriptor.szName, strnlen(Descriptor.szName, sizeof(Descriptor.szName)));
}

void TFieldCacheItem::SetFieldName(const std::string& name)
{
    std::memset(Descriptor.szName, 0, sizeof(Descriptor.szName));
    // Longer names are cut; the memset leaves the remaining bytes zero so that FieldName's strnlen
    // finds the end.
    std::memcpy(Descriptor.szName, name.data(), std::min(name.size(), DBIMAXNAMELEN));
}

void TFieldCacheItem::SetAddresses(Byte* record)
{
    RecordAddress = record;
    FieldAddress = record ? record + Descriptor.iOffset : nullptr;
    // An iNullOffset of 0 means the field has no indicator, so the blank and changed setters then
    // do nothing.
    IndicatorAddress = record && Descriptor.iNullOffset != 0
            ? reinterpret_cast<TFieldState*>(record + Descriptor.iNullOffset)
            : nullptr;
}

bool TFieldCacheItem::IsBlankByIndicator() const
{
    return IndicatorAddress && IndicatorAddress->Blank == -1;
}

void TFieldCacheItem::SetBlankIndicator(bool blank)
{
    if (IndicatorAddress) IndicatorAddress->Blank = blank ? -1 : 0;
}

void TFieldCacheItem::SetChanged(bool changed)
{
    if (IndicatorAddress) IndicatorAddress->Changed = changed ? -1 : 0;
}

TBoreaFieldCache::TBoreaFieldCache(TBaseTable* table)
        : TCollection(TFieldCacheItem::StaticClass()), table_(table)
{
}

TFieldCacheItem* TBoreaFieldCache::Field(Integer number)
{
    if (number > 0 && number <= Count()) return Item(number - 1);
    // Asking for field 3 with two cached reads only descriptor 3; with none cached it reads 1, 2
    // and 3 in turn, since the loop ends only as each new item joins the cache. A failing
    // GetFieldDesc raises and keeps the fields read before it.
    CheckCondition(number > 0 && table_ != nullptr, DBIERR_INVALIDRECSTRUCT);
    while (Count() < number) {
        const Word next = Word(Count() + 1);
        FLDDesc descriptor{};
        Word localSize = 0;
        Word localType = 0;
        table_->GetFieldDesc(next, nullptr, localSize, localType, descriptor);
        auto* item = new TFieldCacheItem(this);
        item->Descriptor = descriptor;
        // The number is forced to the item's position, whatever the descriptor held.
        item->Descriptor.iFldNum = next;
        item->LocalSize = localSize;
        item->LocalType = localType;
    }
    return Item(number - 1);
}

Word TBoreaFieldCache::FieldNumberByName(const std::string& name) const
{
    for (Integer i = 0; i < Count(); ++i) {
        // Case-insensitive; the first match wins, and only fields already cached are searched, so
        // an uncached field gives 0 just like an unknown name.
        if (SameText(Item(i)->FieldName(), name)) return Word(i + 1);
    }
    return 0;
}

void TBoreaFieldCache::SetRecordAddresses(Byte* record)
{
    for (Integer i = 0; i < Count(); ++i) {
        TFieldCacheItem* item = Item(i);
        item->SetAddresses(record);
        item->SetChanged(false);
        // Every field of a freshly bound record starts unchanged and blank.
        item->SetBlankIndicator(true);
    }
}
