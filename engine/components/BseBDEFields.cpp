// TbqBDEDataset: field definitions from the cursor's descriptors and field data in the record buffers.
#include <cmath>
#include <cstring>

#include "db/DBConsts.h"
#include "db/ObjectFields.h"
#include "engine/components/BseBDEDataset.h"
#include "engine/components/BseMainText.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseError.h"
#include "engine/core/BseTable.h"
#include "rtl/Format.h"

namespace {

// Logical field types 0 to 23 index LogicalTypes directly; ShapeOf maps any higher type number to
// ftUnknown.
constexpr Word fldTypeCount = 24;
// The ADT subtype whose name is left out of its members' full names.
constexpr Word fldstUNNAMEDADT = 35;
// An object type name and its terminating zero.
constexpr size_t ObjectTypeNameSize = 34;

// The starting type for each logical type number; ShapeOf refines several entries by subtype,
// length or units, so an entry here is not the final field type.
const TFieldType LogicalTypes[fldTypeCount] = {
    ftUnknown, ftString, ftDate, ftBlob, ftBoolean, ftSmallint, ftInteger, ftFloat, ftBCD, ftBytes, ftTime,
    ftDateTime, ftWord, ftInteger, ftUnknown, ftVarBytes, ftUnknown, ftUnknown, ftLargeint, ftLargeint, ftADT,
    ftArray, ftReference, ftDataSet};

// Blob subtypes 22 to 36.
const TFieldType BlobTypes[] = {ftMemo, ftBlob, ftFmtMemo, ftParadoxOle, ftGraphic, ftDBaseOle, ftTypedBinary, ftBlob,
                                ftBlob, ftBlob, ftBlob, ftMemo, ftBlob, ftBlob, ftBlob};

// What ShapeOf derives from one descriptor; AddFieldDesc copies it into the new TFieldDef.
struct TFieldShape {
    TFieldType Type = ftUnknown;
    Integer Size = 0;
    Integer Precision = 0;
    bool Required = false;
};

// Starts from the table type and the required flag, then corrects type, size and precision per
// logical type; types without a case keep the table type and a zero size.
TFieldShape ShapeOf(const FLDDesc& d, bool required)
{
    TFieldShape shape;
    shape.Type = d.iFldType < fldTypeCount ? LogicalTypes[d.iFldType] : ftUnknown;
    shape.Required = required;
    switch (d.iFldType) {
    // Strings, byte types, ADTs, arrays and references take their size from units1; for example
    // type 1 with subtype 31 and units1 10 becomes ftFixedChar of size 10.
    case 1: case 9: case 15: case 20: case 21: case 22:
        if (d.iSubType == 31) shape.Type = ftFixedChar;
        shape.Size = d.iUnits1;
        // A zero units1 makes the field ftUnknown, even after the fixed-char subtype applied.
        if (d.iUnits1 == 0) shape.Type = ftUnknown;
        break;
    case 5: case 12:
        // A length of 1 gives ftSmallint, a length of 2 keeps the table type (ftSmallint for 5,
        // ftWord for 12), and any other length gives ftUnknown.
        if (d.iLen == 1) shape.Type = ftSmallint;
        else if (d.iLen != 2) shape.Type = ftUnknown;
        break;
    case 6:
        // Subtype 29 is an auto-increment field, which is never required even when a validity
        // check asked for it.
        if (d.iSubType == 29) {
            shape.Type = ftAutoInc;
            shape.Required = false;
        }
        break;
    case 7:
        if (d.iSubType == 21) shape.Type = ftCurrency;
        break;
    case 8:
        // Size is the magnitude of units2 and precision is units1, so units1 18 and units2 -4 give
        // precision 18 and size 4.
        shape.Size = std::abs(d.iUnits2);
        shape.Precision = d.iUnits1;
        break;
    case 3:
        shape.Size = d.iUnits1;
        // Subtypes 22 to 36 pick from BlobTypes, e.g. 24 gives ftFmtMemo; any other subtype keeps
        // ftBlob from the table.
        if (d.iSubType >= 22 && d.iSubType <= 36) shape.Type = BlobTypes[d.iSubType - 22];
        break;
    }
    return shape;
}

// Tries name, then name_1, name_2 and so on, always suffixing the original name, until no
// definition in defs has it; only the one collection passed is searched.
std::string UniqueName(TFieldDefs* defs, const std::string& name)
{
    std::string unique = name;
    for (Integer n = 1; defs->IndexOf(unique) >= 0; ++n) unique = Format("%s_%d", {name, n});
    return unique;
}

}  // namespace

