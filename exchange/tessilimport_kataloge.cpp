// The importer's catalogue-key resolvers: a key of an exchange file to the ID of the school
// database's row, found, made from the key, or made from a server catalogue.

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "exchange/tessilimport.h"
#include "masterdata/strassenverwalter.h"

namespace {

// NULL becomes an empty string, so the checks for "-" in FachIDErmitteln react to a stored "-" and
// not to an empty column: a subject with NULL in Sichtbar is accepted, and one with NULL in
// AufZeugnis keeps its positive ID.
QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// --- server catalogues

db::Dataset *TTessilImport::katalogTabelle(const QString &name)
{
    // The importer's own REST module goes before the global one. With neither, or with no table of
    // that name, the result is nullptr, which katalogZeile and katalogWert accept.
    rest::TDM_REST *dm = REST ? REST : rest::DM_REST;
    if (!dm)
        return nullptr;
    for (db::MemTable *t : dm->tables())
        if (t && t->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return t;
    // The table comes back whether or not it is loaded. This method does not fetch anything; only
    // serverListe does.
    return nullptr;
}

// Gives the table of a server list and loads it on first use. After a failed fetch the table is
// still returned, so a non-null result does not mean that there are rows: katalogZeile checks
// isActive() itself and then reports no hit.
db::Dataset *TTessilImport::serverListe(const QString &name)
{
    db::Dataset *t = katalogTabelle(name);
    // A loaded list is reused, and a list that failed once is not requested again. Without the
    // second condition each line with an unknown school number would wait for the server anew.
    if (!t || t->isActive() || FServerFehler.contains(name))
        return t;
    QString fehler;
    bool ok = false;
    util::ShowWaitWindow(QStringLiteral("Die Liste der Schulen wird vom Server geholt ..."));
    // A ListeHolen function that is set replaces the REST handler completely, so the import can
    // run without a server connection. It has to fill the table, and set the error text when it
    // returns false.
    if (ListeHolen) {
        ok = ListeHolen(name, *t, fehler);
    } else if (rest::RESTHandler) {
        // Each name other than mtblKelvSchulen ends up in the second call. A third server list
        // would need a branch of its own here, or it would be filled with the wrong data.
        ok = name == u"mtblKelvSchulen" ? rest::RESTHandler->KelvSchulenHolen(*t)
                                         : rest::RESTHandler->ASDHerkunftsSchulnummernHolen(*t);
        fehler = rest::RESTHandler->FLetzterFehler;
    } else {
        fehler = QStringLiteral("Keine Verbindung zum Verwaltungsserver");
    }
    util::CloseWaitWindow();
    if (!ok) {
        // Reported once, not once per line.
        FServerFehler << name;
        // mid(4) cuts the "mtbl" prefix off for the user: "mtblKelvSchulen" is reported as
        // "KelvSchulen".
        MeldungHinzu(QStringLiteral("Die Liste \"%1\" konnte nicht vom Server geholt werden: %2").arg(name.mid(4), fehler));
    }
    return t;
}

// Searches the rows from the top and stops at the first match, leaving the table's cursor there.
// That position is the second result of the method: katalogWert reads the other columns of the
// same row from it. An empty value, an unknown column and a table that is not loaded all count as
// no hit.
bool TTessilImport::katalogZeile(db::Dataset *t, const QString &feld, const QString &wert, bool ohneGross)
{
    db::Field *f = t && t->isActive() && !wert.isEmpty() ? t->findField(feld) : nullptr;
    if (!f)
        return false;
    // The field object is fetched once before the loop and gives the value of whichever row is
    // current, so moving the cursor is enough. The scan is linear, which is why callers ask the
    // cache and the database first.
    for (bool ok = t->first(); ok && !t->eof(); ok = t->next()) {
        const QString w = f->asString();
        if (ohneGross ? w.compare(wert, Qt::CaseInsensitive) == 0 : w == wert)
            return true;
    }
    return false;
}

// Reads the row the cursor stands on, so it belongs directly after a successful search, with no
// other search on that table in between. A missing column gives an empty string and no error.
QString TTessilImport::katalogWert(db::Dataset *t, const QString &feld) const
{
    return t && t->findField(feld) ? t->fieldByName(feld)->asString() : QString();
}

// Takes the catalogue name without its prefix, so "Staat" looks in mtblStaat. Unlike the resolvers
// below it ignores upper and lower case, and it does not load a list that is still empty.
bool TTessilImport::KatalogEnthaelt(const QString &katalog, const QString &feld, const QString &wert)
{
    return katalogZeile(katalogTabelle(QStringLiteral("mtbl") + katalog), feld, wert, true);
}

// Puts "!" before the two LIKE wildcards and before "!" itself, so "4_1%" becomes "4!_1!%". The
// result is only right in a statement that says escape '!', as the one in OrtIDErmitteln does.
QString TTessilImport::LikeMaskieren(const QString &wert)
{
    QString aus;
    for (const QChar c : wert) {
        if (c == u'!' || c == u'%' || c == u'_')
            aus += QLatin1Char('!');
        aus += c;
    }
    return aus;
}

// A new catalogue row with the designation and the defaults the table has columns for.
bool TTessilImport::neueKatalogZeile(const QString &tabelle, const QString &bezeichnungsSpalte,
                                     const QString &bezeichnung, int &id)
{
    // The buffer is not emptied first, on purpose: callers put their extra columns in beforehand,
    // such as PLZ, Ort_ID or StatistikKrz, and these go into the same insert. Anything left over
    // from earlier would be written too.
    WertHinzu(bezeichnungsSpalte, bezeichnung);
    // The catalogue tables differ in these three columns, and naming one that a table lacks would
    // make the insert fail.
    if (SpalteVorhanden(tabelle, QStringLiteral("Sortierung")))
        WertHinzu(QStringLiteral("Sortierung"), 32000);
    if (SpalteVorhanden(tabelle, QStringLiteral("Sichtbar")))
        WertHinzu(QStringLiteral("Sichtbar"), QStringLiteral("+"));
    if (SpalteVorhanden(tabelle, QStringLiteral("Aenderbar")))
        WertHinzu(QStringLiteral("Aenderbar"), QStringLiteral("+"));
    const bool ok = PufferEinfuegen(tabelle, &id);
    // Emptied after a failure as well, so that the values do not slip into the next row written.
    PufferLeeren();
    return ok;
}

// --- look-up-only resolvers

int TTessilImport::FachIDErmitteln(const QString &fachKrz)
{
    // An empty subject is not an error: it gives 0 with no message and no query.
    if (fachKrz.isEmpty())
        return 0;
    const QString schluessel = QStringLiteral("EigeneSchule_Faecher;") + fachKrz;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID, FachKrz, Sichtbar, AufZeugnis from EigeneSchule_Faecher where FachKrz=?"),
            {fachKrz}, rs);
    if (rs.rows.isEmpty()) {
        MeldungHinzu(
            QStringLiteral("Das Fach \"%1\" in Zeile %2 wurde in der Datenbank nicht gefunden").arg(fachKrz).arg(Zeile()));
        return 0;
    }
    const auto &r = rs.rows.first();
    // A hidden subject is treated like a missing one, with 0 as the result. Neither case is
    // cached, so the message comes for each line concerned, with its own line number.
    if (text(r.value(2)) == u"-") {
        MeldungHinzu(QStringLiteral("Das Fach \"%1\" in Zeile %2 ist als \"nicht sichtbar\" gekennzeichnet")
                         .arg(fachKrz)
                         .arg(Zeile()));
        return 0;
    }
    // The sign carries a second piece of information: with AufZeugnis "-" a subject with ID 12 is
    // returned, and cached, as -12. Callers must therefore test for 0 to recognise a miss, not for
    // values below 1, and take the absolute value where they need the row's ID.
    const int id = text(r.value(3)) == u"-" ? -r.value(0).toInt() : r.value(0).toInt();
    // The cache key is built from the spelling in the database row, while the lookup above uses
    // the spelling of the file.
    CacheSchreiben(QStringLiteral("EigeneSchule_Faecher;") + text(r.value(1)), id);
    return id;
}

int TTessilImport::TeilleistungsartIDErmitteln(const QString &bezeichnung)
{
    if (bezeichnung.isEmpty())
        return 0;
    const QString schluessel = QStringLiteral("K_Einzelleistungen;") + bezeichnung;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    // rs stays empty when the name is already known as missing, because the condition below then
    // stops before the query. That case thus runs into the same message as a fresh miss. A query
    // that fails also ends there, but does not put the name into the set, so it is tried again on
    // the next line.
    db::ResultSet rs;
    // The import writes no partial-grade kinds: one missing stays missing for the rest of the kind.
    if (!FFehlendeTeilleistungsarten.contains(bezeichnung) &&
        Abfrage(QStringLiteral("select ID, Bezeichnung from K_Einzelleistungen where Bezeichnung=?"), {bezeichnung},
                rs) &&
        rs.rows.isEmpty())
        FFehlendeTeilleistungsarten.insert(bezeichnung);
    if (rs.rows.isEmpty()) {
        MeldungHinzu(QStringLiteral("Die Teilleistungsart \"%1\" in Zeile %2 wurde in der Datenbank nicht gefunden")
                         .arg(bezeichnung)
                         .arg(Zeile()));
        return 0;
    }
    const int id = rs.rows.first().value(0).toInt();
    CacheSchreiben(QStringLiteral("K_Einzelleistungen;") + text(rs.rows.first().value(1)), id);
    return id;
}

// Gives two results, the ID and, through the reference, the ASDJahrgang code. For an unknown year
// the return value is -1 and asdJahrgang keeps what the caller had in it.
int TTessilImport::JahrgangIDErmitteln(const QString &internKrz, QString &asdJahrgang)
{
    const QString schluessel = QStringLiteral("EigeneSchule_Jahrgaenge;") + internKrz;
    QVariant v, asd;
    // The two results have separate cache entries, and both must be there; with one alone the
    // database is asked again, so the caller does not get an ID with a stale code.
    if (CacheLesen(schluessel, v) &&
        CacheLesen(QStringLiteral("EigeneSchule_Jahrgaenge;ASDJahrgang;") + internKrz, asd)) {
        asdJahrgang = asd.toString();
        return v.toInt();
    }
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID, InternKrz, ASDJahrgang from EigeneSchule_Jahrgaenge where InternKrz=?"),
            {internKrz}, rs);
    if (rs.rows.isEmpty()) {
        ZeilenMeldung(QStringLiteral("Falscher Jahrgang (%1) in Zeile %2").arg(internKrz).arg(Zeile()));
        return -1;
    }
    const auto &r = rs.rows.first();
    asdJahrgang = text(r.value(2));
    CacheSchreiben(QStringLiteral("EigeneSchule_Jahrgaenge;") + text(r.value(1)), r.value(0).toInt());
    CacheSchreiben(QStringLiteral("EigeneSchule_Jahrgaenge;ASDJahrgang;") + text(r.value(1)), asdJahrgang);
    return r.value(0).toInt();
}

