/*
 * Turns a filter expression text into a node tree held by a TFilterExpr. A lexer splits the text
 * into names, strings, numbers, parentheses, relational operators and keywords. A
 * recursive-descent parser then builds nodes through the TFilterExpr, binding OR loosest, then
 * AND, then NOT, then comparisons and IS [NOT] NULL tests. Constants stay as raw text until they
 * meet a field, which gives them their type. TExprParser parses first and only then requests the
 * filter data for the root, and FilterFieldsOf lets a dataset's fields serve as the field lookup.
 */
#include "db/ExprParser.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"

namespace {

enum TTokenKind { tkEnd, tkName, tkString, tkNumber, tkLParen, tkRParen, tkRelOp, tkAnd, tkOr, tkNot, tkIs, tkNull };

struct TToken {
    TTokenKind Kind = tkEnd;
    std::string Text;
    // Meaningful only for tkRelOp tokens.
    TCANOperator RelOp = coNOTDEFINED;
};

bool IsNameStart(unsigned char c)
{
    // Every byte of 128 or above counts as a letter, so non-ASCII names lex as names instead of
    // failing as invalid characters.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 128;
}

bool IsNameChar(unsigned char c)
{
    // Digits, '$' and '#' may follow the first character of a name but cannot start one.
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class TLexer {
public:
    explicit TLexer(const std::string& text) : text_(text) {}

    TToken Next()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                       text_[pos_] == '\n'))
            ++pos_;
        // A default token is tkEnd, which is how the parser sees the end of the text.
        if (pos_ >= text_.size()) return TToken{};
        const char c = text_[pos_];
        if (c == '(') return Single(tkLParen);
        if (c == ')') return Single(tkRParen);
        // Bracketed and double-quoted runs are names, which may hold spaces; single-quoted runs
        // are string constants.
        if (c == '[') return Quoted(']', tkName, dbconsts::SExprNameError);
        if (c == '"') return Quoted('"', tkName, dbconsts::SExprNameError);
        if (c == '\'') return Quoted('\'', tkString, dbconsts::SExprStringError);
        if (c == '<' || c == '>' || c == '=') return RelOp();
        // Tried before names so that a sign or a leading separator begins a number; a '-' without
        // a digit after it falls through to the invalid-character error.
        if (StartsNumber()) return Number();
        if (IsNameStart(static_cast<unsigned char>(c))) return Word();
        // Any character that no branch accepts ends lexing with an error naming that character,
        // for example '!'.
        DatabaseErrorFmt(dbconsts::SExprInvalidChar, {std::string(1, c)});
    }

