/*
 * Checks the filters and hints for dependent pick lists, the presets given to the remark editor,
 * and the whole flow from choosing a remark kind to the stored text. The flow test supplies its
 * engine with callbacks for list, rights, school data and questions, and replaces both dialogs: a
 * modal answerer plays the kind dialog and a registered function plays the editor. These
 * replacements and the standard progress are global, so they are set anew for each case and put
 * back afterwards. The cases work on one student and build on each other's stored text, so their
 * order counts.
 */
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"

#include "groups/dialoge/gruppenaendernlisten.h"
#include "groups/dialoge/optionsdialoge.h"
#include "groups/dialoge/zeugnisbemablauf.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/ops/zeugnisbemerkungen.h"
#include "groups/tests/gruppenfixschule.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/waitwindow.h"

namespace {

// The lists of "Schulbesuch" narrowed by the page's other inputs, or refused.
TEST(GruppenAendernListen, SchulbesuchFilter)
{
    struct Fall
    {
        // `key` names the list to be opened; the other three are the page's inputs that may narrow
        // it.
        const char *key, *sf, *jg, *entlass;
        // Independent of `meldung`: a list may open unfiltered and still give a hint, or be
        // refused with a message.
        bool oeffnen;
        const char *filter, *meldung;
    };
    // Inputs are trimmed, so " " counts as empty and " R " gives 'R'. A quote inside the value is
    // doubled for the SQL text, as in O'R. The hyphens in '%-10-%' let 10 match only as a whole
    // entry between hyphens, not as part of a longer number.
    const Fall faelle[] = {
        {"LSJahrgang", "GY", "", "", true, "schulform='GY'", ""},
        {"LSJahrgang", " ", "", "", true, "", "Es empfiehlt sich, vorher eine Schulform auszuwählen"},
        {"LSVersetzung", " R ", "", "", true, "schulform='R'", ""},
        {"LSVersetzung", "", "", "", true, "", "Es empfiehlt sich, vorher eine Schulform auszuwählen"},
        {"LSEntlassArt", "", "10", "", false, "", "Keine Schulform definiert"},
        {"LSEntlassArt", "R", "", "", false, "", "Kein Entlassjahrgang definiert"},
        {"LSEntlassArt", "R", "10", "", true, "schulform='R' and jahrgaenge like '%-10-%'", ""},
        {"LSEntlassArt", "O'R", "10", "", true, "schulform='O''R' and jahrgaenge like '%-10-%'", ""},
        {"Entlassart", "", "", "", false, "", "Kein Entlassjahrgang definiert"},
        {"Entlassart", "", "", "09", true, "jahrgaenge like '%-09-%'", ""},
        {"LSSchulform", "", "", "", true, "", ""},
    };
    for (const Fall &f : faelle) {
        const groups::TGaListenFilter r =
            groups::GaSchulbesuchFilter(QString::fromLatin1(f.key), QString::fromUtf8(f.sf),
                                        QString::fromLatin1(f.jg), QString::fromLatin1(f.entlass));
        EXPECT_EQ(r.oeffnen, f.oeffnen) << f.key << f.sf;
        EXPECT_EQ(r.filter, QString::fromUtf8(f.filter)) << f.key << f.sf;
        // The messages contain umlauts, so they are read as UTF-8; Latin-1 would turn each umlaut
        // into two characters.
        EXPECT_EQ(r.meldung, QString::fromUtf8(f.meldung)) << f.key << f.sf;
    }
}

TEST(ZeugnisBemEditor, WhatTheEditorGets)
{
    const QVariantMap zb = groups::ZeugnisBemEditorVorgaben(0, true);
    EXPECT_EQ(zb.value(QStringLiteral("FloskelObergruppe")).toString(), QStringLiteral("ZB"));
    EXPECT_EQ(zb.value(QStringLiteral("Titel")).toString(),
              QStringLiteral("Gruppenweise Eingabe von Zeugnisbemerkungen"));
    EXPECT_TRUE(zb.value(QStringLiteral("IstGrundschule")).toBool());
    EXPECT_EQ(groups::ZeugnisBemEditorVorgaben(5, false).value(QStringLiteral("FloskelObergruppe")).toString(),
              QStringLiteral("LELS"));
    // The kinds run from 0 to 5, so 6 is out of range and yields an empty map.
    EXPECT_TRUE(groups::ZeugnisBemEditorVorgaben(6, false).isEmpty());
}

class ZeugnisBemAblauf : public gruppenfix::GruppenSchule
{
};

// "Zeugnisbemerkungen eintragen" from the group window: kind dialog, editor, question, run.
TEST_P(ZeugnisBemAblauf, KindEditorAndRun)
{
    const int a = schueler(QStringLiteral("Muster"));
    // Gender 4 picks the second form of a group such as "&er%sie&", here "sie".
    sql(QStringLiteral("update Schueler set Vorname='Eva', Geschlecht=4 where ID=?"), {a});
    groups::TGruppenAktion engine;
    engine.listenQuelle = [this, a] {
        groups::TListenAbfrage q;
        q.connection = &con();
        // The condition is appended with AND, so the base SQL has to end where a further condition
        // can follow.
        q.sql = SchuelerListeBasisSQL() + QStringLiteral(" AND Schueler.ID=%1").arg(a);
        return q;
    };
    TBenutzerRechte rechte;
    rechte.Angemeldet = rechte.IstAdmin = true;
    engine.benutzerRechte = [rechte] { return rechte; };
    const int akt = sja.at(2);
    engine.schulRahmen = [akt] {
        groups::TSchulRahmen r;
        r.sf = sfGY;
        r.aktAbschnittID = akt;
        return r;
    };
    engine.meldungenZeigen = [](const QString &, const QStringList &) {};
    engine.information = [](const QString &) {};
    // `antwort` and `fragen` are captured by reference, so each case can set its own answer and
    // clear the record without building a new engine.
    bool antwort = false;
    QStringList fragen;
    engine.frage = [&](const QString &t) {
        fragen << t;
        return antwort;
    };

    struct Fall
    {
        int art;             // radio button chosen; -1 cancels the kind dialog
        bool erhalten;       // "Vorhandene Bemerkungen sollen erhalten bleiben"
        const char *zeilen;  // the editor's lines joined by "|"; nullptr cancels the editor
        bool ja;             // the answer to the removal question
        const char *zb;      // ZeugnisBem afterwards (nullptr: NULL)
        const char *asv;     // ASV afterwards (nullptr: NULL or no row)
        bool gefragt;
        const char *warten; // the wait window's text while the run works (nullptr: none)
    };
    // Each row starts from what the row before left. The third row keeps "Alt", adds a full stop
    // and puts the two editor lines into one: "Alt. Eva war sie fleißig." The fourth replaces this
    // with "Neu", which stays until the seventh row removes it. Empty text leads to the question;
    // a no changes nothing, and a yes sets the column to NULL even when `erhalten` is true.
    const Fall faelle[] = {
        {-1, true, "Nie", false, "Alt", nullptr, false, nullptr},
        {0, true, nullptr, false, "Alt", nullptr, false, nullptr},
        {0, true, "$Vorname$ war |&er%sie& fleißig.", false, "Alt. Eva war sie fleißig.", nullptr, false,
         "Zeugnisbemerkungen übernehmen"},
        {0, false, "Neu", false, "Neu", nullptr, false, "Zeugnisbemerkungen übernehmen"},
        {1, true, "$Vorname$ hilft.", false, "Neu", "Eva hilft.", false, "Zeugnisbemerkungen übernehmen"},
        {0, true, "", false, "Neu", "Eva hilft.", true, nullptr},
        {0, true, "", true, nullptr, "Eva hilft.", true, "Zeugnisbemerkungen entfernen"},
        {1, false, "", true, nullptr, nullptr, true, "Zeugnisbemerkungen entfernen"},
    };
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisBem='Alt' where Schueler_ID=?"), {a});
    // Keeps the editor function registered so far, or an empty one if there is none, so that it
    // can be put back at the end.
    const groups::TGruppenOptionen vorher =
        groups::GruppenOptionen(QString::fromLatin1(groups::ZeugnisBemEditor))
            ? *groups::GruppenOptionen(QString::fromLatin1(groups::ZeugnisBemEditor))
            : groups::TGruppenOptionen();
    for (const Fall &f : faelle) {
        QVariantMap editorVorgaben;
        groups::GruppenOptionenRegistrieren(
            QString::fromLatin1(groups::ZeugnisBemEditor),
            [&](const QVariantMap &v) -> std::optional<QVariantMap> {
                editorVorgaben = v;
                // nullptr cancels the editor, while "" splits into one empty line and so stands
                // for an editor confirmed without text.
                if (!f.zeilen)
                    return std::nullopt;
                return QVariantMap{
                    {QStringLiteral("Zeilen"), QString::fromUtf8(f.zeilen).split(QLatin1Char('|'))}};
            });
        const ui::ModalAnswerer alt = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            // The cast gives null for any other dialog, which is then rejected, as is the kind
            // dialog when `art` is -1.
            auto *d = qobject_cast<groups::TFrm_Bemerkungsart *>(r.dialog);
            if (!d || f.art < 0)
                return int(QDialog::Rejected);
            // A click, unlike setChecked, also emits the button's clicked signal, as a user's
            // choice would.
            d->rgArt->button(f.art)->click();
            d->chbxErhalten->setChecked(f.erhalten);
            return int(QDialog::Accepted);
        });
        antwort = f.ja;
        fragen.clear();
        // the run lets events through after each student: the wait window is seen there, and
        // the main window's bar (the standard progress) stays still while it is up
        QString warten;
        int hauptbalken = 0;
        groups::TGruppenLauf::setStandardFortschritt([&](int, int) {
            ++hauptbalken;
            return true;
        });
        // A zero timer fires when events are next handled. If the flow ends early, the
        // processEvents call after it still runs the timer, while the locals it refers to exist;
        // no wait window is up then and `warten` stays empty.
        QTimer::singleShot(0, [&] {
            if (TfmWait *w = ui::waitWindow(); w && w->isVisible())
                warten = w->Label1->text();
        });
        groups::ZeugnisBemerkungenAblauf(engine);
        QCoreApplication::processEvents();
        groups::TGruppenLauf::setStandardFortschritt({});
        ui::setModalAnswerer(alt);
        EXPECT_EQ(warten, QString::fromUtf8(f.warten ? f.warten : ""));
        EXPECT_EQ(ui::waitWindow(), nullptr) << "closed after the run";
        if (f.warten)
            EXPECT_EQ(hauptbalken, 0);