// --- Field definitions ---------------------------------------------------------------------------------------------

void TbqBDEDataset::InternalInitFieldDefs()
{
    CURProps props{};
    Check(Engine()->GetCursorProps(handle_, props));
    Integer fieldCount = props.iFields;
    Integer hidden = 0;
    // Hidden columns are added only when the field definitions ask for them and the cursor accepts
    // the property; the props are then read again so the extra count is known, e.g. 5 fields
    // growing to 7 gives hidden 2.
    const bool withHidden = FieldDefs()->HiddenFields() && SetBoolProp(Engine(), handle_, curGETHIDDENCOLUMNS, true);
    if (withHidden) {
        Check(Engine()->GetCursorProps(handle_, props));
        hidden = props.iFields - fieldCount;
        fieldCount = props.iFields;
    }
    const Integer maxFieldId = GetIntProp(Engine(), handle_, curMAXFIELDID);
    // Indexed by engine field number, which starts at 1, hence one extra element; the maximum
    // field id sizes it when the cursor reports one.
    std::vector<bool> required(size_t(maxFieldId >= 1 ? maxFieldId + 1 : fieldCount + 1), false);
    AddRequiredFromChecks(props.iValChecks, required);
    std::vector<FLDDesc> descriptors(static_cast<size_t>(fieldCount));
    // With no fields the engine is not asked for descriptors, and AddFieldDescs just clears the
    // definitions.
    if (fieldCount > 0) Check(Engine()->GetFieldDescs(handle_, descriptors.data()));
    // Descriptors before FieldNoOfs()-1 are skipped and numbering starts at FieldNoOfs(); with an
    // offset of 1 every descriptor is read and the first field is number 1.
    AddFieldDescs(descriptors, size_t(FieldNoOfs() - 1), required, FieldNoOfs());
    if (!withHidden) return;
    // The property is switched off again so later cursor calls see only the visible columns.
    SetBoolProp(Engine(), handle_, curGETHIDDENCOLUMNS, false);
    // Marks the last hidden top-level definitions, taking the hidden columns to be the ones
    // appended at the end; max keeps the start from going negative.
    for (Integer i = std::max(0, FieldDefs()->Count() - hidden); i < FieldDefs()->Count(); ++i)
        FieldDefs()->Items(i)->Attributes.Include(faHiddenCol);
}

// Validity checks are numbered from 1; a check makes its field required only when it demands a
// value and supplies no default.
void TbqBDEDataset::AddRequiredFromChecks(Integer checkCount, std::vector<bool>& required)
{
    for (Integer number = 1; number <= checkCount; ++number) {
        VCHKDesc check{};
        Check(Engine()->GetVchkDesc(handle_, Word(number), check));
        if (!check.bRequired || check.bHasDefVal) continue;
        // Grows the vector when a check names a field number beyond the size computed from the
        // cursor props.
        if (check.iFldNum >= required.size()) required.resize(check.iFldNum + 1, false);
        required[check.iFldNum] = true;
    }
}

void TbqBDEDataset::AddFieldDescs(const std::vector<FLDDesc>& descriptors, size_t index,
                                  const std::vector<bool>& required, Integer fieldNo)
{
    // The loop advances by whole trees because each AddFieldDesc also consumes the descriptors of
    // its children.
    FieldDefs()->Clear();
    while (index < descriptors.size()) AddFieldDesc(descriptors, index, FieldDefs(), required, fieldNo);
}

