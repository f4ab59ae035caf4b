/*
 * Checks settings::delimitedItems on a table of inputs: commas, blanks and tabs separate items,
 * double quotes enclose them and a doubled quote inside stands for one, an unclosed quote runs to
 * the end, text after a closing quote starts a new item, empty places between commas stay as empty
 * items, blank-only text gives none, and a NUL ends the text.
 */
#include "settings/DelimitedList.h"

#include <gtest/gtest.h>

TEST(DelimitedList, CommasAndBlanksSeparateAndQuotesEnclose)
{
    const std::pair<QString, QStringList> cases[] = {
        { "001,007", { "001", "007" } },
        { "001, 007", { "001", "007" } },
        { " 001 007 ", { "001", "007" } },
        { "001\t007", { "001", "007" } },
        { "\"0 1\",007", { "0 1", "007" } },
        { "\"a,b\"", { "a,b" } },
        { "\"a\"\"b\"", { "a\"b" } },
        { "\"open", { "open" } },
        { "\"a\"b", { "a", "b" } },
        { "001,,007", { "001", "", "007" } },
        { "001,", { "001", "" } },
        { ",001", { "", "001" } },
        { "-", { "-" } },
        { "", {} },
        { "   ", {} },
        { QStringLiteral("001,007") + QChar(0) + QStringLiteral(",009"), { "001", "007" } },
    };
    for (const auto &[text, items] : cases)
        EXPECT_EQ(settings::delimitedItems(text), items) << text.toStdString();
}
