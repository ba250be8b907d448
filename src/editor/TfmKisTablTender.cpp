/*
 * Runs the tender menu commands and the supplier replacement for one row. Each command builds a
 * fresh TenderController around the document, the sheets and a fill callback. It calls one
 * controller method and, when that returns true, fits the columns of every marked result sheet.
 * Errors are reported, and the view is then resynchronised with the book whatever the outcome.
 * Supplier replacement opens its window only for tables whose kodAlt is "Пост.".
 */
#include "IdentModel.h"
#include "LineFit.h"
#include "SupplierReplacement.h"
#include "TBook.h"
#include "TenderController.h"
#include "TfmKisTabl.h"
#include "TfmZamena.h"

#include <QMenu>

void TfmKisTabl::buildTenderMenu(QMenu* tender) {
    onCommand(addAction(tender, QStringLiteral("mPredl"), QStringLiteral("Сводный заказ")),
              [this] { tenderCommand(&TenderController::mPredlClick); });
    onCommand(addAction(tender, QStringLiteral("mAnal"), QStringLiteral("Анализ распределения")),
              [this] { tenderCommand(&TenderController::mAnalClick); });
    onCommand(addAction(tender, QStringLiteral("mSpec"), QStringLiteral("Спецификация")),
              [this] { tenderCommand(&TenderController::mSpecClick); });
    tender->addSeparator();
    onCommand(addAction(tender, QStringLiteral("mRazn"), QStringLiteral("Разнарядка")),
              [this] { tenderCommand(&TenderController::mRaznClick); });
}

// A new controller is made for each command, so no tender state is kept between menu clicks.
void TfmKisTabl::tenderCommand(bool (TenderController::*command)()) {
    // The allocation fills through the window's own filling, active sheet only.
    auto fillActive = [this] {
        // The tender-fill flag is set only for the length of SBunloadClick, and the callback
        // returns true even when nothing was filled.
        setTenderFill(true);
        SBunloadClick();
        setTenderFill(false);
        return true;
    };
    TenderController tender(m_dm, m_doc.model(), m_sheets, m_prompter, m_doc.table(), fillActive);
    // Only exceptions derived from std::exception are caught and shown; any other kind passes on
    // to the caller.
    try {
        if ((tender.*command)())
            fitResultColumns();
    } catch (const std::exception& e) {
        m_prompter.error(QStringLiteral("Ошибка тендерного расчета\r\n\r\n") + ErrorText(e));
    }
    // This runs after an error too, so the workbook view and the sheet commands match the book's
    // active sheet again.
    Book->setSheet(m_book.activeSheetIndex());
    updateSheetCommands();
    Book->viewport()->update();
}

void TfmKisTabl::fitResultColumns() {
    // The captions and figures of a result sheet are seen whole; its title may overhang.
    const IdentModel& model = m_doc.model();
    // Sheet numbers run from 1 to instanceCount, and only sheets that markOf tags as results are
    // fitted.
    for (int s = 1; s <= model.instanceCount(); ++s) {
        const QString mark = TenderController::markOf(m_book, s);
        if (mark.isEmpty())
            continue;
        Sheet& sheet = m_book.sheet(s);
        // Passing kFirstHeaderRow is what lets the title overhang, while the columns from the
        // first data column to the last are fitted.
        LineFit::columns(sheet, TableLayout::kFirstDataCol, sheet.lastCol(),
                         TableLayout::kFirstHeaderRow);
    }
}

// Returns false when the table is not a "Пост." table or no replacement opens at this row, so the
// caller can handle the row otherwise. It returns true even when the window is closed without
// applying. The undo commands and the repaint happen only on Accepted.
bool TfmKisTabl::replaceSupplierAt(int row) {
    IdentModel& model = m_doc.model();
    if (m_doc.table().kodAlt.trimmed() != QStringLiteral("Пост.") ||
        !SupplierReplacement::opensAt(model, Book->sheet(), row))
        return false;
    SupplierReplacement replacement(model, Book->sheet(), row);
    TfmZamena window(replacement, this);
    if (window.exec() == QDialog::Accepted) {
        updateUndoCommands();
        Book->viewport()->update();
    }
    return true;
}
