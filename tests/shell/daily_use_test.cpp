/*
 * End-to-end tests of daily use on the live window through the DailyUse fixture. Each test drives
 * the real window with clicks, keys, drags, wheel turns and dropped folders. Modal dialogs that
 * open are answered by answering(), which takes the expected answers in order (press, choose) and
 * then the action that opens them. Most tests start from allocatedWork() and then check the shared
 * AppState through state, the tabs, status parts and menus, and the files written under the
 * fixture's temporary folder. One test starts the built program as a second process to check the
 * hand-over to the first window.
 */
#include "shell/daily_use_fixture.h"

namespace zanfold {
namespace {

using test::choose;
using test::DailyUse;
using test::entries;
using test::press;
using test::Step;
using test::utf8List;

// 单张裁图 used to be enabled before any position was chosen and then cropped position 0.
TEST_F(DailyUse, SingleCropWaitsForAChosenPosition) {
    // If building the allocated work failed, the test stops here, because everything after it
    // indexes the positions and photos that work sets up.
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    // -1 means no position is chosen. Until one is, the four commands that act on a single
    // position must stay disabled.
    EXPECT_EQ(state->CurrentSlot, -1);
    for (int id : {command::CropOne, command::CanvasCropOne, command::FindPhoto, command::RemovePhoto})
        EXPECT_FALSE(enabled(id)) << id;
    // Copying the current specification needs only an allocation, not a chosen position, so it is
    // already enabled.
    EXPECT_TRUE(enabled(command::CopyCurrentSpec)); // after an allocation
    // A left click on the middle of frame 1 chooses position 1.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(1));
    for (int id : {command::CropOne, command::CanvasCropOne, command::FindPhoto, command::RemovePhoto})
        EXPECT_TRUE(enabled(id)) << id;
    // From the canvas menu: only the chosen position is written.
    QTest::mouseClick(canvas(), Qt::RightButton, {}, frameCentre(1));
    // The entry is chosen by its text from the menu that the right click opened.
    pick(QStringLiteral("单张裁图"));
    const QDir out(dir.file(QStringLiteral("trip/trip/T")));
    // Exactly one file is in the output folder. A crop of any other position would have added a
    // second one.
    EXPECT_EQ(out.entryList(QDir::Files), QStringList{QStringLiteral("A002.jpg")});
    // An empty position greys them again.
    key(Qt::Key_Delete);
    EXPECT_FALSE(enabled(command::CropOne));
}

// F7 replaced hand-made crops without a word.
TEST_F(DailyUse, AllocatingOverAHandMovedCropAsksAndCancelKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    // After a fresh allocation no position is set by hand, so F7 replaces them all and shows no
    // message text.
    key(Qt::Key_F7); // nothing set by hand: no question
    EXPECT_TRUE(texts.empty());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(0));
    // Dragging inside frame 0 moves its crop by hand, which marks the position as hand-set.
    drag(frameCentre(0), frameCentre(0) + QPoint(0, 15));
    const QRect moved = crop(0);
    // The drag must really have changed the crop, or the checks after Cancel and Ok below could
    // not tell the crops apart.
    ASSERT_NE(moved, crop(1));
    // Both F7 and Ctrl+A (allocate the current template) must ask. Each run checks that Cancel is
    // the default button and presses it.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)})
        answering({[&](QWidget* modal) {
                      auto* box = qobject_cast<QMessageBox*>(modal);
                      ASSERT_TRUE(box);
                      EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                                box->button(QMessageBox::Cancel));
                      box->button(QMessageBox::Cancel)->click();
                  }},
                  [&] { key(modifiers ? Qt::Key_A : Qt::Key_F7, modifiers); });
    // One identical question per key, each counting the single hand-moved position.
    EXPECT_EQ(texts, (std::vector<QString>(2, QStringLiteral("将替换 1 个手工调整过的位置，是否继续？"))));
    // Both Cancels left the hand-made crop in place.
    EXPECT_EQ(crop(0), moved);
    // Ok lets F7 replace the crop and clears the hand-set mark.
    answering({press(QMessageBox::Ok)}, [&] { key(Qt::Key_F7); });
    EXPECT_NE(crop(0), moved);
    EXPECT_FALSE(state->Slots[0].handSet);
}

