/*
 * Resolves a typed object code against the directories and runs the dialog's checks in order.
 * resolve looks up the absolute value of the code in AGR, which may return entries from several
 * aggregation directories, and in ELM. It loads directory names only when more than one entry
 * matched, then lets the user choose and remembers the choice for the typed text.
 * AcceptMedstatDialog runs the code checks and resolve, writing each accepted value into the
 * parameters before the next check.
 */
#include "medstat/ObjectResolver.h"

#include "core/db/DbError.h"
#include "medstat/MedstatParams.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

bool ObjectResolver::resolve(const QString& text, MedstatParams& params) {
    const QString t = text.trimmed();
    // Empty or "0" means no object: the type becomes 0 and objectName is left as it was.
    if (t.isEmpty() || t == QLatin1String("0")) {
        params.objectType = 0;
        return true;
    }
    bool ok = false;
    // The sign is dropped, so "-12" and "12.0" both look up code 12.
    const double code = std::fabs(t.toDouble(&ok));
    if (!ok) {
        m_prompter.error(QStringLiteral("Код объекта должен быть числовым"));
        return false;
    }
    struct Found {
        int type;
        QString name;
    };
    QList<Found> agr;
    std::optional<QString> elm;
    QHash<int, QString> directories; // NUMAGR -> directory name, 99 -> objects
    DbStatement& qa = m_dm.dbMain.statement(QStringLiteral("quFindAgr"));
    DbStatement& qe = m_dm.dbMain.statement(QStringLiteral("quFindElm"));
    // The handler closes both statements as well, so a failed query leaves neither open.
    try {
        qa.setSql(QStringList{QStringLiteral("SELECT KodFolder, NUMAGR, NameFolder FROM AGR"),
                              QStringLiteral("WHERE KodFOLDER = :KODFOLDER")});
        qa.setParam(QStringLiteral("KODFOLDER"), code);
        qa.open();
        for (qa.first(); !qa.eof(); qa.next())
            agr.append({qa.value(QStringLiteral("NUMAGR")).toInt(),
                        qa.value(QStringLiteral("NAMEFOLDER")).toString()});
        qa.close();
        qe.setSql(QStringList{QStringLiteral("SELECT KodFolder, NameFolder FROM ELM"),
                              QStringLiteral("WHERE KodFOLDER = :KODFOLDER")});
        qe.setParam(QStringLiteral("KODFOLDER"), code);
        qe.open();
        // Only the first ELM row is read, so at most one objects-directory entry takes part.
        if (!qe.isEmpty())
            elm = qe.value(QStringLiteral("NAMEFOLDER")).toString();
        qe.close();
        // Directory names are loaded only when a choice list will be shown.
        if (agr.size() + (elm ? 1 : 0) > 1) {
            // Entries of several directories may share a name: the choice names them.
            qe.setSql(QStringLiteral("SELECT NUMAGR, NAMEAGR FROM SPISAGR"));
            qe.open();
            for (qe.first(); !qe.eof(); qe.next())
                directories.insert(qe.value(0).toInt(), qe.value(1).toString().trimmed());
            qe.close();
            qe.setSql(QStringLiteral("SELECT NAMEELM FROM NAST"));
            qe.open();
            // The objects directory's name comes from the first NAST row and is empty when there
            // is none.
            directories.insert(99, qe.isEmpty() ? QString() : qe.value(0).toString().trimmed());
            qe.close();
        }
    } catch (const DbError& e) {
        qa.close();
        qe.close();
        m_prompter.error(QStringLiteral("Ошибка при поиске объекта в справочниках\r\n") +
                         e.message());
        return false;
    }
    if (agr.isEmpty() && !elm) {
        m_prompter.error(QStringLiteral("Код не найден в справочнике"));
        return false;
    }
    // A single aggregation entry, or the objects entry alone, is taken without asking.
    if (agr.size() == 1 && !elm) {
        params.objectType = agr[0].type;
        params.objectName = agr[0].name;
        return true;
    }
    if (agr.isEmpty()) {
        params.objectType = 99;
        params.objectName = *elm;
        return true;
    }
    QStringList items;
    auto item = [&](const QString& name, int type) {
        const QString directory = directories.value(type);
        // An entry whose directory has no name is shown by its name alone, so two such entries can
        // look identical in the list.
        return directory.isEmpty() ? name : name + QStringLiteral(" (") + directory + u')';
    };
    for (const Found& f : agr)
        items.append(item(f.name, f.type));
    if (elm)
        items.append(item(*elm, 99));
    // Asked at every resolution: a run that found no report for the entry chosen must let
    // the user choose again. Offered first: the entry chosen last for this code, else the
    // objects directory's, whose entries the report files are made for.
    int offered = m_chosenFor == t ? int(items.indexOf(m_chosen)) : -1;
    if (offered < 0)
        offered = elm ? int(items.size()) - 1 : 0;
    const int i =
        m_prompter.choose(QStringLiteral("Код есть в нескольких справочниках"), items, offered);
    // A negative or out-of-range index fails the resolution and leaves the remembered choice
    // unchanged.
    if (i < 0 || i >= items.size())
        return false;
    m_chosenFor = t;
    m_chosen = items[i];
    // The objects entry, when present, is always the last item, so its index sets it apart from
    // the agr entries.
    if (elm && i == items.size() - 1) {
        params.objectType = 99;
        params.objectName = *elm;
    } else {
        params.objectType = agr[i].type;
        params.objectName = agr[i].name;
    }
    return true;
}

MedstatFocus AcceptMedstatDialog(const MedstatDialogFields& f, MedstatParams& params,
                                 ObjectResolver& resolver, Prompter& prompter) {
    QString out, error;
    // The first failing check decides the focus, and values accepted by earlier checks stay in
    // params even when a later check fails.
    if (!MedstatCodes::form(f.kod, out, error)) {
        prompter.plain(error);
        return MedstatFocus::Kod;
    }
    params.form = out;
    if (!MedstatCodes::cut(f.raz, out, error)) {
        prompter.plain(error);
        return MedstatFocus::Raz;
    }
    params.cut = out;
    if (f.ob.isEmpty()) {
        prompter.plain(QStringLiteral("Не задан код объекта!"));
        return MedstatFocus::Ob;
    }
    // The typed code is stored before resolve, so it stays in params even when the resolution
    // fails.
    params.object = f.ob;
    if (!resolver.resolve(f.ob, params))
        return MedstatFocus::Ob;
    if (!MedstatCodes::year(f.god, out, error)) {
        prompter.plain(error);
        return MedstatFocus::God;
    }
    params.year = out;
    // The file object is not checked; when it is blank, MedstatWriter uses the object code
    // instead.
    params.fileObject = f.file;
    return MedstatFocus::None;
}
