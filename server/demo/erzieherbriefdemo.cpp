/*
 * Reshapes five existing guardian rows into different cases of title, salutation and second
 * person, and adds career-orientation rows. Both steps run one after the other on the same
 * connection and use no result of each other. Guardians are updated in place, while the
 * career-orientation rows are inserted anew on each run.
 */
#include "server/demo/erzieherbriefdemo.h"

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace erzieherbriefdemo_detail {

class ErzieherbriefDemo : DemoWriter
{
public:
    ErzieherbriefDemo(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        erzieher();
        berufsorientierung();
    }

private:
    // The last guardian rows of active students of the term; the other demo topics use the first
    // ones.
    void erzieher()
    {
        // COALESCE turns a NULL surname into an empty one, so both are left out; the surname is
        // needed below for the second person.
        const QList<QVariantList> e = rows(
            QStringLiteral("SELECT E.ID, E.Name1 FROM SchuelerErzAdr E JOIN Schueler S ON S.ID=E.Schueler_ID "
                           "JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
                           "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 WHERE S.Status=2 AND "
                           "COALESCE(E.Name1,'')<>'' ORDER BY E.ID DESC"),
            {m_term});
        // Each of the five rows gets a different case, so with fewer none is changed.
        if (e.size() < 5)
            return;
        // Clears the second person, so the row stands for one guardian whatever it held before.
        const QString einzeln = QStringLiteral("Anrede2=NULL, Vorname2=NULL, Name2=NULL, Titel2=NULL");
        exec(QStringLiteral("UPDATE SchuelerErzAdr SET Anrede1='Frau', Titel1='Dr.', %1 WHERE ID=?").arg(einzeln),
             {e[0][0]});
        // The second person takes the row's own surname, which gives a couple with one shared
        // name.
        exec(QStringLiteral("UPDATE SchuelerErzAdr SET Anrede1='Frau', Titel1=NULL, Anrede2='Herr', "
                            "Vorname2='Jonas', Name2=?, Titel2='Prof.' WHERE ID=?"),
             {e[1][1], e[1][0]});
        exec(QStringLiteral("UPDATE SchuelerErzAdr SET ErzAdrZusatz='bei Familie Winter' WHERE ID=?"), {e[2][0]});
        exec(QStringLiteral("UPDATE SchuelerErzAdr SET Anrede1='Familie', Titel1=NULL, %1 WHERE ID=?").arg(einzeln),
             {e[3][0]});
        // The second surname must differ from the first: a row named Yilmaz gets Kaya, any other
        // gets Yilmaz.
        const QString anderer = e[4][1].toString() == u"Yilmaz" ? QStringLiteral("Kaya") : QStringLiteral("Yilmaz");
        exec(QStringLiteral("UPDATE SchuelerErzAdr SET Anrede1='Frau', Titel1=NULL, Anrede2='Herr', "
                            "Vorname2='Murat', Name2=?, Titel2=NULL WHERE ID=?"),
             {anderer, e[4][0]});
    }

    // The transition agreement (category 5, feature 5) with a follow-up in training (additional
    // feature 1) for the first students of grade 10 with career-orientation entries.
    void berufsorientierung()
    {
        const QList<QVariantList> a = rows(QStringLiteral(
            "SELECT DISTINCT Abschnitt_ID FROM SchuelerKAoADaten WHERE Jahrgang='10' ORDER BY Abschnitt_ID"));
        qint64 id = nextId("SchuelerKAoADaten");
        // Takes three sections at most; an empty result inserts nothing.
        for (int i = 0; i < a.size() && i < 3; ++i)
            exec(QStringLiteral("INSERT INTO SchuelerKAoADaten (ID, Abschnitt_ID, Jahrgang, KategorieID, MerkmalID, "
                                "ZusatzmerkmalID, Bemerkung) VALUES (?, ?, '10', 5, 5, 1, ?)"),
                 {id++, a[i][0], QStringLiteral("Ausbildungsplatz zugesagt")});
    }

    int m_term;
};

} // namespace erzieherbriefdemo_detail

void writeGuardianLetterData(db::Connection &connection, int currentTermId)
{
    erzieherbriefdemo_detail::ErzieherbriefDemo(connection, currentTermId).run();
}

} // namespace ovrak::demo
