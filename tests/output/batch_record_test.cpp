#include "output/batch_record.h"

#include "support/qt_print.h"
#include "support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace zanfold {
namespace {

using test::TempDir;

// Which of the files a batch is about to write are another work's, by what the folder's record says.
TEST(BatchRecord, FilesThisWorkDidNotWrite) {
    const QString album = QStringLiteral("/photos/a/100CANON");
    const struct {
        const char* name;
        const char* record; // nullptr: no record
        bool fileThere;
        bool foreign;
    } cases[] = {
        {"new file", nullptr, false, false},
        {"a file without a record", nullptr, true, true},
        {"ours", "zanfold batch 1\n/photos/a/100CANON\nA001.jpg\nA002.jpg\n", true, false},
        {"another album's", "zanfold batch 1\n/photos/b/100CANON\nA001.jpg\n", true, true},
        {"ours but not this file", "zanfold batch 1\n/photos/a/100CANON\nA002.jpg\n", true, true},
        {"a record of another kind", "something else\n/photos/a/100CANON\nA001.jpg\n", true, true},
        {"an empty record", "", true, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.record) dir.write(kBatchRecordName, QByteArray(c.record));
        if (c.fileThere) dir.write(QStringLiteral("A001.jpg"), QByteArray("jpeg"));
        const QString target = dir.file(QStringLiteral("A001.jpg"));
        EXPECT_EQ(foreignFiles(album, {target}), c.foreign ? QStringList{target} : QStringList{}) << c.name;
    }
}

TEST(BatchRecord, KeepsThisAlbumsEarlierFilesAndTakesOverAnothers) {
    TempDir dir;
    const QString a = QStringLiteral("/photos/a/100CANON"), b = QStringLiteral("/photos/b/100CANON");
    for (const char* name : {"A001.jpg", "A002.jpg", "B001.jpg"})
        dir.write(QString::fromLatin1(name), QByteArray("jpeg"));
    ASSERT_FALSE(
        writeBatchRecord(dir.path(), a, {QStringLiteral("A001.jpg"), QStringLiteral("A002.jpg")}).failed());
    // A later batch of the same album wrote fewer files: the earlier ones still there stay its own.
    QFile::remove(dir.file(QStringLiteral("A002.jpg")));
    ASSERT_FALSE(writeBatchRecord(dir.path(), a, {QStringLiteral("B001.jpg")}).failed());
    BatchRecord record = readBatchRecord(dir.path());
    EXPECT_EQ(record.album, a);
    EXPECT_EQ(record.files, (QSet<QString>{QStringLiteral("A001.jpg"), QStringLiteral("B001.jpg")}));
    // Another album that overwrote B001 owns what it wrote, and only that.
    ASSERT_FALSE(writeBatchRecord(dir.path(), b, {QStringLiteral("B001.jpg")}).failed());
    record = readBatchRecord(dir.path());
    EXPECT_EQ(record.album, b);
    EXPECT_EQ(record.files, QSet<QString>{QStringLiteral("B001.jpg")});
    EXPECT_EQ(
        foreignFiles(a, {dir.file(QStringLiteral("A001.jpg")), dir.file(QStringLiteral("B001.jpg"))}).size(),
        2);
    // The record stays out of the folder's listing.
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).contains(kBatchRecordName));
}

} // namespace
} // namespace zanfold
