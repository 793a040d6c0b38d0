/*
 * Fills the catalogue tables of a TDM_REST that the statistics look codes up in, either from the
 * server or from JSON documents in a folder. The server path leaves reading and filtering to the
 * REST handler. The folder path reads each document itself, drops entries that have run out and
 * then sets filters for the school form. Both return false at the first failure with a text in
 * fehler, which must not be null, and tables filled before that point keep their new content.
 */
#include "exports/statistics/statistikkataloge.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"

namespace {

// Shared by both ways of loading, so that the admitted course kinds are picked by the same options
// from the server and from a folder.
const rest::THolOptionen kKursarten = rest::hoNurEigeneSchulform | rest::hoZulaessig | rest::hoKursart;

// Puts the code in double quotes inside the like pattern, so that it matches a whole quoted entry:
// G finds "G" but not "GY". quote then turns the pattern into a literal for the filter expression.
QString schulformMuster(const QString &schulform)
{
    return db::FilterExpression::quote(QStringLiteral("%\"%1\"%").arg(schulform));
}

void filtern(db::Dataset &t, const QString &filter)
{
    t.setFiltered(false);
    t.setFilter(filter);
    t.setFiltered(true);
}

// On failure the message carries the full file name and inhalt is left as it was. An empty file
// counts as read; judging the content is up to the caller.
bool lesen(const QDir &ordner, const QString &name, QByteArray &inhalt, QString *fehler)
{
    QFile f(ordner.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) {
        *fehler = QStringLiteral("Die Katalogdatei \"%1\" kann nicht gelesen werden.").arg(f.fileName());
        return false;
    }
    inhalt = f.readAll();
    return true;
}

// A list document as the server delivers it; rows that ended before this year are dropped.
bool liste(const QDir &ordner, const QString &name, db::MemTable &t, QString *fehler)
{
    QByteArray inhalt;
    if (!lesen(ordner, name, inhalt, fehler))
        return false;
    t.close();
    t.open();
    t.emptyTable();
    QString f;
    if (!rest::TTessilRESTHandler::FillFromJsonArray(t, inhalt, &f)) {
        *fehler = QStringLiteral("Die Katalogdatei \"%1\" ist unlesbar: %2").arg(name, f);
        return false;
    }
    // Lists without both validity columns are kept whole.
    if (db::Field *bis = t.findField(QStringLiteral("gueltigBis"));
        bis && t.findField(QStringLiteral("gueltigVon"))) {
        const int jahr = QDate::currentDate().year();
        // Goes from the last row to the first, because removing a row moves the following ones up
        // by one; counting upwards would skip the row after each removal.
        for (int zeile = t.recordCount(); zeile >= 1; --zeile) {
            t.setRecNo(zeile);
            // In 2024 a row ending in 2023 goes, while one ending in 2024 or with no end stays:
            // the final year still counts as valid.
            if (!bis->isNull() && !bis->asString().trimmed().isEmpty() && bis->asInteger() < jahr)
                t.remove();
        }
    }
    t.first();
    return true;
}

// The kinds of origin: one row per school form's name of each kind still valid.
bool herkunftsarten(const QDir &ordner, db::MemTable &t, QString *fehler)
{
    QByteArray inhalt;
    if (!lesen(ordner, QStringLiteral("lists/schueler_allgemein_herkunftsarten.json"), inhalt, fehler))
        return false;
    t.close();
    t.open();
    t.emptyTable();
    const int jahr = QDate::currentDate().year();
    // Columns the table does not have are passed over, so the table's definition decides which
    // values are kept.
    const auto setzen = [&t](const char *feld, const QVariant &wert) {
        if (db::Field *f = t.findField(QString::fromLatin1(feld)))
            f->setValue(wert);
    };
    for (const QJsonValue &v : QJsonDocument::fromJson(inhalt).array()) {
        const QJsonObject o = v.toObject();
        const QJsonValue bis = o.value(QStringLiteral("gueltigBis"));
        // toVariant lets the year be a JSON number or a string of digits; a missing or null end
        // means the kind has no end.
        if (!bis.isNull() && !bis.isUndefined() && bis.toVariant().toInt() < jahr)
            continue;
        // A kind with names for two school forms becomes two rows with the same id and kuerzel, so
        // id alone does not identify a row. No school form filter is set on this table; the
        // schulform column tells the rows apart.
        for (const QJsonValue &b : o.value(QStringLiteral("bezeichnungen")).toArray()) {
            const QJsonObject bo = b.toObject();
            t.append();
            setzen("schulform", bo.value(QStringLiteral("schulform")).toString());
            setzen("id", o.value(QStringLiteral("id")).toInt());
            setzen("kuerzel", o.value(QStringLiteral("kuerzel")).toVariant().toString());
            setzen("bezeichnung", bo.value(QStringLiteral("bezeichnung")).toString());
            setzen("kurzBezeichnung", bo.value(QStringLiteral("kurzBezeichnung")).toString());
            t.post();
        }
    }
    t.first();
    return true;
}

} // namespace

