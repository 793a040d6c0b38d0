/*
 * Turns a set of student search criteria into one SQL condition with bound values, and supplies
 * the choice lists and lookups that go with it. A static table maps each criterion key to a kind;
 * the build walks that table, handles each row by its kind and then adds the grouped criteria that
 * need subqueries. Before that, the separate first-page fields are copied into the generic maps,
 * so that both take the same path. Section criteria are gathered apart and wrapped in a single
 * EXISTS. Town names have to be resolved to IDs beforehand, because the build itself has no
 * database connection.
 */
#include <QStringList>

#include "core/db/connection.h"
#include "selection/filteribauer.h"

namespace selection {

namespace {

using A = TKriteriumArt;

// Fourth value of the rows in the criteria table. Many rows share one of these texts, so the
// constants keep the spelling identical.
constexpr const char *kI1 = "tsIndividualdaten1";
constexpr const char *kI2 = "tsIndividualdaten2";
constexpr const char *kBK = "tsBerufskolleg";
constexpr const char *kWD = "tsWeitereDaten";

// Fifth value of the table rows, shared in the same way; the texts "Status" and "Konfession" are
// written out in their rows instead.
constexpr const char *kPerson = "Person";
constexpr const char *kWohnort = "Wohnort";
constexpr const char *kMerkmale = "Merkmale";
constexpr const char *kEntlassung = "Entlassung von eigener Schule";
constexpr const char *kMigration = "Migrationshintergrund";
constexpr const char *kVorschule = "Vorschulentwicklung";
constexpr const char *kGrundschule = "Grundschulbereich";
constexpr const char *kSek1 = "Sekundarstufe I";
constexpr const char *kSek2 = "Sekundarstufe II";
constexpr const char *kBerufskolleg = "Berufskolleg";
constexpr const char *kLetzteSchule = "Zuletzt besuchte Schule";
constexpr const char *kWechsel = "Schulwechsel zu";
// The trailing blank is part of the text, so a comparison with this value has to include it.
constexpr const char *kAktuell = "Daten des aktuellen oder zuletzt besuchten Abschnittes ";

// Decides whether a criterion was left open. The test goes through the text form, so a number 0
// becomes "0" and counts as a chosen value, while an invalid, null or empty variant does not.
bool ohneWert(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

// The pattern "%" + text + "%" with "!" as escape character: what is typed stands for itself.
QString LikeTeil(const QString &text)
{
    // Only the leading wildcard is added; the rest of the pattern comes from LikeAnfang. A
    // statement that uses the result must carry ESCAPE '!', as the remark and KAoA text searches
    // do, or the escape character would be read as ordinary text.
    return u'%' + LikeAnfang(text);
}

// Anything other than Ja becomes "-", Undefiniert included, so the caller has to rule out
// Undefiniert first.
QVariant plusMinus(TJaNein w)
{
    return w == TJaNein::Ja ? QStringLiteral("+") : QStringLiteral("-");
}

} // namespace

// For the generic kinds the first value of a row is both the key into the criteria maps and the
// column name put into the SQL, so renaming one changes the statement as well as the lookup. Rows
// of kind Eigen carry a plain name that eigen() must know; without a branch there they add no
// condition. The optional last value marks a yes/no column that is compared with 0 and 1 instead
// of "-" and "+".
const QList<TKriteriumDef> &FilterIKriterienTabelle()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const QList<TKriteriumDef> tabelle{
        {"Status", A::Eigen, "Status", kI1, "Status"},
        {"Geschlecht", A::Eigen, "Geschlecht", kI1, kPerson},
        {"Schueler.Geburtsdatum", A::Datum, "Geburtsdatum von...bis", kI1, kPerson},
        {"Schueler.StaatKrz", A::Liste, "1. Staatsangehörigkeit", kI1, kPerson},
        {"Schueler.StaatKrz2", A::Liste, "2. Staatsangehörigkeit", kI1, kPerson},
        {"Schueler.Aufnahmedatum", A::Datum, "Aufnahmedatum von...bis", kI1, kPerson},
        {"Schueler.Anmeldedatum", A::Datum, "Anmeldedatum von...bis", kI1, kPerson},
        {"Schueler.Religion_ID", A::Liste, "Konfession", kI1, "Konfession"},
        {"Schueler.Fahrschueler_ID", A::Liste, "Fahrschüler-Art", kI1, kWohnort},
        {"Schueler.Religionsabmeldung", A::Datum, "Abmeld. v. Religionsunterr. von...bis", kI1, "Konfession"},
        {"Schueler.Religionsanmeldung", A::Datum, "Anmeld. z. Religionsunterr. von...bis", kI1, "Konfession"},
        {"Schueler.ModifiziertAm", A::Datum, "Änderungsdatum von...bis", kI1, kPerson},
        {"Schueler.Ort_ID", A::Liste, "PLZ", kI1, kWohnort},
        {"Ort", A::Eigen, "Ort", kI1, kWohnort},
        {"Schueler.Ortsteil_ID", A::Liste, "Ortsteil", kI1, kWohnort},
        {"Schueler.Haltestelle_ID", A::Liste, "Haltestellen", kI1, kWohnort},
        {"Schueler.Sportbefreiung_ID", A::Liste, "Sportbefreiung", kI1, kMerkmale},
        {"Geburtsort", A::Eigen, "Geburtsort", kI1, kPerson},
        {"Kreis", A::Eigen, "Kreis", kI1, kWohnort},
        {"Schueler.Geloescht", A::JaNein, "Gelöscht", kI1, kMerkmale},
        {"Schueler.Gesperrt", A::JaNein, "Gesperrt", kI1, kMerkmale},
        {"Schueler.Volljaehrig", A::JaNein, "Volljährig", kI1, kMerkmale},
        {"Schueler.Aussiedler", A::JaNein, "Aussiedler", kI1, kMerkmale},
        {"Schueler.SchulpflichtErf", A::JaNein, "Schulpfl. erfüllt", kI1, kMerkmale},
        {"Schueler.KeineAuskunft", A::JaNein, "Keine Auskunft an Dritte", kI1, kMerkmale},
        {"Schueler.Bafoeg", A::JaNein, "BAFöG", kI1, kMerkmale},
        {"Schueler.Duplikat", A::JaNein, "Duplikat", kI1, kMerkmale},
        {"Schueler.MasernImpfnachweis", A::JaNein, "Masernschutz-Nachweis", kI1, kMerkmale},
        {"Schueler.DVEinwilligung", A::JaNein, "DV-Einwilligung (für Schulträger)", kI1, kMerkmale},
        {"Schueler.KonfDruck", A::JaNein, "Konfession auf Zeugnis", kI1, kMerkmale},
        {"Schueler.FotoVorhanden", A::JaNein, "Foto vorhanden", kI1, kMerkmale},
        {"Schueler.Entlassdatum", A::Datum, "Entlassdatum von...bis", kI1, kEntlassung},
        {"Schueler.Entlassart", A::Wert, "Art des Abschlusses", kI1, kEntlassung},
        {"Schueler.Schuljahresabschnitts_ID", A::Wert, "Schuljahr und Abschnitt", kWD, kAktuell},
        {"Schueler.ExterneSchulNr", A::Wert, "Stammschule", kI2, kMigration},
        {"Schueler.Migrationshintergrund", A::JaNein, "Migrationshintergrund", kI2, kMigration},
        {"Schueler.NeuZugewandert", A::JaNein, "Neu zugewandert", kI2, kMigration, true},
        {"Schueler.GeburtslandSchueler", A::Wert, "Geburtsland", kI2, kMigration},
        {"Schueler.GeburtslandMutter", A::Wert, "Geburtsland Mutter", kI2, kMigration},
        {"Schueler.GeburtslandVater", A::Wert, "Geburtsland Vater", kI2, kMigration},
        {"Schueler.VerkehrsspracheFamilie", A::Wert, "Verkehrssprache i. d. Familie", kI2, kMigration},
        {"Schueler.JahrZuzug", A::Bereich, "Zuzugsjahr von...bis", kI2, kMigration},
        {"Schueler.EndeEingliederung", A::Datum, "Ende Erstförderung von...bis", kI2, kMigration},
        {"Schueler.EndeAnschlussfoerderung", A::Datum, "Ende Anschlussf. von ... bis", kI2, kMigration},
        {"Schueler.Land", A::Wert, "Bundesland", kI2, kMigration},
        {"Schueler.DauerKindergartenbesuch", A::Wert, "Dauer des Kindergartenbesuches", kI2, kVorschule},
        {"Schueler.Kindergarten_ID", A::Wert, "Name des Kindergartens", kI2, kVorschule},
        {"Schueler.VerpflichtungSprachfoerderkurs", A::JaNein,
         "Wurde zur Teilnahme an Sprachförderkurs verpflichtet", kI2, kVorschule},
        {"Schueler.TeilnahmeSprachfoerderkurs", A::JaNein, "Hat an Sprachförderkurs teilgenommen", kI2,
         kVorschule},
        {"Schueler.Einschulungsjahr", A::Bereich, "Einschulungsjahr von...bis", kI2, kGrundschule},
        {"Schueler.EinschulungsartASD", A::Wert, "Einschulungsart", kI2, kGrundschule},
        {"Schueler.EPJahre", A::Bereich, "EP-Jahre", kI2, kGrundschule},
        {"Schueler.JahrWechsel_SI", A::Bereich, "Jahr des Wechsels in Sek.I von...bis", kI2, kSek1},
        {"Schueler.Uebergangsempfehlung_JG5", A::Wert, "Übergangsempfehlung für JG. 5", kI2, kSek1},
        {"Schueler.ErsteSchulform_SI", A::Wert, "Erste Schulform in Sek.I", kI2, kSek1},
        {"Schueler.JahrWechsel_SII", A::Bereich, "Jahr des Wechsels in Sek.II von...bis", kI2, kSek2},
        {"Teilstandort", A::Eigen, "Teilstandort", kWD, kAktuell},
        {"Foerderschwerpunkt", A::Eigen, "Hauptförderschwerpunkt", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.Foerderschwerpunkt_ID", A::Vorhanden, "Hauptförderschwerp. vorhanden",
         kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID", A::Vorhanden,
         "Weiterer Förderschwerp. vorhanden", kWD, kAktuell},
        {"Schueler.BerufsschulpflErf", A::JaNein, "Berufsschulpflicht erfüllt", kBK, kBerufskolleg},
        {"Schueler.JVA", A::JaNein, "in JVA", kBK, kBerufskolleg},
        {"Schueler.MeisterBafoeg", A::JaNein, "Meister-Bafög", kBK, kBerufskolleg},
        {"Schueler.OnlineAnmeldung", A::JaNein, "Online-Anmeldung", kBK, kBerufskolleg},
        {"Schueler.HatBerufsausbildung", A::Auswahl, "Berufsausbildung vorhanden", kBK, kBerufskolleg},
        {"Schueler.BKAZVO", A::Wert, "BKAZVO-Anrechnungszeit", kBK, kBerufskolleg},
        {"Schueler.DauerBildungsgang", A::Wert, "Dauer des Bildungsganges", kBK, kBerufskolleg},
        {"Schueler.LSSchulNr", A::Wert, "Name der Schule", kWD, kLetzteSchule},
        {"Schueler.LSSchulform", A::Wert, "Schulform der zuletzt besuchten Schule", kWD, kLetzteSchule},
        {"Schueler.LSJahrgang", A::Wert, "Entlassjahrgang", kWD, kLetzteSchule},
        {"Schueler.LSSchulformSIM", A::Wert, "allgemeine Herkunft", kWD, kLetzteSchule},
        {"Versetzung", A::Eigen, "Versetzung", kWD, kLetzteSchule},
        {"Schueler.LSFachklKennung", A::Wert, "Fachklasse", kWD, kLetzteSchule},
        {"Schueler.LSEntlassArt", A::Wert, "Art des Abschlusses", kWD, kLetzteSchule},
        {"Schueler.SchulwechselNr", A::Wert, "Name der Schule", kWD, kWechsel},
        {"Schueler.Schulwechseldatum", A::Datum, "Wechseldatum von...bis", kWD, kWechsel},
        {"Schueler.WechselBestaetigt", A::Auswahl, "Wechsel bestätigt", kWD, kWechsel},
        {"SchuelerLernabschnittsdaten.Klassen_ID", A::Liste, "Klasse", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.Jahrgang_ID", A::Liste, "Jahrgang", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.ASDSchulgliederung", A::Liste, "Gliederung", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.OrgFormKrz", A::Wert, "Organisationsform", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.PruefOrdnung", A::Wert, "Prüfungsordnung", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.Klassenart", A::Wert, "Klassenart", kWD, kAktuell},
        // The section table's column is "Schulbesuchsjahre".
        {"SchuelerLernabschnittsdaten.Schulbesuchsjahre", A::Bereich, "Schulbesuchsjahre von...bis", kWD,
         kAktuell},
        {"SchuelerLernabschnittsdaten.BilingualerZweig", A::Wert, "Bilingualer Zweig", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.Schwerbehinderung", A::JaNein, "Schwerstbehinderung", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.Autist", A::JaNein, "Autist", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.AOSF", A::JaNein, "AO-SF", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.ZieldifferentesLernen", A::JaNein, "Zieldifferentes Lernen", kWD,
         kAktuell},
        {"SchuelerLernabschnittsdaten.GU_AufnahmeMoeglich", A::JaNein, "Aufnahme möglich (bei GU)", kWD,
         kAktuell},
        {"SchuelerLernabschnittsdaten.Schulbuchgeldbefreit", A::JaNein, "Vom Schulbuchgeld befreit", kWD,
         kAktuell},
        {"SchuelerLernabschnittsdaten.Fachklasse_ID", A::Wert, "aktuelle Fachklasse", kWD, kAktuell},
        {"SchuelerLernabschnittsdaten.Schwerpunkt_ID", A::Wert, "Schwerpunkt", kBK, kBerufskolleg},
    };
    return tabelle;
}

// Returns the key and display text of the entries to choose from for one criterion. An unknown
// key, a failed query and an empty table all give an empty list, so the caller cannot tell them
// apart.
QList<TFilterIEintrag> FilterIEintraege(db::Connection &verbindung, const QString &schluessel,
                                        const QVariant &abschnitt)
{
    // Describes where the entries of one criterion come from: the column that becomes the stored
    // key, the column shown to the user and the column to sort by.
    struct Quelle
    {
        const char *schluessel, *tabelle, *key, *anzeige, *sortierung;
        // Set for classes and courses, whose rows belong to one section; only for these is the
        // argument abschnitt used.
        bool mitAbschnitt = false;
    };
    // Names from this table only; the term is bound.
    static const Quelle quellen[] = {
        {"SchuelerLernabschnittsdaten.Klassen_ID", "Klassen", "ID", "Klasse", "Klasse", true},
        {"SchuelerLernabschnittsdaten.Jahrgang_ID", "EigeneSchule_Jahrgaenge", "ID", "InternKrz",
         "Sortierung"},
        {"Schueler.Ort_ID", "K_Ort", "ID", "PLZ", "PLZ"},
        {"Ort", "K_Ort", "Bezeichnung", "Bezeichnung", "Bezeichnung"},
        {"Schueler.Ortsteil_ID", "K_Ortsteil", "ID", "Bezeichnung", "Bezeichnung"},
        {"Schueler.Religion_ID", "K_Religion", "ID", "Bezeichnung", "Bezeichnung"},
        {"Schueler.Haltestelle_ID", "K_Haltestelle", "ID", "Bezeichnung", "Bezeichnung"},
        {"Schueler.Fahrschueler_ID", "K_FahrschuelerArt", "ID", "Bezeichnung", "Bezeichnung"},
        {"Schueler.Sportbefreiung_ID", "K_Sportbefreiung", "ID", "Bezeichnung", "Bezeichnung"},
        {"SchuelerLernabschnittsdaten.ASDSchulgliederung", "EigeneSchule_Schulformen", "SGL", "Schulform2",
         "SGL"},
        {"Schueler.Kindergarten_ID", "K_Kindergarten", "ID", "Bezeichnung", "Bezeichnung"},
        {"Teilstandort", "EigeneSchule_Teilstandorte", "AdrMerkmal", "Kuerzel", "AdrMerkmal"},
        {"Foerderschwerpunkt", "K_Foerderschwerpunkt", "ID", "Bezeichnung", "Bezeichnung"},
        {"SchuelerLernabschnittsdaten.Schwerpunkt_ID", "K_Schwerpunkt", "ID", "Bezeichnung", "Bezeichnung"},
        {"SchuelerLernabschnittsdaten.Fachklasse_ID", "EigeneSchule_Fachklassen", "ID", "Bezeichnung",
         "Bezeichnung"},
        {"Vermerkart", "K_Vermerkart", "ID", "Bezeichnung", "Bezeichnung"},
        {"Adresse", "K_AllgAdresse", "ID", "AllgAdrName1", "AllgAdrName1"},
        {"Vertragsart", "K_BeschaeftigungsArt", "ID", "Bezeichnung", "Bezeichnung"},
        {"Lehrer", "K_Lehrer", "ID", "Kuerzel", "Kuerzel"},
        {"Fach", "EigeneSchule_Faecher", "ID", "FachKrz", "FachKrz"},
        {"Kurs", "Kurse", "ID", "KurzBez", "KurzBez", true},
        {"Datenschutz", "K_Datenschutz", "ID", "Bezeichnung", "Sortierung"},
        {"Lernplattform", "Lernplattformen", "ID", "Bezeichnung", "Bezeichnung"},
        {"ErzieherArt", "K_ErzieherArt", "ID", "Bezeichnung", "Bezeichnung"},
    };
    QList<TFilterIEintrag> out;
    db::ResultSet rs;
    // Both spellings give the list of sections, which needs its own label. The second year is cut
    // to two digits and padded: year 2023, section 1 becomes "2023/24, 1. Abschnitt", and 2008
    // gives "2008/09". At a century change, 2099 gives "2099/00".
    if (schluessel == QLatin1String("Abschnitt") ||
        schluessel == QLatin1String("Schueler.Schuljahresabschnitts_ID")) {
        // Newest first.
        if (verbindung.select(
                QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr "
                               "desc, Abschnitt desc"),
                rs))
            for (const auto &r : rs.rows)
                out.append({r.value(0).toInt(), QStringLiteral("%1/%2, %3. Abschnitt")
                                                    .arg(r.value(1).toInt())
                                                    .arg((r.value(1).toInt() + 1) % 100, 2, 10, QChar(u'0'))
                                                    .arg(r.value(2).toInt())});
        return out;
    }
    // Linear search over the table; the first match is used and the loop then ends through the
    // break below.
    for (const Quelle &q : quellen) {
        if (schluessel != QLatin1String(q.schluessel))
            continue;
        // Table and column names cannot be bound as values, so they are inserted as text, which is
        // why they must come from the fixed table above and not from the caller. Rows without a
        // display text are left out.
        QString sql = QStringLiteral("select %1, %2 from %3 where %2 is not null")
                          .arg(QLatin1String(q.key), QLatin1String(q.anzeige), QLatin1String(q.tabelle));
        QVariantList werte;
        if (q.mitAbschnitt) {
            // The placeholder and the bound value are added together; with only one of them the
            // statement and its value list would no longer match.
            sql += QStringLiteral(" and Schuljahresabschnitts_ID=?");
            werte << abschnitt;
        }
        sql += QStringLiteral(" order by ") + QLatin1String(q.sortierung);
        if (!verbindung.select(sql, rs, werte))
            return out;
        // Rows with the same display text collapse into the first one in sort order. For "Ort"
        // nothing is lost by this, because key and text are the same column, and OrtIDsZuNamen
        // later finds all IDs for a name.
        QSet<QString> gesehen;
        for (const auto &r : rs.rows) {
            const QString text = r.value(1).toString();
            if (gesehen.contains(text))
                continue;
            gesehen.insert(text);
            const QVariant key = r.value(0);
            // Text keys lose surrounding blanks so that they compare equal to trimmed values;
            // other key types keep their type unchanged.
            out.append({key.typeId() == QMetaType::QString ? QVariant(key.toString().trimmed()) : key, text});
        }
        break;
    }
    return out;
}

// Expands a range of grade codes into the codes between them, by position in the scale and not by
// text order. With the scale 1, 2, 3, 4 the range "3" to "2" gives 2 and 3. Two empty ends mean no
// grade criterion and give an empty list.
QStringList NotenBereich(const QStringList &skala, const QString &von, const QString &bis)
{
    if (von.isEmpty() && bis.isEmpty())
        return {};
    // An open lower end starts at the first code of the scale; a code that is not found yields -1.
    int a = von.isEmpty() ? 0 : int(skala.indexOf(von));
    // An open upper end runs to the last code: with the scale 1, 2, 3, 4 and only "3" given as the
    // lower end, the positions are 2 and 3 and the result is 3, 4.
    int z = bis.isEmpty() ? int(skala.size()) - 1 : int(skala.indexOf(bis));
    if (a < 0 || z < 0) {
        // A code the scale lacks has no position: only the chosen codes themselves.
        QStringList nur;
        // Takes each given end once. "X" to "2" with an unknown "X" gives X and 2, and the same
        // unknown code at both ends appears a single time.
        for (const QString &c : {von, bis})
            if (!c.isEmpty() && !nur.contains(c))
                nur << c;
        return nur;
    }
    // The ends may be given in either order; without the swap the length passed to mid() would be
    // zero or negative.
    if (a > z)
        std::swap(a, z);
    return skala.mid(a, z - a + 1);
}

// Finds the IDs of all towns that bear one of the given names, since several rows of K_Ort can
// share a name. The result is meant for OrtNamenIDs, which eigen() reads when it handles "Ort".
QVariantList OrtIDsZuNamen(db::Connection &verbindung, const QStringList &namen)
{
    QVariantList ids;
    // No names means no criterion, and the empty list says so.
    if (namen.isEmpty())
        return ids;
    // One placeholder is written for each name, in the same order as the values, because the
    // values are bound by position.
    QStringList p;
    QVariantList werte;
    for (const QString &n : namen) {
        p << QStringLiteral("?");
        werte << n;
    }
    db::ResultSet rs;
    if (verbindung.select(QStringLiteral("select ID from K_Ort where Bezeichnung in (%1)").arg(p.join(u',')),
                          rs, werte))
        for (const auto &r : rs.rows)
            ids << r.value(0).toInt();
    // Names were given but none was found, or the query failed. The -1 keeps this apart from the
    // empty list that stands for "no names chosen", so the criterion does not silently vanish.
    if (ids.isEmpty())
        ids << -1;
    return ids;
}

// Tells whether a criterion that depends on a section was set while no section was chosen. It
// reads the generic maps and the field Teilstandort directly, without the first-page fields being
// merged in first.
bool AbschnittFehlt(const TFilterIKriterien &k)
{
    // A chosen section settles the question, whatever else is set.
    if (!ohneWert(k.Werte.value(QStringLiteral("Schueler.Schuljahresabschnitts_ID"))))
        return false;
    // An absent key yields the pair 0 and 0, so only a bound above 0 counts as set.
    const auto bereich = k.Bereiche.value(QStringLiteral("SchuelerLernabschnittsdaten.Schulbesuchsjahre"));
    return bereich.first > 0 || bereich.second > 0 ||
           !k.Listen.value(QStringLiteral("SchuelerLernabschnittsdaten.Jahrgang_ID")).isEmpty() ||
           !k.Listen.value(QStringLiteral("SchuelerLernabschnittsdaten.ASDSchulgliederung")).isEmpty() ||
           !k.Listen.value(QStringLiteral("SchuelerLernabschnittsdaten.Klassen_ID")).isEmpty() ||
           !ohneWert(k.Werte.value(QStringLiteral("SchuelerLernabschnittsdaten.OrgFormKrz"))) ||
           !ohneWert(k.Werte.value(QStringLiteral("SchuelerLernabschnittsdaten.BilingualerZweig"))) ||
           !k.Teilstandort.isEmpty() ||
           !ohneWert(k.Werte.value(QStringLiteral("SchuelerLernabschnittsdaten.PruefOrdnung")));
}

namespace {

// The first-page fields as the generic criteria hold them.
TFilterIKriterien vereinheitlicht(const TFilterIKriterien &e)
{
    // Works on a copy, so the caller's criteria stay as they were. In the helpers below an entry
    // already present in a generic map wins over the first-page field of the same meaning.
    TFilterIKriterien k = e;
    // An empty list is not entered, and the negation flag is set only together with the list. If
    // the generic list wins, its own flag stays in force as well.
    auto liste = [&](const char *s, const QVariantList &l, bool neg) {
        if (l.isEmpty() || k.Listen.contains(QLatin1String(s)))
            return;
        k.Listen.insert(QLatin1String(s), l);
        if (neg)
            k.Negiert.insert(QLatin1String(s));
    };
    // One valid date is enough; the other end is passed on as an invalid date to mark an open
    // side.
    auto datum = [&](const char *s, const QDate &a, const QDate &b, bool neg) {
        if ((!a.isValid() && !b.isValid()) || k.Daten.contains(QLatin1String(s)))
            return;
        k.Daten.insert(QLatin1String(s), {a, b});
        if (neg)
            k.Negiert.insert(QLatin1String(s));
    };
    // Undefiniert is entered too. That does no harm, because bauen() uses the same value when the
    // key is absent.
    auto jn = [&](const char *s, TJaNein w) {
        if (!k.JaNein.contains(QLatin1String(s)))
            k.JaNein.insert(QLatin1String(s), w);
    };
    // Years count from 1 upward, so 0 and negative numbers mean that an end was not given.
    auto bereich = [&](const char *s, int a, int b) {
        if ((a > 0 || b > 0) && !k.Bereiche.contains(QLatin1String(s)))
            k.Bereiche.insert(QLatin1String(s), {a, b});
    };
    datum("Schueler.Geburtsdatum", e.GeburtVon, e.GeburtBis, e.GeburtNegiert);
    liste("Schueler.StaatKrz", e.StaatKrz, e.StaatKrzNegiert);
    datum("Schueler.Aufnahmedatum", e.AufnahmeVon, e.AufnahmeBis, e.AufnahmeNegiert);
    liste("Schueler.Religion_ID", e.Konfession, e.KonfessionNegiert);
    liste("Schueler.Ort_ID", e.Orte, e.OrteNegiert);
    jn("Schueler.Geloescht", e.Geloescht);
    jn("Schueler.Gesperrt", e.Gesperrt);
    jn("Schueler.Volljaehrig", e.Volljaehrig);
    jn("Schueler.KeineAuskunft", e.KeineAuskunft);
    jn("Schueler.NeuZugewandert", e.NeuZugewandert);
    bereich("Schueler.JahrZuzug", e.ZuzugVon, e.ZuzugBis);
    // The first-page field holds a single number, which becomes the lower end of the range, with
    // -1 as the upper end.
    if (e.EPJahre > 0 && !k.Bereiche.contains(QStringLiteral("Schueler.EPJahre")))
        k.Bereiche.insert(QStringLiteral("Schueler.EPJahre"), {e.EPJahre, -1});
    // A chosen home school lists the student as external.
    if (!ohneWert(k.Werte.value(QStringLiteral("Schueler.ExterneSchulNr"))) && !k.Status.contains(6) &&
        !k.Status.contains(QVariant(6).toString()))
        k.Status << 6;
    return k;
}

// Builds the condition for one set of criteria. The methods share the builder b, which gathers the
// main, the section and the memo conditions apart from each other. An object is good for one call
// of bauen(): a second call would add the same conditions to b again.
class Aufbau
{
public:
    // Keeps only a reference, so the criteria must outlive this object.
    explicit Aufbau(const TFilterIKriterien &k) : k(k) {}

