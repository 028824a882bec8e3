/*
 * Drives the template window through clicks, keys and a real library file in the test folder: F4
 * opens it to manage the library, F6 to choose a template for the work. Helpers find template rows
 * under the single root item, click tree entries, and pick the one entry of a button's drop-down.
 * Others wait for the window to be the active modal again after the custom editor closes, write
 * placeholder images for an import, and answer file dialogs and message boxes. Each case builds
 * the library through addLibrary or importTemplate and works the window inside openWith. It then
 * checks AppState and namesInFile, which rereads the file into a fresh state.
 */
#include "shell/template_dialog.h"

#include "core/commands.h"
#include "crop/work_templates.h"
#include "shell/custom_dialog.h"
#include "shell/gui_support.h"
#include "support/jpeg_maker.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/work_fixture.h"
#include "templates/library_file.h"
#include "templates/template_import.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zanfold {
namespace {

QTreeWidgetItem* templateItem(TemplateDialog* d, int row) {
    // Templates are children of the one top-level root; child returns null for a row past the end,
    // which whenBack's check in the editor test relies on.
    return d->tree()->topLevelItem(0)->child(row);
}

void clickItem(QTreeWidget* tree, QTreeWidgetItem* item, bool twice = false) {
    // Scrolled into view first, so visualItemRect gives a point inside the viewport and the click
    // lands on the entry.
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    // The double click follows a single click at the same point, the sequence a user's double
    // click produces.
    if (twice) QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// Opens the drop-down of a tool button with a click on its arrow and picks the menu's only entry.
void pickFromArrow(QToolButton* button) {
    // Armed before the click, because the click opens the menu and the callback has to fire while
    // that menu is up; it picks the first action and confirms it with Return.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        menu->setActiveAction(menu->actions().front());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Clicks 4 px inside the right edge, on the arrow part of the button rather than its main
    // part.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
}

// Runs `act` once `window` is the modal window on screen again (the template window after the custom
// editor closed), from the event loop it runs then.
void whenBack(QWidget* window, std::function<void()> act) {
    // Parented to the window, so the timer is destroyed with it if act never runs.
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [timer, window, act = std::move(act)] {
        // Both checks are needed: while the custom editor is open the window is hidden and the
        // editor is the active modal.
        if (QApplication::activeModalWidget() != window || !window->isVisible()) return;
        timer->stop();
        // Stopped and deleted on the first tick that passes, so act runs exactly once.
        timer->deleteLater();
        act();
    });
    // Polls every 5 ms from whatever event loop is running at the time.
    timer->start(5);
}

// The placeholders of a template project folder, one size each.
void writeTemplate(test::TempDir& dir, const QString& name,
                   const std::vector<std::pair<const char*, QSize>>& files) {
    // Each template is a folder holding name.aep beside a 照片 folder of placeholder JPEGs; writing
    // again under the same name adds files and leaves earlier ones.
    dir.write(name + QStringLiteral("/") + name + QStringLiteral(".aep"), "aep");
    for (const auto& [file, size] : files)
        dir.write(name + QStringLiteral("/照片/") + QString::fromLatin1(file),
                  test::makeJpeg(test::solidImage(size.width(), size.height(), qRgb(90, 90, 90))));
}

// Types the file's path into the file dialog and accepts it.
void chooseFile(QWidget* modal, const QString& path) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_TRUE(dialog) << modal->metaObject()->className();
    // The path goes into the dialog's file name box and Return accepts it.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

void answer(QWidget* modal, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_TRUE(box) << modal->metaObject()->className();
    // Clicks the named button; the assert above reports the class of any other modal.
    box->button(which)->click();
}

// The real window over a real library file.
class TemplateWindowGui : public test::LiveWindowTest {
protected:
    void SetUp() override {
        LiveWindowTest::SetUp();
        // The library file starts out absent in the test folder; the refusal test relies on it
        // never being written.
        state->TemplateFile = dir.file(QStringLiteral("zfTemplate.xml"));
    }
    void addLibrary(const QString& name, const std::vector<SpecRecord>& specs) {
        test::addLibraryTemplate(*state, name, specs);
        // Saved at once, so the window and namesInFile see the same library.
        ASSERT_TRUE(TEMPLATE_SAVE(*state, live->ui));
    }
    QStringList namesInFile() const {
        // A fresh AppState reads only the file, so in-memory changes cannot pass as saved ones.
        AppState fresh;
        fresh.TemplateFile = state->TemplateFile;
        TEMPLATE_LOAD(fresh, live->ui);
        return fresh.TemplateNames;
    }
    // Presses a key on the main window and lets `inside` work the template window it opens.
    void openWith(Qt::Key key, const std::function<void(TemplateDialog*)>& inside,
                  const std::function<void(QWidget*)>& others = {}) {
        EXPECT_TRUE(test::pressForDialog<TemplateDialog>(*live, key, inside, others));
    }
    // Opens the custom template editor from the arrow of 增加 (F4) and hands it to `inside`, with the
    // template window it came from.
    void inEditor(const std::function<void(TemplateDialog*, CustomDialog*)>& inside) {
        // Taken from the first lambda, because the second one receives only the editor and inside
        // needs both.
        TemplateDialog* window = nullptr;
        openWith(
            Qt::Key_F4,
            [&](TemplateDialog* d) {
                window = d;
                // The click on the arrow of 3026 opens its menu, and the entry picked there opens
                // the custom editor as a modal, which reaches the second lambda.
                pickFromArrow(d->button(3026));
            },
            [&](QWidget* modal) {
                auto* editor = qobject_cast<CustomDialog*>(modal);
                ASSERT_TRUE(editor) << modal->metaObject()->className();
                inside(window, editor);
            });
    }
};

TEST_F(TemplateWindowGui, F4ManagesSelectsAndDeletesThroughClicks) {
    // The wedding specifications hold 12 and 3 photos, so its row reads "wedding (15)".
    addLibrary(QStringLiteral("wedding"), {{'A', 3, 1920, 1080, 12}, {'B', 3, 1080, 1920, 3}});
    addLibrary(QStringLiteral("party"), {{'A', 3, 1200, 800, 4}});
    std::vector<QString> questions;
    openWith(
        Qt::Key_F4,
        [&](TemplateDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("模板"));
            EXPECT_EQ(d->size(), QSize(450, 500));
            EXPECT_EQ(d->minimumSize(), QSize(360, 300));
            EXPECT_FALSE(d->model().selectMode);
            EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("模板数量： 2"));
            // With nothing selected, 3027 and 3028 are both disabled.
            EXPECT_FALSE(d->button(3027)->isEnabled());
            EXPECT_FALSE(d->button(3028)->isEnabled());
            QTreeWidgetItem* root = d->tree()->topLevelItem(0);
            EXPECT_TRUE(root->isExpanded());
            EXPECT_EQ(templateItem(d, 0)->text(0), QStringLiteral("wedding (15)"));

            // 展开 opens every template; a specification entry then selects its template.
            QTest::mouseClick(d->button(3029), Qt::LeftButton);
            EXPECT_TRUE(d->button(3029)->isChecked());
            EXPECT_TRUE(templateItem(d, 0)->isExpanded());
            EXPECT_TRUE(templateItem(d, 1)->isExpanded());
            // Clicking the second specification of wedding selects the template wedding and
            // enables 3027.
            clickItem(d->tree(), templateItem(d, 0)->child(1));
            EXPECT_EQ(d->tree()->currentItem(), templateItem(d, 0)->child(1)); // stays where the user is
            EXPECT_EQ(state->SelectedTemplateName, QStringLiteral("wedding"));
            EXPECT_TRUE(d->button(3027)->isEnabled());
            EXPECT_FALSE(d->button(3028)->isEnabled()); // never in management mode

            // The root selects nothing.
            clickItem(d->tree(), root);
            // Selecting the root turns 3027 off again.
            EXPECT_FALSE(d->button(3027)->isEnabled());

            clickItem(d->tree(), templateItem(d, 0));
            QTest::mouseClick(d->button(3027), Qt::LeftButton); // asks; Cancel keeps it
            EXPECT_EQ(root->childCount(), 2);
            QTest::mouseClick(d->button(3027), Qt::LeftButton);
            // The second press, answered OK, removes wedding, and party moves up to row 0.
            EXPECT_EQ(root->childCount(), 1);
            EXPECT_EQ(templateItem(d, 0)->text(0), QStringLiteral("party (4)"));
            EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("模板数量： 1"));
            EXPECT_FALSE(d->button(3027)->isEnabled());
            QTest::mouseClick(d->button(3030), Qt::LeftButton);
        },
        [&, n = 0](QWidget* modal) mutable {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            questions.push_back(box->text());
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
            answer(modal, n++ == 0 ? QMessageBox::Cancel : QMessageBox::Ok);
        });
    // Both presses asked the same question about wedding.
    EXPECT_EQ(questions, (std::vector<QString>(2, QStringLiteral("确信要删除模板“wedding”吗？"))));
    EXPECT_EQ(state->TemplateNames, QStringList{QStringLiteral("party")});
    EXPECT_EQ(namesInFile(), QStringList{QStringLiteral("party")});
    EXPECT_EQ(state->TemplateExpand, 1); // kept for the next opening
    // Nothing was chosen for the work in manage mode.
    EXPECT_TRUE(state->WorkTemplates.empty());
}

