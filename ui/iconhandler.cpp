/*
 * Loads an icon set, which gives actions their picture, hint and caption by name, and applies it
 * to the actions of a linked window; it also switches palette, style sheet and ribbon name and
 * keeps the choices in the registry. SetIniFile() drives a change: Load() fills the entries, then
 * ChangeIconSet() calls FindIconIndexes() and LoadIcons() and writes texts and icons to the
 * actions. The base class reads ini files and picture folders, while TIconHandlerDB overrides the
 * steps to read an SQLite pack. Failures gather in FErrorList until ReportErrors(). Link the
 * window first, since its actions and image lists are what gets filled.
 */
#include "ui/iconhandler.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QTextStream>
#include <QToolButton>
#include <QWidget>

#include "core/db/connection.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "ui/msgdialog.h"

namespace {

// The position of a size here is its slot in FImageLists and FNewImageLists. Other methods use
// slot 0 for 16 and slot 2 for 32 as plain numbers, so the order must stay.
const int kIconHandlerSizes[6] = {16, 24, 32, 48, 64, 128};
const char kIconHandlerImageIndex[] = "ImageIndex";
const QString kIconHandlerRegKey = QStringLiteral("Software\\Tessil3000");

// Gives -1 for a size without a slot; callers must test for it before they index an array.
int iconHandlerSizeSlot(int size)
{
    for (int i = 0; i < 6; ++i)
        if (kIconHandlerSizes[i] == size)
            return i;
    return -1;
}

// An empty folder stays empty: a slash added to it would turn "none" into the root directory.
QString iconHandlerWithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The default applies only when the value is absent; a stored empty text comes back as empty.
QString iconHandlerReadReg(const QString &name, const QString &defaultValue)
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, kIconHandlerRegKey));
    const QVariant v = settings->value(util::RegValueName(*settings, name));
    settings->endGroup();
    return v.isValid() ? v.toString() : defaultValue;
}

void iconHandlerWriteReg(const QString &name, const QString &value)
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, kIconHandlerRegKey));
    settings->setValue(util::RegValueName(*settings, name), value);
    settings->endGroup();
}

// An ini value "picture; hint; caption"; without ";" the whole value is the caption.
TIconInfo iconHandlerParseEntry(const QString &name, const QString &value)
{
    TIconInfo info;
    info.ActionName = name;
    // "save.png; Saves the file; Save" gives picture, hint and caption. "save.png; Saves the file"
    // has no caption, and in "a.png;b;c;d" the caption is "c;d", because only the first two
    // semicolons split.
    const int first = value.indexOf(QLatin1Char(';'));
    if (first < 0) {
        info.Caption = value.trimmed();
        return info;
    }
    info.IconFileName = value.left(first).trimmed();
    const QString rest = value.mid(first + 1);
    const int second = rest.indexOf(QLatin1Char(';'));
    if (second < 0) {
        info.Hint = rest.trimmed();
    } else {
        info.Hint = rest.left(second).trimmed();
        info.Caption = rest.mid(second + 1).trimmed();
    }
    return info;
}

// Backslashes from the ini file become slashes, because the result is joined into paths built with
// "/" and ends in one itself.
QString iconHandlerBaseDir(const util::IniFile &ini)
{
    QString base = ini.readString(QStringLiteral("Info"), QStringLiteral("BaseDir"),
                                  QStringLiteral("g_collection_png/standard"));
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return iconHandlerWithSlash(base);
}

// Size 32 gives "32x32/", the subfolder a set keeps its pictures of that size in.
QString iconHandlerSizeFolder(int size)
{
    return QStringLiteral("%1x%2/").arg(size).arg(size);
}

} // namespace

// ---- TPngImageList ----

TPngImageList::TPngImageList(int size, QObject *parent) : QObject(parent), FWidth(size), FHeight(size) {}

// Changes only the stated size; pictures already in the list are not scaled.
void TPngImageList::SetSize(int width, int height)
{
    FWidth = width;
    FHeight = height;
}

// Returns the position of the new picture, which entries keep as their IconIndex. The picture's
// size is not checked against the list's.
int TPngImageList::Add(const QImage &image)
{
    FImages.append(image);
    return int(FImages.size()) - 1;
}

void TPngImageList::Replace(int index, const QImage &image)
{
    if (index >= 0 && index < FImages.size())
        FImages[index] = image;
}

// A position outside the list, such as the -1 of an entry without a picture, gives a null image,
// so callers need no check of their own.
QImage TPngImageList::Image(int index) const
{
    return index >= 0 && index < FImages.size() ? FImages.at(index) : QImage();
}

int TIconActionManager::IndexOf(const QAction *action) const
{
    for (int i = 0; i < Actions.size(); ++i)
        if (Actions.at(i) == action)
            return i;
    return -1;
}

// The position is a dynamic property on the action. -1 means none was set, as 0 is a valid
// position.
int ActionImageIndex(const QAction *action)
{
    const QVariant v = action->property(kIconHandlerImageIndex);
    return v.isValid() ? v.toInt() : -1;
}

void SetActionImageIndex(QAction *action, int index)
{
    action->setProperty(kIconHandlerImageIndex, index);
}

// ---- TIconHandler ----