// Turns a comma-separated list of years into a list of IDs in the same order. With 05 as ID 3 and
// 06 as ID 4, "05, 99,06" gives "3,4": blanks are trimmed, and 99 is reported by
// JahrgangIDErmitteln and left out. If nothing is found the result is an empty string.
QString TTessilImport::JahrgangIDsErmitteln(const QString &liste)
{
    QStringList ids;
    for (const QString &code : liste.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString asd;
        const int id = JahrgangIDErmitteln(code.trimmed(), asd);
        if (id > 0)
            ids << QString::number(id);
    }
    return ids.join(QLatin1Char(','));
}

// Accepts the teacher's abbreviation or, failing that, the surname. The abbreviation is tried
// first, so a key that is one teacher's abbreviation and another's surname goes to the former.
int TTessilImport::LehrerKuerzelIDErmitteln(const QString &kuerzel)
{
    const QString schluessel = QStringLiteral("K_Lehrer;") + kuerzel;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID, Kuerzel, Nachname from K_Lehrer where Kuerzel=?"), {kuerzel}, rs);
    if (rs.rows.isEmpty())
        Abfrage(QStringLiteral("select ID, Kuerzel, Nachname from K_Lehrer where Nachname=?"), {kuerzel}, rs);
    if (rs.rows.isEmpty()) {
        ZeilenMeldung(QStringLiteral("Die Lehrkraft \"%1\" in Zeile %2 wurde in der Datenbank nicht gefunden")
                          .arg(kuerzel)
                          .arg(Zeile()));
        return 0;
    }
    const int id = rs.rows.first().value(0).toInt();
    // Cached under the abbreviation even when the surname matched. A file that names teachers by
    // surname therefore goes through the two queries again instead of using this entry.
    CacheSchreiben(QStringLiteral("K_Lehrer;") + text(rs.rows.first().value(1)), id);
    return id;
}