TEST_F(TemplateWindowGui, F6ChoosesATemplateForTheWork) {
    addLibrary(QStringLiteral("wedding"), {{'A', 3, 1920, 1080, 12}, {'B', 3, 1080, 1920, 3}});
    addLibrary(QStringLiteral("party"), {{'A', 3, 1200, 800, 4}});
    // Two photos in the album, one landscape and one portrait.
    test::setAlbum(*state, {{1600, 1200}, {1200, 1600}});
    openWith(Qt::Key_F6, [&](TemplateDialog* d) {
        EXPECT_TRUE(d->model().selectMode);
        EXPECT_FALSE(d->button(3028)->isEnabled());
        // Row 1 is party; selecting it enables 3028, which is never enabled with nothing selected.
        clickItem(d->tree(), templateItem(d, 1));
        EXPECT_TRUE(d->button(3028)->isEnabled());
        QTest::mouseClick(d->button(3028), Qt::LeftButton);
    });
    ASSERT_EQ(state->WorkTemplates.size(), 1u);
    // template_ indexes TemplateNames; value gives an empty string for a bad index, so a wrong
    // index fails the comparison instead of crashing.
    EXPECT_EQ(state->TemplateNames.value(state->WorkTemplates[0].template_), QStringLiteral("party"));
    // The work tab's text is the template name followed by two spaces.
    EXPECT_EQ(live->window.workTabs()->tabText(0), QStringLiteral("party  "));
    // Choosing leaves the select-mode flag back at 0.
    EXPECT_EQ(state->TemplateSelectMode, 0);

    // A double click chooses too; closing by 退出 adds nothing.
    openWith(Qt::Key_F6, [&](TemplateDialog* d) { clickItem(d->tree(), templateItem(d, 0), true); });
    ASSERT_EQ(state->WorkTemplates.size(), 2u);
    EXPECT_EQ(state->TemplateNames.value(state->WorkTemplates[1].template_), QStringLiteral("wedding"));
    openWith(Qt::Key_F6, [&](TemplateDialog* d) {
        clickItem(d->tree(), templateItem(d, 0));
        QTest::mouseClick(d->button(3030), Qt::LeftButton);
    });
    // 3030 closes without choosing, even with a template selected.
    EXPECT_EQ(state->WorkTemplates.size(), 2u);
}

