#pragma once

// The dynamic subreport: a subreport that names a template file and loads that file's body each
// time the main report starts, so that many templates share one header, footer or title part
// kept centrally. It writes a subject and three mailing notes into the like-named user objects
// of the loaded part. The program registers the class and installs the environment (its folders
// and dialogs); the engine alone looks beside the main template and asks nothing.

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/report/template.h"

namespace report {

struct ComponentStartContext;

enum class TSubRepOrtType { rtHeader, rtFooter, rtTitle, rtDefault };

struct DynamicSubreportFolders
{
    QString subreports;   // the settings' subreport folder
    QString headerFooter; // the settings' header and footer folder
    QString current;      // the current template folder
    // Folders a named file may lie in besides the three above (the template folders).
    QStringList roots;
};

struct DynamicSubreportEnvironment
{
    // The folders for a run of the main template at this path.
    std::function<DynamicSubreportFolders(const QString &templatePath)> folders;
    // The information box about a missing file.
    std::function<void(const QString &text)> information;
    // The open dialog for another file (caption, folder, filter in Qt's form); empty: cancelled.
    std::function<QString(const QString &caption, const QString &folder, const QString &filter)> chooseFile;
    // A plain message box about a file that did not load.
    std::function<void(const QString &text)> error;
};

// Installs the environment; returns the one installed before.
DynamicSubreportEnvironment setDynamicSubreportEnvironment(DynamicSubreportEnvironment env);
const DynamicSubreportEnvironment &dynamicSubreportEnvironment();

// The kind of a dynamic subreport in a band of this kind.
TSubRepOrtType subreportTypeOf(BandKind band);

// A component of the class, seen through its published properties.
class TmyDynamicLoadingSubRepOrt
{
public:
    static QString kindName();        // "dynamicSubreport"
    static QString defaultFileName(); // "Neuer_DynSubRepOrt.rtm"
    // The file name the loaded part carries afterwards, so that saving never writes into its file.
    static QString detachedFileName(); // "Neuer_SubrepOrt.rtm"
    // A new component of the class with its defaults.
    static Component create(const QString &name = QString());
    static bool isDynamic(const Component &c);

    explicit TmyDynamicLoadingSubRepOrt(Component &component, BandKind band = BandKind::Detail);

    bool AutomatedLoad() const;
    void SetAutomatedLoad(bool on);
    QString FileName() const;
    void SetFileName(const QString &fileName);
    QString Betreff() const;
    void SetBetreff(const QString &text);
    QString Versandvermerk(int number) const; // 1..3
    void SetVersandvermerk(int number, const QString &text);

    TSubRepOrtType SubRepOrtType() const { return m_type; }
    // "Dynamischer Titel", "Dynamischer Kopf", "Dynamischer Fuß" or "Dynamischer Subreport",
    // followed by " <FileName>".
    QString Caption() const;
    static QString caption(TSubRepOrtType type, const QString &fileName);

    // Where FileName is looked for: the named file when it exists, else the current template
    // folder, then the two settings' folders in the kind's order; may not exist.
    static QString searchFile(const QString &fileName, TSubRepOrtType type,
                              const DynamicSubreportFolders &folders);

    // The run's main template and the templates above this component (canonical paths).
    void SetLoadContext(const QString &templatePath, const QStringList &chain);
    // Sets FileName and loads it; true when a part is loaded.
    bool LoadFromFile(const QString &fileName);
    // Loads the template body at path (header rule applied) into the component.
    bool LoadFromStream(const QString &path, QString *error = nullptr);
    // The canonical path of the file loaded last (empty: none).
    QString LoadedPath() const { return m_loadedPath; }
    bool Loaded() const;

    // Registers the class with the engine (false when it was there already) and removes it.
    static bool registerClass();
    static void unregisterClass();

private:
    bool load();
    void writeTexts();
    static QString start(Component &c, const ComponentStartContext &ctx);

    Component &m_c;
    TSubRepOrtType m_type;
    QString m_templatePath;
    QStringList m_chain;
    QString m_loadedPath;
};

} // namespace report
