/*
 * Feeds DbfTable::open damaged dBase images: cut short, with header fields that disagree, with
 * random or flipped bytes, and with memo pointers outside the memo file. Each must be refused with
 * a DbfError whose message names the damage, and must never crash or return a wrong read. The
 * fixture builds one valid two-record image per test and writes each variant to a temporary file.
 * It then reads every field of every record, so damage inside the records is reached as well.
 */
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfWithMemo.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A valid two-record file of the indicator layout.
QByteArray validImage(const QString& folder) {
    // Built through DbfTable itself, so the image matches what the writer produces, using the
    // fields of the indicator layout.
    const QString file = folder + QStringLiteral("/valid.dbf");
    DbfTable t = DbfTable::create(
        file, ParseFieldList({QStringLiteral("NameFolder;C;150;0"), QStringLiteral("KodElmt;N;8;0"),
                              QStringLiteral("KodAlt;C;20;0"), QStringLiteral("Eiz;C;12;0")}));
    for (int i = 0; i < 2; ++i) {
        t.append();
        t.setText(0, QStringLiteral("Показатель"));
        t.setValue(1, i + 1);
    }
    t.save();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class DamagedDbf : public ::testing::Test {
protected:
    // Each test gets a fresh valid image inside its own temporary directory.
    void SetUp() override { m_valid = validImage(m_dir.path()); }

    // The outcome of opening an image and reading every field of every record:
    // empty when it opened, the refusal otherwise. Anything else fails the test.
    QString openImage(const QByteArray& image) {
        const QString file = m_dir.filePath(QStringLiteral("damaged.dbf"));
        QFile f(file);
        // Truncate, so that a shorter image does not keep the tail of a longer one written
        // earlier.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(image);
        f.close();
        // Opening alone may not touch the records, so every value is read to make damage in them
        // surface inside the try.
        try {
            DbfTable t = DbfTable::open(file);
            for (t.first(); !t.eof(); t.next())
                for (int i = 0; i < t.fieldCount(); ++i)
                    t.value(i);
            return {};
        } catch (const DbfError& e) {
            return e.message();
        }
    }

    // Bytes 8 and 9 hold the header length, little-endian; with four fields it is 32 + 4 × 32 + 1
    // = 161, stored as 0xA1 0x00.
    int headerLength() const { return uchar(m_valid[8]) | uchar(m_valid[9]) << 8; }

    QTemporaryDir m_dir;
    QByteArray m_valid;
};

} // namespace

TEST_F(DamagedDbf, TruncatedAnywhereBeforeTheEndMarkIsRefused) {
    EXPECT_EQ(openImage(m_valid), QString());
    // Every prefix from the empty file up to the image minus two bytes must be refused as damaged.
    for (int size = 0; size < m_valid.size() - 1; ++size) {
        const QString refusal = openImage(m_valid.left(size));
        EXPECT_TRUE(refusal.contains(QStringLiteral("повреждён"))) << size;
    }
    // Without its end-of-file mark the file is complete.
    EXPECT_EQ(openImage(m_valid.chopped(1)), QString());
    // Ten bytes stop inside the 32-byte fixed header, so the message about a short header is
    // expected.
    EXPECT_TRUE(openImage(m_valid.left(10)).endsWith(QStringLiteral("заголовок короче 32 байт")));
    // Dropping five bytes cuts into the last record, which the header's record count still claims.
    EXPECT_TRUE(
        openImage(m_valid.chopped(5))
            .endsWith(QStringLiteral("файл короче, чем указано в заголовке (записи обрезаны)")));
}

TEST_F(DamagedDbf, HeaderThatDisagreesWithItselfIsRefused) {
    QByteArray wrongLength = m_valid;
    // Byte 10 is the low byte of the record length; adding one makes it disagree with the field
    // widths in the descriptors.
    wrongLength[10] = char(uchar(wrongLength[10]) + 1);
    EXPECT_TRUE(openImage(wrongLength).contains(QStringLiteral("длина записи")));

    // A header length that leaves the last descriptor half outside.
    QByteArray shortHeader = m_valid;
    // Writing the low byte is enough, since 161 − 20 = 141 fits in it; the fourth descriptor
    // starts at 128 and would run to 160, past 141.
    shortHeader[8] = char(headerLength() - 20);
    EXPECT_TRUE(openImage(shortHeader).contains(QStringLiteral("повреждён")));

    // The terminator overwritten: the descriptors run into the records.
    QByteArray noTerminator = m_valid;
    // The last header byte is the 0x0D terminator.
    noTerminator[headerLength() - 1] = 'X';
    EXPECT_TRUE(openImage(noTerminator).contains(QStringLiteral("повреждён")));

    QByteArray noFields = m_valid;
    // The first descriptor starts at offset 32, so a terminator placed there leaves no fields at
    // all.
    noFields[32] = 0x0D;
    EXPECT_TRUE(openImage(noFields).contains(QStringLiteral("повреждён")));

    QByteArray badType = m_valid;
    // Offset 11 of a descriptor is its type byte, and the message numbers fields from 1.
    badType[32 + 11] = 'Z';
    EXPECT_TRUE(openImage(badType).contains(QStringLiteral("недопустимое описание поля 1")));

    QByteArray huge = m_valid;
    // Bytes 4 to 7 hold the record count; four 0xFF bytes claim far more records than the file
    // holds.
    huge[4] = huge[5] = huge[6] = huge[7] = char(0xFF);
    EXPECT_TRUE(openImage(huge).contains(QStringLiteral("записи обрезаны")));

    QByteArray version = m_valid;
    // Byte 0 is the version, and the expected message says this value is not one the reader knows.
    version[0] = 0x7F;
    EXPECT_TRUE(openImage(version).contains(QStringLiteral("неизвестная версия файла")));
}