TIconHandler::TIconHandler(const QString &AProgramName)
    : FProgramName(AProgramName), FRegistryKey(QStringLiteral("Tessil3000"))
{
    // Virtual calls in a constructor reach this class only; the pack variant repeats them.
    // There is no application main form to link here; the main window links itself.
    TIconHandler::DeterminePath();
    ReadStyleNames();
    // Reads FPath, so DeterminePath() must have run before it.
    TIconHandler::ListIconSets();
    BuildInterfaceSets();
}

TIconHandler::~TIconHandler() = default;

// Each row joins a set's name with a ribbon name and an application theme. The ribbon name must be
// one RibbonStyle() compares with, or the set ends up as Custom; the theme should be one
// PaletteForAppTheme() has colours for, or it gets the default greys.
void TIconHandler::BuildInterfaceSets()
{
    FInterfaceInfoList = {
        {QStringLiteral("Luna"), QStringLiteral("Ribbon - Luna"), QStringLiteral("Mtn_Luna"),
         QStringLiteral("Blue.ini")},
        {QStringLiteral("Silver"), QStringLiteral("Ribbon - Silver"), QStringLiteral("Silver"),
         QStringLiteral("Color.ini")},
        {QStringLiteral("Light"), QStringLiteral("Ribbon - Silver"), QStringLiteral("Light"),
         QStringLiteral("Mono.ini")},
    };
}

QString TIconHandler::ProgramDir()
{
    return iconHandlerWithSlash(util::GetExeDir());
}

// Programs share one installation folder through the registry. One whose name starts with the
// prefix tested below records its own folder there and uses it; another program uses the recorded
// folder and falls back to its own when there is none. With C:/A/ recorded, a tool in C:/B/ thus
// gets C:/A/IconSets/ for "IconSets".
QString TIconHandler::FolderBelowProgram(const QString &sub)
{
    const QString own = ProgramDir();
    QString stored = iconHandlerWithSlash(iconHandlerReadReg(QStringLiteral("Programmverzeichnis"), {}));
    // A recorded folder that no longer exists counts as not recorded.
    if (!stored.isEmpty() && !QFileInfo(stored).isDir())
        stored.clear();
    // Both sides end in a slash by now, so equal folders compare equal and the registry is written
    // only on a change.
    if (FProgramName.startsWith(QLatin1String("Tessil"), Qt::CaseInsensitive) && stored != own) {
        iconHandlerWriteReg(QStringLiteral("Programmverzeichnis"), own);
        stored = own;
    }
    return iconHandlerWithSlash((stored.isEmpty() ? own : stored) + sub);
}

void TIconHandler::DeterminePath()
{
    FPath = FolderBelowProgram(QStringLiteral("IconSets"));
}

void TIconHandler::ListIconSets()
{
    FIniFiles.clear();
    // QDir matches the pattern without regard to case, so the test below narrows the result to
    // names ending in lower-case ".ini". The list is unsorted, and SetDefaultIconSet() takes
    // whatever comes first.
    const QStringList files = QDir(FPath).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Unsorted);
    for (const QString &f : files)
        if (f.endsWith(QLatin1String(".ini"), Qt::CaseSensitive))
            FIniFiles << f;
}

// Application styles are Qt palettes plus an optional style sheet "<name>.qss" beside the program.
void TIconHandler::ReadStyleNames()
{
    // These three have colours in PaletteForAppTheme() and are offered even without a style sheet.
    // A sheet of the same name, such as Silver.qss, would list its theme twice, hence
    // removeDuplicates() below.
    QStringList names{QStringLiteral("Light"), QStringLiteral("Mtn_Luna"), QStringLiteral("Silver")};
    const QStringList sheets = QDir(ProgramDir()).entryList({QStringLiteral("*.qss")}, QDir::Files);
    for (const QString &f : sheets)
        if (f.endsWith(QLatin1String(".qss"), Qt::CaseSensitive))
            names << QFileInfo(f).completeBaseName();
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    FAppThemesList = names;
}

QPalette TIconHandler::PaletteForAppTheme(const QString &themeName)
{
    // Start values for a theme known only by its style sheet. The branches below replace window,
    // button and highlight; base stays white in every theme.
    QColor window(0xf0, 0xf0, 0xf0), base(Qt::white), highlight(0x33, 0x66, 0xcc), button(0xe8, 0xe8, 0xe8);
    if (themeName.compare(QLatin1String("Mtn_Luna"), Qt::CaseInsensitive) == 0) {
        window = QColor(0xdc, 0xe7, 0xf5);
        button = QColor(0xc8, 0xda, 0xf0);
        highlight = QColor(0x1f, 0x4e, 0x9c);
    } else if (themeName.compare(QLatin1String("Silver"), Qt::CaseInsensitive) == 0) {
        window = QColor(0xe4, 0xe6, 0xea);
        button = QColor(0xd4, 0xd7, 0xdc);
        highlight = QColor(0x5a, 0x6b, 0x82);
    } else if (themeName.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0) {
        window = QColor(0xfa, 0xfa, 0xfa);
        button = QColor(0xf2, 0xf2, 0xf2);
        highlight = QColor(0x40, 0x40, 0x40);
    }
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(104));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    return p;
}

