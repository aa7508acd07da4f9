/*
 * Writes the missing-time report from the form's hours matrix, either to a printer canvas or to a
 * text file that may then be opened in the report viewer. PrintOut runs a printer or file set-up
 * that fixes the line width, the indents, the page bottom and how many columns fit side by side.
 * WriteReport then prints every row once per group of columns, and each group starts a page and
 * ends with its own period subtotals and footer. The subtotal and running-total vectors are shared
 * across groups, so a period's running total is complete only on the last group. After the groups
 * come the grand total and a list of active timekeepers with no column, read from the host
 * employee file.
 */
#include "gapreport/MissingTimeOutput.h"

#include <algorithm>

#include "gapreport/MissingTimeu.h"
#include "gapreport/ReportBinU.h"
#include "gapreport/ReportViewer.h"
#include "hostdata/BFilesU2.h"
#include "hostdata/OVWCon.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/IntConv.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Printers.h"

namespace {

const std::string Title = "ORDAVANE   Employees' Missing Time Report";
const std::string RowPrefix(12, ' ');
const std::string ColumnRule = "--------- ";
const std::string Underline = "=========";
const std::string TotalForAll = "Total for all employees ";
const std::string TotalColumnHead = "Total";
const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Two-digit years in row keys count from this base, so a key year of 44 becomes 2024.
constexpr Integer HostBaseYear = 1980;
constexpr Byte EmployeeFile = 3;
constexpr size_t EmployeeCodeOffset = 4;
constexpr size_t EmployeeCodeLength = 4;
constexpr size_t InactiveFlagOffset = 68;
constexpr size_t FirstNameOffset = 11;
constexpr size_t FirstNameLength = 15;
constexpr size_t LastNameOffset = 26;
constexpr size_t LastNameLength = 20;

// Negative counts give an empty string, which lets callers pass indents computed for a narrow
// page.
std::string Blanks(int count)
{
    return std::string(size_t(std::max(0, count)), ' ');
}

std::string HoursText(double value)
{
    // The field is nine characters wide, so with the space that follows it each cell fills the ten
    // characters of a column rule.
    return Format("%9n", {value});
}

std::string RecordText(const TDynCharArr& record, size_t offset, size_t length)
{
    // A record too short for the field yields an empty field instead of reading past its end.
    if (record.size() < offset + length) return "";
    return std::string(record.begin() + offset, record.begin() + offset + length);
}

// A two-digit calendar year: 2000 on below 80, else the 1900s.
Integer FourDigitYear(Integer year)
{
    return year < 80 ? 2000 + year : 1900 + year;
}

}  // namespace

// The total column is counted only when there are at least two timekeepers. Screen output is file
// output whose file name starts with NONE.
TMissingTimeOutput::TMissingTimeOutput(TMissingTimef& form)
        : form_(form), timekeepers_(form.Hours.TimekeeperCount()),
          columnCount_(timekeepers_ + (timekeepers_ > 1 ? 1 : 0)), toPrinter_(form.ToPrinter),
          toScreen_(!form.ToPrinter && Copy(form.Parameters.FileNameS, 1, 4) == "NONE"),
          screenName_(form.Parameters.FileName)
{
}

void TMissingTimeOutput::PrintOut(TStringList* noTimeList)
{
    // A failed set-up has already told the user, so nothing is written and no viewer is started.
    if (!(toPrinter_ ? PrintSetUp() : PrintToFileSetUp())) return;
    try {
        WriteReport(noTimeList);
        // The job's end is printing too: a spooler that fails it fails the report.
        if (toPrinter_) Printer()->EndDoc();
    } catch (const Exception& e) {
        // A host file that cannot be opened has told so and ends the program.
        if (!Application->Terminated()) ReportFailure(e.Message());
    }
    // This runs after both success and failure. A job still printing here was never ended, so it
    // is aborted, and the file is closed either way.
    if (toPrinter_) {
        if (Printer()->Printing()) Printer()->Abort();
    } else {
        file_.close();
    }
    // The viewer starts even after a failure and shows whatever was written.
    if (toScreen_) StartReportViewer(ViewerCommand(ProgramDirectory, DataDirectory, screenName_));
}