TEST_F(DamagedDbf, RandomBytesAndFlippedBytesNeverCrash) {
    // A fixed seed makes every run meet the same noise, so any crash can be reproduced.
    QRandomGenerator random(20261209);
    for (int round = 0; round < 300; ++round) {
        QByteArray noise(int(random.bounded(600)), '\0');
        for (char& c : noise)
            c = char(random.bounded(256));
        if (round % 2)
            noise[0] = 0x03; // past the version check
        // The result is ignored: openImage catches only DbfError, so only a crash or an exception
        // of another type fails here.
        openImage(noise);
        QByteArray flipped = m_valid;
        // Three header bytes are replaced at random; bounded(headerLength()) keeps every flip
        // inside the header.
        for (int i = 0; i < 3; ++i)
            flipped[int(random.bounded(headerLength()))] = char(random.bounded(256));
        openImage(flipped);
    }
}

// Each memo layout reads its memos; a pointer outside the memo file, however many digits
// it has, is refused naming the memo file and never read.
TEST(DbfMemoPointers, ReadInsideTheMemoFileAndRefusedOutside) {
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("T.DBF"));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // These are the three layouts DbfWithMemo::make knows; the NOTE field is 20 wide, so even the
    // 19-digit pointer fits.
    for (const uchar version : {uchar(0x83), uchar(0x8B), uchar(0xF5)}) {
        SCOPED_TRACE(int(version));
        DbfWithMemo::DbfPair pair = DbfWithMemo::make(version, 20);
        const QString memo = dir.filePath(QStringLiteral("T.") + pair.memoExt);
        write(table, pair.table);
        write(memo, pair.memo);
        DbfTable t = DbfTable::open(table);
        EXPECT_EQ(t.recordCount(), 2);
        EXPECT_EQ(t.value(QStringLiteral("NOTE")).toString(), QStringLiteral("first note"));
        t.next();
        EXPECT_EQ(t.value(QStringLiteral("NOTE")).toString(),
                  QString(700, u'x') + QStringLiteral("end"));

        const QString damage =
            QStringLiteral("Файл \"%1\" не является файлом dBase или повреждён: %2");
        const QString pastEnd = QStringLiteral("примечание в блоке %1 за концом файла");
        const QString notAPointer =
            QStringLiteral("поле NOTE: неверная ссылка на примечание \"%1\"");
        // The pointers are a 17-digit number, the largest 64-bit value, the first block number
        // past the memo file's end, two forms of −1, and a non-number.
        for (const QByteArray& pointer :
             {QByteArray("99999999999999999"), QByteArray("9223372036854775807"),
              QByteArray::number(pair.memo.size() / (version == 0xF5 ? 64 : 512)),
              QByteArray("-000000001"), QByteArray("-1"), QByteArray("12ab")}) {
            DbfWithMemo::DbfPair bad = pair;
            DbfWithMemo::setMemoPointer(bad, 1, pointer);
            write(table, bad.table);
            DbfTable damaged = DbfTable::open(table);
            // Record 0 keeps its good pointer and must still read, which shows that damage is
            // found per memo and not on open.
            EXPECT_EQ(damaged.text(4), QStringLiteral("first note"));
            damaged.next();
            // A pointer that is no block number is the table's damage, one past the end the
            // memo file's.
            const bool number = pointer.toLongLong() > 0;
            try {
                damaged.text(4);
                ADD_FAILURE() << pointer.constData();
            } catch (const DbfError& e) {
                EXPECT_EQ(e.message(),
                          number
                              ? damage.arg(memo, pastEnd.arg(QString::fromLatin1(pointer)))
                              : damage.arg(table, notAPointer.arg(QString::fromLatin1(pointer))));
            }
        }
        // A memo that runs past the end of its file.
        write(table, pair.table);
        // Cutting 400 bytes leaves the second memo, which holds 703 bytes of text, running past
        // the end of the file in both other layouts.
        write(memo, pair.memo.left(pair.memo.size() - 400));
        // dBase III memos carry no stored length, only the 0x1A pair, and that layout is not
        // checked for a cut memo here.
        if (version != 0x83) {
            DbfTable cut = DbfTable::open(table);
            cut.next();
            EXPECT_THROW(cut.text(4), DbfError);
        }
        // Removes this layout's memo file, so the next layout starts with only the file it writes.
        QFile::remove(memo);
    }
}