TRibbonColours TIconHandler::RibbonColours(TRibbonStyle style)
{
    switch (style) {
    case TRibbonStyle::Office2007Luna:
        return {QColor(0xbf, 0xdb, 0xff), QColor(0xe3, 0xef, 0xff), QColor(0x15, 0x42, 0x8b)};
    case TRibbonStyle::Office2007Silver:
        return {QColor(0xd8, 0xdc, 0xe2), QColor(0xf0, 0xf1, 0xf3), QColor(0x40, 0x40, 0x40)};
    case TRibbonStyle::Windows10:
        return {QColor(0xf3, 0xf3, 0xf3), QColor(Qt::white), QColor(0x26, 0x26, 0x26)};
    case TRibbonStyle::Custom:
        // Custom leaves the switch and takes the neutral colours after it.
        break;
    }
    return {QColor(0xe8, 0xec, 0xf2), QColor(0xf7, 0xf8, 0xfa), QColor(0x20, 0x20, 0x20)};
}

// The two ribbon names the interface sets use select the matching Office scheme.
TRibbonStyle TIconHandler::RibbonStyle() const
{
    if (FRibbonTheme.compare(QLatin1String("Ribbon - Luna"), Qt::CaseInsensitive) == 0)
        return TRibbonStyle::Office2007Luna;
    if (FRibbonTheme.compare(QLatin1String("Ribbon - Silver"), Qt::CaseInsensitive) == 0)
        return TRibbonStyle::Office2007Silver;
    if (FRibbonTheme.compare(QLatin1String("Windows 10"), Qt::CaseInsensitive) == 0)
        return TRibbonStyle::Windows10;
    // An unknown or empty ribbon name counts as Custom.
    return TRibbonStyle::Custom;
}

// The pointer leads into the handler's own entry list. Use it at once and don't keep it across
// Load(), which appends to that list.
TIconInfo *TIconHandler::GetIconInfo(int Index)
{
    return Index >= 0 && Index < IconInfosCount() ? &FIconInfos[size_t(Index)] : nullptr;
}