        const QVariant zb =
            wert(QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where Schueler_ID=?"), {a});
        // A missing remark row and a NULL in the column both arrive as a null value and are not
        // told apart.
        const QVariant asv = wert(QStringLiteral("select B.ASV from SchuelerLD_PSFachBem B, "
                                                 "SchuelerLernabschnittsdaten A where B.Abschnitt_ID=A.ID and "
                                                 "A.Schueler_ID=?"),
                                  {a});
        // A std::string must not be built from nullptr, so cancelled cases get a text of their
        // own.
        const std::string fall = f.zeilen ? f.zeilen : "(abgebrochen)";
        EXPECT_EQ(zb.isNull() ? QString() : zb.toString(), QString::fromUtf8(f.zb ? f.zb : "")) << fall;
        // QString compares null and empty as equal, so this separate check tells NULL from an
        // empty text.
        EXPECT_EQ(f.zb == nullptr, zb.isNull()) << fall;
        EXPECT_EQ(asv.isNull() ? QString() : asv.toString(), QString::fromUtf8(f.asv ? f.asv : "")) << fall;
        EXPECT_EQ(fragen.size(), f.gefragt ? 1 : 0) << fall;
        // With the kind dialog cancelled, the editor gets no presets and -1 would be no valid
        // index.
        if (f.art >= 0)
            EXPECT_EQ(editorVorgaben.value(QStringLiteral("FloskelObergruppe")).toString(),
                      QString::fromLatin1(groups::BemerkungsArten().at(f.art).floskelGruppe))
                << fall;
    }
    // The function registered last refers to variables of the finished loop, so it must not stay
    // in place.
    groups::GruppenOptionenRegistrieren(QString::fromLatin1(groups::ZeugnisBemEditor), vorher);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, ZeugnisBemAblauf,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
