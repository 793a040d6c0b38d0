#pragma once

// Icon sets: pictures, captions and hints of the main window's actions from an exchangeable set,
// and the three interface sets (application style, ribbon colours, icon set). TIconHandler reads
// an ini set with picture folders; TIconHandlerDB (the one the program uses) reads the icon pack,
// an SQLite file opened read-only through core/db.
//
// The main window, in this order: create TIconHandlerDB("Tessil3"); set OnIconsChanged;
// SetShowWarnings(false); SetLinkedForm(this); SetActionManager(ribbon actions); SetImageList(16/32,
// its lists); SetDBFile("Tessil_Icons.db3"); SetInterfaceSet(setting, "Luna"); SetIniFile(setting,
// "Blue"); ConfigureComponents(). The pack "Keytabs/Tessil_Icons.db3" is built beside the program.
//
// Load errors are never raised: the handler collects them as lines (GetErrors) and shows them
// only when ShowWarnings is on. It installs no global exception hook.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace db {
class Connection;
}

// A list of same-sized pictures; actions refer to them by position ("ImageIndex" property).
class TPngImageList : public QObject
{
    Q_OBJECT
public:
    explicit TPngImageList(int size, QObject *parent = nullptr);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetSize(int width, int height);
    int Count() const { return int(FImages.size()); }
    int Add(const QImage &image);
    void Replace(int index, const QImage &image);
    QImage Image(int index) const;
    void Clear() { FImages.clear(); }
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate() { FUpdating = FUpdating > 0 ? FUpdating - 1 : 0; }

private:
    int FWidth;
    int FHeight;
    int FUpdating = 0;
    QList<QImage> FImages;
};

// The actions that receive captions, hints and pictures, with their small and large lists.
struct TIconActionManager
{
    QList<QPointer<QAction>> Actions;
    QPointer<TPngImageList> Images;      // 16 pixels
    QPointer<TPngImageList> LargeImages; // 32 pixels
    int IndexOf(const QAction *action) const;
};

// Image index of an action (-1: none), kept as a property since a QAction has only an icon.
int ActionImageIndex(const QAction *action);
void SetActionImageIndex(QAction *action, int index);

struct TInterfaceSetInfo
{
    QString Name;
    QString RibbonThemeName;
    QString AppThemeName;
    QString ICOsIniFileName;
};

struct TIconInfo
{
    int ActionID = 0;
    QString ActionName;
    QString Caption;
    QString Hint;
    QString IconFileName;
    int IconIndex = -1;
    int Initial_IconIndex = -1;
    QString Section; // program section the entry came from (pack import)
};

// Ribbon colour schemes the ribbon style names select.
enum class TRibbonStyle { Office2007Luna, Office2007Silver, Windows10, Custom };

struct TRibbonColours
{
    QColor Background;
    QColor Tab;
    QColor Text;
};

class TIconHandler
{
public:
    explicit TIconHandler(const QString &AProgramName);
    virtual ~TIconHandler();
    TIconHandler(const TIconHandler &) = delete;
    TIconHandler &operator=(const TIconHandler &) = delete;

    // The operations a variant overrides.
    virtual void SetIniFile(const QString &Value);
    virtual void DeterminePath();
    virtual void ListIconSets();
    virtual void LoadIcons();
    virtual void LoadIconsOfSize(TPngImageList *List, int Size);
    virtual void LoadIcon(TPngImageList *List, TIconInfo &Entry, const QString &FileName);
    virtual void FindIconIndexes();
    virtual void Load();

    int IconInfosCount() const { return int(FIconInfos.size()); }
    TIconInfo *GetIconInfo(int Index); // nullptr outside the list
    TIconInfo *IconInfoByName(const QString &AName);
    TIconInfo *IconInfoByID(int AID);
    const TInterfaceSetInfo *GetInterfaceInfo(int Index) const;
    int InterfaceInfoCount() const { return int(FInterfaceInfoList.size()); }
    QString GetIniFiles(int Index) const;
    int IniFilesCount() const { return int(FIniFiles.size()); }
    QString GetErrors() const { return FErrorList.join(QLatin1Char('\n')); }
    const QStringList &ErrorList() const { return FErrorList; }
    void ClearIconInfo() { FIconInfos.clear(); }
    void SetDefaultIconSet();
    void LoadRegistry();
    void SaveRegistry();
    void ResetInterface();
    void SaveActions(const QString &AFileName);
    void ChangeIconSet();

