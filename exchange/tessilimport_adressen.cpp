// Outside addresses (companies and other institutions), their contact persons and the students'
// links to them. An address of a file is found by its external ID, then by the ID it had in the
// exporting database: that ID names a row here only through the addresses this run took from
// "Adressen.dat", or when the local row of that ID carries the line's name, so that a file of
// another school never lands on an unrelated address.

#include <QFileInfo>

#include "core/db/connection.h"
#include "exchange/austauschdateien.h"
#include "exchange/betriebsliste.h"
#include "exchange/importtext.h"
#include "exchange/tessilimport.h"
#include "masterdata/strassenverwalter.h"

namespace tessilimport_adressen_detail {

// Turns exchange lines into address rows, contact persons and links between students and
// addresses. Each importer hands ZeilenImportieren a callback that reads the fields of one line,
// fills the column buffer shared through the importer object and writes it with PufferAendern or
// PufferEinfuegen; returning false refuses the line. adresseFinden decides whether a line meets a
// row that is already here. What fremdeAdresseMerken stores in the cache lets later lines resolve
// the exporting database's IDs, so addresses have to be read before the contacts and student lines
// that point to them.
const QString kAdressen = QStringLiteral("K_AllgAdresse");

// The external ID column holds numbers: a text that is none can name no address.
QVariant externeID(const QString &feld)
{
    // " 4711 " gives the number 4711, while a text that is no whole number gives an invalid
    // QVariant. That differs from 0: adresseFinden tests isValid() and then skips the search by
    // external ID.
    int zahl = 0;
    if (importtext::GanzeZahl(feld.trimmed().left(50), zahl))
        return zahl;
    return {};
}

// ID 17 becomes "AdresseFremd;17". Writer and reader both build the key here from the parsed
// number, so they cannot drift apart, and the prefix keeps these entries distinct from other keys
// in the cache.
QString fremdSchluessel(int fremdeID)
{
    return QStringLiteral("AdresseFremd;%1").arg(fremdeID);
}

// Used only where a row is about to be inserted. On the update path of ImportiereAdressen these
// four columns stay out of the buffer, so an import does not set the flags of an existing address
// back.
void neueAdresseVorgaben(TTessilImport &imp)
{
    imp.WertHinzu(QStringLiteral("AllgAdrAusbildungsBetrieb"), QStringLiteral("+"));
    imp.WertHinzu(QStringLiteral("AllgAdrBietetPraktika"), QStringLiteral("-"));
    imp.WertHinzu(QStringLiteral("BelehrungISG"), QStringLiteral("-"));
    imp.WertHinzu(QStringLiteral("ErwFuehrungszeugnis"), QStringLiteral("-"));
}

// The text is cut to laenge before it is split, and the two parts then have their own limits of 55
// and 10. An empty field adds neither column, so street and house number are not part of that
// write.
void strasseHinzu(TTessilImport &imp, const QString &feld, int laenge)
{
    if (feld.trimmed().isEmpty())
        return;
    QString strasse, hausnr;
    StrassenVerwalter()->StrasseHausnrTrennen(feld.trimmed().left(laenge), strasse, hausnr);
    imp.TextWertHinzu(QStringLiteral("AllgAdrStrassenname"), strasse, 55);
    imp.TextWertHinzu(QStringLiteral("AllgAdrHausNr"), hausnr, 10);
}

// The address kind: its catalogue row, and the kind's text where the table keeps one.
void adressArtHinzu(TTessilImport &imp, const QString &feld, bool auchText)
{
    // Cut once, so that the text looked up in the catalogue is the same one that auchText stores
    // beside the ID.
    const QString art = feld.trimmed().left(30);
    if (art.isEmpty())
        return;
    const int id = imp.KatalogIDErmitteln(QStringLiteral("K_Adressart"), art);
    // Without a catalogue row neither the ID nor the text is buffered, which keeps the two columns
    // from disagreeing.
    if (id <= 0)
        return;
    imp.WertHinzu(QStringLiteral("AdressArt_ID"), id);
    if (auchText)
        imp.WertHinzu(QStringLiteral("AllgAdrAdressArt"), art);
}

// The postcode is required: a place name without one is ignored. When no place ID comes back, the
// column is left out and the line still goes on.
void ortHinzu(TTessilImport &imp, const QString &plzFeld, const QString &ortFeld)
{
    const QString plz = plzFeld.trimmed().left(10);
    if (plz.isEmpty())
        return;
    const int ort = imp.OrtIDErmitteln(plz, ortFeld.trimmed().left(50));
    if (ort > 0)
        imp.WertHinzu(QStringLiteral("AllgAdrOrt_ID"), ort);
}

} // namespace tessilimport_adressen_detail

using namespace tessilimport_adressen_detail;

