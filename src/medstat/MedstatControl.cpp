/*
 * Loads the control data of a report folder and runs the chosen kinds of control over it. open()
 * reads the kinds from USLOV.DBF, compiles the conditions of POKAZ.DBF and loads MEDCTAT.DBF into
 * the report tree. run() works only from these in-memory lists, so it needs a successful open()
 * first. It checks the object, year and selection, evaluates each condition whose group and number
 * lie within a ticked kind's range, and writes the protocol to err.txt only when it holds more
 * than its header.
 */
#include "medstat/MedstatControl.h"

#include "core/CodePages.h"
#include "medstat/ConditionCompiler.h"
#include "medstat/ConditionEvaluator.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "core/InputFile.h"
#include "medstat/MedstatFiles.h"
#include "core/Prompter.h"
#include "core/SafeFileWriter.h"
#include "book/format/DateSerial.h"

#include <QDir>
#include <QFile>

#include <algorithm>

MedstatControl::MedstatControl(const QString& folder, Prompter& prompter)
    : m_folder(folder), m_prompter(prompter) {}

QString MedstatControl::file(const QString& name) const {
    return QDir(m_folder).filePath(name);
}

QString MedstatControl::errFile() const {
    // An existing err.txt in any letter case is reused; otherwise the exact name in the folder,
    // which a write then creates.
    const QString found = FindMedstatFile(m_folder, QStringLiteral("err.txt"));
    return found.isEmpty() ? file(QStringLiteral("err.txt")) : found;
}

bool MedstatControl::open() {
    QStringList paths;
    // The order of names matters: paths[0], [1] and [2] are used below as USLOV, POKAZ and
    // MEDCTAT.
    for (const char* name : {"USLOV.DBF", "POKAZ.DBF", "MEDCTAT.DBF"}) {
        paths << FindMedstatFile(m_folder, QString::fromLatin1(name));
        if (paths.last().isEmpty()) {
            // Something else under the name is not "missing": the user must see what it is.
            const QString there = InputFile::argumentProblem(file(QString::fromLatin1(name)));
            // An empty problem text means nothing is at the path, so the plain "not found" message
            // is shown.
            m_prompter.error(there.isEmpty()
                                 ? QStringLiteral("Файл %1 не найден.").arg(QLatin1String(name))
                                 : there);
            return false;
        }
    }
    try {
        DbfTable uslov = DbfTable::open(paths[0], DbfText::Raw);
        const int nf = uslov.fieldByName(QStringLiteral("NF"));
        const int vr = uslov.fieldByName(QStringLiteral("VR"));
        const int us1 = uslov.fieldByName(QStringLiteral("US1"));
        const int us2 = uslov.fieldByName(QStringLiteral("US2"));
        for (bool more = uslov.first(); more; more = uslov.next())
            m_kinds.append({uslov.text(nf), uslov.text(vr), uslov.text(us1), uslov.text(us2)});
        // Character-code order of the captions; equal captions keep file order.
        std::stable_sort(m_kinds.begin(), m_kinds.end(),
                         [](const ControlKind& a, const ControlKind& b) {
                             return EncodeText(CodePage::Win1251, a.form) <
                                    EncodeText(CodePage::Win1251, b.form);
                         });

        DbfTable pokaz = DbfTable::open(paths[1]);
        const int a1 = pokaz.fieldByName(QStringLiteral("A1"));
        const int a2 = pokaz.fieldByName(QStringLiteral("A2"));
        for (bool more = pokaz.first(); more; more = pokaz.next()) {
            CompiledCondition c;
            c.id = pokaz.text(a1);
            // The identifier holds the group in its first two characters and the number in the
            // next six. "01000120" gives group 1 and number 120; a part that is not a number gives
            // 0.
            c.group = c.id.left(2).trimmed().toInt();
            c.number = c.id.mid(2, 6).trimmed().toInt();
            const QString text = pokaz.text(a2);
            try {
                c.condition = CompileCondition(text);
            } catch (const ConditionError& e) {
                m_prompter.error(e.message() + QStringLiteral("Условие %1 (позиция %2): %3")
                                                   .arg(c.id.trimmed())
                                                   .arg(e.position())
                                                   .arg(text));
                // Only the loading of conditions stops; open() goes on to the report and can still
                // return true.
                break;
            }
            m_conditions.push_back(std::move(c));
        }

        DbfTable report = DbfTable::open(paths[2]);
        m_report.load(report);
    } catch (const DbfError& e) {
        m_prompter.error(e.message());
        return false;
    }
    return true;
}

