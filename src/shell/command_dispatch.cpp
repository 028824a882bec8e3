/*
 * Turns a command id from a menu or key into a call on the album, allocation, crop, history,
 * project and photo rules. CMDEVENT is the entry point: inside runExclusive it snapshots the
 * remembered values and project folder, runs the command through run, then refreshes the position
 * commands and hands the snapshot to keepRemembered. Every command except undo and redo is wrapped
 * in History.record under its stepName, so it becomes one undoable step. run handles the id ranges
 * before its switch, and ids it does not know do nothing. keyHelpText builds the shortcut list
 * that the ShortcutKeys command shows.
 */
#include "shell/command_dispatch.h"

#include "album/album_import.h"
#include "album/album_pictures.h"
#include "album/photo_ops.h"
#include "album/photo_order.h"
#include "allocation/allocation.h"
#include "core/busy.h"
#include "core/commands.h"
#include "crop/canvas.h"
#include "crop/crop_geometry.h"
#include "crop/face_crop.h"
#include "crop/slots.h"
#include "crop/work_templates.h"
#include "history/undo_redo.h"
#include "imaging/file_utils.h"
#include "output/batch_crop.h"
#include "project/project_file.h"
#include "project/unsaved_work.h"
#include "settings/remembered.h"

namespace zanfold {

namespace {

// Range checks come first, so an id inside a range never reaches the switch; each range is turned
// into a zero-based index by subtracting its first id.
void run(AppState& state, Ui& ui, int id) {
    using namespace command;
    // The preset index is the offset from PresetFirst, so PresetFirst + 3 asks CLIP_SETPOS for
    // preset 3.
    if (id >= PresetFirst && id <= PresetLast) return CLIP_SETPOS(state, ui, id - PresetFirst);
    if (id >= RecentFirst && id <= RecentLast) {
        openRecentProject(state, ui, id - RecentFirst);
        return;
    }
    if (id >= UsedInFirst && id <= UsedInLast) {
        // The uses are fetched fresh for each click, so the list can be shorter than the menu
        // range.
        const std::vector<UsageEntry> uses = ALBUM_GETUSES(state);
        const size_t k = static_cast<size_t>(id - UsedInFirst);
        // An index past the end of the current list does nothing.
        if (k < uses.size()) CLIP_SELECT(state, ui, uses[k].work, uses[k].spec, uses[k].position);
        return;
    }
    switch (id) {
    case command::Settings:
        ui.showSettings();
        // Turned on with an album loaded: the faces are looked for in the background from now on.
        wantFaces(state, ui);
        // The order inside the orientation groups may have changed.
        applyPhotoOrder(state, ui);
        break;
    case ImportAlbum:
        if (mayDropWork(state, ui)) ALBUM_OPEN(state, ui, QString(), false);
        break;
    case ChooseTemplates:
        ADDCLIPTEMPLATE(state, ui);
        break;
    case AllocatePhotos:
        // Each allocation command passes its call to allocateWithFaces as a lambda instead of
        // making the call directly.
        allocateWithFaces(state, ui, [&] { ALLOT_PHOTOS(state, ui, false); });
        break;
    case StartCropping:
        CLIP_BEGIN(state, ui);
        break;
    case Exit:
        // The window closes once this command has ended, through its close, which asks about unsaved work.
        state.CloseRequested = true;
        break;
    case Undo:
        UNDO(state, ui);
        break;
    case FacePosition:
        CLIP_FACEPOS(state, ui);
        break;
    case StopPictures:
        stopPictures(state, ui);
        ui.setStatus(1, QStringLiteral("已停止读取缩略图，需要时会再读取"));
        break;
    case LargeView:
        // Opens only when a slot is selected and that slot has a photo; the crop view indexes
        // Slots and Photos with these values without checking them.
        if (currentSlotIndex(state) >= 0 && state.Slots[currentSlotIndex(state)].photo >= 0)
            ui.showCropView();
        break;
    case Redo:
        REDO(state, ui);
        break;
    case TemplateManagement:
        state.TemplateSelectMode = 0;
        ui.showTemplateWindow();
        break;
    case OpenOutputFolder:
        ZF_OPENFOLDER(ui, state.settings.OutFolder);
        break;
    case ShortcutKeys:
        ui.message(keyHelpText(), Icon::Information);
        break;
    case OpenProject:
        OPENPROJ(state, ui);
        break;
    case SaveProject:
        SAVEPROJ(state, ui);
        break;
    case SaveProjectAs:
        SAVEPROJAS(state, ui);
        break;
    case OpenPhotoFolder:
        ZF_OPENFOLDER(ui, state.AlbumPath);
        break;
    case RemoveCurrentTemplate:
        CLIP_DELTEMPLATE(state, ui);
        break;
    case RemoveAllTemplates:
        CLIP_CLEARTEMPLATES(state, ui, false);
        break;
    case AllocateRemaining:
        allocateWithFaces(state, ui, [&] { ALLOT_SURPLUS(state, ui, false, true); });
        break;
    case CopyAllocation:
        ALLOT_COPY_ALL(state, ui);
        break;
    case ClearAllAllocation:
        ALLOT_CLEAR_ALL(state, ui, false);
        break;
    case AllocateCurrentTemplate:
        allocateWithFaces(state, ui, [&] { ALLOT_PHOTOS(state, ui, true); });
        break;
    case AllocateRemainingToCurrent:
        allocateWithFaces(state, ui, [&] { ALLOT_SURPLUS(state, ui, true, true); });
        break;
    case CopyCurrentSpec:
        ALLOT_COPY_SPEC(state, ui, state.CurrentWork, state.CurrentSpec, true);
        break;
    case ClearCurrentAllocation:
        ALLOT_CLEAR_CURRENT(state, ui, false);
        break;
    case AllocateCurrentSpec:
        allocateWithFaces(state, ui, [&] { ALLOT_TYPE(state, ui); });
        break;
    case FindPhoto:
        CLIP_FINDPHOTO(state, ui);
        break;
    case RemovePhoto:
        CLIP_DELPHOTO(state, ui);
        break;
    case CropOne:
    // Both crop-one ids share the same handler.
    case CanvasCropOne:
        CLIP_ONE(state, ui);
        break;
    case ViewPhoto:
        PHOTO_VIEW(state, ui);
        break;
    case RotateLeft:
        PHOTO_ROTATE(state, ui, 1);
        break;
    case RotateRight:
        PHOTO_ROTATE(state, ui, 3);
        break;
    case Rotate180:
        PHOTO_ROTATE(state, ui, 2);
        break;
    case ReloadPhoto:
        PHOTO_SAFELOAD(state, ui);
        break;
    case CalibrateCameraTime:
        calibrateCameraTime(state, ui);
        break;
    case FindUnused:
        PHOTO_SEARCH(state, ui, false);
        break;
    case FindNextUnused:
        PHOTO_SEARCH(state, ui, true);
        break;
    case DeletePhoto:
        PHOTO_DELETE(state, ui);
        break;
    case UsePhoto:
        CLIP_USEPHOTO(state, ui);
        break;
    default:
        break;
    }
}

} // namespace

void CMDEVENT(AppState& state, Ui& ui, int id) {
    runExclusive(state, ui, [&] {
        // These values are copied before the command runs, so keepRemembered receives the values
        // from before the command alongside the state after it.
        const Remembered remembered = state.remembered;
        const QString projectFolder = state.ProjectFolder;
        // Undo and redo move through the history; every other command that changes the work is a step.
        if (id == command::Undo || id == command::Redo)
            run(state, ui, id);
        else
            state.History.record(state, stepName(id), [&] { run(state, ui, id); });
        // Whatever the command did to the selection, the position commands follow it.
        showPositionCommands(state, ui);
        // A project opened or saved, a dialog's folder: kept for the next run at once.
        keepRemembered(state, ui, remembered, projectFolder);
    });
}

// The first block is fixed text; the added block is laid out by the line helper, and the two are
// joined with CRLF line ends.
QString keyHelpText() {
    const QStringList lines{
        QStringLiteral("快捷键："),
        QString(30, QLatin1Char('=')),
        QString(),
        QStringLiteral("F1 ------------------------ 帮助"),
        QStringLiteral("F2 ------------------------ 设置"),
        QStringLiteral("F3 ------------------------ 查找未使用照片"),
        QStringLiteral("F4 ------------------------ 模板管理"),
        QStringLiteral("F5 ------------------------ 导入照片"),
        QStringLiteral("F6 ------------------------ 选择模板"),
        QStringLiteral("F7 ------------------------ 自动分配"),
        QStringLiteral("F8 ------------------------ 开始裁图"),
        QStringLiteral("F9 ------------------------ 打开裁图文件夹"),
        QString(),
        QStringLiteral("A ------------------------- 分配当前规格"),
        QStringLiteral("Ctrl + A ------------------ 分配当前模板"),
        QStringLiteral("D ------------------------- 复制分配照片"),
        QStringLiteral("Ctrl + D ------------------ 复制所有分配照片"),
        QStringLiteral("F ------------------------- 查找分配的照片"),
        QStringLiteral("Ctrl + F ------------------ 查找未使用照片"),
        QStringLiteral("O ------------------------- 打开照片文件夹"),
        QStringLiteral("Ctrl + O ------------------ 打开项目"),
        QStringLiteral("Ctrl + S ------------------ 保存项目"),
        QStringLiteral("V ------------------------- 查看原图"),
        QStringLiteral("Delete -------------------- 删除分配照片"),
        QStringLiteral("Num0~Num9 ----------------- 定位分配照片"),
    };
    // The keys added since, in the same style: the key, dashes to the 28th column, what it does. Chinese
    // characters take two columns, as in a fixed-width font.
    auto line = [](const QString& key, const QString& what) {
        // Counts display columns: code points from U+2E80 up count two, everything else one. For
        // example, "Ctrl + Z" is 8 columns and gets 18 dashes, so its text starts after 8 + 1 + 18
        // + 1 = 28 columns. That matches the fixed "F1" line: 2 + 1 + 24 + 1. "小键盘（NumLock 关）"
        // counts 20 columns and gets 6 dashes.
        int columns = 0;
        for (const QChar c : key)
            columns += c.unicode() >= 0x2E80 ? 2 : 1;
        // std::max keeps at least two dashes when a key is 25 or more columns wide.
        return key + QLatin1Char(' ') + QString(std::max(2, 26 - columns), QLatin1Char('-')) +
               QLatin1Char(' ') + what;
    };
    const QStringList added{
        QString(),
        line(QStringLiteral("Ctrl + Z"), QStringLiteral("撤销")),
        line(QStringLiteral("Ctrl + Y"), QStringLiteral("重做")),
        line(QStringLiteral("Ctrl + Shift + S"), QStringLiteral("项目另存为")),
        line(QStringLiteral("← ↑ → ↓"), QStringLiteral("移动裁切位置（Shift + 方向键：10 像素）")),
        line(QStringLiteral("Enter / 双击"), QStringLiteral("放大调整")),
        line(QStringLiteral("小键盘（NumLock 关）"), QStringLiteral("定位分配照片，同 Num0~Num9")),
    };
    return (lines + added).join(QStringLiteral("\r\n"));
}

} // namespace zanfold