TEST_F(DailyUse, ATurnedPhotoKeepsItsPositions) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    // The part of the thumbnail inside position 0's crop, kept to compare after turning.
    const QImage before = state->Photos[0].thumb.copy(crop(0));
    // A right click at (60, 60) on the strip lands on the first thumbnail and makes photo 0
    // current.
    QTest::mouseClick(strip(), Qt::RightButton, {}, QPoint(60, 60));
    ASSERT_EQ(state->CurrentPhoto, 0);
    pick(QStringLiteral("旋转180度"));
    EXPECT_EQ(state->Slots[0].photo, 0);
    // A half turn equals mirroring both ways, so this proves the crop followed the picture and
    // still covers the same region.
    EXPECT_EQ(state->Photos[0].thumb.copy(crop(0)), before.mirrored(true, true)); // the same part of it
    // A quarter turn: the position keeps its photo, with the initial crop of the new shape.
    QTest::mouseClick(strip(), Qt::RightButton, {}, QPoint(60, 60));
    pick(QStringLiteral("向左旋转"));
    // After a quarter turn the photo may sit elsewhere in the list, so its index is read back
    // rather than assumed to be 0. Its file name identifies it.
    const int turned = state->CurrentPhoto;
    ASSERT_GE(turned, 0);
    EXPECT_EQ(state->Photos[turned].fileName, QStringLiteral("000.jpg"));
    EXPECT_EQ(state->Slots[0].photo, turned);
    // The expected crop is computed with the same settings, for a 1920×1080 position over the
    // turned photo's new shape.
    const CropRect initial = initialCrop(state->settings, 1920, 1080, state->Photos[turned]);
    EXPECT_EQ(crop(0), QRect(initial.x, initial.y, initial.width, initial.height));
    EXPECT_EQ(window().statusPart(1)->text(),
              QStringLiteral("照片已旋转：1 个使用它的位置已重新裁切为默认位置"));
    // One step each.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state->Photos[0].fileName, QStringLiteral("000.jpg"));
    EXPECT_EQ(state->Photos[0].thumb.copy(crop(0)), before.mirrored(true, true));
}

TEST_F(DailyUse, EscDuringASecondImportLeavesTheFirstAlbumAndWork) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    // Positions and history steps saved before, to prove that the cancelled import changed
    // neither.
    const std::vector<SlotRecord> slots = state->Slots;
    const int steps = state->History.steps();
    // A thousand tiny photos keep the second import running long enough for the Escape key to
    // arrive during it.
    const QString second = test::manySmallPhotos(dir, QStringLiteral("second"), 1000);
    // Escape is pressed once, as soon as the progress bar shows, from the event loop that the
    // running import keeps alive.
    test::DuringWork during(window(), [&] { QTest::keyClick(&window(), Qt::Key_Escape); });
    // 替换当前工作? OK; 工作尚未保存 — 否.
    answering({press(QMessageBox::Ok), press(QMessageBox::No)}, [&] { test::dropFolder(strip(), second); });
    // Without this check the test could pass without Escape ever being pressed.
    ASSERT_TRUE(during.ran());
    // The first album with its 6 photos, every position's photo and the step count are all as
    // before.
    EXPECT_EQ(state->AlbumPath, dir.file(QStringLiteral("trip")));
    EXPECT_EQ(state->Photos.size(), 6u);
    ASSERT_EQ(state->Slots.size(), slots.size());
    for (size_t g = 0; g < slots.size(); ++g)
        EXPECT_EQ(state->Slots[g].photo, slots[g].photo);
    EXPECT_EQ(state->History.steps(), steps);
    // The work still counts as unsaved, because the answer to the save question was No.
    EXPECT_TRUE(window().isWindowModified());
    EXPECT_EQ(window().workTabs()->tabText(0), QStringLiteral("T  "));
}

