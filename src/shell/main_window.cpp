/*
 * Builds and lays out the main window: a toolbar with drop-down menus, the strip and canvas views
 * with their own scroll bars, two tab strips, a draggable splitter bar, the status parts and the
 * progress and thumbnail indicators, all placed at fixed rectangles by applyLayout rather than by
 * Qt layouts. Every toolbar button, menu entry and keyboard accelerator ends in CMDEVENT with a
 * command id, and the actions are kept in actions_ by id so actionsFor can later change their text
 * or enabled state. The window shares its state through AppState: applyLayout writes the pane
 * sizes there, and the scroll bars write FirstRow and StripScrollPos. An event filter on the whole
 * application turns keypad presets, Enter, arrow keys, the wheel over tabs and scroll bars, and
 * splitter drags into commands or layout changes. A 40 ms timer hands background thumbnail results
 * to the views while they arrive.
 */
#include "shell/main_window.h"

#include "album/album_pictures.h"
#include "album/strip.h"
#include "core/busy.h"
#include "core/commands.h"
#include "core/palette.h"
#include "crop/canvas.h"
#include "crop/crop_geometry.h"
#include "crop/slots.h"
#include "crop/work_templates.h"
#include "history/undo_redo.h"
#include "project/unsaved_work.h"
#include "settings/remembered.h"
#include "shell/command_dispatch.h"
#include "shell/icons.h"
#include "shell/input_guard.h"
#include "shell/views.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace zanfold {

// One entry of a drop-down or popup menu; an id of 0 marks a separator, and its other fields are
// then null and never read. For any other entry, shortcut and bitmap must point at a string (empty
// when there is none), because menuOf dereferences shortcut without a null check.
struct MenuItem {
    int id; // 0: separator
    const char* text;
    const char* shortcut;
    const char* bitmap;
};

namespace {

// The drop-down menus of the toolbar buttons.
const MenuItem kSettingsMenu[] = {{command::TemplateManagement, "模板管理", "F4", "16TemplateB"},
                                  {command::OpenOutputFolder, "打开裁图文件夹", "F9", "16openA"},
                                  {0, nullptr, nullptr, nullptr},
                                  {command::ShortcutKeys, "快捷键", "F1", ""}};
// The recent-projects submenu is inserted before the second entry of this list, so 打开项目 must stay
// first for it to land right after that entry.
const MenuItem kAlbumMenu[] = {{command::OpenProject, "打开项目", "Ctrl+O", "16openB"},
                               {command::SaveProject, "保存项目", "Ctrl+S", "16save"},
                               {command::SaveProjectAs, "另存为", "Ctrl+Shift+S", "16save"},
                               {0, nullptr, nullptr, nullptr},
                               {command::OpenPhotoFolder, "打开照片文件夹", "O", "16OpenFolder"}};
const MenuItem kTemplatesMenu[] = {{command::RemoveCurrentTemplate, "删除当前裁图模板", "", "16delTemplate"},
                                   {command::RemoveAllTemplates, "删除所有裁图模板", "", "16deleteA"}};
// CopyAllocation here and CopyCurrentSpec in the canvas menu are separate ids with separate keys
// (Ctrl+D and D in the accelerator table).
const MenuItem kAllotMenu[] = {
    {command::AllocateRemaining, "分配剩余照片", "", "16Photo0"},
    {command::CopyAllocation, "复制分配照片", "Ctrl+D", "16copy"},
    {command::ClearAllAllocation, "清除所有模板的分配", "", "16RemovePhotoUse"},
    {0, nullptr, nullptr, nullptr},
    {command::AllocateCurrentTemplate, "分配当前模板", "Ctrl+A", "16PhotoUse"},
    {command::AllocateRemainingToCurrent, "分配剩余照片给当前模板", "", "16Photo0"},
    {command::ClearCurrentAllocation, "清除当前模板的分配", "", "16deleteB"}};
// Its CropOne entry starts disabled, like the canvas's CanvasCropOne, until a position is
// selected.
const MenuItem kClipMenu[] = {{command::CropOne, "单张裁图", "", "16ClipA"}};

// The photo menu of the strip; the "已经使用" submenu is filled when it opens.
const MenuItem kPhotoMenu[] = {{command::ViewPhoto, "查看照片", "V", "16view"},
                               {0, nullptr, nullptr, nullptr},
                               {command::RotateLeft, "向左旋转", "", "16left"},
                               {command::RotateRight, "向右旋转", "", "16right"},
                               {command::Rotate180, "旋转180度", "", "16rotateC"},
                               {0, nullptr, nullptr, nullptr},
                               {command::FindUnused, "查找未使用照片", "Ctrl+F", "16findA"},
                               {command::FindNextUnused, "查找下一个", "F3", "16findB"},
                               {0, nullptr, nullptr, nullptr},
                               {command::ReloadPhoto, "更新照片", "", "16updatephoto"},
                               {command::CalibrateCameraTime, "校准相机时间…", "", "16clock"},
                               {command::DeletePhoto, "删除照片", "", "16deleteB"},
                               {command::UsePhoto, "使用照片", "", "16SelectPhoto"}};

// The position presets, as the numeric keypad lays them out.
const MenuItem kPositionMenu[] = {{command::PresetFirst + 7, "上左", "7", "16positon1"},
                                  {command::PresetFirst + 8, "上中", "8", "16positon2"},
                                  {command::PresetFirst + 9, "上右", "9", "16positon3"},
                                  {0, nullptr, nullptr, nullptr},
                                  {command::PresetFirst + 4, "中左", "4", "16positon4"},
                                  {command::PresetFirst + 5, "居中", "5", "16positon5"},
                                  {command::PresetFirst + 6, "中右", "6", "16positon6"},
                                  {0, nullptr, nullptr, nullptr},
                                  {command::PresetFirst + 1, "下左", "1", "16positon7"},
                                  {command::PresetFirst + 2, "下中", "2", "16positon8"},
                                  {command::PresetFirst + 3, "下右", "3", "16positon9"},
                                  {0, nullptr, nullptr, nullptr},
                                  {command::PresetFirst, "默认", "0", "16ClipB"},
                                  {0, nullptr, nullptr, nullptr},
                                  {command::FacePosition, "对准人脸", "", "16face"}};

// These entries are appended to the canvas popup after Undo, Redo and the 照片定位 submenu; several of
// them start disabled in the constructor.
const MenuItem kCanvasMenu[] = {{command::FindPhoto, "查找照片", "F", "16findB"},
                                {command::RemovePhoto, "删除照片", "Delete", "16RemovePhotoUse"},
                                {0, nullptr, nullptr, nullptr},
                                {command::AllocateCurrentSpec, "分配当前规格", "A", ""},
                                {command::CopyCurrentSpec, "复制分配当前规格", "D", "16copy"},
                                {0, nullptr, nullptr, nullptr},
                                {command::LargeView, "放大调整", "Enter", "16view"},
                                {command::CanvasCropOne, "单张裁图", "", "16ClipA"}};

// The accelerator table: key, command.
struct Accelerator {
    // The key combination as given in the table; modifiers are or-ed into the key code.
    QKeySequence key;
    // The command id that CMDEVENT receives when the key fires.
    int id;
};

} // namespace

