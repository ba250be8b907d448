/*
 * Holds the view's updates for a command's life and puts the screen back once, whether finish() is
 * called or the destructor runs.
 */
#include "exchange/ExchangeScreen.h"

#include "book/model/Workbook.h"
#include "exchange/ExchangeContext.h"
#include "table/ExchangeView.h"
#include "table/IdentModel.h"

ExchangeScreen::ExchangeScreen(ExchangeContext& ctx)
    : m_ctx(ctx), m_startSheet(ctx.model.book().activeSheetIndex()) {
    m_ctx.view.suspendUpdates(true);
}

void ExchangeScreen::begin(bool gather) {
    m_begun = true;
    m_status = m_ctx.view.statusText();
    m_gathering = gather;
    if (gather)
        m_ctx.model.book().beginUpdate();
}

void ExchangeScreen::finish(const std::function<void()>& beforeUpdateEnds) {
    // A second finish does nothing, so the destructor after an explicit finish changes nothing.
    if (m_finished)
        return;
    m_finished = true;
    Workbook& book = m_ctx.model.book();
    if (m_begun)
        m_ctx.view.hideProgress();
    book.setActiveSheet(m_startSheet);
    if (beforeUpdateEnds)
        beforeUpdateEnds();
    if (m_gathering)
        book.endUpdate();
    m_ctx.view.suspendUpdates(false);
    // The status text is put back only if begin() saved it.
    if (m_begun)
        m_ctx.view.setStatusText(m_status);
}
