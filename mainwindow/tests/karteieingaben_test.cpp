// What an office types into the card, through the real widgets of the signed-in main window on the
// MariaDB demo school (the SQLite card runs the same cases in kartenseiten_test): every date and
// length-limited text field of the student's own record and the date column of the remarks, each
// case read back from the database.

#include <QAction>
#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/karteieingabefaelle.h"
#include "mainwindow/tests/sessiontestsupport.h"

using namespace sessiontest;

namespace {

class KarteiEingaben : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ovrak::DemoOptions options;
        options.students = 20;
        DEMO_AUFBAUEN(demo, options);
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        // a remark of a kind of the demo for every student, for the remarks grid
        const QVariant art = c.scalar(QStringLiteral("select min(VermerkArt_ID) from SchuelerVermerke"));
        ASSERT_GT(art.toInt(), 0);
        ASSERT_TRUE(
            c.execute(QStringLiteral("insert into SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Datum, "
                                     "Bemerkung) select 900000 + ID, ID, ?, '2020-05-05 00:00:00', "
                                     "'Elterngespräch' from Schueler"),
                      {art}))
            << c.lastErrorText().toStdString();
        // the demo school has no specialisations and no vocational classes: one each for the term's lists
        for (const char *sql :
             {"insert into K_Schwerpunkt (ID, Bezeichnung) values (1, 'Technik')",
              "insert into EigeneSchule_Fachklassen (ID, FKS_AP_SIM, Bezeichnung, Sichtbar, "
              "Sortierung) values (1, '10401', 'Elektroniker/-in', '+', 1)"})
            ASSERT_TRUE(c.execute(QString::fromLatin1(sql))) << c.lastErrorText().toStdString();
        sitzung = std::make_unique<DemoAnmeldung>(demo, QSize(1366, 768));
        sitzung->meldungAntwort = [this](const QString &text) {
            // the card's questions (guardians' address, telephone list) are not what is tested
            if (text.endsWith(u'?'))
                return int(ui::mrNo);
            meldungen << text;
            return int(ui::mrOk);
        };
        ASSERT_TRUE(sitzung->starten()) << sitzung->meldungen.join(u'|').toStdString();
        lauf.wurzel = &sitzung->fenster();
        lauf.kartei = sitzung->fenster().findChild<QTabWidget *>(QStringLiteral("Kartei"));
        ASSERT_TRUE(lauf.kartei);
        lauf.meldungen = &meldungen;
        lauf.speichern = [this] {
            // "Übernehmen" of the ribbon
            for (QAction *a : sitzung->fenster().findChildren<QAction *>())
                if (a->objectName() == QLatin1String("Act_SchuelerEd_APply"))
                    a->trigger();
            QApplication::processEvents();
        };
        lauf.gespeichert = [this](const QString &tabelle, const QString &feld, qint64 id) {
            // the names come from the card's own fields
            return c
                .scalar(QStringLiteral("select cast(%1 as char) from %2 where ID=?").arg(feld, tabelle), {id})
                .toString();
        };
        meldungen.clear();
    }
    void TearDown() override { sitzung.reset(); }

    DemoSitzung demo;
    db::Connection c;
    std::unique_ptr<DemoAnmeldung> sitzung;
    QStringList meldungen;
    karteitest::KarteiEingabeLauf lauf;
};

TEST_F(KarteiEingaben, DatesAndLengthsOfTheStudentsFields)
{
    EXPECT_GE(lauf.schuelerfelder(), 5);
}

TEST_F(KarteiEingaben, DatesOfTheRemarksGrid)
{
    lauf.vermerkdatum(900000 + DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt());
}

} // namespace

namespace {

// A save refused for a value too long for its column names the field as the card does and keeps
// everything typed in the same edit; nothing reaches the database meanwhile.
TEST_F(KarteiEingaben, RefusedSaveNamesTheFieldAndKeepsWhatWasTyped)
{
    const qint64 id = DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt();
    auto *email = sitzung->fenster().findChild<QLineEdit *>(QStringLiteral("edEMail"));
    ASSERT_TRUE(email);
    lauf.seiteZeigen(email);
    const QString vorher = lauf.gespeichert(QStringLiteral("Schueler"), QStringLiteral("EMail"), id);
    karteitest::KarteiEingabeLauf::tippen(email, QStringLiteral("anna@schule.example"));
    // a value longer than the column, as an older import or a script could leave it
    ASSERT_TRUE(
        DM1->qrySchueler->fieldByName(QStringLiteral("HausNr"))->setValue(QStringLiteral("12345678901")));
    lauf.speichern();
    ASSERT_EQ(meldungen.size(), 1) << meldungen.join(u'|').toStdString();
    EXPECT_TRUE(meldungen[0].contains(QStringLiteral("Haus-Nr.: höchstens 10 Zeichen")))
        << meldungen[0].toStdString();
    EXPECT_EQ(DM1->qrySchueler->state(), db::DatasetState::Edit);
    EXPECT_EQ(DM1->qrySchueler->fieldByName(QStringLiteral("EMail"))->asString(),
              QStringLiteral("anna@schule.example"));
    EXPECT_EQ(email->text(), QStringLiteral("anna@schule.example"));
    EXPECT_EQ(lauf.gespeichert(QStringLiteral("Schueler"), QStringLiteral("EMail"), id), vorher);
    // corrected, the same save takes both
    auto *hausNr = sitzung->fenster().findChild<QLineEdit *>(QStringLiteral("edHausNr"));
    ASSERT_TRUE(hausNr);
    karteitest::KarteiEingabeLauf::tippen(hausNr, QStringLiteral("12a"));
    meldungen.clear();
    lauf.speichern();
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
    EXPECT_EQ(lauf.gespeichert(QStringLiteral("Schueler"), QStringLiteral("EMail"), id),
              QStringLiteral("anna@schule.example"));
    EXPECT_EQ(lauf.gespeichert(QStringLiteral("Schueler"), QStringLiteral("HausNr"), id),
              QStringLiteral("12a"));
}

} // namespace

namespace {

// The further inputs of the card (vocational, immigration, special needs, the term's
// specialisation and class kind) through the signed-in window: each lands in its column and shows
// again after another student.
TEST_F(KarteiEingaben, FurtherInputsReachTheirColumnsAndComeBack)
{
    db::Query *s = DM1->qrySchueler;
    const qint64 id = s->fieldByName(QStringLiteral("ID"))->asLargeInt();
    const QVariant abschnitt = s->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->value();
    const qint64 abschnittsID =
        c.scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                "Schuljahresabschnitts_ID=? and WechselNr=0"),
                 {id, abschnitt})
            .toLongLong();
    ASSERT_GT(abschnittsID, 0);
    ASSERT_TRUE(s->locate(QStringLiteral("ID"), id + 1) || s->locate(QStringLiteral("ID"), id - 1));
    const qint64 anderer = s->fieldByName(QStringLiteral("ID"))->asLargeInt();
    lauf.abschnittsID = [abschnittsID] { return abschnittsID; };
    lauf.schuelerZeigen = [s](qint64 schueler) {
        ASSERT_TRUE(s->locate(QStringLiteral("ID"), schueler));
        QApplication::processEvents();
    };
    lauf.schuelerZeigen(id);
    lauf.zusatzfelderEingeben(id, anderer);
}

} // namespace
