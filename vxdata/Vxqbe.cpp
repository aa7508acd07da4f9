/*
 * Runs a query-by-example text through the engine's statement calls and hands the result cursor to
 * the dataset's open. SetVariable collects name and value pairs, and SubstitutedText replaces each
 * ~Name in the lines before ExecuteQBE allocates, prepares, runs and frees a statement.
 * CreateHandle runs the text, retrying while a rights error is answered with a password.
 * OpenCursor stores that cursor in openingHandle_ and sets opening_, so a CreateHandle call during
 * the base open returns the stored cursor instead of running the text again. A text with no result
 * set aborts the open.
 */
#include "vxdata/Vxqbe.h"

#include <algorithm>
#include <cctype>

#include "engine/components/BseSession.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseError.h"
#include "engine/core/BseSqlStmt.h"
#include "rtl/StringRoutines.h"
#include "vcl/Forms.h"
#include "vxdata/vxFilterTime.h"

namespace {

// Upper length for a substituted value and for the rest of the line that follows it.
constexpr size_t MaxQBEText = 255;

// Characters that count as part of a ~word when leftover words are blanked: letters, digits, '#'
// and '_'.
bool IsVariableChar(char c) { return std::isalnum(Byte(c)) || c == '#' || c == '_'; }

// Insufficient field, table or family rights: a password may grant them.
bool IsRightsError(Word result) { return result >= 0x2901 && result <= 0x2903; }

// Does nothing when there is no Screen object.
void SetScreenCursor(TCursor cursor)
{
    if (Screen) Screen->SetCursor(cursor);
}

}  // namespace

TvxQBE::TvxQBE(TComponent* owner) : TvxQueryFamily<TDBDataSet>(owner), qbe_(std::make_unique<TStringList>())
{
    // Posts of this dataset skip the picture-mask check in DoBeforePost, whatever ValidateWithMask
    // says.
    checksMasks_ = false;
}

void TvxQBE::Publish(TPublisher<TvxQBE>& p)
{
    p.Property("ControlType", &TvxQBE::ControlType, &TvxQBE::SetControlType);
    p.Property("LookupFields", &TvxQBE::LookupFields, &TvxQBE::SetLookupFields);
    p.Property("LookupLinks", &TvxQBE::LookupLinks, &TvxQBE::SetLookupLinks);
    p.Property("QBE", &TvxQBE::QBE, &TvxQBE::SetQBE);
    p.Property("AnswerTable", &TvxQBE::AnswerTable);
    p.Property("AuxiliaryTables", &TvxQBE::AuxiliaryTables);
    p.Property("BlankAsZero", &TvxQBE::BlankAsZero);
    p.Property("PictureMasks", &TvxQBE::PictureMasks, &TvxQBE::SetPictureMasks);
    p.Property("UpdateObject", &TvxQBE::UpdateObject, &TvxQBE::SetUpdateObject);
    vxPublishFilterEvents(p);
}

void TvxQBE::SetQBE(TStrings* value)
{
    qbe_->Assign(value);
    // A closed dataset only stores the text; an open one is reopened so the new text runs.
    if (!Active()) return;
    Close();
    Open();
}

void TvxQBE::SetOnFilter(const TvxQBEFilterEvent& value)
{
    onFilter_ = value;
    SetFilterEvent<TvxQBE>(value);
}

std::string TvxQBE::FilterRefusedWarning() const { return "Local Filtering is not supported on this QBE."; }

void TvxQBE::SetVariable(const std::string& name, const std::string& value)
{
    // Pairs are appended, never replaced, so duplicate names stay in the lists; SubstituteLine
    // resolves them.
    names_.push_back(name);
    values_.push_back(value);
}

