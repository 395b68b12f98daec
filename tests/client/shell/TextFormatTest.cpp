/*
 * Pins down the exact text that TextFormat makes from numbers and templates, and the int that its
 * truncation returns. Number formatting runs from one table of cases, while padding, truncation
 * and placeholders are checked call by call. Text that cannot be filled has to come back unchanged
 * with one warning in the log, so a bad template neither throws nor loses its wording.
 */
#include "shell/TextFormat.h"

#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using rb::TextFormat;
using rb::engine::LogCapture;
using rb::engine::LogLevel;

namespace {

// Format is a std::function so that a plain TextFormat function and a lambda that fixes the number
// of decimals fit the same table. Name only labels a failure.
struct NumberCase {
    const char* Name;
    std::function<std::string(double)> Format;
    double Value;
    const char* Expected;
};

TEST(TextFormatTest, NumbersAsThePlayerSeesThem) {
    const auto fixed2 = [](double v) { return TextFormat::Fixed(v, 2); };
    const auto fixed0 = [](double v) { return TextFormat::Fixed(v, 0); };
    const NumberCase cases[] = {
        {"float", TextFormat::Float, 12.5, "12.5"},
        {"float", TextFormat::Float, 1234567, "1234567"},
        {"float", TextFormat::Float, 12345678, "1.234568E+07"},
        {"float", TextFormat::Float, 10000000, "1E+07"},
        {"float", TextFormat::Float, 9999999.5, "1E+07"}, // the carry moves it past 7 digits
        {"float", TextFormat::Float, 150, "150"},
        {"float", TextFormat::Float, 0, "0"},
        {"float", TextFormat::Float, -0.0, "0"},
        {"float", TextFormat::Float, -3.25, "-3.25"},
        {"float", TextFormat::Float, 12.9f, "12.9"}, // a single-precision amount widened shows its 7 digits
        {"float", TextFormat::Float, 0.1f, "0.1"},
        {"float", TextFormat::Float, 0.0001, "0.0001"},
        {"float", TextFormat::Float, 0.00001, "1E-05"},
        {"float", TextFormat::Float, 1.0 / 3, "0.3333333"},
        {"float", TextFormat::Float, 2.5e-7, "2.5E-07"},
        {"float", TextFormat::Float, 1e300, "1E+300"},
        {"float", TextFormat::Float, std::nan(""), "NaN"},
        {"float", TextFormat::Float, -INFINITY, "-Infinity"},
        {"0.00", fixed2, 12.5, "12.50"},
        {"0.00", fixed2, 0, "0.00"},
        {"0.00", fixed2, 0.125, "0.13"},   // an exact half rounds away from zero
        {"0.00", fixed2, -0.125, "-0.13"}, // on both sides
        {"0.00", fixed2, 2.675, "2.67"},   // the double below 2.675 is not a half
        {"0.00", fixed2, 0.999, "1.00"},
        {"0.00", fixed2, -0.001, "0.00"}, // no sign on a rounded zero
        {"0.00", fixed2, -1.5, "-1.50"},
        {"0.00", fixed2, 1234567.891, "1234567.89"},
        {"0.00", fixed2, 0.004, "0.00"},
        {"0.00", fixed2, 1e-30, "0.00"},
        {"0", fixed0, 2.5, "3"},
        {"0", fixed0, 99.4, "99"},
        {"0", fixed0, 0.4, "0"},
        {"0.00%", TextFormat::Percent, 0.1, "10.00%"}, // shifted on the digits, not 10.000000000000002
        {"0.00%", TextFormat::Percent, 0.001, "0.10%"},
        {"0.00%", TextFormat::Percent, -0.2, "-20.00%"},
        {"0.00%", TextFormat::Percent, 0, "0.00%"},
        {"0.00%", TextFormat::Percent, 0.00005, "0.01%"},
        {"#,0", TextFormat::Thousands, 0, "0"},
        {"#,0", TextFormat::Thousands, 999, "999"},
        {"#,0", TextFormat::Thousands, 1000, "1,000"},
        {"#,0", TextFormat::Thousands, 1234567.5, "1,234,568"},
        {"#,0", TextFormat::Thousands, -1234567, "-1,234,567"},
        {"#,0", TextFormat::Thousands, -999, "-999"},
        {"#,0", TextFormat::Thousands, 100000, "100,000"},
    };
    // Names repeat across rows, so the value is printed with them to tell which row failed. EXPECT
    // lets the remaining rows run.
    for (const auto& c : cases) {
        EXPECT_EQ(c.Format(c.Value), c.Expected) << c.Name << " of " << c.Value;
    }
}

TEST(TextFormatTest, ZeroPaddedAndTruncated) {
    // The width is a minimum for the digits: 42 gets six zeros, nine digits pass uncut, and the
    // sign comes on top, so -42 takes nine characters.
    EXPECT_EQ(TextFormat::ZeroPadded(42, 8), "00000042");
    EXPECT_EQ(TextFormat::ZeroPadded(123456789, 8), "123456789");
    EXPECT_EQ(TextFormat::ZeroPadded(-42, 8), "-00000042");
    // The lowest int64 has no positive counterpart in its type, so its digits cannot come from
    // simply negating it.
    EXPECT_EQ(TextFormat::ZeroPadded(std::numeric_limits<std::int64_t>::min(), 8), "-9223372036854775808");

    EXPECT_EQ(TextFormat::TruncateToInt(12.9), 12);
    EXPECT_EQ(TextFormat::TruncateToInt(-12.9), -12);
    EXPECT_EQ(TextFormat::TruncateToInt(0.999), 0);
    // NaN and values beyond 32 bits have no defined result in a plain C++ cast, so fixed answers
    // are required: 0 for NaN and the nearest limit for the others.
    EXPECT_EQ(TextFormat::TruncateToInt(std::nan("")), 0);
    EXPECT_EQ(TextFormat::TruncateToInt(1e20), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(TextFormat::TruncateToInt(-INFINITY), std::numeric_limits<std::int32_t>::min());
}

TEST(TextFormatTest, PlaceholdersAreFilledByPosition) {
    EXPECT_EQ(TextFormat::Format("获得{0}交的房租{1}", "alice", 12.5f), "获得alice交的房租12.5");
    // A position may be used twice and in any order. An argument that no placeholder names is
    // ignored, and doubled braces stand for literal ones.
    EXPECT_EQ(TextFormat::Format("{1}-{0}-{1}", 7, std::string("x")), "x-7-x");
    EXPECT_EQ(TextFormat::Format("罚款{0}", TextFormat::TruncateToInt(12.9f)), "罚款12");
    EXPECT_EQ(TextFormat::Format("{{0}} is {0}", 1u), "{0} is 1");
    EXPECT_EQ(TextFormat::Format("no placeholder", 5), "no placeholder");
    EXPECT_EQ(TextFormat::Format(""), "");
    EXPECT_EQ(TextFormat::Format("{0}", std::int64_t{-3}), "-3");
}

TEST(TextFormatTest, AMalformedTextIsShownAsItStandsAndLogged) {
    const char* malformed[] = {"罚款{0", "罚款{}", "罚款{1}", "罚款{x}", "罚款}", "{0:0.00}", "{ 0}", "{99999999999}"};
    for (const char* text : malformed) {
        // A fresh capture for each text keeps the count to that text's own warning. {1} is among
        // them because a single argument fills only position 0.
        LogCapture log;
        EXPECT_EQ(TextFormat::Format(text, 5), text);
        EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u) << text;
    }
}

} // namespace