TEST_F(TemplateWindowGui, ImportFromTheAddButtonShowsTheNewEntry) {
    addLibrary(QStringLiteral("wedding"), {{'A', 3, 1920, 1080, 12}});
    const QString aep = dir.write(QStringLiteral("party/party.aep"), "aep");
    // Three placeholders of one size under prefixes A and B make two specifications and three
    // photos, which the row and the notice below report.
    const QByteArray jpeg = test::makeJpeg(test::solidImage(1200, 800, qRgb(90, 90, 90)));
    for (const char* name : {"A001.jpg", "A002.jpg", "B001.jpg"})
        dir.write(QStringLiteral("party/照片/") + QString::fromLatin1(name), jpeg);
    TemplateDialog* window = nullptr;
    openWith(
        Qt::Key_F4,
        [&](TemplateDialog* d) {
            window = d;
            // A click at (10, 10) hits the main part of 3026 and opens the file dialog straight
            // away, unlike a click on its arrow.
            QTest::mouseClick(d->button(3026), Qt::LeftButton, {}, QPoint(10, 10));
            ASSERT_EQ(d->tree()->topLevelItem(0)->childCount(), 2);
            EXPECT_EQ(templateItem(d, 1)->text(0), QStringLiteral("party (3)"));
            EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("模板数量： 2"));
            EXPECT_EQ(d->noticeLabel()->text(), QStringLiteral("已导入模板 party：2 种规格，3 张照片"));
            QTest::mouseClick(d->button(3030), Qt::LeftButton);
        },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog) << modal->metaObject()->className();
            EXPECT_EQ(dialog->parentWidget(), window); // owned by the template window, in front of it
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择AE工程文件"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(aep);
            QTest::keyClick(name, Qt::Key_Return);
        });
    // The imported template is appended after the library's existing one.
    EXPECT_EQ(namesInFile(), (QStringList{QStringLiteral("wedding"), QStringLiteral("party")}));
}

