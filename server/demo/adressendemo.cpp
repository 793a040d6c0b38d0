/*
 * Fills the general address book and the person groups with a small fixed set of rows. The first
 * step writes the addresses, gives each the same two contact persons, and remembers the ID of the
 * construction company so that students can then be linked to it. The second step writes two
 * groups and fills them with members of different kinds, taken from the teachers, students and
 * guardians already stored or given as plain text. IDs are fetched once per table and counted up
 * locally, so nothing else may insert into these tables meanwhile.
 */
#include "server/demo/adressendemo.h"

#include <QDate>
#include <QVariant>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class AdressenDemo : DemoWriter
{
public:
    explicit AdressenDemo(db::Connection &c) : DemoWriter(c) {}

    void run()
    {
        adressen();
        gruppen();
    }

private:
    // Fixed keys from the row's place, for the same reason.
    static QString guid(qint64 tabelle, qint64 id)
    {
        // The last block is the table number times 100 million plus the ID, padded to twelve
        // digits: table 1 with ID 57 gives 000100000057. Tables stay apart only while IDs are
        // below 100 million.
        return QStringLiteral("DEADDA7A-0000-4000-8000-%1")
            .arg(tabelle * 100000000 + id, 12, 10, QLatin1Char('0'));
    }
    QVariant ort(int nr)
    {
        // The index wraps around, so with three places the fourth address gets the first one
        // again; with no places at all the result is a null value.
        const QList<QVariantList> r = rows(QStringLiteral("SELECT ID FROM K_Ort ORDER BY ID"));
        return r.isEmpty() ? QVariant() : r[nr % r.size()][0];
    }

    void adressen()
    {
        // The "+" and "-" fields are written to the table as they stand. A nullptr in name2 or
        // zusatz1 becomes NULL, while the other text fields must be set.
        struct Adresse
        {
            int art;
            const char *name1, *name2, *strasse, *hausNr, *branche, *zusatz1;
            const char *ausbildung, *praktika, *massnahme, *isg, *fuehrung;
        };
        // The order matters: the entry at index 1 is the company that the students are linked to
        // below, and the index also determines place, phone number, mail domain and sort position.
        const Adresse liste[] = {
            {1, "Überlandwerke Kelv AG", "Netzbetrieb", "Überlandstraße", "12", "Energie", "Azubi", "+", "+",
             "-", "-", "-"},
            {1, "Müller Bau GmbH", "Hoch- und Tiefbau", "Ölmühlenweg", "3a", "Bau", nullptr, "+", "-", "-",
             "-", "-"},
            {2, "Ärztehaus am Markt", nullptr, "Marktplatz", "7", "Gesundheit", "Praxis", "-", "+", "-", "+",
             "-"},
            {3, "Jugendhilfe Lindenau gGmbH", "Berufsvorbereitung", "Lindenallee", "40", "Soziales", nullptr,
             "-", "+", "+", "+", "+"},
        };
        qint64 id = nextId("K_AllgAdresse");
        qint64 kontakt = nextId("AllgAdrAnsprechpartner");
        // New addresses are sorted behind the existing ones; COALESCE makes an empty table start
        // at 1.
        const qint64 sortierung =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) FROM K_AllgAdresse")).toLongLong();
        int n = 0;
        for (const Adresse &a : liste) {
            const QVariant zusatz = a.zusatz1 ? QVariant(QString::fromUtf8(a.zusatz1)) : QVariant();
            const QVariant name2 = a.name2 ? QVariant(QString::fromUtf8(a.name2)) : QVariant();
            // Phone numbers grow by 11 per address, so n = 0 gives 4100 and n = 3 gives 4133,
            // while the mail domain counts from 1.
            exec(QStringLiteral(
                     "INSERT INTO K_AllgAdresse (ID, AdressArt_ID, AllgAdrName1, AllgAdrName2, "
                     "AllgAdrStrassenname, "
                     "AllgAdrHausNr, AllgAdrOrt_ID, AllgAdrTelefon1, AllgAdrEmail, AllgAdrBranche, "
                     "AllgAdrZusatz1, "
                     "AllgAdrAusbildungsBetrieb, AllgAdrBietetPraktika, Massnahmentraeger, BelehrungISG, "
                     "ErwFuehrungszeugnis, Sichtbar, Sortierung, Aenderbar, GU_ID) VALUES (?, ?, ?, ?, ?, ?, "
                     "?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, '+', ?, '+', ?)"),
                 {id, a.art, QString::fromUtf8(a.name1), name2, QString::fromUtf8(a.strasse),
                  QString::fromLatin1(a.hausNr), ort(n), QStringLiteral("05621 %1").arg(4100 + n * 11),
                  QStringLiteral("kontakt@firma%1.example.de").arg(n + 1), QString::fromUtf8(a.branche),
                  zusatz, QString::fromLatin1(a.ausbildung), QString::fromLatin1(a.praktika),
                  QString::fromLatin1(a.massnahme), QString::fromLatin1(a.isg),
                  QString::fromLatin1(a.fuehrung), sortierung + n + 1, guid(1, id)});
            const char *const leute[][4] = {{"Krämer", "Sabine", "Frau", "Ausbildung"},
                                            {"Özdemir", "Can", "Herr", "Personal"}};
            // The extension is the contact's ID modulo 90 plus 10, which keeps it at two digits:
            // ID 95 gives 15. The contact repeats the phone number of its address, and its
            // department in lower case becomes the mailbox name.
            for (const auto &p : leute) {
                exec(QStringLiteral(
                         "INSERT INTO AllgAdrAnsprechpartner (ID, Adresse_ID, Name, Vorname, Anrede, "
                         "Telefon, EMail, Abteilung, GU_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {kontakt, id, QString::fromUtf8(p[0]), QString::fromUtf8(p[1]),
                      QString::fromLatin1(p[2]),
                      QStringLiteral("05621 %1-%2").arg(4100 + n * 11).arg(kontakt % 90 + 10),
                      QStringLiteral("%1@firma%2.example.de")
                          .arg(QString::fromLatin1(p[3]).toLower())
                          .arg(n + 1),
                      QString::fromLatin1(p[3]), guid(2, kontakt)});
                ++kontakt;
            }
            // Has to happen before id moves on, or the students would be linked to the address
            // after the construction company.
            if (n == 1)
                m_bau = id;
            ++id;
            ++n;
        }
        // Three active students with the construction company: two with their trainer and an open
        // contract, one whose contract has ended.
        const QList<QVariantList> schueler =
            rows(QStringLiteral("SELECT ID FROM Schueler WHERE Status = 2 AND Geloescht = '-' ORDER BY ID"));
        // The lowest ID is the company's first contact person, the one for training, because the
        // contacts were numbered in the order of their list.
        const QVariant ansprech = m_c.scalar(
            QStringLiteral("SELECT MIN(ID) FROM AllgAdrAnsprechpartner WHERE Adresse_ID = ?"), {m_bau});
        // The demo's own school year, so that the same seed gives the same school.
        const int jahr = m_c.scalar(QStringLiteral("SELECT MAX(Jahr) FROM Schuljahresabschnitte")).toInt();
        qint64 link = nextId("Schueler_AllgAdr");
        // Takes the students at positions 0, 7 and 14 so that they are spread over the list; with
        // only ten active students two links are written.
        for (int i = 0; i < 3 && i * 7 < schueler.size(); ++i) {
            // Only the third link gets an end date: for jahr 2024 the contract runs from 1 August
            // 2024 to 31 January 2025, while the other two leave the end NULL.
            exec(QStringLiteral(
                     "INSERT INTO Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Ansprechpartner_ID, "
                     "Ausbilder, Vertragsbeginn, Vertragsende, Praktikum, AllgAdrAnschreiben, "
                     "Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?, '-', '-', 1)"),
                 {link++, schueler[i * 7][0], m_bau, ansprech, QStringLiteral("Herr Brandt"),
                  QDate(jahr, 8, 1), i == 2 ? QVariant(QDate(jahr + 1, 1, 31)) : QVariant()});
        }
    }

    void gruppen()
    {
        // A teacher whose key is also a student's: the refresh must keep the two apart.
        const QVariant gleich = m_c.scalar(QStringLiteral(
            "SELECT MIN(L.ID) FROM K_Lehrer L, Schueler S WHERE S.ID = L.ID AND L.Sichtbar = '+'"));
        const QList<QVariantList> erz =
            rows(QStringLiteral("SELECT E.ID, E.Name1, E.Vorname1 FROM SchuelerErzAdr E WHERE E.Name1 IS NOT "
                                "NULL ORDER BY E.ID"));
        const qint64 gruppe = nextId("Personengruppen");
        const qint64 sort =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) FROM Personengruppen"))
                .toLongLong();
        // One statement writes both groups: gruppe is the school conference and gruppe + 1 the
        // leadership. The second has NULL for its collective mail address, so it binds one value
        // fewer.
        exec(QStringLiteral(
                 "INSERT INTO Personengruppen (ID, Gruppenname, Zusatzinfo, SammelEMail, Gruppenart, "
                 "Sichtbar, Sortierung, XMLExport) VALUES (?, ?, ?, ?, ?, '+', ?, '-'), (?, ?, ?, NULL, "
                 "?, '+', ?, '-')"),
             {gruppe, QStringLiteral("Schulkonferenz"), QStringLiteral("Gewählt für zwei Schuljahre"),
              QStringLiteral("schulkonferenz@schule.example.de"), QStringLiteral("Schulkonferenz"), sort + 1,
              gruppe + 1, QStringLiteral("Schulleitung"), QStringLiteral("Leitungsteam"),
              QStringLiteral("Schulleitung"), sort + 2});
        qint64 id = nextId("Personengruppen_Personen");
        // Takes the next ID on each call through the captured counter. The letter in art tells
        // which table Person_ID points to: L for K_Lehrer, S for Schueler, E for SchuelerErzAdr,
        // and A for a person without a record.
        const auto mitglied = [&](qint64 g, const QVariant &person, const char *art, const QString &name,
                                  const QString &vorname, int sortierung, const QVariant &email) {
            exec(QStringLiteral(
                     "INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt, "
                     "PersonName, PersonVorname, PersonEmail, Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {id++, g, person, QString::fromLatin1(art), name, vorname, email, sortierung});
        };
        // Both lookups find a row, since the ID came from a join of the two tables. The same
        // number is entered in the conference once as L and once as S, so only PersonArt
        // distinguishes them.
        if (gleich.isValid() && !gleich.isNull()) {
            const QList<QVariantList> l =
                rows(QStringLiteral("SELECT Nachname, Vorname FROM K_Lehrer WHERE ID = ?"), {gleich});
            const QList<QVariantList> s =
                rows(QStringLiteral("SELECT Name, Vorname FROM Schueler WHERE ID = ?"), {gleich});
            mitglied(gruppe, gleich, "L", l[0][0].toString(), l[0][1].toString(), 10, QVariant());
            mitglied(gruppe, gleich, "S", s[0][0].toString(), s[0][1].toString(), 20, QVariant());
            mitglied(gruppe + 1, gleich, "L", l[0][0].toString(), l[0][1].toString(), 10, QVariant());
        }
        if (!erz.isEmpty())
            mitglied(gruppe, erz[0][0], "E", erz[0][1].toString(), erz[0][2].toString(), 30, QVariant());
        // Members of kind A have no Person_ID to look anything up by, so their name and mail
        // address are given here; the members above are written without a mail address.
        mitglied(gruppe, QVariant(), "A", QStringLiteral("Wegener"), QStringLiteral("Jutta"), 40,
                 QStringLiteral("j.wegener@rathaus.example.de"));
        mitglied(gruppe + 1, QVariant(), "A", QStringLiteral("Sommer"), QStringLiteral("Ralf"), 20,
                 QStringLiteral("sekretariat@schule.example.de"));
    }

    // Set by adressen() when it reaches the second address and read there afterwards for the
    // student links.
    qint64 m_bau = 0;
};

} // namespace

void writeAddressData(db::Connection &connection)
{
    AdressenDemo(connection).run();
}

} // namespace ovrak::demo
