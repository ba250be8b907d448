#include "table/TableWindowFixture.h"

#include "core/AppContext.h"
#include "import/ImportWindowDriver.h"
#include "import/ui/TfmImportCounts.h"
#include "book/format/BookLocale.h"
#include "book/io/XlsxWriter.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace TableLayout;
using namespace ImportWindowDriver;

namespace {

constexpr int kTextType = 3;       // "Текстовые файлы (*.txt *.prn *.csv)"
constexpr int kExcelBooksType = 2; // "Книги Excel, OpenDocument (*.xlsx *.xlsm … *.xls)"

class ImportWindowTest : public TableWindowFixture {
protected:
    static void SetUpTestSuite() {
        TableWindowFixture::SetUpTestSuite();
        seedSmallDirectory();
        dbtest::exec(fact(),
                     QStringLiteral("UPDATE NAST SET GODOPER = '2024', ISELMENABLED = 'T'"));
    }
    QString write(const QString& name, const QByteArray& bytes) {
        return ImportWindowDriver::writeFile(dir, name, bytes);
    }
    QTemporaryDir dir;
};

} // namespace

// A user's walk: a CSV opened into the table, its columns identified from their headings
// (one choice declined), "Готово", then "Загрузить данные в БД": the funds hold the values
// under the codes the file gave.
TEST_F(ImportWindowTest, ColumnsIdentifiedFromTheirHeadingsReachTheFunds) {
    AppContext::setSystemDateSeparator(QLatin1Char('.'));
    BookLocale::setDateSeparator(QLatin1Char('.'));
    open();
    for (int month = 1; month <= 2; ++month)
        book().setEntry(colSheet(), lastHeader() + int(Slot::PeriodStart),
                        kFirstDataCol + month - 1, QStringLiteral("1.%1.2024").arg(month));
    const QString csv = write("beds.csv", QStringLiteral("Код;Учреждение;Январь;Февраль\r\n"
                                                         "В-1;77;5;7\r\n")
                                              .toUtf8());
    QStringList headings;
    whenShown<TfmImport>([&](TfmImport* import) {
        import->show();
        identify(*import, 1, [](TfmIdntImp* d) {
            EXPECT_EQ(d->windowTitle(), "Идентификация");
            click(d->rgIdent[0]); // "Показатель"
            click(d->bApply);
        });
        // A second indicator column is asked about; "Нет" leaves both as they were.
        m_prompter.answer(Answer::No);
        identify(*import, 3, [](TfmIdntImp* d) {
            click(d->rgIdent[0]);
            EXPECT_FALSE(d->rgIdent[0]->isChecked());
            click(d->bApply);
        });
        identify(*import, 2, [](TfmIdntImp* d) {
            // "Объект": "Районы", "Ведомства" and the objects directory pop up beside it.
            chooseDirectory(d, 4, 2);
            EXPECT_EQ(d->pmIdent->actions()[0]->text(), "Районы");
            EXPECT_TRUE(d->rgIdent[3]->isChecked());
            // A cut may not use the objects directory.
            click(d->rgIdent[4]);
            ASSERT_TRUE(d->pmIdent->isVisible());
            EXPECT_FALSE(d->pmIdent->actions()[2]->isEnabled());
            d->pmIdent->close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(d->rgIdent[3]->isChecked());
            click(d->bApply);
        });
        const Sheet& preview = import->BookR->workbook().sheet(1);
        for (int c = 1; c <= 3; ++c)
            headings << preview.colHeading(c);
        import->edNStr->selectAll();
        QTest::keyClicks(import->edNStr, "2");
        click(import->bReady);
    });
    m_prompter.typedFile(csv, kTextType);
    trigger("Mopen");
    // The objects directory under its name in the settings.
    EXPECT_EQ(headings, (QStringList{"Показатель", "Объекты", ""}));
    EXPECT_TRUE(m_prompter.texts().contains("Требуемый тип идентификации\r\n уже задействован "
                                            "столбцом 1\r\n              Заменить ?"));
    EXPECT_EQ(sheet(rowSheet()).number(101, rowSlotColumn(Slot::IndicatorCode)), 26);
    EXPECT_EQ(sheet(rowSheet()).number(101, rowSlotColumn(Slot::Object)), 77);
    EXPECT_EQ(sheet(rowSheet()).number(101, rowSlotColumn(Slot::ObjectType)), 99);
    EXPECT_EQ(sheet(1).number(101, kFirstDataCol), 5);
    EXPECT_EQ(sheet(1).number(101, kFirstDataCol + 1), 7);

    m_prompter.clear();
    m_prompter.answer(Answer::No); // empty cells stay out of the funds
    trigger("SBload");
    EXPECT_EQ(
        dbtest::scalar(fact(), QStringLiteral("SELECT D1 || ':' || D2 FROM FD_OPERELM WHERE "
                                              "KODFOLDER = 77 AND KODPOK = 26 AND GOD = 2024"))
            .toString(),
        "5:7")
        << m_prompter.texts().join('|').toStdString();
}

// Another program's workbook becomes a new table: the counts are typed beside the file.
TEST_F(ImportWindowTest, TitleAndHeaderCountsAreTypedBesideTheFile) {
    open();
    Workbook foreign;
    foreign.setText(1, 1, 1, QStringLiteral("Заголовок"));
    foreign.setText(1, 2, 2, QStringLiteral("Графа"));
    foreign.setText(1, 3, 1, QStringLiteral("Район"));
    foreign.setNumber(1, 3, 2, 7);
    QString error;
    const QString xlsx = dir.filePath("f.xlsx");
    ASSERT_TRUE(XlsxWriter::writeFile(foreign, xlsx, &error));
    whenShown<TfmImportCounts>([&](TfmImportCounts* counts) {
        counts->show();
        EXPECT_EQ(counts->BookR->workbook().sheet(1).text(1, 1), "Заголовок");
        counts->edNZag->selectAll();
        QTest::keyClicks(counts->edNZag, "x");
        click(counts->bReady);
        EXPECT_EQ(m_prompter.lastText(), "Должно быть введено число");
        EXPECT_EQ(counts->edNZag->text(), "0");
        counts->edNZag->selectAll();
        QTest::keyClicks(counts->edNZag, "1");
        counts->edNShp->selectAll();
        QTest::keyClicks(counts->edNShp, "1");
        click(counts->bReady);
    });
    m_prompter.typedFile(xlsx, kExcelBooksType);
    trigger("Mopen");
    EXPECT_EQ(sheet(1).text(99, 2), "Заголовок");
    EXPECT_EQ(sheet(1).text(100, 3), "Графа");
    EXPECT_EQ(sheet(1).text(101, 2), "Район");
    EXPECT_EQ(sheet(1).number(101, 3), 7);
}