// A template imported again with other placeholders: 取消 (the default) keeps the entry, 确定 replaces it in
// its place; while the work uses it, it is refused without a question.
TEST_F(TemplateWindowGui, ImportingATemplateAgainReplacesItsEntryAfterAsking) {
    // The first import has two A placeholders, giving "party (2)".
    writeTemplate(dir, QStringLiteral("party"), {{"A001.jpg", {1200, 800}}, {"A002.jpg", {1200, 800}}});
    const QString aep = dir.file(QStringLiteral("party/party.aep"));
    // Imported directly, without the dialog; a negative result would mean the import failed.
    ASSERT_GE(importTemplate(*state, live->ui, aep), 0);
    // Added after party, so party stays in row 0 and wedding in row 1.
    addLibrary(QStringLiteral("wedding"), {{'A', 3, 1920, 1080, 12}});
    // The earlier files remain, so the folder now holds A001, A002, A003 and B001: two
    // specifications and four photos, as the replaced row and notice show.
    writeTemplate(dir, QStringLiteral("party"), {{"A003.jpg", {1200, 800}}, {"B001.jpg", {800, 1200}}});
    std::vector<QString> texts;
    int question = 0;
    // File dialogs always get the party .aep; every message box text is recorded; boxes without
    // the question icon are answered OK; questions get Cancel first and OK after.
    const auto others = [&](QWidget* modal) {
        if (qobject_cast<QFileDialog*>(modal)) return chooseFile(modal, aep);
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        texts.push_back(box->text());
        // Notices are answered OK without checking or counting them as questions.
        if (box->icon() != QMessageBox::Question) return answer(modal, QMessageBox::Ok);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
        answer(modal, question++ == 0 ? QMessageBox::Cancel : QMessageBox::Ok);
    };
    openWith(
        Qt::Key_F4,
        [&](TemplateDialog* d) {
            QTest::mouseClick(d->button(3026), Qt::LeftButton, {}, QPoint(10, 10)); // 取消
            EXPECT_EQ(templateItem(d, 0)->text(0), QStringLiteral("party (2)"));
            QTest::mouseClick(d->button(3026), Qt::LeftButton, {}, QPoint(10, 10)); // 确定
            ASSERT_EQ(d->tree()->topLevelItem(0)->childCount(), 2);
            // Replacement keeps party in row 0 with its new count instead of moving it to the end.
            EXPECT_EQ(templateItem(d, 0)->text(0), QStringLiteral("party (4)"));
            EXPECT_EQ(templateItem(d, 1)->text(0), QStringLiteral("wedding (12)"));
            EXPECT_EQ(d->noticeLabel()->text(), QStringLiteral("已替换模板 party：2 种规格，4 张照片"));
            QTest::mouseClick(d->button(3030), Qt::LeftButton);
        },
        others);
    // Two imports, two identical questions, and no other message box.
    EXPECT_EQ(texts, (std::vector<QString>(2, QStringLiteral("模板库中已有同名模板，是否替换？"))));
    EXPECT_EQ(namesInFile(), (QStringList{QStringLiteral("party"), QStringLiteral("wedding")}));
    // The replaced entry holds the four photos of the second import.
    EXPECT_EQ(state->Templates[0].count, 4);

    state->CurrentTemplate = 0;
    // Making party current and adding it to the work puts it in use before the next import.
    CLIP_ADDTEMPLATE(*state, live->ui);
    texts.clear();
    openWith(
        Qt::Key_F4,
        [&](TemplateDialog* d) {
            QTest::mouseClick(d->button(3026), Qt::LeftButton, {}, QPoint(10, 10));
            EXPECT_EQ(templateItem(d, 0)->text(0), QStringLiteral("party (4)"));
            QTest::mouseClick(d->button(3030), Qt::LeftButton);
        },
        others);
    // Refused outright: the only text is the refusal naming party, and no replace question was
    // asked.
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("不能替换正在使用的模板！\n\n'party'")});
}

