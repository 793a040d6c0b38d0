/*
 * Adds data for group operations to finished demo students: subject settings, Spanish under two
 * codes, support focuses, project-course remarks, leaving kinds, primary-school grades and a
 * document folder. The steps run once in a fixed order and share the school form and the current
 * term; most look for existing records first and insert only what is missing. The school form
 * decides which steps apply and which codes they use. Besides the database, the last step also
 * writes folders and files to disk, below a path that a separate function works out from the
 * connection.
 */
#include "server/demo/gruppenoperationendemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QVariantList>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"
#include "server/privatefiles.h"

namespace ovrak::demo {

namespace {

class GroupDemoWriter : DemoWriter
{
public:
    GroupDemoWriter(db::Connection &c, SchoolForm form, int term) : DemoWriter(c), m_form(form), m_term(term)
    {
    }

    void run()
    {
        concludedSubjects();
        spanish();
        supportFocuses();
        projectCourse();
        leavingKinds();
        primarySchoolData();
        // The one step that leaves the database: it creates folders and two text files.
        documentFolders();
    }

private:
    // Students of the current term in a statistics grade level, with their current section.
    QList<QVariantList> currentStudents(const QString &asdJahrgang, int limit)
    {
        // Each row is (student ID, section ID), in the order of the student IDs. Callers rely on
        // these two positions.
        QList<QVariantList> r;
        eachRow(QStringLiteral("select S.ID, A.ID from Schueler S, SchuelerLernabschnittsdaten A, "
                               "EigeneSchule_Jahrgaenge J where S.Status=2 and "
                               "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=? and "
                               "A.WechselNr=0 and J.ID=A.Jahrgang_ID and J.ASDJahrgang=? order "
                               "by S.ID"),
                {m_term, asdJahrgang}, [&](const QVariantList &row) {
                    // The size is tested before adding as well as in the result, so the limit
                    // holds even at 0, and the callback returns false as soon as it is reached.
                    if (r.size() < limit)
                        r << row;
                    return r.size() < limit;
                });
        return r;
    }

    // Art and music count for the leaving certificate once concluded.
    void concludedSubjects()
    {
        // Subjects are matched by their code; where the school has neither of the two, the update
        // changes nothing.
        exec(QStringLiteral("update EigeneSchule_Faecher set AbgeschlFaecherHolen=? where FachKrz in (?, ?)"),
             {QStringLiteral("+"), QStringLiteral("KU"), QStringLiteral("MU")});
    }

    // Spanish from grade 6 under two statistics codes that count as one language.
    void spanish()
    {
        // For these three forms neither the subjects nor the grade rows are written.
        if (m_form == SchoolForm::G || m_form == SchoolForm::BK || m_form == SchoolForm::WB)
            return;
        // Index 0 is the subject "S", index 1 is "S6". The grade rows below depend on this order:
        // 0 for the earlier term, 1 for the current one.
        qint64 ids[2] = {0, 0};
        const char *const codes[2] = {"S", "S6"};
        const QString namen[2] = {QStringLiteral("Spanisch"), QStringLiteral("Spanisch ab Klasse 6")};
        for (int i = 0; i < 2; ++i) {
            const QList<QVariantList> da =
                rows(QStringLiteral("select ID from EigeneSchule_Faecher where FachKrz=?"),
                     {QString::fromLatin1(codes[i])});
            // An existing subject is used as it is, with its own names and sorting. Only a missing
            // one is inserted, with sort number 900 or 901.
            ids[i] =
                da.isEmpty()
                    // the certificate name as the catalogue gives it: certificates print that name
                    ? insert(QStringLiteral("insert into EigeneSchule_Faecher (FachKrz, Bezeichnung, "
                                            "ZeugnisBez, StatistikKrz, IstSprache, Sichtbar, Sortierung, "
                                            "AufZeugnis) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {QString::fromLatin1(codes[i]), namen[i], namen[i],
                              QString::fromLatin1(codes[i]), QStringLiteral("+"), QStringLiteral("+"),
                              900 + i, QStringLiteral("+")})
                    : da.at(0).at(0).toLongLong();
        }
        // a few students of grade 7 had it as S last term and as S6 now
        for (const QVariantList &s : currentStudents(QStringLiteral("07"), 3)) {
            // Year times ten plus section makes terms comparable as one number: section 2 of 2024
            // is 20242 and comes before section 1 of 2025 with 20251. This holds while sections
            // stay below 10. The newest earlier term comes first.
            const QList<QVariantList> frueher =
                rows(QStringLiteral(
                         "select A.ID from SchuelerLernabschnittsdaten A, Schuljahresabschnitte SJA, "
                         "Schuljahresabschnitte AKT where A.Schueler_ID=? and A.WechselNr=0 and "
                         "SJA.ID=A.Schuljahresabschnitts_ID and AKT.ID=? and SJA.Jahr * 10 + SJA.Abschnitt < "
                         "AKT.Jahr * 10 + AKT.Abschnitt order by SJA.Jahr desc, SJA.Abschnitt desc"),
                     {s.at(0), m_term});
            // A student without an earlier section only gets the current "S6" row, so the change
            // of code is not shown for that student.
            if (!frueher.isEmpty())
                gradeRow(frueher.at(0).at(0), ids[0], QStringLiteral("3"), 900);
            gradeRow(s.at(1), ids[1], QStringLiteral("2"), 901);
        }
    }

