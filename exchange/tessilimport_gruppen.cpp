// Person groups and their members, edited on open queries of the two tables: a line locates its
// row, edits or appends it and posts; a post the database refuses is cancelled and listed.

#include <QFileInfo>

#include "core/db/field.h"
#include "core/db/query.h"
#include "exchange/tessilimport.h"

namespace tessilimport_gruppen_detail {

// Writes without a length check, unlike ArbeitsfeldSetzen, so callers shorten texts first. The
// dataset must be in edit or append state and have the named column.
void setzen(db::Dataset &q, const char *feld, const QVariant &wert)
{
    q.fieldByName(QString::fromLatin1(feld))->setValue(wert);
}

// Posts the line's row; a refusal is cancelled and named.
bool sichern(TTessilImport &imp, db::Query &q)
{
    // The result becomes the result of the line. Nothing is thrown, and the open query is reused,
    // so a refused row must be cancelled before the next line moves the cursor.
    if (q.post())
        return true;
    const QString fehler = q.lastError();
    q.cancel();
    imp.ZeilenMeldung(QStringLiteral("##%1:").arg(fehler));
    return false;
}

} // namespace tessilimport_gruppen_detail

using namespace tessilimport_gruppen_detail;

void TTessilImport::ImportierePersonengruppen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Personengruppen"));
    // A missing file or connection ends the import quietly, without a message.
    if (!QFileInfo::exists(fn) || !FCon)
        return;
    // One open query serves all lines; the handler holds it by reference, which works because it
    // outlives the call of ZeilenImportieren.
    db::Query gruppen(FCon);
    gruppen.setSql(QStringLiteral("select * from Personengruppen order by GruppenArt"));
    if (!gruppen.open()) {
        MeldungHinzu(gruppen.lastError());
        return;
    }
    ZeilenImportieren(
        fn,
        [this, &gruppen] {
            // Shortened before the search, so that it is compared in the form in which it is
            // stored: a name of 120 characters is found again by its first 100.
            const QString name = Feld(1).left(100);
            // A line without a group name names no group.
            if (name.isEmpty())
                return true;
            if (gruppen.locate(QStringLiteral("Gruppenname"), name)) {
                gruppen.edit();
            } else {
                // The ID is obtained before append(), so a failure leaves no unfinished row in the
                // query.
                const int id = NaechsteID(QStringLiteral("Personengruppen"));
                if (id <= 0)
                    return false;
                gruppen.append();
                setzen(gruppen, "ID", id);
                setzen(gruppen, "Gruppenname", name);
                setzen(gruppen, "XMLExport", QStringLiteral("-"));
            }
            // Here and in the next two fields an empty text keeps the stored value.
            if (!Feld(2).isEmpty())
                setzen(gruppen, "ZusatzInfo", Feld(2).left(100));
            if (!Feld(3).isEmpty())
                setzen(gruppen, "SammelEmail", Feld(3).left(100));
            if (!Feld(4).isEmpty())
                setzen(gruppen, "Gruppenart", Feld(4).left(20));
            // "J" and "ja" alike.
            setzen(gruppen, "XMLExport",
                   Feld(5).startsWith(QLatin1Char('J'), Qt::CaseInsensitive) ? QStringLiteral("+")
                                                                             : QStringLiteral("-"));
            return sichern(*this, gruppen);
        },
        false);
}

