/*
 * Writes the tables of one collection into MEDCTAT.DBF. run() reads the collection's table list
 * from the server and passes it through the optional gate. It then prepares the file header, lets
 * the dialog fill the parameters, and settles whether to clear the file. Under the folder lock it
 * feeds each table's stored workbook to MedstatWriter and then saves. A table whose workbook
 * cannot be loaded is reported and skipped; other problems are shown through the prompter and make
 * run() return false.
 */
#include "medstat/MedstatGenerator.h"
#include "core/RightsText.h"
#include "core/db/DbErrorKind.h"
#include "table/TableDocument.h"
#include "table/TableGate.h"

#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"
#include "core/Prompter.h"
#include "core/SafeFileWriter.h"
#include "core/db/DbError.h"
#include "core/db/TdmMSSQL.h"
#include "dbf/DbfError.h"
#include "dbf/DbfFolder.h"
#include "dbf/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString CollectionIdentifier(TdmMSSQL& dm, int collection) {
    // collectionExists uses the same named statement; each sets its own SQL before opening and
    // closes it on both paths.
    DbStatement& q = dm.dbTab.statement(QStringLiteral("quMedstatSbr"));
    try {
        q.setSql(QStringLiteral("SELECT NAMEID FROM SBR WHERE KODFOLDER = :KODFOLDER"));
        q.setParam(QStringLiteral("KODFOLDER"), collection);
        q.open();
        // No row and a server error both give an empty identifier.
        const QString id = q.isEmpty() ? QString() : q.value(0).toString().trimmed();
        q.close();
        return id;
    } catch (const DbError&) {
        q.close();
        return {};
    }
}

bool MedstatGenerator::collectionExists(int collection) {
    DbStatement& q = m_dm.dbTab.statement(QStringLiteral("quMedstatSbr"));
    try {
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM SBR WHERE KODFOLDER = :KODFOLDER"));
        q.setParam(QStringLiteral("KODFOLDER"), collection);
        q.open();
        // A failed count counts as found, so the caller's message speaks of missing tables rather
        // than a missing collection.
        const bool found = q.value(0).toInt() > 0;
        q.close();
        return found;
    } catch (const DbError&) {
        q.close();
        return true; // the message then speaks of the tables only
    }
}

MedstatGenerator::MedstatGenerator(TdmMSSQL& dm, Prompter& prompter, const QString& folder)
    : m_dm(dm), m_prompter(prompter), m_folder(folder) {}

QList<MedstatTable> MedstatGenerator::readTables(int collection) {
    QList<MedstatTable> tables;
    DbStatement& cat = m_dm.query(QStringLiteral("quCAT"));
    // The query is closed before the parameter is set, so opening it reads the new collection. A
    // server error passes on to run().
    cat.close();
    cat.setParam(QStringLiteral("KODFOLDER"), collection);
    cat.open();
    for (cat.first(); !cat.eof(); cat.next())
        tables.append({cat.value(QStringLiteral("KODELMT")).toInt(),
                       cat.value(QStringLiteral("NAMEFOLDER")).toString(),
                       cat.value(QStringLiteral("KODALT")).toString()});
    return tables;
}

bool MedstatGenerator::prepareHeader(const QString& path) {
    const QString ntx = FindMedstatFile(m_folder, QStringLiteral("MEDCTAT.ntx"));
    // A stale MEDCTAT.NTX that cannot be removed is reported, but preparation goes on.
    if (!ntx.isEmpty() && !QFile::remove(ntx))
        m_prompter.error(QStringLiteral("Ошибка при удалении файла MEDCTAT.NTX"));
    // No production index is to be looked for.
    if (QFileInfo(path).size() < 32) {
        // A file shorter than 32 bytes cannot hold the header byte written below.
        m_prompter.error(QStringLiteral("Файл %1 повреждён: нет заголовка").arg(path));
        return false;
    }
    QString error;
    // Only the single byte at offset 28 changes; the rest of the file is left as it is.
    if (!SafeFileWriter::writeInPlace(path, 28, QByteArray(1, '\0'), &error)) {
        m_prompter.error(error);
        return false;
    }
    return true;
}