void TbqBDEDataset::AddFieldDesc(const std::vector<FLDDesc>& descriptors, size_t& index, TFieldDefs* defs,
                                 const std::vector<bool>& required, Integer& fieldNo, const std::string& name)
{
    // The index moves past this descriptor before the children are read, so AddChildDescs starts
    // at the descriptor that follows it.
    const FLDDesc& d = descriptors[index++];
    std::string descName = name;
    // The descriptor's name is converted from the engine's character set only when the caller gave
    // no name.
    if (descName.empty()) NativeToAnsi(Engine(), d.szName, descName);
    // Field numbers outside the required vector count as not required.
    const bool isRequired = d.iFldNum < required.size() && required[d.iFldNum];
    const TFieldShape shape = ShapeOf(d, isRequired);
    TFieldDef* def = defs->AddFieldDef();
    // Uniqueness is checked after AddFieldDef, within the collection the definition belongs to.
    def->Name = UniqueName(defs, descName);
    def->DataType = shape.Type;
    def->Size = shape.Size;
    def->Precision = shape.Precision;
    // Post-increment: this definition takes the current number and its children continue from the
    // next one, depth first.
    def->FieldNo = fieldNo++;
    if (shape.Required) def->Attributes.Include(faRequired);
    // A rights value of 1 marks the definition read-only.
    if (d.efldrRights == 1) def->Attributes.Include(faReadonly);
    def->InternalCalcField = d.bCalcField != 0;
    // Children are added after the parent's own number was taken, so an ADT at 4 with two members
    // numbers them 5 and 6.
    AddChildDescs(d, def, descriptors, index, required, fieldNo);
}

// An ADT's members follow it and take the next field numbers; an array's one element follows it with numbers of its
// own, and the array's elements take units2 field numbers.
void TbqBDEDataset::AddChildDescs(const FLDDesc& parent, TFieldDef* def, const std::vector<FLDDesc>& descriptors,
                                  size_t& index, const std::vector<bool>& required, Integer& fieldNo)
{
    if (def->DataType == ftADT) {
        // The unnamed-ADT subtype sets faUnNamed; units1 members follow, stopping early if the
        // descriptors run out.
        if (parent.iSubType == fldstUNNAMEDADT) def->Attributes.Include(faUnNamed);
        for (SmallInt i = 0; i < parent.iUnits1 && index < descriptors.size(); ++i)
            AddFieldDesc(descriptors, index, def->ChildDefs(), required, fieldNo);
    } else if (def->DataType == ftArray && index < descriptors.size()) {
        // The element is numbered from a copy, so fieldNo advances by units2 however many numbers
        // the element used; an array at 4 with units2 3 numbers its element 5 and leaves fieldNo
        // at 8, and a negative units2 advances nothing.
        Integer elementNo = fieldNo;
        AddFieldDesc(descriptors, index, def->ChildDefs(), required, elementNo, def->Name + "[0]");
        fieldNo += std::max<SmallInt>(parent.iUnits2, 0);
    }
}

// Object fields inside object fields too; an array of objects in sparse mode through its element's fields.
void TbqBDEDataset::GetObjectTypeNames(TFields* fields)
{
    for (Integer i = 0; i < fields->Count(); ++i) {
        // Fields that are not object fields are skipped and their children are never visited.
        auto* object = dynamic_cast<TObjectField*>(fields->Fields(i));
        if (!object) continue;
        ReadObjectTypeName(object);
        TFields* children = object->Fields();
        // In sparse mode an array of ADTs is walked through its first element's fields, so that
        // element's own type name is not read.
        const bool sparseObjects = object->DataType() == ftArray && SparseArrays() && children->Count() > 0 &&
                                   children->Fields(0)->DataType() == ftADT;
        GetObjectTypeNames(sparseObjects ? static_cast<TObjectField*>(children->Fields(0))->Fields() : children);
    }
}

void TbqBDEDataset::ReadObjectTypeName(TObjectField* object)
{
    // The first two bytes carry the field number into the property call and are overwritten by the
    // name; reading one byte less than the buffer keeps a terminating zero.
    char buffer[ObjectTypeNameSize] = {};
    const Word fieldNo = Word(object->FieldNo());
    std::memcpy(buffer, &fieldNo, sizeof(fieldNo));
    Word length = 0;
    // A failed call or an empty name leaves ObjectType as it was instead of raising.
    if (Engine()->GetProp(handle_, curFIELDTYPENAME, buffer, sizeof(buffer) - 1, length) != 0 || !buffer[0]) return;
    std::string typeName;
    NativeToAnsi(Engine(), buffer, typeName);
    object->SetObjectType(typeName);
}

