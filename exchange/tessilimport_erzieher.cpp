// The kinds that hang rows on a student: guardians, phone numbers, learning-platform accounts,
// primary-school data and language sequences. Most of them replace the student's rows of the
// same kind; the delete and the insert run under the savepoint of the line's group, so a refused
// insert gives the old row back. Their lines keep nothing of their own from one to the next.

#include "exchange/importtext.h"
#include "exchange/tessilimport.h"
#include "masterdata/strassenverwalter.h"

namespace tessilimport_erzieher_detail {

// Writes the rows that belong to one student from five kinds of exchange file. Each callback
// checks the field count, resolves the student through SchuelerDerZeile, fills the shared column
// buffer and then writes; returning false refuses the line. Four kinds delete the matching old
// rows just before PufferEinfuegen, after their own checks on the fields, while platform accounts
// are updated or attached to a link that exists. The file names are bound to their methods when
// this constant is initialised, so a new kind needs its own entry here.
const bool registriert = [] {
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerErzieher.dat"),
                                           &TTessilImport::ImportiereSchuelerErzieher);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerTelefonnummern.dat"),
                                           &TTessilImport::ImportiereSchuelerTelefone);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerLernplattformen.dat"),
                                           &TTessilImport::ImportiereSchuelerLernplattformen);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerGSDaten.dat"),
                                           &TTessilImport::ImportiereSchuelerGSDaten);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerSprachenfolgen.dat"),
                                           &TTessilImport::ImportiereSchuelerSprachenfolgen);
    return true;
}();

} // namespace tessilimport_erzieher_detail

// Returns the student's ID, or 0 when the line cannot be assigned. It does not look at
// SchuelerAendern: callers that need this permission test it themselves.
int TTessilImport::SchuelerDerZeile()
{
    // Set before the checks, so that a message raised by one of them can name the person.
    PersonSetzen(NameKlasseTrennen(Feld(1)), Feld(2));
    QDate geb;
    if (!GeburtsdatumPruefen(Feld(3), geb))
        return 0;
    // The search gets field 1 as it stands, including a class that may be attached to the name;
    // only the person for messages uses the separated name.
    const int id = SchuelerIDErmitteln(Feld(1), Feld(2), geb);
    // A value below 1 is more than "not found": it is handed on so that the message can depend on
    // it. Callers see just 0.
    if (id < 1) {
        SchuelerFehlerMelden(id);
        return 0;
    }
    return id;
}

