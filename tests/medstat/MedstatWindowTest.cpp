/*
 * Exercises the control window TfmViewCtrl and the report viewer TfmViewMedSt against a
 * MEDCTAT.DBF made in a temporary folder. SetUp writes templates with two control kinds and one
 * record, and sets the current params that the control window reads. modalText catches the modal
 * TfrmShowErr protocol window through a zero-delay timer. The viewer test edits through the grid
 * model and saves with SaveEditedReport while other DbfTable handles change the same file.
 */
#include "medstat/ui/DbfGridModel.h"
#include "dbf/DbfTable.h"
#include "medstat/MedstatFiles.h"
#include "medstat/MedstatParams.h"
#include "medstat/MedstatTemplates.h"
#include "support/ScriptedPrompter.h"
#include "medstat/ui/TfmViewCtrl.h"
#include "medstat/ui/TfmViewMedSt.h"
#include "medstat/ui/TfrmShowErr.h"
#include "book/format/BookLocale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <shapefil.h>

namespace {

class MedstatWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // A comma separator, so values show as 11,00 and edits such as 102000,5 are read.
        BookLocale::setDecimalSeparator(u',');
        MedstatTemplates::create(m_dir.path(),
                                 {QStringLiteral("01000001|  001,1001,1,1>'11'*"),
                                  QStringLiteral("02000001|  001,1001,1,1='11'*")},
                                 {QStringLiteral("002|Без ошибок|02000001|02000001"),
                                  QStringLiteral("001|С ошибкой|01000001|01000001")});
        // One record: five key fields, then 11 in field 5, the A81 column the viewer shows.
        DbfTable t = DbfTable::open(file());
        t.append();
        for (int i = 0; i < 5; ++i)
            t.setText(i, QStringList{"04", "25", "0010000", "001001", "001"}[i]);
        t.setNumber(5, 11);
        t.save();
        // The control window takes object and year from MedstatParams::current, as the edit checks
        // below show.
        MedstatParams::current().object = QStringLiteral("25");
        MedstatParams::current().year = QStringLiteral("04");
        MedstatParams::current().objectName = QStringLiteral("ЦРБ");
    }
    QString file() const { return QDir(m_dir.path()).filePath(QStringLiteral("MEDCTAT.DBF")); }
    // Runs `action`, which opens a modal window, and returns that window's text.
    QString modalText(
        const std::function<void()>& action,
        const std::function<void(TfrmShowErr&)>& onShown = [](TfrmShowErr&) {}) {
        QString text;
        // action() blocks until the modal window closes, so the check runs from the timer once
        // that window's event loop starts; if no TfrmShowErr is active, the text stays empty.
        QTimer::singleShot(0, [&] {
            if (auto* p = qobject_cast<TfrmShowErr*>(QApplication::activeModalWidget())) {
                text = p->windowTitle() + u'|' + p->redOut->toPlainText();
                // A text to read and print: no menus, nothing to type into it.
                EXPECT_TRUE(p->redOut->isReadOnly());
                EXPECT_EQ(p->cmdPrint->text(), QStringLiteral("Печать..."));
                EXPECT_TRUE(p->findChildren<QMenuBar*>().isEmpty());
                onShown(*p);
                // Closing ends the modal loop, which lets action() return.
                p->close();
            }
        });
        action();
        return text;
    }
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
};

} // namespace

TEST_F(MedstatWindows, ControlWindowRunsTheTickedKindsAndShowsTheProtocol) {
    TfmViewCtrl window(m_dir.path(), m_prompter);
    ASSERT_TRUE(window.load());
    ASSERT_EQ(window.lvwPok->topLevelItemCount(), 2);
    EXPECT_EQ(window.lvwPok->topLevelItem(0)->text(1), QStringLiteral("С ошибкой"));
    EXPECT_EQ(window.EditOb->text(), QStringLiteral("25"));
    EXPECT_EQ(window.EditGod->text(), QStringLiteral("04"));

    // With no kind ticked, only a message is shown and no window.
    window.bnCtrl->click();
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Не выбран вид контроля"));
    // The first listed kind reports one error on the record.
    window.lvwPok->topLevelItem(0)->setCheckState(0, Qt::Checked);
    const QString shown = modalText([&] { window.bnCtrl->click(); });
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Ошибки|Ведомость контроля:")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Год: 2004")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Ошибка[1]: 11 > 11")));
    // The last protocol again, printed into a PDF file under its title.
    const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("errors"));
    // With no printer the prompter answers Yes, otherwise it picks choice 1; either way the file
    // name given leads to errors.pdf, which is read below.
    if (QPrinterInfo::availablePrinters().isEmpty())
        m_prompter.answer(Answer::Yes).file(pdf);
    else
        m_prompter.choice(1).file(pdf);
    // SpeedButton1 reopens the last protocol; Print is clicked inside it, and the text must equal
    // the first showing.
    EXPECT_EQ(modalText([&] { window.SpeedButton1->click(); },
                        [](TfrmShowErr& w) { w.cmdPrint->click(); }),
              shown);
    QFile printed(pdf + QStringLiteral(".pdf"));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5) == "%PDF-");
    // Confirms the scripted print answers were all consumed.
    EXPECT_TRUE(m_prompter.allAnswersUsed());

    // A clean run: the old protocol is not offered as its result.
    window.lvwPok->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    window.lvwPok->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // A clean run gives only the message, and SpeedButton1 afterwards finds no protocol to show.
    window.bnCtrl->click();
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Ошибок не найдено."));
    window.SpeedButton1->click();
    EXPECT_TRUE(
        m_prompter.lastText().endsWith(QStringLiteral(" с сообщениями об ошибках не найден!")));

    // The list draws grid lines between its cells.
    EXPECT_TRUE(window.lvwPok->styleSheet().contains(QStringLiteral("border")));

    // An unreadable year stops the control with a message.
    window.EditGod->setText(QStringLiteral("x"));
    window.bnCtrl->click();
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Год \"x\" не читается: контроль не выполнен"));
}

