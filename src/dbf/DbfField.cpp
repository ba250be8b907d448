/*
 * Checks and builds the field lists used to create dBase files and compares them with existing
 * ones. ParseFieldList turns "name;type;length;decimals" entries into fields and hands them to
 * CheckFields, which validates them and assigns offsets; every failure throws DbfError with a
 * Russian reason.
 */
#include "dbf/DbfField.h"

#include "dbf/DbfError.h"

#include <QSet>

#include <cmath>

namespace {

[[noreturn]] void badList(const QString& why) {
    throw DbfError(QStringLiteral("Неверный список полей файла dBase: ") + why);
}

} // namespace

// Names of 1 to 10 characters must be unique regardless of case. Offsets start at 1 because byte 0
// of a record is the deletion flag; for example C 150 then N 8 get offsets 1 and 151.
QList<DbfField> CheckFields(QList<DbfField> fields) {
    if (fields.isEmpty())
        badList(QStringLiteral("список пуст"));
    QSet<QString> names;
    int offset = 1;
    for (DbfField& f : fields) {
        const QString upper = f.name.toUpper();
        if (f.name.isEmpty() || f.name.size() > 10 || f.name.toLatin1().size() != f.name.size())
            badList(QStringLiteral("недопустимое имя поля \"%1\"").arg(f.name));
        if (names.contains(upper))
            badList(QStringLiteral("поле \"%1\" повторяется").arg(f.name));
        names.insert(upper);
        // The type is upper-cased in the returned list, so "n" is accepted and stored as 'N'.
        f.type = char(QChar(QLatin1Char(f.type)).toUpper().toLatin1());
        bool ok = false;
        switch (f.type) {
        case 'C':
            ok = f.length >= 1 && f.length <= 254 && f.decimals == 0;
            break;
        case 'N':
        case 'F':
            // Decimals leave room for a digit and the point: N length 10 takes up to 8 decimals,
            // so 9 fails.
            ok = f.length >= 1 && f.length <= 20 && f.decimals >= 0 &&
                 (f.decimals == 0 || f.decimals <= f.length - 2);
            break;
        case 'L':
            // Logical and date fields get their fixed widths whatever length was given.
            f.length = 1;
            ok = f.decimals == 0;
            break;
        case 'D':
            f.length = 8;
            ok = f.decimals == 0;
            break;
        default:
            ok = false;
        }
        if (!ok)
            badList(QStringLiteral("недопустимый тип или размер поля \"%1\"").arg(f.name));
        f.offset = offset;
        offset += f.length;
    }
    return fields;
}

// An entry must have exactly four ';'-separated parts with a one-character type and integer length
// and decimals; "KodElmt;N;8" fails for having three parts.
QList<DbfField> ParseFieldList(const QStringList& list) {
    QList<DbfField> fields;
    for (const QString& entry : list) {
        const QStringList parts = entry.split(QLatin1Char(';'));
        bool okLength = false, okDecimals = false;
        if (parts.size() != 4 || parts[1].trimmed().size() != 1)
            badList(QStringLiteral("\"%1\"").arg(entry));
        DbfField f;
        f.name = parts[0].trimmed();
        f.type = parts[1].trimmed().at(0).toLatin1();
        f.length = parts[2].trimmed().toInt(&okLength);
        f.decimals = parts[3].trimmed().toInt(&okDecimals);
        if (!okLength || !okDecimals)
            badList(QStringLiteral("\"%1\"").arg(entry));
        fields << f;
    }
    return CheckFields(fields);
}

bool SameFieldNames(const QList<DbfField>& fields, const QStringList& expected) {
    if (fields.size() != expected.size())
        return false;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(expected[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Example: 1234.5 with 2 decimals is written "1234.50", 7 characters, which fits length 8 but not
// 6. A minus sign counts toward the length; NaN and infinities never fit.
bool FitsNumericField(double number, int length, int decimals) {
    return std::isfinite(number) && QByteArray::number(number, 'f', decimals).size() <= length;
}
