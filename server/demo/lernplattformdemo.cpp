/*
 * Gives each of three learning platforms an account row for every selected student and teacher,
 * and credentials for those who get access. run() loads the people once, then walks through the
 * platforms and calls konto() per person. That method makes the user name and password, queues the
 * credential row and queues the account row pointing to it. Rows are queued in three Inserter
 * batches with ids counted in memory, so run() has to set up batches and counters first and flush
 * at the end. The password generator is seeded, so the same seed over the same people repeats the
 * same passwords.
 */
#include "server/demo/lernplattformdemo.h"

#include <QRandomGenerator>
#include <QSet>

#include "server/demo/demowriter.h"
#include "server/demo/inserter.h"

namespace ovrak::demo {

namespace lernplattformdemo_detail {

// Lower-case ASCII of a name for user names: umlauts spelled out, everything else dropped.
QString ascii(const QString &name)
{
    // The text is lowered first, so the four cases also cover capital umlauts. "Jörg" becomes
    // "joerg" and "Anne-Marie" becomes "annemarie".
    QString out;
    for (const QChar c : name.toLower()) {
        switch (c.unicode()) {
        case u'ä':
            out += QLatin1String("ae");
            break;
        case u'ö':
            out += QLatin1String("oe");
            break;
        case u'ü':
            out += QLatin1String("ue");
            break;
        case u'ß':
            out += QLatin1String("ss");
            break;
        default: {
            // Decomposition splits an accented letter into its base letter and the accent, and
            // only the base is kept: "é" gives "e". A letter without an ASCII base, such as "ø",
            // is dropped.
            const QString basis = QString(c).normalized(QString::NormalizationForm_D);
            if (!basis.isEmpty() && basis.at(0).unicode() < 128 && basis.at(0).isLetterOrNumber())
                out += basis.at(0);
        }
        }
    }
    return out;
}

class LernplattformDemo : public DemoWriter
{
public:
    LernplattformDemo(db::Connection &c, int term, quint32 seed)
        : DemoWriter(c), m_term(term), m_rng(seed ^ 0x1e4u)
    {
    }