// Imports the members of groups that must already exist. A member is searched first by the
// person's ID and then by name, so people who are not stored as persons can be listed too.
void TTessilImport::ImportierePersonengruppenPersonen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Personengruppen_Personen"));
    if (!QFileInfo::exists(fn) || !FCon)
        return;
    db::Query mitglieder(FCon);
    mitglieder.setSql(QStringLiteral("select * from Personengruppen_Personen order by ID"));
    db::Query gruppen(FCon);
    gruppen.setSql(QStringLiteral("select * from Personengruppen order by Gruppenname"));
    // Groups are merely looked up here, never written.
    gruppen.setReadOnly(true);
    if (!mitglieder.open() || !gruppen.open()) {
        // The second open() is not tried if the first fails. An active member query therefore
        // means that the group query was the one refused.
        MeldungHinzu(mitglieder.isActive() ? gruppen.lastError() : mitglieder.lastError());
        return;
    }
    ZeilenImportieren(
        fn,
        [this, &mitglieder, &gruppen] {
            const QString gruppenName = Feld(1).left(100);
            if (!gruppen.locate(QStringLiteral("Gruppenname"), gruppenName,
                                int(db::LocateOption::CaseInsensitive))) {
                ZeilenMeldung(QStringLiteral("Die Personengruppe \"%1\" in Zeile %2 existiert nicht")
                                  .arg(gruppenName)
                                  .arg(Zeile()));
                return false;
            }
            const int gruppe = gruppen.fieldByName(QStringLiteral("ID"))->value().toInt();
            // One capital letter decides the kind, so "Schüler" and "s" both become "S".
            const QString art = Feld(2).left(1).toUpper();
            // These lengths must match those of PersonName and PersonVorname in the table below;
            // otherwise the search by name would miss rows stored with a different cut.
            const QString name = Feld(3).left(50);
            const QString vorname = Feld(4).left(30);
            if (name.isEmpty() || vorname.isEmpty())
                return true;
            int nr = 0;
            if (art == u"E") {
                // Only 1 and 2 are valid numbers: "2" stays 2, while "3", a letter or an empty
                // field becomes 1.
                nr = Feld(5).left(1).toInt();
                if (nr != 1 && nr != 2)
                    nr = 1;
            }
            int person = 0;
            if (art == u"S") {
                // The file carries no birth date: only a student stored with the zero date is found.
                person = SchuelerIDErmitteln(name, vorname, QDate(1899, 12, 30));
            } else if (art == u"L") {
                person = LehrerIDErmitteln(name, vorname);
            } else if (art == u"E") {
                person = ErzieherIDErmitteln(name, vorname, nr);
            }
            // Any other kind, or a failed lookup, ends up as 0, meaning that no person is known.
            // The member is then handled by name alone.
            if (person < 0)
                person = 0;
            bool gefunden = false;
            // For kind "E" the number belongs to the key, since the same ID can stand for two
            // people, told apart by 1 and 2.
            if (person > 0)
                gefunden = art == u"E"
                               ? mitglieder.locate(QStringLiteral("Gruppe_ID;Person_ID;PersonArt;PersonNr"),
                                                   QVariantList{gruppe, person, art, nr})
                               : mitglieder.locate(QStringLiteral("Gruppe_ID;Person_ID;PersonArt"),
                                                   QVariantList{gruppe, person, art});
            // Also tried when the person is known but not yet listed under that ID, so that an
            // entry made by name is reused instead of doubled.
            if (!gefunden)
                gefunden = mitglieder.locate(QStringLiteral("Gruppe_ID;PersonName;PersonVorname"),
                                             QVariantList{gruppe, name, vorname});
            if (gefunden) {
                mitglieder.edit();
            } else {
                const int id = NaechsteID(QStringLiteral("Personengruppen_Personen"));
                if (id <= 0)
                    return false;
                mitglieder.append();
                setzen(mitglieder, "ID", id);
                setzen(mitglieder, "Gruppe_ID", gruppe);
                // Left unset without a known person, so that no row refers to an ID of 0.
                if (person > 0)
                    setzen(mitglieder, "Person_ID", person);
                if (art == u"E")
                    setzen(mitglieder, "PersonNr", nr);
                setzen(mitglieder, "PersonArt", art);
            }
            // Field number, column and greatest length of the plain texts. Fields 1, 2, 5 and 17
            // are missing because they are handled separately.
            const struct
            {
                int feld;
                const char *spalte;
                int laenge;
            } texte[] = {{3, "PersonName", 50},          {4, "PersonVorname", 30}, {6, "PersonAnrede", 10},
                         {7, "PersonAkadGrad", 15},      {8, "PersonPLZ", 10},     {9, "PersonOrt", 50},
                         {10, "PersonStrassenname", 50}, {11, "PersonHausNr", 10}, {12, "PersonTelefon", 20},
                         {13, "PersonMobil", 20},        {14, "PersonEMail", 100}, {15, "Bemerkung", 100},
                         {16, "ZusatzInfo", 100}};
            // Empty fields are written as well, so a line replaces all these texts of an existing
            // member.
            for (const auto &t : texte)
                setzen(mitglieder, t.spalte, Feld(t.feld).left(t.laenge));
            if (!Feld(17).isEmpty()) {
                bool ok = false;
                // Text that is no number gives 1; an empty field leaves the order untouched.
                const int sortierung = Feld(17).toInt(&ok);
                setzen(mitglieder, "Sortierung", ok ? sortierung : 1);
            }
            return sichern(*this, mitglieder);
        },
        false);
}

namespace tessilimport_gruppen_detail {
// The lambda is called on the spot during static initialisation, which registers both files before
// an import can look them up. The constant is read nowhere, hence the attribute against the
// warning.
[[maybe_unused]] const bool g_registriert = [] {
    TTessilImport::DateiImportRegistrieren(QStringLiteral("Personengruppen.dat"),
                                           &TTessilImport::ImportierePersonengruppen);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("Personengruppen_Personen.dat"),
                                           &TTessilImport::ImportierePersonengruppenPersonen);
    return true;
}();
} // namespace tessilimport_gruppen_detail
