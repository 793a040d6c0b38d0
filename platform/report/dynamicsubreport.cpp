/*
 * Fills a component with the body of a template file and writes the component's own texts into it.
 * At report start the start() callback wraps the component and runs load(), which finds the file,
 * checks where it lies and how deeply parts are nested, reads it and then writes the texts.
 * Settings live in the component's properties, so they outlast the short-lived wrapper. Folders
 * and dialogs come from one process-wide environment that has to be installed before a load needs
 * it; without its callbacks, messages go to the log as warnings.
 */
#include "platform/report/dynamicsubreport.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/report/componentclasses.h"
#include "platform/report/templatexml.h"

namespace report {

namespace {

// These strings are built during static initialisation, so create() and registerClass(), which use
// them, must not run from another file's static initialiser.
const QString kFileName = QStringLiteral("fileName");
const QString kAutomatedLoad = QStringLiteral("automatedLoad");
const QString kBetreff = QStringLiteral("betreff");

QString vermerkProperty(int number)
{
    return QStringLiteral("versandvermerk%1").arg(number);
}

// Built on first use, so it is ready whatever the order of static initialisation. The whole
// process shares this one object, and no lock guards it.
DynamicSubreportEnvironment &environment()
{
    static DynamicSubreportEnvironment env;
    return env;
}

// Folders do not count. The empty path inFolder() gives for a missing folder or name is turned
// down here, so callers need no check of their own.
bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The file of this name in the folder; templates written on other systems name their parts in
// any letter case, so a single entry differing only in case is taken too.
QString inFolder(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (isFile(exact))
        return exact;
    // entryList() reads its argument as a wildcard: "kopf[1].rtm" would match "kopf1.rtm", a
    // different file.
    if (name.contains(QRegularExpression(QStringLiteral("[*?\\[\\]]"))))
        return exact; // a name, never a pattern
    const QStringList same = dir.entryList({name}, QDir::Files | QDir::CaseSensitive);
    if (same.isEmpty()) {
        // Without the CaseSensitive flag the filter ignores case. If "Kopf.rtm" and "KOPF.rtm"
        // both exist, a search for "kopf.rtm" finds two entries and picks neither; the path as
        // written is returned.
        const QStringList any = dir.entryList({name}, QDir::Files);
        if (any.size() == 1)
            return dir.filePath(any.first());
    }
    return exact;
}

bool inside(const QString &canonical, const QString &folder)
{
    // A folder that does not exist has an empty canonical path and contains nothing. The added
    // slash keeps "/berichte2/a.rtm" from counting as inside "/berichte".
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && canonical.startsWith(root + QLatin1Char('/'));
}

// Collects all matches, those in nested subreports included, since a name may occur more than
// once. The pointers lead into the body's own lists and hold only until bands or components are
// added or removed.
void findUserObjects(ReportBody &body, const QString &name, QList<Component *> &out)
{
    for (Band &band : body.bands) {
        for (Component &c : band.components) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0 &&
                (c.kind == ComponentKind::UserObject || c.kind == ComponentKind::Label ||
                 c.kind == ComponentKind::Memo))
                out << &c;
            if (c.subreport)
                findUserObjects(*c.subreport, name, out);
        }
    }
}

void setText(ReportBody &body, const QString &name, const QString &text)
{
    QList<Component *> found;
    findUserObjects(body, name, found);
    for (Component *c : std::as_const(found))
        c->text = text;
}

} // namespace

// The old environment is handed back so that a caller can install its own for a while and then
// restore the former one.
DynamicSubreportEnvironment setDynamicSubreportEnvironment(DynamicSubreportEnvironment env)
{
    DynamicSubreportEnvironment old = std::move(environment());
    environment() = std::move(env);
    return old;
}

const DynamicSubreportEnvironment &dynamicSubreportEnvironment()
{
    return environment();
}

// The type decides which settings folder searchFile() tries first and how captions and messages
// are worded.
TSubRepOrtType subreportTypeOf(BandKind band)
{
    switch (band) {
    case BandKind::Title:
        return TSubRepOrtType::rtTitle;
    case BandKind::PageHeader:
    case BandKind::GroupHeader:
        return TSubRepOrtType::rtHeader;
    case BandKind::PageFooter:
    case BandKind::GroupFooter:
        return TSubRepOrtType::rtFooter;
    default:
        return TSubRepOrtType::rtDefault;
    }
}