bool MedstatControl::readYear(const QString& text, QString& shown, int& code) {
    const QString t = text.trimmed();
    bool ok = false;
    // Only checks that the whole trimmed text is an integer; the value is read again below from
    // the two-digit part.
    t.toInt(&ok);
    if (!ok)
        return false;
    QString yy;
    // One digit is padded ("5" gives code 5, shown as 2005). Two digits are widened by
    // DateSerial::fullYear. Four digits keep their last two as the code. Any other length is
    // rejected.
    if (t.size() == 1) {
        yy = QStringLiteral("0") + t;
        shown = QStringLiteral("200") + t;
    } else if (t.size() == 2) {
        yy = t;
        shown = QString::number(DateSerial::fullYear(t.toInt()));
    } else if (t.size() == 4) {
        yy = t.mid(2, 2);
        shown = t;
    } else {
        return false;
    }
    code = yy.toInt(&ok);
    return ok;
}

MedstatControl::Outcome MedstatControl::run(const QString& object, const QString& year,
                                            const QString& objectName, const QList<int>& ticked) {
    if (object.trimmed().isEmpty()) {
        m_prompter.plain(QStringLiteral("Не задан объект"));
        return Outcome::NotRun;
    }
    if (year.trimmed().isEmpty()) {
        m_prompter.plain(QStringLiteral("Не задан год"));
        return Outcome::NotRun;
    }
    QString shown;
    int yearCode = 0;
    if (!readYear(year, shown, yearCode)) {
        m_prompter.error(QStringLiteral("Год \"%1\" не читается: контроль не выполнен").arg(year));
        return Outcome::NotRun;
    }
    bool okObject = false;
    const int objectCode = object.trimmed().toInt(&okObject);
    if (!okObject) {
        m_prompter.error(
            QStringLiteral("Код объекта \"%1\" не читается: контроль не выполнен").arg(object));
        return Outcome::NotRun;
    }
    if (ticked.isEmpty()) {
        m_prompter.plain(QStringLiteral("Не выбран вид контроля"));
        return Outcome::NotRun;
    }
    // The protocol starts with four header lines (title, object, year, blank). The size test below
    // relies on that count.
    m_protocol = {QStringLiteral("Ведомость контроля:"),
                  QStringLiteral("Наименование объекта: ") + objectName,
                  QStringLiteral("Год: ") + shown, QString()};
    // The evaluator gets the two-digit year code, and operands of the previous year subtract 1
    // from it.
    const ConditionEvaluator eval(m_report, objectCode, yearCode);
    for (int k : ticked) {
        // Indexes outside kinds() are skipped without a message.
        if (k < 0 || k >= m_kinds.size())
            continue;
        const ControlKind& kind = m_kinds[k];
        // Group and number bounds are tested separately. With first "01000010" and last
        // "02000050", group 2 number 30 is taken, but group 1 number 60 is not.
        const int g1 = kind.first.left(2).trimmed().toInt();
        const int g2 = kind.last.left(2).trimmed().toInt();
        const int n1 = kind.first.mid(2, 6).trimmed().toInt();
        const int n2 = kind.last.mid(2, 6).trimmed().toInt();
        bool any = false;
        for (const CompiledCondition& c : m_conditions) {
            if (c.group < g1 || c.group > g2 || c.number < n1 || c.number > n2)
                continue;
            any = true;
            try {
                const QString lines = eval.failures(c.condition);
                if (!lines.isEmpty())
                    m_protocol.append(lines);
            } catch (const OperandFailure& e) {
                // An operand failure ends only this condition: its message goes into the protocol
                // and the loop moves on.
                m_protocol.append(e.text());
            }
        }
        if (!any)
            m_protocol.append(QStringLiteral("Пустой список условий."));
    }
    // Only the four header lines means nothing was added. A kind with no conditions adds its line,
    // so it also leads to a written protocol.
    if (m_protocol.size() <= 4) {
        // A protocol of an earlier run must never pass for this one's. Where errors were
        // found the new protocol replaces it, and a failed write keeps it and says so.
        QFile::remove(errFile());
        m_prompter.info(QStringLiteral("Ошибок не найдено."));
        return Outcome::NoErrors;
    }
    // Lines are joined with CRLF, end with one, and are encoded in Windows-1251.
    const QByteArray bytes = EncodeText(CodePage::Win1251, m_protocol.join(QStringLiteral("\r\n")) +
                                                               QStringLiteral("\r\n"));
    QString error;
    if (!SafeFileWriter::writeFile(errFile(), bytes, &error)) {
        m_prompter.error(error);
        return Outcome::NotRun;
    }
    return Outcome::Errors;
}

bool MedstatControl::lastProtocolExists() {
    if (QFile::exists(errFile()))
        return true;
    m_prompter.error(QStringLiteral("Файл ") + errFile() +
                     QStringLiteral(" с сообщениями об ошибках не найден!"));
    return false;
}
