// The texts of the dataset framework's errors.
#pragma once

namespace dbconsts {

// The first three texts reject an operation in the wrong dataset state: open, closed or empty.
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SRecordNotFound = "Record not found";
// The '%s' receives the name of the field.
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* SFieldRequired = "Field '%s' must have a value";
inline constexpr const char* SFieldIndexError = "Field index out of range";
// The arguments are, in order, the field name, the expected type and the actual type.
inline constexpr const char* SFieldTypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char* SFieldAccessError = "Cannot access field '%s' as type %s";
// The arguments are, in order, the rejected value, the field name, and the lowest and highest
// allowed values.
inline constexpr const char* SFieldRangeError = "%s is not a valid value for field '%s'. The allowed range is %s to %s";
// The first '%s' is the rejected text and the second is the field name, as in the three formats
// that follow.
inline constexpr const char* SInvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
inline constexpr const char* SInvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
inline constexpr const char* SInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* SInvalidDateValue = "'%s' is not a valid date and time value for field '%s'";
inline constexpr const char* SFieldValueError = "Invalid value for field '%s'";
inline constexpr const char* SDataSetMissing = "Field '%s' has no dataset";
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* SFieldNameMissing = "Field name missing";
// The first '%s' is the duplicated name and the second is what holds it.
inline constexpr const char* SDuplicateName = "Duplicate name '%s' in %s";
inline constexpr const char* SLookupInfoError = "Lookup information for field '%s' is incomplete";
inline constexpr const char* SCircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* SNotIndexField = "Field '%s' is not indexed and cannot be modified";
inline constexpr const char* SNoFieldIndexes = "No index currently active";
inline constexpr const char* SIndexNotFound = "Index '%s' not found";
inline constexpr const char* SNoIndexForFields = "No index for fields '%s'";
// Same text as SFieldNotFound, kept under its own name for field definitions.
inline constexpr const char* SFieldDefNotFound = "Field '%s' not found";
inline constexpr const char* SParameterNotFound = "Parameter '%s' not found";
inline constexpr const char* SDataSetUnidirectional = "Operation not allowed on a unidirectional dataset";
inline constexpr const char* SUnknownFieldType = "Field '%s' is of an unknown type";
inline constexpr const char* SNotABlobField = "Field '%s' is not a blob field";

// Filter expressions.
inline constexpr const char* SExprTermination = "Filter expression incorrectly terminated";
// The filter lexer raises this when a name opened with '[' or '"' reaches the end of the text
// unclosed.
inline constexpr const char* SExprNameError = "Unterminated field name";
// Raised for a single-quoted constant that is never closed.
inline constexpr const char* SExprStringError = "Unterminated string constant";
// The '%s' is the single offending character.
inline constexpr const char* SExprInvalidChar = "Invalid filter expression character: '%s'";
// The '%s' is the parser's description of the token it found: the token text in quotes, or
// SExprNothing at the end.
inline constexpr const char* SExprNoRParen = "')' expected but %s found";
inline constexpr const char* SExprExpected = "Expression expected but %s found";
// Raised when both sides of a comparison are constants, for example "1 = 2".
inline constexpr const char* SExprBadCompare = "Relational operators require a field and a constant";
// Raised when the field's type maps to no filter value type.
inline constexpr const char* SExprBadField = "Field '%s' cannot be used in a filter expression";
// Raised when a field used alone as a condition is not ftBoolean.
inline constexpr const char* SExprNotBoolean = "Field '%s' is not of type Boolean";
// Raised for a condition used as a comparison operand, an IS NULL test on a non-field, or a
// constant standing alone as a condition.
inline constexpr const char* SExprIncorrect = "Incorrectly formed filter expression";
// Raised once parentheses and NOTs nest deeper than the parser's limit.
inline constexpr const char* SExprTooDeep = "Filter expression nested too deeply";
// Substituted for a '%s' above when the text ends where a token was expected.
inline constexpr const char* SExprNothing = "nothing";

}  // namespace dbconsts
