// The kinds that create and complete students: base data (student row, privacy rows, term
// record) and extra data. Every statement of a line runs under the line's savepoint.

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "exchange/austauschdateien.h"
#include "exchange/importtext.h"
#include "exchange/tessilimport.h"
#include "masterdata/strassenverwalter.h"

namespace {

// Used as a pair with ZeichenZuordnen, matched by position: J stands over + and N over -. The two
// strings must keep the same length and order.
const QString kJN = QStringLiteral("JN");
const QString kPlusMinus = QStringLiteral("+-");

// Serves as test and conversion in one. Callers use `zahl` only when the result is true, so a
// field that is not a number leaves its column out or falls back to a default.
bool ganzeZahl(const QString &text, int &zahl)
{
    return importtext::GanzeZahl(text, zahl);
}

} // namespace

// Each line goes through one shared buffer twice. The student is identified, the student's columns
// are collected and written, and the buffer is then cleared and filled again for the term record.
// The student row has to come first because a new term record needs its ID. `sja` ties both rows
// to the same term.
void TTessilImport::ImportiereSchuelerBasisdaten(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Schüler-Basisdaten"));
    ZeilenImportieren(fn, [this] {
        const int n = FeldAnzahl();
        // The three accepted layouts build on each other: fields 51 to 56 are read only from 56
        // fields upwards, fields 57 and 58 only when there are exactly 58.
        if (n != 50 && n != 56 && n != 58) {
            MeldungAnhaengen(QStringLiteral("Schüler-Basisdaten: Falsche Anzahl von Trennzeichen (%1) in Zeile %2")
                                 .arg(n)
                                 .arg(Zeile()));
            return false;
        }
        // The name without its class part goes into the row and the messages. The lookup further
        // down gets the whole of field 1 instead, so that the class can help to tell students of
        // the same name apart.
        const QString name = NameKlasseTrennen(Feld(1));
        const QString klasse = KlassenIdent();
        const QString vorname = Feld(2);
        PersonSetzen(name, vorname);
        // Outside a normal import the preset term stays in `sja`, while `jahr` and `abschnitt`
        // remain 0. The search for the term record therefore has to go by `sja` in that case.
        int jahr = 0, abschnitt = 0, sja = SJAbschnitt_ID;
        if (NormalImport) {
            // The order of the conditions matters: the term is looked up only once both numbers
            // are read and neither is 0. A year and term without an ID reject the line before
            // anything is written.
            if (!ganzeZahl(Feld(19), jahr) || !ganzeZahl(Feld(20), abschnitt) || jahr == 0 || abschnitt == 0 ||
                (sja = AbschnittIDHolen(jahr, abschnitt)) < 0) {
                ZeilenMeldung(QStringLiteral("Falsches Schuljahr/Abschnitt in Zeile %1").arg(Zeile()));
                return false;
            }
        }
        QDate geb;
        if (!GeburtsdatumPruefen(Feld(3), geb))
            return false;
        // The result has three meanings: a positive number is the student's ID, 0 means not found,
        // and a negative number means that several students fit. The last case ends the line,
        // since an update could hit the wrong student.
        const int gefunden = SchuelerIDErmitteln(Feld(1), vorname, geb);
        // Kept until the insert branch, where it becomes the + or - of a new student's Duplikat
        // column. Updates do not use it.
        const bool duplikat = Duplikat();
        if (gefunden < 0) {
            ZeilenMeldung(
                QStringLiteral("Zeile %1, Schüler/-in gefunden, aber nicht eindeutig identifizierbar").arg(Zeile()));
            return false;
        }
        // The two switches are separate: one allows new students, the other changes to known ones.
        // A line held back here is skipped without a message.
        if ((gefunden == 0 && !SchuelerAnlegen) || (gefunden > 0 && !SchuelerAendern))
            return false;

        // The student row.
        PufferLeeren();
        // Mapped by position: m gives 3, w gives 4, d gives 5 and o gives 6. Without a match the
        // column stays out of the buffer, because an empty text would otherwise turn into the
        // number 0.
        const QString geschlecht = ZeichenZuordnen(Feld(4), QStringLiteral("mwdo"), QStringLiteral("3456"));
        if (!geschlecht.isEmpty())
            WertHinzu(QStringLiteral("Geschlecht"), geschlecht.toInt());
        // An unreadable status counts as 0, and outside a normal import the field is ignored and 0
        // is written.
        int status = 0;
        if (NormalImport && !Feld(5).isEmpty() && !ganzeZahl(Feld(5), status))
            status = 0;
        WertHinzu(QStringLiteral("Status"), NormalImport ? status : 0);
        if (!Feld(6).isEmpty() && !Feld(7).isEmpty()) {
            const int ort = OrtIDErmitteln(Feld(6), Feld(7).left(50));
            if (ort > 0)
                WertHinzu(QStringLiteral("Ort_ID"), ort);
        }
        if (!Feld(8).isEmpty()) {
            QString strasse, hausnr;
            // The field holds street and house number together. It is cut to 55 characters before
            // the split, and each part then has its own column limit.
            StrassenVerwalter()->StrasseHausnrTrennen(Feld(8).left(55), strasse, hausnr);
            TextWertHinzu(QStringLiteral("Strassenname"), strasse, 50);
            TextWertHinzu(QStringLiteral("HausNr"), hausnr, 10);
        }
        WertHinzu(QStringLiteral("Aussiedler"), ZeichenZuordnen(Feld(9), kJN, kPlusMinus));
        // A value that fails its check only loses its own column; the rest of the line is still
        // imported. The same pattern is used for the other catalogue values below.
        if (!Feld(10).isEmpty() && StaatPruefen(Feld(10), true))
            WertHinzu(QStringLiteral("StaatKrz"), Feld(10));
        if (!Feld(11).isEmpty() && !Feld(12).isEmpty()) {
            QString religion = Feld(11);
            const int rid = ReligionIDErmitteln(religion, Feld(12));
            if (rid > 0)
                WertHinzu(QStringLiteral("Religion_ID"), rid);
        }
        if (NormalImport) {
            DatumsfeldHinzu(Caption(), QStringLiteral("Aufnahmedatum"), Feld(13), QStringLiteral("Aufnahmedatum"));
            DatumsfeldHinzu(Caption(), QStringLiteral("Religionsabmeldung"), Feld(14),
                            QStringLiteral("Datum Abmeldung Religionsunterricht"));
            DatumsfeldHinzu(Caption(), QStringLiteral("Religionsanmeldung"), Feld(15),
                            QStringLiteral("Datum Anmeldung Religionsunterricht"));
        }
        WertHinzu(QStringLiteral("SchulpflichtErf"), ZeichenZuordnen(Feld(16), kJN, kPlusMinus));
        WertHinzu(QStringLiteral("Schuljahresabschnitts_ID"), sja);
        // The check gets a local copy, and what is written is `nr` as it stands after the check,
        // not the raw field.
        auto schulnummer = [&](int k, const QString &spalte) {
            QString nr = Feld(k);
            if (!nr.isEmpty() && SchulnummerPruefen(nr))
                WertHinzu(spalte, nr);
        };
        schulnummer(18, QStringLiteral("ExterneSchulNr"));
        WertHinzu(QStringLiteral("VerpflichtungSprachfoerderkurs"), ZeichenZuordnen(Feld(28), kJN, kPlusMinus));
        WertHinzu(QStringLiteral("TeilnahmeSprachfoerderkurs"), ZeichenZuordnen(Feld(29), kJN, kPlusMinus));
        // Shared by several columns below. Each use first tests the conversion, so a number left
        // over from an earlier field cannot reach the wrong column.
        int zahl = 0;
        // The length test comes before the conversion: "2015" is stored, while "15" and "02015"
        // are passed over.
        if (Feld(30).size() == 4 && ganzeZahl(Feld(30), zahl))
            WertHinzu(QStringLiteral("Einschulungsjahr"), zahl);
        WertHinzu(QStringLiteral("Uebergangsempfehlung_JG5"), Feld(31));
        if (ganzeZahl(Feld(32), zahl))
            WertHinzu(QStringLiteral("JahrWechsel_SI"), zahl);
        WertHinzu(QStringLiteral("ErsteSchulform_SI"), Feld(33));
        if (ganzeZahl(Feld(34), zahl))
            WertHinzu(QStringLiteral("JahrWechsel_SII"), zahl);
        schulnummer(39, QStringLiteral("LSSchulNr"));
        TextWertHinzu(QStringLiteral("LSSchulform"), Feld(40), 2);
        TextWertHinzu(QStringLiteral("LSSchulformSIM"), Feld(41), 3);
        DatumsfeldHinzu(Caption(), QStringLiteral("LSSchulEntlassDatum"), Feld(42),
                        QStringLiteral("Entass-Datum an zuletzt besuchter Schule"));
        TextWertHinzu(QStringLiteral("LSJahrgang"), Feld(43), 2);
        if (!Feld(44).isEmpty()) {
            // Only the first two characters count. 03 and 11 have fixed values that bypass the
            // catalogue; any other code is looked up by its kuerzel and replaced by the id of that
            // row.
            const QString v = Feld(44).left(2);
            QString wert;
            if (v == u"03")
                wert = QStringLiteral("3000");
            else if (v == u"11")
                wert = QStringLiteral("11000");
            else if (db::Dataset *t = katalogTabelle(QStringLiteral("mtblASDHerkunftsarten"));
                     katalogZeile(t, QStringLiteral("kuerzel"), v, false))
                wert = katalogWert(t, QStringLiteral("id"));
            WertHinzu(QStringLiteral("LSVersetzung"), wert);
        }
        TextWertHinzu(QStringLiteral("LSRefPaed"), Feld(45), 1);
        TextWertHinzu(QStringLiteral("LSSGL"), Feld(46), 5);
        if (!Feld(47).isEmpty()) {
            const QString kennung = Feld(47);
            TextWertHinzu(QStringLiteral("LSFachklKennung"), kennung, 10);
            // The SIM key is what follows the first hyphen, with further hyphens removed:
            // "101-123-00" gives "123-00" and then "12300". A text without a hyphen is taken
            // whole.
            const int i = int(kennung.indexOf(QLatin1Char('-')));
            QString sim = i < 0 ? kennung : kennung.mid(i + 1);
            TextWertHinzu(QStringLiteral("LSFachklSIM"), sim.remove(QLatin1Char('-')), 5);
        }
        TextWertHinzu(QStringLiteral("LSEntlassArt"), Feld(48), 2);
        TextWertHinzu(QStringLiteral("Entlassart"), Feld(49), 2);
        schulnummer(50, QStringLiteral("SchulwechselNr"));
        if (n >= 56) {
            // Years up to 1950 are ignored. Longer numbers are cut to their first four digits, so
            // 201508 is stored as 2015.
            if (ganzeZahl(Feld(51), zahl) && zahl > 1950)
                WertHinzu(QStringLiteral("JahrZuzug"), QString::number(zahl).left(4).toInt());
            // The order follows the fields: 52 is the student's country of birth, 53 the mother's,
            // 54 the father's. The loop below picks the column with k - 52.
            const QStringList laender = {QStringLiteral("GeburtslandSchueler"), QStringLiteral("GeburtslandMutter"),
                                         QStringLiteral("GeburtslandVater")};
            for (int k = 52; k <= 54; ++k)
                if (!Feld(k).isEmpty() && StaatPruefen(Feld(k), true))
                    WertHinzu(laender.at(k - 52), Feld(k));
            if (!Feld(55).isEmpty() && VerkehrssprachePruefen(Feld(55)))
                WertHinzu(QStringLiteral("VerkehrsspracheFamilie"), Feld(55));
            WertHinzu(QStringLiteral("DauerKindergartenbesuch"), Feld(56).left(1));
        }
        if (n == 58) {
            QDate d;
            // 1899-12-30 is day zero of OLE dates. A date on or before it is treated as no date
            // and is not written.
            if (DatumLesen(Feld(57), d) && d > QDate(1899, 12, 30))
                WertHinzu(QStringLiteral("EndeEingliederung"), d);
            if (DatumLesen(Feld(58), d) && d > QDate(1899, 12, 30))
                WertHinzu(QStringLiteral("EndeAnschlussfoerderung"), d);
        }
        WertHinzu(QStringLiteral("Migrationshintergrund"), QStringLiteral("-"));

        int schueler = gefunden;
        if (gefunden > 0) {
            // Name, first name, birth date and GU_ID are added only in the other branch, so an
            // update leaves the student's identity as it is stored.
            if (!PufferAendern(QStringLiteral("Schueler"), QStringLiteral("ID=?"), {gefunden}))
                return false;
        } else {
            WertHinzu(QStringLiteral("Duplikat"), duplikat ? QStringLiteral("+") : QStringLiteral("-"));
            WertHinzu(QStringLiteral("MasernImpfnachweis"), QStringLiteral("-"));
            WertHinzu(QStringLiteral("NeuZugewandert"), 0);
            WertHinzu(QStringLiteral("Name"), name);
            WertHinzu(QStringLiteral("Geburtsdatum"), geb);
            WertHinzu(QStringLiteral("GU_ID"), GUIDErzeugen());
            WertHinzu(QStringLiteral("Vorname"), vorname);
            // On success `schueler` holds the new ID, which the privacy rows and the term record
            // below depend on.
            if (!PufferEinfuegen(QStringLiteral("Schueler"), &schueler))
                return false;
            FStammdatenGeaendert = true;
            // Later kinds of the run find the new student under the key of this line.
            SchuelerMerken(name, vorname, geb, klasse, schueler);
            // The catalogue is read when the first new student needs it and then reused. The flag
            // takes the query's result, so a failed read is tried again for the next new student.
            if (!FDatenschutzGelesen)
                FDatenschutzGelesen = Abfrage(QStringLiteral("select ID from K_Datenschutz"), {}, FDatenschutz);
            // A new student gets one row per catalogue entry, all with status "-". The consent
            // import relies on this, as it only changes rows that exist and never inserts any.
            for (const auto &r : FDatenschutz.rows)
                if (!Ausfuehren(QStringLiteral("insert into SchuelerDatenschutz (Schueler_ID, Datenschutz_ID, Status) "
                                               "values (?,?,?)"),
                                {schueler, r.value(0).toInt(), QStringLiteral("-")}))
                    return false;
        }

        // The term record.
        PufferLeeren();
        // Outside a normal import nothing is collected here. The buffer then stays empty, and an
        // existing term record is left untouched.
        if (NormalImport) {
            TextWertHinzu(QStringLiteral("RefPaed"), Feld(17), 1);
            if (!Feld(21).isEmpty()) {
                QString asd;
                // The lookup returns the ID and fills `asd` as well, so both columns always come
                // from the same year group.
                const int jg = JahrgangIDErmitteln(Feld(21), asd);
                if (jg > 0) {
                    WertHinzu(QStringLiteral("Jahrgang_ID"), jg);
                    WertHinzu(QStringLiteral("ASDJahrgang"), asd);
                }
            }
            if (!Feld(22).isEmpty()) {
                // The class is searched in the line's own term, because a class of the same name
                // can exist in several terms.
                const int kl = KlasseIDErmitteln(Feld(22), sja);
                if (kl > 0)
                    WertHinzu(QStringLiteral("Klassen_ID"), kl);
            }
            if (!Feld(23).isEmpty() && SchulgliederungPruefen(Feld(23)))
                WertHinzu(QStringLiteral("ASDSchulgliederung"), Feld(23));
            TextWertHinzu(QStringLiteral("OrgFormKrz"), Feld(24), 1);
            TextWertHinzu(QStringLiteral("Klassenart"), Feld(25), 2);
            if (!Feld(26).isEmpty()) {
                // The lookup takes field 23 along with the key, so the two fields belong together.
                const int fk = FachklasseIDErmitteln(Feld(26), Feld(23));
                if (fk > 0)
                    WertHinzu(QStringLiteral("Fachklasse_ID"), fk);
            }
            if (!Feld(35).isEmpty()) {
                const int f = FoerderschwerpunktIDErmitteln(Feld(35));
                if (f > 0)
                    WertHinzu(QStringLiteral("Foerderschwerpunkt_ID"), f);
            }
            if (!Feld(36).isEmpty()) {
                const int f = FoerderschwerpunktIDErmitteln(Feld(36));
                if (f > 0)
                    WertHinzu(QStringLiteral("Foerderschwerpunkt2_ID"), f);
            }
            WertHinzu(QStringLiteral("Schwerbehinderung"), ZeichenZuordnen(Feld(37), kJN, kPlusMinus));
            WertHinzu(QStringLiteral("Autist"), ZeichenZuordnen(Feld(38), kJN, kPlusMinus));
        }
        // A student taken over before already has the main record of the caller's term: a second
        // one would make two main records of one term.
        int abschnittID = 0;
        // A new student cannot have a term record yet and goes straight to the insert. For a known
        // one the 0 asks for the main record, the same WechselNr the insert below writes; the
        // absence import passes 999 there.
        if (gefunden > 0)
            abschnittID = NormalImport ? LernabschnittSuchen(gefunden, jahr, 0, abschnitt)
                                       : LernabschnittSuchenSJA(gefunden, sja, 0);
        if (abschnittID <= 0) {
            // The column has no default: the main record is written with its number 0.
            WertHinzu(QStringLiteral("Schueler_ID"), schueler);
            WertHinzu(QStringLiteral("Hochrechnung"), 0);
            WertHinzu(QStringLiteral("Schuljahresabschnitts_ID"), sja);
            WertHinzu(QStringLiteral("WechselNr"), 0);
            int neu = 0;
            if (!PufferEinfuegen(QStringLiteral("SchuelerLernabschnittsdaten"), &neu))
                return false;
        } else if (!PufferLeer()) {
            // Reached only when the buffer holds at least one column; otherwise the existing
            // record needs no statement.
            if (!PufferAendern(QStringLiteral("SchuelerLernabschnittsdaten"), QStringLiteral("ID=?"), {abschnittID}))
                return false;
        }
        return true;
    });
}