void TMissingTimeOutput::ReportFailure(const std::string& message)
{
    MessageDlg("Ordavane was unable to complete the printing of your report.\r\r"
               "The following error was encountered:\r\r" +
                       message + CallForAssistanceSuffix,
               mtError, TMsgDlgButtons{mbOK}, 0);
}

// ---- set-up

const std::vector<std::string>& TMissingTimeOutput::GetWindowsPrinters()
{
    // The names are cached after the first call, so the empty-list warning is shown only once.
    if (printersRead_) return printers_;
    printersRead_ = true;
    for (const std::string& name : Printer()->Printers()) {
        // The search starts at index 1, so a name that begins with " on " is not cut down to
        // nothing.
        const auto on = name.find(" on ", 1);
        printers_.push_back(on == std::string::npos ? name : name.substr(0, on));
    }
    if (printers_.empty()) {
        ShowMessage("You have no windows printers!\r\r"
                    "You must have at least one windows printer in order to print ORDAVANE reports.");
    }
    return printers_;
}

void TMissingTimeOutput::ResetPrinter()
{
    TPrinter* printer = Printer();
    printer->SetPrinterIndex(printer->PrinterIndex());
}

bool TMissingTimeOutput::PrintSetUp()
{
    const std::vector<std::string>& names = GetWindowsPrinters();
    if (names.empty()) return false;
    ResetPrinter();
    TPrinter* printer = Printer();
    // An index of -1 selects the default printer, which stays chosen when the saved printer name
    // is not among the installed ones.
    printer->SetPrinterIndex(-1);
    const auto named = std::find(names.begin(), names.end(), form_.Parameters.PrinterName);
    if (named != names.end()) printer->SetPrinterIndex(Integer(named - names.begin()));

    const bool portrait = form_.Parameters.PrintSize == "R";
    printer->SetOrientation(portrait ? poPortrait : poLandscape);
    printer->BeginDoc();
    TCanvas* canvas = printer->Canvas();
    // Converts points to device pixels: 12-point text for portrait and 8-point for landscape. At
    // 600 pixels per inch, a 12-point line is 100 pixels.
    const Integer fontHeight = MulDiv(GetDeviceCaps(printer->Handle(), LOGPIXELSY), portrait ? 12 : 8, 72);
    canvas->Font()->SetName("Courier New");
    canvas->Font()->SetPitch(fpFixed);  // where that face is missing, another fixed-pitch one keeps the columns
    canvas->Font()->SetHeight(fontHeight);

    // The line width in characters is the page width divided by the width of one fixed-pitch
    // character, with ten characters kept back.
    const int characters = printer->PageWidth() / std::max(1, canvas->TextWidth("M"));
    width_ = characters - 10;
    indent1_ = Blanks(characters / 2 - 27);
    // The indent before the page number is used only on a page wide enough for it; otherwise the
    // number follows the title directly.
    indent2_ = width_ - 5 >= characters / 2 + 22 ? Blanks(width_ - characters / 2 - 26) : "";
    SetColumnsPerGroup();
    const Integer pageLength = form_.Parameters.PageLength;
    // A page length from the parameters can spread lines farther apart but never closer than the
    // font height. Four lines are left free at the bottom.
    lineHeight_ = std::max(fontHeight, pageLength > 0 ? printer->PageHeight() / pageLength : 0);
    bottom_ = printer->PageHeight() - 4 * lineHeight_;
    return true;
}