bool StatistikKatalogeHolen(rest::TTessilRESTHandler &rest, rest::TDM_REST &dm, const QString &schulform,
                            QString *fehler)
{
    // Set before the first request, since the KatalogdatenHolen calls are not given the school
    // form as an argument. The value stays on the caller's handler afterwards.
    rest.FEigeneSchulform = schulform;
    // The chain stops at the first failed request, so the later tables are not touched and the
    // message holds what the handler has collected up to then.
    const bool ok =
        rest.KatalogdatenHolen(QStringLiteral("LehrerZugangsgrund"), *dm.mtblLehrerZugangsgrund) &&
        rest.KatalogdatenHolen(QStringLiteral("LehrerAbgangsgrund"), *dm.mtblLehrerAbgangsgrund) &&
        rest.KatalogdatenHolen(QStringLiteral("ZulaessigeKursart"), *dm.mtblASDZulKursarten, kKursarten) &&
        rest.ASDRefPaedHolen(*dm.mtblASDRefPaed, schulform) &&
        rest.ASDAllgMerkmaleHolen(*dm.mtblAllgMerkmale, schulform) &&
        rest.VersetzungsvermerkeHolen(*dm.mtblVersVermerke, schulform) &&
        rest.ASDHerkunftsartenHolen(*dm.mtblASDHerkunftsarten);
    if (!ok)
        *fehler = QStringLiteral("Die Kataloge des Verwaltungsservers können nicht geladen werden: %1")
                      .arg(rest.FFehlerMeldungen.join(QLatin1Char(' ')));
    return ok;
}

bool StatistikKatalogeEinlesen(const QString &ordner, rest::TDM_REST &dm, const QString &schulform,
                               QString *fehler)
{
    const QDir dir(ordner);
    // A handler of its own, used to parse the type documents with the same code as server replies;
    // its messages are those of this call alone.
    rest::TTessilRESTHandler leser;
    leser.FEigeneSchulform = schulform;
    struct Typ
    {
        const char *name;
        db::MemTable *tabelle;
        rest::THolOptionen optionen;
    };
    for (const Typ &t : {Typ{"LehrerZugangsgrund", dm.mtblLehrerZugangsgrund, {}},
                         Typ{"LehrerAbgangsgrund", dm.mtblLehrerAbgangsgrund, {}},
                         Typ{"ZulaessigeKursart", dm.mtblASDZulKursarten, kKursarten}}) {
        QByteArray inhalt;
        const QString name = QString::fromLatin1(t.name);
        if (!lesen(dir, QStringLiteral("types/%1.json").arg(name), inhalt, fehler))
            return false;
        if (!leser.KatalogdatenEinlesen(name, *t.tabelle, t.optionen, inhalt)) {
            *fehler = leser.FFehlerMeldungen.join(QLatin1Char(' '));
            return false;
        }
    }
    if (!liste(dir, QStringLiteral("lists/schule_allgemein_reformpaedagogik.json"), *dm.mtblASDRefPaed,
               fehler) ||
        !liste(dir, QStringLiteral("lists/schule_allgemein_allgemeine_merkmale.json"), *dm.mtblAllgMerkmale,
               fehler) ||
        !liste(dir, QStringLiteral("lists/tessil3_versetzungsvermerke.json"), *dm.mtblVersVermerke, fehler) ||
        !herkunftsarten(dir, *dm.mtblASDHerkunftsarten, fehler))
        return false;
    // The filters come last, once every document has been loaded, so a failed load leaves them
    // unset.
    filtern(*dm.mtblASDRefPaed, QStringLiteral("schulformen like %1").arg(schulformMuster(schulform)));
    // Stricter than the check while loading: a feature that ends in a future year survives liste
    // but is hidden here, because its end is not null.
    filtern(*dm.mtblAllgMerkmale,
            QStringLiteral("schulformen like %1 and gueltigBis is null").arg(schulformMuster(schulform)));
    // A plain comparison is enough, as this column holds a single code and not a list.
    filtern(*dm.mtblVersVermerke, QStringLiteral("Schulform=%1").arg(db::FilterExpression::quote(schulform)));
    return true;
}
