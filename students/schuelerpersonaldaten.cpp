/*
 * Holds the rules behind editing a student's personal data: choosing town, last school and status,
 * filtering the catalogues, filling the list of schools left, changing class within the school and
 * putting a parent into a group of persons. The functions keep no state of their own and work on
 * the datasets and connections passed in. Small helpers read and write fields by name and tolerate
 * missing ones. Entries for the list of schools left are first built as a map from column name to
 * value and then appended in one step. Edits to the student and parent rows are left unposted
 * here, so storing them is up to the caller.
 */
#include "students/schuelerpersonaldaten.h"

#include <QDate>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/primarykeymanager.h"
#include "core/util/messagedialog.h"
#include "students/schueler.h"

namespace personaldaten {

namespace {

// A field the dataset lacks and a NULL look the same to the caller: both come back as a null
// value.
QVariant wert(db::Dataset &d, const QString &feld)
{
    const db::Field *f = d.findField(feld);
    return f ? f->value() : QVariant();
}

QString text(db::Dataset &d, const QString &feld)
{
    const QVariant v = wert(d, feld);
    return v.isNull() ? QString() : v.toString();
}

// Empty texts are stored as NULL, like an emptied edit field.
bool setzen(db::Dataset &d, const QString &feld, const QVariant &v)
{
    db::Field *f = d.findField(feld);
    if (!f)
        return false;
    // Only null values and texts of length zero count as empty. The number 0, false and a text of
    // blanks are stored as they are.
    const bool leer =
        !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    return f->setValue(leer ? QVariant() : v);
}

// Makes sure the row can be written. A dataset already being edited or inserted is left alone, so
// changes typed so far stay; only from Browse is edit() called, and its failure is passed on.
bool bearbeiten(db::Dataset &d)
{
    if (!d.isActive())
        return false;
    return d.state() != db::DatasetState::Browse || d.edit();
}

// Unlike bearbeiten this only asks and does not switch the dataset into editing.
bool inBearbeitung(const db::Dataset &d)
{
    return d.state() == db::DatasetState::Edit || d.state() == db::DatasetState::Insert;
}

// The codes for which SchulKatalogFilter narrows the school catalogue. The comparison is exact, so
// "gy" is not found.
const QStringList &bekannteSchulformen()
{
    static const QStringList l{QStringLiteral("G"),  QStringLiteral("H"),  QStringLiteral("V"),
                               QStringLiteral("S"),  QStringLiteral("R"),  QStringLiteral("GE"),
                               QStringLiteral("FW"), QStringLiteral("GY"), QStringLiteral("WB"),
                               QStringLiteral("BK"), QStringLiteral("SR"), QStringLiteral("SG"),
                               QStringLiteral("SB"), QStringLiteral("SK"), QStringLiteral("GM")};
    return l;
}

// A null QVariant may still carry a date type; this turns it into a plain one without a type, the
// form setzen uses for NULL as well.
QVariant datumOderNull(const QVariant &v)
{
    return v.isNull() ? QVariant() : v;
}

} // namespace

// Reacts only when the row is already being edited and both fokus and recht12 hold, so values
// changing while a row is merely displayed write nothing. An empty ID clears town and postcode
// together. An ID missing from orte returns false and leaves both fields untouched.
bool OrtGewaehlt(db::Dataset &zeile, db::Dataset &orte, const QVariant &ortID, bool fokus, bool recht12,
                 const TOrtFelder &felder)
{
    if (!inBearbeitung(zeile) || !fokus || !recht12)
        return false;
    if (ortID.isNull() || !ortID.isValid() || ortID.toString().isEmpty()) {
        setzen(zeile, felder.plz, {});
        setzen(zeile, felder.ort, {});
        return true;
    }
    // locate() also places orte on the row found, and the postcode below is read from exactly that
    // row.
    if (!orte.isActive() || !orte.locate(QStringLiteral("ID"), ortID))
        return false;
    setzen(zeile, felder.ort, ortID);
    setzen(zeile, felder.plz, text(orte, QStringLiteral("PLZ")));
    return true;
}

// Translates a school type into the code of the list of origin and returns it only if the list
// contains it. " SK " is trimmed, becomes "SE" and comes back as "SE" when a row has that kuerzel;
// without a match, or without an open list, the result is empty.
QString HerkunftsSchulformSIM(const QString &schulform, db::Dataset *herkunftsschulformen)
{
    QString krz = schulform.trimmed();
    if (krz == QLatin1String("SK"))
        krz = QStringLiteral("SE");
    if (krz.isEmpty() || !herkunftsschulformen || !herkunftsschulformen->isActive())
        return {};
    // a look-up on the list itself would move the list's cursor under its grid
    const int idx = herkunftsschulformen->fieldIndex(QStringLiteral("kuerzel"));
    if (idx < 0)
        return {};
    for (int row = 0; row < herkunftsschulformen->recordCount(); ++row)
        if (herkunftsschulformen->rowValue(row, idx).toString() == krz)
            return krz;
    return {};
}

// Takes over a newly chosen last school type and keeps LSSchulformSIM in step with it. True means
// the row was changed.
bool LSSchulformGeaendert(db::Dataset &schueler, const QString &neu, bool fokus, bool recht12,
                          db::Dataset *herkunftsschulformen, bool *bkZeigen)
{
    // Set from the stored value first, so the caller gets a proper answer even when the change is
    // refused below; after an accepted change it follows the new value.
    if (bkZeigen)
        *bkZeigen = text(schueler, QStringLiteral("LSSchulform")).trimmed() == QLatin1String("BK");
    // A NULL field reads as an empty text, so an empty choice on an empty field is no change and
    // does not start an edit.
    if (!recht12 || !fokus || neu == text(schueler, QStringLiteral("LSSchulform")))
        return false;
    if (!bearbeiten(schueler))
        return false;
    setzen(schueler, QStringLiteral("LSSchulform"), neu);
    if (bkZeigen)
        *bkZeigen = neu.trimmed() == QLatin1String("BK");
    if (neu.trimmed().isEmpty()) {
        // Without a school type the derived code must not remain, so both fields are emptied
        // together.
        setzen(schueler, QStringLiteral("LSSchulformSIM"), {});
        return true;
    }
    setzen(schueler, QStringLiteral("LSSchulformSIM"), HerkunftsSchulformSIM(neu, herkunftsschulformen));
    return true;
}

// The tests run in a fixed order: an empty status or switched-off filtering passes at once, then
// an active quick filter decides alone, and only without one is the gewaehlt function asked.
bool StatusInAuswahl(const QVariant &status, const TStatusAuswahl &auswahl)
{
    if (status.isNull() || status.toString().isEmpty() || auswahl.ohneFilterung)
        return true;
    const int s = status.toInt();
    if (auswahl.schnellfilter)
        return auswahl.schnellfilterStatus.contains(s);
    // fail closed: no filter to ask means the status is not selected
    return auswahl.gewaehlt && auswahl.gewaehlt(s);
}

bool StatusPruefen(db::Dataset &schueler, const QVariant &alterStatus, const TStatusAuswahl &auswahl)
{
    if (StatusInAuswahl(wert(schueler, QStringLiteral("Status")), auswahl))
        return true;
    util::MessageDialog(kStatusNichtInAuswahl, util::mtError, util::mbOK);
    // The old value is put back only if the row can be edited; the result is false in either case,
    // so the caller knows the new status was refused.
    if (bearbeiten(schueler))
        setzen(schueler, QStringLiteral("Status"), alterStatus);
    return false;
}

// Copies the address from the student to the parent row. The edit is requested last in the
// condition, so the parent row is not switched into editing when there is no student to copy from.
bool SchueleradresseUebernehmen(db::Dataset &schueler, db::Dataset &erzieher)
{
    if (!schueler.isActive() || schueler.isEmpty() || !bearbeiten(erzieher))
        return false;
    setzen(erzieher, QStringLiteral("ErzOrt_ID"), wert(schueler, QStringLiteral("Ort_ID")));
    setzen(erzieher, QStringLiteral("ErzPLZ"), wert(schueler, QStringLiteral("PLZ")));
    const QVariant ortsteil = wert(schueler, QStringLiteral("Ortsteil_ID"));
    // A student without Ortsteil_ID leaves the parent's value standing, whereas the other fields
    // are overwritten even with NULL.
    if (!ortsteil.isNull())
        setzen(erzieher, QStringLiteral("ErzOrtsteil_ID"), ortsteil);
    setzen(erzieher, QStringLiteral("ErzStrassenname"), wert(schueler, QStringLiteral("Strassenname")));
    setzen(erzieher, QStringLiteral("ErzHausNr"), wert(schueler, QStringLiteral("HausNr")));
    setzen(erzieher, QStringLiteral("ErzHausNrZusatz"), wert(schueler, QStringLiteral("HausNrZusatz")));
    return true;
}

// For "GY" the filter admits schools of type GY and those without a type, so incomplete catalogue
// entries stay selectable. An unknown or empty type gives an empty filter instead of an empty
// list.
QString SchulKatalogFilter(const QString &lsSchulform)
{
    const QString sf = lsSchulform.trimmed();
    if (!bekannteSchulformen().contains(sf))
        return {};
    // Both values go into one arg() call, which replaces in a single pass; a percent sign within
    // the first value cannot be mistaken for a placeholder.
    return QStringLiteral("SchulformKrz=%1 or SchulformKrz is null or SchulformKrz=%2")
        .arg(db::FilterExpression::quote(sf), db::FilterExpression::quote(QString()));
}

bool LSSchuleGewaehlt(db::Dataset &schueler, const QString &schulNr, const QString &schulformKrz,
                      db::Dataset *herkunftsschulformen)
{
    if (!bearbeiten(schueler))
        return false;
    setzen(schueler, QStringLiteral("LSSchulNr"), schulNr.trimmed());
    // The school type follows the school only when both number and type are given. Clearing the
    // number keeps the type already entered.
    if (!schulNr.trimmed().isEmpty() && !schulformKrz.trimmed().isEmpty()) {
        setzen(schueler, QStringLiteral("LSSchulform"), schulformKrz.trimmed());
        setzen(schueler, QStringLiteral("LSSchulformSIM"),
               HerkunftsSchulformSIM(schulformKrz, herkunftsschulformen));
    }
    return true;
}

// Builds the filter for one of the catalogues about the last school. An empty filter with erlaubt
// unchanged means no restriction; only AbschlussEh can forbid opening the catalogue, with the
// reason in fehler.
TKatalogFilter LSKatalogFilter(TLSKatalog art, const QString &lsSchulform, const QString &lsJahrgang)
{
    using db::FilterExpression;
    TKatalogFilter k;
    const QString sf = lsSchulform.trimmed();
    switch (art) {
    case TLSKatalog::Jahrgang:
    case TLSKatalog::Versetzung:
        if (!sf.isEmpty())
            k.filter = QStringLiteral("schulform=") + FilterExpression::quote(sf);
        break;
    case TLSKatalog::AbschlussEh:
        if (sf.isEmpty()) {
            k.erlaubt = false;
            k.fehler = QStringLiteral("Keine zuletzt besuchte Schulform definiert");
        } else if (lsJahrgang.trimmed().isEmpty()) {
            k.erlaubt = false;
            k.fehler = QStringLiteral("Kein Entlassjahrgang definiert");
        } else {
            // The hyphens mark off whole entries: year "10" searches for "-10-", so "1" does not
            // match inside "-10-".
            k.filter = QStringLiteral("schulform=%1 and jahrgaenge like %2")
                           .arg(FilterExpression::quote(sf),
                                FilterExpression::quote(QStringLiteral("%-") + lsJahrgang.trimmed() +
                                                        QStringLiteral("-%")));
        }
        break;
    case TLSKatalog::HerkunftsSF:
        if (!sf.isEmpty())
            k.filter = QStringLiteral("schulformen like ") +
                       FilterExpression::quote(QStringLiteral("%\"") + sf + QStringLiteral("\"%"));
        break;
    }
    return k;
}

// The digit 1 is tested first, so a name with both digits, such as one ending in "12", gives 1.
// The result 0 makes ErzPersonAusZeile return an empty person, which ErzieherZuPersonengruppe then
// rejects.
int PersonNummerAusControl(const QString &controlName)
{
    if (controlName.contains(QLatin1Char('1')))
        return 1;
    if (controlName.contains(QLatin1Char('2')))
        return 2;
    return 0;
}

// If the query fails or the table is empty, the untouched default structure is returned, without
// an error to the caller.
TEigeneSchuleDaten EigeneSchuleDatenLesen(db::Connection &conn)
{
    TEigeneSchuleDaten s;
    db::ResultSet rs;
    if (!conn.select(
            QStringLiteral("select SchulformKrz, SchulNr, Bezeichnung1, Bezeichnung2, Strassenname, HausNr, "
                           "PLZ, Ort from EigeneSchule"),
            rs) ||
        rs.rows.isEmpty())
        return s;
    const QVariantList &r = rs.rows.first();
    // Columns are read by position, so the indexes below must follow the order in the select.
    const auto t = [&r](int i) { return r.value(i).isNull() ? QString() : r.value(i).toString(); };
    s.SchulformKrz = t(0);
    s.SchulNr = t(1);
    s.Bezeichnung1 = t(2);
    s.Bezeichnung2 = t(3);
    s.Strassenname = t(4);
    s.HausNr = t(5);
    s.PLZ = t(6);
    s.Ort = t(7);
    return s;
}

namespace {

// Trimming covers only street and number: a missing number leaves no blank before the comma, but
// with both missing the text begins with the comma. The result is cut to 100 characters.
QString anschrift(const QString &strasse, const QString &hausNr, const QString &plz, const QString &ort)
{
    return ((strasse + QLatin1Char(' ') + hausNr).trimmed() + QStringLiteral(", ") + plz + QLatin1Char(' ') +
            ort)
        .left(100);
}

QString asdJahrgang(db::Connection &conn, const QVariant &jahrgangID)
{
    if (jahrgangID.isNull())
        return {};
    return conn
        .scalar(QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"), {jahrgangID})
        .toString();
}

} // namespace

// Describes leaving the own school as a row for AbgangAnhaengen. The keys are column names of the
// target list, and texts are cut to fixed lengths. Values that cannot be determined are partly
// left out of the map, so that appending does not touch those columns.
QVariantMap AbgangAusEigenerSchule(db::Connection &conn, db::Dataset &schueler,
                                   const TEigeneSchuleDaten &schule)
{
    QVariantMap z;
    z[QStringLiteral("BemerkungIntern")] = text(schueler, QStringLiteral("Entlassgrund")).left(30);
    z[QStringLiteral("AbgangsSchulform")] = schule.SchulformKrz.left(2);
    z[QStringLiteral("AbgangsBeschreibung")] = text(schueler, QStringLiteral("EntlassartLang")).left(200);
    // The year of leaving counts first, the current one is the substitute. If both are NULL,
    // LSJahrgang does not enter the map.
    QVariant jg = wert(schueler, QStringLiteral("Entlassjahrgang_ID"));
    if (jg.isNull())
        jg = wert(schueler, QStringLiteral("Jahrgang_ID"));
    if (!jg.isNull())
        z[QStringLiteral("LSJahrgang")] = asdJahrgang(conn, jg).left(2);
    z[QStringLiteral("LSEntlassArt")] = text(schueler, QStringLiteral("Entlassart")).left(2);
    z[QStringLiteral("LSSchulformSIM")] = schule.SchulformKrz.left(3);
    z[QStringLiteral("LSSchulEntlassDatum")] = datumOderNull(wert(schueler, QStringLiteral("Entlassdatum")));
    // School type and ASDSchulgliederung are joined before the cut: "BK" and "A01" give "BKA01",
    // exactly the five characters kept.
    z[QStringLiteral("LSSGL")] =
        (schule.SchulformKrz + text(schueler, QStringLiteral("ASDSchulgliederung"))).left(5);
    const bool bk = schule.SchulformKrz == QLatin1String("BK") || schule.SchulformKrz == QLatin1String("SB");
    const QVariant fk = wert(schueler, QStringLiteral("Fachklasse_ID"));
    // The Fachklasse matters only for BK and SB; elsewhere, or when the ID is not found, both keys
    // are missing.
    if (bk && !fk.isNull()) {
        db::ResultSet rs;
        if (conn.select(QStringLiteral("select Kennung, FKS_AP_SIM from EigeneSchule_Fachklassen where ID=?"),
                        rs, QVariantList{fk}) &&
            !rs.rows.isEmpty()) {
            z[QStringLiteral("LSFachklKennung")] = rs.rows.first().value(0).toString().left(10);
            z[QStringLiteral("LSFachklSIM")] = rs.rows.first().value(1).toString().left(5);
        }
    }
    const QVariant aufnahme = wert(schueler, QStringLiteral("Aufnahmedatum"));
    if (!aufnahme.isNull())
        z[QStringLiteral("LSBeginnDatum")] = aufnahme;
    z[QStringLiteral("OrganisationsformKrz")] = text(schueler, QStringLiteral("OrgFormKrz")).left(1);
    z[QStringLiteral("AbgangsSchulNr")] = schule.SchulNr;
    z[QStringLiteral("AbgangsSchule")] =
        (schule.Bezeichnung1 + QLatin1Char(' ') + schule.Bezeichnung2).left(100);
    z[QStringLiteral("AbgangsSchuleAnschr")] =
        anschrift(schule.Strassenname, schule.HausNr, schule.PLZ, schule.Ort);
    z[QStringLiteral("FuerSIMExport")] = QStringLiteral("+");
    return z;
}

// Counterpart of AbgangAusEigenerSchule for the school attended before: it reads the LS fields of
// the student, where LSSGL is already complete and is taken without a prefix.
QVariantMap AbgangAusLetzterSchule(db::Connection &conn, db::Dataset &schueler)
{
    QVariantMap z;
    z[QStringLiteral("BemerkungIntern")] = text(schueler, QStringLiteral("LSEntlassgrund")).left(30);
    z[QStringLiteral("AbgangsSchulform")] = text(schueler, QStringLiteral("LSSchulform")).left(2);
    z[QStringLiteral("AbgangsBeschreibung")] = text(schueler, QStringLiteral("LSEntlassArtLang")).left(200);
    z[QStringLiteral("LSJahrgang")] = text(schueler, QStringLiteral("LSJahrgang")).left(2);
    z[QStringLiteral("LSEntlassArt")] = text(schueler, QStringLiteral("LSEntlassArt")).left(2);
    z[QStringLiteral("LSSchulformSIM")] = text(schueler, QStringLiteral("LSSchulformSIM")).left(3);
    z[QStringLiteral("LSSchulEntlassDatum")] =
        datumOderNull(wert(schueler, QStringLiteral("LSSchulEntlassDatum")));
    z[QStringLiteral("LSVersetzung")] = text(schueler, QStringLiteral("LSVersetzung")).left(2);
    z[QStringLiteral("LSSGL")] = text(schueler, QStringLiteral("LSSGL")).left(5);
    z[QStringLiteral("LSFachklKennung")] = text(schueler, QStringLiteral("LSFachklKennung")).left(10);
    z[QStringLiteral("LSFachklSIM")] = text(schueler, QStringLiteral("LSFachklSIM")).left(5);
    const QString nr = text(schueler, QStringLiteral("LSSchulNr")).trimmed();
    // Name and address come from the catalogue K_Schule. With no number, or one the catalogue
    // lacks, the three AbgangsSchul... keys for number, name and address are left out and the rest
    // of the entry still stands.
    if (!nr.isEmpty()) {
        db::ResultSet rs;
        if (conn.select(
                QStringLiteral(
                    "select SchulNr, KurzBez, Strassenname, HausNr, PLZ, Ort from K_Schule where SchulNr=?"),
                rs, QVariantList{nr}) &&
            !rs.rows.isEmpty()) {
            const QVariantList &r = rs.rows.first();
            const auto t = [&r](int i) { return r.value(i).isNull() ? QString() : r.value(i).toString(); };
            z[QStringLiteral("AbgangsSchulNr")] = t(0);
            z[QStringLiteral("AbgangsSchule")] = t(1).left(100);
            z[QStringLiteral("AbgangsSchuleAnschr")] = anschrift(t(2), t(3), t(4), t(5));
        }
    }
    z[QStringLiteral("FuerSIMExport")] = QStringLiteral("+");
    return z;
}

// Appends and posts the map as one new row. Keys without a matching column are passed over,
// because setzen just returns false for them.
bool AbgangAnhaengen(db::Dataset &abgaenge, const QVariantMap &zeile)
{
    if (!abgaenge.isActive() || !abgaenge.append())
        return false;
    for (auto it = zeile.cbegin(); it != zeile.cend(); ++it) {
        // the list's column sizes hold (LSVersetzung has one character)
        QVariant v = it.value();
        // Cuts texts only; dates and other types pass unchanged, as do texts for a column that
        // reports no size.
        if (const db::Field *f = abgaenge.findField(it.key());
            f && f->size() > 0 && v.typeId() == QMetaType::QString)
            v = v.toString().left(f->size());
        setzen(abgaenge, it.key(), v);
    }
    if (abgaenge.post())
        return true;
    // Takes the list out of insert mode after a refused post, so that no half-made row stays
    // behind.
    abgaenge.cancel();
    return false;
}

bool EntlassungInAbgangslisteUebernehmen(db::Connection &conn, TSchueler &schueler, db::Dataset &abgaenge)
{
    // Settles pending input of the student first, because the entry is read from the dataset
    // afterwards; if that fails, nothing is written.
    if (!schueler.ZustandPruefen())
        return false;
    db::Dataset *s = schueler.Datenquelle();
    if (!s || !s->isActive() || s->isEmpty())
        return false;
    if (wert(*s, QStringLiteral("Entlassdatum")).isNull()) {
        util::MessageDialog(kEntlassdatumFehlt, util::mtError, util::mbOK);
        return false;
    }
    QVariantMap zeile = AbgangAusEigenerSchule(conn, *s, EigeneSchuleDatenLesen(conn));
    // A refused append brings only a message and the result stays true, so a class change that
    // asked for this entry goes on. False is kept for a missing student, a missing date or
    // unsettled input.
    if (!AbgangAnhaengen(abgaenge, zeile))
        util::MessageDialog(QStringLiteral("Eintrag exisitiert vermutlich schon"), util::mtError, util::mbOK);
    return true;
}

// Enters the last school after a confirmation. Unlike EntlassungInAbgangslisteUebernehmen it also
// returns false when the row could not be appended.
bool LetzteSchuleInListe(db::Connection &conn, TSchueler &schueler, db::Dataset &abgaenge, bool grundschule)
{
    if (!schueler.ZustandPruefen())
        return false;
    db::Dataset *s = schueler.Datenquelle();
    if (!s || !s->isActive() || s->isEmpty())
        return false;
    // With grundschule set, the date of leaving may be missing; the column is then filled with
    // NULL.
    if (!grundschule && wert(*s, QStringLiteral("LSSchulEntlassDatum")).isNull()) {
        util::MessageDialog(kLSUnvollstaendig, util::mtError, util::mbOK);
        return false;
    }
    if (util::MessageDialog(kLSFrage, util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return false;
    if (AbgangAnhaengen(abgaenge, AbgangAusLetzterSchule(conn, *s)))
        return true;
    util::MessageDialog(QStringLiteral("Fehler...Eintrag exisitiert vermutlich schon"), util::mtError,
                        util::mbOK);
    return false;
}

bool WechselInnerhalbSchule(db::Connection &conn, TSchueler &schueler, db::Dataset &abgaenge,
                            const TKlassenWahl &wahl, const TRechtPruefung &darf, bool bkOderSB)
{
    // Rights 11 and 12 are both required, and an unset check function counts as a refusal.
    if (!darf || !darf(11) || !darf(12)) {
        util::MessageDialog(kWechselKeinRecht, util::mtError, util::mbOK);
        return false;
    }
    if (wahl.klassenID < 1)
        return false;
    // The entry is written before the change, while the student row still shows the old state. If
    // it is refused, the change does not take place.
    if (wahl.inAbgListe && !EntlassungInAbgangslisteUebernehmen(conn, schueler, abgaenge))
        return false;
    bool heute = false;
    // The question about today is put only to BK and SB; other schools go on with false.
    if (bkOderSB)
        heute = util::MessageDialog(kHeuteFrage, util::mtConfirmation, util::mbYesNo) == util::mrYes;
    // The second argument is the reverse of the choice: inLS ticked passes "-", otherwise "+".
    if (!schueler.InternerWechsel(wahl.klassenID, wahl.inLS ? QStringLiteral("-") : QStringLiteral("+"),
                                  heute))
        return false;
    util::MessageDialog(kWechselAusgefuehrt, util::mtInformation, util::mbOK);
    return true;
}

// Reads one of the two persons in a parent row. Name, first name, form of address and title have
// columns numbered 1 and 2; address and Person_ID are shared by both, so nr is needed to tell them
// apart. Any other number gives the empty person.
TErzPerson ErzPersonAusZeile(db::Dataset &erzieher, int nr)
{
    TErzPerson p;
    if (nr != 1 && nr != 2)
        return p;
    p.nr = nr;
    const QString n = QString::number(nr);
    p.Name = text(erzieher, QStringLiteral("Name") + n);
    p.Vorname = text(erzieher, QStringLiteral("Vorname") + n);
    p.Anrede = text(erzieher, QStringLiteral("Anrede") + n);
    p.Titel = text(erzieher, QStringLiteral("Titel") + n);
    p.EMail = text(erzieher, QStringLiteral("ErzEMail"));
    // The second person's own address replaces the common one only if it is filled; otherwise
    // ErzEMail stays in place.
    if (nr == 2 && !text(erzieher, QStringLiteral("ErzEMail2")).isEmpty())
        p.EMail = text(erzieher, QStringLiteral("ErzEMail2"));
    p.PLZ = text(erzieher, QStringLiteral("ErzPLZ"));
    p.Ort = text(erzieher, QStringLiteral("OrtsName"));
    p.Strasse = text(erzieher, QStringLiteral("ErzStrassenname"));
    p.HausNr = text(erzieher, QStringLiteral("ErzHausNr"));
    p.Person_ID = wert(erzieher, QStringLiteral("ID")).toInt();
    return p;
}

// Works out key and position for the new member and leaves the storing to the hinzu function,
// whose result is returned.
bool ErzieherZuPersonengruppe(db::Connection &conn, int gruppe, const TErzPerson &p,
                              const TErzZuGruppe &hinzu)
{
    if (gruppe <= 0 || p.nr == 0 || !hinzu)
        return false;
    // The new member goes to the end: a highest Sortierung of 7 gives 8, and an empty group, where
    // max() is NULL and reads as 0, starts at 1.
    const int sortierung =
        conn.scalar(QStringLiteral("select max(Sortierung) from Personengruppen_Personen where Gruppe_ID=?"),
                    {gruppe})
            .toInt() +
        1;
    qint64 id = 0;
    // The shared key manager is used only when it works on the same connection; otherwise a
    // temporary one is set up, so that the key comes from the database the row goes to.
    if (PrimaryKeyManager && PrimaryKeyManager->Connection() == &conn) {
        id = PrimaryKeyManager->GetNewID(QStringLiteral("Personengruppen_Personen"), QStringLiteral("ID"));
    } else {
        TPrimaryKeyManager eigener;
        eigener.setConnection(&conn);
        id = eigener.GetNewID(QStringLiteral("Personengruppen_Personen"), QStringLiteral("ID"));
    }
    if (id <= 0) {
        util::MessageDialog(QStringLiteral("Es konnte kein neuer Schlüssel vergeben werden."), util::mtError,
                            util::mbOK);
        return false;
    }
    return hinzu(int(id), sortierung, gruppe, p);
}

} // namespace personaldaten