bool TMissingTimeOutput::PrintToFileSetUp()
{
    if (toScreen_) {
        // The host's file is renamed so that characters 7 and 8 of its name become the extension,
        // and the renamed file is then opened as the output.
        const std::string source = DataDirectory + "\\" + Copy(screenName_, 1, 8);
        outputFile_ = source + "." + Copy(screenName_, 7, 2);
        MoveFileA(source.c_str(), outputFile_.c_str());  // the host may have left nothing to rename
    } else {
        outputFile_ = form_.Parameters.FileNameS;
    }
    // An existing file is appended to, not overwritten.
    const auto mode = FileExists(outputFile_) ? std::ios::app : std::ios::trunc;
    file_.open(outputFile_, std::ios::out | std::ios::binary | mode);
    if (!file_.is_open()) {
        MessageDlg("Ordavane was unable to access the file " + outputFile_ +
                           ".\rYou may retry your operation by printing to the printer." + CallForAssistanceSuffix,
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    const bool narrow = form_.Parameters.PrintSize == "R";
    width_ = narrow ? 75 : 100;
    indent1_ = Blanks(narrow ? 15 : 28);
    indent2_ = Blanks(narrow ? 5 : 22);
    SetColumnsPerGroup();
    // Here y_ counts text lines, so the page bottom is three lines short of the page length.
    lineHeight_ = 1;
    bottom_ = form_.Parameters.PageLength - 3;
    return true;
}

void TMissingTimeOutput::SetColumnsPerGroup()
{
    // One ten-character column's worth of width is kept for the row label. Width 75 gives 6
    // columns per group, so 8 timekeepers plus the total column make 9 columns in 2 groups.
    columnsPerGroup_ = std::max(1, width_ / 10 - 1);
    groups_ = (columnCount_ + columnsPerGroup_ - 1) / columnsPerGroup_;
    // Resetting these makes the first PrinterNewPage start at page 1 at the top.
    pageNumber_ = 0;
    y_ = 0;
}

// ---- lines and pages

void TMissingTimeOutput::PrintLine(const std::string& text, int extra)
{
    // Every line gets a five-character left margin. On a printer y_ moves in device pixels and in
    // a file it moves in lines, which matches how bottom_ was set.
    const std::string line = "     " + text;
    if (toPrinter_) {
        Printer()->Canvas()->TextOut(0, y_, line);
        y_ += lineHeight_ * (extra + 1);
        return;
    }
    file_ << line << "\r\n";
    for (int i = 0; i < extra; ++i) file_ << " \r\n";
    y_ += 1 + extra;
    // A failed write throws, and PrintOut catches the error and reports it.
    if (!file_) throw EInOutError("Unable to write to " + outputFile_ + ".");
}

void TMissingTimeOutput::PrinterNewPage()
{
    ++pageNumber_;
    // The first page is already open from BeginDoc or from opening the file, so only later pages
    // call NewPage, and only later pages show a page number.
    if (firstPageDone_) {
        if (toPrinter_) Printer()->NewPage();
        y_ = 0;
        PrintLine("", 3);
        PrintLine(indent1_ + Title + indent2_ + "pg " + IntToStr(pageNumber_));
    } else {
        // Screen output gets one leading line, and y_ is then reset so that line does not count
        // against the page.
        if (toScreen_) PrintLine("");
        y_ = 0;
        firstPageDone_ = true;
        PrintLine("", 3);
        PrintLine(indent1_ + Title);
    }
    PrintLine(indent1_ + "From " + form_.StartDateText + " to " + form_.EndDateText + "    Run on " +
              form_.RunDateText + " at " + form_.RunTimeText);
    PrintLine(indent1_ + form_.EmployeeHeading, 1);
    PrintLine(ColumnHeads(), 1);
    // Restarts the year-row spacing that WriteRow applies on every page.
    yearRowsOnPage_ = 0;
}

void TMissingTimeOutput::KeepLinesTogether(int lines)
{
    // Starts a new page when the given number of lines would pass bottom_, so the block is not
    // split across pages.
    if (bottom_ < y_ + lines * lineHeight_) PrinterNewPage();
}

std::string TMissingTimeOutput::ColumnHeads() const
{
    std::string heads = RowPrefix;
    const std::vector<std::string>& names = form_.Hours.ColumnNames();
    for (int column = firstColumn_; column <= lastColumn_; ++column) {
        // Each head ends where its column's cells end; "Total" is a character longer than a code.
        const std::string lead = Blanks(column == firstColumn_ ? 5 : 6);
        // Column indexes here are 0-based and match names_. The total column is always the last
        // one, so it ends the heads.
        if (IsTotalColumn(column)) return heads + lead.substr(1) + TotalColumnHead;
        heads += lead + Format("%-4s", {names[size_t(column)]});
    }
    return heads;
}

bool TMissingTimeOutput::IsTotalColumn(int column) const
{
    // Columns in this class are 0-based: with three timekeepers the total column is index 3, and
    // with one timekeeper there is no total column.
    return timekeepers_ > 1 && column == timekeepers_;
}

bool TMissingTimeOutput::IsTimekeeperColumn(int column) const
{
    return !IsTotalColumn(column);
}

std::string TMissingTimeOutput::RuleLine(bool timekeepersOnly) const
{
    std::string line = RowPrefix;
    for (int column = firstColumn_; column <= lastColumn_; ++column) {
        // Passing true leaves out the rule over the total column, for lines that print no total
        // cell.
        if (!timekeepersOnly || IsTimekeeperColumn(column)) line += ColumnRule;
    }
    return line;
}

// ---- body

void TMissingTimeOutput::WriteReport(TStringList* noTimeList)
{
    // Subtotals are sized for all columns and reused by every group, because EndTotalsBlock clears
    // the columns it prints.
    yearSubtotals_.assign(size_t(columnCount_), 0);
    monthSubtotals_.assign(size_t(columnCount_), 0);
    for (int group = 1; group <= groups_; ++group) WriteGroup(group);
    WriteGrandTotal();
    AddActiveTimekeepersWithoutTime(noTimeList);
    WriteNoTimeList(noTimeList);
}

void TMissingTimeOutput::WriteGroup(int group)
{
    // With 6 columns per group and 9 columns in all, group 1 covers indexes 0 to 5 and group 2
    // covers 6 to 8.
    firstColumn_ = (group - 1) * columnsPerGroup_;
    lastColumn_ = std::min(group * columnsPerGroup_ - 1, columnCount_ - 1);
    lastGroup_ = group == groups_;
    // Period tracking and counters restart for each group, so the same counter names the same
    // period in every group and the running totals add up across groups.
    currentYear_ = StrToIntDef(Copy(form_.Parameters.StartDate, 1, 2), 0);
    yearCounter_ = monthCounter_ = 1;
    PrinterNewPage();
    for (int row = 0; row < form_.Rows.Count(); ++row) WriteRow(row);
    // The row loop prints a period's totals only when the next period starts, so the last period's
    // totals are printed here.
    switch (form_.Rows.Kind()) {
    case TPeriodKind::Month:
    case TPeriodKind::Quarter: PrintYearTotals(); break;
    case TPeriodKind::Day: PrintMonthTotals(); break;
    default: break;
    }
    WriteGroupFooter();
}

void TMissingTimeOutput::WriteRow(int row)
{
    const TPeriodKind kind = form_.Rows.Kind();
    const TDateTime day = form_.StartDate + row;
    if (kind == TPeriodKind::Day) {
        Word year, month, dayOfMonth;
        DecodeDate(day, year, month, dayOfMonth);
        if (row == 0) {
            currentMonth_ = month;
            currentMonthYear_ = year % 100;
        } else if (month != currentMonth_ || year % 100 != currentMonthYear_) {
            PrintMonthTotals();
        }
    } else if (kind == TPeriodKind::Month || kind == TPeriodKind::Quarter) {
        if (StrToIntDef(form_.Rows.Keys()[size_t(row)].substr(0, 2), 0) != currentYear_) PrintYearTotals();
    }

    std::string line = RowLabel(row);
    // Matrix columns are 1-based, hence column + 1. Hours go into the subtotals before any page
    // break is considered.
    std::vector<double>& subtotals = kind == TPeriodKind::Day ? monthSubtotals_ : yearSubtotals_;
    for (int column = firstColumn_; column <= lastColumn_; ++column) {
        const double hours = form_.Hours.Cell(column + 1, row);
        line += HoursText(hours) + " ";
        subtotals[size_t(column)] += hours;
        form_.ProgressBar1->SetPosition(row * column);
    }
    // Rows of unknown kind are summed but never printed.
    if (kind == TPeriodKind::Unknown) return;
    if (y_ >= bottom_) PrinterNewPage();
    if (kind == TPeriodKind::Year) {
        // A blank line goes before the 6th, 11th, 16th and later year rows on each page.
        const int before = yearRowsOnPage_++;
        if (yearRowsOnPage_ > 3 && before % 5 == 0) PrintLine(" ");
    }
    // A day whose DayOfWeek is 1 is followed by a blank line.
    PrintLine(line, kind == TPeriodKind::Day && DayOfWeek(day) == 1 ? 1 : 0);
}

// "ddd mm/dd/yy" (day first for the host's "D"), "Jan 2024", "Q1 24" or "2024", blank-filled to 12.
std::string TMissingTimeOutput::RowLabel(int row) const
{
    const TPeriodKind kind = form_.Rows.Kind();
    if (kind == TPeriodKind::Day) {
        // Day labels come from the date itself. The other kinds read the two-digit year from the
        // key's first two characters and the month from the next two.
        return FormatDateTime(SysopDateFormat == "D" ? "ddd dd/mm/yy" : "ddd mm/dd/yy", form_.StartDate + row);
    }
    const std::string& key = form_.Rows.Keys()[size_t(row)];
    // A key starting 4403 gives "Mar 2024" as a month and "Q1 24" as a quarter, and each label is
    // padded to the twelve characters of the row prefix.
    const Integer year = StrToIntDef(key.substr(0, 2), 0) + HostBaseYear;
    const Integer month = StrToIntDef(key.substr(2, 2), 1);
    switch (kind) {
    case TPeriodKind::Month: return std::string(MonthNames[month - 1]) + " " + IntToStr(year) + Blanks(4);
    case TPeriodKind::Quarter:
        return "Q" + IntToStr((month - 1) / 3 + 1) + " " + Copy(IntToStr(year), 3, 2) + Blanks(7);
    default: return IntToStr(year) + Blanks(8);
    }
}

void TMissingTimeOutput::PrintYearTotals()
{
    StartTotalsBlock();
    // "Tot 2024" plus four blanks fills the twelve-character row prefix, so the subtotals line up
    // under the cells.
    EndTotalsBlock("Tot " + IntToStr(currentYear_ + HostBaseYear) + Blanks(4), yearSubtotals_, yearRunning_,
                   yearCounter_);
    ++currentYear_;
    // This counter indexes the running totals in EndTotalsBlock.
    ++yearCounter_;
}

void TMissingTimeOutput::PrintMonthTotals()
{
    StartTotalsBlock();
    EndTotalsBlock("Tot " + std::string(MonthNames[currentMonth_ - 1]) + " " +
                           IntToStr(FourDigitYear(currentMonthYear_)),
                   monthSubtotals_, monthRunning_, monthCounter_);
    // After month 12 comes month 1 of the next two-digit year, with 99 wrapping to 0.
    if (++currentMonth_ > 12) {
        currentMonth_ = 1;
        currentMonthYear_ = (currentMonthYear_ + 1) % 100;
    }
    ++monthCounter_;
}

void TMissingTimeOutput::StartTotalsBlock()
{
    // The three lines kept together are this rule, the totals line and the closing rule printed by
    // EndTotalsBlock.
    KeepLinesTogether(3);
    PrintLine(RuleLine(false));
}

// The label, the group's timekeeper subtotals (then cleared) and, on the last group of a report with more than two
// timekeepers, the running subtotal of all of them; then the closing rule.
void TMissingTimeOutput::EndTotalsBlock(const std::string& label, std::vector<double>& subtotals,
                                        std::vector<double>& running, int index)
{
    std::string line = label;
    double sum = 0;
    for (int column = firstColumn_; column <= lastColumn_; ++column) {
        if (IsTimekeeperColumn(column)) {
            line += HoursText(subtotals[size_t(column)]) + " ";
            sum += subtotals[size_t(column)];
        }
        subtotals[size_t(column)] = 0;
    }
    // Running totals are indexed by a period counter that starts at 1, and the vector grows as
    // needed. Because the counters restart for each group, one index gathers the same period from
    // every group: if two groups sum 10 and 5 hours for a month, the last group prints 15.
    if (running.size() <= size_t(index)) running.resize(size_t(index) + 1, 0);
    running[size_t(index)] += sum;
    if (lastGroup_ && timekeepers_ > 2) line += HoursText(running[size_t(index)]);
    PrintLine(line);
    PrintLine(RuleLine(false));
}

void TMissingTimeOutput::WriteGroupFooter()
{
    // Totals appear only under the timekeeper columns, and the total column's cell stays empty, so
    // its rule is left out above.
    KeepLinesTogether(3);
    PrintLine(RuleLine(true));
    std::string totals = RowPrefix;
    for (int column = firstColumn_; column <= lastColumn_; ++column) {
        if (IsTimekeeperColumn(column)) totals += HoursText(form_.Hours.TimekeeperTotal(column + 1)) + " ";
    }
    PrintLine(totals);
    PrintLine(RuleLine(false));
}

// ---- after the groups

void TMissingTimeOutput::WriteGrandTotal()
{
    if (timekeepers_ < 2) return;
    KeepLinesTogether(3);
    PrintLine("");
    const int ruleLength = int(RuleLine(true).size());
    // The indent follows the last group's rule. With three timekeeper columns the rule is 42
    // characters long, giving 18 blanks; rules shorter than 25 characters get no indent.
    const std::string indent = ruleLength < 25 ? "" : Blanks(ruleLength - 24);
    PrintLine(indent + TotalForAll + HoursText(form_.Hours.GrandTotal()));
    PrintLine(indent + "(" + form_.StartDateText + " - " + form_.EndDateText + ")   " + Underline);
}

void TMissingTimeOutput::AddActiveTimekeepersWithoutTime(TStringList* noTimeList)
{
    const std::vector<std::string>& names = form_.Hours.ColumnNames();
    // The employee file is closed on both paths, and a failure is passed on to PrintOut.
    OpenHostFileByNumber(EmployeeFile);
    try {
        TOVFileStructure& employees = *HostFileSlot(EmployeeFile).Structure;
        for (employees.GetFirst(); !employees.GetEndOfFile(); employees.GetNext()) {
            const TDynCharArr& record = employees.GetBuffer();
            // Codes are compared after trimming, so padding in either the record or the column
            // name makes no difference.
            const std::string code = Trim(RecordText(record, EmployeeCodeOffset, EmployeeCodeLength));
            const bool hasColumn = std::any_of(names.begin(), names.end(),
                                               [&](const std::string& name) { return Trim(name) == code; });
            // Records whose flag byte is not N are listed, and they are added to whatever the
            // caller's list already holds.
            if (!hasColumn && record[InactiveFlagOffset] != 'N') noTimeList->Add(Format("%-4s", {code}));
        }
    } catch (const Exception&) {
        CloseHostFile(EmployeeFile);
        throw;
    }
    CloseHostFile(EmployeeFile);
}

void TMissingTimeOutput::WriteNoTimeList(TStringList* noTimeList)
{
    if (noTimeList->Count() == 0) return;
    // Keeping five lines together holds the heading, its blank lines and the first entry on one
    // page.
    KeepLinesTogether(5);
    PrintLine("");
    PrintLine("The following active timekeepers had no time within the date range specified:", 1);
    for (Integer i = 0; i < noTimeList->Count(); ++i) {
        KeepLinesTogether(3);
        const std::string& code = noTimeList->Strings(i);
        PrintLine("    " + code + " " + GetEmployeeName(code));
    }
}

std::string TMissingTimeOutput::GetEmployeeName(const std::string& code)
{
    TDynCharArr record;
    // A record that cannot be read gets a fixed text instead of a name, so the list still prints.
    if (!ReadEmployeeRecord(code, record)) return "Name not found";
    const std::string first = Trim(RecordText(record, FirstNameOffset, FirstNameLength));
    const std::string last = Trim(RecordText(record, LastNameOffset, LastNameLength));
    // An empty first name gives the last name alone, with no leading space.
    return first.empty() ? last : first + " " + last;
}