// Returns the row ID, or -1 when nothing matches. The column name becomes part of the SQL text and
// so is limited to two fixed spellings, while the value is bound as a parameter.
int TTessilImport::AdresseSuchen(const QString &spalte, const QVariant &wert)
{
    // The column comes from this file's callers; any other name finds nothing.
    if ((spalte != u"ExtID" && spalte != u"ID") || !wert.isValid() || wert.isNull())
        return -1;
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID from K_AllgAdresse where %1=? order by ID").arg(spalte), {wert}, rs);
    // With duplicates the lowest ID wins: if rows 12 and 40 carry the same external ID, the
    // ordering makes the result 12 on each run.
    return rs.rows.isEmpty() ? -1 : rs.rows.first().value(0).toInt();
}

// Tries three ways in order of strength and returns -1 when all fail: the external ID, the map
// filled during this run, and last the local row with the foreign number, provided its name
// agrees. A valid external ID without a match does not end the search.
int TTessilImport::adresseFinden(const QString &extID, const QString &fremdeID, const QString &name)
{
    const QVariant ext = externeID(extID);
    if (ext.isValid()) {
        const int id = AdresseSuchen(QStringLiteral("ExtID"), ext);
        if (id > 0)
            return id;
    }
    int fremd = 0;
    if (fremdeID.trimmed().isEmpty() || !importtext::GanzeZahl(fremdeID.trimmed(), fremd))
        return -1;
    QVariant v;
    // A remembered ID is taken without comparing names, because the mapping was made from a line
    // that carried this foreign ID. It must come before the name test, since contact lines pass an
    // empty name and would otherwise end at -1.
    if (CacheLesen(fremdSchluessel(fremd), v))
        return v.toInt();
    // The limit of 50 is the one AllgAdrName1 is written with, so a longer name in the file can
    // still equal its shortened copy in the table.
    const QString n = name.trimmed().left(50);
    if (n.isEmpty())
        return -1;
    db::ResultSet rs;
    Abfrage(QStringLiteral("select ID, AllgAdrName1 from K_AllgAdresse where ID=?"), {fremd}, rs);
    // The comparison is exact, including case. If the file's ID 17 is "Firma A" but local row 17
    // is "Firma B", the result is -1 and the local row stays untouched.
    if (rs.rows.isEmpty() || rs.rows.first().value(1).toString().trimmed() != n)
        return -1;
    return rs.rows.first().value(0).toInt();
}

// Does nothing for an ID of 0 or below or for a foreign ID that is no number, so callers may pass
// the raw field without checking it.
void TTessilImport::fremdeAdresseMerken(const QString &fremdeID, int id)
{
    int fremd = 0;
    if (id > 0 && importtext::GanzeZahl(fremdeID.trimmed(), fremd))
        CacheSchreiben(fremdSchluessel(fremd), id);
}

void TTessilImport::ImportiereAdressen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Adressen (z.B. Betriebe), ohne Bezug zu Schülern"));
    ZeilenImportieren(
        fn,
        [this] {
            // An empty line counts as handled, not as refused.
            if (FeldAnzahl() == 0)
                return true;
            // Field 14 holds the external ID, field 13 the ID in the exporting database and field
            // 2 the name that has to confirm the latter.
            const int gefunden = adresseFinden(Feld(14), Feld(13), Feld(2));
            PufferLeeren();
            adressArtHinzu(*this, Feld(1), false);
            TextWertHinzu(QStringLiteral("AllgAdrName1"), Feld(2), 50);
            TextWertHinzu(QStringLiteral("AllgAdrName2"), Feld(3), 50);
            strasseHinzu(*this, Feld(4), 50);
            ortHinzu(*this, Feld(5), Feld(6));
            TextWertHinzu(QStringLiteral("AllgAdrTelefon1"), Feld(7), 20);
            TextWertHinzu(QStringLiteral("AllgAdrTelefon2"), Feld(8), 20);
            TextWertHinzu(QStringLiteral("AllgAdrFax"), Feld(9), 20);
            TextWertHinzu(QStringLiteral("AllgAdrEmail"), Feld(10), 100);
            TextWertHinzu(QStringLiteral("AllgAdrBranche"), Feld(11), 50);
            TextWertHinzu(QStringLiteral("AllgAdrBemerkungen"), Feld(12), 255);
            WertHinzu(QStringLiteral("ExtID"), externeID(Feld(14)));
            int id = gefunden;
            // A known address is updated in place and keeps its GU_ID. Only a new one gets the
            // defaults and a fresh GUID, and PufferEinfuegen then puts the new row's ID into id.
            if (gefunden > 0) {
                if (!PufferAendern(kAdressen, QStringLiteral("ID=?"), {gefunden}))
                    return false;
            } else {
                neueAdresseVorgaben(*this);
                WertHinzu(QStringLiteral("GU_ID"), GUIDErzeugen());
                if (!PufferEinfuegen(kAdressen, &id))
                    return false;
            }
            // Runs after both branches, because contact and student lines may refer to an updated
            // address just as well as to a new one.
            fremdeAdresseMerken(Feld(13), id);
            return true;
        },
        false);
}