// The order of the build steps matters: buildToolbar sets ToolbarHeight, which logoSize and the
// layout read, and buildMenus looks up the toolbar's buttons to hang menus on them.
// buildPopupMenus needs strip_ and canvas_ to exist.
MainWindow::MainWindow(AppState& state, Ui& ui) : state_(state), ui_(ui) {
    // Taken before anything draws thumbnails; event() takes it again on Show and on a change of
    // screen.
    state_.ScreenDensity = devicePixelRatioF();
    showCaption(state.AppTitle);
    setWindowIcon(resourceIcon(QStringLiteral("zanfold")));
    // A first limit on the client area only; event() replaces it once the frame size is known.
    setMinimumSize(kMinimumWindowWidth, kMinimumWindowHeight);
    buildToolbar();
    buildMenus();
    buildShortcuts();

    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    // The parts are placed by the window layout, at fixed places, not by the bar's own layout.
    for (QLabel*& part : status_) {
        part = new QLabel(statusBar_);
        part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    // The status height is whichever is larger: the bar's own hint, or a part's label hint plus 4
    // pixels for its sunken frame. For example, a label hint of 18 and a bar hint of 20 give 22.
    statusHeight_ = std::max(statusBar_->sizeHint().height(), status_[0]->sizeHint().height() + 4);

    strip_ = new StripView(state_, ui_, this);
    canvas_ = new CanvasView(state_, ui_, this);
    stripScroll_ = new QScrollBar(Qt::Vertical, this);
    canvasScroll_ = new QScrollBar(Qt::Vertical, this);
    stripScroll_->hide();
    canvasScroll_->hide();

    specTabs_ = new QTabBar(this);
    workTabs_ = new QTabBar(this);
    workTabs_->setShape(QTabBar::RoundedSouth);
    for (QTabBar* tabs : {specTabs_, workTabs_}) {
        tabs->setExpanding(false);
        tabs->setDrawBase(true);
    }
    // One placeholder tab per strip. showTabs blocks the bar's signals, and onTab ignores changes
    // anyway while WorkTemplates is empty.
    showTabs(TabStrip::Specs, {emptySpecTab()}, 0);
    showTabs(TabStrip::Works, {emptyWorkTab()}, 0);
    connect(specTabs_, &QTabBar::currentChanged, this, [this](int i) { onTab(TabStrip::Specs, i); });
    connect(workTabs_, &QTabBar::currentChanged, this, [this](int i) { onTab(TabStrip::Works, i); });

    splitter_ = new QFrame(this);
    splitter_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    splitter_->setCursor(Qt::SplitHCursor);

    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    progress_->hide();
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setToolTip(QStringLiteral("停止导入或裁图（Esc）"));
    cancel_->hide();
    // The button only raises the request flag; the running import or batch has to notice it and
    // stop on its own.
    connect(cancel_, &QPushButton::clicked, this, [this] { state_.CancelRequested.request(); });
    pictures_ = new QProgressBar(this);
    pictures_->setFormat(QStringLiteral("缩略图 %v/%m"));
    pictures_->setAlignment(Qt::AlignCenter);
    pictures_->setToolTip(QStringLiteral("照片已可使用，缩略图在后台读取"));
    pictures_->hide();
    picturesStop_ = new QPushButton(QStringLiteral("停止"), this);
    picturesStop_->setToolTip(QStringLiteral("停止读取缩略图（需要时会再读取）"));
    picturesStop_->hide();
    connect(picturesStop_, &QPushButton::clicked, this,
            [this] { CMDEVENT(state_, ui_, command::StopPictures); });
    picturesTimer_ = new QTimer(this);
    // Started by showPictures and stopped by deliverBackground once nothing is left to deliver or
    // report.
    picturesTimer_->setInterval(40);
    connect(picturesTimer_, &QTimer::timeout, this, [this] { deliverBackground(); });

    floating_ = new QLabel(this);
    floating_->hide();
    // The strip reports each stage of a photo drag; the floating label that follows the mouse
    // belongs to the window, so it can cross over into the canvas.
    strip_->photoDrag = [this](PhotoDragStep step, QPoint press, QPoint global) {
        carryPhoto(step, press, global);
    };

    logo_ = new QLabel(this);
    // Sized from ToolbarHeight, which buildToolbar has already set.
    const QSize logo = logoSize(state_.ToolbarHeight);
    logo_->setPixmap(resourcePixmap(QStringLiteral("logo"), logo, devicePixelRatioF(), Qt::transparent));
    logo_->resize(logo);

    // The canvas bar's value is the first visible row. placeCanvas blocks this signal while it
    // sets the value, so only user scrolling runs the lambda.
    connect(canvasScroll_, &QScrollBar::valueChanged, this, [this](int row) {
        state_.FirstRow = row;
        canvas_->update();
    });
    connect(stripScroll_, &QScrollBar::valueChanged, this, [this](int row) {
        state_.StripScrollPos = row;
        // Each new strip position is passed to preferShownPictures before the strip repaints.
        preferShownPictures(state_);
        strip_->update();
    });
    strip_->scrollBy = [this](int delta) { stripScroll_->setValue(stripScroll_->value() + delta); };
    // The canvas scrolls only while its bar is shown, that is while its rows do not all fit. The
    // strip's version relies on setValue keeping the value inside the bar's range.
    canvas_->scrollBy = [this](int delta) {
        if (canvasScroll_->isVisible()) canvasScroll_->setValue(canvasScroll_->value() + delta);
    };
    // Comes after strip_ and canvas_ exist, because it hands the photo menu to the strip and the
    // position menu to the canvas.
    buildPopupMenus();
    // Nothing is selected yet: the position commands (单张裁图 of the toolbar's menu too) and the copy of an
    // allocation wait for a position and an allocation.
    for (int id : {command::FindPhoto, command::RemovePhoto, command::CanvasCropOne, command::CropOne,
                   command::CopyCurrentSpec, command::LargeView})
        for (QAction* a : actionsFor(id))
            a->setEnabled(false);
    // eventFilter sees the application's events: keypad presets are read from the key presses themselves
    // (keypad shortcuts do not fire on every X11 desktop, and with NumLock off the keys arrive as Home,
    // Up, …) whichever child has the focus; the wheel over tabs and scroll bars, and the splitter's drag.
    qApp->installEventFilter(this);
    // Installed last, so it sees every event first.
    (new InputGuard(this, state_))->allow(cancel_);
    // applyLayout is called directly so that every child gets its rectangle at the starting size
    // before any resize event arrives.
    resize(900, 600);
    applyLayout();
    // Whenever History reports a change, any photo carry in progress in the strip is dropped, and
    // the undo/redo entries and the modified mark are brought up to date.
    state_.History.setListener([this] {
        strip_->cancelCarry();
        refreshHistory();
    });
    // The first call also gives the canvas popup's Undo and Redo entries their text; they were
    // created with none.
    refreshHistory();
}

// The listener captures this, so it is cleared before the window goes, so that History cannot call
// into a destroyed window.
MainWindow::~MainWindow() {
    state_.History.setListener({});
}

void MainWindow::showCaption(const QString& caption) {
    // The mark stands where Qt puts "*" while the work has unsaved changes.
    setWindowTitle(caption + QStringLiteral("[*]"));
}

// Undo and redo stay disabled while a command runs, whatever the history holds. Their texts carry
// the entry's name and then the key after a tab. The modified flag fills the "[*]" mark set by
// showCaption.
void MainWindow::refreshHistory() {
    const bool idle = !state_.CommandBusy;
    for (QAction* a : actionsFor(command::Undo)) {
        a->setText(undoEntryText(state_.History) + QStringLiteral("\tCtrl+Z"));
        a->setEnabled(idle && state_.History.canUndo());
    }
    for (QAction* a : actionsFor(command::Redo)) {
        a->setText(redoEntryText(state_.History) + QStringLiteral("\tCtrl+Y"));
        a->setEnabled(idle && state_.History.canRedo());
    }
    setWindowModified(hasUnsavedWork(state_));
}

// Every action made here is parented to the window and recorded in actions_ under its id, which is
// how actionsFor reaches toolbar, menu and popup entries for enabling and for text changes.
QAction* MainWindow::commandAction(int id, const QString& text, const QString& iconName) {
    auto* action = new QAction(resourceIcon(iconName), text, this);
    connect(action, &QAction::triggered, this, [this, id] { CMDEVENT(state_, ui_, id); });
    actions_.insert(id, action);
    return action;
}

// Ids of 0 in the button table become 10-pixel gaps. Buttons marked dropDown get MenuButtonPopup,
// so their main part runs the command while the arrow opens the menu that buildMenus attaches.
void MainWindow::buildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setIconSize(QSize(48, 48));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    const struct {
        int id;
        const char* text;
        const char* icon;
        bool dropDown;
    } buttons[] = {{command::Settings, "设置", "200", true},
                   {0, nullptr, nullptr, false},
                   {command::ImportAlbum, "导入相册", "201", true},
                   {command::ChooseTemplates, "选择模板", "202", true},
                   {command::AllocatePhotos, "分配照片", "203", true},
                   {command::StartCropping, "开始裁图", "204", true},
                   {0, nullptr, nullptr, false},
                   {command::Exit, "退出", "205", false}};
    for (const auto& b : buttons) {
        if (b.id == 0) {
            auto* gap = new QWidget(toolbar_);
            gap->setFixedWidth(10);
            toolbar_->addWidget(gap);
            continue;
        }
        QAction* action = commandAction(b.id, QString::fromUtf8(b.text), QString::fromLatin1(b.icon));
        toolbar_->addAction(action);
        if (b.dropDown) {
            auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(action));
            if (button) button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    // Choosing templates, allocating and cropping start disabled; something else must enable them
    // once their input exists.
    for (int id : {command::ChooseTemplates, command::AllocatePhotos, command::StartCropping})
        for (QAction* a : actionsFor(id))
            a->setEnabled(false);
    // Recorded for logoSize and windowLayout, which both size things from the toolbar's height.
    state_.ToolbarHeight = toolbar_->sizeHint().height();
}

// Builds a menu from a MenuItem array of count entries. Each real entry creates a new action
// through commandAction, so the same id used in two menus yields two actions, both reachable
// through actionsFor.
QMenu* MainWindow::menuOf(const MenuItem* items, size_t count, QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (size_t i = 0; i < count; ++i) {
        const MenuItem& item = items[i];
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        // The key is shown after a tab, as written ("Delete", "Ctrl+O"); the accelerator table fires it.
        QString text = QString::fromUtf8(item.text);
        // The key text is only shown in the menu; no shortcut is set on the action itself.
        if (*item.shortcut) text += QLatin1Char('\t') + QString::fromLatin1(item.shortcut);
        menu->addAction(commandAction(item.id, text, QString::fromLatin1(item.bitmap)));
    }
    return menu;
}

// attach hangs a menu on the toolbar button of a command; an action without a QToolButton is
// skipped.
void MainWindow::buildMenus() {
    auto attach = [this](int buttonId, QMenu* menu) {
        for (QAction* a : actionsFor(buttonId))
            if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(a)))
                button->setMenu(menu);
    };
    attach(command::Settings, menuOf(kSettingsMenu, std::size(kSettingsMenu), this));
    QMenu* album = menuOf(kAlbumMenu, std::size(kAlbumMenu), this);
    // The last projects opened or saved, after 打开项目; filled when it opens.
    recent_ = new QMenu(QStringLiteral("最近的项目"), album);
    // Entry 1 is 保存项目, so the submenu sits between 打开项目 and 保存项目.
    album->insertMenu(album->actions().at(1), recent_);
    connect(recent_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    attach(command::ImportAlbum, album);
    attach(command::ChooseTemplates, menuOf(kTemplatesMenu, std::size(kTemplatesMenu), this));
    attach(command::AllocatePhotos, menuOf(kAllotMenu, std::size(kAllotMenu), this));
    attach(command::StartCropping, menuOf(kClipMenu, std::size(kClipMenu), this));
}

