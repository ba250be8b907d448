// The guide as shipped in the program: every context a window uses, every link between
// pages and every picture leads somewhere that exists.
#include "help/HelpContexts.h"
#include "help/HelpLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates or overwrites the file with the given bytes. ASSERT_TRUE in a void helper returns only
// from the helper, so a failed open leaves the calling test running without the file.
void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A default-built HelpLibrary reads the shipped guide. Each context the windows use must map to a
// page#section target that resolves, and then every row of the context table is checked the same
// way.
TEST(HelpPages, EveryContextOfTheWindowsOpensAnExistingSection) {
    const HelpLibrary library;
    // Any reading problem fails the test here, with all problems listed one per line.
    EXPECT_TRUE(library.problems().isEmpty()) << library.problems().join('\n').toStdString();
    for (int context : HelpContexts::used) {
        const QString target = library.target(context);
        EXPECT_FALSE(target.isEmpty()) << "context " << context << " is not in contexts.txt";
        // A target without '#' would open only the top of a page, so a window's context must name
        // a section.
        EXPECT_TRUE(target.contains('#')) << "context " << context << " names no section";
        EXPECT_TRUE(library.resolves(target)) << context << " " << target.toStdString();
    }
    // A line of the table nobody uses yet must still lead somewhere.
    for (auto it = library.contexts().begin(); it != library.contexts().end(); ++it)
        EXPECT_TRUE(library.resolves(it.value())) << it.key() << " " << it.value().toStdString();
}

TEST(HelpPages, EveryLinkAndPictureResolves) {
    const HelpLibrary library;
    // At least nine pages are required, so a library that read an empty or wrong directory cannot
    // pass the loops below with nothing to check.
    ASSERT_GE(library.files().size(), 9);
    for (const QString& file : library.files()) {
        const HelpPage* page = library.page(file);
        // A title equal to the file name is taken as the sign that the page had no <h1> to read.
        EXPECT_NE(page->title, file) << file.toStdString() << " has no <h1>";
        for (const HelpSection& s : page->sections) {
            // Only the section carrying the page's own title may lack an id. Every other section
            // needs one so that a link or context can reach it.
            if (s.title != page->title) {
                EXPECT_FALSE(s.anchor.isEmpty())
                    << file.toStdString() << ": section without id: " << s.title.toStdString();
            }
        }
        for (const QString& link : HelpLibrary::linksOf(page->html)) {
            if (link.startsWith(QLatin1String("http")))
                continue;
            // A bare anchor is relative to its own page: "#side" in identification.html is checked
            // as "identification.html#side".
            if (link.startsWith('#')) {
                EXPECT_TRUE(library.resolves(file + link))
                    << file.toStdString() << " " << link.toStdString();
            } else if (link.endsWith(QLatin1String(".png"))) {
                EXPECT_TRUE(QFile::exists(library.root() + '/' + link))
                    << file.toStdString() << " " << link.toStdString();
            } else {
                EXPECT_TRUE(library.resolves(link))
                    << file.toStdString() << " " << link.toStdString();
            }
        }
    }
    // Every page is reachable from the contents and from the start page.
    const QStringList fromStart = HelpLibrary::linksOf(library.page("index.html")->html);
    // Each page must be listed in contents.txt and linked from index.html, which does not need to
    // link to itself.
    for (const QString& file : library.files()) {
        EXPECT_TRUE(library.contents().contains(file)) << file.toStdString();
        if (file != "index.html") {
            EXPECT_TRUE(fromStart.contains(file)) << "index.html lists no " << file.toStdString();
        }
    }
}

