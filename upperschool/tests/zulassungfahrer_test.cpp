// Admission through the Abitur driver on a real school database (SQLite file and the MariaDB test
// server): the marking checks of the Gymnasium on the stored marks, and at the Berufskolleg the
// course check, the greedy marking written to the marking columns and block I.

#include <gtest/gtest.h>

#include "upperschool/abitur.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/tests/gymnasiumdaten.h"
#include "upperschool/tests/schuldatenbank.h"

namespace upperschool::test {

namespace {

const QMap<QString, QString> kBKGruppen = {{"D", "D"},   {"BI", "NW"}, {"M", "M"},   {"GL", "GS"},
                                           {"E", "FS"},  {"CH", "NW"}, {"KU", "MS"}, {"PH", "NW"},
                                           {"SP", "SP"}, {"IF", "XX"}, {"ER", "RE"}};

// Expected patterns of sport, computer science and religion, block I courses and deficits.
struct BKFall
{
    bool achtDefizite;
    QString sp, inf, er;
    int kurse, defizite;
};

class ZulassungFahrerTest : public ::testing::TestWithParam<bool>
{
protected:
    // The MariaDB schema is made once and emptied per test.
    static std::unique_ptr<Schuldatenbank> s_maria;
    static QString s_mariaGrund;
    static void TearDownTestSuite() { s_maria.reset(); }

