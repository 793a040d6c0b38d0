// tessil-report: renders a report template over a school database without a window.
//
//   tessil-report <Vorlage.rtm> (--db <Schuldatei> | --verbindung <Verbindungsdatei>)
//                 [--pdf <Datei>] [--png <Ordner>] [--schueler <ID,...> | --klasse <Name>]
//   tessil-report daten <Datenmenge> (--db <Schuldatei> | --verbindung <Verbindungsdatei>)
//                 [--schueler <ID,...>] [--abschnitt <ID>]
//     prints the rows of a data set of the report data module, calculated fields included, per
//     student and term.
//
// The templates print from the report pipelines; "Schueler", "Erzieher", "EigeneSchule",
// "Lernabschnitte" and "SchuelerLeistungen" follow the current student and term. Without a selection every
// student of the current term is printed. The database is opened read-only where the driver allows it.

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "platform/report/devices.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/datenausgabe.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/reportprinter.h"
#include "reports/schulberichtsdaten.h"

namespace {

int fehler(const QString &text)
{
    std::fprintf(stderr, "tessil-report: %s\n", qPrintable(text));
    return 1;
}

bool datenbankOeffnen(const QCommandLineParser &parser, db::Connection &con, QString *f)
{
    if (parser.isSet(QStringLiteral("verbindung"))) {
        const QString datei = parser.value(QStringLiteral("verbindung"));
        if (!QFile::exists(datei)) {
            *f = QStringLiteral("Die Verbindungsdatei \"%1\" gibt es nicht.").arg(datei);
            return false;
        }
        TTessilConnector connector(&con);
        connector.setConnectionFile(datei);
        if (!connector.Connect()) {
            *f = QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1")
                     .arg(connector.ErrorMessage());
            return false;
        }
        return true;
    }
    if (!parser.isSet(QStringLiteral("db"))) {
        *f = QStringLiteral("--db oder --verbindung muss angegeben werden.");
        return false;
    }
    const QString datei = parser.value(QStringLiteral("db"));
    if (!QFile::exists(datei)) {
        *f = QStringLiteral("Die Datei \"%1\" gibt es nicht.").arg(datei);
        return false;
    }
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    p.readOnly = true; // a report only reads
    if (!con.open(p)) {
        *f = QStringLiteral("Die Schuldatenbank kann nicht geöffnet werden: %1").arg(con.lastErrorText());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // A command without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Druckt eine Berichtsvorlage über der Schuldatenbank."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("db"), QStringLiteral("Schuldatenbank (SQLite-Datei)."), QStringLiteral("datei")},
        {QStringLiteral("verbindung"), QStringLiteral("Verbindungsdatei der Schuldatenbank."),
         QStringLiteral("datei")},
        {QStringLiteral("pdf"), QStringLiteral("PDF-Datei, die geschrieben wird."), QStringLiteral("datei")},
        {QStringLiteral("png"), QStringLiteral("Ordner für ein PNG-Bild je Seite."),
         QStringLiteral("ordner")},
        {QStringLiteral("schueler"), QStringLiteral("Schüler-IDs, durch Kommas getrennt."),
         QStringLiteral("ids")},
        {QStringLiteral("klasse"), QStringLiteral("Nur die Schüler dieser Klasse."), QStringLiteral("name")},
        {QStringLiteral("abschnitt"), QStringLiteral("Schuljahresabschnitt (ID) für \"daten\"."),
         QStringLiteral("id")},
    });
    parser.addPositionalArgument(QStringLiteral("vorlage"), QStringLiteral("Berichtsvorlage (*.rtm)."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (!args.isEmpty() && args.first() == u"daten") {
        if (args.size() != 2)
            return fehler(QStringLiteral("\"daten\" braucht genau den Namen einer Datenmenge."));
        QList<int> ids;
        QString f;
        if (parser.isSet(QStringLiteral("schueler")) &&
            !reports::SchuelerIDsLesen(parser.value(QStringLiteral("schueler")), ids, &f))
            return fehler(f);
        int abschnitt = 0;
        if (parser.isSet(QStringLiteral("abschnitt"))) {
            bool ok = false;
            abschnitt = parser.value(QStringLiteral("abschnitt")).trimmed().toInt(&ok);
            if (!ok || abschnitt <= 0)
                return fehler(QStringLiteral("--abschnitt braucht die Nummer eines Schuljahresabschnitts."));
        }
        db::Connection con;
        if (!datenbankOeffnen(parser, con, &f))
            return fehler(f);
        TdmReports dm(&con);
        dm.Initialisieren();
        TdmPipelines pipelines(&dm);
        // the student and term change fill the certificate's group tables
        dm.WechselHandlerAnmelden(pipelines);
        QTextStream out(stdout);
        const bool ok = reports::DatenAusgeben(dm, pipelines, args.at(1), ids, abschnitt, out, &f);
        out.flush();
        return ok ? 0 : fehler(f);
    }
    if (args.size() != 1)
        return fehler(QStringLiteral("Genau eine Berichtsvorlage muss angegeben werden."));
    if (!parser.isSet(QStringLiteral("pdf")) && !parser.isSet(QStringLiteral("png")))
        return fehler(QStringLiteral("--pdf oder --png muss angegeben werden."));
    if (parser.isSet(QStringLiteral("schueler")) && parser.isSet(QStringLiteral("klasse")))
        return fehler(QStringLiteral("--schueler und --klasse schließen einander aus."));

    reports::SchuelerAuswahl auswahl;
    QString f;
    if (parser.isSet(QStringLiteral("schueler")) &&
        !reports::SchuelerIDsLesen(parser.value(QStringLiteral("schueler")), auswahl.ids, &f))
        return fehler(f);
    if (parser.isSet(QStringLiteral("klasse"))) {
        auswahl.klasse = parser.value(QStringLiteral("klasse")).trimmed();
        if (auswahl.klasse.isEmpty())
            return fehler(QStringLiteral("--klasse braucht einen Klassennamen."));
    }

    const QString vorlage = args.first();
    report::Template tpl;
    QString detail;
    if (!report::loadTemplateFile(vorlage, tpl, &f, &detail))
        return fehler(QStringLiteral("%1: %2 %3").arg(vorlage, f, detail).trimmed());

    db::Connection con;
    if (!datenbankOeffnen(parser, con, &f))
        return fehler(f);
    reports::SchulBerichtsdaten daten(&con);
    if (!daten.oeffnen(auswahl, &f))
        return fehler(f);
    if (daten.anzahlSchueler() == 0)
        return fehler(QStringLiteral("Keine Schüler zur Auswahl gefunden."));

    TdmReports dm(&con);
    dm.Initialisieren();
    TdmPipelines pipelines(&dm);
    dm.WechselHandlerAnmelden(pipelines);
    daten.vertreten(pipelines);
    dm.StellvertreterFolgen(*daten.pipelines().first(), pipelines, reports::VorlagenPipelines(tpl));
    report::Renderer renderer(tpl, QFileInfo(vorlage).completeBaseName());
    for (report::Pipeline *p : pipelines.AllPipelines())
        renderer.addPipeline(p);
    if (!renderer.run())
        return fehler(renderer.errorMessage());
    const report::RenderedDocument doc = renderer.document();

    if (parser.isSet(QStringLiteral("pdf"))) {
        const QString pdf = parser.value(QStringLiteral("pdf"));
        if (!report::writePdf(doc, pdf, &f))
            return fehler(f);
        std::printf("%d Seiten nach %s geschrieben.\n", doc.pageCount(), qPrintable(pdf));
    }
    if (parser.isSet(QStringLiteral("png"))) {
        const QDir ordner(parser.value(QStringLiteral("png")));
        if (!ordner.exists() && !QDir().mkpath(ordner.path()))
            return fehler(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(ordner.path()));
        const QStringList bilder = report::writePngPages(
            doc, ordner.filePath(QFileInfo(vorlage).completeBaseName() + QStringLiteral(".png")), 150, &f);
        if (bilder.isEmpty())
            return fehler(f);
        std::printf("%lld Bilder nach %s geschrieben.\n", qlonglong(bilder.size()),
                    qPrintable(ordner.path()));
    }
    return 0;
}