private:
    TToken Single(TTokenKind kind)
    {
        return TToken{kind, std::string(1, text_[pos_++])};
    }

    // A quoted run; a doubled closing character stands for one.
    TToken Quoted(char close, TTokenKind kind, const char* unterminated)
    {
        // Examples: "'it''s'" gives it's, and "[a]]b]" gives the name a]b.
        std::string value;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size()) DatabaseError(unterminated);
            const char c = text_[pos_++];
            if (c != close) {
                value += c;
            } else if (pos_ < text_.size() && text_[pos_] == close) {
                value += close;
                ++pos_;
            } else {
                return TToken{kind, value};
            }
        }
    }

    TToken RelOp()
    {
        static const struct { const char* Text; TCANOperator Op; } ops[] = {
            {"<>", coNE}, {"<=", coLE}, {">=", coGE}, {"=", coEQ}, {"<", coLT}, {">", coGT}};
        for (const auto& op : ops) {
            // Two-character operators come before their one-character prefixes, so "<=" is not
            // read as "<" followed by "=".
            if (text_.compare(pos_, std::char_traits<char>::length(op.Text), op.Text) == 0) {
                pos_ += std::char_traits<char>::length(op.Text);
                return TToken{tkRelOp, op.Text, op.Op};
            }
        }
        return TToken{};
    }

    bool StartsNumber() const
    {
        size_t p = pos_;
        // text_[p] is in range on entry because Next checked pos_ first; after the sign each index
        // is bounds-checked.
        if (text_[p] == '-' || text_[p] == '+') ++p;
        // The separator is taken from the format settings, not fixed as '.'.
        if (p < text_.size() && text_[p] == DecimalSeparator) ++p;
        return p < text_.size() && IsDigit(text_[p]);
    }

    TToken Number()
    {
        const size_t start = pos_;
        if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        // Allows at most one fraction and no exponent: "1e3" lexes as the number "1" followed by
        // the name "e3".
        if (pos_ < text_.size() && text_[pos_] == DecimalSeparator) {
            ++pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        }
        std::string number = text_.substr(start, pos_ - start);
        // A leading '+' is dropped while '-' is kept, so "+5" and "5" give the same constant text.
        if (number[0] == '+') number.erase(0, 1);
        return TToken{tkNumber, number};
    }

    TToken Word()
    {
        const size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        const std::string word = text_.substr(start, pos_ - start);
        static const struct { const char* Text; TTokenKind Kind; } keywords[] = {
            {"AND", tkAnd}, {"OR", tkOr}, {"NOT", tkNot}, {"IS", tkIs}, {"NULL", tkNull}};
        for (const auto& keyword : keywords)
            if (SameText(word, keyword.Text)) return TToken{keyword.Kind, word};
        return TToken{tkName, word};
    }

    // A reference: the text must outlive the lexer, and a copied lexer shares the same text while
    // keeping its own position.
    const std::string& text_;
    size_t pos_ = 0;
};

// Parentheses and NOTs nested deeper than this are refused before the parse can exhaust the stack.
constexpr Integer MaxNesting = 128;

// One level of nesting while it lasts.
class TNestingLevel {
public:
    explicit TNestingLevel(Integer& depth) : depth_(depth)
    {
        // The counter rises before the check, so the 129th level raises and the destructor still
        // undoes the increment during unwinding.
        if (++depth_ > MaxNesting) DatabaseError(dbconsts::SExprTooDeep);
    }
    ~TNestingLevel() { --depth_; }
    TNestingLevel(const TNestingLevel&) = delete;
    TNestingLevel& operator=(const TNestingLevel&) = delete;

private:
    Integer& depth_;
};

// A parsed term: a condition or field node, or a constant whose type is known only once it meets a field.
struct TTerm {
    // Null for a constant; Text and Quoted hold a constant's raw text and whether it was a string
    // rather than a number.
    TExprNode* Node = nullptr;
    bool IsConstant = false;
    bool IsCondition = false;
    std::string Text;
    bool Quoted = false;
};

class TParser {
public:
    // Primes token_ so that parsing starts with the first token already read.
    TParser(TFilterExpr& expr, const std::string& text) : expr_(expr), lexer_(text) { Advance(); }

    TExprNode* Parse()
    {
        TExprNode* root = OrExpr();
        // Rejects leftover tokens, for example "A = 1 B" or a chained comparison such as "A = 1 =
        // 2".
        if (token_.Kind != tkEnd) DatabaseError(dbconsts::SExprTermination);
        return root;
    }

private:
    void Advance() { token_ = lexer_.Next(); }

    std::string Describe() const
    {
        return token_.Kind == tkEnd ? std::string(dbconsts::SExprNothing) : "'" + token_.Text + "'";
    }

    TExprNode* OrExpr() { return Chain(tkOr, coOR, &TParser::AndExpr); }

    TExprNode* AndExpr() { return Chain(tkAnd, coAND, &TParser::NotExpr); }

    // Terms joined by one operator, as a balanced tree: a long list of them stays shallow.
    TExprNode* Chain(TTokenKind joiner, TCANOperator op, TExprNode* (TParser::*term)())
    {
        // With four terms a, b, c and d, Balanced splits them into [0,2) and [2,4), giving
        // OR(OR(a,b),OR(c,d)). The depth grows with log2 of the count rather than with the count.
        std::vector<TExprNode*> terms{(this->*term)()};
        while (token_.Kind == joiner) {
            Advance();
            terms.push_back((this->*term)());
        }
        return Balanced(op, terms, 0, terms.size());
    }

