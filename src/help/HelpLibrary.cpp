/*
 * Loads a folder of HTML help pages with two list files into memory and searches them. The
 * constructor reads each *.html page first and splits it at every <h2> into sections that carry
 * plain text and word stems. It then reads contents.txt and contexts.txt, whose bad lines go to
 * problems rather than stopping the load. The pages have to come first, because a contents line is
 * kept only when its page was loaded. search ranks sections by matching stems, while url,
 * resolves, anchorsOf and linksOf work on "page.html#anchor" targets.
 */
#include "help/HelpLibrary.h"

#include "help/RussianStem.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

QString readText(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty text, so a missing list file gives no lines and
    // no problems.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString plain(const QString& html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

const QRegularExpression& h2Pattern() {
    // The lazy `.*?` together with DotMatchesEverything matches a heading that spans lines only up
    // to its own </h2>. Group 1 is the tag's attributes and group 2 its inner HTML.
    static const QRegularExpression re(QStringLiteral("<h2([^>]*)>(.*?)</h2>"),
                                       QRegularExpression::DotMatchesEverythingOption |
                                           QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString idOf(const QString& attributes) {
    // Only a double-quoted id is found; a heading without one gives an empty anchor.
    static const QRegularExpression re(QStringLiteral("\\bid\\s*=\\s*\"([^\"]*)\""));
    return re.match(attributes).captured(1);
}

// Non-empty lines without the comments ("#" at the start of a line), with their numbers.
QList<std::pair<int, QString>> listLines(const QString& text) {
    QList<std::pair<int, QString>> lines;
    const QStringList all = text.split(QLatin1Char('\n'));
    for (int i = 0; i < all.size(); ++i) {
        const QString line = all[i].trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines.append({i + 1, line});
    }
    return lines;
}

QStringList stems(const QString& text) {
    QStringList out;
    for (const QString& word : RussianStem::words(text))
        out << RussianStem::stem(word);
    return out;
}

int countForms(const QStringList& stems, const QString& wanted) {
    return int(std::count_if(stems.begin(), stems.end(),
                             [&](const QString& s) { return RussianStem::sameWord(s, wanted); }));
}

// Where the first form of the word stands in the text; 0 when nowhere.
qsizetype firstForm(const QString& text, const QString& wanted) {
    static const QRegularExpression word(QStringLiteral("\\w+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // This returns where the first \w+ run whose stem matches begins. A match at the very start
    // also gives 0, and both cases then take the snippet from the start of the text.
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QStringList forms = RussianStem::words(m.captured());
        if (!forms.isEmpty() && RussianStem::sameWord(RussianStem::stem(forms.first()), wanted))
            return m.capturedStart();
    }
    return 0;
}

QString snippetAround(const QString& text, qsizetype at) {
    // At 100 the snippet is text[60, 200) with a leading ellipsis; in a 150-character text no
    // trailing one follows, since 200 is not below 150. At 30 it starts at 0 with no leading
    // ellipsis.
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    QString s = text.mid(from, 140);
    if (from > 0)
        s.prepend(QStringLiteral("…"));
    if (from + 140 < text.size())
        s.append(QStringLiteral("…"));
    return s;
}

} // namespace

HelpLibrary::HelpLibrary(const QString& root) : m_root(root) {
    const QStringList pages = QDir(root).entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const QString& file : pages)
        readPage(file);
    readContents();
    readContexts();
}

QString HelpLibrary::defaultRoot() {
    return QStringLiteral(":/help/ru");
}

const HelpPage* HelpLibrary::page(const QString& file) const {
    auto it = m_pages.constFind(file);
    return it == m_pages.constEnd() ? nullptr : &it.value();
}

void HelpLibrary::readPage(const QString& file) {
    HelpPage p;
    p.file = file;
    p.html = readText(m_root + QLatin1Char('/') + file);
    static const QRegularExpression h1(QStringLiteral("<h1[^>]*>(.*?)</h1>"),
                                       QRegularExpression::DotMatchesEverythingOption |
                                           QRegularExpression::CaseInsensitiveOption);
    p.title = plain(h1.match(p.html).captured(1));
    if (p.title.isEmpty())
        p.title = file;

    // The body is cut at each <h2>: the part before the first one belongs to the page.
    static const QRegularExpression bodyStart(QStringLiteral("</h1>"),
                                              QRegularExpression::CaseInsensitiveOption);
    qsizetype pos = p.html.indexOf(bodyStart);
    // The 5 skips the length of "</h1>". Without that tag the body starts at 0, and the heading's
    // text joins the lead section.
    pos = pos < 0 ? 0 : pos + 5;
    HelpSection current{QString(), p.title, QString(), {}, {}};
    auto it = h2Pattern().globalMatch(p.html, pos);
    while (it.hasNext()) {
        const auto m = it.next();
        // Each <h2> closes the section before it, whose text is the HTML between the previous
        // boundary and this heading.
        current.text = plain(p.html.mid(pos, m.capturedStart() - pos));
        current.titleStems = stems(current.title);
        current.textStems = stems(current.text);
        p.sections.append(current);
        // A heading without an id gives a section with an empty anchor, which the contents tree
        // skips and whose search hit points at the page alone.
        current = HelpSection{idOf(m.captured(1)), plain(m.captured(2)), QString(), {}, {}};
        pos = m.capturedEnd();
    }
    // The last section runs to the end of the HTML; plain drops the closing tags.
    current.text = plain(p.html.mid(pos));
    current.titleStems = stems(current.title);
    current.textStems = stems(current.text);
    p.sections.append(current);
    m_pages.insert(file, p);
}

void HelpLibrary::readContents() {
    for (const auto& [number, line] : listLines(readText(m_root + "/contents.txt"))) {
        // A line must equal a loaded page's file name exactly; any other name becomes
        // "contents.txt:N: no page X".
        if (m_pages.contains(line))
            m_contents.append(line);
        else
            m_problems.append(QStringLiteral("contents.txt:%1: no page %2").arg(number).arg(line));
    }
}

void HelpLibrary::readContexts() {
    // The pattern takes a number, then whitespace, then the first non-blank token; anything after
    // that on the line is ignored.
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\s+(\\S+)"));
    for (const auto& [number, line] : listLines(readText(m_root + "/contexts.txt"))) {
        const auto m = re.match(line);
        const int context = m.hasMatch() ? m.captured(1).toInt() : 0;
        // Non-numeric lines, zero and repeated numbers are reported; for a repeated number the
        // first line stays in the table.
        if (context <= 0 || m_contexts.contains(context))
            m_problems.append(QStringLiteral("contexts.txt:%1: %2").arg(number).arg(line));
        else
            m_contexts.insert(context, m.captured(2));
    }
}

bool HelpLibrary::resolves(const QString& target) const {
    // The file is the part before the first '#' and the anchor everything after it, empty when
    // there is no '#'.
    const QString file = target.section(QLatin1Char('#'), 0, 0);
    const QString anchor = target.section(QLatin1Char('#'), 1);
    const HelpPage* p = page(file);
    return p && (anchor.isEmpty() || anchorsOf(p->html).contains(anchor));
}

QList<HelpHit> HelpLibrary::search(const QString& words) const {
    const QStringList wanted = stems(words);
    if (wanted.isEmpty())
        return {};
    // Pages in contents order come first, then the rest in the map's key order. Since the sort
    // below is stable, this order breaks ties.
    QStringList order = m_contents;
    for (const QString& file : m_pages.keys())
        if (!order.contains(file))
            order.append(file);
    struct Ranked {
        HelpHit hit;
        bool titled;
        int score;
    };
    QList<Ranked> found;
    for (const QString& file : order) {
        const HelpPage& p = m_pages[file];
        for (const HelpSection& s : p.sections) {
            bool every = true, titled = true;
            int score = 0;
            for (const QString& w : wanted) {
                const int inTitle = countForms(s.titleStems, w);
                const int inText = countForms(s.textStems, w);
                // Every query word has to occur in the title or the text; titled needs every one
                // of them in the title.
                every = every && inTitle + inText > 0;
                titled = titled && inTitle > 0;
                // Query "a b" against a title with one "a" and a text with two "a" and one "b"
                // gives a score of 5·1 + 2 + 0 + 1 = 8, and titled is false.
                score += 5 * inTitle + inText;
            }
            if (!every)
                continue;
            HelpHit hit;
            hit.target = s.anchor.isEmpty() ? file : file + QLatin1Char('#') + s.anchor;
            hit.title = s.anchor.isEmpty() ? p.title : p.title + QStringLiteral(": ") + s.title;
            // The snippet is placed only around the first query word.
            hit.snippet = snippetAround(s.text, firstForm(s.text, wanted.first()));
            found.append({hit, titled, score});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) {
        // Titled sections come before the others; within each group a higher score comes first.
        return a.titled != b.titled ? a.titled : a.score > b.score;
    });
    QList<HelpHit> hits;
    for (const Ranked& r : found)
        hits.append(r.hit);
    return hits;
}

QUrl HelpLibrary::url(const QString& target) const {
    QString path = m_root;
    QUrl u;
    // A root starting with ':' is a Qt resource: ":/help/ru" with "a.html#x" becomes
    // qrc:/help/ru/a.html with fragment x.
    if (path.startsWith(QLatin1Char(':'))) {
        u.setScheme(QStringLiteral("qrc"));
        path.remove(0, 1);
    } else {
        u.setScheme(QStringLiteral("file"));
    }
    u.setPath(path + QLatin1Char('/') + target.section(QLatin1Char('#'), 0, 0));
    const QString anchor = target.section(QLatin1Char('#'), 1);
    if (!anchor.isEmpty())
        u.setFragment(anchor);
    return u;
}

namespace {

// The quoted values the pattern's first group catches, in page order.
QStringList attributeValues(const QString& html, const QRegularExpression& re) {
    QStringList values;
    auto it = re.globalMatch(html);
    while (it.hasNext())
        values.append(it.next().captured(1));
    return values;
}

} // namespace

QStringList HelpLibrary::anchorsOf(const QString& html) {
    // resolves checks anchors against these values: double-quoted id or name attributes.
    static const QRegularExpression re(QStringLiteral("\\b(?:id|name)\\s*=\\s*\"([^\"]*)\""));
    return attributeValues(html, re);
}

QStringList HelpLibrary::linksOf(const QString& html) {
    // href and src values are taken as written, external links and images included.
    static const QRegularExpression re(QStringLiteral("\\b(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    return attributeValues(html, re);
}