int TTessilImport::KlasseIDErmitteln(const QString &klasse, int abschnittID)
{
    // A class name is unique only within a school-year section, so the section is part of the key:
    // "5a" in section 12 is stored as "Versetzung;5a;12" and does not answer for "5a" in section
    // 13.
    const QString schluessel = QStringLiteral("Versetzung;%1;%2").arg(klasse).arg(abschnittID);
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID, Klasse from Klassen where Klasse=? and Schuljahresabschnitts_ID=?"),
            {klasse, abschnittID}, rs);
    if (rs.rows.isEmpty()) {
        ZeilenMeldung(QStringLiteral("Falsche Klasse (%1) in Zeile %2").arg(klasse).arg(Zeile()));
        return -1;
    }
    const int id = rs.rows.first().value(0).toInt();
    CacheSchreiben(QStringLiteral("Versetzung;%1;%2").arg(text(rs.rows.first().value(1))).arg(abschnittID), id);
    return id;
}

// Only searches and does not create a course. 0 means that there is no such course or no such
// section, without a message; -1 means that the query could not be run, and that is reported.
int TTessilImport::KursIDSuchen(const QString &kurzBez, int jahr, int abschnitt, const QString &jahrgangID)
{
    const QString schluessel = QStringLiteral("Kurse;%1;%2;%3;%4;").arg(kurzBez).arg(jahr).arg(abschnitt).arg(jahrgangID);
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    const int sja = AbschnittIDHolen(jahr, abschnitt);
    if (sja < 0)
        return 0;
    db::ResultSet rs;
    bool ok;
    // Courses without a year need a statement of their own, since in SQL "Jahrgang_ID=?" is not
    // true for any row when the value is NULL. The connection is used directly here so that a
    // failed query can be told from an empty result.
    if (jahrgangID.isEmpty())
        ok = FCon && FCon->select(QStringLiteral("select ID, KurzBez, KursartAllg from Kurse where KurzBez=? and "
                                                 "Schuljahresabschnitts_ID=? and Jahrgang_ID is null"),
                                  rs, {kurzBez, sja});
    else
        ok = FCon && FCon->select(QStringLiteral("select ID, KurzBez, KursartAllg from Kurse where KurzBez=? and "
                                                 "Schuljahresabschnitts_ID=? and Jahrgang_ID=?"),
                                  rs, {kurzBez, sja, jahrgangID.toInt()});
    if (!ok) {
        ZeilenMeldung(QStringLiteral("Falsches Jahr oder falscher Abschnitt in Zeile %1").arg(Zeile()));
        return -1;
    }
    int id = 0;
    // The database may compare without regard to case, so the name is checked again exactly. If
    // several rows pass, the last one counts.
    for (const auto &r : rs.rows)
        if (text(r.value(1)) == kurzBez)
            id = r.value(0).toInt();
    // Only hits are cached. A course that is inserted later in the same run can still be found
    // under this key.
    if (id > 0)
        CacheSchreiben(schluessel, id);
    return id;
}

// Without a cache entry the course type stands for itself and is stored that way. Another value
// can come back only if an entry for the key was written before. Art "A" has its own key prefix,
// so the same text can map differently as a general and as a specific course type.
QString TTessilImport::KursartZuordnen(const QString &kursart, const QString &art)
{
    const QString schluessel =
        (art == u"A" ? QStringLiteral("EigeneSchule_KursartAllg;") : QStringLiteral("EigeneSchule_Kursart;")) + kursart;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toString();
    CacheSchreiben(schluessel, kursart);
    return kursart;
}