TEST_F(TemplateWindowGui, EmptyLibraryInSelectModeAddsNothing) {
    // One photo, so F6 has an album to choose for, with an empty library.
    test::setAlbum(*state, {{1600, 1200}});
    openWith(Qt::Key_F6, [&](TemplateDialog* d) {
        EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("模板数量： 0"));
        // Only the root exists, and selecting it cannot enable 3028.
        clickItem(d->tree(), d->tree()->topLevelItem(0));
        EXPECT_FALSE(d->button(3028)->isEnabled());
        // Escape closes the window without choosing anything.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_TRUE(state->WorkTemplates.empty());
    // No template became current.
    EXPECT_EQ(state->CurrentTemplate, -1);
}

TEST_F(TemplateWindowGui, CustomEditorBuildsATemplateFromTypedInput) {
    addLibrary(QStringLiteral("wedding"), {{'A', 3, 1920, 1080, 12}});
    bool editorSeen = false;
    bool back = false;
    inEditor([&](TemplateDialog* window, CustomDialog* editor) {
        editorSeen = true;
        EXPECT_TRUE(window->isHidden()); // the template window steps aside meanwhile
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("自定义模板"));
        // The field 3127 starts as "3".
        EXPECT_EQ(editor->field(3127)->text(), QStringLiteral("3"));
        // 3132 needs at least one entry in the list and 3133 a selected row; both start disabled.
        EXPECT_FALSE(editor->button(3132)->isEnabled());
        EXPECT_FALSE(editor->button(3133)->isEnabled());
        QLineEdit* width = editor->field(3125);
        QLineEdit* height = editor->field(3126);
        QLineEdit* count = editor->field(3128);
        // Entered portrait first: the list keeps prefix order.
        QTest::keyClicks(width, QStringLiteral("1o8x0"));
        EXPECT_EQ(width->text(), QStringLiteral("180")); // letters never reach a digits box
        width->clear();
        QTest::keyClicks(width, QStringLiteral("1080"));
        QTest::keyClicks(height, QStringLiteral("1920"));
        // The prefix box follows the width and height typed: S for 1080 × 1920 here, H for 1920 ×
        // 1080 below.
        EXPECT_EQ(editor->prefixBox()->currentText(), QStringLiteral("S"));
        QTest::keyClicks(count, QStringLiteral("-2"));
        // The minus sign never reaches the count box, which keeps only "2".
        EXPECT_EQ(count->text(), QStringLiteral("2"));
        // 3131 adds the entry and empties the fields, leaving no prefix chosen.
        QTest::mouseClick(editor->button(3131), Qt::LeftButton);
        EXPECT_TRUE(width->text().isEmpty());
        EXPECT_EQ(editor->prefixBox()->currentIndex(), -1);
        EXPECT_TRUE(editor->button(3132)->isEnabled());

        QTest::keyClicks(width, QStringLiteral("1920"));
        QTest::keyClicks(height, QStringLiteral("1080"));
        EXPECT_EQ(editor->prefixBox()->currentText(), QStringLiteral("H"));
        QTest::keyClicks(count, QStringLiteral("5"));
        QTest::mouseClick(editor->button(3131), Qt::LeftButton);
        ASSERT_EQ(editor->specList()->count(), 2);
        // Added second but listed first, since H sorts ahead of S.
        EXPECT_EQ(editor->specList()->item(0)->text(), QStringLiteral("H： 1920 × 1080 (5)"));

        // Selecting a row shows it in the fields.
        QListWidget* list = editor->specList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        // A selected row fills the fields back in, the width with a leading space.
        EXPECT_EQ(width->text(), QStringLiteral(" 1080"));
        EXPECT_EQ(editor->prefixBox()->currentText(), QStringLiteral("S"));
        EXPECT_TRUE(editor->button(3133)->isEnabled());

        // The template's name goes into 3124 before saving.
        QTest::keyClicks(editor->field(3124), QStringLiteral("Handmade"));
        // Back once the editor closed, with the new template in the tree.
        whenBack(window, [&, window] {
            back = true;
            QTreeWidgetItem* added = templateItem(window, 1);
            ASSERT_TRUE(added);
            // The count adds the entries: 5 H photos plus 2 S photos give 7.
            EXPECT_EQ(added->text(0), QStringLiteral("Handmade (7)"));
            ASSERT_EQ(added->childCount(), 2);
            EXPECT_EQ(added->child(0)->text(0), QStringLiteral("H： 1920 × 1080 (5)"));
            EXPECT_EQ(added->child(1)->text(0), QStringLiteral("S： 1080 × 1920 (2)"));
            EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("模板数量： 2"));
            QTest::mouseClick(window->button(3030), Qt::LeftButton);
        });
        // 3134 saves the new template and closes the editor.
        QTest::mouseClick(editor->button(3134), Qt::LeftButton);
    });
    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(back);
    EXPECT_EQ(namesInFile(), (QStringList{QStringLiteral("wedding"), QStringLiteral("Handmade")}));
    const TemplateRecord& made = state->Templates.back();
    EXPECT_EQ(made.count, 7);
    EXPECT_EQ(made.spec[0].prefix, 'H');
    // A template made in the editor has no .aep project path.
    EXPECT_TRUE(made.path.isEmpty());
}

