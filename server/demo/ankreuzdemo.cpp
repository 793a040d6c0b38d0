/*
 * Ticks one of five levels for each fitting phrase and each student of a single class, the
 * tick-box class with the lowest ID in the term. It first settles on a grade level that has
 * phrases, adds some phrases with categories to it, and only then reads the phrase list, so that
 * the new ones are ticked too. Existing ticks for the class end the run before anything is
 * written, which keeps a repeated call from doubling them.
 */
#include "server/demo/ankreuzdemo.h"

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace ankreuzdemo_detail {

class TickBoxWriter : DemoWriter
{
public:
    TickBoxWriter(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        // The LEFT JOIN keeps a class without a matching grade level; its NULL then matches no
        // phrase, and the fallback below picks the level.
        const QList<QVariantList> klasse =
            rows(QStringLiteral("SELECT K.ID, J.ASDJahrgang FROM Klassen K LEFT JOIN EigeneSchule_Jahrgaenge J ON "
                                "J.ID=K.Jahrgang_ID WHERE K.Schuljahresabschnitts_ID=? AND K.Ankreuzzeugnisse='+' "
                                "ORDER BY K.ID"),
                 {m_term});
        const QList<QVariantList> abschnitt =
            rows(QStringLiteral("SELECT Jahr, Abschnitt FROM Schuljahresabschnitte WHERE ID=?"), {m_term});
        if (klasse.isEmpty() || abschnitt.isEmpty())
            return;
        const QVariant klassenId = klasse.first().value(0);
        // A single ticked phrase of any student in the class is enough to stop, whichever term it
        // belongs to.
        if (!rows(QStringLiteral("SELECT 1 FROM SchuelerAnkreuzfloskeln S, SchuelerLernabschnittsdaten A WHERE "
                                 "A.ID=S.Abschnitt_ID AND A.Klassen_ID=?"),
                  {klassenId})
                 .isEmpty())
            return;
        // the phrases of the class's grade level, else of the first level the catalogue has
        QList<QVariantList> jg = rows(
            QStringLiteral("SELECT Jahrgang FROM K_Ankreuzfloskeln WHERE Jahrgang=? ORDER BY ID"),
            {klasse.first().value(1)});
        if (jg.isEmpty())
            jg = rows(QStringLiteral("SELECT Jahrgang FROM K_Ankreuzfloskeln ORDER BY ID"));
        if (jg.isEmpty())
            return;
        const QVariant jahrgang = jg.first().value(0);
        const QVariant jahr = abschnitt.first().value(0), nr = abschnitt.first().value(1);
        // Must come before the phrases are read: the new rows carry this same grade level and
        // Abschnitt and are picked up by the next query.
        categoryPhrases(jahrgang, nr);

        const QList<QVariantList> floskeln =
            rows(QStringLiteral("SELECT ID, Fach_ID FROM K_Ankreuzfloskeln WHERE Jahrgang=? AND Abschnitt=? "
                                "ORDER BY Sortierung, ID"),
                 {jahrgang, nr});
        const QList<QVariantList> schueler =
            rows(QStringLiteral("SELECT ID, Schueler_ID FROM SchuelerLernabschnittsdaten WHERE Klassen_ID=? AND "
                                "Schuljahresabschnitts_ID=? AND WechselNr=0 ORDER BY Schueler_ID"),
                 {klassenId, m_term});
        for (const QVariantList &s : schueler) {
            // The subjects come from the student's grade rows in this term, so two students of one
            // class can get different phrases.
            const QList<QVariantList> faecher =
                rows(QStringLiteral("SELECT DISTINCT Fach_ID FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=?"),
                     {s.value(0)});
            QList<qint64> fachIds;
            for (const QVariantList &f : faecher)
                fachIds << f.value(0).toLongLong();
            for (const QVariantList &f : floskeln) {
                // A phrase without a subject applies to everyone; one with a subject is skipped
                // for students who have no grade row in it.
                if (!f.value(1).isNull() && !fachIds.contains(f.value(1).toLongLong()))
                    continue;
                // a level from the student and the phrase, so the sheet shows every column; ticked
                // "+" and the others "-", as the card writes them
                const int stufe = int((s.value(1).toLongLong() + f.value(0).toLongLong()) % 5) + 1;
                QVariantList stufen;
                for (int i = 1; i <= 5; ++i)
                    stufen << (i == stufe ? QStringLiteral("+") : QStringLiteral("-"));
                // Five values identify the row and the five levels are appended, so stufen must
                // hold exactly five entries to match the placeholders.
                exec(QStringLiteral("INSERT INTO SchuelerAnkreuzfloskeln (Abschnitt_ID, Floskel_ID, Schueler_ID, "
                                    "Jahr, Abschnitt, Stufe1, Stufe2, Stufe3, Stufe4, Stufe5) VALUES (?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?)"),
                     QVariantList{s.value(0), f.value(0), s.value(1), jahr, nr} + stufen);
            }
        }
    }

private:
    // Phrases "Kategorie: Text" of working and social behaviour and of the other remarks.
    void categoryPhrases(const QVariant &jahrgang, const QVariant &nr)
    {
        // The second text has no "Kategorie:" prefix although it stands between two that do, so
        // the data holds both forms under asv 1.
        const struct
        {
            int asv;
            const char *text;
        } phrases[] = {
            {1, "Arbeitsverhalten: arbeitet zügig und genau"},
            {1, "lässt sich nicht ablenken"},
            {1, "Sozialverhalten: hält Gesprächsregeln ein"},
            {0, "Lesen: liest regelmäßig in der Schulbücherei"},
        };
        qint64 id = nextId("K_Ankreuzfloskeln");
        const int sortierung =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) FROM K_Ankreuzfloskeln")).toInt();
        int n = 0;
        for (const auto &p : phrases) {
            const QString text = QString::fromUtf8(p.text);
            // The check compares text and grade level but not the Abschnitt, so a text stored for
            // the other half-year is not added again.
            if (!rows(QStringLiteral("SELECT 1 FROM K_Ankreuzfloskeln WHERE FloskelText=? AND Jahrgang=?"),
                      {text, jahrgang})
                     .isEmpty())
                continue;
            // id and n advance only for phrases really inserted, which leaves no gaps: with a
            // highest Sortierung of 40 the first new one gets 41. FachSortierung is -10 for asv 1
            // and -5 otherwise, so ascending order puts the former first.
            exec(QStringLiteral("INSERT INTO K_Ankreuzfloskeln (ID, Fach_ID, istASV, FloskelText, Jahrgang, "
                                "Abschnitt, FachSortierung, Aktiv, Sichtbar, Sortierung) VALUES (?, NULL, ?, ?, ?, "
                                "?, ?, '+', '+', ?)"),
                 {id++, p.asv, text, jahrgang, nr, p.asv ? -10 : -5, sortierung + ++n});
        }
    }

    int m_term;
};

} // namespace ankreuzdemo_detail

void writeTickBoxReportData(db::Connection &connection, int currentTermId)
{
    ankreuzdemo_detail::TickBoxWriter(connection, currentTermId).run();
}

} // namespace ovrak::demo
