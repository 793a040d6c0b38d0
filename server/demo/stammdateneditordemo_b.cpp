/*
 * Adds school-organisation data to the demo school: a logo for each school form and, for BK alone,
 * boarding places, learning fields and timetables of the vocational classes. The steps run one
 * after another on the same connection and share no state beyond the form. The vocational steps
 * read the vocational classes and subjects from the database, so these must have been written
 * before.
 */
#include "server/demo/stammdateneditordemo_b.h"

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

// A plain logo of our own: a green shield with a book.
const char *const kDemoLogoSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"120\" viewBox=\"0 0 240 120\">"
    "<path d=\"M20 10 h80 v50 q0 40 -40 55 q-40 -15 -40 -55 z\" fill=\"#1f7a4d\"/>"
    "<path d=\"M38 40 q22 -10 22 4 v36 q0 -12 -22 -4 z M82 40 q-22 -10 -22 4 v36 q0 -12 22 -4 z\" "
    "fill=\"#ffffff\"/>"
    "<text x=\"115\" y=\"58\" font-family=\"sans-serif\" font-size=\"22\" fill=\"#1f7a4d\">Demo-</text>"
    "<text x=\"115\" y=\"84\" font-family=\"sans-serif\" font-size=\"22\" fill=\"#1f7a4d\">Schule</text>"
    "</svg>";

class SchoolOrganisationWriter : public DemoWriter
{
public:
    SchoolOrganisationWriter(db::Connection &c, SchoolForm form) : DemoWriter(c), m_form(form) {}

    void write()
    {
        logo();
        // The logo is written before this test because it does not depend on the form; the steps
        // after it are for BK only.
        if (m_form != SchoolForm::BK)
            return;
        boarding();
        learningFields();
        vocationalTimetables();
    }

private:
    void logo()
    {
        const QList<QVariantList> school = rows(QStringLiteral("SELECT ID FROM EigeneSchule"));
        if (school.isEmpty())
            return;
        const QVariant id = school.first().at(0);
        // Keeps a logo that is already there, so a repeated call neither replaces it nor adds a
        // second one.
        if (!rows(QStringLiteral("SELECT EigeneSchule_ID FROM EigeneSchule_Logo WHERE EigeneSchule_ID = ?"),
                  {id})
                 .isEmpty())
            return;
        exec(QStringLiteral("INSERT INTO EigeneSchule_Logo (EigeneSchule_ID, LogoBase64) VALUES (?, ?)"),
             {id, QString::fromUtf8(kDemoLogoSvg)});
    }

    // A boarding school attribute with its places.
    void boarding()
    {
        // Only the ID is bound; nextId() is evaluated before the statement runs and so sees the
        // table without this row.
        exec(QStringLiteral(
                 "INSERT INTO EigeneSchule_Merkmale (ID, Kurztext, Langtext, Schule, Schueler) VALUES "
                 "(?, 'Internat', 'Schule mit Internat', '+', '-')"),
             {nextId("EigeneSchule_Merkmale")});
        exec(QStringLiteral("UPDATE EigeneSchule SET InternatsplaetzeM = 24, InternatsplaetzeW = 20, "
                            "InternatsplaetzeNeutral = 4"));
    }

    void learningFields()
    {
        const QList<QVariantList> classes =
            rows(QStringLiteral("SELECT ID, Bezeichnung FROM EigeneSchule_Fachklassen ORDER BY ID"));
        int n = 0;
        for (const QVariantList &c : classes) {
            // Stops after the first three classes by ID; the remaining ones keep the learning
            // fields they have.
            if (n++ >= 3)
                break;
            // The class name comes from the database and goes into markup, so characters such as &
            // and < have to be escaped. The fixed texts below contain none of these.
            QString html =
                QStringLiteral("<p><b>Lernfelder %1</b></p><ol>").arg(c[1].toString().toHtmlEscaped());
            for (const char *lf : {"Den Ausbildungsbetrieb präsentieren", "Aufträge planen und ausführen",
                                   "Kunden beraten", "Prozesse auswerten"})
                html += QStringLiteral("<li>%1</li>").arg(QString::fromUtf8(lf));
            html += QStringLiteral("</ol>");
            exec(QStringLiteral("UPDATE EigeneSchule_Fachklassen SET Lernfelder = ? WHERE ID = ?"),
                 {html, c[0]});
        }
    }

    // One timetable per vocational class that has none, with the subjects of the vocational branch.
    void vocationalTimetables()
    {
        // Classes that already have a timetable are filtered out here, so a repeated call does not
        // give them a second one.
        const QList<QVariantList> classes = rows(QStringLiteral(
            "SELECT FK.ID, FK.BKIndexTyp, FK.Bezeichnung FROM EigeneSchule_Fachklassen FK WHERE NOT EXISTS "
            "(SELECT 1 FROM Stundentafel ST WHERE ST.Fachklasse_ID = FK.ID) ORDER BY FK.Sortierung, FK.ID"));
        const QList<QVariantList> subjects =
            rows(QStringLiteral("SELECT ID, Sortierung FROM EigeneSchule_Faecher WHERE Sichtbar = '+' ORDER "
                                "BY Sortierung, FachKrz"));
        // Without subjects the timetables would be empty, so none are created.
        if (subjects.isEmpty())
            return;
        qint64 tafelId = nextId("Stundentafel");
        qint64 fachId = nextId("Stundentafel_Faecher");
        int sort = 100;
        int n = 0;
        for (const QVariantList &c : classes) {
            // The name is cut to 50 characters, and the class's BKIndexTyp is stored as SGL. The
            // timetable goes in before its subjects, which refer to it through tafelId.
            exec(QStringLiteral("INSERT INTO Stundentafel (ID, Bezeichnung, Fachklasse_ID, SGL, Sichtbar, "
                                "Sortierung) VALUES (?, ?, ?, ?, '+', ?)"),
                 {tafelId, c[2].toString().left(50), c[0], c[1], sort++});
            // Six subjects each, shifted by class, so that the timetables differ.
            for (int i = 0; i < 6 && i < subjects.size(); ++i) {
                // The modulo wraps around the end of the list: with ten subjects the first class
                // gets 0 to 5, the second 1 to 6 and the eighth 7, 8, 9, 0, 1, 2. As i stays below
                // the number of subjects, none appears twice in one timetable.
                const QVariantList &s = subjects[(i + n) % subjects.size()];
                // The weekly hours run through 1 to 4 with the same shift: the first class has 1,
                // 2, 3, 4, 1, 2 and the second 2, 3, 4, 1, 2, 3. Each subject keeps its own sort
                // value from the school's list.
                exec(QStringLiteral(
                         "INSERT INTO Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, WochenStd, "
                         "KursartAllg, EpochenUnterricht, Sichtbar, Sortierung) VALUES (?, ?, ?, ?, "
                         "'PUK', '-', '+', ?)"),
                     {fachId++, tafelId, s[0], 1 + (i + n) % 4, s[1]});
            }
            // Raised only after the subjects are stored, since they need the ID of the timetable
            // just written.
            ++tafelId;
            ++n;
        }
    }

    SchoolForm m_form;
};

} // namespace

void writeSchoolOrganisationEditorData(db::Connection &connection, SchoolForm form)
{
    SchoolOrganisationWriter(connection, form).write();
}

} // namespace ovrak::demo