void TTessilImport::ImportiereSchuelerErzieher(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Erzieher"));
    ZeilenImportieren(fn, [this] {
        if (!FeldAnzahlPruefen({16, 17, 18, 19}))
            return false;
        // The first guardian's surname is required. Without it the line is refused before the
        // student is looked up.
        if (Feld(7).isEmpty())
            return false;
        const int schueler = SchuelerDerZeile();
        if (schueler < 1 || !SchuelerAendern)
            return false;
        PufferLeeren();
        WertHinzu(QStringLiteral("Schueler_ID"), schueler);
        // The line number serves as sort key, so a student's guardians keep the order of the file.
        WertHinzu(QStringLiteral("Sortierung"), Zeile());
        // This value decides twice: whether ErzieherArt_ID is written, and which old rows the
        // delete below covers. Both uses test art > 0 and have to stay in step, or the insert
        // would leave a second row of the same kind.
        int art = 0;
        if (!Feld(4).isEmpty()) {
            art = KatalogIDErmitteln(QStringLiteral("K_ErzieherArt"), Feld(4));
            if (art > 0)
                WertHinzu(QStringLiteral("ErzieherArt_ID"), art);
        }
        TextWertHinzu(QStringLiteral("Anrede1"), Feld(5), 20);
        TextWertHinzu(QStringLiteral("Titel1"), Feld(6), 10);
        TextWertHinzu(QStringLiteral("Name1"), Feld(7), 50);
        TextWertHinzu(QStringLiteral("Vorname1"), Feld(8), 30);
        TextWertHinzu(QStringLiteral("Anrede2"), Feld(9), 20);
        TextWertHinzu(QStringLiteral("Titel2"), Feld(10), 10);
        TextWertHinzu(QStringLiteral("Name2"), Feld(11), 50);
        TextWertHinzu(QStringLiteral("Vorname2"), Feld(12), 30);
        // Without a street neither column is buffered. As the old row is deleted and not updated,
        // its street does not carry over to the new one.
        if (!Feld(13).isEmpty()) {
            QString strasse, hausnr;
            StrassenVerwalter()->StrasseHausnrTrennen(Feld(13).left(55), strasse, hausnr);
            WertHinzu(QStringLiteral("ErzStrassenname"), strasse);
            WertHinzu(QStringLiteral("ErzHausNr"), hausnr);
        }
        const QString plz = Feld(14).left(10);
        const QString ort = Feld(15).left(50);
        // The place needs both postcode and name. The district is nested here because its lookup
        // also needs the postcode, so a district in a line without a place is ignored.
        if (!plz.isEmpty() && !ort.isEmpty()) {
            const int ortID = OrtIDErmitteln(plz, ort);
            if (ortID > 0)
                WertHinzu(QStringLiteral("ErzOrt_ID"), ortID);
            const QString teil = Feld(16).left(30);
            if (!teil.isEmpty()) {
                const int teilID = OrtsteilIDErmitteln(plz, teil);
                if (teilID > 0)
                    WertHinzu(QStringLiteral("ErzOrtsteil_ID"), teilID);
            }
        }
        TextWertHinzu(QStringLiteral("ErzEMail"), Feld(17), 100);
        // The letters map by position, J to "+" and N to "-". When the mapping yields nothing the
        // guardian counts as one to be written to, the opposite default to that for siblings in
        // the primary-school data.
        const QString anschreiben = ZeichenZuordnen(Feld(18), QStringLiteral("JN"), QStringLiteral("+-"));
        WertHinzu(QStringLiteral("ErzAnschreiben"), anschreiben.isEmpty() ? QStringLiteral("+") : anschreiben);
        TextWertHinzu(QStringLiteral("ErzEmail2"), Feld(19), 100);

        // The student's guardians of this kind (a line without kind: those without kind) are replaced.
        QString bedingung = art > 0 ? QStringLiteral("Schueler_ID=? and ErzieherArt_ID=?")
                                    : QStringLiteral("Schueler_ID=? and ErzieherArt_ID is null");
        // The values must follow the order of the placeholders: student, then the kind if there is
        // one, then the first name if there is one. The "is null" form has no placeholder and
        // therefore adds no value.
        QVariantList werte{schueler};
        if (art > 0)
            werte << art;
        // A first name narrows the delete. With kind 3 and "Anna" only Anna's row is replaced, and
        // another guardian of kind 3 stays. Without a first name all the student's rows of kind 3
        // go, including those that earlier lines of the same file inserted. The cut to 30 matches
        // the stored length.
        if (!Feld(8).isEmpty()) {
            bedingung += QStringLiteral(" and Vorname1=?");
            werte << Feld(8).left(30);
        }
        if (!Ausfuehren(QStringLiteral("delete from SchuelerErzAdr where ") + bedingung, werte))
            return false;
        int id = 0;
        return PufferEinfuegen(QStringLiteral("SchuelerErzAdr"), &id);
    },
    true, true, OhneEigenenZustand());
}