// Builds the strip's photo popup and the canvas's position popup and hands them to the two views,
// together with the callback that prepares the photo menu each time it opens.
void MainWindow::buildPopupMenus() {
    QMenu* photo = menuOf(kPhotoMenu, std::size(kPhotoMenu), this);
    usedIn_ = photo->addMenu(QStringLiteral("已经使用"));
    // Kept under its own id so the submenu can be enabled and disabled like any command.
    actions_.insert(command::UsedInMenu, usedIn_->menuAction());
    usedIn_->menuAction()->setEnabled(false);
    // Shown above the entries when the photo's file holds corrupt data.
    auto* damaged = new QAction(QStringLiteral("照片文件已损坏，裁出的图片可能有灰色区域"), photo);
    damaged->setEnabled(false);
    // The warning line and a separator are placed above the first entry (查看照片); both stay hidden
    // until preparePhotoMenu finds a marked photo.
    QAction* first = photo->actions().front();
    photo->insertAction(first, damaged);
    QAction* gap = photo->insertSeparator(first);
    damaged->setVisible(false);
    gap->setVisible(false);
    strip_->photoMenu = photo;
    strip_->preparePhotoMenu = [this, damaged, gap](QMenu*) {
        // A CurrentPhoto below zero means no photo is selected, and then no warning shows.
        const PhotoRecord* photo = state_.CurrentPhoto >= 0 ? &state_.Photos[state_.CurrentPhoto] : nullptr;
        const bool marked = photo && (photo->damaged || photo->profileUnusable);
        // A damaged file takes precedence over an unusable colour profile when a photo has both
        // marks.
        if (marked)
            damaged->setText(photo->damaged ? QStringLiteral("照片文件已损坏，裁出的图片可能有灰色区域")
                                            : QStringLiteral("照片的颜色配置文件无法使用，按原始数值裁切"));
        damaged->setVisible(marked);
        gap->setVisible(marked);
        // The 已经使用 list is rebuilt from the current state each time the menu opens.
        fillPhotoMenu(usedIn_);
    };

    auto* canvas = new QMenu(this);
    // Empty texts here; refreshHistory writes the entry names.
    canvas->addAction(commandAction(command::Undo, QString(), QString()));
    canvas->addAction(commandAction(command::Redo, QString(), QString()));
    canvas->addSeparator();
    QMenu* position = menuOf(kPositionMenu, std::size(kPositionMenu), canvas);
    position->setTitle(QStringLiteral("照片定位"));
    canvas->addMenu(position);
    // The submenu is enabled with its presets, and starts disabled like "已经使用".
    actions_.insert(command::PresetFirst, position->menuAction());
    position->menuAction()->setEnabled(false);
    // Only the actions of the intermediate menu are reused; that menu is parented to the canvas
    // popup, so it lasts as long as the popup does.
    canvas->addActions(menuOf(kCanvasMenu, std::size(kCanvasMenu), canvas)->actions());
    canvas_->positionMenu = canvas;
}

