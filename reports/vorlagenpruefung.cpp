#include "reports/vorlagenpruefung.h"

#include <QFile>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "formula/parsererrors.h"
#include "platform/report/dynamicsubreport.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/reportdatasession.h"
#include "reports/reportmodul.h"
#include "reports/skript/skriptbruecke.h"
#include "reports/skript/skriptfunktionen.h"

// The resources live in a static library: registered explicitly before use.
static void initBerichtsRessourcen()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, which is why this function stands
    // outside reports.
    Q_INIT_RESOURCE(berichtsressourcen);
}

namespace reports {

namespace {

// Callback for libxml2; data is the error list handed over at registration. Warnings are dropped,
// so they cannot make a template fail. For parser errors int2 holds the column.
void sammeln(void *data, xmlErrorPtr error)
{
    if (!error || error->level == XML_ERR_WARNING)
        return;
    auto *liste = static_cast<QList<TVorlagenFehler> *>(data);
    liste->append({error->line, error->int2, QString::fromUtf8(error->message).trimmed()});
}

// Collects libxml2's errors of one check and restores the handler afterwards.
struct FehlerSammler
{
    // The handler keeps the address of the list, so the list must outlive this object.
    explicit FehlerSammler(QList<TVorlagenFehler> &liste) { xmlSetStructuredErrorFunc(&liste, &sammeln); }
    ~FehlerSammler() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    // A copy's destructor would remove the handler while the first object still needs it.
    FehlerSammler(const FehlerSammler &) = delete;
    FehlerSammler &operator=(const FehlerSammler &) = delete;
};

// Returns empty bytes if the resource cannot be opened; xmlPruefen then reports that the schema
// does not load.
QByteArray schema()
{
    BerichtsRessourcenLaden();
    QFile f(QStringLiteral(":/reports/templateformat.xsd"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Line and column (1-based) of the first occurrence of needle in text; 0/0 when absent.
TVorlagenFehler stelle(const QString &text, const QString &needle, const QString &meldung)
{
    TVorlagenFehler f{0, 0, meldung};
    const qsizetype pos = needle.isEmpty() ? -1 : text.indexOf(needle);
    if (pos < 0)
        return f;
    f.Zeile = int(text.left(pos).count(QLatin1Char('\n'))) + 1;
    // Counts from the last line break before the match: in "ab\ncd" the text "cd" starts at 3, the
    // break is at 2, so the column is 1. On the first line lastIndexOf gives -1, which makes the
    // column pos + 1.
    f.Spalte = int(pos - text.lastIndexOf(QLatin1Char('\n'), pos - 1));
    return f;
}

// Parses the text, then validates it against the schema. Each failure leaves at least one entry in
// fehler, because the caller takes an empty list as success.
void xmlPruefen(const QByteArray &text, QList<TVorlagenFehler> &fehler)
{
    FehlerSammler sammler(fehler);
    // No network and no entity expansion: the text comes from shared folders.
    xmlDocPtr doc =
        xmlReadMemory(text.constData(), int(text.size()), "vorlage.rtm", nullptr, XML_PARSE_NONET);
    if (!doc) {
        // The general message is added just when libxml2 has reported nothing more precise.
        if (fehler.isEmpty())
            fehler.append({0, 0, QStringLiteral("Der Text ist kein XML.")});
        return;
    }
    const QByteArray xsd = schema();
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size()));
    xmlSchemaPtr s = pctx ? xmlSchemaParse(pctx) : nullptr;
    if (!s) {
        fehler.append({0, 0, QStringLiteral("Das Schema des Vorlagenformats lässt sich nicht laden.")});
    } else {
        xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(s);
        // The validation context gets the same callback and list, so schema errors join the
        // parser's errors.
        xmlSchemaSetValidStructuredErrors(vctx, &sammeln, &fehler);
        if (xmlSchemaValidateDoc(vctx, doc) != 0 && fehler.isEmpty())
            fehler.append({0, 0, QStringLiteral("Der Text entspricht nicht dem Vorlagenformat.")});
        xmlSchemaFreeValidCtxt(vctx);
        xmlSchemaFree(s);
    }
    // Freed outside the branches, because the context can exist even though parsing the schema
    // failed.
    if (pctx)
        xmlSchemaFreeParserCtxt(pctx);
    xmlFreeDoc(doc);
}

// Goes down through nested subreports and may list a name several times; the caller removes
// duplicates.
void genanntePipelines(const report::ReportBody &body, QStringList &out)
{
    if (!body.pipeline.isEmpty())
        out << body.pipeline;
    for (const report::Band &band : body.bands) {
        for (const report::Component &c : band.components) {
            if (!c.pipeline.isEmpty())
                out << c.pipeline;
            if (c.subreport)
                genanntePipelines(*c.subreport, out);
        }
    }
}

// One script and the place that error messages name for it: a component's name, "Band" or
// "globalScript".
struct Skript
{
    QString wo;
    QString text;
};

// Stays within one body and does not enter subreports. Callers add those through
// subreportsSammeln, so entering them here would collect their scripts twice.
void skripteSammeln(const report::ReportBody &body, QList<Skript> &out)
{
    for (const report::Band &band : body.bands) {
        if (!band.beforePrint.trimmed().isEmpty())
            out.append({QStringLiteral("Band"), band.beforePrint});
        for (const report::Component &c : band.components) {
            if (!c.onPrint.trimmed().isEmpty())
                out.append({c.name, c.onPrint});
            // The text of an expression component is itself a script.
            if (c.kind == report::ComponentKind::Expression && !c.text.trimmed().isEmpty())
                out.append({c.name, c.text});
        }
    }
}

// Lists subreports at any depth, each before those nested in it. The pointers lead into body, so
// the template must stay alive and unchanged while they are used.
void subreportsSammeln(const report::ReportBody &body, QList<const report::Component *> &out)
{
    for (const report::Band &band : body.bands) {
        for (const report::Component &c : band.components) {
            if (c.subreport) {
                out << &c;
                subreportsSammeln(*c.subreport, out);
            }
        }
    }
}

// Gives each script its own parser, so one faulty script does not stop the others from being
// checked. The first exception ends the check of its script, which therefore adds at most one
// error.
void skriptePruefen(const report::Template &tpl, const QString &text, QList<TVorlagenFehler> &fehler)
{
    QList<Skript> skripte;
    if (!tpl.globalScript.trimmed().isEmpty())
        skripte.append({QStringLiteral("globalScript"), tpl.globalScript});
    skripteSammeln(tpl.body, skripte);
    QList<const report::Component *> subs;
    subreportsSammeln(tpl.body, subs);
    for (const report::Component *c : subs)
        skripteSammeln(*c->subreport, skripte);
    formula::TEPRegFuncs funcs(nullptr, formula::TEPRegFuncs::Profile::Restricted);
    // The program's functions are known to the check; nothing runs.
    skript::Lauf pruefLauf;
    skript::FunktionenEinsetzen(funcs, pruefLauf);
    for (const Skript &s : skripte) {
        formula::TExParser parser;
        parser.SetRegFuncs(&funcs);
        // No data is loaded during the check, so variables asked for here get an empty value.
        parser.OnVariable = [](formula::TCustomParser *, const QString &) { return formula::Variant(); };
        parser.SetVariable(QStringLiteral("Visible"), formula::Variant(true));
        parser.SetVariable(QStringLiteral("Text"), formula::Variant(QString()));
        try {
            parser.SetExpr(s.text);
            parser.DoCheck();
        } catch (const formula::Exception &e) {
            // The script's first line in the file gives the place; the parser's row counts from there.
            TVorlagenFehler f = stelle(text, s.text.section(QLatin1Char('\n'), 0, 0).trimmed(),
                                       QStringLiteral("Skript in %1: %2").arg(s.wo, e.message()));
            if (f.Zeile > 0 && parser.ErrorRow() > 1 &&
                parser.ErrorRow() <= s.text.count(QLatin1Char('\n')) + 1) {
                f.Zeile += parser.ErrorRow() - 1;
                f.Spalte = parser.ErrorCol();
            }
            fehler << f;
        }
    }
}

} // namespace

// The static variable makes the registration happen once, however often this is called.
void BerichtsRessourcenLaden()
{
    static const bool geladen = (initBerichtsRessourcen(), true);
    Q_UNUSED(geladen);
}

// An empty result means the text passed. With an empty pipelines list the check for unknown data
// sources is left out, as there is nothing to compare with.
QList<TVorlagenFehler> VorlagenTextPruefen(const QByteArray &text, const QStringList &pipelines)
{
    QList<TVorlagenFehler> fehler;
    xmlPruefen(text, fehler);
    if (!fehler.isEmpty())
        return fehler;
    report::Template tpl;
    QString error;
    QString detail;
    if (!report::readTemplate(text, tpl, &error, &detail)) {
        fehler.append({0, 0, detail.isEmpty() ? error : detail});
        return fehler;
    }
    const QString s = QString::fromUtf8(text);
    QStringList sichten;
    const db::Connection *sitzung = ReportDataSession::GetDefaultConnection();
    // The SQL check depends on the kind of database; without a default connection it assumes
    // SQLite.
    const db::DriverKind art = sitzung ? sitzung->params().kind : db::DriverKind::SQLite;
    for (const report::DataView &v : std::as_const(tpl.dataViews)) {
        const QString wo = QStringLiteral("name=\"%1\"").arg(v.name);
        QString grund;
        if (pipelines.contains(v.name, Qt::CaseInsensitive))
            fehler << stelle(
                s, wo,
                QStringLiteral("Die Datensicht \"%1\" trägt den Namen einer Datenquelle des Programms.")
                    .arg(v.name));
        else if (!DatensichtSqlPruefen(v.sql, art, {}, &grund))
            fehler << stelle(s, wo, QStringLiteral("Datensicht \"%1\": %2").arg(v.name, grund));
        // Views with errors are added too, so that a component using one is not also reported for
        // an unknown data source.
        sichten << v.name;
    }
    if (!pipelines.isEmpty()) {
        QStringList genannt;
        genanntePipelines(tpl.body, genannt);
        genannt.removeDuplicates();
        for (const QString &p : std::as_const(genannt)) {
            // A component may draw on a data source of the program or on a view of the template
            // itself.
            if (!pipelines.contains(p, Qt::CaseInsensitive) && !sichten.contains(p, Qt::CaseInsensitive))
                fehler << stelle(s, QStringLiteral("pipeline=\"%1\"").arg(p),
                                 QStringLiteral("Unbekannte Datenquelle \"%1\".").arg(p));
        }
    }
    skriptePruefen(tpl, s, fehler);
    for (report::Component *c : tpl.allComponents()) {
        if (report::TmyDynamicLoadingSubRepOrt::isDynamic(*c) &&
            report::TmyDynamicLoadingSubRepOrt(*c).FileName().trimmed().isEmpty())
            fehler << stelle(s, QStringLiteral("name=\"%1\"").arg(c->name),
                             QStringLiteral("Der dynamische Subreport \"%1\" nennt keine Datei.").arg(c->name));
    }
    return fehler;
}

QString VorlagenFehlerText(const QList<TVorlagenFehler> &fehler)
{
    QStringList zeilen;
    for (const TVorlagenFehler &f : fehler) {
        if (f.Zeile > 0)
            zeilen << QStringLiteral("Zeile %1, Spalte %2: %3").arg(f.Zeile).arg(f.Spalte).arg(f.Text);
        else
            zeilen << f.Text;
    }
    return zeilen.join(QLatin1Char('\n'));
}

// QSaveFile replaces the target at commit, so a failed write leaves the old file as it was.
bool TextSicherSpeichern(const QString &path, const QByteArray &text, QString *error)
{
    QSaveFile datei(path);
    if (!datei.open(QIODevice::WriteOnly) || datei.write(text) != text.size() || !datei.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                         .arg(path, datei.errorString());
        return false;
    }
    return true;
}

// Writes only a text that passes the check. On failure fehler receives the check's errors or the
// write error; on success it is left untouched.
bool VorlagenTextSpeichern(const QString &path, const QByteArray &text, const QStringList &pipelines,
                           QList<TVorlagenFehler> *fehler)
{
    QList<TVorlagenFehler> f = VorlagenTextPruefen(text, pipelines);
    if (f.isEmpty()) {
        QString error;
        if (TextSicherSpeichern(path, text, &error))
            return true;
        f.append({0, 0, error});
    }
    if (fehler)
        *fehler = f;
    return false;
}

// Without a pipeline module the list is empty, and VorlagenTextPruefen then skips the check for
// unknown names.
QStringList BekanntePipelines()
{
    QStringList out;
    if (TdmPipelines *pl = dmPipelines()) {
        for (const report::Pipeline *p : pl->AllPipelines())
            out << p->userName();
    }
    return out;
}

// Puts the scripts of the main body first, then one section per subreport, headed by its name even
// if it has no script. If no script exists anywhere, the result is empty rather than a bare
// heading.
QStringList SkriptListe(const report::Template &tpl, const QString &caption)
{
    const QString trenner(80, QLatin1Char('-'));
    QList<Skript> haupt;
    if (!tpl.globalScript.trimmed().isEmpty())
        haupt.append({QString(), tpl.globalScript});
    skripteSammeln(tpl.body, haupt);
    QList<const report::Component *> subs;
    subreportsSammeln(tpl.body, subs);
    QStringList zeilen;
    bool irgendwas = !haupt.isEmpty();
    zeilen << trenner << caption << trenner;
    for (const Skript &s : haupt)
        zeilen << s.text.split(QLatin1Char('\n')) << trenner;
    for (const report::Component *c : subs) {
        QList<Skript> teil;
        skripteSammeln(*c->subreport, teil);
        irgendwas = irgendwas || !teil.isEmpty();
        zeilen << c->name << trenner;
        for (const Skript &s : teil)
            zeilen << s.text.split(QLatin1Char('\n')) << trenner;
    }
    return irgendwas ? zeilen : QStringList();
}

} // namespace reports