TEST_F(DailyUse, CtrlSWritesTheOpenedProjectAndSaveAsAsks) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    const QString file = dir.file(QStringLiteral("work.zpj"));
    // The project is written directly first, so that Ctrl+O has a file to open.
    ASSERT_EQ(saveProjectTo(*state, live->ui, file), 1);
    // Opened again through Ctrl+O.
    answering({press(QMessageBox::Ok), choose(file)}, [&] { key(Qt::Key_O, Qt::ControlModifier); });
    ASSERT_EQ(state->ProjectPath, file);
    EXPECT_TRUE(window().windowTitle().contains(QStringLiteral("work.zpj")));
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(0));
    // A hand drag makes the opened project modified again.
    drag(frameCentre(0), frameCentre(0) + QPoint(0, 12));
    EXPECT_TRUE(window().isWindowModified());
    const QByteArray before = test::TempDir::read(file);
    // The project already has a path, so Ctrl+S must write it without any dialog; the answer list
    // is empty.
    answering({}, [&] { key(Qt::Key_S, Qt::ControlModifier); }); // no dialog
    EXPECT_NE(test::TempDir::read(file), before);
    // Writing the file clears the window's modified mark.
    EXPECT_FALSE(window().isWindowModified());
    // 另存为 asks for the file; cancelled, nothing is written.
    const QByteArray saved = test::TempDir::read(file);
    // An empty choice cancels the save-as file dialog.
    answering({choose(QString())}, [&] { key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); });
    EXPECT_EQ(test::TempDir::read(file), saved);
    const QString copy = dir.file(QStringLiteral("copy.zpj"));
    answering({choose(copy)}, [&] { key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); });
    EXPECT_TRUE(QFile::exists(copy));
    // After saving as, the project path follows the copy, so later Ctrl+S writes there.
    EXPECT_EQ(state->ProjectPath, copy);
}

TEST_F(DailyUse, AProjectWhoseAlbumMovedOpensFromItsNewFolder) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    const QString file = dir.file(QStringLiteral("work.zpj"));
    ASSERT_EQ(saveProjectTo(*state, live->ui, file), 1);
    const QByteArray saved = test::TempDir::read(file);
    // Renaming the folder makes the path stored in the project point to nothing.
    ASSERT_TRUE(QDir().rename(dir.file(QStringLiteral("trip")), dir.file(QStringLiteral("moved"))));
    // 替换当前工作? OK; the album is gone: choose its new place? OK; the folder.
    answering({press(QMessageBox::Ok), choose(file), press(QMessageBox::Ok),
               choose(dir.file(QStringLiteral("moved")))},
              [&] { key(Qt::Key_O, Qt::ControlModifier); });
    // texts[0] is the question about replacing the work. texts[1] is the one about the missing
    // album, and it must name the old folder in native separators.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_TRUE(texts[1].contains(QDir::toNativeSeparators(dir.file(QStringLiteral("trip")))));
    EXPECT_EQ(state->AlbumPath, dir.file(QStringLiteral("moved")));
    // Position 0 gets its photo back from the album in its new place.
    EXPECT_EQ(state->Slots[0].photo, 0);
    // The new album place counts as an unsaved change, while the project file on disk stays byte
    // for byte as saved.
    EXPECT_TRUE(window().isWindowModified());
    EXPECT_EQ(test::TempDir::read(file), saved);
}

TEST_F(DailyUse, TheWheelZoomsTheSelectedPositionAfterUndoRedoTabsAndOpening) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    // Reports whether one wheel notch over the selected position's frame changes its crop. False
    // when no position is selected.
    auto zooms = [&] {
        const int g = currentSlotIndex(*state);
        if (g < 0) return false;
        const QRect before = crop(g);
        // frameCentre counts only the frames on screen, so the positions above the first shown row
        // are subtracted. For example, with 3 columns scrolled one row down, position 4 is frame
        // 1.
        test::turnWheel(canvas(), frameCentre(state->CurrentSlot - state->CellColumns * state->FirstRow),
                        {0, 120});
        return crop(g) != before;
    };
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(0));
    drag(frameCentre(0), frameCentre(0) + QPoint(0, 12));
    // Undoing the drag must leave the position selected, or the wheel would have nothing to zoom.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(zooms()) << "after undo";
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(zooms()) << "after redo";
    QTabBar* tabs = window().specTabs();
    // Switching to the second specification tab and back again.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(state->CurrentSlot, 0); // shown selected
    EXPECT_TRUE(zooms()) << "after a tab";
    const QString file = dir.file(QStringLiteral("work.zpj"));
    ASSERT_EQ(saveProjectTo(*state, live->ui, file), 1);
    // Ok to replacing the work, then the saved project is chosen and reopened.
    answering({press(QMessageBox::Ok), choose(file)}, [&] { key(Qt::Key_O, Qt::ControlModifier); });
    EXPECT_TRUE(zooms()) << "after opening";
    CLIP_SELECT(*state, live->ui, 0, 1, 1);
    EXPECT_TRUE(zooms()) << "after a selection from the photo menu";
}

