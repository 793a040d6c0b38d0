/*
 * Ties the dynamic subreport component to the program and lets the source viewer edit its
 * elements. One start module registers the class together with callbacks for folders, dialogs and
 * messages, the other registers the context entries. An entry works on the template as plain text:
 * the element around the caret is located, its start tag is rebuilt with one attribute changed,
 * and the result replaces the old tag in the editor. The recorded positions fit only while the
 * text up to the end of that tag stays as it was when the menu was built.
 */
#include "reports/dynamischersubreport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTextCursor>
#include <cstdio>

#include "core/util/messagedialog.h"
#include "core/util/startmodules.h"
#include "platform/report/dynamicsubreport.h"
#include "reports/quelltextviewer.h"
#include "reports/reportmodul.h"
#include "reports/reportprinter.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace reports {

namespace {

const QString kFilter = QStringLiteral("Report-Dateien|*.rtm|Alle Dateien|*.*|");
// Registering and removing must use the same name, or the entries would stay behind.
const QString kKontextName = QStringLiteral("TmyDynamicLoadingSubRepOrtPopupMenu");

// Collects the folders anew on each call, so changed settings or another print folder take effect
// without registering again.
report::DynamicSubreportFolders ordner(const QString &templatePath)
{
    report::DynamicSubreportFolders f;
    // Without settings only the folders of the printer and the template remain.
    if (TessilSettings) {
        f.subreports = TessilSettings->SubreportsDir();
        f.headerFooter = TessilSettings->HeaderFooterDir();
        f.roots << TessilSettings->ReportDir() << TessilSettings->StandardReportDir();
    }
    // The folder the explorer or the printer last printed from; else the template's own.
    if (TRepOrtPrinter *p = RepOrtPrinter(); p && !p->CurrRepDir.isEmpty())
        f.current = p->CurrRepDir;
    // The template's folder is always added to the roots but becomes current only when the printer
    // has none. With the printer on A and the template in B, current is A and B is the last root.
    if (!templatePath.isEmpty()) {
        const QString eigenes = QFileInfo(templatePath).absolutePath();
        if (f.current.isEmpty())
            f.current = eigenes;
        f.roots << eigenes;
    }
    return f;
}

// Cuts the closing characters and the blanks before them, so that an attribute can be appended.
// The caller has to put the right ending back.
QString tagOhneEnde(const QString &tag)
{
    QString t = tag;
    t.chop(t.endsWith(QLatin1String("/>")) ? 2 : 1);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// The leading whitespace keeps the name from matching the tail of a longer one. It belongs to the
// match, so a replacement must bring its own blank. Group 1 includes the quotes.
QRegularExpression attributMuster(const QString &attribut)
{
    return QRegularExpression(
        QStringLiteral("\\s%1\\s*=\\s*(\"[^\"]*\"|'[^']*')").arg(QRegularExpression::escape(attribut)));
}

// Replaces the start tag in the viewer's editor (one undo step).
void tagErsetzen(TfrmLister &lister, const DynSubreportStelle &stelle, const QString &tag)
{
    // The offsets come from the editor's plain text, where a line break counts as one character
    // just as in the document, so they serve as cursor positions directly.
    QTextCursor c(lister.Editor->document());
    c.setPosition(int(stelle.von));
    c.setPosition(int(stelle.bis), QTextCursor::KeepAnchor);
    c.insertText(tag);
}

} // namespace

void DynSubreportRegistrieren()
{
    report::TmyDynamicLoadingSubRepOrt::registerClass();
    report::DynamicSubreportEnvironment env;
    env.folders = &ordner;
    env.information = [](const QString &text) { util::MessageDialog(text, util::mtInformation, util::mbOK); };
    env.chooseFile = [](const QString &caption, const QString &folder, const QString &filter) {
        const QString datei =
            ui::askOpenFileName(nullptr, caption, QDir(folder).filePath(QStringLiteral("*.rtm")), filter);
        // A cancelled dialog returns an empty name, which is no file either, so both cases end as
        // an empty text.
        return QFileInfo(datei).isFile() ? datei : QString();
    };
    env.error = [](const QString &text) { ui::plainErrorBox(text); };
    report::setDynamicSubreportEnvironment(env);
}

// Uses the same folders as the windowed registration, but env.chooseFile stays unset.
void DynSubreportOhneFensterRegistrieren()
{
    report::TmyDynamicLoadingSubRepOrt::registerClass();
    report::DynamicSubreportEnvironment env;
    env.folders = &ordner;
    env.information = [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    env.error = env.information;
    report::setDynamicSubreportEnvironment(env);
}

void DynSubreportFreigeben()
{
    // The callbacks are taken out before the class goes, in the reverse order of registering.
    report::setDynamicSubreportEnvironment({});
    report::TmyDynamicLoadingSubRepOrt::unregisterClass();
}

void DynSubreportKontextRegistrieren()
{
    ListerKontextEintraegeRegistrieren(kKontextName, &DynSubreportEintraege);
}

void DynSubreportKontextEntfernen()
{
    ListerKontextEintraegeEntfernen(kKontextName);
}

// The comparison is exact, including case; an unknown name falls back to the detail band.
report::BandKind BandArtAusXml(const QString &kind)
{
    static const QList<std::pair<QString, report::BandKind>> arten{
        {QStringLiteral("title"), report::BandKind::Title},
        {QStringLiteral("pageHeader"), report::BandKind::PageHeader},
        {QStringLiteral("groupHeader"), report::BandKind::GroupHeader},
        {QStringLiteral("groupFooter"), report::BandKind::GroupFooter},
        {QStringLiteral("pageFooter"), report::BandKind::PageFooter},
        {QStringLiteral("summary"), report::BandKind::Summary},
    };
    for (const auto &[name, art] : arten) {
        if (name == kind)
            return art;
    }
    return report::BandKind::Detail;
}

// Walks through the component tags of the right kind and returns the first whose element holds the
// caret, or nothing.
std::optional<DynSubreportStelle> DynSubreportAn(const QString &text, int caret)
{
    // Excluding the closing bracket keeps a match within one tag, while line breaks between
    // attributes are still accepted.
    static const QRegularExpression start(
        QStringLiteral("<component\\b[^>]*\\bkind\\s*=\\s*[\"']%1[\"'][^>]*>")
            .arg(report::TmyDynamicLoadingSubRepOrt::kindName()));
    static const QRegularExpression band(
        QStringLiteral("<band\\b[^>]*\\bkind\\s*=\\s*[\"']([A-Za-z]+)[\"']"));
    for (auto it = start.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Matches come in text order, so once one starts behind the caret, no later one can hold
        // it.
        if (m.capturedStart() > caret)
            break;
        // Its element: the start tag alone, or up to its end tag (text children only).
        qsizetype ende = m.capturedEnd();
        if (!m.captured(0).endsWith(QLatin1String("/>"))) {
            // 12 is the length of the end tag searched for. If there is none, the start tag alone
            // counts as the element.
            const qsizetype schluss = text.indexOf(QLatin1String("</component>"), ende);
            ende = schluss < 0 ? ende : schluss + 12;
        }
        // Both ends count: for an element from 100 to 140 a caret at 100 or 140 still hits, one at
        // 141 does not.
        if (caret > ende)
            continue;
        DynSubreportStelle s;
        s.von = m.capturedStart();
        s.bis = m.capturedEnd();
        s.tag = m.captured(0);
        // The nearest band tag before the element is taken as its holder.
        const qsizetype bandStart = text.lastIndexOf(QLatin1String("<band"), s.von);
        if (bandStart >= 0) {
            const QRegularExpressionMatch b = band.match(text, bandStart);
            // The search may run on to a later band when this one has no readable kind. Such a
            // match is refused by its position, and the band stays Detail.
            if (b.hasMatch() && b.capturedStart() == bandStart)
                s.band = BandArtAusXml(b.captured(1));
        }
        return s;
    }
    return std::nullopt;
}

QString DynSubreportAttribut(const DynSubreportStelle &stelle, const QString &attribut)
{
    const QRegularExpressionMatch m = attributMuster(attribut).match(stelle.tag);
    if (!m.hasMatch())
        return {};
    // XML's own references back to characters
    QString wert = m.captured(1).mid(1, m.captured(1).size() - 2);
    // The ampersand reference has to come last. Resolved first, an escaped ampersand followed by
    // "lt;" would be decoded a second time and end as a less-than sign.
    return wert.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Returns the new start tag and leaves stelle as it is; writing it into the editor is up to
// tagErsetzen.
QString DynSubreportAttributSetzen(const DynSubreportStelle &stelle, const QString &attribut,
                                   const QString &wert)
{
    // Escaping covers the double quote that delimits the value and the closing bracket at which
    // DynSubreportAn would end the tag. Both arguments are filled in by one call, so a "%1" typed
    // by the user is not replaced.
    const QString neu = QStringLiteral(" %1=\"%2\"").arg(attribut, wert.toHtmlEscaped());
    QString tag = stelle.tag;
    const QRegularExpressionMatch m = attributMuster(attribut).match(tag);
    // The match includes the whitespace before the attribute, and neu starts with a blank, so the
    // neighbours stay separated.
    if (m.hasMatch())
        return tag.replace(m.capturedStart(), m.capturedLength(), neu);
    // A self-closing tag must stay self-closing, since no end tag follows it.
    const bool leer = tag.endsWith(QLatin1String("/>"));
    return tagOhneEnde(tag) + neu + (leer ? QStringLiteral("/>") : QStringLiteral(">"));
}

// With folder /data/Reports/ and file /data/reports/Kopf/a.rtm the result is Kopf/a.rtm. A file
// outside the folder keeps its full path.
QString DynSubreportDateiname(const QString &gewaehlt, const QString &ordner)
{
    QString o = QDir::fromNativeSeparators(ordner);
    while (o.endsWith(QLatin1Char('/')))
        o.chop(1);
    const QString g = QDir::fromNativeSeparators(gewaehlt);
    // The added slash makes the folder end at a name boundary; otherwise /data/rep would also fit
    // /data/report/a.rtm.
    if (!o.isEmpty() && g.startsWith(o + QLatin1Char('/'), Qt::CaseInsensitive))
        return g.mid(o.size() + 1);
    return g;
}

void DynSubreportEintraege(QMenu &menu, TfrmLister &lister, int caret)
{
    const std::optional<DynSubreportStelle> stelle = DynSubreportAn(lister.Editor->toPlainText(), caret);
    if (!stelle)
        return;
    const bool bearbeitbar = !lister.Editor->isReadOnly();
    menu.addSeparator();
    // The viewer is the context of the connection, so it ends with the viewer. Whether an entry is
    // enabled is decided once, when the menu is built.
    auto eintrag = [&](const QString &name, const QString &caption, std::function<void()> wirkung) {
        QAction *a = menu.addAction(caption);
        a->setObjectName(name);
        a->setEnabled(bearbeitbar);
        QObject::connect(a, &QAction::triggered, &lister, std::move(wirkung));
    };
    QPointer<TfrmLister> viewer(&lister);
    // The handlers run after this function has returned, so they capture a copy of the element and
    // not a reference to the local one.
    const DynSubreportStelle s = *stelle;
    eintrag(QStringLiteral("DateiName"), QStringLiteral("Subreport-Datei wählen..."), [viewer, s] {
        if (!viewer)
            return;
        const report::DynamicSubreportFolders f = ordner(viewer->FFileName);
        // The band decides the folder. The same folder is later cut from the chosen path, so a
        // file below it is stored with a relative name.
        const QString in = report::subreportTypeOf(s.band) == report::TSubRepOrtType::rtDefault
                               ? f.subreports
                               : f.headerFooter;
        const QString datei =
            ui::askOpenFileName(viewer, QStringLiteral("Subreport-Datei wählen"),
                                QDir(in).filePath(QStringLiteral("*.rtm")), QtDateifilter(kFilter));
        if (datei.isEmpty() || !QFileInfo(datei).isFile())
            return;
        tagErsetzen(
            *viewer, s,
            DynSubreportAttributSetzen(s, QStringLiteral("fileName"), DynSubreportDateiname(datei, in)));
    });
    auto text = [&](const QString &name, const QString &caption, const QString &frage, const QString &feld,
                    const QString &attribut) {
        eintrag(name, caption, [viewer, s, frage, feld, attribut] {
            if (!viewer)
                return;
            // Starts empty instead of showing the present value. Confirming an empty text sets the
            // attribute to an empty value and does not remove it.
            QString wert;
            if (!ui::askText(viewer, frage, feld, wert))
                return;
            tagErsetzen(*viewer, s, DynSubreportAttributSetzen(s, attribut, wert));
        });
    };
    text(QStringLiteral("Betreff"), QStringLiteral("Betreff eingeben..."),
         QStringLiteral("Bitte den Betreff eingeben"), QStringLiteral("Betreff:"), QStringLiteral("betreff"));
    for (int i = 1; i <= 3; ++i)
        text(QStringLiteral("Versandvermerk%1").arg(i),
             QStringLiteral("Versandvermerk %1 eingeben...").arg(i),
             QStringLiteral("Bitte den Versandvermerk %1 eingeben").arg(i), QStringLiteral("Vermerk:"),
             QStringLiteral("versandvermerk%1").arg(i));
}

} // namespace reports

// The component class and its context entries belong to the program's start.
TESSIL_START_MODULE("LoadSubRepOrt", reports::DynSubreportRegistrieren, reports::DynSubreportFreigeben);
TESSIL_START_MODULE("LoadSubrepOrtDesign", reports::DynSubreportKontextRegistrieren,
                    reports::DynSubreportKontextEntfernen);