// Each ~Name of a variable (the last given first) becomes its value in the native character set, the text after it
// cut to 255 characters; any other ~word becomes one blank. Without an open database there is no native character
// set to convert to.
std::string TvxQBE::SubstituteLine(const std::string& line)
{
    std::string text = line;
    // Walks from the last pair to the first, so a later value of a duplicate name is substituted
    // first and the earlier pairs find no ~Name left.
    for (size_t v = names_.size(); v-- > 0;) {
        const std::string pattern = AnsiLowerCase("~" + names_[v]);
        std::string value = values_[v].substr(0, MaxQBEText);
        std::vector<char> native(value.size() + 1);
        bool dataLoss = false;
        // The converted text is used only when the engine returns 0; otherwise the unconverted
        // value goes in. The length stays value.size() either way.
        if (Database() && Engine()->AnsiToNative(native.data(), dataLoss, Word(value.size()), value.c_str()) == 0)
            value.assign(native.data(), value.size());
        // Matching is done on a lowered copy, so case is ignored. The search resumes after the
        // inserted value, so a value containing the pattern is not replaced again. Example: "a ~X
        // b" with name "x" and value "5" becomes "a 5 b".
        for (size_t at = AnsiLowerCase(text).find(pattern); at != std::string::npos;
             at = AnsiLowerCase(text).find(pattern, at + value.size()))
            text = text.substr(0, at) + value + text.substr(at + pattern.size(), MaxQBEText);
    }
    // A leftover ~word, or a lone '~', becomes one blank; the search resumes after that blank.
    // Example: "~foo bar" becomes "  bar".
    for (size_t at = text.find('~'); at != std::string::npos; at = text.find('~', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && IsVariableChar(text[end])) ++end;
        text.replace(at, end - at, " ");
    }
    return text;
}

std::string TvxQBE::SubstitutedText()
{
    std::string text;
    for (Integer i = 0; i < qbe_->Count(); ++i) {
        const std::string line = qbe_->Strings(i);
        // Lines without '~' are passed unchanged; lines are joined with CR LF and no separator
        // comes before the first.
        text += (i == 0 ? "" : "\r\n") + (line.find('~') == std::string::npos ? line : SubstituteLine(line));
    }
    return text;
}

Word TvxQBE::ExecuteQBE(TBaseTable*& cursor)
{
    // The cursor is nulled first, so every failure path leaves the caller with no cursor.
    cursor = nullptr;
    const std::string text = SubstitutedText();
    TSqlStmt* statement = nullptr;
    Word result = Engine()->QAlloc(DBHandle(), qrylangQBE, statement);
    if (result != 0) return result;
    // The auxiliary-tables property is always set, but the blanks property is set only when
    // BlankAsZero is true; otherwise the engine's setting stands.
    Engine()->SetProp(statement, stmtAUXTBLS, AuxiliaryTables ? 1 : 0);
    if (BlankAsZero) Engine()->SetProp(statement, stmtBLANKS, 1);
    result = Engine()->QPrepare(statement, text);
    if (result == 0) {
        SetScreenCursor(crHourGlass);
        result = Engine()->QExec(statement, &cursor);
    }
    // The statement is freed and the default cursor restored whether the prepare or the run
    // failed.
    Engine()->QFree(statement);
    SetScreenCursor(crDefault);
    return result;
}

bool TvxQBE::RunWithRights(TBaseTable*& cursor)
{
    for (;;) {
        const Word result = ExecuteQBE(cursor);
        if (result == 0) return true;
        // Retries only while the code is a rights error and the session's password prompt returns
        // true; any other error, or a declined prompt, ends the loop.
        if (!IsRightsError(result) || !DBSession()->GetPassword()) return false;
    }
}

TBaseTable* TvxQBE::CreateHandle()
{
    // The handshake with OpenCursor: the stored cursor is handed over once and the flag cleared,
    // so a later call runs the text again.
    if (opening_) {
        opening_ = false;
        return openingHandle_;
    }
    // With no lines, or an empty first line, the base dataset's own handle is used.
    if (qbe_->Count() == 0 || qbe_->Strings(0).empty()) return TvxQueryFamily<TDBDataSet>::CreateHandle();
    noResultSet_ = false;
    TBaseTable* cursor = nullptr;
    try {
        // Engine exceptions are swallowed here, and the open gets no handle.
        if (!RunWithRights(cursor)) return nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
    // The text ran but gave no cursor, so it has no result set; OpenCursor sees the flag and
    // aborts.
    if (!cursor) {
        noResultSet_ = true;
        return nullptr;
    }
    vxPrepareAnswerTable(this, cursor, AnswerTable);
    return cursor;
}

void TvxQBE::OpenCursor(bool infoQuery)
{
    SetDBFlag(dbfOpened, true);
    openingHandle_ = CreateHandle();
    // Abort ends the open without an error message, leaving the dataset closed.
    if (noResultSet_) Abort();
    opening_ = true;
    try {
        TvxQueryFamily<TDBDataSet>::OpenCursor(infoQuery);
    } catch (...) {
        opening_ = false;
        throw;
    }
    opening_ = false;
}
