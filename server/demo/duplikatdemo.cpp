/*
 * Builds three duplicate cases by copying existing student, section and grade rows and changing a
 * few columns. The run picks three source sections of the term, student() and copySection() make
 * the copies through copyRow(), and follow-up updates shape each case. Keys come from counters
 * read once from the tables' maxima, so nothing else may insert into these tables during the run.
 * A student must be copied before its section, whose row takes the new student's key. Only the
 * vocational college gets these rows.
 */
#include "server/demo/duplikatdemo.h"

#include <QHash>
#include <QStringList>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class DuplikatDemo : public DemoWriter
{
public:
    DuplikatDemo(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        // Active students of the current term with a class, spread over the school.
        const QList<QVariantList> sections =
            rows(QStringLiteral(
                     "SELECT A.ID, A.Schueler_ID FROM SchuelerLernabschnittsdaten A JOIN Schueler S ON "
                     "S.ID = A.Schueler_ID WHERE A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND "
                     "S.Status = 2 AND A.Klassen_ID IS NOT NULL ORDER BY A.ID"),
                 {m_term});
        // With fewer than 8 sections nothing is written. From 8 on the three picks differ: 8 gives
        // the indexes 1, 3 and 4, 40 gives 8, 16 and 24.
        if (sections.size() < 8)
            return;
        // Read before the first copy; afterwards the counters advance in memory without asking the
        // tables again.
        m_student = nextId("Schueler");
        m_section = nextId("SchuelerLernabschnittsdaten");
        m_grade = nextId("SchuelerLeistungsdaten");

        // 1. Beside its target: new address and phone, another class, two grade rows of its own.
        {
            const QVariantList &source = sections[sections.size() / 5];
            // The program writes "-" for a record that is no duplicate; the search asks for it.
            exec(QStringLiteral("UPDATE Schueler SET Duplikat = '-' WHERE ID = ?"), {source[1]});
            // The empty name keeps the source's, so surname, first name and birth date all agree
            // with the target.
            const qint64 id = student(source[1].toLongLong(), {}, "+", 0);
            exec(QStringLiteral("UPDATE Schueler SET Strassenname = ?, HausNr = ?, Telefon = ? WHERE ID = ?"),
                 {QStringLiteral("Am Güterbahnhof"), QStringLiteral("7"), QStringLiteral("0231 471147"), id});
            const qint64 section =
                copySection(source[0].toLongLong(), id, otherClass(source[0].toLongLong()));
            // The student row was copied with the source's class and grade level, so both are
            // taken over from the new section, which may have another class.
            exec(QStringLiteral(
                     "UPDATE Schueler SET Klasse = (SELECT Klasse FROM SchuelerLernabschnittsdaten WHERE "
                     "ID = ?), Jahrgang_ID = (SELECT Jahrgang_ID FROM SchuelerLernabschnittsdaten WHERE "
                     "ID = ?) WHERE ID = ?"),
                 {section, section, id});
            const QList<QVariantList> grades = rows(
                QStringLiteral("SELECT ID FROM SchuelerLeistungsdaten WHERE Abschnitt_ID = ? ORDER BY ID"),
                {source[0]});
            // At most two grade rows are copied; a source without grades leaves the duplicate's
            // section without any.
            for (int i = 0; i < grades.size() && i < 2; ++i)
                copyRow("SchuelerLeistungsdaten", grades[i][0].toLongLong(),
                        {{QStringLiteral("ID"), m_grade++}, {QStringLiteral("Abschnitt_ID"), section}});
        }
        // 2. No target: nobody else has this name.
        {
            const QVariantList &source = sections[sections.size() * 2 / 5];
            const qint64 id = student(source[1].toLongLong(), QStringLiteral("Lindqvist"), "+", 1);
            copySection(source[0].toLongLong(), id, QVariant());
        }
        // 3. The target's current section has no class, so the pair cannot be matched.
        {
            const QVariantList &source = sections[sections.size() * 3 / 5];
            // A new admission without a class yet.
            const qint64 target = student(source[1].toLongLong(), QStringLiteral("Brandtner"), "-", 0);
            // An invalid class tells copySection() to keep the source's, so the class can only be
            // cleared by the update that follows.
            const qint64 section = copySection(source[0].toLongLong(), target, QVariant());
            exec(QStringLiteral(
                     "UPDATE SchuelerLernabschnittsdaten SET Klassen_ID = NULL, Klasse = NULL WHERE ID = ?"),
                 {section});
            exec(QStringLiteral("UPDATE Schueler SET Klasse = NULL WHERE ID = ?"), {target});
            // Same source and same surname as the target just made, so the two match in name and
            // birth date while only this one keeps a class.
            const qint64 id = student(source[1].toLongLong(), QStringLiteral("Brandtner"), "+", 0);
            copySection(source[0].toLongLong(), id, QVariant());
        }
    }

private:
    qint64 nextId(const char *table)
    {
        return m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM %1").arg(QLatin1String(table)))
            .toLongLong();
    }

    // A copy of a row with some columns replaced (table names from this file only).
    void copyRow(const char *table, qint64 id, const QHash<QString, QVariant> &set)
    {
        // Selecting all columns carries over those this code does not name, so the copy stays
        // complete when the table gains a column.
        db::ResultSet rs;
        if (!m_c.select(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(QLatin1String(table)), rs, {id}))
            throw std::runtime_error(m_c.lastErrorText().toStdString());
        // Without this check rows.first() below would be called on an empty list.
        if (rs.rows.isEmpty())
            throw std::runtime_error("demo row to copy is missing");
        QStringList columns, marks;
        QVariantList values;
        for (int i = 0; i < rs.columns.size(); ++i) {
            const QString name = rs.columns[i].name;
            columns << name;
            marks << QStringLiteral("?");
            bool replaced = false;
            // The hash is searched entry by entry because its own lookup is case-sensitive, while
            // a column may be reported in another spelling, such as id for ID. An entry matching
            // no column is passed over.
            for (auto it = set.cbegin(); it != set.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                    values << it.value();
                    replaced = true;
                    break;
                }
            if (!replaced)
                values << rs.rows.first().value(i);
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(QLatin1String(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values);
    }

    // A copy of a student (same first name and birth date); name empty keeps the source's.
    qint64 student(qint64 source, const QString &name, const char *duplikat, int status)
    {
        // The key also goes into GU_ID and the school e-mail, which keeps them distinct between
        // copies: key 501 gives DEMO-DUPLIKAT-501. CredentialID is set to NULL instead of being
        // shared with the source.
        const qint64 id = m_student++;
        QHash<QString, QVariant> set{
            {QStringLiteral("ID"), id},
            {QStringLiteral("GU_ID"), QStringLiteral("DEMO-DUPLIKAT-%1").arg(id)},
            {QStringLiteral("Status"), status},
            {QStringLiteral("Duplikat"), QString::fromLatin1(duplikat)},
            {QStringLiteral("Geloescht"), QStringLiteral("-")},
            {QStringLiteral("CredentialID"), QVariant()},
            {QStringLiteral("SchulEmail"), QStringLiteral("schueler%1@example.de").arg(id)}};
        if (!name.isEmpty())
            set.insert(QStringLiteral("Name"), name);
        copyRow("Schueler", source, set);
        return id;
    }

    // A copy of a section for another student; klasse invalid keeps the source's class.
    qint64 copySection(qint64 source, qint64 studentId, const QVariant &klasse)
    {
        // Both sums start at 0 rather than with the source's values.
        const qint64 id = m_section++;
        QHash<QString, QVariant> set{{QStringLiteral("ID"), id},
                                     {QStringLiteral("Schueler_ID"), studentId},
                                     {QStringLiteral("SumFehlStd"), 0},
                                     {QStringLiteral("SumFehlStdU"), 0}};
        if (klasse.isValid()) {
            // The section follows its class: name and grade level.
            set.insert(QStringLiteral("Klassen_ID"), klasse);
            set.insert(QStringLiteral("Klasse"),
                       m_c.scalar(QStringLiteral("SELECT Klasse FROM Klassen WHERE ID = ?"), {klasse}));
            set.insert(QStringLiteral("Jahrgang_ID"),
                       m_c.scalar(QStringLiteral("SELECT Jahrgang_ID FROM Klassen WHERE ID = ?"), {klasse}));
        }
        copyRow("SchuelerLernabschnittsdaten", source, set);
        return id;
    }

    // Another class of the same term, so that the class shows as a difference.
    QVariant otherClass(qint64 section)
    {
        // The lowest key other than the section's own class is taken. With a single class in the
        // term the result is invalid, and copySection() then keeps the source's class.
        const QList<QVariantList> other = rows(
            QStringLiteral("SELECT K.ID FROM Klassen K JOIN SchuelerLernabschnittsdaten A ON A.ID = ? WHERE "
                           "K.Schuljahresabschnitts_ID = A.Schuljahresabschnitts_ID AND K.ID <> A.Klassen_ID "
                           "ORDER BY K.ID"),
            {section});
        return other.isEmpty() ? QVariant() : other.first()[0];
    }

    int m_term;
    // Next free keys of the three tables, set in run() before the first copy.
    qint64 m_student = 0, m_section = 0, m_grade = 0;
};

} // namespace

void writeDuplicateData(db::Connection &connection, SchoolForm form, int currentTermId)
{
    if (form != SchoolForm::BK)
        return;
    DuplikatDemo(connection, currentTermId).run();
}

} // namespace ovrak::demo