    TExprNode* Balanced(TCANOperator op, const std::vector<TExprNode*>& terms, size_t begin, size_t end)
    {
        // Never empty, because the first term is always read; a single term is returned without a
        // node around it.
        if (end - begin == 1) return terms[begin];
        const size_t middle = begin + (end - begin) / 2;
        return expr_.NewBinaryNode(op, Balanced(op, terms, begin, middle), Balanced(op, terms, middle, end));
    }

    TExprNode* NotExpr()
    {
        if (token_.Kind != tkNot) return Condition();
        // Each NOT counts as one nesting level while its operand is parsed, so a long run of NOTs
        // hits the limit instead of exhausting the stack.
        TNestingLevel level(depth_);
        Advance();
        return expr_.NewUnaryNode(coNOT, NotExpr());
    }

    TExprNode* Condition()
    {
        TTerm left = Primary();
        if (token_.Kind == tkRelOp) {
            const TCANOperator op = token_.RelOp;
            Advance();
            // Only one relational operator is taken per condition.
            return Comparison(op, left, Primary());
        }
        if (token_.Kind == tkIs) return NullTest(left);
        return AsCondition(left);
    }

    // After "(": a single field or constant closed by ")" is an operand, not a condition.
    bool IsOperandInParentheses() const
    {
        if (token_.Kind != tkName && token_.Kind != tkString && token_.Kind != tkNumber) return false;
        // Looks one token past the current one on a copy, without consuming anything.
        TLexer probe = lexer_;
        return probe.Next().Kind == tkRParen;
    }

    TTerm Primary(bool closeParenthesis = false)
    {
        TTerm term;
        switch (token_.Kind) {
        case tkLParen: {
            TNestingLevel level(depth_);
            Advance();
            // "(Amount) > 5" treats the parenthesised field as an operand; the extra Advance in
            // the recursive call skips the ')'.
            if (IsOperandInParentheses()) return Primary(true);
            term.Node = OrExpr();
            if (token_.Kind != tkRParen) DatabaseErrorFmt(dbconsts::SExprNoRParen, {Describe()});
            // Marked as a condition, so a parenthesised expression cannot become a comparison
            // operand.
            term.IsCondition = true;
            break;
        }
        case tkName:
            // True and False are constants unless a field of that name exists, in which case the
            // field wins.
            if (IsBooleanWord(token_.Text) && !expr_.HasField(token_.Text)) {
                term.IsConstant = true;
                term.Text = token_.Text;
            } else {
                term.Node = expr_.NewFieldNode(token_.Text);
            }
            break;
        case tkString:
        case tkNumber:
            term.IsConstant = true;
            term.Text = token_.Text;
            term.Quoted = token_.Kind == tkString;
            break;
        default: DatabaseErrorFmt(dbconsts::SExprExpected, {Describe()});
        }
        // Consumes the token that ended the term; after a parenthesis this is the ')'.
        Advance();
        if (closeParenthesis) Advance();
        return term;
    }

    TExprNode* NullTest(const TTerm& operand)
    {
        Advance();
        bool negated = false;
        if (token_.Kind == tkNot) {
            negated = true;
            Advance();
        }
        if (token_.Kind != tkNull) DatabaseErrorFmt(dbconsts::SExprExpected, {Describe()});
        Advance();
        // Checked after "IS [NOT] NULL" is read, so "5 IS NULL" fails with SExprIncorrect rather
        // than a syntax error.
        if (!IsField(operand)) DatabaseError(dbconsts::SExprIncorrect);
        return expr_.NewUnaryNode(negated ? coNOTBLANK : coISBLANK, operand.Node);
    }

    TExprNode* AsCondition(const TTerm& term)
    {
        if (term.IsCondition) return term.Node;
        if (!IsField(term)) DatabaseError(dbconsts::SExprIncorrect);
        if (term.Node->Field.DataType != ftBoolean)
            DatabaseErrorFmt(dbconsts::SExprNotBoolean, {term.Node->Field.FieldName});
        return term.Node;
    }