    void SetUp() override
    {
        if (!GetParam()) {
            m_eigen = std::make_unique<Schuldatenbank>();
            m_db = m_eigen.get();
            QString grund;
            if (!m_db->anlegen(false, &grund))
                FAIL() << qPrintable(grund);
            return;
        }
        if (!s_maria && s_mariaGrund.isEmpty()) {
            auto m = std::make_unique<Schuldatenbank>();
            if (m->anlegen(true, &s_mariaGrund))
                s_maria = std::move(m);
        }
        if (!s_maria) {
            if (s_mariaGrund.startsWith(QLatin1String("TESSIL_MARIADB")))
                GTEST_SKIP() << qPrintable(s_mariaGrund);
            FAIL() << qPrintable(s_mariaGrund);
        }
        m_db = s_maria.get();
        for (const char *t :
             {"Schuljahresabschnitte", "EigeneSchule", "K_Religion", "EigeneSchule_Faecher", "Schueler",
              "SchuelerLernabschnittsdaten", "SchuelerAbitur", "SchuelerAbiFaecher", "SchuelerSprachenfolge"})
            m_db->sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
    void TearDown() override
    {
        AbiturFreigeben();
        destroyFarelMessenger();
    }
    Schuldatenbank &db() { return *m_db; }

    // Three LK deficits in German and five more among the forced courses (one in English when
    // achtDefizite); the free courses have 10, 9, 8, 7, 6 and 5 points.
    void schueler(bool achtDefizite)
    {
        db().schule(QStringLiteral("BK"));
        const std::vector<std::pair<const char *, const char *>> faecher = {
            {"D", "1"},  {"BI", "3"}, {"M", "3"}, {"GL", "2"}, {"E", "1"}, {"CH", "3"},
            {"KU", "1"}, {"PH", "3"}, {"SP", ""}, {"IF", "3"}, {"ER", "2"}};
        int id = 0;
        for (const auto &[krz, feld] : faecher) {
            const QString k = QString::fromLatin1(krz);
            db().fach(++id, k, k, k == QLatin1String("E"));
            db().sql(QStringLiteral("update EigeneSchule_Faecher set Aufgabenfeld=? where ID=?"),
                     {QString::fromLatin1(feld), id});
        }
        db().schueler(50, QStringLiteral("Berger"), QStringLiteral("APO-BK-11/D-BAB"));
        db().sql(
            QStringLiteral("insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ASDJahrgangVon, "
                           "ReihenfolgeNr) values (500, 50, 'E', '05', 1), (501, 50, 'F', '06', 2)"));
        const QString s = QStringLiteral("- - S S S S");
        zeilen.clear();
        zeilen["D"] = db().abiFach(50, 1, "LK", "- - 04 04 04 10", s, "1");
        zeilen["BI"] = db().abiFach(50, 2, "LK", "- - 10 10 10 10", s, "2");
        zeilen["M"] = db().abiFach(50, 3, "GK", "- - 04 04 10 10", s, "3");
        zeilen["GL"] = db().abiFach(50, 4, "GK", "- - 04 04 10 10", s, "4");
        zeilen["E"] = db().abiFach(50, 5, "GK", achtDefizite ? "- - 04 10 10 10" : "- - 10 10 10 10", s);
        zeilen["CH"] = db().abiFach(50, 6, "GK", "- - 10 10 10 10", s);
        zeilen["KU"] = db().abiFach(50, 7, "GK", "- - 09 09 09 09", s);
        zeilen["PH"] = db().abiFach(50, 8, "GK", "- - 08 08 08 08", s);
        zeilen["SP"] = db().abiFach(50, 9, "GK", "- - 07 07 07 07", s);
        zeilen["IF"] = db().abiFach(50, 10, "GK", "- - 06 06 06 06", s);
        zeilen["ER"] = db().abiFach(50, 11, "GK", "- - 05 05 05 05", s);
    }

    QString marken(const char *fach)
    {
        QString m;
        for (const char *spalte : {"R12_1", "R12_2", "R13_1", "R13_2"})
            m += db().wert(QStringLiteral("select %1 from SchuelerAbiFaecher where ID=?")
                               .arg(QLatin1String(spalte)),
                           {zeilen.value(QString::fromLatin1(fach))})
                     .toString();
        return m;
    }
    QVariant abitur(const char *spalte)
    {
        return db().wert(
            QStringLiteral("select %1 from SchuelerAbitur where Schueler_ID=50").arg(QLatin1String(spalte)));
    }

    void markierenUndZulassen(const BKFall &f);

    std::unique_ptr<Schuldatenbank> m_eigen;
    Schuldatenbank *m_db = nullptr;
    QMap<QString, int> zeilen;
};

std::unique_ptr<Schuldatenbank> ZulassungFahrerTest::s_maria;
QString ZulassungFahrerTest::s_mariaGrund;

} // namespace

void ZulassungFahrerTest::markierenUndZulassen(const BKFall &f)
{
    schueler(f.achtDefizite);
    createFarelMessenger();
    TAbitur *a = AbiturErzeugen(&db().con, QStringLiteral("BK"), 45, kBKGruppen);
    a->setZeigeMeldungen(false);
    a->setSchueler_ID(50);
    ASSERT_TRUE(a->KurseMarkieren()) << a->Meldungen().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(a->Meldungen().join(QLatin1Char('\n')).contains(QLatin1String("Zu wenig")));
    for (const char *k : {"D", "BI", "M", "GL", "E", "CH", "KU", "PH"})
        EXPECT_EQ(marken(k), QStringLiteral("++++")) << k;
    EXPECT_EQ(marken("SP"), f.sp);
    EXPECT_EQ(marken("IF"), f.inf);
    EXPECT_EQ(marken("ER"), f.er);

    a->ZulassungPruefen(true);
    EXPECT_EQ(abitur("Zugelassen").toString(), QStringLiteral("+"));
    EXPECT_EQ(abitur("Kurse_I").toInt(), f.kurse);
    EXPECT_EQ(abitur("Defizite_I").toInt(), f.defizite);
    EXPECT_EQ(abitur("LK_Defizite_I").toInt(), 3);
}

// 20 forced courses and 12 free ones reach 32; with 8 deficits courses of 5 points or more follow
// until 38 allow them, and the 6-point course no longer lifts the average.
TEST_P(ZulassungFahrerTest, AchtDefiziteBis38Kurse)
{
    markierenUndZulassen({true, "++++", "++--", "----", 38, 8});
}

// With 7 deficits one more course gives 33, which allows 7.
TEST_P(ZulassungFahrerTest, SiebenDefiziteBei33Kursen)
{
    markierenUndZulassen({false, "+---", "----", "----", 33, 7});
}

TEST_P(ZulassungFahrerTest, BelegungsfehlerSperrtDieZulassung)
{
    schueler(true);
    // Only German and mathematics in the first task field: the exam subjects miss a field.
    db().sql(QStringLiteral("update EigeneSchule_Faecher set Aufgabenfeld='1'"));
    createFarelMessenger();
    TAbitur *a = AbiturErzeugen(&db().con, QStringLiteral("BK"), 45, kBKGruppen);
    a->setZeigeMeldungen(false);
    a->setSchueler_ID(50);
    EXPECT_TRUE(a->KurseMarkieren()); // at the vocational college the marks are still written
    EXPECT_TRUE(a->Meldungen().contains(
        QStringLiteral("Durch die Abiturfächer müssen alle drei Aufgabenfelder abgedeckt werden")));
    EXPECT_EQ(marken("SP"), QStringLiteral("++++"));
    a->ZulassungPruefen(true);
    EXPECT_EQ(abitur("Zugelassen").toString(), QStringLiteral("-"));
}

// The stored marks of a Gymnasium student are checked before block I; a broken rule is reported
// and blocks the admission.
TEST_P(ZulassungFahrerTest, MarkierungenDesGymnasiums)
{
    const QMap<QString, QString> gruppen = {{"D", "D"},   {"E", "FS"},  {"F6", "FS"}, {"M", "M"},
                                            {"GE", "GS"}, {"BI", "NW"}, {"CH", "NW"}, {"KU", "MS"},
                                            {"SW", "GS"}, {"KR", "RE"}, {"SP", "SP"}, {"PL", "GS"}};
    struct Fall
    {
        const char *name;
        bool ohneDeutschInQ22;
        const char *aenderung; // applied to the stored marks
        QStringList meldungen;
        QString zugelassen;
    };
    const std::vector<Fall> faelle = {
        {"40 Kurse ohne Defizit", false, "", {}, "+"},
        {"Deutsch in Q2.2 nicht markiert",
         false,
         "update SchuelerAbiFaecher set R13_2='-' where Fach_ID=1",
         {"Es müssen alle Abiturfächer durchgehend markiert werden.",
          "Deutsch muss durchgehend markiert werden."},
         "-"},
        {"Deutsch ohne Punkte in Q2.2",
         true,
         "",
         {"Abitur-Kurse mit Null Punkten gelten als nicht belegte Kurse."},
         "-"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        SetUp();
        db().schule(QStringLiteral("GY"));
        gymnasiumFaecher(db());
        gymnasiumSchueler(db(), 10, QStringLiteral("Adler"), f.ohneDeutschInQ22);
        // Marks only where there is a course.
        for (const char *hj : {"12_1", "12_2", "13_1", "13_2"})
            db().sql(QStringLiteral("update SchuelerAbiFaecher set R%1='-' where P%1 is null")
                         .arg(QLatin1String(hj)));
        if (*f.aenderung)
            db().sql(QString::fromLatin1(f.aenderung));
        createFarelMessenger();
        TAbitur *a = AbiturErzeugen(&db().con, QStringLiteral("GY"), 45, gruppen);
        a->setZeigeMeldungen(false);
        a->setSchueler_ID(10);
        a->ZulassungPruefen(false);
        for (const QString &m : f.meldungen)
            EXPECT_TRUE(a->Meldungen().contains(m)) << m.toStdString();
        EXPECT_EQ(a->Meldungen().contains(QStringLiteral("Zur Abiturprüfung zugelassen")),
                  f.meldungen.isEmpty());
        EXPECT_EQ(db().wert(QStringLiteral("select Zugelassen from SchuelerAbitur where Schueler_ID=10"))
                      .toString(),
                  f.zugelassen);
        TearDown();
    }
}

namespace {

// The real checker whose marking check fails, as where it is not available.
class PrueferOhneMarkierungspruefung : public TAbiturBelegPruefer
{
public:
    using TAbiturBelegPruefer::TAbiturBelegPruefer;
    bool MarkierungenPruefen() override
    {
        meldungen() << NichtVerfuegbarText(QStringLiteral("Die Prüfung der Kursmarkierungen"));
        return false;
    }
};

} // namespace

// The Abitur page's marking with the admission as one action stores byte for byte what the two
// store in turn, with the same messages; when the admission fails, cannot be written or does not
// run, what the marking alone stores.
TEST_P(ZulassungFahrerTest, MarkierungUndZulassungAlsEineAktion)
{
    enum Sperre { keine, zulassungSperren, markenSperren };
    struct Fall
    {
        const char *name;
        bool zulassungScheitert;
        Sperre sperre;
        bool weiter;
    };
    const Fall faelle[] = {{"Zulassung folgt", false, keine, true},
                           {"Zulassung scheitert", true, keine, true},
                           {"Zulassung nicht zu schreiben", false, zulassungSperren, true},
                           {"Markierung nicht zu schreiben", false, markenSperren, true},
                           {"keine Zulassung", false, keine, false}};
    const auto gespeichert = [this] {
        QStringList zeilen;
        for (const char *t : {"SchuelerAbitur", "SchuelerAbiFaecher"}) {
            db::ResultSet rs;
            EXPECT_TRUE(db().con.select(
                QStringLiteral("select * from %1 where Schueler_ID=50 order by ID").arg(QLatin1String(t)), rs));
            for (const QVariantList &r : rs.rows) {
                QStringList werte;
                // Without the keys, which MariaDB counts on across the runs.
                for (int i = 0; i < r.size(); ++i)
                    if (rs.columns[i].name != QLatin1String("ID") && rs.columns[i].name != QLatin1String("FSortierung"))
                        werte << (r[i].isNull() ? QStringLiteral("NULL") : r[i].toString());
                zeilen << werte.join(QLatin1Char('|'));
            }
        }
        return zeilen;
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const auto lauf = [&](bool aktion) {
            SetUp();
            schueler(true);
            // Refuses the admission's result (not the marking's reset), or the marking's marks.
            const QString tabelle = f.sperre == zulassungSperren ? QStringLiteral("SchuelerAbitur")
                                                                 : QStringLiteral("SchuelerAbiFaecher");
            const QString bedingung = f.sperre == zulassungSperren ? QStringLiteral("new.Zugelassen is not null")
                                                                   : QStringLiteral("new.R12_1 = '+'");
            if (f.sperre != keine)
                db().sql(GetParam() ? QStringLiteral("create trigger Sperre before update on %1 for each row begin "
                                                     "if %2 then signal sqlstate '45000' set "
                                                     "message_text='gesperrt'; end if; end")
                                          .arg(tabelle, bedingung)
                                    : QStringLiteral("create trigger Sperre before update on %1 when %2 begin "
                                                     "select raise(abort, 'gesperrt'); end")
                                          .arg(tabelle, bedingung));
            createFarelMessenger();
            TAbitur *a = AbiturErzeugen(&db().con, QStringLiteral("BK"), 45, kBKGruppen);
            if (f.zulassungScheitert)
                a->setPruefer(std::make_unique<PrueferOhneMarkierungspruefung>(QStringLiteral("BK")));
            a->setZeigeMeldungen(false);
            a->setSchueler_ID(50);
            const QStringList vorher = gespeichert();
            const bool markiert = aktion ? a->KurseMarkierenUndZulassungPruefen(true, [&] { return f.weiter; })
                                         : a->KurseMarkieren();
            if (!aktion && markiert && f.weiter)
                a->ZulassungPruefen(true);
            EXPECT_EQ(markiert, f.sperre != markenSperren);
            // Refused marks leave the rows as they were; otherwise the marking changes them.
            EXPECT_EQ(gespeichert() == vorher, f.sperre == markenSperren);
            QStringList ergebnis = gespeichert() << QStringLiteral("--") << a->Meldungen();
            if (f.sperre != keine)
                db().sql(QStringLiteral("drop trigger Sperre"));
            TearDown();
            return ergebnis;
        };
        const QString einzeln = lauf(false).join(QLatin1Char('\n'));
        EXPECT_EQ(lauf(true).join(QLatin1Char('\n')).toStdString(), einzeln.toStdString());
        EXPECT_EQ(einzeln.contains(QLatin1String("gesperrt")), f.sperre != keine);
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, ZulassungFahrerTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });

} // namespace upperschool::test