TEST_F(DailyUse, UndoOfTheFirstTemplateShowsTheEmptyWorkTabs) {
    importByDrop(album(QStringLiteral("trip"), 2));
    // One template T with a single specification is added to the library.
    test::addLibraryTemplate(*state, QStringLiteral("T"), {{'A', 3, 1920, 1080, 3}});
    // Taking template 0 into the work creates the work tab "T  ".
    take(0);
    ASSERT_EQ(window().workTabs()->tabText(0), QStringLiteral("T  "));
    // Undoing the first template leaves the work empty. The tabs must fall back to their
    // placeholders instead of keeping "T  ".
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(state->WorkTemplates.empty());
    ASSERT_EQ(window().workTabs()->count(), 1);
    EXPECT_EQ(window().workTabs()->tabText(0), emptyWorkTab());
    ASSERT_EQ(window().specTabs()->count(), 1);
    EXPECT_EQ(window().specTabs()->tabText(0), emptySpecTab());
    // Redo brings the template and its tab back.
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window().workTabs()->tabText(0), QStringLiteral("T  "));
}

// Scrolled down, then made so large that the bar hides: the rows above used to stay out of reach.
TEST_F(DailyUse, AResizeThatHidesTheBarShowsTheFirstRow) {
    importByDrop(album(QStringLiteral("trip"), 1));
    test::addLibraryTemplate(*state, QStringLiteral("T"), {{'A', 3, 1920, 1080, 8}});
    take(0);
    // 3 columns of 3 rows; at 620 pixels two rows are whole, at 630 all three, with the same grid.
    window().resize(900, 700);
    // chrome is the window height outside the canvas, so a canvas height can be set as chrome plus
    // that height.
    const int chrome = window().height() - state->CanvasHeight;
    window().resize(900, chrome + 620);
    ASSERT_EQ(state->CanvasHeight, 620);
    ASSERT_EQ(state->CellColumns, 3);
    QScrollBar* bar = window().canvasScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // A Down key on the bar scrolls one row, so the first row moves out of view.
    QTest::keyClick(bar, Qt::Key_Down);
    ASSERT_EQ(state->FirstRow, 1);
    // At 630 all three rows fit, so the bar hides. FirstRow must go back to 0, since no bar is
    // left to scroll up with.
    window().resize(900, chrome + 630);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(state->CellColumns, 3);
    EXPECT_EQ(state->FirstRow, 0);
}

// A later start comes to the first window; one given a project file hands it over, and the first window
// opens it as 打开项目 would.
TEST_F(DailyUse, ASecondStartBringsTheFirstWindowUpWithItsProject) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    const QString saved = dir.file(QStringLiteral("saved.zpj"));
    ASSERT_EQ(saveProjectTo(*state, live->ui, saved), 1);
    // Position 0 is emptied, so its photo coming back proves the handed project was opened.
    const int photo = state->Slots[0].photo;
    state->Slots[0].photo = -1;
    // The folder the second start computes, from the environment it inherits.
    const auto put = [](const char* name, const QByteArray& value) {
        const QByteArray before = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
        return before;
    };
    // Both variables are set while the instance folder is computed here and the environment is
    // captured. The child inherits that environment and so computes the same folder inside the
    // temporary folder. Both are restored right after.
    const QByteArray user = put("USER", "zanfold-test");
    const QByteArray runtime = put("XDG_RUNTIME_DIR", dir.path().toUtf8());
    const QProcessEnvironment env0 = QProcessEnvironment::systemEnvironment();
    SingleInstance first(instanceFolder());
    put("USER", user);
    put("XDG_RUNTIME_DIR", runtime);
    QProcessEnvironment env = env0;
    // The first instance must claim the folder before the second starts, or the second would claim
    // it itself.
    ASSERT_TRUE(first.claim());
    QString handed;
    // Stands in for the program's own wake-up handling: it records the handed file, raises the
    // window and opens the file as 打开项目 does.
    first.onWake = [&](const QString& file) {
        handed = file;
        window().bringToFront();
        openGivenFile(*state, live->ui, file);
    };
    // Minimized first, so that being brought to the front can be seen.
    window().showMinimized();
    ASSERT_TRUE(window().isMinimized());
    // Offscreen platform and a config folder inside the temporary folder for the child.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    QProcess second;
    second.setProcessEnvironment(env);
    // The child is given a relative file name, resolved from this working folder.
    second.setWorkingDirectory(dir.path());
    second.start(QStringLiteral(ZANFOLD_APP), {QStringLiteral("saved.zpj")});
    ASSERT_TRUE(second.waitForFinished(20000));
    // The second start ends with code 0 after handing the file over.
    EXPECT_EQ(second.exitCode(), 0);
    // The work there is replaced only after the question 打开项目 asks.
    answering({press(QMessageBox::Ok)},
              [&] { QTRY_COMPARE_WITH_TIMEOUT(state->Slots[0].photo, photo, 5000); });
    EXPECT_FALSE(window().isMinimized());
    EXPECT_TRUE(window().isVisible());
    // QFileInfo compares the paths the handed and the saved names lead to, not their spelling.
    EXPECT_EQ(QFileInfo(handed), QFileInfo(saved));
}