QString TmyDynamicLoadingSubRepOrt::kindName()
{
    return QStringLiteral("dynamicSubreport");
}

QString TmyDynamicLoadingSubRepOrt::defaultFileName()
{
    return QStringLiteral("Neuer_DynSubRepOrt.rtm");
}

QString TmyDynamicLoadingSubRepOrt::detachedFileName()
{
    return QStringLiteral("Neuer_SubrepOrt.rtm");
}

bool TmyDynamicLoadingSubRepOrt::isDynamic(const Component &c)
{
    return c.className == kindName();
}

// The single source of the default properties: registerClass() takes its list from here, so a new
// property needs adding only in this place.
Component TmyDynamicLoadingSubRepOrt::create(const QString &name)
{
    Component c;
    c.kind = ComponentKind::Subreport;
    c.name = name;
    c.className = kindName();
    c.properties = {{kAutomatedLoad, QStringLiteral("true")},
                    {kFileName, defaultFileName()},
                    {QStringLiteral("parentWidth"), QString()},
                    {QStringLiteral("shiftRelativeTo"), QString()},
                    {kBetreff, QString()},
                    {vermerkProperty(1), QString()},
                    {vermerkProperty(2), QString()},
                    {vermerkProperty(3), QString()}};
    return c;
}

// Keeps a reference, not a copy: the component must outlive this object, and setters change it
// directly.
TmyDynamicLoadingSubRepOrt::TmyDynamicLoadingSubRepOrt(Component &component, BandKind band)
    : m_c(component), m_type(subreportTypeOf(band))
{
}

// An empty value counts as on, so a component without a stored setting still loads. Other texts
// than "true" and "1", such as "false", switch loading off.
bool TmyDynamicLoadingSubRepOrt::AutomatedLoad() const
{
    const QString v = m_c.property(kAutomatedLoad).trimmed();
    return v.isEmpty() || v == QLatin1String("true") || v == QLatin1String("1");
}

void TmyDynamicLoadingSubRepOrt::SetAutomatedLoad(bool on)
{
    m_c.setProperty(kAutomatedLoad, on ? QStringLiteral("true") : QStringLiteral("false"));
}

QString TmyDynamicLoadingSubRepOrt::FileName() const
{
    return m_c.property(kFileName);
}

void TmyDynamicLoadingSubRepOrt::SetFileName(const QString &fileName)
{
    m_c.setProperty(kFileName, fileName);
}

QString TmyDynamicLoadingSubRepOrt::Betreff() const
{
    return m_c.property(kBetreff);
}

void TmyDynamicLoadingSubRepOrt::SetBetreff(const QString &text)
{
    if (text != Betreff())
        m_c.setProperty(kBetreff, text);
    // Written even when the property did not change, because the loaded part may still show a
    // different text.
    if (Loaded())
        setText(*m_c.subreport, QStringLiteral("Betreff"), text);
}

QString TmyDynamicLoadingSubRepOrt::Versandvermerk(int number) const
{
    return number >= 1 && number <= 3 ? m_c.property(vermerkProperty(number)) : QString();
}

void TmyDynamicLoadingSubRepOrt::SetVersandvermerk(int number, const QString &text)
{
    // Only the numbers 1 to 3 have a property; others are ignored here and read back as empty.
    if (number < 1 || number > 3)
        return;
    if (text != Versandvermerk(number))
        m_c.setProperty(vermerkProperty(number), text);
    if (Loaded())
        setText(*m_c.subreport, QStringLiteral("Versandvermerk%1").arg(number), text);
}

// Tells whether the component has a body at all, including one it held before load() was called.
bool TmyDynamicLoadingSubRepOrt::Loaded() const
{
    return m_c.subreport != nullptr;
}

// For rtHeader and "kopf.rtm" the result is "Dynamischer Kopf <kopf.rtm>"; an empty file name
// leaves the brackets out.
QString TmyDynamicLoadingSubRepOrt::caption(TSubRepOrtType type, const QString &fileName)
{
    QString text;
    switch (type) {
    case TSubRepOrtType::rtTitle:
        text = QStringLiteral("Dynamischer Titel");
        break;
    case TSubRepOrtType::rtHeader:
        text = QStringLiteral("Dynamischer Kopf");
        break;
    case TSubRepOrtType::rtFooter:
        text = QStringLiteral("Dynamischer Fuß");
        break;
    case TSubRepOrtType::rtDefault:
        text = QStringLiteral("Dynamischer Subreport");
        break;
    }
    if (!fileName.isEmpty())
        text += QStringLiteral(" <") + fileName + QLatin1Char('>');
    return text;
}