TEST_F(TemplateWindowGui, ClearingFromTheDropDownLeavesTheShortRoot) {
    addLibrary(QStringLiteral("wedding"), {{'A', 3, 1920, 1080, 12}});
    openWith(
        Qt::Key_F4,
        [&](TemplateDialog* d) {
            // The selection is needed before the arrow of 3027 can open its menu.
            clickItem(d->tree(), templateItem(d, 0)); // 删除 and its arrow are enabled by a selection
            // The only entry of 3027's menu clears the library after a question answered OK.
            pickFromArrow(d->button(3027));
            QTreeWidgetItem* root = d->tree()->topLevelItem(0);
            // An empty library leaves the root as its label framed by 30 dashes on each side.
            EXPECT_EQ(root->text(0), QString(30, QLatin1Char('-')) + QStringLiteral(" 模板列表 ") +
                                         QString(30, QLatin1Char('-')));
            EXPECT_EQ(root->childCount(), 0);
            EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("模板数量： 0"));
            EXPECT_FALSE(d->button(3027)->isEnabled());
            QTest::mouseClick(d->button(3030), Qt::LeftButton);
        },
        [](QWidget* modal) { answer(modal, QMessageBox::Ok); });
    EXPECT_TRUE(state->Templates.empty());
    EXPECT_FALSE(QFile::exists(state->TemplateFile));
    // The library file is removed, and only a .bak copy remains.
    EXPECT_TRUE(QFile::exists(state->TemplateFile + QStringLiteral(".bak")));
}

