// The note viewer's host dates under several short date formats and separators.
#include <gtest/gtest.h>

#include "dunlist/DateFmtu.h"
#include "rtl/SysUtils.h"
#include "vcl/TestHelpers.h"

namespace {

const std::string CallSuffix = "\r\rPlease call KDV, Inc. for assistance.";

struct TLocale {
    std::string Format;
    char Separator;
};

class NoteViewerDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is fixed so that the conversions do not depend on the day the tests run.
        SetClock([] { return EncodeDate(2026, 6, 30); });
        Use({"M/d/yy", '/'});
    }
    void TearDown() override
    {
        // Restores the locale's date settings that Use overwrote, and the century window and
        // clock, so later tests see the defaults.
        GetFormatSettings();
        TwoDigitYearCenturyWindow = 50;
        ResetClock();
    }
    // Sets the global short date format and separator that both conversions read.
    static void Use(const TLocale& locale)
    {
        ShortDateFormat = locale.Format;
        DateSeparator = locale.Separator;
    }
    // Texts of the dialogs shown, in the order shown.
    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : dialogs_.Shown) texts.push_back(box.Text);
        return texts;
    }

    TScriptedDialogs dialogs_;
};

TEST_F(NoteViewerDates, ConvertInTheOrderAndWithTheSeparatorOfTheLocale)
{
    // Each row pairs a locale with a host date, the text the display conversion should give, and
    // the date the date conversion should give; for example "010203" gives 3 February 1981 and
    // "991231" gives 31 December 2079.
    const struct {
        TLocale Locale;
        std::string HostDate, Display;
        Word Year, Month, Day;
    } cases[] = {
        {{"M/d/yy", '/'}, "010203", "02/03/81", 1981, 2, 3},
        {{"dd.MM.yyyy", '.'}, "010203", "03.02.81", 1981, 2, 3},
        {{"yyyy-MM-dd", '-'}, "010203", "81-02-03", 1981, 2, 3},
        {{"m/d/yyyy", '/'}, "450101", "01/01/25", 2025, 1, 1},  // the letter is upper-cased
        {{"d/M/yy", '/'}, "191231", "31/12/99", 1999, 12, 31},
        {{"M/d/yy", '/'}, "200101", "01/01/00", 2000, 1, 1},
        {{"M/d/yy", '/'}, "000101", "01/01/80", 1980, 1, 1},
        {{"M/d/yy", '/'}, "991231", "12/31/79", 2079, 12, 31},
    };
    // The display is preset to "unchanged" so that a conversion that writes nothing fails the
    // comparison.
    for (const auto& c : cases) {
        Use(c.Locale);
        std::string display = "unchanged";
        dunlist::HostDateToShortDisplayDate(c.HostDate, display);
        EXPECT_EQ(display, c.Display) << c.HostDate << " " << c.Locale.Format;
        EXPECT_FALSE(dunlist::HostDateError);
        EXPECT_EQ(dunlist::HostDateToDate(c.HostDate, false), EncodeDate(c.Year, c.Month, c.Day))
                << c.HostDate << " " << c.Locale.Format;
        EXPECT_FALSE(dunlist::HostDateError);
    }
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(NoteViewerDates, UnusableDatesFallBackWithTheFlagSetAndSpeakOnlyWhenLoud)
{
    // A year that is not digits, month 13, and 31 February, each tried quiet and loud.
    for (const std::string hostDate : {"AB0101", "011301", "010231"}) {
        for (bool quiet : {true, false}) {
            dialogs_.Shown.clear();
            // The flag is cleared before each call so that each call must set it itself.
            dunlist::HostDateError = false;
            EXPECT_EQ(dunlist::HostDateToDate(hostDate, quiet), dunlist::FallbackDate) << hostDate;
            EXPECT_TRUE(dunlist::HostDateError) << hostDate << (quiet ? " quiet" : " loud");
            // Only the loud call shows a box; its text has two spaces before the host date.
            EXPECT_EQ(ShownTexts(), quiet ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Invalid OV file date  " + hostDate});
        }
    }
}

TEST_F(NoteViewerDates, ShortDisplayOfAnUnusableYearKeepsTheOutput)
{
    std::string display = "kept";
    // Blank year digits leave the output as it was, and the box names the format in force.
    dunlist::HostDateToShortDisplayDate("  0101", display);
    EXPECT_EQ(display, "kept");
    EXPECT_TRUE(dunlist::HostDateError);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Invalid OV date format M/d/yy" + CallSuffix});
}

TEST_F(NoteViewerDates, FormatsTheConversionCannotFollowAreReportedEvenWhenQuiet)
{
    // An era specifier is a format the conversion cannot follow, so a box is shown even for the
    // quiet call.
    Use({"gg/M/d", '/'});
    std::string display = "kept";
    dunlist::HostDateToShortDisplayDate("010203", display);
    EXPECT_EQ(display, "kept");
    EXPECT_TRUE(dunlist::HostDateError);
    EXPECT_EQ(dunlist::HostDateToDate("010203", true), dunlist::FallbackDate);
    EXPECT_TRUE(dunlist::HostDateError);
    // A space separator is reported as a format with no date separator.
    Use({"M d yy", ' '});
    EXPECT_EQ(dunlist::HostDateToDate("010203", true), dunlist::FallbackDate);
    EXPECT_TRUE(dunlist::HostDateError);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Invalid global date format gg/M/d" + CallSuffix,
                                                      "Invalid global date format gg/M/d" + CallSuffix,
                                                      "Invalid date format - no date separator M d yy" + CallSuffix}));
}

}  // namespace
