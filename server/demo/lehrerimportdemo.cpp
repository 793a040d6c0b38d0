/*
 * Gives the demo school the data behind the teacher statistics file, then writes a sample of that
 * file. The order matters: ImportDemoWriter first fills LIDKrz in K_Lehrer, and
 * teacherImportSample() then reads such a key back to build lines for a teacher the school already
 * has. All lines go through satz(), which places texts at fixed columns, and lehrkraft() builds
 * the longer 61 line on top of it. The finished lines are stored as Lehrer.txt in the demo's
 * document folder.
 */
#include "server/demo/lehrerimportdemo.h"

#include <QDir>
#include <QSet>

#include "server/demo/demowriter.h"
#include "server/demo/gruppenoperationendemo.h"
#include "server/privatefiles.h"

namespace ovrak::demo {

namespace {

// A fixed-column line: the record type, then texts at 1-based positions.
QString satz(const char *art, std::initializer_list<std::pair<int, QString>> felder)
{
    // Each field first pads the line with blanks up to its start and then overwrites from there,
    // so gaps stay blank and a later field wins where two overlap. Example: type "62" with {9,
    // "ABCD"} and {13, "20"} gives "62", six blanks, "ABCD", "20", 14 characters in all. Texts are
    // not cut here, so callers must keep them within their columns.
    QString z = QString::fromLatin1(art);
    for (const auto &[von, text] : felder) {
        if (z.size() < von - 1)
            z += QString(von - 1 - z.size(), QLatin1Char(' '));
        z = z.left(von - 1) + text + z.mid(von - 1 + text.size());
    }
    return z;
}

// Builds the 61 line of one teacher. The key has columns 9 to 12, so it may have at most four
// characters: the surname starts at 13 and would overwrite a fifth. Surname and first name are cut
// to 25 and 30 characters for the same reason, as the next fields begin at 38 and 68.
QString lehrkraft(const QString &lid, const QString &nachname, const QString &vorname, const char *geburt,
                  const char *geschlecht, int pflichtMinuten)
{
    const QString g = QString::fromLatin1(geburt); // "TTMMJJ"
    // The minutes are right-justified to seven characters, columns 87 to 93, so 1125 becomes three
    // blanks and "1125".
    return satz("61", {{9, lid},
                       {13, nachname.left(25)},
                       {38, vorname.left(30)},
                       {68, g},
                       {74, QString::fromLatin1(geschlecht)},
                       {75, QStringLiteral("00001")},
                       {80, QStringLiteral("000")},
                       {83, QStringLiteral("B")},
                       {84, QStringLiteral("VZ")},
                       {86, QStringLiteral("A")},
                       {87, QString::number(pflichtMinuten).rightJustified(7, QLatin1Char(' '))}});
}

class ImportDemoWriter : DemoWriter
{
public:
    ImportDemoWriter(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        lidKeys();
        courses();
    }

private:
    // Four upper-case letters of the internal key, made unique.
    void lidKeys()
    {
        QSet<QString> used;
        for (const QVariantList &r : rows(QStringLiteral("SELECT ID, Kuerzel FROM K_Lehrer ORDER BY ID"))) {
            // Blanks are removed before the cut to four, so they don't use up key characters. An
            // abbreviation that is empty after this falls back to "L".
            QString base = r.at(1).toString().toUpper().remove(QLatin1Char(' ')).left(4);
            if (base.isEmpty())
                base = QStringLiteral("L");
            // A taken key gives up its last characters to a counter, so it never grows beyond
            // four. If "MUEL" is used, the next ones are "MUE1", "MUE2" and, after nine, "MU10"; a
            // short base such as "L" simply becomes "L1".
            QString lid = base;
            for (int n = 1; used.contains(lid); ++n)
                lid = base.left(4 - QString::number(n).size()) + QString::number(n);
            used.insert(lid);
            exec(QStringLiteral("UPDATE K_Lehrer SET LIDKrz=? WHERE ID=?"), {lid, r.at(0)});
        }
        // The last teacher is not counted by the statistics (a trainee from another school).
        exec(QStringLiteral(
            "UPDATE K_Lehrer SET Statistik='-' WHERE ID=(SELECT M FROM (SELECT MAX(ID) AS M FROM "
            "K_Lehrer WHERE Sichtbar='+') X)"));
    }

