// The kinds of the school's own catalogues: subjects, grade levels and classes. Each line is
// matched with its row by the key, which is then edited, or a new row is appended; the row is
// posted at once. A refused subject or grade level ends the run, a refused class only its line.

#include <memory>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "exchange/importtext.h"
#include "exchange/tessilimport.h"

namespace tessilimport_faecher_detail {

// Opens the rows of the key and stands on the one whose columns equal the values exactly (the
// database may compare without regard to case or trailing blanks).
bool zeileFinden(db::Query &q, const QVariantMap &parameter, const QStringList &spalten,
                 const QVariantList &werte, bool &offen)
{
    // Closed first because the same query serves one line after another: the new parameters take
    // effect with the fresh open below.
    q.close();
    for (auto it = parameter.cbegin(); it != parameter.cend(); ++it)
        q.setParam(it.key(), it.value());
    // The result goes out through offen because false alone is ambiguous: it stands for a failed
    // query as well as for no matching row. Callers must test offen before they append, or a
    // database error would lead to a second row for a key that is already stored.
    offen = q.open();
    if (!offen)
        return false;
    // The cursor stays on the matching row when true is returned, so the caller can call edit()
    // straight away. After a search without success it has run through the result, and the caller
    // has to append.
    for (bool ok = q.first(); ok && !q.eof(); ok = q.next()) {
        bool gleich = true;
        for (int i = 0; i < spalten.size() && gleich; ++i) {
            // A column that the result lacks counts as a mismatch, so a misspelt name in spalten
            // makes the search fail instead of accepting the first row.
            const db::Field *f = q.findField(spalten.at(i));
            // Both sides are compared as strings, case-sensitively. If the database returns "ma"
            // and "MA" for the key "MA", the first row is passed over and the second one taken.
            gleich = f && f->asString() == werte.at(i).toString();
        }
        if (gleich)
            return true;
    }
    return false;
}

// Turns a text field into a number and hands back ersatz when GanzeZahl rejects the text. Callers
// choose a substitute that suits the column: the line number for sort orders, 1 for the weighting.
int ganzeZahlOder(const QString &text, int ersatz)
{
    int zahl = 0;
    return importtext::GanzeZahl(text, zahl) ? zahl : ersatz;
}

// A statistics key marks a language: two characters with 1 or 5-9 second, any other length
// by its first letter.
bool istSprache(const QString &krz)
{
    // Needed before the tests below, since at(0) must not be called on an empty string. A subject
    // without a statistics key is therefore no language.
    if (krz.isEmpty())
        return false;
    // The first character plays no part here: "E5" is accepted because of the 5, "E2" is turned
    // down because of the 2.
    if (krz.size() == 2)
        return QStringLiteral("156789").contains(krz.at(1));
    // The test is case-sensitive and the list holds capitals: "E" passes, while "M", "D" and "e"
    // do not.
    return QStringLiteral("ACEFGHIKLNOPRSTUZ").contains(krz.at(0));
}

// Ties each file name to the method that reads it. A further kind of file handled here needs its
// own entry, as nothing else in this namespace connects the two.
void registrieren()
{
    TTessilImport::DateiImportRegistrieren(QStringLiteral("Faecher.dat"), &TTessilImport::ImportiereFaecher);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("Jahrgaenge.dat"), &TTessilImport::ImportiereJahrgaenge);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("Klassen.dat"), &TTessilImport::ImportiereKlassen);
}

// The comma expression runs registrieren() while the program's static objects are initialised; the
// value true merely gives the constant something to hold. Since the order of initialisation across
// source files is not fixed, DateiImportRegistrieren must not depend on a static object of another
// file being ready.
const bool registriert = (registrieren(), true);

} // namespace tessilimport_faecher_detail

// Builds the query that an import keeps for its whole run and owns through the returned pointer.
// It comes back unopened: zeileFinden sets the parameters and opens it for each line, so the SQL
// has to contain the parameters that are passed there.
std::unique_ptr<db::Query> TTessilImport::Arbeitsabfrage(const QString &sql)
{
    // Read afresh for every line, so that a line the frame dropped leaves no row behind that the
    // next line would take for stored.
    auto q = std::make_unique<db::Query>(FCon);
    q->setSql(sql);
    q->setEmptyAsNull(true);
    q->setUpdateChangedFieldsOnly(true);
    q->setCheckRequired(false); // new rows take their key from the database
    return q;
}

