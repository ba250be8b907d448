/*
 * Carries out the file side of a directory exchange and the storing of each record. writeFile and
 * readFile wrap the dBase table in the prompter's dialogs and turn a DbfError into a message and
 * false. store inserts one record under its own code or fresh ones and lists recodings in the
 * protocol, which showProtocol hands to the shower. Progress and protocol output go through
 * callbacks set from outside, and each is skipped while unset.
 */
#include "directories/DirectoryExchange.h"

#include "outline/ChangeFlags.h"
#include "core/db/DbError.h"
#include "dbf/DbfError.h"
#include "directories/DbfSavePath.h"
#include "dbf/DbfTable.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/RightsText.h"
#include "core/ServerErrors.h"

#include <QFileInfo>

DirectoryExchange::DirectoryExchange(Prompter& prompter, const QString& nameTitle, FileKind kind)
    : m_prompter(prompter), m_kind(std::move(kind)), m_protocol(nameTitle) {}

bool DirectoryExchange::writeFile(const QString& caption, const QStringList& fieldSpecs,
                                  const std::function<void(DbfTable&)>& write,
                                  const QString& failure) {
    // An empty path means the user cancelled, and nothing is created.
    const QString path = AskDbfSavePath(m_prompter, caption);
    if (path.isEmpty())
        return false;
    try {
        // The file is replaced as a whole on save: a failure leaves the old one.
        DbfTable t = DbfTable::create(path, ParseFieldList(fieldSpecs));
        write(t);
        t.save();
        TellCutTexts(m_prompter, t);
    } catch (const DbfError& e) {
        m_prompter.error(WithServerText(failure, e.message()));
        return false;
    }
    return true;
}

// Checks in order: cancelled, missing (only when notFound is set), other fields, empty. A DbfError
// partway through returns false after some records have already reached `read`.
bool DirectoryExchange::readFile(const std::function<void(DbfTable&)>& read) {
    const QString path = m_prompter.openFileName(m_kind.openCaption, QString(),
                                                 QStringLiteral("Файлы dBase : *.dbf|*.dbf"));
    if (path.isEmpty())
        return false;
    if (!m_kind.notFound.isEmpty() && !QFileInfo::exists(path)) {
        m_prompter.error(m_kind.notFound);
        return false;
    }
    try {
        DbfTable t = DbfTable::open(path);
        if (!m_kind.fits(t.header().fields)) {
            m_prompter.error(m_kind.notThisKind);
            return false;
        }
        if (t.isEmpty()) {
            m_prompter.info(QStringLiteral("Загружаемый справочник пуст"));
            return false;
        }
        for (t.first(); !t.eof(); t.next())
            read(t);
    } catch (const DbfError& e) {
        m_prompter.error(
            WithServerText(QStringLiteral("Ошибка при открытии. Повторите..."), e.message()));
        return false;
    }
    return true;
}

// Any server text containing PRIMARY or UNIQUE, in any case, counts as a taken code.
bool DirectoryExchange::isTakenCode(const DbError& e) {
    const QString upper = e.message().toUpper();
    return upper.contains(QLatin1String("PRIMARY")) || upper.contains(QLatin1String("UNIQUE"));
}

// A taken own code moves on to fresh codes; any other DbError propagates. A record stored under
// its own code is not listed in the protocol. After kFreshAttempts refusals it throws DbError,
// which the caller treats like a server failure.
double DirectoryExchange::store(const QString& name, const QString& codeRead,
                                std::optional<double> own, FreshCodes& fresh,
                                const std::function<void(double)>& insert) {
    if (own) {
        try {
            insert(*own);
            return *own;
        } catch (const DbError& e) {
            if (!isTakenCode(e))
                throw;
        }
    }
    // Another workstation may take codes meanwhile: each refused code moves on.
    for (int attempt = 0; attempt < kFreshAttempts; ++attempt) {
        // Each attempt draws the next fresh code, so a refused code is never tried twice.
        const double code = fresh.next();
        try {
            insert(code);
        } catch (const DbError& e) {
            if (!isTakenCode(e))
                throw;
            continue;
        }
        m_protocol.add(name, codeRead, CodeText(code));
        return code;
    }
    throw DbError(QStringLiteral("Не удалось подобрать свободный код"));
}

// A rights refusal gives the forbidden text with the user's name; any other error keeps the
// server's words.
QString DirectoryExchange::failureText(const DbError& e, const QString& userName) const {
    if (IsRightsError(e.message(), e.sqlCode()))
        return RightsText::forbidden(userName, m_kind.forbidden);
    return WithServerText(QStringLiteral("Ошибка при добавлении. Повторите..."), e.message());
}

// hideProgress sends (0, 0), which the window's shower takes as "hide".
void DirectoryExchange::progress(int done, int total) {
    if (m_progress)
        m_progress(done, total);
}

void DirectoryExchange::showProtocol() {
    if (!m_protocol.isEmpty() && m_showProtocol)
        m_showProtocol(m_kind.protocolCaption, m_protocol.text());
}
