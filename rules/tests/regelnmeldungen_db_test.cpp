// The message list of a promotion check on the demo Gymnasium, rendered for a reviewer. Runs only
// when TESSIL_UI_SCREENSHOTS names the output folder (scripts/screenshots-rules.sh).

#include <QDialog>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "rules/pruefungsalgorithmus.h"
#include "server/cataloguedata.h"
#include "server/demo/regeldemo.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/gridhelpers.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"
#include "server/testsupport/demotemplate.h"

// Builds a demo school in a temporary SQLite file, loads the subject, subject group and
// examination option catalogues into memory tables, and runs the promotion check for a few grade 8
// students. The check opens its message list as a modal dialog, so the picture is taken inside the
// answerer that is called while Ausfuehren is still running. The handlers and the answerer must
// therefore be in place before that call. The check runs in a transaction that is rolled back
// afterwards.
TEST(Screenshots, MessageListOfAPromotionCheckOnTheDemoGymnasium)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    QTemporaryDir dir;
    db::Connection con;
    QString error;
    ASSERT_TRUE(::test::createSqliteSchool(con, dir.filePath(QStringLiteral("demo.sqlite")), &error))
        << error.toStdString();
    ovrak::DemoOptions o;
    o.students = 300;
    o.section = 2;
    QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
    for (ovrak::DemoAccount &a : accounts)
        a.password = QStringLiteral("bild");
    ASSERT_TRUE(::test::writeDemoSchool(con, o, accounts, &error)) << error.toStdString();

    rest::TDM_REST dm;
    const ovrak::CatalogueData data{QString()};
    rest::TTessilRESTHandler leser;
    QByteArray doc;
    ASSERT_TRUE(data.typeDocument(QStringLiteral("Fach"), doc));
    ASSERT_TRUE(leser.KatalogdatenEinlesen(QStringLiteral("Fach"), *dm.mtblASDZulFaecher, {}, doc));
    ASSERT_TRUE(data.typeDocument(QStringLiteral("Fachgruppe"), doc));
    ASSERT_TRUE(leser.KatalogdatenEinlesen(QStringLiteral("Fachgruppe"), *dm.mtblFachgruppen, {}, doc));
    ASSERT_TRUE(data.list(QStringLiteral("tessil3/pruefungsordnungen/optionen"), doc));
    // This table is filled straight from the JSON array, without KatalogdatenEinlesen, so it is
    // opened here first.
    dm.mtblPruefOrd_Optionen->open();
    ASSERT_TRUE(rest::TTessilRESTHandler::FillFromJsonArray(*dm.mtblPruefOrd_Optionen, doc, &error));

    // Grade 8: one student of each outcome the demo gives.
    const int term = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    db::ResultSet rs;
    ASSERT_TRUE(
        con.select(QStringLiteral("SELECT Schueler_ID FROM SchuelerLernabschnittsdaten WHERE "
                                  "Schuljahresabschnitts_ID=? AND ASDJahrgang='08' ORDER BY Schueler_ID"),
                   rs, {term}));
    QStringList ids;
    QSet<int> gezeigt;
    for (const QVariantList &r : rs.rows) {
        const int id = r[0].toInt();
        const int fall = int(ovrak::demo::ruleCaseOf(id));
        // The rows come in order of Schueler_ID, so the student with the lowest id stands for each
        // case and the selection stays the same between runs.
        if (!gezeigt.contains(fall)) {
            gezeigt.insert(fall);
            ids << QString::number(id);
        }
    }
    // With fewer than five different cases the list would show too little, so the test stops
    // before the check runs.
    ASSERT_GE(ids.size(), 5);

    auto algo = rules::PruefungsAlgorithmusNeu(QStringLiteral("GY"), QStringLiteral("20"), &con, &dm);
    algo->setSJA_ID(term);
    algo->setAnzahlAbschnitte(2);
    ui::installDialogHandlers();
    bool gesehen = false;
    // Every modal request is answered with Accepted, so no other dialog can hold up the run; only
    // the message list is resized and rendered. The lambda refers to the local gesehen and has to
    // be unset before this test returns.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *w = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            gesehen = true;
            w->resize(760, 640);
            uitest::shootWindow(w, QStringLiteral("01-versetzung-meldungsliste"));
        }
        return QDialog::Accepted;
    });
    ASSERT_TRUE(con.begin());
    QString ergebnis;
    algo->Ausfuehren(true, ids.join(QLatin1Char(',')), ergebnis);
    con.rollback();
    ui::setModalAnswerer({});
    ui::removeDialogHandlers();
    // The outcome text is not compared. What counts is that the message list really appeared, as
    // otherwise no picture was rendered.
    EXPECT_TRUE(gesehen);
}