// The viewer as a user works it while another run appends to the file: its edits go
// back into their records, the records written meanwhile stay.
TEST_F(MedstatWindows, ViewerWritesItsEditsInPlaceAndKeepsRecordsWrittenMeanwhile) {
    DbfTable table = DbfTable::open(file());
    TfmViewMedSt window(table, m_prompter);
    // Column 5 of the grid model is field A81.
    QAbstractItemModel& model = *window.dgMedSt->model();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("A81"));
    EXPECT_EQ(model.data(model.index(0, 5), Qt::DisplayRole).toString(), QStringLiteral("11,00"));
    // Too wide: refused alike, number or text (A2 holds ten characters).
    EXPECT_FALSE(model.setData(model.index(0, 5), QStringLiteral("1234567890123"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("12345678901"), Qt::EditRole));
    // Each refused edit gives one prompt, hence two texts.
    ASSERT_EQ(m_prompter.texts().size(), 2);
    EXPECT_EQ(m_prompter.lastText(),
              QStringLiteral("Текст \"12345678901\" не помещается в поле A2 (ширина 10)"));
    // The refused edit leaves 25 in place.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("25"));
    // Read with the comma separator; after resizing, the column must fit the value shown with two
    // decimals.
    EXPECT_TRUE(model.setData(model.index(0, 6), QStringLiteral("102000,5"), Qt::EditRole));
    window.dgMedSt->resizeColumnsToContents();
    EXPECT_GE(window.dgMedSt->columnWidth(6),
              window.dgMedSt->fontMetrics().horizontalAdvance(QStringLiteral("102000,50")));

    // Another run appends two records before the viewer is closed.
    {
        DbfTable other = DbfTable::open(file());
        // Two records appended and saved by another handle after the viewer opened the file.
        for (const char* object : {"26", "27"}) {
            other.append();
            other.setText(1, QString::fromLatin1(object));
        }
        other.save();
    }
    // Saving writes the viewer's record back in place and keeps the new records: three in all,
    // record 0 with 11 and 102000.5, record 2 with object 27.
    ASSERT_TRUE(SaveEditedReport(table, m_dir.path(), m_prompter))
        << m_prompter.lastText().toStdString();
    DBFHandle h = DBFOpen(file().toLocal8Bit().constData(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 3);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, 5), 11.0);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, 6), 102000.5);
    EXPECT_EQ(QString::fromLatin1(DBFReadStringAttribute(h, 2, 1)).trimmed(), QStringLiteral("27"));
    DBFClose(h);

    // The edited record itself changed meanwhile: nothing is written, the user is told.
    DbfTable again = DbfTable::open(file());
    // A fresh handle sees all three records; grid row 1 is the record for object 26.
    DbfGridModel grid(again, m_prompter);
    EXPECT_TRUE(grid.setData(grid.index(1, 5), QStringLiteral("7"), Qt::EditRole));
    {
        DbfTable other = DbfTable::open(file());
        // Another handle changes the same field of the same record and saves first.
        other.goToPhysical(1);
        other.setNumber(5, 8);
        other.save();
    }
    // Refused: the stored 8 stays, not the viewer's 7.
    EXPECT_FALSE(SaveEditedReport(again, m_dir.path(), m_prompter));
    EXPECT_TRUE(m_prompter.lastText().endsWith(
        QStringLiteral("изменен другой программой после того, как был открыт: исправления не "
                       "записаны")))
        << m_prompter.lastText().toStdString();
    h = DBFOpen(file().toLocal8Bit().constData(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 1, 5), 8.0);
    DBFClose(h);
}