    // A grade row taught by a teacher of the section.
    void gradeRow(const QVariant &abschnitt, qint64 fach, const QString &note, int sortierung)
    {
        // Takes a teacher who already teaches in this section. Failing that, the first teacher of
        // the school is used, and without any teacher the column gets an empty QVariant.
        QList<QVariantList> lehrer =
            rows(QStringLiteral("select Fachlehrer_ID from SchuelerLeistungsdaten where "
                                "Abschnitt_ID=? and Fachlehrer_ID is not null"),
                 {abschnitt});
        if (lehrer.isEmpty())
            lehrer = rows(QStringLiteral("select ID from K_Lehrer order by ID"));
        insert(
            QStringLiteral(
                "insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, NotenKrz, Kursart, Sortierung, "
                "AufZeugnis, Fachlehrer_ID) values (?, ?, ?, ?, ?, ?, ?)"),
            {abschnitt, fach, note, QStringLiteral("PUK"), sortierung, QStringLiteral("+"),
             lehrer.isEmpty() ? QVariant() : lehrer.at(0).at(0)});
    }

    // Focuses under the statistics codes the remark placeholders know, and remarks using them.
    void supportFocuses()
    {
        const std::pair<const char *, const char *> focuses[] = {{"LB", "Lernen (Statistik)"},
                                                                 {"SB", "Sprache (Statistik)"}};
        // Filled in the order of the list above, so index 0 is "LB" and index 1 is "SB", whether
        // the record was found or inserted.
        QList<qint64> ids;
        for (const auto &[code, name] : focuses) {
            // Searches by statistics code and not by name, so a focus the school already has under
            // another name is reused.
            const QList<QVariantList> da =
                rows(QStringLiteral("select ID from K_Foerderschwerpunkt where StatistikKrz=?"),
                     {QString::fromLatin1(code)});
            ids << (da.isEmpty()
                        ? insert(
                              QStringLiteral("insert into K_Foerderschwerpunkt (Bezeichnung, StatistikKrz, "
                                             "Sichtbar) values (?, ?, ?)"),
                              {QString::fromUtf8(name), QString::fromLatin1(code), QStringLiteral("+")})
                        : da.at(0).at(0).toLongLong());
        }
        // Form G takes grade 03, every other form grade 06. If no active student is in that grade,
        // only the focuses themselves are written.
        const QString level = m_form == SchoolForm::G ? QStringLiteral("03") : QStringLiteral("06");
        int i = 0;
        for (const QVariantList &s : currentStudents(level, 2)) {
            // The first student gets "LB" with "SB" as second focus. The next one gets "SB" alone,
            // and a second focus left from before is cleared.
            exec(QStringLiteral("update SchuelerLernabschnittsdaten set Foerderschwerpunkt_ID=?, "
                                "Foerderschwerpunkt2_ID=? where ID=?"),
                 {ids.at(i % 2), i == 0 ? QVariant(ids.at(1)) : QVariant(), s.at(1)});
            // The student record repeats the first focus of the section, so the two places agree;
            // the second focus is kept in the section only.
            exec(QStringLiteral("update Schueler set Foerderschwerpunkt_ID=? where ID=?"),
                 {ids.at(i % 2), s.at(0)});
            // The placeholders between $ and & are stored as they stand and not replaced here.
            const QString bem =
                QStringLiteral("$Vorname$ wird im Förderschwerpunkt $FSP1$ gefördert. &Er%Sie& "
                               "arbeitet im Unterricht aufmerksam mit.");
            // A section that already has a remark row is updated in the one column, so its other
            // remarks stay. A second row for the same section is avoided.
            if (rows(QStringLiteral("select ID from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {s.at(1)})
                    .isEmpty())
                insert(QStringLiteral(
                           "insert into SchuelerLD_PSFachBem (Abschnitt_ID, BemerkungFSP) values (?, ?)"),
                       {s.at(1), bem});
            else
                exec(QStringLiteral("update SchuelerLD_PSFachBem set BemerkungFSP=? where Abschnitt_ID=?"),
                     {bem, s.at(1)});
            ++i;
        }
    }

    // Project-course remarks in Q1 and Q2 (the newest non-empty one is the topic).
    void projectCourse()
    {
        if (m_form != SchoolForm::GY)
            return;
        // The subject is found by its statistics code, as its short name may differ. If there are
        // several, the first row returned is used.
        const QList<QVariantList> px =
            rows(QStringLiteral("select ID from EigeneSchule_Faecher where StatistikKrz=?"),
                 {QStringLiteral("PX")});
        if (px.isEmpty())
            return;
        // the project-course rows of Q1 and Q2 carry remarks; in Q2 one of blanks and line breaks
        // only, so the Q1 topic counts
        const QList<QVariantList> zeilen = rows(
            QStringLiteral(
                "select L.ID, J.ASDJahrgang from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, "
                "EigeneSchule_Jahrgaenge J where L.Fach_ID=? and A.ID=L.Abschnitt_ID and J.ID=A.Jahrgang_ID "
                "and J.ASDJahrgang in (?, ?) order by L.ID"),
            {px.at(0).at(0), QStringLiteral("Q1"), QStringLiteral("Q2")});
        // Counts all rows of both grades together, in the order of their IDs, not per student.
        int n = 0;
        for (const QVariantList &z : zeilen) {
            const bool q2 = z.at(1).toString() == QLatin1String("Q2");
            // The position's parity picks between two texts for each grade. At position 0 a Q1 row
            // gets the topic with a line break inside and a Q2 row only blanks and a line break;
            // at position 1 both get a topic on one line.
            const QString text =
                q2 ? (n % 2 == 0 ? QStringLiteral(" \r\n ") : QStringLiteral("Zeitzeugen der Nachkriegszeit"))
                   : (n % 2 == 0 ? QStringLiteral("Stadtgeschichte im\r\nMittelalter")
                                 : QStringLiteral("Zeitzeugen im Gespräch"));
            exec(QStringLiteral("update SchuelerLeistungsdaten set Lernentw=? where ID=?"), {text, z.at(0)});
            ++n;
        }
    }

    // Leavers without a leaving kind get one.
    void leavingKinds()
    {
        // Leavers are recognised by their leaving date, not by status. A kind already entered is
        // kept; the others get "0D" at form BK and "B" elsewhere.
        exec(QStringLiteral(
                 "update Schueler set Entlassart=? where Entlassdatum is not null and (Entlassart is null or "
                 "Entlassart=?)"),
             {m_form == SchoolForm::BK ? QStringLiteral("0D") : QStringLiteral("B"), QString()});
    }

    // Grades of the primary school for some students of grade 5.
    void primarySchoolData()
    {
        if (m_form == SchoolForm::G || m_form == SchoolForm::BK || m_form == SchoolForm::WB)
            return;
        // Counts only the students written, so a skipped one leaves no gap in the pattern of
        // classes and grades.
        int n = 0;
        for (const QVariantList &s : currentStudents(QStringLiteral("05"), 5)) {
            // Existing primary-school data is left alone, and the student is not given a second
            // row.
            if (!rows(QStringLiteral("select Schueler_ID from SchuelerGSDaten where Schueler_ID=?"),
                      {s.at(0)})
                     .isEmpty())
                continue;
            // The values vary with the counter: the first student gets class "4a" with grades 1,
            // 2, 2 and 1 for mathematics, reading, spelling and general studies, the fourth "4a"
            // again with 1, 2, 3 and 4.
            exec(QStringLiteral(
                     "insert into SchuelerGSDaten (Schueler_ID, GS_Klasse, Note_Mathematik, Note_Lesen, "
                     "Note_Rechtschreiben, Note_Sachunterricht, Nachname_Klassenlehrer) values (?, ?, ?, ?, "
                     "?, ?, ?)"),
                 {s.at(0), QStringLiteral("4%1").arg(QChar(u'a' + n % 3)), 1 + n % 3, 2, 2 + n % 2, 1 + n % 4,
                  QStringLiteral("Grundmann")});
            ++n;
        }
    }

    // The document management's settings and a folder with three student folders named as the mask
    // gives them: one with a document, one empty, one whose only document lies in a subfolder. The
    // names are stored when the card first shows the folder or the group action updates them.
    void documentFolders()
    {
        // The school number only matters if the folder cannot lie beside a database file; a
        // missing record passes on an empty string.
        const QList<QVariantList> nr = rows(QStringLiteral("select SchulNr from EigeneSchule"));
        const QString root = demoDocumentFolder(m_c, nr.isEmpty() ? QString() : nr.at(0).at(0).toString());
        // The doubled backslashes are C++ escapes, so the stored mask has single ones. The folders
        // built below follow its first two parts and have to be changed along with it.
        const QString mask = QStringLiteral("<kl>\\<nv>\\<f>_<d>");
        for (const auto &[key, value] :
             {std::pair{QStringLiteral("DokumentenverwaltungHauptverzeichnis"), root},
              std::pair{QStringLiteral("DokumentenverwaltungDateimaske"), mask}}) {
            // Deleting first replaces a setting that exists already, so each key ends up with one
            // row and not an old and a new value.
            exec(QStringLiteral("delete from Client_Konfiguration_Global where AppName=? and Schluessel=?"),
                 {QStringLiteral("Tessil3000"), key});
            exec(QStringLiteral(
                     "insert into Client_Konfiguration_Global (AppName, Schluessel, Wert) values (?, ?, ?)"),
                 {QStringLiteral("Tessil3000"), key, value});
        }
        // The join with Klassen leaves out students without a class, as their folder would have no
        // first level.
        const QList<QVariantList> s = rows(
            QStringLiteral(
                "select S.ID, S.Name, S.Vorname, K.Klasse from Schueler S, SchuelerLernabschnittsdaten A, "
                "Klassen K where S.Status=2 and A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=? and "
                "A.WechselNr=0 and K.ID=A.Klassen_ID order by S.ID"),
            {m_term});
        for (int i = 0; i < 3 && i < s.size(); ++i) {
            const QVariantList &r = s.at(i);
            QString klasse = r.at(3).toString(),
                    name = r.at(1).toString() + QStringLiteral(", ") + r.at(2).toString();
            // A slash or backslash in a name would open a further folder level, so both become
            // "_": a class "5/6" turns into "5_6".
            for (QString *t : {&klasse, &name})
                t->replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
            // Class first, then surname and first name, for example "5a/Muster, Eva". The path is
            // relative to the main folder.
            const QString relativ = klasse + QLatin1Char('/') + name;
            const QString ordner = root + QLatin1Char('/') + relativ;
            makePrivateFolder(ordner);
            // The second student matches neither branch, so that folder stays empty. For the third
            // the file lies one level down in "Briefe".
            if (i == 0)
                writePrivateFile(ordner + QStringLiteral("/Zeugnis_Halbjahr.txt"), "Zeugnis (Demo)");
            else if (i == 2)
                writePrivateFile(ordner + QStringLiteral("/Briefe/Elternbrief.txt"), "Elternbrief (Demo)");
        }
    }

    SchoolForm m_form;
    int m_term;
};

} // namespace

// Gives the main folder for documents without creating it. A database at "/data/demo.db" leads to
// "/data/Dokumente", whatever the school number, so demo databases in the same directory share it.
// Other connections get a folder named by school number below the temporary directory.
QString demoDocumentFolder(db::Connection &connection, const QString &schulNr)
{
    const db::ConnectionParams &p = connection.params();
    // An in-memory database has no directory of its own, so it takes the other path, as does an
    // empty name. A relative file name is resolved against the working directory.
    if (p.kind == db::DriverKind::SQLite && !p.database.isEmpty() && p.database != QLatin1String(":memory:"))
        return QFileInfo(p.database).absolutePath() + QStringLiteral("/Dokumente");
    // An empty school number becomes "0", so that the path always ends in a folder of its own and
    // not in the common parent.
    return QDir::tempPath() + QStringLiteral("/tessil-demo-dokumente/") +
           (schulNr.isEmpty() ? QStringLiteral("0") : schulNr);
}

void writeGroupOperationData(db::Connection &connection, SchoolForm form, int currentTermId, quint32 seed)
{
    Q_UNUSED(seed); // the rows follow the seeded students
    GroupDemoWriter(connection, form, currentTermId).run();
}

} // namespace ovrak::demo
