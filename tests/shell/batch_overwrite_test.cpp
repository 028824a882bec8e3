/*
 * Checks, through the live window, that a batch into one fixed output folder asks before replacing
 * files that another album's batch left there. The first album is cropped into out/100CANON/T. A
 * second album in a folder of the same name is then imported and batched: answering No to the
 * warning leaves every file byte for byte as it was, and Yes replaces all three. A third run of
 * the same work asks nothing more, and the batch record then names the second album.
 */
#include "output/batch_record.h"
#include "shell/daily_use_fixture.h"

namespace zanfold {
namespace {

using test::DailyUse;
using test::press;
using test::Step;

// Maps each .jpg in the folder to its bytes, so that two runs can be compared file by file; a file
// that cannot be opened is left out, and a missing folder gives an empty map.
std::map<QString, QByteArray> contents(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly)) out[name] = file.readAll();
    }
    return out;
}

// Two clients' albums in folders of the same name (100CANON) and one fixed output folder: the second batch
// would replace the first's files.
TEST_F(DailyUse, ABatchOverAnotherAlbumsFilesAsksAndNoWritesNothing) {
    state->settings.UseOutFolder = 1;
    state->settings.OutFolder = dir.file(QStringLiteral("out"));
    test::addLibraryTemplate(*state, QStringLiteral("T"), {{'A', 3, 1920, 1080, 3}});
    importByDrop(album(QStringLiteral("client-a/100CANON"), 3));
    take(0);
    key(Qt::Key_F7);
    // F8 runs the batch; one Ok answers the only dialog, since the output folder is still empty.
    answering({press(QMessageBox::Ok)}, [&] { key(Qt::Key_F8); });
    const QString out = dir.file(QStringLiteral("out/100CANON/T"));
    const auto first = contents(out);
    ASSERT_EQ(first.size(), 3u);

    for (int i = 0; i < 3; ++i)
        dir.write(QStringLiteral("client-b/100CANON/%1.jpg").arg(i),
                  test::makeJpeg(test::solidImage(1600, 1200, qRgb(30 * i, 90, 200))));
    // 替换当前工作? OK; 工作尚未保存 — 否.
    importByDrop(dir.file(QStringLiteral("client-b/100CANON")),
                 {press(QMessageBox::Ok), press(QMessageBox::No)});
    take(0);
    key(Qt::Key_F7);
    // No must be the default button, so a user who presses Enter keeps the first album's files.
    const Step no = [](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    };
    answering({press(QMessageBox::Ok), no}, [&] { key(Qt::Key_F8); });
    EXPECT_TRUE(texts.back().startsWith(
        QStringLiteral("输出文件夹中已有 3 个文件不是这个工作裁出的，继续将覆盖它们：\n")))
        << texts.back().toStdString();
    EXPECT_TRUE(texts.back().contains(QDir::toNativeSeparators(out + QStringLiteral("/A001.jpg"))));
    // After No, nothing in the folder has changed.
    EXPECT_EQ(contents(out), first);

    answering({press(QMessageBox::Ok), press(QMessageBox::Yes)}, [&] { key(Qt::Key_F8); });
    const auto second = contents(out);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NE(second, first);
    // The same work again: its own files, nothing new to ask.
    answering({press(QMessageBox::Ok)}, [&] { key(Qt::Key_F8); });
    // The record now names the second album, which is why the repeat run found only its own files.
    EXPECT_EQ(readBatchRecord(out).album, dir.file(QStringLiteral("client-b/100CANON")));
}

} // namespace
} // namespace zanfold