// With pruefen false every code passes, even an empty one. Otherwise the value may be the
// statistics code, the search name or the nationality, tried in that order and compared exactly,
// including case. If the catalogue is not loaded, all codes are refused.
bool TTessilImport::StaatPruefen(const QString &code, bool pruefen)
{
    if (!pruefen)
        return true;
    db::Dataset *t = katalogTabelle(QStringLiteral("mtblStaat"));
    if (katalogZeile(t, QStringLiteral("codeDEStatis"), code, false) ||
        katalogZeile(t, QStringLiteral("bezeichnungSuche"), code, false) ||
        katalogZeile(t, QStringLiteral("staatsangehoerigkeit"), code, false))
        return true;
    ZeilenMeldung(QStringLiteral("Falsche Nationaliät (%1) in Zeile %2").arg(code).arg(Zeile()));
    return false;
}

// Accepts either the catalogue's own abbreviation or the ISO code, again with exact case. An empty
// code matches neither and is reported.
bool TTessilImport::VerkehrssprachePruefen(const QString &code)
{
    db::Dataset *t = katalogTabelle(QStringLiteral("mtblVerkehrssprachen"));
    if (katalogZeile(t, QStringLiteral("kuerzel"), code, false) || katalogZeile(t, QStringLiteral("iso2"), code, false))
        return true;
    ZeilenMeldung(QStringLiteral("Falsche Verkehrssprache (%1) in Zeile %2").arg(code).arg(Zeile()));
    return false;
}

bool TTessilImport::SchulgliederungPruefen(const QString &code)
{
    // An empty code skips the cache and the query and goes straight to the message at the end.
    if (!code.isEmpty()) {
        const QString schluessel = QStringLiteral("EigeneSchule_Schulformen;") + code;
        QVariant v;
        if (CacheLesen(schluessel, v))
            return true;
        db::ResultSet rs;
        Abfrage(QStringLiteral("select ID from EigeneSchule_Schulformen where SGL=?"), {code}, rs);
        if (!rs.rows.isEmpty()) {
            // Only the presence of the entry counts here, its value is not read. A refused code is
            // not stored and is queried again on the next line.
            CacheSchreiben(schluessel, true);
            return true;
        }
    }
    ZeilenMeldung(QStringLiteral("Falsche Schulgliederung (%1) in Zeile %2").arg(code).arg(Zeile()));
    return false;
}

// --- resolvers that make rows from the key

int TTessilImport::OrtIDErmitteln(const QString &plz, const QString &ort)
{
    EigenerPuffer puffer(*this);
    // "%" and "_" of a code from a file are no wildcards; the code is a prefix.
    db::ResultSet rs;
    // A failed query has to leave here. Going on with an empty result would look like an unknown
    // postcode and insert a second row for a place that may exist.
    if (!Abfrage(QStringLiteral("select ID, PLZ, Bezeichnung from K_Ort where PLZ like ? escape '!'"),
                 {LikeMaskieren(plz) + QLatin1Char('%')}, rs))
        return -1;
    // With a single hit the place name is not compared: the postcode decides, even if the file
    // spells the place differently.
    if (rs.rows.size() == 1)
        return rs.rows.first().value(0).toInt();
    // A short code can match many rows: "481" finds both 48143 and 48147. Then the first row with
    // exactly the given place name is taken. Without one the result is -1, and no row is made,
    // because the code is known and merely ambiguous.
    if (rs.rows.size() > 1) {
        for (const auto &r : rs.rows)
            if (text(r.value(2)) == ort)
                return r.value(0).toInt();
        return -1;
    }
    int id = 0;
    // PLZ goes into the buffer before neueKatalogZeile, which adds the designation and the
    // defaults to it and inserts all of them as one row.
    WertHinzu(QStringLiteral("PLZ"), plz.trimmed());
    if (!neueKatalogZeile(QStringLiteral("K_Ort"), QStringLiteral("Bezeichnung"),
                          ort.isEmpty() ? QStringLiteral("unbekannt") : ort, id))
        return -1;
    return id;
}

int TTessilImport::OrtsteilIDErmitteln(const QString &plz, const QString &ortsteil)
{
    EigenerPuffer puffer(*this);
    // Cut once, before the key, the query and the insert, so that all three use the same text. If
    // only the insert were cut, a longer name would not be found in the next run and would be
    // added again.
    const QString name = ortsteil.left(30);
    const QString schluessel = QStringLiteral("K_Ortsteil;%1;%2").arg(name, plz);
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    // Resolved before Ort_ID is put into the buffer, since this call may itself insert a place and
    // empty the buffer. It gets no place name, so a postcode shared by several places normally
    // gives -1, and the district is not created. An unknown postcode creates the place "unbekannt"
    // as a side effect.
    const int ortID = OrtIDErmitteln(plz, QString());
    if (ortID < 0)
        return -1;
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID from K_Ortsteil where Ort_ID=? and Bezeichnung=?"), {ortID, name}, rs);
    int id = 0;
    if (!rs.rows.isEmpty()) {
        id = rs.rows.first().value(0).toInt();
    } else {
        WertHinzu(QStringLiteral("Ort_ID"), ortID);
        // A failed insert gives 0, whereas an unresolved place gives -1. Callers have to treat
        // both as no district.
        if (!neueKatalogZeile(QStringLiteral("K_Ortsteil"), QStringLiteral("Bezeichnung"), name, id))
            return 0;
    }
    CacheSchreiben(schluessel, id);
    return id;
}