QString TmyDynamicLoadingSubRepOrt::Caption() const
{
    return caption(m_type, FileName());
}

// Apart from an existing full path, only the last part of the name counts. For rtTitle,
// "alt\kopf.rtm" is looked up as "kopf.rtm" in the current folder, then in headerFooter, then in
// subreports; rtDefault swaps the last two.
QString TmyDynamicLoadingSubRepOrt::searchFile(const QString &fileName, TSubRepOrtType type,
                                               const DynamicSubreportFolders &folders)
{
    const QString named = QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only a full path names a file by itself; a relative one would depend on the working folder.
    if (QDir::isAbsolutePath(named) && isFile(named))
        return named;
    const QString name = named.section(QLatin1Char('/'), -1);
    const QString current = inFolder(folders.current, name);
    if (isFile(current))
        return current;
    const QString sub = inFolder(folders.subreports, name);
    const QString headerFooter = inFolder(folders.headerFooter, name);
    const QString first = type == TSubRepOrtType::rtDefault ? sub : headerFooter;
    const QString second = type == TSubRepOrtType::rtDefault ? headerFooter : sub;
    if (isFile(first))
        return first;
    if (isFile(second))
        return second;
    // Nothing was found. The path in the preferred folder is returned, or an empty one if that
    // folder is not set, so the caller has to test it with isFile().
    return first;
}

// Call this before loading: the path supplies the current folder when the environment names none,
// and the chain is what load() checks for cycles and depth.
void TmyDynamicLoadingSubRepOrt::SetLoadContext(const QString &templatePath, const QStringList &chain)
{
    m_templatePath = templatePath;
    m_chain = chain;
}

// The new name stays in the property even if loading fails.
bool TmyDynamicLoadingSubRepOrt::LoadFromFile(const QString &fileName)
{
    SetFileName(fileName);
    return load();
}

bool TmyDynamicLoadingSubRepOrt::LoadFromStream(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    Template part;
    QString message, detail;
    // readTemplate skips the binary header that files written elsewhere carry.
    if (!readTemplate(file.readAll(), part, &message, &detail)) {
        if (error)
            *error = detail.isEmpty() ? message : message + QStringLiteral(": ") + detail;
        return false;
    }
    // The body is replaced only after a complete read, so a failure leaves the former one in
    // place. A new object is made instead of overwriting the old, which other holders may still
    // share.
    m_c.subreport = std::make_shared<ReportBody>(std::move(part.body));
    return true;
}