// Rebuilt each time it opens. The k-th file, counting from zero, gets command RecentFirst + k and
// the label digit k + 1; for example, the third file sends RecentFirst + 2 and is shown as "&3".
// These actions are not recorded in actions_.
void MainWindow::fillRecentMenu() {
    recent_->clear();
    const QStringList& files = state_.remembered.recentProjects;
    // With no recent projects, a single disabled （无） entry keeps the submenu from opening empty.
    if (files.isEmpty()) recent_->addAction(QStringLiteral("（无）"))->setEnabled(false);
    for (int k = 0; k < files.size(); ++k) {
        const int id = command::RecentFirst + k;
        // "&1 …": the digit picks the entry from the keyboard.
        QAction* action =
            recent_->addAction(QStringLiteral("&%1  %2").arg(k + 1).arg(QDir::toNativeSeparators(files[k])));
        connect(action, &QAction::triggered, this, [this, id] { CMDEVENT(state_, ui_, id); });
    }
}

// The entries come from ALBUM_UPDATEMENU in its order, and the k-th sends UsedInFirst + k. The
// command handler therefore has to read the same list in the same order to map the id back to an
// entry.
void MainWindow::fillPhotoMenu(QMenu* usedIn) {
    usedIn->clear();
    const std::vector<UsedInItem> items = ALBUM_UPDATEMENU(state_, ui_);
    for (size_t k = 0; k < items.size(); ++k) {
        const int id = command::UsedInFirst + static_cast<int>(k);
        QAction* action = usedIn->addAction(items[k].text);
        connect(action, &QAction::triggered, this, [this, id] { CMDEVENT(state_, ui_, id); });
    }
}