// The designation is passed by reference because the lookup in FReligion may replace it. Cache
// key, query and new row then all use the replaced text, and the caller sees it as well.
int TTessilImport::ReligionIDErmitteln(QString &bezeichnung, const QString &statistikKrz)
{
    EigenerPuffer puffer(*this);
    FReligion.nachschlagen(bezeichnung);
    const QString schluessel = QStringLiteral("K_Religion;") + bezeichnung;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID from K_Religion where Bezeichnung=?"), {bezeichnung}, rs);
    int id = 0;
    if (!rs.rows.isEmpty()) {
        id = rs.rows.first().value(0).toInt();
    } else {
        // The statistics code is used for a new row only. A religion that already exists is found
        // by its designation, and its stored code is neither compared nor changed.
        WertHinzu(QStringLiteral("StatistikKrz"), statistikKrz);
        WertHinzu(QStringLiteral("ExportBez"), statistikKrz);
        if (!neueKatalogZeile(QStringLiteral("K_Religion"), QStringLiteral("Bezeichnung"), bezeichnung, id))
            return 0;
    }
    CacheSchreiben(schluessel, id);
    return id;
}

// The tables KatalogIDErmitteln may read and extend. A table added here must have an ID and a
// Bezeichnung column, and must be able to take a row that has nothing but the designation and the
// common defaults.
const QStringList &TTessilImport::KatalogTabellen()
{
    static const QStringList t = {QStringLiteral("K_ErzieherArt"),     QStringLiteral("K_TelefonArt"),
                                  QStringLiteral("K_Vermerkart"),      QStringLiteral("K_Sportbefreiung"),
                                  QStringLiteral("K_FahrschuelerArt"), QStringLiteral("K_Haltestelle"),
                                  QStringLiteral("K_Datenschutz"),     QStringLiteral("K_Adressart")};
    return t;
}

int TTessilImport::KatalogIDErmitteln(const QString &tabelle, const QString &bezeichnung)
{
    EigenerPuffer puffer(*this);
    // Table names come from the program only: the catalogues the kinds name.
    QString t;
    // The name is compared without case, but t takes the spelling of the list. Cache keys
    // therefore stay the same however the caller writes the table name.
    for (const QString &k : KatalogTabellen())
        if (k.compare(tabelle, Qt::CaseInsensitive) == 0)
            t = k;
    // A table outside the list gives 0 without a message, the same result as a failed insert.
    if (t.isEmpty())
        return 0;
    QString bez = bezeichnung;
    if (t == u"K_ErzieherArt")
        FErzieherart.nachschlagen(bez);
    const QString schluessel = t + QLatin1Char(';') + bez;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    // A table name cannot be bound as a parameter, so it is set into the text. That is acceptable
    // only because t is one of the constants above; the designation from the file is bound.
    Abfrage(QStringLiteral("select ID from %1 where Bezeichnung=?").arg(t), {bez}, rs);
    int id = 0;
    if (!rs.rows.isEmpty())
        id = rs.rows.first().value(0).toInt();
    else if (!neueKatalogZeile(t, QStringLiteral("Bezeichnung"), bez, id))
        return 0;
    CacheSchreiben(schluessel, id);
    return id;
}

// Follows the same steps as KatalogIDErmitteln, which would return 0 here because K_Schwerpunkt is
// not in its list.
int TTessilImport::SchwerpunktIDErmitteln(const QString &bezeichnung)
{
    EigenerPuffer puffer(*this);
    const QString schluessel = QStringLiteral("K_Schwerpunkt;") + bezeichnung;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID from K_Schwerpunkt where Bezeichnung=?"), {bezeichnung}, rs);
    int id = 0;
    if (!rs.rows.isEmpty())
        id = rs.rows.first().value(0).toInt();
    else if (!neueKatalogZeile(QStringLiteral("K_Schwerpunkt"), QStringLiteral("Bezeichnung"), bezeichnung, id))
        return 0;
    CacheSchreiben(schluessel, id);
    return id;
}

