/*
 * Handlers of the report buttons, each working in the report folder from the application context.
 * One builds the report file through the dialog and shows the protocol of values left out. Another
 * opens the existing file for viewing and editing, then saves it. The third opens the check window
 * only when its load succeeds.
 */
#include "medstat/ui/MedstatCommands.h"

#include "core/AppContext.h"
#include "core/db/DbError.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "medstat/MedstatGenerator.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"
#include "medstat/ui/TfmForMedSt.h"
#include "protocol/ui/TfmProtocol.h"
#include "medstat/ui/TfmViewCtrl.h"
#include "medstat/ui/TfmViewMedSt.h"

#include <QDateTime>

namespace MedstatCommands {

void sbFileMZClick(QWidget* parent, TdmMSSQL& dm, Prompter& prompter, int collection) {
    MedstatGenerator gen(dm, prompter, AppContext::medstatFolder());
    TfmForMedSt& dialog = fmForMedSt(dm, prompter, parent);
    // The dialog runs inside run, and edits the shared parameters, so the next run starts from
    // what was typed.
    const bool done =
        gen.run(collection, CollectionIdentifier(dm, collection), MedstatParams::current(),
                [&](MedstatParams& p) { return dialog.execute(p); });
    // The protocol window opens only when some value was left out, whatever run returned.
    if (gen.protocol().isEmpty())
        return;
    ProtocolText text;
    text.start(
        QStringLiteral("Файл для Минздрава"),
        QStringLiteral("Значения, не записанные в файл MEDCTAT.DBF (%1):\r\n").arg(ProtocolDate()));
    for (const QString& line : gen.protocol())
        text.addLine(line);
    TfmProtocol window(prompter, parent);
    window.setProtocol(text);
    window.exec();
    (void)done;
}

void sbViewMZClick(QWidget* parent, Prompter& prompter) {
    const QString path =
        FindMedstatFile(AppContext::medstatFolder(), QStringLiteral("MEDCTAT.DBF"));
    if (path.isEmpty()) {
        prompter.plain(QStringLiteral("Файл \"MEDCTAT.DBF\" не найден!"));
        return;
    }
    try {
        DbfTable table = DbfTable::open(path);
        {
            TfmViewMedSt window(table, prompter, parent);
            window.exec();
        }
        SaveEditedReport(table, AppContext::medstatFolder(), prompter);
    } catch (const DbfError& e) {
        prompter.error(e.message());
    }
}

void sbCtrlMZClick(QWidget* parent, Prompter& prompter) {
    TfmViewCtrl window(AppContext::medstatFolder(), prompter, parent);
    // The window is shown only when load returns true.
    if (window.load())
        window.exec();
}

} // namespace MedstatCommands