// However the editor closes, the template window comes back as it was (select mode, the selection) and
// its choice still works; afterwards the main window takes clicks again.
TEST_F(TemplateWindowGui, TheWindowComesBackAfterTheEditorAndTheMainWindowTakesClicks) {
    addLibrary(QStringLiteral("wedding"), {{'A', 3, 1920, 1080, 12}});
    addLibrary(QStringLiteral("party"), {{'A', 3, 1200, 800, 4}});
    test::setAlbum(*state, {{1600, 1200}, {1200, 1600}});
    // Fills the strip with the album's photos, so the click at the end of each pass has a photo to
    // hit.
    live->window.refreshStrip();
    enum class Close { Ok, Cancel, Escape };
    for (const Close close : {Close::Ok, Close::Cancel, Close::Escape}) {
        // Counted again on each pass, since the OK pass adds a template; the name Square plus that
        // count differs from any earlier one.
        const int library = static_cast<int>(state->Templates.size());
        TemplateDialog* window = nullptr;
        bool back = false;
        QPoint place;
        openWith(
            Qt::Key_F6,
            [&](TemplateDialog* d) {
                window = d;
                d->move(d->pos() + QPoint(13, 7)); // where the user put it
                place = d->pos();
                // Row 1 is party, the template expected to be chosen once the window is back.
                clickItem(d->tree(), templateItem(d, 1));
                // The arrow of 3026 opens the custom editor while party stays selected.
                pickFromArrow(d->button(3026));
            },
            [&](QWidget* modal) {
                auto* editor = qobject_cast<CustomDialog*>(modal);
                ASSERT_TRUE(editor) << modal->metaObject()->className();
                EXPECT_TRUE(window->isHidden());
                // Registered before the editor is closed, so the check runs in the first event
                // loop where the template window is modal again.
                whenBack(window, [&] {
                    back = true;
                    EXPECT_EQ(window->pos(), place);
                    EXPECT_TRUE(window->model().selectMode);
                    EXPECT_EQ(window->tree()->currentItem(), templateItem(window, 1));
                    EXPECT_TRUE(window->button(3028)->isEnabled());
                    QTest::mouseClick(window->button(3028), Qt::LeftButton); // 选择
                });
                if (close == Close::Ok) {
                    // A 1000 × 1000 entry of two photos is added and the template is saved under
                    // its new name.
                    QTest::keyClicks(editor->field(3125), QStringLiteral("1000"));
                    QTest::keyClicks(editor->field(3126), QStringLiteral("1000"));
                    QTest::keyClicks(editor->field(3128), QStringLiteral("2"));
                    QTest::mouseClick(editor->button(3131), Qt::LeftButton);
                    QTest::keyClicks(editor->field(3124), QStringLiteral("Square%1").arg(library));
                    QTest::mouseClick(editor->button(3134), Qt::LeftButton);
                } else if (close == Close::Cancel) {
                    // 3135 leaves without saving, like Escape below.
                    QTest::mouseClick(editor->button(3135), Qt::LeftButton);
                } else {
                    QTest::keyClick(editor, Qt::Key_Escape);
                }
            });
        EXPECT_TRUE(back) << static_cast<int>(close);
        // Only the OK pass adds a template; Cancel and Escape leave the library as it was.
        EXPECT_EQ(state->Templates.size(), static_cast<size_t>(library + (close == Close::Ok ? 1 : 0)));
        ASSERT_FALSE(state->WorkTemplates.empty());
        // Each pass appends party to the work, the selection made before the editor opened.
        EXPECT_EQ(state->TemplateNames.value(state->WorkTemplates.back().template_), QStringLiteral("party"));
        // No modal is left open to take input from the main window.
        EXPECT_FALSE(QApplication::activeModalWidget());
        // The main window answers the mouse again.
        state->CurrentPhoto = -1;
        // With CurrentPhoto cleared, a click at (60, 60) in the strip must select photo 0, showing
        // the main window takes mouse input again.
        QTest::mouseClick(live->window.stripPanel(), Qt::LeftButton, {}, QPoint(60, 60));
        EXPECT_EQ(state->CurrentPhoto, 0);
    }
}

// Typing in the middle of a number edits it there: the box is not written again under the cursor.
TEST_F(TemplateWindowGui, TypingInTheMiddleOfTheWidthBox) {
    inEditor([&](TemplateDialog* window, CustomDialog* editor) {
        QLineEdit* width = editor->field(3125);
        // "1980", Left puts the cursor before the 0, Backspace removes the 8, leaving "190", and
        // typing 2 gives "1920".
        QTest::keyClicks(width, QStringLiteral("1980"));
        QTest::keyClick(width, Qt::Key_Left);
        QTest::keyClick(width, Qt::Key_Backspace);
        QTest::keyClicks(width, QStringLiteral("2"));
        EXPECT_EQ(width->text(), QStringLiteral("1920"));
        QTest::keyClicks(editor->field(3126), QStringLiteral("1080"));
        EXPECT_EQ(editor->prefixBox()->currentText(), QStringLiteral("H")); // the prefix still follows
        // Once Escape closes the editor and the template window is back, 3030 closes it.
        whenBack(window, [window] { QTest::mouseClick(window->button(3030), Qt::LeftButton); });
        QTest::keyClick(editor, Qt::Key_Escape);
    });
}