// Finds a contact by address and name and brings it up to date, or inserts it. Returns the ID, or
// 0 if the update or the insert failed.
int TTessilImport::AnsprechpartnerIDErmitteln(int adresseID, const QString &nameFeld, const QString &vornameFeld,
                                              const QString &anredeFeld, const QString &telefonFeld,
                                              const QString &emailFeld, const QString &abteilungFeld)
{
    EigenerPuffer puffer(*this);
    // The files allow longer names and departments than the columns hold: cut to the column, so
    // that the insert keeps them and the next run's lookup finds the contact again.
    const QHash<QString, int> &groessen = spalten(QStringLiteral("AllgAdrAnsprechpartner"));
    // A column of unknown size gives 0 and leaves the text whole. Blanks are trimmed only after a
    // cut: with 5 characters "Anna Maria" becomes "Anna " and then "Anna", because a trailing
    // blank could keep the later comparison from matching.
    auto zuschneiden = [&groessen](const char *spalte, const QString &t) {
        const int n = groessen.value(QString::fromLatin1(spalte).toLower());
        return n > 0 && t.size() > n ? t.left(n).trimmed() : t;
    };
    const QString name = zuschneiden("name", nameFeld), vorname = zuschneiden("vorname", vornameFeld),
                  anrede = zuschneiden("anrede", anredeFeld), telefon = zuschneiden("telefon", telefonFeld),
                  email = zuschneiden("email", emailFeld), abteilung = zuschneiden("abteilung", abteilungFeld);
    const QString schluessel = QStringLiteral("AllgAdrAnsprechpartner;%1;%2;%3").arg(adresseID).arg(name, vorname);
    QVariant v;
    // A cached contact returns before the update below. If several lines name the same contact,
    // the further details of the later ones are not written.
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    // Without a first name in the file the search must not ask for an empty one, or it would miss
    // contacts stored with a first name. The first contact with that surname at the address is
    // then taken.
    if (vorname.isEmpty())
        Abfrage(QStringLiteral("select ID, Vorname, Anrede, Telefon, EMail, Abteilung from AllgAdrAnsprechpartner "
                               "where Adresse_ID=? and Name=?"),
                {adresseID, name}, rs);
    else
        Abfrage(QStringLiteral("select ID, Vorname, Anrede, Telefon, EMail, Abteilung from AllgAdrAnsprechpartner "
                               "where Adresse_ID=? and Name=? and Vorname=?"),
                {adresseID, name, vorname}, rs);
    int id = 0;
    if (!rs.rows.isEmpty()) {
        const auto &r = rs.rows.first();
        id = r.value(0).toInt();
        // The order must match the columns of both select statements: entry i is compared with
        // result column i + 1, as column 0 holds the ID.
        const QStringList spalten = {QStringLiteral("Vorname"), QStringLiteral("Anrede"), QStringLiteral("Telefon"),
                                     QStringLiteral("EMail"), QStringLiteral("Abteilung")};
        const QStringList werte = {vorname, anrede, telefon, email, abteilung};
        PufferLeeren();
        // Only filled fields that differ are written. An empty field in the file means "not given"
        // and leaves the stored value alone.
        for (int i = 0; i < spalten.size(); ++i)
            if (!werte.at(i).isEmpty() && werte.at(i) != text(r.value(i + 1)))
                WertHinzu(spalten.at(i), werte.at(i));
        const bool ok = PufferAendern(QStringLiteral("AllgAdrAnsprechpartner"), QStringLiteral("ID=?"), {id});
        PufferLeeren();
        if (!ok)
            return 0;
    } else {
        // The table has no owner-school column: only columns it has are written.
        PufferLeeren();
        WertHinzu(QStringLiteral("Adresse_ID"), adresseID);
        TextWertHinzu(QStringLiteral("Name"), name, 50);
        TextWertHinzu(QStringLiteral("Vorname"), vorname, 30);
        TextWertHinzu(QStringLiteral("Anrede"), anrede, 10);
        TextWertHinzu(QStringLiteral("Telefon"), telefon, 20);
        TextWertHinzu(QStringLiteral("EMail"), email, 100);
        TextWertHinzu(QStringLiteral("Abteilung"), abteilung, 50);
        const bool ok = PufferEinfuegen(QStringLiteral("AllgAdrAnsprechpartner"), &id);
        PufferLeeren();
        if (!ok)
            return 0;
    }
    CacheSchreiben(schluessel, id);
    return id;
}

// --- resolvers that make rows from a server catalogue

bool TTessilImport::SchulMerkmalPruefen(const QString &kurztext)
{
    EigenerPuffer puffer(*this);
    const QString schluessel = QStringLiteral("EigeneSchule_Merkmale;") + kurztext;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return true;
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID from EigeneSchule_Merkmale where Kurztext=?"), {kurztext}, rs);
    if (!rs.rows.isEmpty())
        return true;
    db::Dataset *t = katalogTabelle(QStringLiteral("mtblAllgMerkmale"));
    // On a hit the cursor stays on the row, and the katalogWert calls below take the new row's
    // values from there.
    if (!katalogZeile(t, QStringLiteral("kuerzel"), kurztext, false)) {
        ZeilenMeldung(QStringLiteral("Falsches Merkmal (%1) in Zeile %2").arg(kurztext).arg(Zeile()));
        return false;
    }
    PufferLeeren();
    WertHinzu(QStringLiteral("Kurztext"), katalogWert(t, QStringLiteral("kuerzel")));
    WertHinzu(QStringLiteral("Langtext"), katalogWert(t, QStringLiteral("bezeichnung")));
    // The catalogue holds the word "true", the school's table "+" or "-". Any other content, a
    // missing column included, becomes "-".
    WertHinzu(QStringLiteral("Schule"),
              katalogWert(t, QStringLiteral("beiSchule")) == u"true" ? QStringLiteral("+") : QStringLiteral("-"));
    WertHinzu(QStringLiteral("Schueler"),
              katalogWert(t, QStringLiteral("beiSchueler")) == u"true" ? QStringLiteral("+") : QStringLiteral("-"));
    int id = 0;
    const bool ok = PufferEinfuegen(QStringLiteral("EigeneSchule_Merkmale"), &id);
    PufferLeeren();
    if (!ok)
        return false;
    CacheSchreiben(schluessel, id);
    return true;
}

int TTessilImport::FoerderschwerpunktIDErmitteln(const QString &code)
{
    EigenerPuffer puffer(*this);
    const QString schluessel = QStringLiteral("K_Foerderschwerpunkt;") + code;
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    // The key of the file is the statistics code, so the search goes by StatistikKrz and not by
    // the designation, which the school may have worded differently.
    Abfrage(QStringLiteral("select ID from K_Foerderschwerpunkt where StatistikKrz=?"), {code}, rs);
    int id = -1;
    if (!rs.rows.isEmpty()) {
        id = rs.rows.first().value(0).toInt();
    } else {
        db::Dataset *t = katalogTabelle(QStringLiteral("mtblFSP"));
        if (katalogZeile(t, QStringLiteral("schluessel"), code, false)) {
            PufferLeeren();
            WertHinzu(QStringLiteral("StatistikKrz"), katalogWert(t, QStringLiteral("schluessel")));
            // The insert receives id as its output, so a failure sets it back to -1 to make sure
            // that the check below sees it.
            if (!neueKatalogZeile(QStringLiteral("K_Foerderschwerpunkt"), QStringLiteral("Bezeichnung"),
                                  katalogWert(t, QStringLiteral("text")), id))
                id = -1;
        }
    }
    // The common exit for a code that is missing from the catalogue and for a row that could not
    // be inserted; both give the same message.
    if (id < 0) {
        ZeilenMeldung(QStringLiteral("Falscher Förderschwerpunkt (%1) in Zeile %2").arg(code).arg(Zeile()));
        return -1;
    }
    CacheSchreiben(schluessel, id);
    return id;
}