// Every key of the accelerator table, pressed on the window, does its command.
TEST_F(DailyUse, EveryAcceleratorDoesItsCommand) {
    ASSERT_NO_FATAL_FAILURE(allocatedWork());
    state->settings.FinishAsk = 0;
    // Presses one key and answers the dialogs it is expected to open, in order.
    auto keys = [&](Qt::Key k, Qt::KeyboardModifiers m, std::vector<Step> dialogs = {}) {
        answering(std::move(dialogs), [&] { key(k, m); });
    };
    const Qt::KeyboardModifiers none, ctrl(Qt::ControlModifier);

    // F7 allocates every position, so the keys below have photos to work on.
    keys(Qt::Key_F7, none);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(1));
    keys(Qt::Key_Delete, none);
    EXPECT_EQ(state->Slots[1].photo, -1);
    keys(Qt::Key_D, none); // the empty position gets a copy
    EXPECT_EQ(state->Slots[1].photo, state->Slots[0].photo);
    keys(Qt::Key_Delete, none);
    // Ctrl+D fills the emptied position with a copy too.
    keys(Qt::Key_D, ctrl);
    EXPECT_EQ(state->Slots[1].photo, state->Slots[0].photo);
    auto filled = [&] {
        return std::all_of(state->Slots.begin(), state->Slots.end(),
                           [](const SlotRecord& s) { return s.photo >= 0; });
    };
    keys(Qt::Key_Delete, none);
    keys(Qt::Key_A, none); // the least used photos into the shown specification
    EXPECT_TRUE(filled());
    // All allocations are cleared directly, so that Ctrl+A is seen filling every position on its
    // own.
    ALLOT_CLEAR_ALL(*state, live->ui, false);
    keys(Qt::Key_A, ctrl); // the current template
    EXPECT_TRUE(filled());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, frameCentre(2));
    // F makes the photo of the chosen position 2 current.
    keys(Qt::Key_F, none);
    EXPECT_EQ(state->CurrentPhoto, state->Slots[2].photo);
    // Index of the first photo from `from` onward that no position uses, or -1 when there is none.
    auto unused = [&](int from) {
        for (int i = from; i < static_cast<int>(state->Photos.size()); ++i)
            if (state->Photos[i].useCount == 0) return i;
        return -1;
    };
    keys(Qt::Key_Delete, none);
    // With position 2 emptied there is at least one unused photo, and Ctrl+F must find the first.
    keys(Qt::Key_F, ctrl);
    EXPECT_EQ(state->CurrentPhoto, unused(0));
    const int next = unused(state->CurrentPhoto + 1);
    // F3 moves to the next unused photo. When none is left, a message is expected and answered
    // with Ok.
    keys(Qt::Key_F3, none, next < 0 ? std::vector<Step>{press(QMessageBox::Ok)} : std::vector<Step>{});
    if (next >= 0) {
        EXPECT_EQ(state->CurrentPhoto, next);
    }
    keys(Qt::Key_D, none);
    // The desktop here opens nothing: the user is told, with the path.
    keys(Qt::Key_V, none, {press(QMessageBox::Ok)});
    EXPECT_TRUE(texts.back().contains(QDir::toNativeSeparators(dir.file(QStringLiteral("trip/")))));
    keys(Qt::Key_O, none, {press(QMessageBox::Ok)});
    // O opens nothing here either, so its message ends with the album path.
    EXPECT_TRUE(texts.back().endsWith(QDir::toNativeSeparators(dir.file(QStringLiteral("trip")))));
    keys(Qt::Key_F1, none, {press(QMessageBox::Ok)});
    EXPECT_EQ(texts.back(), keyHelpText());
    keys(Qt::Key_F8, none, {press(QMessageBox::Ok)});
    // F8 crops every position into the template's folder; five files are expected.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("trip/trip/T"))).entryList(QDir::Files).size(), 5);
    // The output folder is set so that F9 has an existing folder to open, and the message is about
    // the missing program.
    state->settings.OutFolder = dir.file(QStringLiteral("trip/trip"));
    keys(Qt::Key_F9, none, {press(QMessageBox::Ok)});
    EXPECT_TRUE(texts.back().contains(QStringLiteral("没有可以打开它的程序")));
    const QString file = dir.file(QStringLiteral("keys.zpj"));
    // With no project path yet, Ctrl+S asks for the file name.
    keys(Qt::Key_S, ctrl, {choose(file)});
    EXPECT_TRUE(QFile::exists(file));
    // Ok to replacing the work, then the open dialog is cancelled.
    keys(Qt::Key_O, ctrl, {press(QMessageBox::Ok), choose(QString())});
    keys(Qt::Key_F5, none, {choose(QString())});
    // The cancelled F5 left the album as it was.
    EXPECT_EQ(state->AlbumPath, dir.file(QStringLiteral("trip")));
}