// The first match wins. Load() reads the general section before the program's, so when both name
// an action the general entry is the one found.
TIconInfo *TIconHandler::IconInfoByName(const QString &AName)
{
    for (TIconInfo &info : FIconInfos)
        if (info.ActionName.compare(AName, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

// Meant for entries from the pack, whose Load() fills ActionID; the ini variant leaves that field
// unset.
TIconInfo *TIconHandler::IconInfoByID(int AID)
{
    for (TIconInfo &info : FIconInfos)
        if (info.ActionID == AID)
            return &info;
    return nullptr;
}

const TInterfaceSetInfo *TIconHandler::GetInterfaceInfo(int Index) const
{
    return Index >= 0 && Index < InterfaceInfoCount() ? &FInterfaceInfoList[size_t(Index)] : nullptr;
}

QString TIconHandler::GetIniFiles(int Index) const
{
    // value() gives an empty string for an index outside the list.
    return FIniFiles.value(Index);
}

// Gives the list set for that size from outside, not the handler's copy in FNewImageLists; null
// for a size without a slot or with no list set.
TPngImageList *TIconHandler::ImageList(int size) const
{
    const int slot = iconHandlerSizeSlot(size);
    return slot < 0 ? nullptr : FImageLists[slot].data();
}

// Registers the list for a size and keeps a second one of the handler's beside it, which the pack
// variant fills in its place. A null list empties the slot but leaves the second list as it is.
void TIconHandler::SetImageList(int size, TPngImageList *list)
{
    const int slot = iconHandlerSizeSlot(size);
    if (slot < 0)
        return;
    FImageLists[slot] = list;
    if (!list)
        return;
    // Made once per slot. It belongs to the parent of the given list, or to the list itself when
    // that has no parent, so Qt deletes it with them.
    if (!FNewImageLists[slot])
        FNewImageLists[slot] = new TPngImageList(size, list->parent() ? list->parent() : list);
    // Repeated for an existing copy too, since the new list may state another width or height than
    // the one before it.
    FNewImageLists[slot]->SetSize(list->Width(), list->Height());
}

// Null only unlinks. Otherwise the window's named actions and square image lists are collected,
// but an action manager or list that was set before is kept.
void TIconHandler::SetLinkedForm(QWidget *form)
{
    if (form == FLinkedForm)
        return;
    FLinkedForm = form;
    if (!form)
        return;
    FRibbonThemesList = {TRibbonStyle::Office2007Luna, TRibbonStyle::Office2007Silver,
                         TRibbonStyle::Windows10};
    if (!FActionManager) {
        FOwnActions.Actions.clear();
        for (QAction *a : form->findChildren<QAction *>())
            if (!a->objectName().isEmpty())
                FOwnActions.Actions << a;
        FActionManager = &FOwnActions;
    }
    for (TPngImageList *list : form->findChildren<TPngImageList *>()) {
        // The slot is looked up by width alone, so a list that is not square has no place here.
        if (list->Width() != list->Height())
            continue;
        const int slot = iconHandlerSizeSlot(list->Width());
        // Of several lists with the same size the first one found keeps the slot.
        if (slot >= 0 && !FImageLists[slot])
            SetImageList(list->Width(), list);
    }
}

// An empty name or the current theme changes nothing. FAppThemeChanging is true from before the
// callback until palette and style sheet are set, and the callback still sees the old palette.
void TIconHandler::ApplyAppTheme(const QString &name)
{
    if (name.isEmpty() || name == FAppTheme)
        return;
    FAppTheme = name;
    FAppThemeChanging = true;
    if (OnAppThemeChanging)
        OnAppThemeChanging(name);
    // Palette and style sheet need a QApplication; without one only the name is remembered.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        app->setPalette(PaletteForAppTheme(name));
        QFile sheet(ProgramDir() + name + QStringLiteral(".qss"));
        // When the theme has no sheet the empty text removes the one of the theme before it.
        app->setStyleSheet(sheet.open(QIODevice::ReadOnly) ? QString::fromUtf8(sheet.readAll()) : QString());
    }
    FAppThemeChanging = false;
}

// The name is stored even if no set bears it; ribbon and application theme then stay as they are.
void TIconHandler::SetInterfaceSet(const QString &value)
{
    if (value == FInterfaceSet)
        return;
    FInterfaceSet = value;
    for (const TInterfaceSetInfo &info : FInterfaceInfoList) {
        if (info.Name.toUpper() != value.toUpper())
            continue;
        FRibbonTheme = info.RibbonThemeName;
        // Must follow the new FRibbonTheme, from which RibbonStyle() works out its answer.
        if (FLinkedForm)
            FLinkedForm->setProperty("RibbonStyle", int(RibbonStyle()));
        ApplyAppTheme(info.AppThemeName);
        break;
    }
}

// A callback gets each message whatever FShowWarnings says; the flag only governs the handler's
// own box.
void TIconHandler::ShowMessage(const QString &text)
{
    if (OnMessage)
        OnMessage(text);
    else if (FShowWarnings)
        ui::MessageDialog(text, ui::mtInformation, ui::mbOK);
}

void TIconHandler::ReportErrors()
{
    if (!FErrorList.isEmpty() && FShowWarnings)
        ShowMessage(GetErrors());
    // Cleared even when nothing was shown, so that the errors of one set don't turn up with the
    // next.
    FErrorList.clear();
}

// Takes a name with or without extension: "Blue" and "Blue.ini" both lead to Blue.ini in FPath. If
// that file is missing, the entries and pictures of the current set stay in use.
void TIconHandler::SetIniFile(const QString &Value)
{
    if (QFileInfo(FIniFile).fileName().compare(Value, Qt::CaseInsensitive) == 0)
        return;
    FIconsetName = QFileInfo(Value).completeBaseName();
    QString name = Value;
    if (QFileInfo(name).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) != 0)
        name += QStringLiteral(".ini");
    const QString full = FPath + name;
    if (!QFileInfo::exists(full))
        return;
    FIniFile = full;
    // LoadIcons() returns at once while this flag is set, so it has to fall before
    // ChangeIconSet().
    FIconsLoaded = false;
    ClearIconInfo();
    Load();
    ChangeIconSet();
    ReportErrors();
}

// Uses the first file ListIconSets() found and does nothing when it found none.
void TIconHandler::SetDefaultIconSet()
{
    if (FIniFiles.isEmpty())
        return;
    FIniFile = FPath + FIniFiles.first();
    ClearIconInfo();
    Load();
    ChangeIconSet();
    ReportErrors();
}

// Appends to the entries, so callers clear them first. A file that can't be read leaves one line
// in the error list and adds no entries.
void TIconHandler::Load()
{
    util::IniFile ini(FIniFile);
    if (!ini.load()) {
        FErrorList << QStringLiteral("File %1 not found.").arg(FIniFile);
        return;
    }
    FBaseIconDir = iconHandlerBaseDir(ini);
    // The section order matters to IconInfoByName(), which stops at the first entry of a name.
    for (const QString &section : {QStringLiteral("Allgemein"), FProgramName}) {
        for (const auto &[key, value] : ini.sectionValues(section)) {
            TIconInfo info = iconHandlerParseEntry(key, value);
            info.Section = section;
            FIconInfos.push_back(info);
        }
    }
}

void TIconHandler::FindIconIndexes()
{
    // The positions must be read before ChangeIconSet() writes new ones to the actions; once read,
    // they are not taken again while the flag is set.
    if (FIndexesFounded || !FActionManager)
        return;
    for (QAction *a : FActionManager->Actions) {
        if (!a)
            continue;
        if (TIconInfo *info = IconInfoByName(a->objectName())) {
            // Initial_IconIndex remembers where the action's picture sits in the list, so that
            // LoadIcon() can put the new one in the same place. -1 marks an action without a
            // position.
            info->Initial_IconIndex = ActionImageIndex(a);
            info->IconIndex = info->Initial_IconIndex;
        }
    }
    FIndexesFounded = true;
}

void TIconHandler::LoadIcons()
{
    if (FIconsLoaded)
        return;
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    FStartzeit = QDateTime::currentDateTime();
    // Either the handler's copies or the lists set from outside are filled, never both in one run.
    QPointer<TPngImageList> *lists = UsesHandlerCopies() ? FNewImageLists : FImageLists;
    for (int i = 0; i < 6; ++i)
        if (lists[i])
            lists[i]->BeginUpdate();
    if (UsesHandlerCopies()) {
        // Slots 0 and 2 are the 16 and 32 pixel copies. The pack variant appends its pictures, so
        // without this each change of set would add to those of the set before.
        for (int slot : {0, 2})
            if (lists[slot])
                lists[slot]->Clear();
    }
    for (int i = 0; i < 6; ++i)
        if (lists[i])
            LoadIconsOfSize(lists[i], kIconHandlerSizes[i]);
    for (int i = 0; i < 6; ++i)
        if (lists[i])
            lists[i]->EndUpdate();
    if (gui)
        QApplication::restoreOverrideCursor();
    FIconsLoaded = true;
}

void TIconHandler::LoadIconsOfSize(TPngImageList *List, int Size)
{
    const QString folder = FPath + FBaseIconDir + iconHandlerSizeFolder(Size);
    for (TIconInfo &info : FIconInfos) {
        // An entry that has only a caption names no picture, which is no error.
        if (info.IconFileName.isEmpty())
            continue;
        const QString path = folder + info.IconFileName;
        if (QFileInfo::exists(path))
            LoadIcon(List, info, path);
        else
            FErrorList << QStringLiteral("File %1 not found.").arg(path);
    }
}

void TIconHandler::LoadIcon(TPngImageList *List, TIconInfo &Entry, const QString &FileName)
{
    QImage image;
    if (!image.load(FileName)) {
        FErrorList << QStringLiteral("Error loading %1 EReadError: %2")
                          .arg(FileName, QStringLiteral("unreadable picture"));
        return;
    }
    if (image.width() <= 0) {
        FErrorList << QStringLiteral("File %1 seems to be empty").arg(FileName);
        return;
    }
    // A known position inside the list is overwritten, otherwise the picture goes to the end. In a
    // list of 10, position 5 is replaced, while 12 appends and yields 10. An entry has one
    // IconIndex for all sizes, so the size loaded last sets it and the lists must hold their
    // pictures in the same order.
    if (Entry.Initial_IconIndex != -1 && Entry.Initial_IconIndex < List->Count()) {
        List->Replace(Entry.Initial_IconIndex, image);
        Entry.IconIndex = Entry.Initial_IconIndex;
    } else {
        Entry.IconIndex = List->Add(image);
    }
}

// Indexes come first, as LoadIcon() needs them to place the pictures, and only then do the actions
// get texts and icons. Without an action manager the pictures still load and the callback still
// runs.
void TIconHandler::ChangeIconSet()
{
    FindIconIndexes();
    LoadIcons();
    if (FActionManager) {
        // Read after FindIconIndexes() on purpose: the pack variant exchanges these two lists
        // there.
        TPngImageList *small = FActionManager->Images;
        TPngImageList *large = FActionManager->LargeImages;
        for (QAction *a : FActionManager->Actions) {
            if (!a)
                continue;
            const TIconInfo *info = IconInfoByName(a->objectName());
            if (!info)
                continue;
            a->setText(info->Caption);
            a->setToolTip(info->Hint);
            a->setStatusTip(info->Hint);
            // Without a picture of its own the action keeps the one it was designed with.
            if (info->IconIndex < 0)
                continue;
            SetActionImageIndex(a, info->IconIndex);
            QIcon icon;
            // The same position is taken from both lists, so the icon holds a small and a large
            // picture and Qt picks the one that suits. A list that is absent or too short is
            // passed over.
            for (TPngImageList *list : {small, large})
                if (list && info->IconIndex >= 0 && info->IconIndex < list->Count())
                    icon.addPixmap(QPixmap::fromImage(list->Image(info->IconIndex)));
            // With no picture from either list the action keeps its present icon.
            if (!icon.isNull())
                a->setIcon(icon);
        }
    }
    if (OnIconsChanged)
        OnIconsChanged();
}

// The order counts: choosing the interface set also sets ribbon and application theme, so the
// values stored for those two are applied after it and win.
void TIconHandler::LoadRegistry()
{
    SetInterfaceSet(iconHandlerReadReg(QStringLiteral("InterfaceSet"), QStringLiteral("Blau")));
    FRibbonTheme = iconHandlerReadReg(QStringLiteral("RibbonTheme"), QStringLiteral("Ribbon - Luna"));
    ApplyAppTheme(iconHandlerReadReg(QStringLiteral("ApplicationTheme"), QStringLiteral("Mtn_Luna")));
    SetIniFile(iconHandlerReadReg(QStringLiteral("IconsTheme"), QStringLiteral("Blau")));
}

void TIconHandler::SaveRegistry()
{
    iconHandlerWriteReg(QStringLiteral("InterfaceSet"), FInterfaceSet);
    iconHandlerWriteReg(QStringLiteral("RibbonTheme"), FRibbonTheme);
    iconHandlerWriteReg(QStringLiteral("ApplicationTheme"), FAppTheme);
    // Only the file name is stored, because SetIniFile() puts FPath in front of it.
    iconHandlerWriteReg(QStringLiteral("IconsTheme"), QFileInfo(FIniFile).fileName());
}

// Forgets the current names without touching what is on screen. The setters skip a value they
// already hold, so after this even the same one is applied again.
void TIconHandler::ResetInterface()
{
    FInterfaceSet.clear();
    FRibbonTheme.clear();
    FAppTheme.clear();
    FIniFile.clear();
}

// Writes one line per action as "name=icon.png;tooltip;text", the order in which
// iconHandlerParseEntry() reads picture, hint and caption. Any folder in the argument is dropped;
// the file goes beside the program.
void TIconHandler::SaveActions(const QString &AFileName)
{
    if (!FActionManager)
        return;
    QFile file(ProgramDir() + QFileInfo(AFileName).fileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        ShowMessage(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(file.fileName()));
        return;
    }
    QTextStream out(&file);
    for (QAction *a : FActionManager->Actions)
        if (a)
            out << a->objectName() << "=icon.png;" << a->toolTip() << ';' << a->text() << '\n';
    ShowMessage(QStringLiteral("Saved."));
}

// ---- TIconHandlerDB ----

const QStringList &TIconHandlerDB::Fields()
{
    // One picture column per theme, in the order of the names in ListIconSets(): Blue.ini is DATA,
    // Color.ini DATA_S, Mono.ini DATA_W. The theme number of ImportFromIni() counts the same way.
    static const QStringList fields{QStringLiteral("DATA"), QStringLiteral("DATA_S"),
                                    QStringLiteral("DATA_W")};
    return fields;
}

TIconHandlerDB::TIconHandlerDB(const QString &AProgramName)
    : TIconHandler(AProgramName), FConnection(std::make_unique<db::Connection>())
{
    // The base constructor has already run its own versions of both steps; these replace its
    // folder and list with those of the pack.
    TIconHandlerDB::DeterminePath();
    TIconHandlerDB::ListIconSets();
}

TIconHandlerDB::~TIconHandlerDB() = default;

void TIconHandlerDB::DeterminePath()
{
    FPath = FolderBelowProgram(QStringLiteral("Keytabs"));
}

// Not files on disk but names that SetIniFile() turns into a column, so their order and number
// must match Fields().
void TIconHandlerDB::ListIconSets()
{
    FIniFiles = {QStringLiteral("Blue.ini"), QStringLiteral("Color.ini"), QStringLiteral("Mono.ini")};
}

void TIconHandlerDB::SetPath(const QString &value)
{
    FPath = iconHandlerWithSlash(value);
}

bool TIconHandlerDB::Connected() const
{
    return FConnection && FConnection->isOpen();
}

// An empty value means the default pack. A folder in the value replaces FPath; a bare name is
// sought in the present one. Entries are only cleared here, and a later SetIniFile() loads them
// from the new pack.
void TIconHandlerDB::SetDBFile(const QString &value)
{
    const QString given = value.isEmpty() ? QStringLiteral("IconsPack_Default.db3") : value;
    const QFileInfo fi(given);
    const QString folder = given.contains(QLatin1Char('/')) ? iconHandlerWithSlash(fi.path()) : QString();
    const QString fileName = fi.fileName();
    // FDBFile holds a bare name, so only a value without a folder can match; one with a folder
    // opens the pack anew.
    if (folder + fileName == FDBFile)
        return;
    FDBFile = fileName;
    if (!folder.isEmpty())
        FPath = folder;
    FConnection->close();
    // Without the file the connection stays closed, and Load() and LoadIconsOfSize() then do
    // nothing. The pack is opened read-only; for changes OpenForWriting() is needed.
    if (QFileInfo::exists(FPath + FDBFile)) {
        db::ConnectionParams params;
        params.kind = db::DriverKind::SQLite;
        params.database = FPath + FDBFile;
        params.readOnly = true;
        if (!FConnection->open(params))
            FConnection->close();
    }
    FIconsLoaded = false;
    ClearIconInfo();
}

// Opens the pack, with the option to create it, for ImportFromIni() and SaveActionsInDB(). Path
// and name are taken over before the result is known, so callers must check the return value.
bool TIconHandlerDB::OpenForWriting(const QString &fileName)
{
    FConnection->close();
    db::ConnectionParams params;
    params.kind = db::DriverKind::SQLite;
    params.database = fileName;
    params.options.insert(QStringLiteral("create"), true);
    const QFileInfo fi(fileName);
    FPath = iconHandlerWithSlash(fi.absolutePath());
    FDBFile = fi.fileName();
    FIconsLoaded = false;
    ClearIconInfo();
    return FConnection->open(params);
}

// Unlike the base class it looks for no file, as the name only selects a column: "Color" becomes
// "Color.ini", position 1, and FField becomes DATA_S. A name not in the list leaves FField as it
// was.
void TIconHandlerDB::SetIniFile(const QString &Value)
{
    if (QFileInfo(FIniFile).fileName().compare(Value, Qt::CaseInsensitive) == 0)
        return;
    FIconsetName = QFileInfo(Value).completeBaseName();
    QString name = Value;
    if (QFileInfo(name).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) != 0)
        name += QStringLiteral(".ini");
    FIniFile = name;
    FIconsLoaded = false;
    for (int i = 0; i < FIniFiles.size(); ++i)
        if (FIniFiles.at(i).compare(name, Qt::CaseInsensitive) == 0)
            FField = Fields().at(i);
    ClearIconInfo();
    Load();
    ChangeIconSet();
    ReportErrors();
}

