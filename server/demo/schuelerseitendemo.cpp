/*
 * Fills the tables behind the student card's side windows with three saved lists and one person
 * group. The active students of the current term are read once and reordered so that those with a
 * photo lead. Both writing steps take their members from the front of that shared order, so the
 * same few students turn up in lists and group alike. Only the lists use random numbers, for the
 * members spread over the school.
 */
#include "server/demo/schuelerseitendemo.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <random>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class SidePanelWriter : DemoWriter
{
public:
    SidePanelWriter(db::Connection &c, int term, quint32 seed)
        : DemoWriter(c), m_term(term), m_rng(seed ^ 0x5346u)
    {
    }

    void run()
    {
        // Joins each student to the main section of the student's own current term and keeps those
        // for whom this is the given term. Later code uses the columns by position: 0 ID, 1 and 2
        // the names, 3 class, 4 photo flag.
        const QList<QVariantList> aktive = rows(
            QStringLiteral(
                "SELECT S.ID, S.Name, S.Vorname, A.Klassen_ID, S.FotoVorhanden FROM Schueler S JOIN "
                "SchuelerLernabschnittsdaten A ON A.Schueler_ID = S.ID AND A.Schuljahresabschnitts_ID = "
                "S.Schuljahresabschnitts_ID AND A.WechselNr = 0 WHERE S.Status = 2 AND S.Geloescht = ? AND "
                "S.Schuljahresabschnitts_ID = ? ORDER BY S.ID"),
            {QStringLiteral("-"), m_term});
        // Both steps below call first() or count on a first member, so an empty selection must end
        // here.
        if (aktive.isEmpty())
            return;
        // The students with a photo come first: the card then shows photo, lists and groups together.
        QList<QVariantList> mitFoto, ohneFoto;
        // Splits without changing the order by ID within each part: if 2 and 4 of the students 1
        // to 4 have a photo, the result is 2, 4, 1, 3. Without any photo it is the plain ID order.
        for (const QVariantList &z : aktive)
            (z[4].toString() == QLatin1String("+") ? mitFoto : ohneFoto) << z;
        const QList<QVariantList> auswahl = mitFoto + ohneFoto;
        lists(auswahl);
        studentGroup(auswahl);
    }

private:
    static QString u8(const char *text) { return QString::fromUtf8(text); }

    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Two public lists across the school and the administrator's own list of one class.
    void lists(const QList<QVariantList> &schueler)
    {
        struct Liste
        {
            const char *bezeichnung, *privat, *erzeuger;
        };
        static const Liste listen[] = {
            {"Förderunterricht Deutsch", "-", "Admin"},
            {"Streitschlichter", "-", "Admin"},
            {"Klassenfahrt Herbst", "+", "Admin"},
        };
        qint64 id = nextId("SchuelerListe");
        for (int l = 0; l < 3; ++l) {
            const Liste &liste = listen[l];
            exec(QStringLiteral(
                     "INSERT INTO SchuelerListe (ID, Bezeichnung, Privat, Erzeuger) VALUES (?, ?, ?, ?)"),
                 {id, u8(liste.bezeichnung), QString::fromLatin1(liste.privat),
                  QString::fromLatin1(liste.erzeuger)});
            QList<qint64> mitglieder;
            // Ties the class list to the third entry of listen; reordering the entries would give
            // the class's members to another list.
            if (l == 2) {
                // The whole class of the first student with a photo.
                const QVariant klasse = schueler.first()[3];
                for (const QVariantList &z : schueler)
                    if (z[3] == klasse)
                        mitglieder << z[0].toLongLong();
            } else {
                // The first photo students and a few more spread over the school.
                mitglieder << schueler.first()[0].toLongLong();
                if (schueler.size() > 1)
                    mitglieder << schueler[1][0].toLongLong();
                // Spreads the rest evenly. With 80 students the step is 10 and the start lies
                // between 2 and 12; from 5 it takes 5, 15, 25, 35, 45 and 55, which with the first
                // two makes eight. The minimum of 1 keeps the loop advancing when there are fewer
                // than eight students.
                const int schritt = std::max(1, int(schueler.size()) / 8);
                for (int i = range(2, 2 + schritt); i < schueler.size() && mitglieder.size() < 8;
                     i += schritt)
                    if (!mitglieder.contains(schueler[i][0].toLongLong()))
                        mitglieder << schueler[i][0].toLongLong();
            }
            for (qint64 s : std::as_const(mitglieder))
                exec(QStringLiteral("INSERT INTO SchuelerListe_Inhalt (Liste_ID, Schueler_ID) VALUES (?, ?)"),
                     {id, s});
            ++id;
        }
    }

    // The student council as a person group of students.
    void studentGroup(const QList<QVariantList> &schueler)
    {
        const qint64 gruppe = nextId("Personengruppen");
        // Puts the group behind the existing ones; in an empty table MAX is NULL and COALESCE
        // makes the result 1.
        const int sortierung =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) + 1 FROM Personengruppen"))
                .toInt();
        exec(QStringLiteral("INSERT INTO Personengruppen (ID, Gruppenname, Zusatzinfo, Gruppenart, Sichtbar, "
                            "Sortierung, XMLExport) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {gruppe, u8("Schülervertretung"), u8("Schülersprecher und Stellvertretung"), QStringLiteral("S"),
              QStringLiteral("+"), sortierung, QStringLiteral("-")});
        qint64 id = nextId("Personengruppen_Personen");
        // Takes the first four of the order, or all if there are fewer. The first two of them are
        // also members of both public lists.
        const int anzahl = std::min(4, int(schueler.size()));
        for (int i = 0; i < anzahl; ++i) {
            const QVariantList &z = schueler[i];
            // The names are written into the row beside the ID, so they are a copy from this
            // moment. Sortierung counts from 1 and repeats the order of the selection.
            exec(QStringLiteral("INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt, "
                                "PersonName, PersonVorname, Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {id++, gruppe, z[0], QStringLiteral("S"), z[1], z[2], i + 1});
        }
    }

    int m_term;
    std::mt19937 m_rng;
};

} // namespace

void writeStudentSidePanels(db::Connection &connection, int currentTermId, quint32 seed)
{
    SidePanelWriter(connection, currentTermId, seed).run();
}

} // namespace ovrak::demo