    void run()
    {
        // The order by ID is needed for repeatable data: a person's position decides on consent
        // and access below, and also the sequence in which passwords are drawn.
        const QList<QVariantList> schueler =
            rows(QStringLiteral("SELECT ID, Vorname, Name FROM Schueler WHERE Status=2 AND Geloescht='-' AND "
                                "Schuljahresabschnitts_ID=? ORDER BY ID"),
                 {m_term});
        const QList<QVariantList> lehrer =
            rows(QStringLiteral("SELECT ID, Vorname, Nachname FROM K_Lehrer WHERE Sichtbar='+' AND "
                                "FuerExport='+' ORDER BY ID"));
        // Nothing below reads these tables back: their rows go in batches.
        m_cred = std::make_unique<Inserter>(m_c, QStringLiteral("CredentialsLernplattformen"),
                                            QStringList{"ID", "LernplattformID", "Benutzername", "Initialkennwort"});
        m_sKonto = std::make_unique<Inserter>(
            m_c, QStringLiteral("SchuelerLernplattform"),
            QStringList{"ID", "SchuelerID", "LernplattformID", "CredentialID", "EinwilligungAbgefragt",
                        "EinwilligungNutzung", "EinwilligungAudiokonferenz", "EinwilligungVideokonferenz"});
        m_lKonto = std::make_unique<Inserter>(
            m_c, QStringLiteral("LehrerLernplattform"),
            QStringList{"ID", "LehrerID", "LernplattformID", "CredentialID", "EinwilligungAbgefragt",
                        "EinwilligungNutzung", "EinwilligungAudiokonferenz", "EinwilligungVideokonferenz"});
        // The start ids are fetched once and then counted up in memory, since queued rows may not
        // have reached the tables yet.
        m_credId = nextId("CredentialsLernplattformen");
        m_sKontoId = nextId("SchuelerLernplattform");
        m_lKontoId = nextId("LehrerLernplattform");

        struct Plattform
        {
            const char *name;
            const char *suffixS, *suffixL;
            int ohneEinwilligung; // every n-th person did not consent
            int ohneZugang;       // every n-th consenting person has no user name yet
        };
        for (const Plattform &p :
             {Plattform{"IServ", "", "", 9, 4}, Plattform{"Pellago LMS", "", "", 7, 5},
              Plattform{"SDS (Microsoft Teams)", "@schule.example", "@schule.example", 8, 6}}) {
            // The platform row is written at once and not queued, because the account and
            // credential rows carry its id.
            const qint64 id = nextId("Lernplattformen");
            exec(QStringLiteral("INSERT INTO Lernplattformen (ID, Bezeichnung, BenutzernameSuffixSchueler, "
                                "BenutzernameSuffixLehrer) VALUES (?, ?, ?, ?)"),
                 {id, QString::fromUtf8(p.name), QString::fromLatin1(p.suffixS),
                  QString::fromLatin1(p.suffixL)});
            // The set is new for each platform but shared by its students and teachers, so a user
            // name is unique within a platform and may recur on another.
            QSet<QString> namen;
            int n = 0;
            for (const QVariantList &s : schueler) {
                ++n;
                // n is the position among all students, not among those consenting. With 9 and 4,
                // student 9 has no consent, student 4 consents but has no user name, and student
                // 36 falls under both and counts as not consenting.
                const bool einwilligung = n % p.ohneEinwilligung != 0;
                const bool zugang = einwilligung && n % p.ohneZugang != 0;
                konto(*m_sKonto, m_sKontoId, s, id, einwilligung, zugang, QString::fromLatin1(p.suffixS),
                      namen, 0);
            }
            n = 0;
            for (const QVariantList &l : lehrer) {
                ++n;
                // Teachers always consent; the 3rd, 10th, 17th and so on get no user name.
                konto(*m_lKonto, m_lKontoId, l, id, true, n % 7 != 3, QString::fromLatin1(p.suffixL), namen, 1);
            }
        }
        // Credentials are flushed first because the account rows refer to their ids.
        m_cred->flush();
        m_sKonto->flush();
        m_lKonto->flush();
    }

private:
    // `konferenz`: the consent to audio and video conferences (teachers 1, students 0).
    void konto(Inserter &insert, qint64 &kontoId, const QVariantList &person, qint64 plattform,
               bool einwilligung, bool zugang, const QString &suffix, QSet<QString> &namen, int konferenz)
    {
        // Stays a null value without access, so the account row is still written but has no
        // credential.
        QVariant credId;
        if (zugang) {
            const QString basis =
                ascii(person.value(1).toString()) + QLatin1Char('.') + ascii(person.value(2).toString());
            // A repeated name gets a number from 2 on: "jan.meyer", then "jan.meyer2". The
            // comparison leaves out the platform suffix, which is added only when the row is
            // queued.
            QString name = basis;
            for (int i = 2; namen.contains(name); ++i)
                name = basis + QString::number(i);
            namen.insert(name);
            // Characters that are easily confused, such as 0 and O or 1 and l, are left out. The
            // minus one below keeps the string's terminating zero out of the draw, as sizeof
            // counts it.
            static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
            QString kennwort;
            for (int i = 0; i < 10; ++i)
                kennwort += QLatin1Char(alphabet[m_rng.bounded(int(sizeof(alphabet)) - 1)]);
            (*m_cred)({m_credId, plattform, name + suffix, kennwort});
            credId = m_credId++;
        }
        // kontoId is a reference to the counter of students or teachers, so each call moves the
        // right one on. The question for consent is marked as asked (1) even where consent was
        // refused.
        insert({kontoId++, person.value(0), plattform, credId, 1, einwilligung ? 1 : 0, konferenz, konferenz});
    }

    int m_term;
    QRandomGenerator m_rng;
    std::unique_ptr<Inserter> m_cred, m_sKonto, m_lKonto;
    qint64 m_credId = 0, m_sKontoId = 0, m_lKontoId = 0;
};

} // namespace lernplattformdemo_detail

void writeLearningPlatformData(db::Connection &connection, int currentTermId, quint32 seed)
{
    lernplattformdemo_detail::LernplattformDemo(connection, currentTermId, seed).run();
}

} // namespace ovrak::demo