// Posts the edited or appended row and turns a refusal into an exception that leaves the line's
// handler. Subjects and grade levels use it; classes post for themselves because they must carry
// on after a refusal.
void TTessilImport::ArbeitszeileSpeichern(db::Dataset &zeile)
{
    if (zeile.post())
        return;
    // The error text is fetched before cancel(), which could otherwise replace it. Cancelling
    // comes before the throw so that the query is not left in the middle of an edit.
    const QString fehler = zeile.lastError();
    zeile.cancel();
    // The database text is inserted last, so a percent sign with a digit in it is not mistaken for
    // one of the placeholders.
    throw TImportAbbruch(
        QStringLiteral("%1 : Fehler beim Speichern in Zeile %2: %3").arg(Caption()).arg(Zeile()).arg(fehler));
}

// Writes one value into the current row, which must already be in edit or append state. A missing
// column or an overlong text is skipped without failing the line, so callers cannot assume
// afterwards that the field holds wert.
void TTessilImport::ArbeitsfeldSetzen(db::Dataset &zeile, const QString &tabelle, const QString &spalte,
                                      const QVariant &wert)
{
    // Named like the buffers' columns, so that the schema test sees them too.
    const QString name = tabelle + QLatin1Char('.') + spalte;
    // Recorded before the column is looked up, so names that this database lacks are listed too.
    // The test keeps a name from being added again for each further line.
    if (!FGeschriebeneSpalten.contains(name))
        FGeschriebeneSpalten << name;
    db::Field *f = zeile.findField(spalte);
    if (!f)
        return; // a column this database does not have
    // The size is looked up under the lower-case column name. A result of 0 means that no limit is
    // known, and the length test is then left out.
    const int groesse = spalten(tabelle).value(spalte.toLower());
    // Numbers pass unchecked, as the limit concerns texts. With a size of 20, a text of 20
    // characters is written; one of 21 is reported and not shortened, and the field keeps its
    // previous content.
    if (groesse > 0 && wert.typeId() == QMetaType::QString && wert.toString().size() > groesse) {
        ZeilenMeldung(
            QStringLiteral("Der Wert \"%1\" ist für %2.%3 zu lang (höchstens %4 Zeichen) in Zeile %5")
                .arg(wert.toString(), tabelle, spalte)
                .arg(groesse)
                .arg(Zeile()));
        return;
    }
    f->setValue(wert);
}

// Imports subjects by their short name. The order inside the handler matters: the statistics key
// and the designation are written first, because later columns are derived from what the row then
// holds.
void TTessilImport::ImportiereFaecher(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Fächer"));
    const QString tabelle = QStringLiteral("EigeneSchule_Faecher");
    auto q = Arbeitsabfrage(QStringLiteral("select * from EigeneSchule_Faecher where FachKrz=:K"));
    ZeilenImportieren(
        fn,
        [&] {
            // Whichever of these lengths a line has, the handler reads no further than field 9.
            if (!FeldAnzahlPruefen({9, 20, 21}))
                return false;
            const QString krz = Feld(1);
            if (krz.isEmpty())
                return false; // a subject without short name cannot be found again
            // Raised to capitals before the catalogue lookup, so "e" in the file is looked up and
            // stored as "E".
            QString statistik = Feld(2).toUpper();
            if (!statistik.isEmpty() && !katalogZeile(katalogTabelle(QStringLiteral("mtblASDZulFaecher")),
                                                      QStringLiteral("schluessel"), statistik, false)) {
                ZeilenMeldung(QStringLiteral("Hinweis: Falsches Statistik-Kürzel (%1) in Zeile %2")
                                  .arg(statistik)
                                  .arg(Zeile()));
                // An unknown key does not cost the line. Once emptied, it is skipped below: an
                // existing subject keeps its stored key and a new one gets none.
                statistik.clear();
            }
            bool offen = false;
            const bool vorhanden = tessilimport_faecher_detail::zeileFinden(
                *q, {{QStringLiteral("K"), krz}}, {QStringLiteral("FachKrz")}, {krz}, offen);
            if (!offen) {
                MeldungHinzu(q->lastError());
                return false;
            }
            if (vorhanden) {
                q->edit();
            } else {
                // The short name and the flags are set on new rows alone, so importing the file
                // again does not reset flags changed in the meantime.
                q->append();
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("FachKrz"), krz);
                for (const char *s : {"Sichtbar", "Aenderbar", "NachprErlaubt"})
                    ArbeitsfeldSetzen(*q, tabelle, QString::fromLatin1(s), QStringLiteral("+"));
                for (const char *s : {"IstSchriftlich", "IstSchriftlichBA"})
                    ArbeitsfeldSetzen(*q, tabelle, QString::fromLatin1(s), QStringLiteral("-"));
            }
            if (!statistik.isEmpty())
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("StatistikKrz"), statistik);
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Bezeichnung"), Feld(3));
            // Read back from the row instead of from field 3. If the new designation was too long
            // and therefore not written, the two report names below fall back on the one already
            // stored.
            const QString bezeichnung = q->fieldByName(QStringLiteral("Bezeichnung"))->asString();
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Zeugnisbez"),
                              Feld(4).isEmpty() ? bezeichnung : Feld(4));
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("UeZeugnisbez"),
                              Feld(5).isEmpty() ? bezeichnung : Feld(5));
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Unterichtssprache"),
                              Feld(6).isEmpty() ? QStringLiteral("D") : Feld(6));
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Sortierung"),
                              tessilimport_faecher_detail::ganzeZahlOder(Feld(7), Zeile()));
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("SortierungS2"),
                              tessilimport_faecher_detail::ganzeZahlOder(Feld(8), Zeile()));
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Gewichtung"),
                              tessilimport_faecher_detail::ganzeZahlOder(Feld(9), 1));
            // Judged by the key in the row, not by the variable statistik. If the line's key was
            // empty or unknown, the stored key still decides, which is why this must follow the
            // writing of StatistikKrz.
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("IstSprache"),
                              tessilimport_faecher_detail::istSprache(
                                  q->fieldByName(QStringLiteral("StatistikKrz"))->asString())
                                  ? QStringLiteral("+")
                                  : QStringLiteral("-"));
            ArbeitszeileSpeichern(*q);
            return true;
        },
        false);
}