// All keys are window shortcuts on the main window and fire CMDEVENT directly, apart from any menu
// action. Keypad digits are not listed, because eventFilter reads them from the key presses. Redo
// answers both Ctrl+Y and Ctrl+Shift+Z.
void MainWindow::buildShortcuts() {
    using namespace command;
    const Accelerator table[] = {
        {Qt::Key_A, AllocateCurrentSpec},
        {Qt::CTRL | Qt::Key_A, AllocateCurrentTemplate},
        {Qt::CTRL | Qt::Key_D, CopyAllocation},
        {Qt::Key_D, CopyCurrentSpec},
        {Qt::Key_F, FindPhoto},
        {Qt::CTRL | Qt::Key_F, FindUnused},
        {Qt::Key_O, OpenPhotoFolder},
        {Qt::CTRL | Qt::Key_O, OpenProject},
        {Qt::CTRL | Qt::Key_S, SaveProject},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, SaveProjectAs},
        {Qt::Key_V, ViewPhoto},
        {Qt::Key_Delete, RemovePhoto},
        {Qt::Key_F1, ShortcutKeys},
        {Qt::Key_F2, command::Settings},
        {Qt::Key_F3, FindNextUnused},
        {Qt::Key_F4, TemplateManagement},
        {Qt::Key_F5, ImportAlbum},
        {Qt::Key_F6, ChooseTemplates},
        {Qt::Key_F7, AllocatePhotos},
        {Qt::Key_F8, StartCropping},
        {Qt::Key_F9, OpenOutputFolder},
        {Qt::CTRL | Qt::Key_Z, Undo},
        {Qt::CTRL | Qt::Key_Y, Redo},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Redo},
    };
    for (const Accelerator& a : table) {
        auto* shortcut = new QShortcut(a.key, this);
        const int id = a.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { CMDEVENT(state_, ui_, id); });
    }
}