std::string TbqBDEDataset::GetFieldFullName(TField* field)
{
    // Fields numbered below 1 are not engine fields, so the base class names them.
    if (field->FieldNo() < 1) return TDataSet::GetFieldFullName(field);
    char buffer[1025] = {};
    Word fieldNo = Word(field->FieldNo());
    std::memcpy(buffer, &fieldNo, sizeof(fieldNo));
    Word length = 0;
    // Same field-number-in-buffer protocol as ReadObjectTypeName, but here a failure raises.
    Check(Engine()->GetProp(handle_, curFIELDFULLNAME, buffer, sizeof(buffer) - 1, length));
    std::string name;
    NativeToAnsi(Engine(), buffer, name);
    return name;
}

// --- Field data ----------------------------------------------------------------------------------------------------

bool TbqBDEDataset::GetActiveRecBuf(TRecordBuffer& buffer)
{
    switch (State()) {
    // An empty browsed dataset has no record to read, so field access reports no buffer.
    case dsBrowse: buffer = IsEmpty() ? nullptr : ActiveBuffer(); break;
    case dsEdit: case dsInsert: case dsNewValue: buffer = ActiveBuffer(); break;
    // Each old-value read fetches the record from the cursor again into oldValueBuffer_.
    case dsOldValue: buffer = GetOldRecord(); break;
    // Key editing writes into the record part of the key buffer chosen by keyBuffer_.
    case dsSetKey: buffer = reinterpret_cast<TRecordBuffer>(KeyRecord(keyBuffer_)); break;
    case dsCalcFields: buffer = CalcBuffer(); break;
    case dsFilter: buffer = filterBuffer_; break;
    case dsBlockRead: buffer = reinterpret_cast<TRecordBuffer>(BlockRecord()); break;
    default: buffer = nullptr; break;
    }
    return buffer != nullptr;
}

TRecordBuffer TbqBDEDataset::GetOldRecord()
{
    // Moves the cursor to the active record first, so the old record read is that of the active
    // record.
    UpdateCursorPos();
    if (!SetBoolProp(Engine(), handle_, curDELAYUPDGETOLDRECORD, true)) return nullptr;
    oldValueBuffer_.assign(size_t(recBufSize_), 0);
    const Word result = Engine()->GetRecord(handle_, dbiNOLOCK, reinterpret_cast<Byte*>(oldValueBuffer_.data()), nullptr);
    // The property is switched off before Check, so a failed read does not leave it on; the
    // returned buffer is reused and overwritten by the next call.
    SetBoolProp(Engine(), handle_, curDELAYUPDGETOLDRECORD, false);
    Check(result);
    return oldValueBuffer_.data();
}

bool TbqBDEDataset::GetFieldData(TField* field, void* buffer)
{
    // Positive field numbers are engine fields; the rest live in the calculated-field area.
    if (field->FieldNo() > 0) return GetFieldData(field->FieldNo(), buffer);
    return CalcFieldData(field, buffer);
}

bool TbqBDEDataset::CalcFieldData(TField* field, void* buffer)
{
    // During block reads the temporary buffer is preferred, with the block record as fallback.
    TRecordBuffer record = State() == dsBlockRead ? TempBuffer() : nullptr;
    if (!record) GetActiveRecBuf(record);
    switch (State()) {
    case dsBrowse: case dsEdit: case dsInsert: case dsCalcFields: case dsBlockRead: {
        if (!record) return false;
        // The calculated area starts after the engine record; each field has a flag byte then its
        // data, so with recordSize_ 100 and Offset 10 the flag is byte 110 and the data starts at
        // 111.
        const char* area = record + recordSize_ + field->Offset();
        const bool hasValue = area[0] != 0;
        if (hasValue && buffer) std::memcpy(buffer, area + 1, field->DataSize());
        return hasValue;
    }
    // In other states only the presence of a buffer is reported and nothing is copied.
    default: return record != nullptr;
    }
}

