/*
 * Runs the import wizard over an ImportSession, with the session's preview workbook always visible
 * in BookR below a stacked widget. Page 0 chooses the file format, page 1 the separators and
 * string qualifier, and page 2 shows only the data. Each change of separator, qualifier, fixed
 * widths or encoding writes session.options() and calls reread; reread parses the file again and
 * binds BookR to the new preview. Right clicks on column headings open TfmIdntImp, and right
 * clicks on cells open a menu. "Готово" validates the start row, sets the target and calls
 * session.finish, whose outcome decides whether the dialog closes, shows a protocol or stays open.
 */
#include "import/ui/TfmImport.h"

#include "import/FinanceImport.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "import/ui/TfmIdntImp.h"
#include "book/view/TBook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indices 0 to 3 match cBox[0] to cBox[3]; the fifth box takes its character from edOther instead.
const QChar kSeparators[4] = {';', ',', '\t', ' '};

} // namespace

TfmImport::TfmImport(TdmMSSQL& dm, IdentModel& table, Prompter& prompter, ImportSession& session,
                     bool objectsEnabled, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_table(table), m_prompter(prompter), m_session(session),
      m_objectsEnabled(objectsEnabled) {
    setObjectName(QStringLiteral("fmImport"));
    setWindowTitle(QStringLiteral("Импорт данных"));
    // Whether the source is text chooses both the help context and the first page shown.
    const bool text = session.source() == ImportSession::Source::Text;
    SetHelpContext(this, session.source() == ImportSession::Source::Dbf ? HelpContexts::ImportDbf
                         : text                                         ? HelpContexts::ImportText
                                                                        : HelpContexts::Import);
    auto* layout = new QVBoxLayout(this);
    // The order in which pages are added fixes the indices that showPage and page() use: 0 is
    // format, 1 is separators, 2 is data.
    m_pages = new QStackedWidget(this);

    auto* page1 = new QGroupBox(QStringLiteral(" Формат файла "));
    auto* p1 = new QVBoxLayout(page1);
    rgDelimited = new QRadioButton(QStringLiteral("С разделителями"));
    rgFixed = new QRadioButton(QStringLiteral("Фиксированной ширины"));
    // bMoreClick reads this choice; fixed width is taken only when rgDelimited is unchecked.
    rgDelimited->setChecked(true);
    p1->addWidget(rgDelimited);
    p1->addWidget(rgFixed);
    m_pages->addWidget(page1);

    auto* page2 = new QGroupBox(QStringLiteral(" Разделители "));
    auto* p2 = new QHBoxLayout(page2);
    const QStringList names = {"Точка с запятой", "Запятая", "Символ табуляции", "Пробел",
                               "Другой :"};
    for (int i = 0; i < 5; ++i) {
        cBox[i] = new QCheckBox(names[i]);
        cBox[i]->setObjectName(QStringLiteral("cBox%1").arg(i + 1));
        p2->addWidget(cBox[i]);
        // Unchecking the only checked box leaves no box checked, so resplit finds no separator and
        // the file is read as whole lines.
        connect(cBox[i], &QCheckBox::clicked, this, [this, i](bool on) {
            if (on)
                separatorChosen(i);
            else
                resplit(); // no separator: the lines as they are
        });
    }
    edOther = new QLineEdit;
    edOther->setObjectName(QStringLiteral("edOther"));
    // resplit uses only the first character of this field.
    edOther->setMaxLength(1);
    p2->addWidget(edOther);
    // Typing a character is choosing it.
    connect(edOther, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Clearing the field while "other" is checked re-splits; an empty field gives no separator
        // from that box.
        if (!text.isEmpty())
            separatorChosen(4);
        else if (cBox[4]->isChecked())
            resplit();
    });
    p2->addWidget(new QLabel(QStringLiteral("Ограничитель строк :")));
    cbOgr = new QComboBox;
    cbOgr->setObjectName(QStringLiteral("cbOgr"));
    cbOgr->addItems({QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("<нет>")});
    // Index 2 is "<нет>"; resplit maps index 0 to a double quote, index 1 to an apostrophe and any
    // other index to no qualifier.
    cbOgr->setCurrentIndex(2);
    connect(cbOgr, &QComboBox::activated, this, [this] { resplit(); });
    p2->addWidget(cbOgr);
    auto* page2Box = new QWidget;
    auto* page2Layout = new QVBoxLayout(page2Box);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    page2Layout->addWidget(page2);
    lbHint = new QLabel;
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setVisible(false);
    page2Layout->addWidget(lbHint);
    m_pages->addWidget(page2Box);
    m_pages->addWidget(new QWidget); // the data alone
    layout->addWidget(m_pages);

    auto* always = new QHBoxLayout;
    always->addWidget(new QLabel(QStringLiteral("Начать импорт со строки :")));
    // The text is checked only when "Готово" is pressed.
    edNStr = new QLineEdit(QStringLiteral("1"));
    always->addWidget(edNStr);
    always->addWidget(new QLabel(QStringLiteral("Формат файла :")));
    cbFormat = new QComboBox;
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    const QList<TextEncoding::Encoding> formats = ImportSession::fileFormats();
    for (const TextEncoding::Encoding e : formats)
        cbFormat->addItem(TextEncoding::name(e));
    // If the session's encoding is not in the list, indexOf gives -1, which is clamped to the
    // first entry.
    cbFormat->setCurrentIndex(int(std::max<qsizetype>(0, formats.indexOf(session.encoding()))));
    connect(cbFormat, &QComboBox::activated, this, &TfmImport::encodingChosen);
    always->addWidget(cbFormat);
    always->addWidget(new QLabel(QStringLiteral("Поместить данные начиная с :")));
    cbDann = new QComboBox;
    cbDann->addItems({QStringLiteral("тела таблицы"), QStringLiteral("боковика")});
    always->addWidget(cbDann);
    layout->addLayout(always);
    // For a dBase file the encoding cannot be chosen here.
    cbFormat->setEnabled(session.source() != ImportSession::Source::Dbf);

    BookR = new TBook(this);
    BookR->setWorkbook(&session.preview());
    layout->addWidget(BookR, 1);
    // Row 0 is the heading row and column 0 is ignored, so clicks in the first column do nothing.
    connect(BookR, &TBook::OnRClick, this, [this](int row, int col) {
        if (row == 0 && col > 0)
            identifyColumn(col);
        else if (row > 0 && col > 0)
            cellMenu(row, col);
    });

    auto* buttons = new QHBoxLayout;
    // The helper captures the local button layout by reference, so it is used only inside the
    // constructor.
    auto button = [&](QPushButton*& b, const QString& caption, void (TfmImport::*slot)()) {
        b = new QPushButton(caption);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button(bDelCol, QStringLiteral("Удалить столбец"), &TfmImport::bDelColClick);
    button(bDelRow, QStringLiteral("Удалить строку"), &TfmImport::bDelRowClick);
    button(bBack, QStringLiteral("<< Назад"), &TfmImport::bBackClick);
    button(bMore, QStringLiteral("Далее >>"), &TfmImport::bMoreClick);
    button(bReady, QStringLiteral("Готово"), &TfmImport::bReadyClick);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    buttons->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    // A text file starts on the choice of format; a CSV file or a dBase file on its data,
    // but a CSV file split at commas on the separators, saying so.
    if (session.commaSeparated()) {
        // setChecked emits no clicked signal, so the comma box and the double-quote qualifier are
        // set without calling resplit here.
        cBox[1]->setChecked(true);
        cbOgr->setCurrentIndex(0);
        lbHint->setText(ImportSession::commaHint());
        lbHint->setVisible(true);
        showPage(1);
    } else {
        // Any source other than text starts on the data page.
        showPage(text ? 0 : 2);
    }
    resize(900, 560);
}

int TfmImport::page() const {
    return m_pages->currentIndex();
}

void TfmImport::showPage(int page) {
    m_pages->setCurrentIndex(page);
    const bool data = page == 2;
    // The data alone has nothing above it: no empty band where the separators were.
    m_pages->setVisible(!data);
    // The delete buttons appear on the separators and data pages, "Далее" only on page 0, and
    // "Назад" never on page 0 or for a dBase file.
    bDelCol->setVisible(data || page == 1);
    bDelRow->setVisible(data || page == 1);
    bMore->setVisible(page == 0);
    bBack->setVisible(page > 0 && m_session.source() != ImportSession::Source::Dbf);
}

void TfmImport::reread() {
    QString error;
    // An error is reported, but the preview is still rebound to whatever the session now holds.
    if (!m_session.reread(&error))
        m_prompter.error(error);
    BookR->setWorkbook(&m_session.preview());
}

void TfmImport::bMoreClick() {
    if (rgDelimited->isChecked()) {
        // The qualifier is set back to none before the separators page opens. No reread happens
        // yet, so the preview stays unsplit until a separator is chosen.
        cbOgr->setCurrentIndex(2);
        showPage(1);
        return;
    }
    auto& o = m_session.options();
    // The widths are read from the session before the options are cleared; only the encoding and
    // these widths survive the reset.
    const QList<int> widths = m_session.columnWidthsInCharacters();
    o = {};
    o.encoding = m_session.encoding();
    o.fixedWidth = true;
    o.widths = widths;
    reread();
    showPage(2);
}

void TfmImport::bBackClick() {
    // setChecked emits no clicked signal, so the single resplit afterwards reads the file with no
    // separator, as lines only.
    for (QCheckBox* b : cBox)
        b->setChecked(false);
    lbHint->setVisible(false);
    resplit();
    showPage(0);
}

void TfmImport::separatorChosen(int index) {
    // Exclusive by hand. Clicking the box that is already checked unchecks it and reaches resplit
    // directly, not this method.
    for (int i = 0; i < 5; ++i)
        cBox[i]->setChecked(i == index);
    resplit();
}

void TfmImport::resplit() {
    QChar separator;
    // If several boxes were checked the last one would win; for example cBox[2] alone gives a tab.
    for (int i = 0; i < 4; ++i)
        if (cBox[i]->isChecked())
            separator = kSeparators[i];
    // A filled "other" box overrides the four fixed separators.
    if (cBox[4]->isChecked() && !edOther->text().isEmpty())
        separator = edOther->text().front();
    auto& o = m_session.options();
    // The encoding is saved before options are reset to defaults, so no stale width or separator
    // survives.
    const TextEncoding::Encoding e = m_session.encoding();
    o = {};
    o.encoding = e;
    // With no separator, each line is read as a whole.
    o.linesOnly = separator.isNull();
    o.separator = separator;
    o.qualifier = cbOgr->currentIndex() == 0   ? QChar('"')
                  : cbOgr->currentIndex() == 1 ? QChar('\'')
                                               : QChar();
    reread();
}

void TfmImport::encodingChosen(int index) {
    // An index outside the list falls back to Windows-1251. Unlike resplit, only the encoding
    // changes and the other options are kept.
    m_session.options().encoding =
        ImportSession::fileFormats().value(index, TextEncoding::Encoding::Windows1251);
    reread();
}

void TfmImport::bDelColClick() {
    // An active column below 1 becomes 1, so a click on column 0 deletes column 1.
    m_session.deleteColumn(std::max(BookR->activeCol(), 1));
}

void TfmImport::bDelRowClick() {
    m_session.deleteRow(std::max(BookR->activeRow(), 1));
}

void TfmImport::identifyColumn(int col) {
    // The dialog writes into session.columns() directly; no reread follows.
    TfmIdntImp dialog(m_dm, m_session.columns(), col, m_objectsEnabled, m_prompter, this);
    dialog.exec();
}

void TfmImport::cellMenu(int, int) {
    const QStringList items = {QStringLiteral("Доходы"), QStringLiteral("Расходы"),
                               QStringLiteral("Источники финансирования"),
                               QStringLiteral("Копировать"), QStringLiteral("Вставить")};
    // Entries 0 and 1 run the finance import on the whole preview, and entries 3 and 4 work
    // through the clipboard; the clicked cell is not used.
    const int chosen = m_prompter.choose(QStringLiteral("Финуправление"), items, 0);
    if (chosen == 0 || chosen == 1) {
        // When the finance import succeeds, the dialog is rejected so that the normal row import
        // does not follow.
        if (FinanceImport::run(m_dm, m_table, m_session.preview(),
                               chosen == 0 ? FinanceImport::Kind::Income
                                           : FinanceImport::Kind::Expenses,
                               m_prompter))
            reject(); // the finance import is all: no rows follow
    } else if (chosen == 3) {
        BookR->editCopy();
    } else if (chosen == 4) {
        BookR->editPaste();
    }
}

void TfmImport::bReadyClick() {
    int start = 1;
    QString message;
    // When parsing fails the message is shown and the dialog stays open with the text unchanged.
    if (!ImportSession::parseStartRow(edNStr->text(), &start, &message)) {
        m_prompter.error(message);
        return;
    }
    m_session.startRow = start;
    m_session.target =
        cbDann->currentIndex() == 1 ? ImportSession::Target::Side : ImportSession::Target::Body;
    QStringList protocol;
    switch (m_session.finish(m_dm, m_table, m_prompter, &protocol)) {
    case ImportSession::Outcome::Done:
        accept();
        break;
    case ImportSession::Outcome::Protocol:
        // If no callback is set, the protocol is dropped and the dialog simply stays open.
        if (showProtocol)
            showProtocol(protocol);
        break;
    // The session stopped the import itself, and the dialog stays open.
    case ImportSession::Outcome::Stopped:
        break;
    }
}