    TIconActionManager *ActionManager() const { return FActionManager; }
    void SetActionManager(TIconActionManager *manager) { FActionManager = manager; }
    TPngImageList *ImageList(int size) const;
    void SetImageList(int size, TPngImageList *list);
    TPngImageList *ImageList_16_new() const { return FNewImageLists[0]; }
    TPngImageList *ImageList_32_new() const { return FNewImageLists[2]; }
    QWidget *LinkedForm() const { return FLinkedForm; }
    void SetLinkedForm(QWidget *form);
    qint64 LadeZeit() const { return FStartzeit.msecsTo(QDateTime::currentDateTime()); }
    QString IconsetName() const { return FIconsetName; }
    bool ShowWarnings() const { return FShowWarnings; }
    void SetShowWarnings(bool value) { FShowWarnings = value; }
    QString InterfaceSet() const { return FInterfaceSet; }
    void SetInterfaceSet(const QString &value);
    QString IniFile() const { return FIniFile; }
    bool AppThemeChanging() const { return FAppThemeChanging; }
    QString AppTheme() const { return FAppTheme; }
    QString RibbonTheme() const { return FRibbonTheme; }
    const QStringList &AppThemesList() const { return FAppThemesList; }
    TRibbonStyle RibbonStyle() const;
    QString Path() const { return FPath; }

    std::function<void()> OnIconsChanged;
    // Told before an application style is applied (the options dialog waits for it).
    std::function<void(const QString &)> OnAppThemeChanging;
    // Messages the handler shows; when unset they go to a message box while ShowWarnings is on.
    std::function<void(const QString &)> OnMessage;

    static TRibbonColours RibbonColours(TRibbonStyle style);
    static QPalette PaletteForAppTheme(const QString &themeName);
    // The program folder, overridable for tests and the pack tool.
    static QString ProgramDir();

protected:
    void ShowMessage(const QString &text);
    void ReportErrors();
    void ApplyAppTheme(const QString &name);
    void ReadStyleNames();
    void BuildInterfaceSets();
    QString FolderBelowProgram(const QString &sub);
    virtual bool UsesHandlerCopies() const { return false; }

    QString FPath;
    QString FProgramName;
    QString FBaseIconDir;
    QStringList FIniFiles;
    QString FIniFile;
    QStringList FErrorList;
    QString FRegistryKey;
    std::vector<TIconInfo> FIconInfos;
    TIconActionManager *FActionManager = nullptr;
    TIconActionManager FOwnActions; // filled when a linked form brings its own actions
    QPointer<TPngImageList> FImageLists[6];
    QPointer<TPngImageList> FNewImageLists[6];
    bool FIconsLoaded = false;
    bool FIndexesFounded = false;
    QString FInterfaceSet;
    QStringList FAppThemesList;
    QList<TRibbonStyle> FRibbonThemesList;
    std::vector<TInterfaceSetInfo> FInterfaceInfoList;
    QString FRibbonTheme;
    QString FAppTheme;
    bool FAppThemeChanging = false;
    QPointer<QWidget> FLinkedForm;
    QDateTime FStartzeit;
    QString FIconsetName;
    bool FShowWarnings = true;
};

class TIconHandlerDB : public TIconHandler
{
public:
    explicit TIconHandlerDB(const QString &AProgramName);
    ~TIconHandlerDB() override;

    void SetIniFile(const QString &Value) override;
    void DeterminePath() override;
    void ListIconSets() override;
    void LoadIcons() override;
    void LoadIconsOfSize(TPngImageList *List, int Size) override;
    void LoadIcon(TPngImageList *List, TIconInfo &Entry, const QString &FileName) override;
    void FindIconIndexes() override;
    void Load() override;

    void SetPath(const QString &value);
    QString DBFile() const { return FDBFile; }
    void SetDBFile(const QString &value);
    bool Connected() const;
    QString Field() const { return FField; }
    // Opens (and creates) a pack for building it; the program itself only reads packs.
    bool OpenForWriting(const QString &fileName);
    db::Connection *Connection() const { return FConnection.get(); }

    QImage GetIconForAction(const QString &AActionName, int AIconSize) const;
    void ImportFromIni(const QString &AIniFile, int AThemeNumber);
    void SaveActionsInDB();
    void ConfigureComponents();

    std::function<void(int Progress, int Count)> OnImportProgress;

    static const QStringList &Fields();

protected:
    bool UsesHandlerCopies() const override { return true; }

private:
    int FindActionId(const QString &name);

    std::unique_ptr<db::Connection> FConnection;
    QString FDBFile;
    QString FField = QStringLiteral("DATA");
    // The picture row being read while the pictures of one size load.
    QByteArray FCurrentBlob;
    int FCurrentIconId = 0;
};