    static bool IsBooleanWord(const std::string& word) { return SameText(word, "True") || SameText(word, "False"); }

    static bool IsField(const TTerm& term) { return !term.IsConstant && !term.IsCondition; }

    TExprNode* Comparison(TCANOperator op, const TTerm& left, const TTerm& right)
    {
        if (left.IsCondition || right.IsCondition) DatabaseError(dbconsts::SExprIncorrect);
        if (left.IsConstant && right.IsConstant) DatabaseError(dbconsts::SExprBadCompare);
        // Exactly one side is constant here, or both are fields; either way the field on a
        // non-constant side supplies the type.
        const TFilterField& field = left.IsConstant ? right.Node->Field : left.Node->Field;
        if (TFilterExpr::ValueTypeOf(field.DataType) == 0) DatabaseErrorFmt(dbconsts::SExprBadField, {field.FieldName});
        const bool text = TFilterExpr::ValueTypeOf(field.DataType) == fldZSTRING;
        const bool caseInsensitive = text && expr_.Options().Contains(foCaseInsensitive);
        const TTerm& constant = left.IsConstant ? left : right;
        if (!left.IsConstant && !right.IsConstant)
            return expr_.NewCompareNode(op, left.Node, right.Node, caseInsensitive, 0);
        std::string value = constant.Text;
        Word partialLength = 0;
        // Only a quoted constant ending in '*' under = or <> is partial: "Name = 'Sm*'" compares
        // the first 2 characters against "Sm". foNoPartialCompare turns this off.
        if (text && IsPartial(op, constant)) {
            value.pop_back();
            // With '*' alone the comparison is decided at once: = matches every record and <>
            // matches none.
            if (value.empty()) return expr_.NewContinueNode(op == coEQ);  // '*' alone: all or nothing matches
            partialLength = Word(value.size());
        }
        // The constant's text is typed by the field it is compared with.
        TExprNode* valueNode = expr_.NewConstNode(field, value);
        // The constant keeps the side it was written on.
        return left.IsConstant ? expr_.NewCompareNode(op, valueNode, right.Node, caseInsensitive, partialLength)
                               : expr_.NewCompareNode(op, left.Node, valueNode, caseInsensitive, partialLength);
    }

    bool IsPartial(TCANOperator op, const TTerm& constant) const
    {
        return (op == coEQ || op == coNE) && constant.Quoted && !constant.Text.empty() &&
               constant.Text.back() == '*' && !expr_.Options().Contains(foNoPartialCompare);
    }

    TFilterExpr& expr_;
    TLexer lexer_;
    TToken token_;
    // The current nesting level, kept by TNestingLevel.
    Integer depth_ = 0;
};

}  // namespace

TExprParser::TExprParser(TFilterFieldLookup lookup, const std::string& text, TFilterOptions options,
                         TFilterTextToNative toNative)
        : expr_(std::make_unique<TFilterExpr>(std::move(lookup), options, std::move(toNative)))
{
    // The parser borrows text, which lives until the constructor returns; the filter data is built
    // only after the whole tree exists.
    TParser parser(*expr_, text);
    root_ = parser.Parse();
    data_ = expr_->GetFilterData(root_);
}

TExprParser::TExprParser(TDataSet* dataSet, const std::string& text, TFilterOptions options,
                         TFilterTextToNative toNative)
        : TExprParser(FilterFieldsOf(dataSet), text, options, std::move(toNative))
{
}

TFilterFieldLookup FilterFieldsOf(TDataSet* dataSet)
{
    // Captures the dataset pointer, so the dataset must outlive any use of the returned lookup.
    return [dataSet](const std::string& name) -> std::optional<TFilterField> {
        TField* field = dataSet->FindField(name);
        // An unknown name gives no field and leaves the decision to the caller of the lookup.
        if (!field) return std::nullopt;
        return TFilterField{field->FieldName(), field->FieldNo(), field->DataType(), field->Size()};
    };
}