bool TbqBDEDataset::GetFieldData(Integer fieldNo, void* buffer)
{
    bool blank = true;
    if (State() == dsBlockRead) {
        const Word result = Engine()->GetField(handle_, Word(fieldNo), BlockRecord(), buffer, blank);
        // In block reads an engine error counts as a blank field instead of raising.
        return result == 0 && !blank;
    }
    TRecordBuffer record = nullptr;
    if (!GetActiveRecBuf(record)) return false;
    // Outside block reads an engine error raises.
    Check(Engine()->GetField(handle_, Word(fieldNo), reinterpret_cast<Byte*>(record), buffer, blank));
    return !blank;
}

void TbqBDEDataset::SetFieldData(TField* field, const void* buffer)
{
    switch (State()) {
    case dsEdit: case dsInsert: case dsSetKey: case dsCalcFields: case dsFilter: case dsNewValue:
    case dsInternalCalc: break;
    default: DatabaseError(dbconsts::SNotEditing, this);
    }
    // In key editing only fields of the active index may be set, when the index has fields, and
    // fields with negative numbers never.
    if (State() == dsSetKey && (field->FieldNo() < 0 || (indexFieldCount_ > 0 && !GetIsIndexField(field))))
        DatabaseErrorFmt(dbconsts::SNotIndexField, {field->DisplayName()}, this);
    TRecordBuffer record = nullptr;
    GetActiveRecBuf(record);
    // Field numbers below 1 go to the calculated area; the engine is not involved.
    if (field->FieldNo() < 1) {
        SetCalcFieldData(field, record, buffer);
    } else {
        // Writability, validation and constraints are checked before PutField, so a failing check
        // leaves the record unchanged.
        CheckFieldWritable(field);
        field->Validate(buffer);
        if (field->FieldKind() != fkInternalCalc) VerifyConstraints(field, buffer);
        Check(Engine()->PutField(handle_, Word(field->FieldNo()), reinterpret_cast<Byte*>(record), buffer));
    }
    // Calculated, filter and new-value writes send no field-change event.
    if (State() != dsCalcFields && State() != dsFilter && State() != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
}

void TbqBDEDataset::SetCalcFieldData(TField* field, TRecordBuffer record, const void* buffer)
{
    if (!record) return;
    char* area = record + recordSize_ + field->Offset();
    // A null buffer clears the flag, making the field null while its old bytes stay.
    area[0] = buffer ? 1 : 0;
    if (buffer) std::memcpy(area + 1, buffer, field->DataSize());
}

void TbqBDEDataset::CheckFieldWritable(TField* field)
{
    // Calculated-field state may set only calculated fields; engine fields raise here.
    if (State() == dsCalcFields) DatabaseError(dbconsts::SNotEditing, this);
    // Read-only fields may still be set while entering key values or filtering.
    if (field->ReadOnly() && State() != dsSetKey && State() != dsFilter)
        DatabaseErrorFmt(dbconsts::SFieldReadOnly, {field->DisplayName()}, this);
}

void TbqBDEDataset::VerifyConstraints(TField* field, const void* buffer)
{
    // The engine check runs only with the constraint layer on, for a field with constraints, while
    // editing or inserting; the blank result is ignored.
    if (!constraintLayer_ || !field->HasConstraints() || (State() != dsEdit && State() != dsInsert)) return;
    bool blank = false;
    Check(Engine()->VerifyField(handle_, Word(field->FieldNo()), buffer, blank));
}

Integer TbqBDEDataset::Translate(const char* src, char* dest, bool toOem)
{
    // The length comes from src and is also the result; in-place conversion relies on the text
    // keeping its length.
    const Integer length = Integer(std::strlen(src));
    if (toOem)
        AnsiToNativeBuf(Engine(), src, length, dest);
    else
        NativeToAnsiBuf(Engine(), src, length, dest);
    // A separate destination gets its terminating zero here; in place, the source's own terminator
    // stays.
    if (src != dest) dest[length] = '\0';
    return length;
}

// --- Blobs ---------------------------------------------------------------------------------------------------------

Integer TbqBDEDataset::GetBlobFieldData(Integer fieldNo, std::vector<Byte>& bytes)
{
    Byte* record = nullptr;
    if (State() == dsBlockRead) {
        record = BlockRecord();
    } else {
        TRecordBuffer active = nullptr;
        // With no record buffer there is nothing to read, and the result is 0.
        if (!GetActiveRecBuf(active)) return 0;
        record = reinterpret_cast<Byte*>(active);
    }
    // A blob that cannot be opened reads as empty instead of raising.
    if (Engine()->OpenBlob(handle_, record, Word(fieldNo), 0) != 0) return 0;
    Integer read = 0;
    // The blob is freed on both the normal and the error path; in block reads an error yields 0,
    // elsewhere it is raised again.
    try {
        ReadBlob(record, fieldNo, bytes, read);
    } catch (...) {
        Engine()->FreeBlob(handle_, record, Word(fieldNo));
        if (State() != dsBlockRead) throw;
        return 0;
    }
    Engine()->FreeBlob(handle_, record, Word(fieldNo));
    return read;
}

bool TbqBDEDataset::ReadBlob(Byte* record, Integer fieldNo, std::vector<Byte>& bytes, Integer& read)
{
    Cardinal size = 0;
    Check(Engine()->GetBlobSize(handle_, record, Word(fieldNo), size));
    // An empty blob leaves read at 0 and the vector untouched.
    if (size == 0) return false;
    // Grows with a quarter of headroom only when too small, e.g. a 1000-byte blob into an empty
    // vector makes it 1250 bytes, so callers must use the count, not the vector size.
    if (bytes.size() < size) bytes.resize(size_t(size * 1.25));
    Cardinal got = 0;
    // A read that reaches the blob's end (as a memo kept in the record always does) has read the whole value.
    const Word result = Engine()->GetBlob(handle_, record, Word(fieldNo), 0, size, bytes.data(), got);
    // The end-of-blob result is accepted because a read that reaches the end holds the whole
    // value.
    if (result != DBIERR_ENDOFBLOB) Check(result);
    read = Integer(got);
    return true;
}

void TbqBDEDataset::CloseBlob(TField* field)
{
    // Frees the blob opened on the active buffer for that field's number.
    Engine()->FreeBlob(handle_, reinterpret_cast<Byte*>(ActiveBuffer()), Word(field->FieldNo()));
}

std::string*& TbqBDEDataset::BlobSlot(TRecordBuffer buffer, TField* field) const
{
    Integer slot = 0;
    // The slot number counts the blob fields before field, so in ID, Notes (blob), Name, Photo
    // (blob) the slot of Photo is 1.
    for (Integer i = 0; i < FieldCount() && Fields()->Fields(i) != field; ++i)
        if (Fields()->Fields(i)->IsBlob()) ++slot;
    // A reference is returned so SetBlobData can replace the pointer stored in the buffer.
    return reinterpret_cast<std::string**>(buffer + blobCacheOfs_)[slot];
}

void TbqBDEDataset::ClearBlobCache(TRecordBuffer buffer)
{
    // With caching off the slots are not touched.
    if (!cacheBlobs_ || !buffer) return;
    std::string** slots = reinterpret_cast<std::string**>(buffer + blobCacheOfs_);
    for (Integer i = 0; i < BlobFieldCount(); ++i) {
        // The buffer owns each cached string, so it is deleted and its slot nulled.
        delete slots[i];
        slots[i] = nullptr;
    }
}

std::string TbqBDEDataset::GetBlobData(TField* field, TRecordBuffer buffer)
{
    const std::string* slot = BlobSlot(buffer, field);
    // A null slot reads as an empty string, matching SetBlobData storing empty values as null.
    return slot ? *slot : std::string();
}

void TbqBDEDataset::SetBlobData(TField* field, TRecordBuffer buffer, const std::string& value)
{
    // Writes to any buffer but the active one are ignored.
    if (buffer != ActiveBuffer()) return;
    std::string*& slot = BlobSlot(buffer, field);
    delete slot;
    // The previous string is deleted first; an empty value leaves the slot null, so no empty
    // string is ever cached.
    slot = value.empty() ? nullptr : new std::string(value);
}