// Runs one prepared query twice, for the general section and for the program's. The entries get an
// ActionID instead of a picture file name, and by it LoadIconsOfSize() finds their pictures.
void TIconHandlerDB::Load()
{
    if (!Connected())
        return;
    auto stmt = FConnection->prepare(
        QStringLiteral("SELECT ID, Name, Caption, Hint FROM Actions WHERE AppName=? ORDER BY ID"));
    if (!stmt) {
        FErrorList << FConnection->lastErrorText();
        return;
    }
    for (const QString &section : {QStringLiteral("Allgemein"), FProgramName}) {
        // The statement must be reset before it can take the second section's name.
        stmt->reset();
        stmt->bind(0, section);
        if (!stmt->exec()) {
            FErrorList << stmt->error().message;
            return;
        }
        while (stmt->next()) {
            TIconInfo info;
            info.ActionID = stmt->value(0).toInt();
            info.ActionName = stmt->value(1).toString();
            info.Caption = stmt->value(2).toString();
            info.Hint = stmt->value(3).toString();
            info.Section = section;
            FIconInfos.push_back(info);
        }
    }
}

void TIconHandlerDB::FindIconIndexes()
{
    if (!FActionManager)
        return;
    // The manager is moved from the outside lists to the handler's copies, so the pack's pictures
    // don't overwrite the originals. If it already uses a copy or some other list, nothing
    // changes.
    if (FImageLists[0] && FActionManager->Images == FImageLists[0])
        FActionManager->Images = FNewImageLists[0];
    if (FImageLists[2] && FActionManager->LargeImages == FImageLists[2])
        FActionManager->LargeImages = FNewImageLists[2];
    for (QAction *a : FActionManager->Actions) {
        if (!a)
            continue;
        if (TIconInfo *info = IconInfoByName(a->objectName())) {
            info->Initial_IconIndex = ActionImageIndex(a);
            // The action's position would point at another action's picture when its own is
            // missing from the pack; until a picture loads the entry has none.
            if (!FIconsLoaded)
                info->IconIndex = -1;
        }
    }
    FIndexesFounded = true;
}