// Signals are blocked while the tabs are rebuilt and the current one is set, so the rebuild never
// reaches onTab and the caller chooses what happens next.
void MainWindow::showTabs(TabStrip strip, const QStringList& texts, int current) {
    QTabBar* tabs = strip == TabStrip::Specs ? specTabs_ : workTabs_;
    const QSignalBlocker quiet(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(0);
    for (const QString& text : texts) {
        const int i = tabs->addTab(text);
        if (strip == TabStrip::Works) tabs->setTabIcon(i, resourceIcon(QStringLiteral("404")));
    }
    tabs->setCurrentIndex(current);
}

// An index below zero comes from an emptied bar. Either switch starts the canvas again at row 0.
void MainWindow::onTab(TabStrip strip, int index) {
    if (index < 0 || state_.WorkTemplates.empty()) return;
    state_.FirstRow = 0;
    if (strip == TabStrip::Specs) {
        // Cleared before CLIP_CHANGESPEC, so the grid of the new specification is worked out from
        // nothing.
        state_.CellColumns = 0;
        state_.VisibleRows = 0;
        CLIP_CHANGESPEC(state_, ui_, index, 0);
    } else {
        CLIP_CHANGETEMPLATE(state_, ui_, index, 0, 0);
    }
}

// Applies a placement worked out elsewhere; the scroll bar is only touched when the placement asks
// for one.
void MainWindow::placeCanvas(const CanvasPlacement& placement) {
    canvas_->setGeometry(placement.canvas);
    canvasScroll_->setVisible(placement.scrollBar);
    if (placement.scrollBar) {
        canvasScroll_->setGeometry(placement.scrollRect);
        // The range runs to the last row (rows - 1) and the thumb, a page long, stops where the last row
        // shows at the bottom; a resize that keeps the grid keeps FirstRow.
        const QSignalBlocker quiet(canvasScroll_);
        // Example: scrollMaximum 9 (ten rows) and a page of 4 rows give the range 0..6, and at 6
        // rows 6 to 9 show. With a page larger than the rows, the range falls to 0..0.
        canvasScroll_->setRange(0, std::max(0, placement.scrollMaximum - placement.scrollPage + 1));
        canvasScroll_->setPageStep(placement.scrollPage);
        canvasScroll_->setValue(state_.FirstRow);
    }
}

QWidget* MainWindow::stripPanel() const {
    return strip_;
}

QWidget* MainWindow::canvasPanel() const {
    return canvas_;
}

// ALBUM_UPDATESCROLL works out the strip's rectangle and its bar from the current state. The value
// is set with the bar's signal blocked, so StripScrollPos is only read here.
void MainWindow::refreshStrip() {
    const StripPlacement place = ALBUM_UPDATESCROLL(state_);
    strip_->setGeometry(place.panel);
    stripScroll_->setVisible(place.scrollBar);
    if (place.scrollBar) {
        stripScroll_->setGeometry(place.scrollRect);
        const QSignalBlocker quiet(stripScroll_);
        // The thumb stops where the last row shows at the bottom, as the canvas's does.
        stripScroll_->setRange(0, std::max(0, place.scrollMaximum - place.scrollPage + 1));
        stripScroll_->setPageStep(place.scrollPage);
        stripScroll_->setValue(state_.StripScrollPos);
    }
    strip_->update();
}

// Start expects CurrentPhoto to index Photos, because it draws that photo's thumbnail into the
// floating panel.
void MainWindow::carryPhoto(PhotoDragStep step, QPoint press, QPoint global) {
    switch (step) {
    case PhotoDragStep::Start: {
        const QRect at = floatingPanelRect(state_, press);
        const PhotoRecord& photo = state_.Photos[state_.CurrentPhoto];
        // The dark panel with the photo inside its one-pixel border, at the screen's density.
        QPixmap picture(at.size() * devicePixelRatioF());
        picture.setDevicePixelRatio(devicePixelRatioF());
        picture.fill(QColor::fromRgba(palette::kDarkBackground));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawThumb(painter, QRect(1, 1, at.width() - 2, at.height() - 2), photo);
        painter.end();
        floating_->setPixmap(picture);
        floating_->setGeometry(at);
        floating_->show();
        floating_->raise();
        // The pointer's offset inside the panel, kept so Move places the panel at the same offset.
        // For example, a panel at (100,200) on screen grabbed at (130,215) gives (30,15); when the
        // pointer reaches (300,400), the panel's corner goes to (270,385).
        floatingGrab_ = global - mapToGlobal(at.topLeft());
        break;
    }
    case PhotoDragStep::Move:
        floating_->move(mapFromGlobal(global - floatingGrab_));
        break;
    case PhotoDragStep::Drop: {
        floating_->hide();
        // Dropped on a position of the canvas, the photo goes there; anywhere else nothing happens.
        const QPoint at = canvas_->mapFromGlobal(global);
        if (canvas_->rect().contains(at))
            state_.History.record(state_, dropStepName(), [&] { CLIP_DROP(state_, ui_, at.x(), at.y()); });
        break;
    }
    case PhotoDragStep::Cancel:
        floating_->hide();
        break;
    }
}

// placeProgress runs after the cancel button's visibility is set, because the bar's width depends
// on it.
void MainWindow::showProgress(bool cancellable) {
    cancel_->setVisible(cancellable);
    progress_->show();
    placeProgress();
}

void MainWindow::hideProgress() {
    progress_->hide();
    cancel_->hide();
}

// A total of zero or less hides the indicator. Otherwise the counts are updated, the widgets are
// placed only when they first appear, and the delivery timer is started again.
void MainWindow::showPictures(int done, int total) {
    if (total <= 0) {
        pictures_->hide();
        picturesStop_->hide();
        return;
    }
    pictures_->setRange(0, total);
    pictures_->setValue(done);
    if (!pictures_->isVisible()) {
        pictures_->show();
        picturesStop_->show();
        placeProgress();
    }
    picturesTimer_->start();
}

// Runs every 40 ms. While a command is busy it does nothing and the timer keeps running. Once the
// reading has finished, the timer stops right away if no report is due; if one is due, it keeps
// ticking until no mouse button, popup or modal window is active, and only then is the report
// shown.
void MainWindow::deliverBackground() {
    // Results wait while a user action runs: it may be reading the records (a batch's workers do).
    if (state_.CommandBusy) return;
    deliverPictures(state_, ui_);
    if (picturesRunning(state_)) return;
    const bool reportDue = state_.Background && state_.Background->reportDue;
    if (!reportDue) {
        picturesTimer_->stop();
        return;
    }
    // Not in the middle of a drag or with a menu open: the message waits for a quiet moment.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget())
        return;
    picturesTimer_->stop();
    reportPictures(state_, ui_);
}

// The cancel button, when shown, takes the right end of progressArea_ at the full status height,
// and the bar ends 4 pixels before it.
void MainWindow::placeProgress() {
    QRect bar = progressArea_;
    if (cancel_->isVisible()) {
        // The cancel button takes the right end of the progress area, before the counts.
        const int width = cancel_->sizeHint().width();
        cancel_->setGeometry(bar.x() + bar.width() - width, height() - statusHeight_, width, statusHeight_);
        bar.setRight(cancel_->x() - 4);
        cancel_->raise();
    }
    progress_->setGeometry(bar);
    progress_->raise();
    // The background indicator takes the right end of status part 1, so the selected photo's line stays.
    const int stopWidth = picturesStop_->sizeHint().width();
    const QRect part = status_[0]->geometry();
    // Example: a part 300 wide and a stop button 50 wide give min(120, 100) = 100. A part 150 wide
    // gives 25, and a part narrower than twice the button gives 0.
    const int barWidth = std::min(120, std::max(0, part.width() / 2 - stopWidth));
    picturesStop_->setGeometry(part.right() - stopWidth, height() - statusHeight_, stopWidth, statusHeight_);
    pictures_->setGeometry(picturesStop_->x() - 2 - barWidth, height() - statusHeight_ + 2, barWidth,
                           statusHeight_ - 4);
    pictures_->raise();
    picturesStop_->raise();
}

// n counts cells over the whole grid; i counts them from the first visible one. With 5 columns and
// FirstRow 2, n = 13 gives i = 3, while n = 8 gives -2, which is off screen, and nothing is
// repainted.
void MainWindow::updateCanvasCell(int n) {
    const int i = n - state_.CellColumns * state_.FirstRow;
    if (n < 0 || i < 0 || i >= state_.VisibleCells) return;
    // The cell with its 2-pixel outline around it.
    canvas_->update(QRect(cellCorner(state_, i) - QPoint(2, 2), QSize(kCellSize + 4, kCellSize + 4)));
}

// Same arithmetic as updateCanvasCell with the strip's columns and scroll row. The repainted
// square is kStripPitch wide, starting 2 pixels up and left of the cell.
void MainWindow::updateStripPhoto(int p) {
    const int k = p - state_.StripColumns * state_.StripScrollPos;
    if (p < 0 || k < 0 || k >= state_.StripCells) return;
    // The cell, its outline and the use count, which may reach into the gap to the right.
    strip_->update(QRect(stripCellCorner(state_, k) - QPoint(2, 2), QSize(kStripPitch, kStripPitch)));
}

QWidget* MainWindow::splitter() const {
    return splitter_;
}

// refreshHistory reads CommandBusy, so undo and redo follow the busy state as it stands at this
// call.
void MainWindow::showBusy(bool busy) {
    refreshHistory();
    for (QWidget* panel : {stripPanel(), canvasPanel()}) {
        if (busy)
            panel->setCursor(Qt::BusyCursor);
        else
            panel->unsetCursor();
    }
}

// A minimised window is restored first; raising alone would leave it minimised.
void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

// Without a saved rectangle, the window opens at 900×600 centred on the main screen. The frame
// size is expanded to the client size in case the frame is not known yet. With no screen at all, a
// 900×600 area at the origin stands in for the work area.
void MainWindow::placeOnScreen() {
    const QRect& saved = state_.remembered.window;
    const QScreen* screen = saved.isNull() ? nullptr : QGuiApplication::screenAt(saved.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 900, 600);
    if (saved.isNull()) {
        resize(900, 600);
        move(centredWindowPosition(area, frameGeometry().size().expandedTo(size())));
    } else {
        // Where it was, inside the screen it is on now (a screen since unplugged gives the main one).
        const QRect place = placeInWorkArea(saved, area, minimumSize());
        resize(place.size());
        move(place.topLeft());
    }
    // A strip width that no longer fits the new window width falls back to AppState's default.
    if (!splitterAllowed(state_.StripPaneWidth, width())) state_.StripPaneWidth = AppState().StripPaneWidth;
    applyLayout();
}

// The remembered settings are written only when something has changed. lastNormal_ keeps the
// normal rectangle, so a maximised window still saves the place it returns to. A failed save
// leaves the new values in memory and shows a warning.
void MainWindow::rememberPlacement() {
    Remembered now = state_.remembered;
    if (lastNormal_.isValid()) now.window = lastNormal_;
    now.maximised = isMaximized();
    now.stripWidth = state_.StripPaneWidth;
    if (now == state_.remembered) return;
    state_.remembered = now;
    const FileError error = saveRemembered(state_);
    if (error.failed())
        ui_.message(errorText(QStringLiteral("无法保存窗口的位置和大小："), error), Icon::Warning);
}

// The pane sizes go into AppState before refreshStrip and CLIP_CHANGESPEC run, and those calls
// come later in this method. The spec is re-applied at the end so the canvas grid matches the new
// size; this only happens once templates exist.
void MainWindow::applyLayout() {
    const QSize logo = logoSize(state_.ToolbarHeight);
    const WindowLayout layout =
        windowLayout(size(), state_.ToolbarHeight, statusHeight_, state_.StripPaneWidth, logo.width());
    state_.RightPaneWidth = layout.rightPaneWidth;
    state_.CanvasHeight = layout.canvasHeight;
    state_.PaneHeight = layout.paneHeight;
    toolbar_->setGeometry(0, 0, width(), state_.ToolbarHeight);
    statusBar_->setGeometry(0, height() - statusHeight_, width(), statusHeight_);
    for (int i = 0; i < 3; ++i)
        status_[i]->setGeometry(layout.statusParts[i]);
    strip_->setGeometry(layout.strip);
    refreshStrip();
    splitter_->setGeometry(layout.splitter);
    specTabs_->setGeometry(layout.specTabs);
    canvas_->setGeometry(layout.canvas);
    workTabs_->setGeometry(layout.workTabs);
    // Stored before placeProgress, which places the bar and the cancel button inside it.
    progressArea_ = layout.progress;
    placeProgress();
    logo_->move(layout.logo);
    logo_->raise();
    if (!state_.WorkTemplates.empty()) CLIP_CHANGESPEC(state_, ui_, state_.CurrentSpec, 0);
}

void MainWindow::resizeEvent(QResizeEvent*) {
    applyLayout();
}

bool MainWindow::event(QEvent* event) {
    // The frame is known once the window system has decorated the window: the limit is the whole window's.
    if (event->type() == QEvent::Show || event->type() == QEvent::Move)
        setMinimumSize(minimumClientSize(frameGeometry().size() - size()));
    const QEvent::Type type = event->type();
    // Thumbnails made from now on suit the screen the window is on.
    if (type == QEvent::Show || type == QEvent::ScreenChangeInternal)
        state_.ScreenDensity = devicePixelRatioF();
    // The place to come back to: the last one while neither maximised nor minimised.
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && isVisible() &&
        !isMaximized() && !isMinimized() && !isFullScreen())
        lastNormal_ = QRect(frameGeometry().topLeft(), size());
    return QWidget::event(event);
}

