/*
 * Splits text into lower-case words, strips Russian endings from each word to get a stem, and
 * compares stems while allowing for a verb prefix. stem applies three tables in turn: first a
 * reflexive particle, then one inflection, then up to two suffixes, and each cut must leave at
 * least kMinStem letters. sameWord then uses the prefix table to join stems such as "копир" and
 * "скопир". The tables are function-local statics built once, on first use.
 */
#include "help/RussianStem.h"

#include <QRegularExpression>

namespace RussianStem {

namespace {

// The fewest letters a cut may leave; stem also returns any word of this length or shorter
// unchanged.
constexpr int kMinStem = 3;
// A prefix is only looked through for stems this long: "прав" and "справ" stay apart.
constexpr int kMinPrefixedStem = 5;

// Longest first, so that "ями" goes before "и".
const QStringList& inflections() {
    static const QStringList list = [] {
        QStringList l{QStringLiteral("иями"), QStringLiteral("ями"), QStringLiteral("ами"),
                      QStringLiteral("иях"),  QStringLiteral("ией"), QStringLiteral("ого"),
                      QStringLiteral("его"),  QStringLiteral("ому"), QStringLiteral("ему"),
                      QStringLiteral("ыми"),  QStringLiteral("ими"), QStringLiteral("ать"),
                      QStringLiteral("ять"),  QStringLiteral("ить"), QStringLiteral("еть"),
                      QStringLiteral("ыть"),  QStringLiteral("уть"), QStringLiteral("ешь"),
                      QStringLiteral("ишь"),  QStringLiteral("ете"), QStringLiteral("ите"),
                      QStringLiteral("ях"),   QStringLiteral("ах"),  QStringLiteral("ов"),
                      QStringLiteral("ев"),   QStringLiteral("ей"),  QStringLiteral("ий"),
                      QStringLiteral("ый"),   QStringLiteral("ой"),  QStringLiteral("ая"),
                      QStringLiteral("яя"),   QStringLiteral("ое"),  QStringLiteral("ее"),
                      QStringLiteral("ие"),   QStringLiteral("ые"),  QStringLiteral("ую"),
                      QStringLiteral("юю"),   QStringLiteral("ом"),  QStringLiteral("ем"),
                      QStringLiteral("ам"),   QStringLiteral("ям"),  QStringLiteral("ых"),
                      QStringLiteral("их"),   QStringLiteral("ет"),  QStringLiteral("ит"),
                      QStringLiteral("ут"),   QStringLiteral("ют"),  QStringLiteral("ат"),
                      QStringLiteral("ят"),   QStringLiteral("ть"),  QStringLiteral("ия"),
                      QStringLiteral("ья"),   QStringLiteral("ию"),  QStringLiteral("ью"),
                      QStringLiteral("а"),    QStringLiteral("я"),   QStringLiteral("о"),
                      QStringLiteral("е"),    QStringLiteral("и"),   QStringLiteral("ы"),
                      QStringLiteral("у"),    QStringLiteral("ю"),   QStringLiteral("ь"),
                      QStringLiteral("й")};
        return l;
    }();
    return list;
}

// Verbs and the nouns made from them: "копиров-ать", "копиров-ани-е", "заполн-ени-е".
const QStringList& suffixes() {
    // Overlapping suffixes come longest first, because cut takes the first one that fits: "ован"
    // before "ова" and "ов", and "ани" before "ан".
    static const QStringList list{
        QStringLiteral("ани"), QStringLiteral("ени"), QStringLiteral("ован"), QStringLiteral("ова"),
        QStringLiteral("ева"), QStringLiteral("ыва"), QStringLiteral("ива"),  QStringLiteral("ов"),
        QStringLiteral("ан"),  QStringLiteral("ен")};
    return list;
}

const QStringList& prefixes() {
    // Only sameWord reads this table. The leftover part of the longer stem must equal one whole
    // entry, so "пере" and "по" are listed separately.
    static const QStringList list{
        QStringLiteral("пере"), QStringLiteral("про"), QStringLiteral("под"), QStringLiteral("при"),
        QStringLiteral("раз"),  QStringLiteral("рас"), QStringLiteral("по"),  QStringLiteral("за"),
        QStringLiteral("вы"),   QStringLiteral("на"),  QStringLiteral("от"),  QStringLiteral("из"),
        QStringLiteral("с"),    QStringLiteral("у")};
    return list;
}

// Removes at most one ending: the first in list order that the word ends with and that still
// leaves kMinStem letters. It returns whether anything was cut, and stem uses that to decide on a
// second suffix pass. Example: "копировани" against the suffixes matches "ани" (10 − 3 = 7 ≥ 3)
// and becomes "копиров".
bool cut(QString& word, const QStringList& endings) {
    for (const QString& e : endings)
        if (word.size() - e.size() >= kMinStem && word.endsWith(e)) {
            word.chop(e.size());
            return true;
        }
    return false;
}

} // namespace

QStringList words(const QString& text) {
    // With Unicode properties, \w counts Cyrillic letters, digits and underscore as word
    // characters. Any run of other characters separates words, and the empty pieces left by
    // leading or trailing separators are dropped.
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString lower = text.toLower();
    // This runs after lowering, so a capital "Ё" is caught too.
    lower.replace(u'ё', u'е');
    return lower.split(separators, Qt::SkipEmptyParts);
}

QString stem(const QString& word) {
    QString s = word;
    if (s.size() <= kMinStem)
        return s;
    // The reflexive ending is cut without the kMinStem check, and before the inflection.
    if (s.endsWith(QStringLiteral("ся")) || s.endsWith(QStringLiteral("сь")))
        s.chop(2);
    // Example "копирование": the inflection "ие" gives "копировани", the suffix "ани" gives
    // "копиров", and the second pass cuts "ов" to give "копир". "скопировать" loses "ать" and then
    // "ов", giving "скопир".
    cut(s, inflections());
    // "копировани-ю": the noun's suffix, then the verb's.
    if (cut(s, suffixes()))
        cut(s, suffixes());
    return s;
}

bool sameWord(const QString& a, const QString& b) {
    if (a == b)
        return true;
    const QString& shorter = a.size() < b.size() ? a : b;
    const QString& longer = a.size() < b.size() ? b : a;
    // Example "копир" and "скопир": the shorter has 5 letters, the longer ends with it, and the
    // leftover "с" is a listed prefix, so the result is true. Two different strings of equal size
    // always fail endsWith here.
    if (shorter.size() < kMinPrefixedStem || !longer.endsWith(shorter))
        return false;
    return prefixes().contains(longer.left(longer.size() - shorter.size()));
}

} // namespace RussianStem