void TIconHandlerDB::LoadIcons()
{
    TIconHandler::LoadIcons();
}

void TIconHandlerDB::LoadIconsOfSize(TPngImageList *List, int Size)
{
    // Without entries there is nothing to ask for.
    if (!Connected() || FIconInfos.empty())
        return;
    // One mark per entry, with the size last: three entries give IN (?,?,?) and the parameters are
    // their three IDs followed by the size.
    QStringList marks;
    QVariantList params;
    for (const TIconInfo &info : FIconInfos) {
        marks << QStringLiteral("?");
        params << info.ActionID;
    }
    params << Size;
    // A column name can't be bound as a parameter and goes into the SQL text itself, so only a
    // name from Fields() is let through; anything else reads DATA.
    const QString column = Fields().contains(FField) ? FField : QStringLiteral("DATA");
    db::ResultSet rows;
    const QString sql =
        QStringLiteral("SELECT ID, Action_ID, %1 FROM Icons WHERE (Action_ID IN (%2)) AND (Size=?) "
                       "ORDER BY Action_ID")
            .arg(column, marks.join(QLatin1Char(',')));
    if (!FConnection->select(sql, rows, params)) {
        FErrorList << FConnection->lastErrorText();
        return;
    }
    for (const QVariantList &row : rows.rows) {
        TIconInfo *entry = IconInfoByID(row.value(1).toInt());
        if (!entry)
            continue;
        // LoadIcon() takes a file name, which a database row doesn't have, so ID and bytes reach
        // it through these two members.
        FCurrentIconId = row.value(0).toInt();
        FCurrentBlob = row.value(2).toByteArray();
        LoadIcon(List, *entry, QString());
    }
    FCurrentBlob.clear();
}