void TTessilImport::ImportiereAnsprechpartner(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Ansprechpartner"));
    ZeilenImportieren(
        fn,
        [this] {
            // Contact lines carry no company name: the exporting database's ID needs the map.
            const int adresse = adresseFinden(Feld(9), Feld(8), QString());
            // A contact whose company cannot be found is passed over without refusing the line.
            if (adresse <= 0)
                return true;
            return AnsprechpartnerIDErmitteln(adresse, Feld(1).left(50).trimmed(), Feld(2).left(30).trimmed(),
                                              Feld(3).left(10).trimmed(), Feld(5).left(20).trimmed(),
                                              Feld(6).left(100).trimmed(), Feld(7).left(50).trimmed()) > 0;
        },
        false);
}

void TTessilImport::ImportiereSchuelerAdressen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Adressen (z.B. Betriebe)"));
    TBetriebsListe betriebe;
    // The matching settings are in place before the first company is added to the list.
    betriebe.MitBranche = BrancheIdent;
    betriebe.AnzahlZeichenName = AnzAdrName;
    betriebe.AnzahlZeichenTelNr = AnzTelNr;
    if (!QFileInfo::exists(fn))
        return;
    db::ResultSet rs;
    // The join needs a place: addresses without a matching K_Ort row do not enter the list and can
    // be found only through adresseFinden.
    Abfrage(QStringLiteral(
                "select A.ID, A.AllgAdrName1, A.AllgAdrTelefon1, A.AllgAdrBranche, O.PLZ as AllgAdrPLZ "
                "from K_AllgAdresse A, K_Ort O where O.ID=A.AllgAdrOrt_ID order by A.ID"),
            {}, rs);
    for (const auto &r : rs.rows)
        betriebe.Add(r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                     r.value(4).toString());
    // The callback borrows the list by reference, so the list has to outlive the whole run over
    // the lines.
    ZeilenImportieren(fn, [this, &betriebe] {
        const int n = FeldAnzahl();
        if (!FeldAnzahlPruefen({20, 25, 27}))
            return false;
        const QString name = NameKlasseTrennen(Feld(1));
        PersonSetzen(name, Feld(2));
        int schueler = 0;
        // A line may carry an address alone. With both name fields empty schueler stays 0, and the
        // address and contact are handled but no link is written.
        if (!name.isEmpty() || !Feld(2).isEmpty()) {
            QDate geb;
            if (!GeburtsdatumPruefen(Feld(3), geb))
                return false;
            schueler = SchuelerIDErmitteln(Feld(1), Feld(2), geb);
            if (schueler < 1) {
                SchuelerFehlerMelden(schueler);
                return false;
            }
            // Checked before the first write, so a line naming a student leaves no address behind
            // when students may not be changed.
            if (!SchuelerAendern)
                return false;
        }

        int adresse = adresseFinden(n >= 27 ? Feld(27) : QString(), n >= 26 ? Feld(26) : QString(), Feld(5));
        bool neu = false;
        if (adresse <= 0) {
            // The company name is demanded only when the IDs led nowhere; a line with a known ID
            // may leave it empty.
            if (Feld(5).isEmpty()) {
                ZeilenMeldung(QStringLiteral("Fehlender Firmenname in Zeile %1").arg(Zeile()));
                return false;
            }
            // Second chance by content: name, telephone, branch and postcode are compared with the
            // list, which also holds companies added by earlier lines.
            adresse = betriebe.AdressID_Ermitteln(Feld(5), Feld(10), Feld(23).left(50), Feld(8).left(10));
        }
        // Only a new address is written here. A row that was found keeps its data, unlike in
        // ImportiereAdressen, which updates it.
        if (adresse <= 0) {
            PufferLeeren();
            adressArtHinzu(*this, Feld(4), true);
            TextWertHinzu(QStringLiteral("AllgAdrName1"), Feld(5), 50);
            TextWertHinzu(QStringLiteral("AllgAdrName2"), Feld(6), 50);
            strasseHinzu(*this, Feld(7), 55);
            ortHinzu(*this, Feld(8), Feld(9));
            TextWertHinzu(QStringLiteral("AllgAdrTelefon1"), Feld(10), 20);
            TextWertHinzu(QStringLiteral("AllgAdrTelefon2"), Feld(11), 20);
            TextWertHinzu(QStringLiteral("AllgAdrEmail"), Feld(12), 100);
            neueAdresseVorgaben(*this);
            if (n >= 25) {
                TextWertHinzu(QStringLiteral("AllgAdrFax"), Feld(21), 20);
                TextWertHinzu(QStringLiteral("AllgAdrBemerkungen"), Feld(22), 255);
                TextWertHinzu(QStringLiteral("AllgAdrBranche"), Feld(23), 50);
                TextWertHinzu(QStringLiteral("AllgAdrZusatz1"), Feld(24), 10);
                TextWertHinzu(QStringLiteral("AllgAdrZusatz2"), Feld(25), 10);
            }
            if (n >= 27)
                WertHinzu(QStringLiteral("ExtID"), externeID(Feld(27)));
            WertHinzu(QStringLiteral("Sortierung"), 32000);
            if (!PufferEinfuegen(kAdressen, &adresse))
                return false;
            neu = true;
        }
        if (n >= 26)
            fremdeAdresseMerken(Feld(26), adresse);

        int kontakt = 0;
        const QString kontaktName = Feld(13).left(50).trimmed();
        // The contact's name is optional, but once it is given, failing to get a contact ID
        // refuses the whole line.
        if (!kontaktName.isEmpty()) {
            kontakt = AnsprechpartnerIDErmitteln(adresse, kontaktName, Feld(14).left(30).trimmed(),
                                                 Feld(15).left(10).trimmed(), Feld(16).left(20).trimmed(),
                                                 Feld(17).left(100).trimmed(), Feld(18).left(50).trimmed());
            if (kontakt <= 0)
                return false;
        }

        if (schueler > 0) {
            // The buffer may still hold the address columns, which must not get into the link row.
            PufferLeeren();
            const QString art = QStringLiteral("Adressen (z.B. Betriebe)");
            DatumsfeldHinzu(art, QStringLiteral("Vertragsbeginn"), Feld(19),
                            QStringLiteral("Datum Vertragsbeginn"));
            // For these two school forms an empty start becomes 1 August of the current calendar
            // year, whatever the month of the import; the other forms get no default.
            if (Feld(19).isEmpty() && (Schulform == u"BK" || Schulform == u"SB"))
                WertHinzu(QStringLiteral("Vertragsbeginn"), QDate(QDate::currentDate().year(), 8, 1));
            DatumsfeldHinzu(art, QStringLiteral("Vertragsende"), Feld(20),
                            QStringLiteral("Datum Vertragsende"));
            // Null is written explicitly, so updating an existing link without a contact in the
            // line removes the earlier one.
            if (kontakt > 0)
                WertHinzu(QStringLiteral("Ansprechpartner_ID"), kontakt);
            else
                NullHinzu(QStringLiteral("Ansprechpartner_ID"));
            WertHinzu(QStringLiteral("Praktikum"), QStringLiteral("-"));
            WertHinzu(QStringLiteral("Sortierung"), 10);
            db::ResultSet link;
            Abfrage(QStringLiteral(
                        "select ID from Schueler_AllgAdr where Schueler_ID=? and Adresse_ID=? order by ID"),
                    {schueler, adresse}, link);
            // One link per student and address is kept up to date, the lowest ID if there are
            // several. The two key columns are buffered only for an insert.
            if (!link.rows.isEmpty()) {
                if (!PufferAendern(QStringLiteral("Schueler_AllgAdr"), QStringLiteral("ID=?"),
                                   {link.rows.first().value(0).toInt()}))
                    return false;
            } else {
                WertHinzu(QStringLiteral("Schueler_ID"), schueler);
                WertHinzu(QStringLiteral("Adresse_ID"), adresse);
                int id = 0;
                if (!PufferEinfuegen(QStringLiteral("Schueler_AllgAdr"), &id))
                    return false;
            }
        }
        // Later lines of the file find the new company; a dropped line never gets here.
        if (neu && !FZeileFehlgeschlagen)
            betriebe.Add(adresse, Feld(5), Feld(10), Feld(23), Feld(8).left(10));
        return true;
    });
}

namespace tessilimport_adressen_detail {
// The lambda runs while this constant is initialised, which ties the file names to their importers
// without a call from elsewhere. The order of such initialisation across source files is not
// fixed, so the registration must not rely on another file's globals.
[[maybe_unused]] const bool g_registriert = [] {
    TTessilImport::DateiImportRegistrieren(QStringLiteral("Adressen.dat"), &TTessilImport::ImportiereAdressen);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("Ansprechpartner.dat"),
                                           &TTessilImport::ImportiereAnsprechpartner);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerAdressen.dat"),
                                           &TTessilImport::ImportiereSchuelerAdressen);
    return true;
}();
} // namespace tessilimport_adressen_detail