    // Two part-group courses across the two lowest grade levels, each with an extra teacher.
    void courses()
    {
        const QList<QVariantList> levels = rows(QStringLiteral(
            "SELECT ID FROM EigeneSchule_Jahrgaenge WHERE Sichtbar='+' ORDER BY Sortierung, ID"));
        const QList<QVariantList> teachers =
            rows(QStringLiteral("SELECT ID, Kuerzel FROM K_Lehrer WHERE Sichtbar='+' ORDER BY ID"));
        const QList<QVariantList> subjects = rows(
            QStringLiteral("SELECT ID, FachKrz FROM EigeneSchule_Faecher WHERE FachKrz IN ('MU', 'KU', 'SP') "
                           "ORDER BY FachKrz"));
        const QList<QVariantList> term =
            rows(QStringLiteral("SELECT Jahr, Abschnitt FROM Schuljahresabschnitte WHERE ID=?"), {m_term});
        // Without two grade levels, four visible teachers, a subject and the term row no course is
        // written. Four teachers are the least that keep the two leaders and the two extra
        // teachers distinct.
        if (levels.size() < 2 || teachers.size() < 4 || subjects.isEmpty() || term.isEmpty())
            return;
        // The course spans two levels, so Jahrgang_ID stays NULL and the level ids go into
        // Jahrgaenge as a comma-separated list, for example "1,2".
        const QString jahrgaenge =
            levels.at(0).at(0).toString() + QLatin1Char(',') + levels.at(1).at(0).toString();
        for (int i = 0; i < 2 && i < subjects.size(); ++i) {
            const qint64 id = nextId("Kurse");
            const QVariantList &leiter = teachers.at(i);
            exec(
                QStringLiteral(
                    "INSERT INTO Kurse (ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, Fach_ID, KursartAllg, "
                    "KurzBez, Jahrgang_ID, Jahrgaenge, Lehrer_ID, LehrerKrz, WochenStd, WochenstdKL, "
                    "Sichtbar, Sortierung, Fortschreibungsart) VALUES (?, ?, ?, ?, ?, 'PUT', ?, NULL, ?, ?, "
                    "?, 2, "
                    "2, '+', 32000, 'K')"),
                {id, m_term, term.at(0).at(0), term.at(0).at(1), subjects.at(i).at(0),
                 QStringLiteral("%1-AG").arg(subjects.at(i).at(1).toString()), jahrgaenge, leiter.at(0),
                 leiter.at(1)});
            // Leaders are taken from the front of the list and extra teachers from its end: with
            // four teachers, 0 and 1 lead while 3 and 2 assist. The extra teacher of the first
            // course is therefore the one lidKeys() took out of the statistics.
            exec(QStringLiteral("INSERT INTO KursLehrer (Kurs_ID, Lehrer_ID, Anteil) VALUES (?, ?, 1)"),
                 {id, teachers.at(teachers.size() - 1 - i).at(0)});
        }
    }

    int m_term;
};

} // namespace

QStringList teacherImportSample(db::Connection &connection)
{
    QStringList out;
    // The header: positions 530-531 "01" say that the hours are minutes.
    out << satz("01", {{9, QStringLiteral("DEMO")}, {530, QStringLiteral("01")}});
    db::ResultSet rs;
    QString lid, nachname, vorname;
    if (connection.select(
            QStringLiteral("SELECT LIDKrz, Nachname, Vorname FROM K_Lehrer WHERE LIDKrz IS NOT NULL "
                           "AND Sichtbar='+' ORDER BY ID"),
            rs) &&
        !rs.rows.isEmpty()) {
        lid = rs.rows.first().at(0).toString();
        nachname = rs.rows.first().at(1).toString();
        vorname = rs.rows.first().at(2).toString();
    }
    // If the query fails or no visible teacher has a key, this block is skipped and the sample
    // holds just the header and the two new teachers.
    if (!lid.isEmpty()) {
        // A school teacher whose compulsory hours went down to 25 (1125 minutes).
        out << lehrkraft(lid, nachname, vorname, "120378", "4", 1125);
        // The rows after a 61 line repeat the teacher's key at column 9, which ties them to that
        // teacher.
        out << satz("62", {{9, lid}, {13, QStringLiteral("20")}});
        out << satz("63", {{9, lid}, {13, QStringLiteral("D ")}, {15, QStringLiteral("1")}});
        out << satz("66", {{9, lid}, {13, QStringLiteral("    90")}, {20, QStringLiteral("110")}});
    }
    // Keys with umlauts still fill four columns, because satz() counts characters and not UTF-8
    // bytes.
    out << lehrkraft(QStringLiteral("GRÜN"), QStringLiteral("Grünwald"), QStringLiteral("Jörg"), "290288",
                     "3", 1260);
    out << satz("62", {{9, QStringLiteral("GRÜN")}, {13, QStringLiteral("30")}});
    out << satz("64", {{9, QStringLiteral("GRÜN")}, {13, QStringLiteral("M ")}, {15, QStringLiteral("*")}});
    out << satz("67",
                {{9, QStringLiteral("GRÜN")}, {13, QStringLiteral("    45")}, {20, QStringLiteral("200")}});
    out << lehrkraft(QStringLiteral("ÖZTÜ"), QStringLiteral("Öztürk"), QStringLiteral("Aylin"), "010795", "4",
                     630);
    out << satz("65",
                {{9, QStringLiteral("ÖZTÜ")}, {13, QStringLiteral("    90")}, {20, QStringLiteral("310")}});
    return out;
}

void writeTeacherImportDemo(db::Connection &connection, int currentTermId, quint32 seed)
{
    Q_UNUSED(seed); // the rows follow the seeded teachers
    // Must run before teacherImportSample(), which selects only teachers whose LIDKrz is set.
    ImportDemoWriter(connection, currentTermId).run();
    // The sample beside the demo's documents; a name the code page lacks is written with a mark.
    const QString nr = connection.scalar(QStringLiteral("SELECT SchulNr FROM EigeneSchule")).toString();
    const QString ordner = demoDocumentFolder(connection, nr);
    QStringList zeilen = teacherImportSample(connection);
    const QString datei = QDir(ordner).filePath(QStringLiteral("Lehrer.txt"));
    if (!writePrivateTextFile(datei, zeilen))
        writePrivateTextFile(datei, zeilen, util::TextEncoding::Utf8Bom);
}

} // namespace ovrak::demo
