/*
 * Checks both directions between a coordinate and its text: degrees written with at most one
 * decimal, and typed text read back into a double. The outer two tests walk tables and print the
 * offending row. The middle one runs both directions under a decimal-comma locale, which is
 * process-wide state and so is put back at its end.
 */
#include "places/coordinate_text.h"

#include <clocale>

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(FormatCoordinate, OneDecimalTiesToEvenNoTrailingZeros) {
    struct Case {
        double degrees;
        const char *text;
    };
    // 45.25 and 45.75 are exact in binary and so real ties: they go to the even digit, 45.2 and
    // 45.8. What rounds to zero loses its minus sign.
    const Case cases[] =
        {
            {45.25, "45.2"}, {45.75, "45.8"}, {-45.25, "-45.2"}, {45, "45"},   {88, "88"},
            {-180, "-180"},  {89.28, "89.3"}, {-54.7, "-54.7"},  {0, "0"},     {-0.0, "0"},
            {-0.04, "0"},    {0.04, "0"},     {-0.72, "-0.7"},   {0.7, "0.7"}, {89.96, "90"},
            {179.99, "180"}, {0.05, "0.1"},  // 0.05 is stored slightly above the half
            {0.15, "0.1"},                   // and 0.15 slightly below it
            {-90, "-90"},    {54, "54"},      {-108, "-108"},    {72, "72"},
        };
    for (const Case &c : cases) EXPECT_EQ(FormatCoordinate(c.degrees), c.text) << c.degrees;
}

TEST(FormatCoordinate, IgnoresADecimalCommaLocale) {
    const char *old = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string the query returned, so the name is copied
    // first.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    EXPECT_EQ(FormatCoordinate(-12.5), "-12.5");
    double v = 0;
    EXPECT_TRUE(GetCoordinate("45.25", v));
    EXPECT_EQ(v, 45.25);
    EXPECT_FALSE(GetCoordinate("12,5", v));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(GetCoordinate, ReadsTheTypedForms) {
    struct Case {
        const char *text;
        bool ok;
        double value;  // dCoord afterwards; 99 = unchanged
    };
    const Case cases[] = {
        {"45", true, 45},     {" -12.5", true, -12.5}, {"1 2", true, 12},  {".5", true, 0.5},
        {"5.", true, 5},      {"", true, 0},           {"-", true, 0},     {".", true, 0},
        {"-.", true, 0},      {"045", true, 45},       {"45 ", true, 45},  {"- 5", true, -5},
        {"-0", true, 0},      {"--5", false, 99},      {"5-", false, 99},  {"+5", false, 99},
        {"1.2.3", false, 99}, {"12,5", false, 99},     {"1e5", false, 99}, {"..", false, 99},
        {"\t5", false, 99},   {"-5.-", false, 99},
    };
    for (const Case &c : cases) {
        // No row reads as 99, so a refused text that touched the output would show.
        double v = 99;
        EXPECT_EQ(GetCoordinate(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace quillon