// Down and Up walk the expanded tree entry by entry; a specification stands for its template.
TEST_F(TemplateWindowGui, TheKeysWalkTheTree) {
    addLibrary(QStringLiteral("wedding"), {{'A', 3, 1920, 1080, 12}, {'B', 3, 1080, 1920, 3}});
    addLibrary(QStringLiteral("party"), {{'A', 3, 1200, 800, 4}});
    openWith(Qt::Key_F4, [&](TemplateDialog* d) {
        // Clicked only when unchecked, since clicking a checked 3029 would collapse the tree
        // instead.
        if (!d->button(3029)->isChecked()) QTest::mouseClick(d->button(3029), Qt::LeftButton);
        clickItem(d->tree(), templateItem(d, 0));
        // The order Down visits in the expanded tree; a specification row selects the template it
        // belongs to.
        const std::pair<QTreeWidgetItem*, const char*> walk[] = {
            {templateItem(d, 0)->child(0), "wedding"},
            {templateItem(d, 0)->child(1), "wedding"},
            {templateItem(d, 1), "party"},
            {templateItem(d, 1)->child(0), "party"},
        };
        for (const auto& [item, name] : walk) {
            QTest::keyClick(d->tree(), Qt::Key_Down);
            EXPECT_EQ(d->tree()->currentItem(), item) << name;
            EXPECT_EQ(state->SelectedTemplateName, QString::fromLatin1(name));
            EXPECT_TRUE(d->button(3027)->isEnabled());
        }
        // Up from party's specification goes back to the party row.
        QTest::keyClick(d->tree(), Qt::Key_Up);
        EXPECT_EQ(d->tree()->currentItem(), templateItem(d, 1));
        QTest::mouseClick(d->button(3030), Qt::LeftButton);
    });
}

// A template whose placeholders the outputs would not reproduce is refused by name through 增加.
TEST_F(TemplateWindowGui, TheAddButtonRefusesMixedSizesAndGapsByName) {
    // The first placeholder sets the size, so the two that differ from it are the ones named.
    writeTemplate(dir, QStringLiteral("mixed"),
                  {{"A001.jpg", {1920, 1080}}, {"A002.jpg", {1080, 1920}}, {"A003.jpg", {1500, 1500}}});
    // A001 and A002 run on, then the numbering jumps to A005, which is the one named.
    writeTemplate(dir, QStringLiteral("gap"),
                  {{"A001.jpg", {800, 600}}, {"A002.jpg", {800, 600}}, {"A005.jpg", {800, 600}}});
    // Each template with the parts its refusal must contain.
    const std::pair<const char*, QStringList> cases[] = {
        {"mixed", {QStringLiteral("A002.jpg：1080 × 1920"), QStringLiteral("A003.jpg：1500 × 1500")}},
        {"gap", {QStringLiteral("A005.jpg")}},
    };
    for (const auto& [name, named] : cases) {
        QString refusal;
        openWith(
            Qt::Key_F4,
            [&](TemplateDialog* d) {
                QTest::mouseClick(d->button(3026), Qt::LeftButton, {}, QPoint(10, 10));
                // A refused import adds no row, and the count stays 0.
                EXPECT_EQ(d->tree()->topLevelItem(0)->childCount(), 0);
                EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("模板数量： 0"));
                QTest::mouseClick(d->button(3030), Qt::LeftButton);
            },
            [&](QWidget* modal) {
                // The refusal message box is recorded and answered OK; the file dialog that comes
                // before it is answered with that case's .aep.
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    refusal = box->text();
                    answer(modal, QMessageBox::Ok);
                    return;
                }
                chooseFile(modal, dir.file(QString::fromLatin1(name) + QLatin1Char('/') +
                                           QString::fromLatin1(name) + QStringLiteral(".aep")));
            });
        for (const QString& part : named)
            EXPECT_TRUE(refusal.contains(part)) << refusal.toStdString();
        EXPECT_TRUE(state->Templates.empty());
    }
    // Every import was refused, so the library file was never written.
    EXPECT_FALSE(QFile::exists(state->TemplateFile));
}

} // namespace
} // namespace zanfold