// Completes students who already exist and never creates one, so the base data has to be imported
// first. All values of a line are collected in the buffer and written with a single update of the
// student row.
void TTessilImport::ImportiereSchuelerZusatzdaten(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Schüler-Zusatzdaten"));
    ZeilenImportieren(fn, [this] {
        const int n = FeldAnzahl();
        // Every listed layout runs through the same code without a branch on the count. The reads
        // of fields 20 to 29 therefore rely on Feld answering for fields a short line does not
        // have.
        if (!FeldAnzahlPruefen({19, 23, 24, 25, 26, 27, 28, 29}))
            return false;
        const QString name = NameKlasseTrennen(Feld(1));
        PersonSetzen(name, Feld(2));
        QDate geb;
        if (!GeburtsdatumPruefen(Feld(3), geb))
            return false;
        const int id = SchuelerIDErmitteln(Feld(1), Feld(2), geb);
        // Covers both 0 and negative results; the code is passed on so that the message can tell
        // them apart.
        if (id < 1) {
            SchuelerFehlerMelden(id);
            return false;
        }
        // Tested after the lookup, so unknown students are reported even when changes are switched
        // off.
        if (!SchuelerAendern)
            return false;
        PufferLeeren();
        WertHinzu(QStringLiteral("Zusatz"), Feld(4));
        WertHinzu(QStringLiteral("Geburtsname"), Feld(5));
        WertHinzu(QStringLiteral("Geburtsort"), Feld(6));
        if (!Feld(7).isEmpty()) {
            db::ResultSet rs;
            // The line has no postcode of its own, so the one stored with the student narrows down
            // the district. A missing row or a null value gives an empty postcode.
            Abfrage(QStringLiteral("select PLZ from Schueler where ID=?"), {id}, rs);
            const QString plz = rs.rows.isEmpty() || rs.rows.first().value(0).isNull()
                                    ? QString()
                                    : rs.rows.first().value(0).toString();
            const int teil = OrtsteilIDErmitteln(plz, Feld(7));
            if (teil > 0)
                WertHinzu(QStringLiteral("Ortsteil_ID"), teil);
        }
        WertHinzu(QStringLiteral("Telefon"), Feld(8));
        WertHinzu(QStringLiteral("EMail"), Feld(9));
        if (!Feld(10).isEmpty() && StaatPruefen(Feld(10), true))
            WertHinzu(QStringLiteral("StaatKrz2"), Feld(10));
        WertHinzu(QStringLiteral("IDext"), Feld(11));
        // Each entry names the field, the target column and the catalogue table. A further
        // catalogue of this kind needs only a new entry here.
        const QList<std::tuple<int, QString, QString>> kataloge = {
            {12, QStringLiteral("Sportbefreiung_ID"), QStringLiteral("K_Sportbefreiung")},
            {13, QStringLiteral("Fahrschueler_ID"), QStringLiteral("K_FahrschuelerArt")},
            {14, QStringLiteral("Haltestelle_ID"), QStringLiteral("K_Haltestelle")}};
        for (const auto &[k, spalte, tabelle] : kataloge)
            if (!Feld(k).isEmpty()) {
                const int kid = KatalogIDErmitteln(tabelle, Feld(k));
                if (kid > 0)
                    WertHinzu(spalte, kid);
            }
        WertHinzu(QStringLiteral("EinschulungsartASD"), Feld(15));
        if (NormalImport) {
            DatumsfeldHinzu(Caption(), QStringLiteral("Entlassdatum"), Feld(16),
                            QStringLiteral("Entlassdatum an eigener Schule"));
            if (!Feld(17).isEmpty()) {
                QString asd;
                // The lookup demands `asd`, but only the ID is stored for the leaving year group.
                const int jg = JahrgangIDErmitteln(Feld(17), asd);
                if (jg > 0)
                    WertHinzu(QStringLiteral("Entlassjahrgang_ID"), jg);
            }
            DatumsfeldHinzu(Caption(), QStringLiteral("Schulwechseldatum"), Feld(18),
                            QStringLiteral("Datum d. Wechsels von eigener zu aufnehmender Schule"));
        }
        int zahl = 0;
        // Only 0, 6, 12 and 18 are accepted. A 7 converts without error but is still not written.
        if (ganzeZahl(Feld(20), zahl) && (zahl == 0 || zahl == 6 || zahl == 12 || zahl == 18))
            WertHinzu(QStringLiteral("BKAZVO"), zahl);
        DatumsfeldHinzu(Caption(), QStringLiteral("BeginnBildungsgang"), Feld(21), QStringLiteral("BeginnBildungsgang"));
        DatumsfeldHinzu(Caption(), QStringLiteral("AnmeldeDatum"), Feld(22), QStringLiteral("Anmeldedatum"));
        WertHinzu(QStringLiteral("Bafoeg"), ZeichenZuordnen(Feld(23), kJN, kPlusMinus));
        // Unlike the other numbers this column is written on every line: "3" gives 3, and a text
        // that is not a number gives 2.
        WertHinzu(QStringLiteral("EPJahre"), ganzeZahl(Feld(24), zahl) ? zahl : 2);
        TextWertHinzu(QStringLiteral("Fax"), Feld(25), 20);
        TextWertHinzu(QStringLiteral("Ausweisnummer"), Feld(26), 30);
        TextWertHinzu(QStringLiteral("SchulEmail"), Feld(27), 100);
        WertHinzu(QStringLiteral("MasernImpfnachweis"), ZeichenZuordnen(Feld(28), kJN, kPlusMinus));
        if (ganzeZahl(Feld(29), zahl) && zahl > 0)
            WertHinzu(QStringLiteral("SrcID"), zahl);
        (void)n;
        // With no column to set there is nothing to update, and the line still counts as imported.
        if (PufferLeer())
            return true;
        // Has to be a named local: a temporary would be destroyed at the end of this statement,
        // before the update it is meant for.
        const FehlerForm form(*this, ffOhneRaute);
        if (!PufferAendern(QStringLiteral("Schueler"), QStringLiteral("ID=?"), {id}))
            return false;
        // Set only after the update has succeeded, so a failed line does not mark the base data as
        // changed.
        FStammdatenGeaendert = true;
        return true;
    },
    true, true, OhneEigenenZustand()); // a line changes its student's row only
}
