/*
 * Unit tests of the free helpers for text, padding, numbers, paths and list search. None of them
 * needs a database. TruncToInt reports a value it cannot convert through a prompter. It uses the
 * one passed in, or else the program-wide one that AppPrompterScope installs, and the
 * ScriptedPrompter records what would have been shown.
 */
#include "core/Helpers.h"
#include "support/ScriptedPrompter.h"

#include <QVariant>

#include <gtest/gtest.h>

// Only whitespace counts as blank: tabs, carriage returns and newlines included. A Cyrillic letter
// counts as content.
TEST(Helpers, TextTestsAndPadding) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank("  a "));
    EXPECT_FALSE(IsBlank(QStringLiteral(" я")));

    // Padding never shortens: "abcdef" padded to width 3 stays six characters.
    EXPECT_EQ(PadRight("ab", 5), "ab   ");
    EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
    EXPECT_EQ(PadLeft("ab", 5), "   ab");
    EXPECT_EQ(PadLeft(QStringLiteral("код"), 4), QStringLiteral(" код"));
    EXPECT_EQ(Spaces(0), "");
    // A negative count gives the empty text, as zero does.
    EXPECT_EQ(Spaces(-3), "");
    EXPECT_EQ(RepeatChar(u'-', 3), "---");

    // A count past the length gives the whole text, and a count of 0 gives the empty text.
    EXPECT_EQ(LeftPart("abcdef", 2), "ab");
    EXPECT_EQ(LeftPart("ab", 9), "ab");
    EXPECT_EQ(RightPart("abcdef", 2), "ef");
    EXPECT_EQ(RightPart("ab", 9), "ab");
    EXPECT_EQ(RightPart("ab", 0), "");
}

TEST(Helpers, TruncToIntAtTheLimits) {
    ScriptedPrompter prompter;
    EXPECT_EQ(TruncToInt(2147483647.9, prompter), 2147483647);
    EXPECT_EQ(TruncToInt(-2147483647.9, prompter), -2147483647);
    EXPECT_EQ(TruncToInt(-7.9, prompter), -7);
    EXPECT_EQ(TruncToInt(7.9, prompter), 7);
    EXPECT_TRUE(prompter.shown().isEmpty());

    // 2147483648.0 is one past the int maximum. -2147483648.0 is refused as well, so only values
    // whose magnitude is below 2^31 convert. Each failure returns 0 and shows one error, three in
    // all with NaN.
    EXPECT_EQ(TruncToInt(2147483648.0, prompter), 0);
    EXPECT_EQ(TruncToInt(-2147483648.0, prompter), 0);
    EXPECT_EQ(TruncToInt(std::nan(""), prompter), 0);
    ASSERT_EQ(prompter.shown().size(), 3);
    for (const auto& shown : prompter.shown()) {
        EXPECT_EQ(shown.text, QStringLiteral("Слишком большое вещественное число"));
        EXPECT_EQ(shown.icon, PromptIcon::Error);
    }
}

TEST(Helpers, TruncToIntUsesTheProgramPrompter) {
    ScriptedPrompter prompter;
    AppPrompterScope scope(prompter);
    // No prompter is passed here, so the message goes to the one the scope installed.
    EXPECT_EQ(TruncToInt(1e12), 0);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Слишком большое вещественное число"));
}

// Both backslash and slash separate folders. A path without a separator has an empty folder, and
// one that ends in a separator has an empty file name.
TEST(Helpers, PathParts) {
    EXPECT_EQ(FolderPart("C:\\Data\\x.gdb"), "C:\\Data");
    EXPECT_EQ(FileNamePart("C:\\Data\\x.gdb"), "x.gdb");
    EXPECT_EQ(FolderPart("x.gdb"), "");
    EXPECT_EQ(FileNamePart("x.gdb"), "x.gdb");
    EXPECT_EQ(FolderPart("/srv/zemrak/fact.fdb"), "/srv/zemrak");
    EXPECT_EQ(FileNamePart("/srv/zemrak/fact.fdb"), "fact.fdb");
    EXPECT_EQ(FileNamePart("C:\\Data\\"), "");
}

TEST(Helpers, IndexInArrayFindsTheFirstMatch) {
    const QList<int> keys{5, 7, 7};
    // With the duplicate 7 the first index, 1, is returned. A missing value or an empty list gives
    // -1.
    EXPECT_EQ(IndexInArray(keys, 7), 1);
    EXPECT_EQ(IndexInArray(keys, 8), -1);
    const QList<double> objectKeys{1.5, 2.25};
    EXPECT_EQ(IndexInArray(objectKeys, 2.25), 1);
    const QVariantList variants{QVariant(5), QVariant("x"), QVariant(7)};
    EXPECT_EQ(IndexInArray(variants, QVariant(7)), 2);
    EXPECT_EQ(IndexInArray(variants, QVariant("x")), 1);
    EXPECT_EQ(IndexInArray(QList<int>{}, 1), -1);
}