bool MedstatGenerator::loadWorkbook(const MedstatTable& table, Workbook& book) {
    QByteArray bytes;
    QString why;
    try {
        bytes = TableDocument::storedBytes(m_dm, table.kodElmt);
    } catch (const DbError& e) {
        why = e.message();
    }
    // Stored bytes that are empty, with no server error, mean the workbook was never saved.
    if (why.isEmpty() && bytes.isEmpty())
        why = QStringLiteral("книга таблицы не сохранена");
    if (why.isEmpty() && NativeFormat::load(book, bytes, &why) && book.sheetCount() >= 3)
        return true;
    // A reason still empty here gets the fewer-than-three-sheets text.
    if (why.isEmpty())
        why = QStringLiteral("в книге меньше трех листов");
    m_prompter.error(QStringLiteral("Таблица \"%1\" не записана в файл: %2").arg(table.name, why));
    return false;
}

bool MedstatGenerator::run(int collection, const QString& collectionId, MedstatParams& params,
                           const Dialog& dialog) {
    // Both results are reset first, so a failed run never shows the counts or protocol of an
    // earlier one.
    m_protocol.clear();
    m_records = 0;
    QList<MedstatTable> tables;
    try {
        tables = readTables(collection);
    } catch (const DbError& e) {
        // Missing rights get the RightsText wording; any other server error is shown with its
        // message.
        m_prompter.error(
            ClassifyServerError(e) == ServerErrorKind::Rights
                ? RightsText::lacking(QStringLiteral(" на чтение списка таблиц"), e.message())
                : QStringLiteral("Ошибка при чтении списка таблиц\r\n") + e.message());
        return false;
    }
    if (tables.isEmpty()) {
        // Clearing the file for no table would leave the report empty and call it done.
        m_prompter.error(collectionExists(collection)
                             ? QStringLiteral("В сборнике нет таблиц, файл MEDCTAT.DBF не изменен")
                             : QStringLiteral("Сборник с кодом %1 не найден").arg(collection));
        return false;
    }
    // Without a gate this step is skipped. With one, a refused collection or any refused or
    // unknown table stops the run before the file is touched.
    if (m_gate) {
        if (!m_gate->passCollection(collection))
            return false;
        for (const MedstatTable& t : tables) {
            const auto table = m_gate->findTable(t.kodElmt);
            if (!table || !m_gate->passTable(*table, TableGate::Action::Open))
                return false;
        }
    }
    const QString path = FindMedstatFile(m_folder, QStringLiteral("MEDCTAT.DBF"));
    if (path.isEmpty()) {
        m_prompter.plain(QStringLiteral("Файл \"MEDCTAT.DBF\" не найден!"));
        return false;
    }
    if (!prepareHeader(path))
        return false;
    // The dialog receives the collection identifier as the form and may change the other
    // parameters.
    params.form = collectionId;
    if (!dialog(params))
        return false;
    // A preset m_clear answers the question without asking.
    const bool clear =
        m_clear ? *m_clear
                : m_prompter.ask(QStringLiteral("Очистить MEDCTAT.DBF?"), QuestionButtons::YesNo,
                                 Answer::Yes, Prompter::confirmationCaption()) == Answer::Yes;
    // The lock is taken only after the dialog and the question, and is held until run() returns.
    MedstatFileLock lock(m_folder);
    if (!lock.lock()) {
        m_prompter.error(lock.failure());
        return false;
    }
    if (clear) {
        try {
            // A failed clearing is reported, but the run goes on and appends to the file as it is.
            DbfFolder::DeleteAll(path);
        } catch (const DbfError&) {
            m_prompter.error(QStringLiteral("Ошибка при очистке таблицы"));
        }
    }
    std::optional<DbfTable> file;
    try {
        file = DbfTable::open(path);
        MedstatWriter writer(*file, params);
        bool stopped = false;
        for (const MedstatTable& t : tables) {
            // Tables without a KODALT code are skipped without a message.
            if (t.kodAlt.trimmed().isEmpty())
                continue;
            Workbook book;
            if (!loadWorkbook(t, book))
                continue;
            // When the writer reports no data for the object, the remaining tables are not
            // written, but what was written is still saved.
            if (!writer.write(book, t)) {
                m_prompter.plain(QStringLiteral("Отчет для объекта \"") + params.objectName +
                                 QStringLiteral("\" не найден"));
                stopped = true;
                break;
            }
        }
        file->save();
        m_records = writer.records();
        m_protocol = writer.protocol();
        // Values too big for the header are only reported; they do not change the result of run().
        if (!writer.bigNumbers().isEmpty())
            m_prompter.error(QStringLiteral("Слишком большое вещественное число в заголовке, "
                                            "графы не записаны:\r\n") +
                             writer.bigNumbers().join(QStringLiteral("\r\n")));
        return !stopped;
    } catch (const DbfError& e) {
        m_prompter.error(e.message());
        return false;
    }
}