// The checks above are only as good as the reading of the two lists and the anchors.
TEST(HelpPages, ListsAndAnchorsAreReadStrictly) {
    QTemporaryDir dir;
    // An intro paragraph, one h2 with an id and one without give three sections, with the intro
    // counted first.
    write(dir.filePath("a.html"), "<h1>Страница А</h1><p>вступление</p>"
                                  "<h2 id=\"one\">Первый</h2><p>текст один</p>"
                                  "<h2>Без якоря</h2><p>текст два</p>");
    // none.html has no file, so it is dropped from the contents and counted as a problem. The '#'
    // line is a remark and is skipped.
    write(dir.filePath("contents.txt"), "# порядок\na.html\nnone.html\n");
    // Words after a target are ignored. 6 names an anchor that a.html lacks. The second 5 repeats
    // a number, and the last line has no number at all.
    write(dir.filePath("contexts.txt"), "# контексты\n5 a.html#one  пояснение\n6 a.html#two\n"
                                        "5 a.html\nбез номера a.html\n");
    const HelpLibrary library(dir.path());
    EXPECT_EQ(library.contents(), QStringList{"a.html"});
    EXPECT_EQ(library.target(5), "a.html#one");
    EXPECT_TRUE(library.resolves("a.html#one"));
    // Target 6 is kept even though its anchor is missing. It is not among the three problems, so
    // only resolves catches such a row.
    EXPECT_FALSE(library.resolves(library.target(6)));
    EXPECT_FALSE(library.resolves("b.html"));
    // The missing page, the repeated number and the line without one are told.
    EXPECT_EQ(library.problems().size(), 3);
    const HelpPage* page = library.page("a.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, "Страница А");
    ASSERT_EQ(page->sections.size(), 3);
    EXPECT_EQ(page->sections[0].text, "вступление");
    EXPECT_EQ(page->sections[1].anchor, "one");
    EXPECT_EQ(page->sections[1].text, "текст один");
    EXPECT_TRUE(page->sections[2].anchor.isEmpty());
}

// Both sections hold both words, ignoring case and form. #y has both words in its title and #x
// only one, so #y comes first. A hit's title joins the page title and the section title.
TEST(HelpPages, SearchFindsSectionsHoldingEveryWordTitlesFirst) {
    QTemporaryDir dir;
    write(dir.filePath("a.html"),
          "<h1>Первая</h1><h2 id=\"x\">Про ключи</h2>"
          "<p>Период и ключ</p><h2 id=\"y\">Период ключей</h2><p>о другом</p>");
    write(dir.filePath("contents.txt"), "a.html\n");
    const HelpLibrary library(dir.path());
    const QList<HelpHit> hits = library.search("ПЕРИОД ключ");
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].target, "a.html#y");
    EXPECT_EQ(hits[0].title, "Первая: Период ключей");
    EXPECT_EQ(hits[1].target, "a.html#x");
    // Every word is required, and a query of blanks finds nothing.
    EXPECT_TRUE(library.search("ключ отсутствует").isEmpty());
    EXPECT_TRUE(library.search("   ").isEmpty());
}

// Words are matched in their forms, not as pieces of other words, and the section
// naming them most comes first.
TEST(HelpPages, SearchMatchesWordFormsAndRanksByMatches) {
    QTemporaryDir dir;
    write(dir.filePath("a.html"),
          "<h1>Окно</h1><h2 id=\"left\">Слева и справа</h2><p>Панель справа.</p>"
          "<h2 id=\"copy\">Копирование сборников и таблиц</h2><p>Скопированная таблица.</p>"
          "<h2 id=\"rights\">Права</h2><p>Права на таблицы, право на правку прав.</p>"
          "<h2 id=\"once\">Другое</h2><p>Одно право; таблица.</p>");
    write(dir.filePath("contents.txt"), "a.html\n");
    const HelpLibrary library(dir.path());
    auto targets = [&](const char* words) {
        QStringList out;
        for (const HelpHit& hit : library.search(QString::fromUtf8(words)))
            out << hit.target;
        return out;
    };
    // "Справа" contains the letters "права" but is another word, so #left is not found. #rights
    // has the word in its title and leads.
    EXPECT_EQ(targets("права"), QStringList({"a.html#rights", "a.html#once"}));
    // Only #copy holds forms of both words. #rights and #once mention tables but not copying.
    EXPECT_EQ(targets("скопировать таблицу"), QStringList{"a.html#copy"});
    EXPECT_EQ(targets("копирования"), QStringList{"a.html#copy"});
    EXPECT_EQ(targets("Справа"), QStringList{"a.html#left"});
    // More matches rank higher among sections without the words in their titles.
    EXPECT_EQ(targets("таблица право"), QStringList({"a.html#rights", "a.html#once"}));
    const QList<HelpHit> hits = library.search("таблицу");
    ASSERT_FALSE(hits.isEmpty());
    // #copy has a form of the word in its title, so it leads #rights and #once, which have it only
    // in their text. The snippet shows the match.
    EXPECT_EQ(hits.first().target, "a.html#copy");
    EXPECT_TRUE(hits.first().snippet.contains("таблиц")) << hits.first().snippet.toStdString();

    // In the guide itself.
    const HelpLibrary guide;
    bool copying = false;
    for (const HelpHit& hit : guide.search("скопировать таблицу"))
        copying = copying || hit.target.startsWith("collections.html");
    EXPECT_TRUE(copying);
}

} // namespace