// Keeps one number per student and kind: if two lines give the same student two numbers of one
// kind, the later line replaces the earlier.
void TTessilImport::ImportiereSchuelerTelefone(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Telefon-Nummern"));
    ZeilenImportieren(fn, [this] {
        if (!FeldAnzahlPruefen({5}))
            return false;
        const QString nummer = Feld(4).left(20);
        // A line without a number is refused before any delete, so an empty field cannot be used
        // to remove a stored number.
        if (nummer.isEmpty())
            return false;
        const int schueler = SchuelerDerZeile();
        if (schueler < 1 || !SchuelerAendern)
            return false;
        // Tested after the student is resolved, so the message about the missing kind can refer to
        // the person.
        if (Feld(5).isEmpty()) {
            ZeilenMeldung(QStringLiteral("Zeile %1, fehlende Art der Telefonnr.").arg(Zeile()));
            return false;
        }
        const int art = KatalogIDErmitteln(QStringLiteral("K_TelefonArt"), Feld(5));
        if (art < 1)
            return false;
        // "+": the student's phones, not every phone of that kind (SQLite takes the kind's index).
        if (!Ausfuehren(QStringLiteral("delete from SchuelerTelefone where Schueler_ID=? and +TelefonArt_ID=?"),
                        {schueler, art}))
            return false;
        PufferLeeren();
        WertHinzu(QStringLiteral("Schueler_ID"), schueler);
        WertHinzu(QStringLiteral("Telefonnummer"), nummer);
        WertHinzu(QStringLiteral("TelefonArt_ID"), art);
        int id = 0;
        return PufferEinfuegen(QStringLiteral("SchuelerTelefone"), &id);
    },
    true, true, OhneEigenenZustand());
}

// Attaches a login to a platform the student is already linked with. The link itself is not
// created here; a platform name without one is reported and the line refused.
void TTessilImport::ImportiereSchuelerLernplattformen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Daten zu Lernplattformen"));
    ZeilenImportieren(fn, [this] {
        if (!FeldAnzahlPruefen({7}))
            return false;
        // Field 4 is the exporting database's student ID: another school's number would name
        // any local student, so the student is always the one that name and birth date find.
        const int schueler = SchuelerDerZeile();
        if (schueler < 1)
            return false;
        // The join supplies the platform's name, since the line carries the name and no local ID.
        db::ResultSet rs;
        Abfrage(QStringLiteral("select SLP.CredentialID, SLP.LernplattformID, LP.Bezeichnung from "
                               "SchuelerLernplattform SLP, Lernplattformen LP where SLP.SchuelerID=? and "
                               "LP.ID=SLP.LernplattformID"),
                {schueler}, rs);
        int credential = 0, plattform = 0;
        bool gefunden = false;
        // The first link whose name equals field 5 exactly wins; platforms without a name are
        // skipped, so that an empty field cannot match a null.
        for (const auto &r : rs.rows)
            if (!r.value(2).isNull() && r.value(2).toString() == Feld(5)) {
                // A null credential becomes 0, which selects the insert branch below: the student
                // has the platform but no account yet.
                credential = r.value(0).isNull() ? 0 : r.value(0).toInt();
                plattform = r.value(1).toInt();
                gefunden = true;
                break;
            }
        if (!gefunden) {
            ZeilenMeldung(QStringLiteral("Zeile %1: Keine Zuordnung zu einer Lernplattform gefunden").arg(Zeile()));
            return false;
        }
        if (Feld(6).isEmpty())
            return false;
        // The password is never shown: a value too long for its column is refused without it.
        if (Feld(7).size() > 255 || Feld(6).size() > 255) {
            ZeilenMeldung(QStringLiteral("Zeile %1: Benutzername oder Initialkennwort ist zu lang").arg(Zeile()));
            return false;
        }
        PufferLeeren();
        // The account must be inserted first, because its new ID is what the link row then stores.
        // If updating the link fails, the line is refused as a whole.
        if (credential <= 0) {
            WertHinzu(QStringLiteral("LernplattformID"), plattform);
            WertHinzu(QStringLiteral("Benutzername"), Feld(6));
            WertHinzu(QStringLiteral("Initialkennwort"), Feld(7));
            int neu = 0;
            if (!PufferEinfuegen(QStringLiteral("CredentialsLernplattformen"), &neu))
                return false;
            // Without emptying the buffer, user name and password would be sent along as columns
            // of the link table.
            PufferLeeren();
            WertHinzu(QStringLiteral("CredentialID"), neu);
            return PufferAendern(QStringLiteral("SchuelerLernplattform"),
                                 QStringLiteral("SchuelerID=? and LernplattformID=?"), {schueler, plattform});
        }
        // The account exists, so its row is changed and the link keeps pointing to it. An empty
        // password field clears the stored one with null instead of leaving it.
        WertHinzu(QStringLiteral("Benutzername"), Feld(6));
        if (Feld(7).isEmpty())
            NullHinzu(QStringLiteral("Initialkennwort"));
        else
            WertHinzu(QStringLiteral("Initialkennwort"), Feld(7));
        return PufferAendern(QStringLiteral("CredentialsLernplattformen"), QStringLiteral("ID=?"), {credential});
    },
    true, true, OhneEigenenZustand());
}