bool TmyDynamicLoadingSubRepOrt::load()
{
    const DynamicSubreportEnvironment &env = environment();
    DynamicSubreportFolders folders;
    if (env.folders)
        folders = env.folders(m_templatePath);
    // With no folders callback this is the only folder searched, the one beside the main template.
    if (folders.current.isEmpty() && !m_templatePath.isEmpty())
        folders.current = QFileInfo(m_templatePath).absolutePath();
    auto tell = [&env](const QString &text) {
        if (env.error)
            env.error(text);
        else
            qWarning().noquote() << text;
    };

    QString path = searchFile(FileName(), m_type, folders);
    bool chosen = false;
    if (!isFile(path)) {
        const bool sub = m_type == TSubRepOrtType::rtDefault;
        const QString folder = sub ? folders.subreports : folders.headerFooter;
        const QString text =
            QStringLiteral("%1 \"%2\" wurde in \"%3\" nicht gefunden, bitte wählen Sie nun eine "
                           "alternative Vorlage.")
                .arg(sub ? QStringLiteral("Der Subreport") : QStringLiteral("Der Report-Kopf/Fuß"),
                     FileName(), folder);
        if (env.information)
            env.information(text);
        else
            qWarning().noquote() << text;
        // Without a chooseFile callback the choice is empty and loading ends below. A chosen path
        // is used for this load only; FileName keeps its value, so the next run searches for the
        // original name again.
        const QString alternative =
            env.chooseFile ? env.chooseFile(QStringLiteral("Alternative Vorlage wählen"), folder,
                                            QStringLiteral("Report-Dateien (*.rtm);;Alle Dateien (*)"))
                           : QString();
        if (!isFile(alternative))
            return false; // the part stays as it was
        path = alternative;
        chosen = true;
    }
    // Links and ".." are resolved first, so the folder check sees where the file really lies, and
    // the chain, which holds canonical paths, can be compared as plain text.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A file the user picked is theirs; one named in a template from a shared folder must lie
    // in the template folders.
    if (!chosen) {
        bool allowed = false;
        for (const QString &root :
             QStringList{folders.subreports, folders.headerFooter, folders.current} + folders.roots)
            allowed = allowed || inside(canonical, root);
        if (!allowed) {
            tell(QStringLiteral("Der dyn. Subreport \"%1\" liegt außerhalb der Berichtsordner und wird nicht "
                                "geladen.")
                     .arg(path));
            return false;
        }
    }
    // Applies to a file picked by the user as well. If A loads B and B names A, A is already in
    // the chain and the loop ends here.
    if (m_chain.contains(canonical)) {
        tell(QStringLiteral(
                 "Der dyn. Subreport \"%1\" lädt sich selbst oder einen Bericht, der ihn enthält, und "
                 "wird nicht geladen.")
                 .arg(path));
        return false;
    }
    // A chain of exactly kMaxLoadedParts entries still loads; one more is refused. This bounds
    // nesting that never repeats a file.
    if (m_chain.size() > kMaxLoadedParts) {
        tell(QStringLiteral("Der dyn. Subreport \"%1\" wird nicht geladen: mehr als %2 dyn. Subreports sind "
                            "ineinander verschachtelt.")
                 .arg(path)
                 .arg(kMaxLoadedParts));
        return false;
    }
    QString error;
    if (!LoadFromStream(canonical, &error)) {
        tell(QStringLiteral("Fehler beim laden des dyn. Subreports\n") + error);
        return false;
    }
    // Set only after success, so a failed load keeps the earlier path. The texts follow because
    // the fresh body still holds those from the file.
    m_loadedPath = canonical;
    writeTexts();
    return true;
}

// Empty properties are written too and clear whatever text the file had in these fields.
void TmyDynamicLoadingSubRepOrt::writeTexts()
{
    if (!Loaded())
        return;
    setText(*m_c.subreport, QStringLiteral("Betreff"), Betreff());
    for (int i = 1; i <= 3; ++i)
        setText(*m_c.subreport, QStringLiteral("Versandvermerk%1").arg(i), Versandvermerk(i));
}

// The wrapper ends with this call; what remains is the body in the component and the returned
// path. An empty path means that nothing was loaded, because loading is switched off or failed.
QString TmyDynamicLoadingSubRepOrt::start(Component &c, const ComponentStartContext &ctx)
{
    TmyDynamicLoadingSubRepOrt part(c, ctx.band);
    if (!part.AutomatedLoad())
        return {};
    part.SetLoadContext(ctx.templatePath, ctx.loadChain);
    return part.load() ? part.LoadedPath() : QString();
}

bool TmyDynamicLoadingSubRepOrt::registerClass()
{
    ComponentClass cls;
    cls.kind = kindName();
    cls.base = ComponentKind::Subreport;
    cls.properties = create().properties;
    cls.bodyFromFile = true;
    cls.startOfReport = &TmyDynamicLoadingSubRepOrt::start;
    // The component is const, but its subreport pointer leads to a body that can be changed, so
    // the text is set there before each print. On absolute page 7 the field reads "Seite 7".
    cls.beforePrint = [](const Component &c, const ComponentPrintContext &ctx) {
        // The part's page number field shows the page of the whole run it prints on.
        if (!c.subreport)
            return;
        QList<Component *> found;
        findUserObjects(*c.subreport, QStringLiteral("varPageNo"), found);
        for (Component *v : std::as_const(found))
            v->text = QStringLiteral("Seite %1").arg(ctx.absolutePage);
    };
    return registerComponentClass(cls);
}

void TmyDynamicLoadingSubRepOrt::unregisterClass()
{
    unregisterComponentClass(kindName());
}

} // namespace report