// The code has three parts joined by hyphens. "10-123-04" with Gliederung "A01" is split into
// index 10, FKS 123 and AP 04. The school's table and the cache are searched by A01, 123 and 04,
// while the catalogue is searched by index 10 and the joined "123-04". The index therefore matters
// only when a row has to be made.
int TTessilImport::FachklasseIDErmitteln(const QString &code, const QString &gliederung)
{
    EigenerPuffer puffer(*this);
    // Reports the line and supplies the -1, so that each failing exit below is a single return.
    auto falsch = [&] {
        ZeilenMeldung(
            QStringLiteral("Falsche Fachklasse (%1, Gliederung %2) in Zeile %3").arg(code, gliederung).arg(Zeile()));
        return -1;
    };
    const QStringList teile = code.split(QLatin1Char('-'));
    // Exactly three parts are needed, as the code below reads at(0) to at(2). Without a Gliederung
    // there would be nothing to search BKIndexTyp for.
    if (teile.size() != 3 || gliederung.isEmpty())
        return falsch();
    const QString index = teile.at(0).trimmed(), fks = teile.at(1).trimmed(), ap = teile.at(2).trimmed();
    const QString schluessel = QStringLiteral("EigeneSchule_Fachklassen;%1-%2-%3").arg(gliederung, fks, ap);
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    // If the query fails the method stops. An empty result would otherwise lead to an insert, and
    // with it possibly to a duplicate.
    if (!Abfrage(QStringLiteral("select ID from EigeneSchule_Fachklassen where BKIndexTyp=? and FKS=? and AP=?"),
                 {gliederung, fks, ap}, rs))
        return falsch();
    int id = 0;
    if (!rs.rows.isEmpty()) {
        id = rs.rows.first().value(0).toInt();
    } else {
        db::Dataset *t = katalogTabelle(QStringLiteral("mtblASDFachklassen"));
        bool gefunden = false;
        // Two columns must match in the same row, which katalogZeile cannot check, so the scan is
        // written out here. Both columns are verified first because fieldByName is used inside the
        // loop.
        if (t && t->isActive() && t->findField(QStringLiteral("bkindex")) && t->findField(QStringLiteral("fks_ap")))
            for (bool ok = t->first(); ok && !t->eof(); ok = t->next())
                if (t->fieldByName(QStringLiteral("bkindex"))->asString() == index &&
                    t->fieldByName(QStringLiteral("fks_ap"))->asString() == fks + QLatin1Char('-') + ap) {
                    gefunden = true;
                    // Leaving the loop at once keeps the cursor on the matching row for the
                    // katalogWert calls below.
                    break;
                }
        if (!gefunden)
            return falsch();
        // Status stays open: the catalogue carries none.
        PufferLeeren();
        WertHinzu(QStringLiteral("BKIndex"), katalogWert(t, QStringLiteral("bkindex")).toInt());
        WertHinzu(QStringLiteral("FKS"), fks);
        WertHinzu(QStringLiteral("AP"), ap);
        WertHinzu(QStringLiteral("Beschreibung_W"), katalogWert(t, QStringLiteral("bezeichnungW")));
        WertHinzu(QStringLiteral("Kennung"), code);
        WertHinzu(QStringLiteral("FKS_AP_SIM"), teile.at(1) + teile.at(2));
        WertHinzu(QStringLiteral("BKIndexTyp"), gliederung);
        if (!neueKatalogZeile(QStringLiteral("EigeneSchule_Fachklassen"), QStringLiteral("Bezeichnung"),
                              katalogWert(t, QStringLiteral("bezeichnung")), id))
            return falsch();
    }
    CacheSchreiben(schluessel, id);
    return id;
}