// Ignores the file name and reads the row that LoadIconsOfSize() has just put into the members. It
// appends without regard to Initial_IconIndex, which works because LoadIcons() empties the 16 and
// 32 pixel copies first.
void TIconHandlerDB::LoadIcon(TPngImageList *List, TIconInfo &Entry, const QString &)
{
    QImage image;
    // A blob of 32 bytes or fewer is not decoded and counts as empty; data that can't be decoded
    // ends in the same message, as its image has no width.
    if (FCurrentBlob.size() > 32)
        image.loadFromData(FCurrentBlob, "PNG");
    if (FCurrentBlob.size() > 32 && image.width() > 0) {
        Entry.IconIndex = List->Add(image);
    } else {
        FErrorList << QStringLiteral("File in table ICONS with ID=%1 seems to be empty").arg(FCurrentIconId);
    }
}

// Serves sizes 16 and 32 only and gives a null image for another size, an unknown action or an
// entry whose picture didn't load.
QImage TIconHandlerDB::GetIconForAction(const QString &AActionName, int AIconSize) const
{
    const int slot = AIconSize == 16 ? 0 : AIconSize == 32 ? 2 : -1;
    if (slot < 0 || !FNewImageLists[slot])
        return {};
    for (const TIconInfo &info : FIconInfos)
        if (info.ActionName.compare(AActionName, Qt::CaseInsensitive) == 0)
            return FNewImageLists[slot]->Image(info.IconIndex);
    return {};
}

// -1 when the pack has no such action. Both sides are put in upper case, so that names match
// regardless of case as in IconInfoByName().
int TIconHandlerDB::FindActionId(const QString &name)
{
    const QVariant id =
        FConnection->scalar(QStringLiteral("SELECT ID FROM Actions WHERE UPPER(Name)=?"), {name.toUpper()});
    return id.isValid() ? id.toInt() : -1;
}