// Imports grade levels by their internal short name. A line is accepted only if its statistics key
// is in the list of admitted keys collected before the first line is read.
void TTessilImport::ImportiereJahrgaenge(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Jahrgänge"));
    const QString tabelle = QStringLiteral("EigeneSchule_Jahrgaenge");
    auto q = Arbeitsabfrage(QStringLiteral("select * from EigeneSchule_Jahrgaenge where InternKrz=:K"));
    // The admitted grade levels of the own school form: key -> designation.
    QHash<QString, QString> zulaessig;
    // Without the catalogue, one of its two columns or the own school form, the list stays empty,
    // and lines that get past the field count are then refused as having a wrong key.
    if (db::Dataset *t = katalogTabelle(QStringLiteral("mtblASDZulJahrgaenge"));
        t && t->isActive() && t->findField(QStringLiteral("schulform")) &&
        t->findField(QStringLiteral("schluessel")) && !Schulform.isEmpty())
        for (bool ok = t->first(); ok && !t->eof(); ok = t->next())
            if (t->fieldByName(QStringLiteral("schulform"))
                    ->asString()
                    .compare(Schulform, Qt::CaseInsensitive) == 0)
                zulaessig.insert(t->fieldByName(QStringLiteral("schluessel"))->asString(),
                                 katalogWert(t, QStringLiteral("text")));
    ZeilenImportieren(
        fn,
        [&] {
            if (!FeldAnzahlPruefen({3}))
                return false;
            // The school form was compared without regard to case, but this lookup of the key is
            // exact. The iterator stays valid for the rest of the line because the list is not
            // changed during the import.
            const auto asd = zulaessig.constFind(Feld(2));
            if (asd == zulaessig.constEnd()) {
                ZeilenMeldung(
                    QStringLiteral("Falsches Jahrgangs-Kürzel (%1) in Zeile %2").arg(Feld(2)).arg(Zeile()));
                return false;
            }
            bool offen = false;
            const bool vorhanden = tessilimport_faecher_detail::zeileFinden(
                *q, {{QStringLiteral("K"), Feld(1)}}, {QStringLiteral("InternKrz")}, {Feld(1)}, offen);
            if (!offen) {
                MeldungHinzu(q->lastError());
                return false;
            }
            if (vorhanden) {
                q->edit();
            } else {
                // Fetched before append(), so that a failure can leave the line without a
                // half-filled row pending. Unlike subjects and classes, grade levels are given
                // their ID here.
                const int id = NaechsteID(tabelle);
                if (id <= 0)
                    return false;
                q->append();
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("ID"), id);
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("InternKrz"), Feld(1));
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("ASDJahrgang"), Feld(2));
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Sichtbar"), QStringLiteral("+"));
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Sortierung"), Zeile());
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("IstChronologisch"), QStringLiteral("+"));
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Spaltentitel"), Feld(2));
            }
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("ASDBezeichnung"), *asd);
            if (!Feld(3).isEmpty() && SchulgliederungPruefen(Feld(3)))
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("SGL"), Feld(3));
            ArbeitszeileSpeichern(*q);
            return true;
        },
        false);
}