// Checks a school number and makes sure that K_Schule has a row for it. For numbers from 980001 to
// 999000 the caller's schulnr is replaced by the internal number of that row; for the others it
// stays as passed in.
bool TTessilImport::SchulnummerPruefen(QString &schulnr)
{
    EigenerPuffer puffer(*this);
    auto falsch = [&] {
        ZeilenMeldung(QStringLiteral("Falsche Schulnummer (%1) in Zeile %2").arg(schulnr).arg(Zeile()));
        return false;
    };
    bool zahl = false;
    const qint64 nr = schulnr.trimmed().toLongLong(&zahl);
    // Accepted are 100001 to 200000 and everything from 980001. So 100000, 200001 and 980000 are
    // refused, as is text that is no number or too large for 64 bits.
    if (!zahl || nr <= 100000 || (nr > 200000 && nr < 980001))
        return falsch();
    // Rebuilt from the number, so blanks and leading zeros do not produce different keys: "
    // 0123456" is searched as "123456".
    const QString nrText = QString::number(nr);
    const QString schluessel = QStringLiteral("K_Schule;") + nrText;
    QVariant v;
    db::ResultSet rs;
    if (nr <= 999000 && nr >= 980001) {
        // A school outside the state's list: kept under an internal number of its own.
        if (CacheLesen(schluessel, v)) {
            // In this range the cached value is the internal number and has to be handed back. In
            // the other range only the presence of the entry is checked.
            schulnr = v.toString();
            return true;
        }
        Abfrage(QStringLiteral("select SchulNr from K_Schule where Schulnr_SIM=?"), {nrText}, rs);
        if (!rs.rows.isEmpty()) {
            schulnr = text(rs.rows.first().value(0));
            CacheSchreiben(schluessel, schulnr);
            return true;
        }
        db::Dataset *t = serverListe(QStringLiteral("mtblASDHerkunftsSchulnummern"));
        // The lists do not change during a run: a number one of them lacks is not searched again.
        if (FNichtInListe.contains(schluessel) || !katalogZeile(t, QStringLiteral("schulnummer"), nrText, false)) {
            FNichtInListe.insert(schluessel);
            return falsch();
        }
        const QString bez = katalogWert(t, QStringLiteral("bezeichnung"));
        // The ID is drawn before the insert because the internal number is derived from it, and it
        // is therefore written explicitly with the row.
        const int id = NaechsteID(QStringLiteral("K_Schule"));
        if (id <= 0)
            return falsch();
        // ID 37 gives the internal number 200037. Up to ID 780000 these numbers lie in the gap
        // that the range check refuses, so they cannot collide with a number accepted from a file.
        const QString intern = QString::number(id + 200000);
        PufferLeeren();
        WertHinzu(QStringLiteral("ID"), id);
        WertHinzu(QStringLiteral("SchulNr"), intern);
        WertHinzu(QStringLiteral("Schulnr_SIM"), nrText);
        // The list has one designation only; it fills both the long and the short name, each with
        // its own length limit.
        TextWertHinzu(QStringLiteral("Name"), bez, 100);
        TextWertHinzu(QStringLiteral("KurzBez"), bez, 40);
        WertHinzu(QStringLiteral("Sortierung"), 32000);
        WertHinzu(QStringLiteral("Sichtbar"), QStringLiteral("+"));
        WertHinzu(QStringLiteral("Aenderbar"), QStringLiteral("+"));
        const bool ok = PufferEinfuegen(QStringLiteral("K_Schule"));
        PufferLeeren();
        if (!ok)
            return falsch();
        CacheSchreiben(schluessel, intern);
        schulnr = intern;
        return true;
    }
    if (CacheLesen(schluessel, v))
        return true;
    Abfrage(QStringLiteral("select ID from K_Schule where SchulNr=?"), {nrText}, rs);
    if (!rs.rows.isEmpty()) {
        CacheSchreiben(schluessel, nrText);
        return true;
    }
    db::Dataset *t = serverListe(QStringLiteral("mtblKelvSchulen"));
    // As above, with the other list and its column SchulNr. On a hit the cursor stays on the
    // school for all the values read below.
    if (FNichtInListe.contains(schluessel) || !katalogZeile(t, QStringLiteral("SchulNr"), nrText, false)) {
        FNichtInListe.insert(schluessel);
        return falsch();
    }
    QString strasse, hausnr;
    // The list has street and house number in one column, K_Schule in two.
    StrassenVerwalter()->StrasseHausnrTrennen(katalogWert(t, QStringLiteral("Strasse")).trimmed(), strasse, hausnr);
    // The three name parts are joined with blanks, and the outer trim removes those that empty
    // parts leave at the ends. The cut to 100 characters comes last, so it applies to the finished
    // name.
    const QString name = QStringList{katalogWert(t, QStringLiteral("ABez1")).trimmed(),
                                     katalogWert(t, QStringLiteral("ABez2")).trimmed(),
                                     katalogWert(t, QStringLiteral("ABez3")).trimmed()}
                             .join(QLatin1Char(' '))
                             .trimmed()
                             .left(100);
    PufferLeeren();
    WertHinzu(QStringLiteral("SchulNr"), nrText);
    // Here both number columns hold the official number, in contrast to the schools with an
    // internal number, where only Schulnr_SIM holds it.
    WertHinzu(QStringLiteral("Schulnr_SIM"), nrText);
    WertHinzu(QStringLiteral("Kuerzel"), nrText);
    WertHinzu(QStringLiteral("Name"), name);
    WertHinzu(QStringLiteral("SchulformNr"), katalogWert(t, QStringLiteral("SF")).trimmed());
    WertHinzu(QStringLiteral("SchulformKrz"), katalogWert(t, QStringLiteral("SF_Krz")).trimmed());
    WertHinzu(QStringLiteral("SchulformBez"), katalogWert(t, QStringLiteral("SF_Klar")).trimmed());
    WertHinzu(QStringLiteral("Strassenname"), strasse.trimmed());
    WertHinzu(QStringLiteral("HausNr"), hausnr.trimmed());
    WertHinzu(QStringLiteral("PLZ"), katalogWert(t, QStringLiteral("PLZ")).trimmed());
    WertHinzu(QStringLiteral("Ort"), katalogWert(t, QStringLiteral("Ort")).trimmed());
    WertHinzu(QStringLiteral("Sortierung"), 32000);
    WertHinzu(QStringLiteral("Sichtbar"), QStringLiteral("+"));
    WertHinzu(QStringLiteral("Aenderbar"), QStringLiteral("+"));
    int id = 0;
    const bool ok = PufferEinfuegen(QStringLiteral("K_Schule"), &id);
    PufferLeeren();
    if (!ok)
        return falsch();
    // Stored only after the insert has succeeded; otherwise later lines would accept a school that
    // has no row.
    CacheSchreiben(schluessel, nrText);
    return true;
}