void TTessilImport::ImportiereSchuelerGSDaten(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Grundschuldaten"));
    ZeilenImportieren(fn, [this] {
        if (!FeldAnzahlPruefen({20}))
            return false;
        const int schueler = SchuelerDerZeile();
        if (schueler < 1 || !SchuelerAendern)
            return false;
        // The order is the field mapping: entry i takes field 4 + i, so the ten grades cover
        // fields 4 to 13, and Note_Mathematik at index 4 comes from field 8. Inserting or moving a
        // name shifts every grade after it.
        static const QStringList noten = {
            QStringLiteral("Note_Sprachgebrauch"), QStringLiteral("Note_Lesen"),   QStringLiteral("Note_Rechtschreiben"),
            QStringLiteral("Note_Sachunterricht"), QStringLiteral("Note_Mathematik"), QStringLiteral("Note_Englisch"),
            QStringLiteral("Note_KunstTextil"),    QStringLiteral("Note_Musik"),   QStringLiteral("Note_Sport"),
            QStringLiteral("Note_Religion")};
        // The three averages follow in the same way from field 14, up to field 16.
        static const QStringList schnitte = {QStringLiteral("Durchschnittsnote_Sprache"),
                                             QStringLiteral("Durchschnittsnote_Einfach"),
                                             QStringLiteral("Durchschnittsnote_Gewichtet")};
        // Reports a wrong value but does not refuse the line. The column is left out and the rest
        // is still stored; since the old row is replaced, its former value is not kept.
        auto falsch = [this](const QString &spalte, const QString &wert) {
            ZeilenMeldung(QStringLiteral("Zeile %1, falscher Wert \"%2\" für %3").arg(Zeile()).arg(wert, spalte));
        };
        PufferLeeren();
        WertHinzu(QStringLiteral("Schueler_ID"), schueler);
        for (int i = 0; i < noten.size(); ++i) {
            const QString w = Feld(4 + i);
            int zahl = 0;
            if (w.isEmpty())
                continue;
            if (importtext::GanzeZahl(w, zahl))
                WertHinzu(noten.at(i), zahl);
            else
                falsch(noten.at(i), w);
        }
        for (int i = 0; i < schnitte.size(); ++i) {
            QString w = Feld(14 + i);
            if (w.isEmpty())
                continue;
            const int komma = int(w.indexOf(QLatin1Char(',')));
            if (komma >= 0)
                w[komma] = QLatin1Char('.');
            bool ok = false;
            const double d = w.toDouble(&ok);
            if (ok)
                WertHinzu(schnitte.at(i), d);
            else
                falsch(schnitte.at(i), Feld(14 + i));
        }
        WertHinzu(QStringLiteral("Anrede_Klassenlehrer"), Feld(17));
        WertHinzu(QStringLiteral("Nachname_Klassenlehrer"), Feld(18));
        WertHinzu(QStringLiteral("GS_Klasse"), Feld(19));
        const QString geschwister = ZeichenZuordnen(Feld(20), QStringLiteral("JN"), QStringLiteral("+-"));
        // Anything that does not map to J or N counts as no sibling.
        WertHinzu(QStringLiteral("Geschwisterkind"), geschwister.isEmpty() ? QStringLiteral("-") : geschwister);
        // A student has one row of these data, so the delete needs no further key. It comes after
        // all fields are read, right before the insert.
        if (!Ausfuehren(QStringLiteral("delete from SchuelerGSDaten where Schueler_ID=?"), {schueler}))
            return false;
        return PufferEinfuegen(QStringLiteral("SchuelerGSDaten"));
    },
    true, true, OhneEigenenZustand());
}

