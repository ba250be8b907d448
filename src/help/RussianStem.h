#pragma once

#include <QString>
#include <QStringList>

// Word forms for the guide's search: a light stemmer of Russian endings, enough for
// "таблицу" to find "таблиц" and "скопировать" to find "Копирование" without "права"
// finding "справа".
namespace RussianStem {

// The words of a text, lower case, "ё" read as "е".
QStringList words(const QString& text);
// The stem of one lower-case word: its inflection and a few suffixes of verbs and
// verbal nouns taken off, at least three letters kept.
QString stem(const QString& word);
// Whether two stems name the same word: equal, or one is the other after a verb
// prefix ("с", "по", "пере"…) when the shorter is long enough to be a word of its own.
bool sameWord(const QString& a, const QString& b);

} // namespace RussianStem