// Imports classes by name within a school-year section, so the same class name in another section
// is a different row. Fields left empty mostly leave the stored value alone.
void TTessilImport::ImportiereKlassen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Klassen"));
    const QString tabelle = QStringLiteral("Klassen");
    auto q = Arbeitsabfrage(
        QStringLiteral("select * from Klassen where Schuljahresabschnitts_ID=:S and Klasse=:K"));
    ZeilenImportieren(
        fn,
        [&] {
            const QString klasse = Feld(1);
            if (klasse.isEmpty())
                return false;
            int jahr = 0, abschnitt = 0;
            int sja = SJAbschnitt_ID;
            // The line's own section counts only if both numbers are positive and the pair is
            // found. With 2023 in field 11 and 0 in field 12, the section set for the import stays
            // in force, as it does when AbschnittIDHolen returns a negative value.
            if (importtext::GanzeZahl(Feld(11), jahr) && importtext::GanzeZahl(Feld(12), abschnitt) &&
                jahr > 0 && abschnitt > 0) {
                const int gefunden = AbschnittIDHolen(jahr, abschnitt);
                if (gefunden >= 0)
                    sja = gefunden;
            }
            bool offen = false;
            // The section is matched by the SQL alone; only the class name needs the exact second
            // comparison.
            const bool vorhanden = tessilimport_faecher_detail::zeileFinden(
                *q, {{QStringLiteral("S"), sja}, {QStringLiteral("K"), klasse}}, {QStringLiteral("Klasse")},
                {klasse}, offen);
            if (!offen) {
                MeldungHinzu(q->lastError());
                return false;
            }
            // The two switches decide separately: a stored class is touched only with
            // SchuelerAendern, a new one created only with SchuelerAnlegen. In the other cases the
            // line is left without a message, before anything is edited.
            if (vorhanden && SchuelerAendern) {
                q->edit();
            } else if (!vorhanden && SchuelerAnlegen) {
                q->append();
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Klasse"), klasse);
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Sichtbar"), QStringLiteral("+"));
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Sortierung"), Zeile());
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("NotenGesperrt"), QStringLiteral("-"));
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("SommerSem"), QStringLiteral("-"));
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Schuljahresabschnitts_ID"), sja);
            } else {
                return false;
            }
            // Skips empty fields, so a partly filled line does not wipe what the class already
            // holds.
            auto setzen = [&](int k, const char *spalte) {
                if (!Feld(k).isEmpty())
                    ArbeitsfeldSetzen(*q, tabelle, QString::fromLatin1(spalte), Feld(k));
            };
            setzen(2, "ASDKlasse");
            setzen(3, "Bezeichnung");
            if (!Feld(4).isEmpty()) {
                QString asd;
                const int jg = JahrgangIDErmitteln(Feld(4), asd);
                // A grade level that cannot be resolved is left out, and the class is stored with
                // the rest of its values.
                if (jg > 0)
                    ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Jahrgang_ID"), jg);
            }
            setzen(5, "FKlasse");
            // The class teacher is only looked up: the class keeps no link to the teacher here.
            if (!Feld(6).isEmpty())
                LehrerKuerzelIDErmitteln(Feld(6));
            setzen(7, "OrgFormKrz");
            setzen(8, "Klassenart");
            if (!Feld(9).isEmpty() && SchulgliederungPruefen(Feld(9)))
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("ASDSchulformNr"), Feld(9));
            if (!Feld(10).isEmpty()) {
                // The lookup takes field 9 along with field 10, whether or not field 9 passed the
                // check above.
                const int fk = FachklasseIDErmitteln(Feld(10), Feld(9));
                if (fk > 0)
                    ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Fachklasse_ID"), fk);
            }
            // Posted directly because ArbeitszeileSpeichern would throw and end the run. Here the
            // row is cancelled, the line reported, and the query left ready for the next search.
            if (!q->post()) {
                const QString fehler = q->lastError();
                q->cancel();
                ZeilenMeldung(QStringLiteral("Fehler beim Speichern einer Klasse in Zeile %1: %2")
                                  .arg(Zeile())
                                  .arg(fehler));
                return false;
            }
            return true;
        },
        false);
}