    SqlBedingung bauen();

private:
    // The map is taken by reference on purpose. Callers often write p(..., w) inside the text
    // argument and pass w as the second one; both arguments are evaluated before the body runs, so
    // the map is complete when the condition is made, in whatever order the compiler evaluates
    // them.
    SqlBedingung neu(const QString &text, const QVariantMap &w) { return SqlBedingung(text, w); }
    // Returns the placeholder to write into the SQL text and records the value in w. The same w
    // must then go into the condition, or the placeholder would have no value. All names come from
    // the one builder b, which matters when value maps are merged.
    QString p(const QVariant &wert, QVariantMap &w) { return b.platzhalter(wert, w); }

    void eigen(const TKriteriumDef &d);
    void erzieher();
    void vermerke();
    void sprachenfolge();
    void adressen();
    void abschnitt();
    void noten();
    void abitur();
    void kaoa();
    void einwilligungen();

    const TFilterIKriterien &k;
    TFilterIBauer b;
};

// Handles the table rows of kind Eigen, whose value sits in a field of its own or whose SQL has a
// special form. Each branch returns or adds nothing when its field is not set.
void Aufbau::eigen(const TKriteriumDef &d)
{
    const QLatin1String s(d.schluessel);
    QVariantMap w;
    if (s == QLatin1String("Status")) {
        if (k.Status.isEmpty())
            return;
        const QString l = b.platzhalterListe(k.Status, w);
        b.AddCond(neu((k.StatusNegiert ? QStringLiteral("Schueler.Status NOT IN (%1)")
                                       : QStringLiteral("Schueler.Status IN (%1)"))
                          .arg(l),
                      w));
    } else if (s == QLatin1String("Geschlecht")) {
        // Codes start at 1; 0 or less means no choice.
        if (k.Geschlecht <= 0)
            return;
        b.AddCond(neu(QStringLiteral("Schueler.Geschlecht") +
                          (k.GeschlechtNegiert ? QStringLiteral("<>") : QStringLiteral("=")) +
                          p(k.Geschlecht, w),
                      w));
    } else if (s == QLatin1String("Ort")) {
        // The names themselves are not looked at, only the IDs, which must have been filled in
        // before the build starts.
        b.AddCond(b.InListPart(QStringLiteral("Schueler.Ort_ID"), k.OrtNamenIDs, k.OrtNamenNegiert));
    } else if (s == QLatin1String("Geburtsort")) {
        if (k.Geburtsort.isEmpty())
            return;
        // Uses LikeAnfang without a leading wildcard, so the place of birth has to begin with the
        // given text.
        b.AddCond(neu(
            QStringLiteral("Schueler.Geburtsort LIKE %1 ESCAPE '!'").arg(p(LikeAnfang(k.Geburtsort), w)), w));
    } else if (s == QLatin1String("Kreis")) {
        if (k.Kreis.isEmpty())
            return;
        QVariantList t;
        // Several districts can be given, separated by commas: "A,B" gives two values in the IN
        // list. The parts are taken as typed, without trimming blanks.
        for (const QString &teil : k.Kreis.split(u','))
            t << teil;
        b.AddCond(neu(QStringLiteral("Schueler.Ort_ID in (select O.ID from K_Ort O where O.Kreis in (%1) )")
                          .arg(b.platzhalterListe(t, w)),
                      w));
    } else if (s == QLatin1String("Teilstandort")) {
        if (k.Teilstandort.isEmpty())
            return;
        // The site is a property of the class. The inner query therefore looks for classes of that
        // site in the same section as the student's section row, which means the surrounding query
        // has to contain SchuelerLernabschnittsdaten.
        b.AddCond(
            neu(QStringLiteral("SchuelerLernabschnittsdaten.Klassen_ID %1 (select Klassen.ID from Klassen "
                               "where Klassen.AdrMerkmal=%2 and "
                               "Klassen.Schuljahresabschnitts_ID=SchuelerLernabschnittsdaten."
                               "Schuljahresabschnitts_ID)")
                    .arg(k.TeilstandortNegiert ? QStringLiteral("not in") : QStringLiteral("in"),
                         p(k.Teilstandort, w)),
                w));
    } else if (s == QLatin1String("Foerderschwerpunkt")) {
        const QString f1 = QStringLiteral("SchuelerLernabschnittsdaten.Foerderschwerpunkt_ID");
        const QString f2 = QStringLiteral("SchuelerLernabschnittsdaten.Foerderschwerpunkt2_ID");
        // In the normal case the first value is tested against the first column and the second
        // against the second, each with its own negation.
        if (!k.FoerderZuordnungIgnorieren) {
            b.AddCond(b.EqualPart(f1, k.Foerderschwerpunkt, k.FoerderschwerpunktNegiert));
            b.AddCond(b.EqualPart(f2, k.Foerderschwerpunkt2, k.Foerderschwerpunkt2Negiert));
            return;
        }
        // When the assignment is to be ignored, each given value is searched for in both columns,
        // and one hit is enough. The two negation flags are not read in this mode.
        QStringList teile;
        for (const QVariant &id : {k.Foerderschwerpunkt, k.Foerderschwerpunkt2})
            if (!ohneWert(id)) {
                // The value is registered twice, so that each of the two comparisons has its own
                // placeholder.
                const QString a = p(id, w), z = p(id, w);
                teile << QStringLiteral("%1=%2 or %3=%4").arg(f1, a, f2, z);
            }
        // The parentheses hold the "or" chain together when it is combined with other conditions.
        // Values 3 and 5 give four comparisons: 3 in either column or 5 in either column.
        if (!teile.isEmpty())
            b.AddCond(neu(u'(' + teile.join(QStringLiteral(" or ")) + u')', w));
    } else if (s == QLatin1String("Versetzung")) {
        if (ohneWert(k.LSVersetzung))
            return;
        b.AddCond(neu(QStringLiteral("Schueler.LSVersetzung=") + p(k.LSVersetzung, w), w));
    }
}

// Tests the kind of guardian through the student's entries in SchuelerErzAdr.
void Aufbau::erzieher()
{
    if (ohneWert(k.ErzieherArt))
        return;
    QVariantMap w;
    const QString a = p(k.ErzieherArt, w);
    // Negation asks for an entry of another kind or of none, not for the absence of the kind. A
    // student with entries of kinds 1 and 2 still matches "not 1", and a student without entries
    // matches neither form. Both texts leave the parenthesis open, which the shared ending closes
    // after tying the entry to the student.
    b.AddCond(neu((k.ErzieherArtNegiert
                       ? QStringLiteral("EXISTS (SELECT SchuelerErzAdr.ID FROM SchuelerErzAdr WHERE "
                                        "(SchuelerErzAdr.ErzieherArt_ID<>%1 OR "
                                        "SchuelerErzAdr.ErzieherArt_ID is null)")
                       : QStringLiteral("EXISTS (SELECT SchuelerErzAdr.ID FROM SchuelerErzAdr WHERE "
                                        "SchuelerErzAdr.ErzieherArt_ID=%1"))
                          .arg(a) +
                      QStringLiteral(" AND SchuelerErzAdr.Schueler_ID=Schueler.ID)"),
                  w));
}

void Aufbau::vermerke()
{
    // Remark criteria apply whenever a kind, a text or a date is given; the bold italic list of
    // kinds negates the kind test.
    const TFilterIVermerke &v = k.Vermerke;
    if (v.Arten.isEmpty() && v.Text.isEmpty() && !v.Von.isValid() && !v.Bis.isValid())
        return;
    const QString basis = QStringLiteral("exists (select SchuelerVermerke.ID from SchuelerVermerke where "
                                         "SchuelerVermerke.Schueler_ID=Schueler.ID");
    QVariantMap w;
    // Must be called only when at least one date is valid, otherwise it returns an empty text
    // after an "and". Both ends are inclusive.
    auto datumTeil = [&] {
        QStringList d;
        if (v.Von.isValid())
            d << QStringLiteral("SchuelerVermerke.Datum>=") + p(v.Von, w);
        if (v.Bis.isValid())
            d << QStringLiteral("SchuelerVermerke.Datum<=") + p(v.Bis, w);
        return d.join(QStringLiteral(" AND "));
    };
    // Registers a fresh placeholder on each call, because the text may be needed once for each
    // kind.
    auto textTeil = [&] {
        return QStringLiteral("SchuelerVermerke.Bemerkung like %1 ESCAPE '!'").arg(p(LikeTeil(v.Text), w));
    };
    QStringList teile;
    // Without "or", each kind needs a remark of its own, and text and dates must hold for that
    // same remark. Kinds 4 and 7 with a text require one remark of kind 4 and one of kind 7, both
    // containing the text.
    if (!v.Oder && !v.Arten.isEmpty()) {
        for (const QVariant &art : v.Arten) {
            // The "not" stands before the whole EXISTS, so in this mode it also covers text and
            // dates: no remark of this kind with this text in this period.
            QString t = (v.Negiert ? QStringLiteral("not ") : QString()) + basis +
                        QStringLiteral(" and SchuelerVermerke.VermerkArt_ID=") + p(art, w);
            if (!v.Text.isEmpty())
                t += QStringLiteral(" and ") + textTeil();
            if (v.Von.isValid() || v.Bis.isValid())
                t += QStringLiteral(" and ") + datumTeil();
            teile << t + u')';
        }
    } else {
        // In this mode one remark of any listed kind is enough. Kind, text and dates each get
        // their own EXISTS and may therefore be met by different remarks, and the negation touches
        // the kinds only.
        if (!v.Arten.isEmpty())
            teile << (v.Negiert ? QStringLiteral("not ") : QString()) + basis +
                         QStringLiteral(" and SchuelerVermerke.VermerkArt_ID in (%1) )")
                             .arg(b.platzhalterListe(v.Arten, w));
        if (!v.Text.isEmpty())
            teile << basis + QStringLiteral(" and ") + textTeil() + u')';
        if (v.Von.isValid() || v.Bis.isValid())
            teile << basis + QStringLiteral(" and ") + datumTeil() + u')';
    }
    // The check at the top guarantees at least one part, so no empty condition is added here.
    b.AddCond(neu(teile.join(QStringLiteral(" and ")), w));
}

// All parts go into a single EXISTS, so one and the same language entry has to meet them. Without
// a language the other fields of the group have no effect.
void Aufbau::sprachenfolge()
{
    const TFilterISprachenfolge &s = k.Sprachenfolge;
    if (s.Sprache.isEmpty())
        return;
    QVariantMap w;
    // In the negated form a NULL column counts as different. Plain "<>" would drop such rows,
    // since a comparison with NULL is never true in SQL.
    auto teil = [&](const char *spalte, const QVariant &wert, bool neg) {
        const QString c = QStringLiteral("SchuelerSprachenfolge.") + QLatin1String(spalte);
        const QString a = p(wert, w);
        return neg ? QStringLiteral(" AND (%1<>%2 OR %1 IS NULL)").arg(c, a)
                   : QStringLiteral(" AND %1=%2").arg(c, a);
    };
    QString t = QStringLiteral("EXISTS (SELECT SchuelerSprachenfolge.ID FROM SchuelerSprachenfolge WHERE "
                               "SchuelerSprachenfolge.Schueler_ID=Schueler.ID");
    t += teil("Sprache", s.Sprache, s.SpracheNegiert);
    if (s.Reihenfolge > 0)
        t += teil("ReihenfolgeNr", s.Reihenfolge, s.ReihenfolgeNegiert);
    // The grade levels for start and end are compared exactly, not as a range.
    if (!s.JahrgangVon.isEmpty())
        t += teil("ASDJahrgangVon", s.JahrgangVon, s.VonNegiert);
    if (!s.JahrgangBis.isEmpty())
        t += teil("ASDJahrgangBis", s.JahrgangBis, s.BisNegiert);
    b.AddCond(neu(t + u')', w));
}

// The address, the contract type and the supervising teacher must all be found in the same row of
// Schueler_AllgAdr; those left open are skipped.
void Aufbau::adressen()
{
    if (ohneWert(k.AdresseID) && ohneWert(k.VertragsartID) && ohneWert(k.BetreuungslehrerID))
        return;
    QVariantMap w;
    QString t = QStringLiteral("EXISTS (SELECT Schueler_AllgAdr.ID FROM Schueler_AllgAdr WHERE "
                               "Schueler_AllgAdr.Schueler_ID=Schueler.ID");
    if (!ohneWert(k.AdresseID))
        t += QStringLiteral(" AND Schueler_AllgAdr.Adresse_ID=") + p(k.AdresseID, w);
    if (!ohneWert(k.VertragsartID))
        t += QStringLiteral(" AND Schueler_AllgAdr.Vertragsart_ID=") + p(k.VertragsartID, w);
    if (!ohneWert(k.BetreuungslehrerID))
        t += QStringLiteral(" AND Schueler_AllgAdr.Betreuungslehrer_ID=") + p(k.BetreuungslehrerID, w);
    b.AddCond(neu(t + u')', w));
}

// Adds the grade rows to the section conditions. The SQL refers to the alias LAD, which exists
// only inside the EXISTS that abschnitt() writes, so this has to run before that method wraps up
// its conditions.
void Aufbau::noten()
{
    const TFilterIAbschnitt &a = k.Abschnitt;
    if (a.Noten.isEmpty())
        return;
    // Negation holds for exactly one row.
    const bool negieren = a.NotenNegieren && a.Noten.size() == 1;
    QVariantMap w;
    QStringList zeilen;
    for (const TFilterINotenZeile &z : a.Noten) {
        QStringList teile;
        if (z.Fach_ID > 0)
            teile << QStringLiteral("L1.Fach_ID=") + p(z.Fach_ID, w);
        if (!z.Kursart.isEmpty())
            teile << QStringLiteral("L1.Kursart=") + p(z.Kursart, w);
        if (z.Kurs_ID > 0)
            teile << QStringLiteral("L1.Kurs_ID=") + p(z.Kurs_ID, w);
        if (!ohneWert(z.Lehrer_ID))
            teile << QStringLiteral("L1.Fachlehrer_ID=") + p(z.Lehrer_ID, w);
        // An empty range adds no grade test, so a row can also ask just for a subject, a course or
        // a teacher.
        const QStringList bereich = NotenBereich(a.Notenskala, z.NoteVon, z.NoteBis);
        if (!bereich.isEmpty()) {
            QVariantList codes;
            for (const QString &c : bereich)
                codes << c;
            teile << QStringLiteral("L1.NotenKrz IN (%1)").arg(b.platzhalterListe(codes, w));
        }
        // A row with nothing filled in is skipped; otherwise its text would end in a bare "AND".
        if (teile.isEmpty())
            continue;
        // The parts of a row must be met by one performance record, while different rows may be
        // met by different records.
        zeilen << (negieren ? QStringLiteral(" NOT") : QString()) +
                      QStringLiteral(" EXISTS( SELECT L1.ID FROM SchuelerLeistungsdaten L1 WHERE "
                                     "L1.Abschnitt_ID=LAD.ID AND %1)")
                          .arg(teile.join(QStringLiteral(" AND ")));
    }
    // The parentheses keep an "or" between rows from mixing with the other section conditions.
    if (!zeilen.isEmpty())
        b.AddSectionCond(neu(
            u'(' + zeilen.join(a.NotenOder ? QStringLiteral(" or ") : QStringLiteral(" and ")) + u')', w));
}

// Collects the criteria for the chosen section on the alias LAD and then puts them into one
// EXISTS, so that they all have to hold for the same section row.
void Aufbau::abschnitt()
{
    const TFilterIAbschnitt &a = k.Abschnitt;
    // Without a section the whole group is ignored, including the grade rows handled by noten().
    if (ohneWert(a.Abschnitt))
        return;
    b.AddSectionCond(b.InListPart(QStringLiteral("LAD.Jahrgang_ID"), a.Jahrgaenge, a.JahrgaengeNegiert));
    b.AddSectionCond(b.InListPart(QStringLiteral("LAD.Klassen_ID"), a.Klassen, a.KlassenNegiert));
    b.AddSectionCond(b.SectionListPart(QStringLiteral("LAD.VersetzungKrz"), a.Versetzungsvermerke,
                                       a.VersetzungLeer, a.VersetzungNegiert));
    if (!ohneWert(a.Fachklasse))
        b.AddSectionCond(b.SectionListPart(QStringLiteral("LAD.Fachklasse_ID"), {a.Fachklasse}, false,
                                           a.FachklasseNegiert));
    // The switch alone does nothing; a subject or a course type is needed as well. Both must fit
    // the same assignment row, and a negated subject also accepts a row without a subject.
    if (a.MitZuweisung && (!ohneWert(a.ZuweisungFach) || !a.ZuweisungKursart.isEmpty())) {
        QVariantMap w;
        QString t = QStringLiteral("EXISTS( SELECT SZW.Fach_ID from SchuelerZuweisungen SZW where "
                                   "SZW.Abschnitt_ID=LAD.ID");
        if (!ohneWert(a.ZuweisungFach)) {
            const QString f = p(a.ZuweisungFach, w);
            t += a.ZuweisungFachNegiert
                     ? QStringLiteral(" and ( SZW.Fach_ID<>%1 or SZW.Fach_ID is null)").arg(f)
                     : QStringLiteral(" and SZW.Fach_ID=") + f;
        }
        if (!a.ZuweisungKursart.isEmpty())
            t += QStringLiteral(" and SZW.Kursart=") + p(a.ZuweisungKursart, w);
        b.AddSectionCond(neu(t + u')', w));
    }
    // Shared by the two absence totals, which differ only in the column.
    auto fehl = [&](const QString &ausdruck, int von, int bis, bool neg, const QString &negForm) {
        if (von <= 0 && bis <= 0)
            return;
        QVariantMap w;
        // Open ends are filled in: 20 without an upper end becomes 20 to 100000, and an upper end
        // of 10 alone becomes 1 to 10. A total of 0 therefore lies outside such a range.
        const QString x = p(von > 0 ? von : 1, w), y = p(bis > 0 ? bis : 100000, w);
        b.AddSectionCond(
            neu((neg ? negForm : QStringLiteral("%1 BETWEEN %2 and %3")).arg(ausdruck, x, y), w));
    };
    fehl(QStringLiteral("LAD.SumFehlStd"), a.FehlVon, a.FehlBis, a.FehlNegiert,
         QStringLiteral("not( %1 BETWEEN %2 and %3)"));
    fehl(QStringLiteral("LAD.SumFehlStdU"), a.FehlUVon, a.FehlUBis, a.FehlUNegiert,
         QStringLiteral("not( %1 BETWEEN %2 and %3)"));
    // Compares how far the absences exceed the limit. A total of 45 with a limit of 30 gives 15,
    // which fits a range starting at 10. Totals below the limit give negative numbers and match
    // only when negated; if either column is NULL the row matches neither way.
    if (a.AbwVon > 0 || a.AbwBis > 0) {
        QVariantMap w;
        const QString x = p(a.AbwVon > 0 ? a.AbwVon : 1, w), y = p(a.AbwBis > 0 ? a.AbwBis : 100000, w);
        b.AddSectionCond(neu(QStringLiteral("%1(LAD.SumFehlStd - LAD.FehlstundenGrenzwert between %2 and %3)")
                                 .arg(a.AbwNegiert ? QStringLiteral("NOT ") : QString(), x, y),
                             w));
    }
    if (a.Mahnung != TJaNein::Undefiniert) {
        QVariantMap w;
        // Nein looks for a subject marked "-", not for the absence of a "+". A student with both
        // marks in different subjects matches either choice.
        b.AddSectionCond(neu(QStringLiteral("EXISTS( SELECT L.ID FROM SchuelerLeistungsdaten L WHERE "
                                            "L.Abschnitt_ID=LAD.ID AND L.Warnung=%1)")
                                 .arg(p(plusMinus(a.Mahnung), w)),
                             w));
    }
    if (a.Nachpruefung != TJaNein::Undefiniert)
        b.AddSectionCond(b.NullPart(QStringLiteral("LAD.MoeglNPFaecher"), a.Nachpruefung == TJaNein::Ja));
    if (!ohneWert(a.Abschlussart))
        b.AddSectionCond(b.SectionListPart(QStringLiteral("LAD.AbschlussArt"), {a.Abschlussart}, false,
                                           a.AbschlussartNegiert));
    if (!ohneWert(a.Abschluss))
        b.AddSectionCond(
            b.SectionListPart(QStringLiteral("LAD.Abschluss"), {a.Abschluss}, false, a.AbschlussNegiert));
    if (!ohneWert(a.Zeugnisart))
        b.AddSectionCond(
            b.SectionListPart(QStringLiteral("LAD.Zeugnisart"), {a.Zeugnisart}, false, a.ZeugnisartNegiert));
    // The question is whether data is absent, so Ja leads to "not exists".
    if (a.OhneLeistungsdaten != TJaNein::Undefiniert)
        b.AddSectionCond(
            neu(QStringLiteral(
                    "%1exists( select LD.ID from SchuelerLeistungsdaten LD where LD.Abschnitt_ID=LAD.ID)")
                    .arg(a.OhneLeistungsdaten == TJaNein::Ja ? QStringLiteral("not ") : QString()),
                {}));
    b.AddSectionCond(b.YesNoPart(QStringLiteral("LAD.Wiederholung"), a.Wiederholung, QStringLiteral("-"),
                                 QStringLiteral("+")));
    // A change within the year has a number other than 0; 0 marks the regular row.
    if (a.Ruecktritt != TJaNein::Undefiniert)
        b.AddSectionCond(neu(a.Ruecktritt == TJaNein::Ja
                                 ? QStringLiteral("(LAD.WechselNr is not null and LAD.WechselNr<>0)")
                                 : QStringLiteral("LAD.WechselNr=0"),
                             {}));
    // From this point on several criteria ask only whether a column is filled, not what it
    // contains.
    if (a.ZeugnisBem != TJaNein::Undefiniert)
        b.AddSectionCond(b.NullPart(QStringLiteral("LAD.ZeugnisBem"), a.ZeugnisBem == TJaNein::Ja));
    // LELS and ASV are read from another table under the alias LADM, so their conditions are
    // gathered apart and get an EXISTS of their own further down.
    if (a.AUE != TJaNein::Undefiniert)
        b.AddSectionMemoCond(b.NullPart(QStringLiteral("LADM.LELS"), a.AUE == TJaNein::Ja));
    if (a.ASV != TJaNein::Undefiniert)
        b.AddSectionMemoCond(b.NullPart(QStringLiteral("LADM.ASV"), a.ASV == TJaNein::Ja));
    b.AddSectionCond(b.YesNoPart(QStringLiteral("LAD.AbschlIstPrognose"), a.Prognose, QStringLiteral("-"),
                                 QStringLiteral("+")));
    // This column is compared with the numbers 0 and 1, unlike the yes/no columns before it, which
    // use "-" and "+".
    b.AddSectionCond(b.YesNoPart(QStringLiteral("LAD.meldungBAN"), a.MeldungBAN, 0, 1));
    if (!ohneWert(a.Schwerpunkt))
        b.AddSectionCond(b.SectionListPart(QStringLiteral("SchuelerLernabschnittsdaten.Schwerpunkt_ID"),
                                           {a.Schwerpunkt}, false, a.SchwerpunktNegiert));
    // Here Ja means that a record exists, the reverse of the test for absent performance data
    // above.
    if (a.Foerdermassnahme != TJaNein::Undefiniert)
        b.AddSectionCond(
            neu(QStringLiteral("%1exists (select FM.Abschnitt_ID from SchuelerFoerderempfehlungen FM "
                               "where FM.Abschnitt_ID=LAD.ID)")
                    .arg(a.Foerdermassnahme == TJaNein::Ja ? QString() : QStringLiteral("not ")),
                {}));
    noten();
    if (b.FLAD_Cond.isEmpty())
        return;
    SqlBedingung lad = b.FLAD_Cond;
    if (!b.FLAD_Memo_Cond.isEmpty()) {
        // Text and values have to be merged together. On equal keys insert() would replace a
        // value, so the placeholder names of the two conditions must differ; they do because both
        // were made through the same builder.
        QVariantMap w = lad.werte();
        w.insert(b.FLAD_Memo_Cond.werte());
        lad = neu(lad.text() +
                      QStringLiteral(" AND EXISTS( SELECT LADM.ID FROM SchuelerLD_PSFachBem LADM WHERE "
                                     "LADM.Abschnitt_ID=LAD.ID AND %1)")
                          .arg(b.FLAD_Memo_Cond.text()),
                  w);
    }
    // Starts from the values already gathered and adds the section, so that the final condition
    // carries a value for each placeholder.
    QVariantMap w = lad.werte();
    const QString ab = p(a.Abschnitt, w);
    // Rows marked as a projection are excluded; a NULL in Hochrechnung counts as not marked. Both
    // inserts are made in one arg() call, so the inserted text is not searched for further place
    // markers.
    b.AddCond(neu(QStringLiteral("EXISTS(SELECT LAD.ID FROM SchuelerLernabschnittsdaten LAD WHERE "
                                 "LAD.Schueler_ID=Schueler.ID AND LAD.Schuljahresabschnitts_ID=%1 AND "
                                 "(LAD.Hochrechnung=0 OR LAD.Hochrechnung IS NULL) AND %2)")
                      .arg(ab, lad.text()),
                  w));
}

// Gathers the tests on the final examination and puts them into an EXISTS on SchuelerAbitur for
// one section.
void Aufbau::abitur()
{
    const TFilterIAbitur &a = k.Abitur;
    QVariantMap w;
    QStringList teile;
    // The numbers are positions in a choice, not truth values: 0 stands for "+" and 1 for "-". Any
    // value other than 0, 1 or 2 adds no condition.
    if (a.Zulassung == 0 || a.Zulassung == 1)
        teile << QStringLiteral("ABI.Zugelassen=") +
                     p(a.Zulassung == 0 ? QStringLiteral("+") : QStringLiteral("-"), w);
    else if (a.Zulassung == 2)
        teile << QStringLiteral("(ABI.Zugelassen IS NULL or ABI.Zugelassen=%1)").arg(p(QString(), w));
    if (a.Bestanden == 0 || a.Bestanden == 1)
        teile << QStringLiteral("ABI.PruefungBestanden=") +
                     p(a.Bestanden == 0 ? QStringLiteral("+") : QStringLiteral("-"), w);
    else if (a.Bestanden == 2)
        teile << QStringLiteral("ABI.PruefungBestanden IS NULL");
    if (a.Muendlich != TJaNein::Undefiniert) {
        // An empty flag counts as "-"; compared, not written.
        const QString plus = p(QStringLiteral("+"), w), minus = p(QStringLiteral("-"), w);
        // One subject with "+" in either oral column is enough. Nein negates the whole EXISTS, so
        // no subject may have it. Each of the two values is registered once, and its placeholder
        // then appears twice in the text.
        teile << (a.Muendlich == TJaNein::Nein ? QStringLiteral("NOT ") : QString()) +
                     QStringLiteral(
                         "EXISTS ( SELECT ABIF.ID FROM SchuelerAbiFaecher ABIF WHERE "
                         "ABIF.Schueler_ID=Schueler.ID AND (COALESCE(ABIF.MdlFreiwPruefung,%2)=%1 OR "
                         "COALESCE(ABIF.MdlBestPruefung,%2)=%1) )")
                         .arg(plus, minus);
    }
    if (teile.isEmpty())
        return;
    // The examination may have a section of its own; otherwise the one from the section criteria
    // is used.
    const QString ab = p(k.AbiturAbschnitt.isValid() ? k.AbiturAbschnitt : k.Abschnitt.Abschnitt, w);
    b.AddCond(neu(QStringLiteral("EXISTS( SELECT ABI.ID FROM SchuelerAbitur ABI WHERE "
                                 "ABI.Schuljahresabschnitts_ID=%1 AND ABI.Schueler_ID=Schueler.ID AND %2)")
                      .arg(ab, teile.join(QStringLiteral(" AND "))),
                  w));
}

// Looks for a KAoA record that meets all given parts at once, and negates the whole EXISTS if
// asked to.
void Aufbau::kaoa()
{
    const TFilterIKAoA &a = k.KAoA;
    // Only the section, the grade level or the category switches this group on; the finer fields
    // have no effect by themselves. This also guarantees that at least one part follows the final
    // "AND".
    if (ohneWert(a.Schuljahr) && a.Jahrgang.isEmpty() && ohneWert(a.Kategorie))
        return;
    QVariantMap w;
    QStringList teile;
    // Skips fields left open, so callers can pass each one without testing it.
    auto teil = [&](const char *spalte, const QVariant &wert) {
        if (!ohneWert(wert))
            teile << QStringLiteral("%1=%2").arg(QLatin1String(spalte), p(wert, w));
    };
    teil("KAOA.Jahrgang", a.Jahrgang);
    teil("KAOA.KategorieID", a.Kategorie);
    teil("KAOA.MerkmalID", a.Merkmal);
    teil("KAOA.ZusatzmerkmalID", a.Zusatzmerkmal);
    teil("KAOA.Anschlussoption", a.Anschlussoption);
    teil("KAOA.BerufsfeldID", a.Berufsfeld);
    teil("KAOA.SBO_Ebene4ID", a.SBOEbene4);
    if (!a.Freitext.isEmpty())
        teile << QStringLiteral("KAOA.Bemerkung LIKE %1 ESCAPE '!'").arg(p(LikeTeil(a.Freitext), w));
    // Despite the name Schuljahr, the value is compared with the ID of a section, so a year number
    // such as 2023 would not fit.
    teil("LAD1.Schuljahresabschnitts_ID", a.Schuljahr);
    // The records hold no comparison with the student here; the link runs through the section row
    // LAD1, which ties the record to the student.
    b.AddCond(neu(
        QStringLiteral("%1EXISTS (SELECT KAOA.ID FROM SchuelerKAoADaten KAOA, SchuelerLernabschnittsdaten "
                       "LAD1 WHERE LAD1.Schueler_ID=Schueler.ID AND KAOA.Abschnitt_ID=LAD1.ID AND %2)")
            .arg(a.Negiert ? QStringLiteral("not ") : QString(), teile.join(QStringLiteral(" and "))),
        w));
}

// Each entry with a choice gets its own condition, so several consents can be asked for at once.
void Aufbau::einwilligungen()
{
    for (const TFilterIEinwilligung &e : k.Datenschutz) {
        // -1 means that the question was left open; with both left open the entry adds nothing.
        if (e.Zustimmung == -1 && e.Abgefragt == -1)
            continue;
        QVariantMap w;
        QString t = QStringLiteral("exists (select SDS.Schueler_ID from SchuelerDatenschutz SDS where "
                                   "SDS.Schueler_ID=Schueler.ID and SDS.Datenschutz_ID=") +
                    p(e.ID, w);
        // Asking for a refusal needs a record with "-". A student without a record for this
        // consent is not found by it.
        if (e.Zustimmung != -1)
            t += QStringLiteral(" and SDS.Status=") +
                 p(e.Zustimmung == 1 ? QStringLiteral("+") : QStringLiteral("-"), w);
        if (e.Abgefragt != -1)
            t += QStringLiteral(" and SDS.Abgefragt=") + p(e.Abgefragt, w);
        b.AddCond(neu(t + u')', w));
    }
    // Same pattern for the learning platforms, except that consent is compared as a number and any
    // negative value means left open.
    for (const TFilterIEinwilligung &e : k.Lernplattformen) {
        if (e.Zustimmung < 0 && e.Abgefragt < 0)
            continue;
        QVariantMap w;
        QString t = QStringLiteral("exists (select SLP.SchuelerID from SchuelerLernplattform SLP where "
                                   "SLP.SchuelerID=Schueler.ID and SLP.LernplattformID=") +
                    p(e.ID, w);
        if (e.Zustimmung >= 0)
            t += QStringLiteral(" and SLP.EinwilligungNutzung=") + p(e.Zustimmung, w);
        if (e.Abgefragt >= 0)
            t += QStringLiteral(" and SLP.EinwilligungAbgefragt=") + p(e.Abgefragt, w);
        b.AddCond(neu(t + u')', w));
    }
}

// Goes through the table first and then adds the groups that have no table row of their own. The
// order of the rows sets the order of the conditions in the text.
SqlBedingung Aufbau::bauen()
{
    const QVariant plus = QStringLiteral("+"), minus = QStringLiteral("-");
    for (const TKriteriumDef &d : FilterIKriterienTabelle()) {
        const QString s = QLatin1String(d.schluessel);
        const bool neg = k.Negiert.contains(s);
        switch (d.art) {
        case A::Liste:
            // value() returns an empty list for a key that was never set, so rows without a choice
            // need no check here.
            b.AddCond(b.InListPart(s, k.Listen.value(s), neg));
            break;
        case A::Datum: {
            const auto r = k.Daten.value(s);
            b.AddCond(b.DateRangePart(s, neg, r.first, r.second));
            break;
        }
        case A::JaNein:
            // The value for "no" comes before the value for "yes"; their type follows the marker
            // in the table row.
            b.AddCond(b.YesNoPart(s, k.JaNein.value(s, TJaNein::Undefiniert), d.zahl ? QVariant(0) : minus,
                                  d.zahl ? QVariant(1) : plus));
            break;
        case A::Wert:
            b.AddCond(b.EqualPart(s, k.Werte.value(s), neg));
            break;
        case A::Bereich: {
            const auto r = k.Bereiche.value(s);
            // The negation flag is not passed on, so an entry in Negiert has no effect on a
            // criterion of this kind.
            b.AddCond(b.IntRangePart(s, r.first, r.second));
            break;
        }
        case A::Auswahl:
            // The default -1 stands for "nothing chosen", because 0 is a possible choice.
            b.AddCond(b.YesNoChoicePart(s, k.Auswahl.value(s, -1), neg));
            break;
        case A::Vorhanden: {
            const TJaNein v = k.Vorhanden.value(s, TJaNein::Undefiniert);
            if (v != TJaNein::Undefiniert)
                b.AddCond(b.NullPart(s, v == TJaNein::Ja));
            break;
        }
        case A::Eigen:
            eigen(d);
            break;
        }
    }
    // From here on, each method checks for itself whether its group was filled in.
    erzieher();
    vermerke();
    sprachenfolge();
    adressen();
    abschnitt();
    abitur();
    kaoa();
    einwilligungen();
    // Negates all conditions as a whole, after the single negations have been applied. An empty
    // condition stays empty, since "not ()" is not valid SQL. Rows for which the inner condition
    // is unknown because of NULL values match neither form.
    if (k.GanzeAbfrageNegieren && !b.FCond.isEmpty())
        return SqlBedingung(QStringLiteral("not (") + b.FCond.text() + u')', b.FCond.werte());
    return b.FCond;
}

} // namespace

// Entry point for the build. If no criterion is set, the returned condition is the builder's
// initial one, to which nothing was added.
SqlBedingung FilterIBedingung(const TFilterIKriterien &kriterien)
{
    // Needs a named variable, because Aufbau keeps a reference to it during the build.
    const TFilterIKriterien k = vereinheitlicht(kriterien);
    return Aufbau(k).bauen();
}

} // namespace selection