// The menus list their entries in this order, separators where they are; what we added is in its place.
TEST_F(DailyUse, EveryMenuHoldsItsEntriesInOrder) {
    // Finds the command's toolbar button through its first action and returns the button's
    // drop-down menu. Returns null if that widget is not a tool button.
    const auto menuOf = [&](int buttonId) {
        auto* button = qobject_cast<QToolButton*>(
            window().toolbar()->widgetForAction(window().actionsFor(buttonId).front()));
        return button ? button->menu() : nullptr;
    };
    // The popup menus, found by an entry of theirs.
    const auto menuWith = [&](const QString& text) -> QMenu* {
        for (QMenu* menu : window().findChildren<QMenu*>())
            if (entries(menu).contains(text) && menu->parent() == &window()) return menu;
        return nullptr;
    };
    const std::pair<QMenu*, QStringList> menus[] = {
        {menuOf(command::Settings), utf8List({"模板管理\tF4", "打开裁图文件夹\tF9", "-", "快捷键\tF1"})},
        {menuOf(command::ImportAlbum), utf8List({"打开项目\tCtrl+O", "最近的项目 >", "保存项目\tCtrl+S",
                                                 "另存为\tCtrl+Shift+S", "-", "打开照片文件夹\tO"})},
        {menuOf(command::ChooseTemplates), utf8List({"删除当前裁图模板", "删除所有裁图模板"})},
        {menuOf(command::AllocatePhotos),
         utf8List({"分配剩余照片", "复制分配照片\tCtrl+D", "清除所有模板的分配", "-", "分配当前模板\tCtrl+A",
                   "分配剩余照片给当前模板", "清除当前模板的分配"})},
        {menuOf(command::StartCropping), utf8List({"单张裁图"})},
        {menuWith(QStringLiteral("查看照片\tV")),
         utf8List({"查看照片\tV", "-", "向左旋转", "向右旋转", "旋转180度", "-", "查找未使用照片\tCtrl+F",
                   "查找下一个\tF3", "-", "更新照片", "校准相机时间…", "删除照片", "使用照片",
                   "已经使用 >"})},
        {menuWith(QStringLiteral("查找照片\tF")),
         utf8List({"撤销\tCtrl+Z", "重做\tCtrl+Y", "-", "照片定位 >", "查找照片\tF", "删除照片\tDelete", "-",
                   "分配当前规格\tA", "复制分配当前规格\tD", "-", "放大调整\tEnter", "单张裁图"})},
    };
    for (const auto& [menu, expected] : menus) {
        // A missing menu is reported by the first entry it should have held.
        ASSERT_TRUE(menu) << expected.front().toStdString();
        EXPECT_EQ(entries(menu), expected);
    }
    QMenu* position = nullptr;
    // The canvas menu holds one submenu (照片定位). The last action with a menu is kept, and its
    // entries are checked below.
    for (QAction* a : menuWith(QStringLiteral("查找照片\tF"))->actions())
        if (a->menu()) position = a->menu();
    ASSERT_TRUE(position);
    EXPECT_EQ(entries(position),
              utf8List({"上左\t7", "上中\t8", "上右\t9", "-", "中左\t4", "居中\t5", "中右\t6", "-", "下左\t1",
                        "下中\t2", "下右\t3", "-", "默认\t0", "-", "对准人脸"}));
}

} // namespace
} // namespace zanfold
