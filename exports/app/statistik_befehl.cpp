// statistik --modi <Modi> [--datei <Statistikdatei>] [--kataloge <Ordner>]: fills a fresh copy of
// the statistics template with the current term's data as the run for those modes does, and
// prints the error lines. No statistics module is called.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/connection.h"
#include "core/util/fileutils.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "exports/exportbefehl.h"
#include "exports/statistics/sdbexport.h"
#include "exports/statistics/statistikmodul.h"
#include "platform/statistics/statistik.h"

namespace {

class TDruckFortschritt : public TSDBFortschritt
{
public:
    explicit TDruckFortschritt(QTextStream &aus) : m_aus(aus) {}
    void Meldung(const QString &text) override
    {
        if (!text.isEmpty())
            m_aus << text << "\n";
    }
    void Fehlerliste(const QStringList &zeilen) override
    {
        for (const QString &z : zeilen)
            m_aus << z << "\n";
    }

private:
    QTextStream &m_aus;
};

// The reform-pedagogy codes of the school form from the catalogue document of the folder.
QStringList refPaedKatalog(const QString &ordner, const QString &schulform)
{
    QFile f(QDir(ordner).filePath(QStringLiteral("lists/schule_allgemein_reformpaedagogik.json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList codes;
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array()) {
        const QJsonObject o = v.toObject();
        const QJsonArray formen = o.value(QStringLiteral("schulformen")).toArray();
        if (formen.isEmpty() || formen.contains(QJsonValue(schulform)))
            codes << o.value(QStringLiteral("kuerzel")).toString();
    }
    return codes;
}

int statistik(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString modi, datei, kataloge;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        const QString wert = i + 1 < argumente.size() ? argumente.at(i + 1) : QString();
        if (a == QLatin1String("--modi"))
            modi = wert;
        else if (a == QLatin1String("--datei"))
            datei = wert;
        else if (a == QLatin1String("--kataloge"))
            kataloge = wert;
        else {
            err << "statistik: Unbekanntes Argument \"" << a << "\".\n";
            return 1;
        }
        ++i;
    }
    const QStringList liste = modi.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    static const QStringList erlaubt{QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("8"),
                                     QStringLiteral("20"), QStringLiteral("21")};
    bool gueltig = !liste.isEmpty();
    for (const QString &m : liste)
        gueltig = gueltig && erlaubt.contains(m);
    if (!gueltig) {
        err << "statistik: --modi erwartet Modi aus 4, 7, 8, 20 und 21, durch \";\" getrennt (z.B. "
               "21;8;7;20).\n";
        return 1;
    }
    db::ResultSet schule;
    if (!con.select(
            QStringLiteral("select SchulNr, SchulformKrz, Schuljahresabschnitts_ID from EigeneSchule"),
            schule) ||
        schule.rows.isEmpty()) {
        err << "statistik: Die eigene Schule konnte nicht gelesen werden. " << con.lastErrorText() << "\n";
        return 1;
    }
    const QString schulNr = schule.rows.first().value(0).toString();
    const QString schulform = schule.rows.first().value(1).toString();
    const int sjaID = schule.rows.first().value(2).toInt();
    if (datei.isEmpty())
        datei = StatistikDBPfad(false);
    const QFileInfo ziel(datei);
    if (!QDir().mkpath(ziel.absolutePath())) {
        err << "statistik: Das Verzeichnis " << ziel.absolutePath() << " konnte nicht angelegt werden\n";
        return 1;
    }
    QFile::remove(ziel.absoluteFilePath());
    if (!CopyFileAndCheck(StatistikVorlage(), ziel.absoluteFilePath())) {
        err << "statistik: Die Datei \"StatistikDB.sqlite\" konnte nicht von \"" << StatistikVorlage()
            << "\" nach \"" << ziel.absoluteFilePath() << "\" kopiert werden\n";
        return 1;
    }
    QFile::setPermissions(ziel.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                       QFile::WriteUser | QFile::ReadGroup |
                                                       QFile::WriteGroup);
    db::Connection sdb;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = ziel.absoluteFilePath();
    if (!sdb.open(p)) {
        err << "statistik: " << sdb.lastErrorText() << "\n";
        return 1;
    }
    // Without a window the questions take their default answer; the texts go to the output.
    util::SetMessageDialogHandler([&aus](const QString &text, int, int buttons, int) {
        aus << text << "\n";
        return util::DefaultMessageDialogResult(buttons);
    });
    TDruckFortschritt fortschritt(aus);
    TSDB_ExpOrt exp(&con, schulform, sjaID, schulNr.toInt(), &sdb);
    exp.Fortschritt = &fortschritt;
    exp.HatSII =
        con.scalar(QStringLiteral("select count(*) from EigeneSchule_Jahrgaenge where SekStufe like ?"),
                   {QStringLiteral("SII%")})
            .toInt() > 0;
    if (!kataloge.isEmpty())
        exp.RefPaedKatalog = refPaedKatalog(kataloge, schulform);
    exp.ModulVersion = platform::TStatistikStandIn::VersionsText();
    exp.ZahlenFrage = [&aus, &liste](const QStringList &zeilen, bool, bool) -> std::optional<QString> {
        for (const QString &z : zeilen)
            if (!z.isEmpty())
                aus << z << "\n";
        return liste.join(QLatin1Char(';'));
    };
    const QString ergebnis = exp.ExpOrtieren(liste.contains(QStringLiteral("4")) ? 4 : 0);
    util::SetMessageDialogHandler({});
    if (ergebnis.isEmpty()) {
        err << "statistik: "
            << (exp.Abbruchgrund.isEmpty() ? QStringLiteral("Abgebrochen.") : exp.Abbruchgrund) << "\n";
        return 1;
    }
    aus << ziel.absoluteFilePath() << " geschrieben.\n";
    return 0;
}

} // namespace

TESSIL_EXPORT_BEFEHL(QStringLiteral("statistik"),
                     QStringLiteral("--modi <Modi> [--datei <Statistikdatei>] [--kataloge <Ordner>]\n"
                                    "Die Daten für die amtliche Statistik in eine neue Statistik-Datenbank "
                                    "schreiben (Modi 4, 7, 8, 20, 21, z.B. 21;8;7;20) und die Fehlerzeilen "
                                    "ausgeben; das Statistik-Modul wird nicht aufgerufen."),
                     statistik);