// Copies the pictures of an ini set into one theme column of the pack, adding actions that are
// missing. The pack must be open for writing, and theme numbers run from 0 to 2 as in Fields().
void TIconHandlerDB::ImportFromIni(const QString &AIniFile, int AThemeNumber)
{
    if (!Connected())
        return;
    if (!QFileInfo::exists(AIniFile)) {
        ShowMessage(QStringLiteral("File %1not exists").arg(AIniFile));
        return;
    }
    if (AThemeNumber < 0 || AThemeNumber > 2) {
        ShowMessage(QStringLiteral("Wrong theme index: %1").arg(AThemeNumber));
        return;
    }
    const QString column = Fields().at(AThemeNumber);
    util::IniFile ini(AIniFile);
    ini.load();
    const QString iniFolder = iconHandlerWithSlash(QFileInfo(AIniFile).absolutePath());
    const QString base = iconHandlerBaseDir(ini);
    std::vector<TIconInfo> entries;
    for (const QString &section : ini.sectionNames()) {
        // This section holds settings such as BaseDir, not actions.
        if (section.toUpper() == QLatin1String("INFO"))
            continue;
        for (const auto &[key, value] : ini.sectionValues(section)) {
            TIconInfo info = iconHandlerParseEntry(key, value);
            info.Section = section;
            entries.push_back(info);
        }
    }
    // One import is one change of the pack: all of it or nothing.
    db::Transaction transaction(*FConnection);
    const int count = int(entries.size());
    for (int size : {16, 32}) {
        // Starts again for each size: with 10 entries the callback hears 1 to 10 twice, each time
        // out of 10.
        int done = 0;
        for (const TIconInfo &entry : entries) {
            // Pictures are sought relative to the ini file's own folder, not in FPath, which
            // belongs to the pack.
            const QString path = iniFolder + base + iconHandlerSizeFolder(size) + entry.IconFileName;
            QFile file(path);
            if (!entry.IconFileName.isEmpty() && file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                // An action is added only once a picture of it could be opened. The pass for size
                // 32 then finds the row the pass for 16 added.
                int id = FindActionId(entry.ActionName);
                if (id < 0) {
                    id = FConnection->execute(
                             QStringLiteral(
                                 "INSERT INTO Actions (Name, AppName, Caption, Hint) VALUES (?, ?, ?, ?)"),
                             {entry.ActionName, entry.Section, entry.Caption, entry.Hint})
                             ? FConnection->scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt()
                             : -1;
                }
                if (id > 0) {
                    const QVariant iconId = FConnection->scalar(
                        QStringLiteral("SELECT ID FROM Icons WHERE (Action_ID=?) AND (Size=?)"), {id, size});
                    // An existing row gets only this theme's column changed, so the pictures of
                    // the other themes survive; a new row has only this one filled.
                    const bool ok =
                        iconId.isValid()
                            ? FConnection->execute(
                                  QStringLiteral("UPDATE Icons SET %1=? WHERE ID=?").arg(column),
                                  {bytes, iconId})
                            : FConnection->execute(
                                  QStringLiteral(
                                      "INSERT INTO Icons (Action_ID, Size, FileName, %1) VALUES (?, ?, ?, ?)")
                                      .arg(column),
                                  {id, size, QFileInfo(path).fileName(), bytes});
                    if (!ok)
                        FErrorList << FConnection->lastErrorText();
                } else {
                    FErrorList << FConnection->lastErrorText();
                }
            } else {
                // An entry that names no picture lands here as well, and the path in the message
                // then ends at the folder.
                FErrorList << QStringLiteral("File %1 not found.").arg(path);
            }
            if (OnImportProgress)
                OnImportProgress(++done, count);
        }
    }
    if (!transaction.commit())
        FErrorList << FConnection->lastErrorText();
    ShowMessage(QStringLiteral("Done!"));
}

// Adds the linked actions the pack doesn't know yet, with their text as caption and tooltip as
// hint. Those already present are left as they are.
void TIconHandlerDB::SaveActionsInDB()
{
    if (!Connected() || !FActionManager)
        return;
    auto png = [](const QImage &image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    db::Transaction transaction(*FConnection);
    for (QAction *a : FActionManager->Actions) {
        // Leaving these out means a second run doesn't enter the same action twice.
        if (!a || FindActionId(a->objectName()) >= 0)
            continue;
        if (!FConnection->execute(
                QStringLiteral("INSERT INTO Actions (Name, AppName, Caption, Hint) VALUES (?, ?, ?, ?)"),
                {a->objectName(), FProgramName, a->text(), a->toolTip()})) {
            FErrorList << FConnection->lastErrorText();
            continue;
        }
        const int id = FConnection->scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
        const int index = ActionImageIndex(a);
        // Without a picture position the action is stored with its texts alone.
        if (index == -1)
            continue;
        for (int size : {16, 32}) {
            TPngImageList *list = ImageList(size);
            // A size whose list is absent or too short is left out. Pictures go into DATA, the
            // first theme's column.
            if (list && index < list->Count())
                FConnection->execute(
                    QStringLiteral("INSERT INTO Icons (Action_ID, Size, DATA) VALUES (?, ?, ?)"),
                    {id, size, png(list->Image(index))});
        }
    }
    if (!transaction.commit())
        FErrorList << FConnection->lastErrorText();
}

void TIconHandlerDB::ConfigureComponents()
{
    // Buttons take their pictures from their actions' icons; small ones show the 16-pixel picture.
    if (!FLinkedForm)
        return;
    for (QToolButton *button : FLinkedForm->findChildren<QToolButton *>()) {
        const QAction *action = button->defaultAction();
        // The height is read as it is at the time of the call, so the window should have its
        // layout by then. A button of 32 pixels or more, or one whose action has no picture
        // position, keeps its icon size.
        if (action && ActionImageIndex(action) >= 0 && button->height() < 32)
            button->setIconSize(QSize(16, 16));
    }
}