// Replaces one language of a student at a time; the languages a file does not mention stay as they
// are.
void TTessilImport::ImportiereSchuelerSprachenfolgen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Sprachenfolgen"));
    ZeilenImportieren(fn, [this] {
        if (!FeldAnzahlPruefen({9, 10, 11}))
            return false;
        const int schueler = SchuelerDerZeile();
        if (schueler < 1 || !SchuelerAendern)
            return false;
        PufferLeeren();
        WertHinzu(QStringLiteral("Schueler_ID"), schueler);
        const QString sprache = Feld(4);
        // Leaving here with a partly filled buffer does no harm, as nothing has been written yet
        // and the next row starts with PufferLeeren.
        if (sprache.isEmpty()) {
            ZeilenMeldung(QStringLiteral("Zeile %1, fehlendes Fach").arg(Zeile()));
            return false;
        }
        WertHinzu(QStringLiteral("Sprache"), sprache);
        int zahl = 0;
        // The sequence number is optional: a text that is no number, or one of 0 or below, is left
        // out without a message.
        if (importtext::GanzeZahl(Feld(5), zahl) && zahl > 0)
            WertHinzu(QStringLiteral("ReihenfolgeNr"), zahl);
        if (Feld(6).isEmpty()) {
            ZeilenMeldung(QStringLiteral("Zeile %1, \"Jahrgang von\" fehlt").arg(Zeile()));
            return false;
        }
        WertHinzu(QStringLiteral("ASDJahrgangVon"), Feld(6));
        // An empty field means section 1. A text that is no number refuses the line instead of
        // falling back to that default.
        int von = 1;
        if (!Feld(7).isEmpty() && !importtext::GanzeZahl(Feld(7), von)) {
            ZeilenMeldung(QStringLiteral("Zeile %1, \"Abschnitt von\" (%2) falsch").arg(Zeile()).arg(Feld(7)));
            return false;
        }
        WertHinzu(QStringLiteral("AbschnittVon"), von);
        // The end is written only when its year is given; field 9 alone is ignored. With the year
        // but no section, section 2 is stored, so "05" to "09" without sections runs from 05/1 to
        // 09/2.
        if (!Feld(8).isEmpty()) {
            WertHinzu(QStringLiteral("ASDJahrgangBis"), Feld(8));
            int bis = 2;
            if (!Feld(9).isEmpty() && !importtext::GanzeZahl(Feld(9), bis)) {
                ZeilenMeldung(QStringLiteral("Zeile %1, \"Abschnitt bis\" (%2) falsch").arg(Zeile()).arg(Feld(9)));
                return false;
            }
            WertHinzu(QStringLiteral("AbschnittBis"), bis);
        }
        WertHinzu(QStringLiteral("Referenzniveau"), Feld(10));
        // Student and language together form the key, and sprache is the same text that was
        // buffered above, so the delete covers exactly what the insert replaces.
        if (!Ausfuehren(QStringLiteral("delete from SchuelerSprachenfolge where Schueler_ID=? and Sprache=?"),
                        {schueler, sprache}))
            return false;
        int id = 0;
        return PufferEinfuegen(QStringLiteral("SchuelerSprachenfolge"), &id);
    },
    true, true, OhneEigenenZustand());
}