// Closing goes through two checks: first whether a running job allows it, then whether unsaved
// work may be dropped. Only after both pass are the placement saved and the thumbnail reading
// stopped.
void MainWindow::closeEvent(QCloseEvent* event) {
    // An import or a batch is still running: the window closes when it has finished.
    if (!mayCloseNow(state_, ui_)) {
        event->ignore();
        return;
    }
    if (mayDropWork(state_, ui_)) {
        rememberPlacement();
        // The thumbnails made so far stay in the cache for the next time.
        stopPictures(state_, ui_);
        event->accept();
        return;
    }
    // The user stays with the work.
    state_.CloseRequested = false;
    event->ignore();
}

// Installed on the application, so it sees events of every object. Key presses from other
// top-level windows, such as dialogs, are passed on untouched.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!widget || widget->window() != this) return false;
        // Presets are handled even with no position selected; the command decides what that means.
        const int preset = command::keypadPreset(key->key(), key->modifiers());
        if (preset >= 0) {
            CMDEVENT(state_, ui_, command::PresetFirst + preset);
            return true;
        }
        if (state_.CurrentSlot < 0 || state_.WorkTemplates.empty()) return false;
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Enter opens 放大调整 only without Ctrl, Alt or Meta, and only with a position selected.
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            CMDEVENT(state_, ui_, command::LargeView);
            return true;
        }
        // Arrows move the selected crop (a run of presses is one step) instead of switching the tab; not
        // while a drag holds the crop.
        const command::ArrowStep arrow = command::arrowStep(key->key(), key->modifiers());
        // Scroll bars keep their arrow keys. Everywhere else, an arrow is consumed even when
        // nothing moves, so the tabs never switch.
        if (!arrow.moves() || qobject_cast<QScrollBar*>(widget)) return false;
        const int g = currentSlotIndex(state_);
        // The crop moves only when the position holds a photo and no mouse button is down.
        // moveMergeKey lets a run of presses share one history step.
        if (g >= 0 && state_.Slots[g].photo >= 0 && QGuiApplication::mouseButtons() == Qt::NoButton) {
            const QPoint from(state_.Slots[g].cropX, state_.Slots[g].cropY);
            state_.History.record(
                state_, dragStepName(), [&] { CLIP_SHIFT(state_, ui_, from, QPoint(arrow.dx, arrow.dy)); },
                moveMergeKey(state_));
        }
        return true;
    }
    // The wheel over the tab strips and the canvas scroll bar scrolls the canvas a row, over the strip's
    // scroll bar the strip; left to themselves, tab bars would switch the specification.
    if (event->type() == QEvent::Wheel && (watched == specTabs_ || watched == workTabs_ ||
                                           watched == canvasScroll_ || watched == stripScroll_)) {
        const int step = wheelStep(static_cast<QWheelEvent*>(event));
        // The four watched widgets always swallow the wheel, even when the step is zero or there
        // are no photos, so a tab bar never switches specification from it.
        if (step == 0 || state_.Photos.empty()) return true;
        if (watched == stripScroll_)
            strip_->scrollBy(step);
        else
            canvas_->scrollBy(step);
        return true;
    }
    // Any other object gets the default filtering; only the splitter bar is handled below.
    if (watched != splitter_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The left button only drags the bar.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) splitterDragging_ = true;
        // Presses of every button are consumed, but only the left one starts a drag.
        return true;
    case QEvent::MouseMove: {
        if (!splitterDragging_) return false;
        const int x = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()).x();
        // Only the bar follows the mouse; the panes follow when the button is released.
        if (x != splitterLastX_ && splitterAllowed(x, width())) {
            state_.StripPaneWidth = x;
            splitterLastX_ = x;
            splitter_->move(x, state_.ToolbarHeight);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (splitterDragging_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            splitterDragging_ = false;
            // On release the whole layout is rebuilt from the new StripPaneWidth, so the panes
            // catch up with the bar.
            applyLayout();
        }
        return true;
    default:
        return false;
    }
}

} // namespace zanfold
