#pragma once

#include <QString>

// The questions filling and storing ask when no option settled them (ExchangeChoices).
namespace ExchangeQuestions {

inline QString fillAllSheets() {
    return QStringLiteral("Заполнить все листы ?");
}
inline QString storeAllSheets() {
    return QStringLiteral("Загрузить все листы ?");
}
inline QString recalculateBeforeStoring() {
    return QStringLiteral("Данные, по которым вычисляются формулы над строками или колонками, "
                          "изменены после пересчета.\r\nПересчитать перед загрузкой ?");
}
inline QString storeEmptyCells() {
    return QStringLiteral("Загружать пустые ячейкм ?");
}

} // namespace ExchangeQuestions
