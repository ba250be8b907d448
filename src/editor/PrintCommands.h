#pragma once

#include "editor/EditorContext.h"

#include <memory>

class PageSetupController;
class TfmPPrev;
class TfmSetParam;

// Printing, preview, page setup, the printer, page-break marking and the table's HTML
// pages ("Файл" and "Разметка страницы" of "Вид").
class PrintCommands : public EditorCommands {
public:
    explicit PrintCommands(EditorContext& ctx);
    ~PrintCommands();

    void addTo(QMenu* file);
    void addPageParts(QMenu* view);

    void print(bool fromToolBar);
    void preview();
    // "Сохранить как .." in HTML: the table's pages under the chosen name, told by the saver.
    bool writeHtmlAs(const QString& path, QString* error);

    PageSetupController& pageSetup();
    TfmSetParam& fmSetParam();
    TfmPPrev& fmPPrev();

private:
    void openPageSetup();
    void choosePrinter();
    void markPageParts(bool on);
    void saveHtml();

    std::unique_ptr<PageSetupController> m_pageSetup;
    std::unique_ptr<TfmSetParam> m_fmSetParam;
    std::unique_ptr<TfmPPrev> m_fmPPrev;
};
