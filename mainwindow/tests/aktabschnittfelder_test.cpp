// The term fields and the overview commands of the student card on the demo school, signed in
// as administrator over HTTPS: a term field edited, saved and shown again, the refused lists, the
// delete guard, the reminder date, the sort command cancelled, and a projection stored and deleted.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/card/notengitter.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/uebersichtbefehle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/abschnittseingaben.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/kurs.h"
#include "server/demo/schoolforms.h"
#include "signin/loginwindow.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/abschnittsfelder.h"
#include "students/abschnittwaehlendialog.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelergesamtuebersicht.h"
#include "students/schuelergesamtuebersichtgrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

// Finds a page's content by its type, not by a name. The first content that casts to T is
// returned. An unknown type gives nullptr, so callers assert the result before they use it.
template <class T> T *inhalt(mainwindow::TSchuelerKartei *k, const char *seite)
{
    for (mainwindow::TKarteiSeitenInhalt *i : k->Inhalte(QString::fromLatin1(seite)))
        if (auto *t = qobject_cast<T *>(i))
            return t;
    return nullptr;
}

TEST(AktAbschnittFelder, TermFieldSavedAndShownAgainWithTheGuardsOfThePage)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();

    // Both variables are captured by reference in the message handler below. They are declared
    // outside the session's block so that they outlive the session.
    QStringList texte; // answers of the input line, in turn
    int sortierDialoge = 0;
    {
        DemoAnmeldung anmeldung(demo, QSize(1280, 860));
        QStringList &meldungen = anmeldung.meldungen;
        // Answers the modal requests this test cares about. The section choice is counted and
        // cancelled, and a text input gets the next entry of texte, or an invalid QVariant once
        // the list is empty. For everything else std::nullopt says that no answer is given here.
        anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
            if (qobject_cast<TFrm_AbschnittWaehlen *>(r.dialog)) {
                ++sortierDialoge;
                return int(QDialog::Rejected);
            }
            if (r.kind == ui::ModalRequest::Text)
                return texte.isEmpty() ? QVariant() : QVariant(texte.takeFirst());
            return std::nullopt;
        };
        ASSERT_TRUE(anmeldung.starten()) << meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        mainwindow::TSchuelerKartei *kartei = fenster.Kartei();
        ASSERT_TRUE(kartei);
        auto *felder = inhalt<mainwindow::TAktAbschnittFelder>(kartei, "tsAktHJ");
        auto *uebersicht = inhalt<mainwindow::TUebersichtBefehle>(kartei, "tsGesamtUebersicht");
        ASSERT_TRUE(felder && uebersicht);

        // a student whose current term row is there
        const int aktSJA = EigeneSchuleObj->AktAbschnittID();
        db::Query *liste = DM1->qrySchueler;
        bool gefunden = false;
        for (liste->first(); !liste->eof() && !gefunden; liste->next()) {
            const qint64 id = liste->fieldByName(QStringLiteral("ID"))->asLargeInt();
            // The count must be exactly 1: the student has one row with WechselNr 0 in the current
            // section. The later steps edit and reread that single row.
            gefunden =
                c.scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where "
                                        "Schueler_ID=? and Schuljahresabschnitts_ID=? and WechselNr=0"),
                         {id, aktSJA})
                    .toInt() == 1;
            // Leaving here skips the loop's next(), so the dataset stays on the student just
            // found. Without the break the cursor would move one student further before the loop
            // condition is tested, and schuelerID would belong to the wrong student.
            if (gefunden)
                break;
        }
        ASSERT_TRUE(gefunden);
        const qint64 schuelerID = liste->fieldByName(QStringLiteral("ID"))->asLargeInt();
        // Showing the page is what loads the student's terms. Pending events are processed first,
        // because the dataset is examined directly afterwards.
        kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsAktHJ")));
        QApplication::processEvents();
        db::Query *la = DM2->qrySchuelerLernabschnitte;
        ASSERT_TRUE(la->isActive() && !la->isEmpty()) << "the page loads the terms";
        // The test moves the term dataset itself, so the page has to be told to follow with
        // SchuelerAbschnittAnpassen. The same pair of calls is repeated below after each change of
        // student.
        ASSERT_TRUE(la->locate(QStringLiteral("Schuljahresabschnitts_ID"), aktSJA));
        felder->SchuelerAbschnittAnpassen();
        // The key of the term row is kept so that later checks can read the row over the test's
        // own connection. They then see what was really stored, not what the page's dataset holds
        // in its buffer.
        const qint64 zeile = la->fieldByName(QStringLiteral("ID"))->asLargeInt();
        EXPECT_TRUE(felder->cbxAbschlArtAktHJSISII->isEnabled());

        // The administrator edits the leaving kind of the term and saves.
        felder->cbxAbschlArtAktHJSISII->setCurrentIndex(3);
        // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand. Entry 3 of the list ends up as 2 in AbschlussArt, so list position and
        // stored value must not be mixed up.
        emit felder->cbxAbschlArtAktHJSISII->activated(3);
        EXPECT_TRUE(felder->actSpeichern->isEnabled());
        felder->actSpeichern->trigger();
        EXPECT_EQ(c.scalar(QStringLiteral("select AbschlussArt from SchuelerLernabschnittsdaten where ID=?"),
                           {zeile})
                      .toInt(),
                  2);
        // Another student and back: the page shows the stored value.
        liste->next();
        QApplication::processEvents();
        // Going to the next student and returning makes the page fill its fields anew. The text
        // checked below therefore comes from the stored 2 and is not left over from the choice
        // made above.
        liste->locate(QStringLiteral("ID"), schuelerID);
        QApplication::processEvents();
        ASSERT_TRUE(la->locate(QStringLiteral("Schuljahresabschnitts_ID"), aktSJA));
        felder->SchuelerAbschnittAnpassen();
        EXPECT_EQ(felder->cbxAbschlArtAktHJSISII->currentText(), QStringLiteral("ohne Abschluss"));
        // The Delete key empties the field.
        QKeyEvent entf(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // The key empties the column in the edit buffer without posting it. The cancel after the
        // check throws the change away, so the row in the database keeps its value.
        QApplication::sendEvent(felder->cbxAbschlArtAktHJSISII, &entf);
        EXPECT_TRUE(la->fieldByName(QStringLiteral("AbschlussArt"))->isNull());
        la->cancel();

        // A class chosen for the term: the row takes it with the class's grade level.
        const QVariant andere =
            c.scalar(QStringLiteral("select ID from Klassen where Schuljahresabschnitts_ID=? and "
                                    "ID<>? and Jahrgang_ID is not null order by ID"),
                     {aktSJA, la->fieldByName(QStringLiteral("Klassen_ID"))->value()});
        ASSERT_TRUE(andere.isValid());
        EXPECT_TRUE(felder->KlasseGewaehlt(andere.toLongLong()));
        EXPECT_EQ(la->fieldByName(QStringLiteral("Klassen_ID"))->asLargeInt(), andere.toLongLong());
        EXPECT_EQ(
            la->fieldByName(QStringLiteral("Jahrgang_ID"))->value().toLongLong(),
            c.scalar(QStringLiteral("select Jahrgang_ID from Klassen where ID=?"), {andere}).toLongLong());
        // The chosen class is dropped again. The steps on courses and competences further down
        // read Klassen_ID and Jahrgang_ID from this row and need the original values.
        la->cancel();

        // No regulation: the qualification list stays closed with its warning.
        ASSERT_TRUE(la->edit());
        // The regulation is cleared in the edit buffer and comes back with the cancel. Comparing
        // the whole message list also proves that the warning appears exactly once.
        la->fieldByName(QStringLiteral("PruefOrdnung"))->clear();
        meldungen.clear();
        felder->lcbxAbschlussAktHJSISII->showPopup();
        EXPECT_EQ(meldungen, QStringList{QStringLiteral("Keine Prüfungsordnung definiert")});
        EXPECT_FALSE(felder->lcbxAbschlussAktHJSISII->view()->isVisible());
        la->cancel();

        // The re-examination subject: one of the term's subjects; a subject that allows none is
        // refused with its message and the field stays empty.
        db::ResultSet faecher;
        // At least two different subjects are needed: the first is set to refuse the
        // re-examination and the second to allow it. The order by Fach_ID makes the choice the
        // same on each run.
        ASSERT_TRUE(c.select(QStringLiteral("select distinct Fach_ID from SchuelerLeistungsdaten where "
                                            "Abschnitt_ID=? order by Fach_ID"),
                             faecher, {zeile}));
        ASSERT_GE(faecher.rows.size(), 2) << "the demo term has grade rows";
        {
            const QVariant nein = faecher.rows[0].value(0), ja = faecher.rows[1].value(0);
            ASSERT_TRUE(
                c.execute(QStringLiteral("update EigeneSchule_Faecher set NachprErlaubt=? where ID=?"),
                          {QStringLiteral("-"), nein}));
            ASSERT_TRUE(
                c.execute(QStringLiteral("update EigeneSchule_Faecher set NachprErlaubt=? where ID=?"),
                          {QStringLiteral("+"), ja}));
            auto *np = felder->lcbxNachprFachAktHJSISII;
            // The list is opened and closed once before the subjects are looked up in it, so
            // findData searches the entries a user would be offered. Index 0 is the empty entry,
            // which is why both subjects must sit at 1 or higher.
            np->showPopup();
            np->hidePopup();
            const int iNein = np->findData(nein), iJa = np->findData(ja);
            ASSERT_GE(iNein, 1);
            ASSERT_GE(iJa, 1);
            meldungen.clear();
            np->setCurrentIndex(iNein);
            // setCurrentIndex does not emit activated, so the handler is called directly, which
            // also gives access to its result. A refusal shows in four places: false is returned,
            // one message appears, the column stays null and the box returns to entry 0.
            EXPECT_FALSE(felder->lcbxNachprFachAktHJSISIIClick());
            EXPECT_EQ(meldungen,
                      QStringList{QStringLiteral("Für dieses Fach ist keine Nachprüfung erlaubt")});
            EXPECT_TRUE(la->fieldByName(QStringLiteral("NPV_Fach_ID"))->isNull());
            EXPECT_EQ(np->currentIndex(), 0);
            meldungen.clear();
            np->setCurrentIndex(iJa);
            EXPECT_TRUE(felder->lcbxNachprFachAktHJSISIIClick());
            EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
            felder->actSpeichern->trigger();
            // The saved subject is read over the separate connection. The box is then compared
            // with the subject's abbreviation, because saving must not lose the entry shown.
            EXPECT_EQ(
                c.scalar(QStringLiteral("select NPV_Fach_ID from SchuelerLernabschnittsdaten where ID=?"),
                         {zeile})
                    .toLongLong(),
                ja.toLongLong());
            EXPECT_EQ(np->currentText(),
                      c.scalar(QStringLiteral("select FachKrz from EigeneSchule_Faecher where ID=?"), {ja})
                          .toString());
        }

        // The follow-up classes never create a term.
        const int termine = c.scalar(QStringLiteral("select count(*) from Schuljahresabschnitte")).toInt();
        const qint64 folge = FolgeAbschnittID(c, aktSJA, EigeneSchuleObj->AnzahlAbschnitte());
        felder->lcbxFolgeklasseAktHJSISII->showPopup();
        felder->lcbxFolgeklasseAktHJSISII->hidePopup();
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Schuljahresabschnitte")).toInt(), termine);
        // A following section of 0 means there is none. The list then has no classes to offer and
        // its count is 1, the empty entry.
        if (folge == 0) {
            EXPECT_EQ(felder->lcbxFolgeklasseAktHJSISII->count(), 1) << "only the empty entry";
        }

        // The current term's main row is not deleted.
        meldungen.clear();
        // The refused deletion is checked on both sides: the dataset must keep its number of rows
        // and the database must still hold this row. Either check alone would miss a row removed
        // on the other side.
        const int zeilen = la->recordCount();
        EXPECT_FALSE(felder->AbschnittLoeschen());
        EXPECT_EQ(meldungen, QStringList{AbschnittNichtLoeschbarText()});
        EXPECT_EQ(la->recordCount(), zeilen);
        EXPECT_EQ(
            c.scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where ID=?"), {zeile})
                .toInt(),
            1);

        // Sorting cancelled in the section choice: no "Fertig".
        meldungen.clear();
        felder->Act_Extras_Facher_Sort->trigger();
        // The count of 1 proves that the section choice really came up and was cancelled by the
        // handler above. Without it an empty message list could also mean that the command did
        // nothing at all.
        EXPECT_EQ(sortierDialoge, 1);
        EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();

        // The reminder date, from the grade grid's pop-up menu: refused while the warning is off, a
        // wrong date is refused and leaves the row, a German date is stored.
        db::Query *l = DM2->qrySchuelerLeistungen;
        auto *noten = inhalt<mainwindow::TNotenGitterSeite>(kartei, "tsLD_Faecher");
        ASSERT_TRUE(noten);
        // The signal is emitted as a right click would do it, so the page runs its own code for
        // opening the menu. The menu is hidden again straight away, and its action is found by its
        // text and triggered without the menu being open.
        emit noten->grdAktHj->customContextMenuRequested(QPoint(5, 5));
        noten->pumFaecher->hide();
        QAction *mahnen = nullptr;
        for (QAction *a : noten->pumFaecher->actions())
            if (a->text() == QLatin1String("Mahndatum eingeben"))
                mahnen = a;
        ASSERT_TRUE(mahnen) << "the grade pop-up offers the reminder date";
        if (l->isActive() && !l->isEmpty()) {
            const qint64 leistung = l->fieldByName(QStringLiteral("ID"))->asLargeInt();
            // Each call reads the date from the database again. A date that is held in the dataset
            // but not posted would still count as missing here.
            const auto warndatum = [&] {
                return c.scalar(QStringLiteral("select Warndatum from SchuelerLeistungsdaten where ID=?"),
                                {leistung});
            };
            ASSERT_TRUE(l->edit());
            l->fieldByName(QStringLiteral("Warnung"))->setValue(QStringLiteral("-"));
            ASSERT_TRUE(l->post());
            meldungen.clear();
            // A valid date is ready as the answer, so the refusal can come from the switched-off
            // warning and not from a bad or missing input.
            texte = {QStringLiteral("30.12.2026")};
            mahnen->trigger();
            EXPECT_EQ(meldungen, QStringList{QStringLiteral("Aktivieren Sie zuerst die Mahnung")});
            EXPECT_TRUE(warndatum().isNull());
            texte.clear();
            ASSERT_TRUE(l->edit());
            l->fieldByName(QStringLiteral("Warnung"))->setValue(QStringLiteral("+"));
            ASSERT_TRUE(l->post());
            meldungen.clear();
            // The text has the usual German form, but there is no month 13. The refusal therefore
            // depends on the date being checked as a calendar date, not just on its pattern.
            texte = {QStringLiteral("31.13.2026")};
            mahnen->trigger();
            EXPECT_EQ(meldungen, QStringList{QStringLiteral("Falsche Mahndatum")});
            EXPECT_TRUE(warndatum().isNull());
            texte = {QStringLiteral("31.12.2026")};
            mahnen->trigger();
            // The same row now takes the date: "31.12.2026" is read as day, month and year and
            // arrives as 2026-12-31.
            EXPECT_EQ(warndatum().toDate(), QDate(2026, 12, 31));

            // "Alles auswählen" marks every subject row of the term.
            noten->grdAktHj->clearSelection();
            QAction *alle = noten->findChild<QAction *>(QStringLiteral("mniAlleFaecherMarkieren"));
            ASSERT_TRUE(alle && noten->pumFaecher->actions().contains(alle));
            EXPECT_EQ(alle->text(), QStringLiteral("Alles auswählen"));
            QStringList ids;
            // Collects the subjects in the dataset's own order, because the selection is compared
            // as text and a different order would fail. The loop condition also stops when first()
            // or next() reports false, not only at the end.
            for (bool ok = l->first(); ok && !l->eof(); ok = l->next())
                ids << l->fieldByName(QStringLiteral("Fach_ID"))->asString();
            // The loop has run to the end of the dataset. Going back to the first row gives the
            // course filter below a current grade row to work with.
            l->first();
            alle->trigger();
            // The marked subjects come as one text with a dash before, between and after the IDs.
            // Subjects 3, 7 and 12 would give "-3-7-12-".
            EXPECT_EQ(noten->MarkierteFaecherIDs(),
                      QLatin1Char('-') + ids.join(QLatin1Char('-')) + QLatin1Char('-'));

            // The keys held in the window decide how far the grade row's course list reaches:
            // Ctrl the courses without grade level, Shift all, a released key the term's level.
            TKurs *kurse = KursObjekt();
            ASSERT_TRUE(kurse);
            const QVariant jahrgang = la->fieldByName(QStringLiteral("Jahrgang_ID"))->value();
            // Sends one key event to the student list, not to the grade grid, because the held key
            // is meant to count for the whole window. It then filters the courses and returns
            // their IDs as a comma-separated text without the -1 entries. An empty result becomes
            // "0", since the text is placed inside "in (...)" and SQL does not accept an empty
            // list there. The local liste hides the student query of the same name.
            const auto taste = [&](QEvent::Type art, int key, Qt::KeyboardModifiers mod) {
                QKeyEvent e(art, key, mod);
                QApplication::sendEvent(fenster.SchuelerListe()->grdSchueler, &e);
                noten->FachKurseFiltern();
                QStringList liste = kurse->IDs();
                liste.removeAll(QStringLiteral("-1"));
                return liste.isEmpty() ? QStringLiteral("0") : liste.join(QLatin1Char(','));
            };
            // Counts the listed courses that meet a condition. The checks mostly pass the
            // condition a course must not meet, so an expected 0 means that no listed course
            // breaks the rule. The IDs are put into the SQL text, while the values are bound.
            const auto anzahl = [&](const QString &ids, const QString &bedingung, const QVariantList &werte) {
                return c
                    .scalar(QStringLiteral("select count(*) from Kurse where ID in (%1) and (%2)")
                                .arg(ids, bedingung),
                            werte)
                    .toInt();
            };
            const QString mitStrg = taste(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
            // KurseJGUebergreifend holds the reach as a number: 1 while Ctrl is held, 2 while
            // Shift is held and 0 after the release. Each event has to change it before the course
            // list is filtered.
            EXPECT_EQ(noten->KurseJGUebergreifend, 1);
            EXPECT_EQ(anzahl(mitStrg, QStringLiteral("Jahrgang_ID > 0"), {}), 0) << mitStrg.toStdString();
            const QString losgelassen = taste(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
            EXPECT_EQ(noten->KurseJGUebergreifend, 0);
            const QString mitUmschalt = taste(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            EXPECT_EQ(noten->KurseJGUebergreifend, 2);
            // Counts courses that belong to the term's grade level neither directly nor through
            // their list. The list is searched with its commas: level 7 gives "%,7,%", which finds
            // ",5,7,9," but not ",17,". The coalesce matters because a null list would make the
            // comparison null, and a wrong course would go uncounted.
            EXPECT_EQ(anzahl(losgelassen,
                             QStringLiteral("Jahrgang_ID <> ? and coalesce(Jahrgaenge, '') not like ?"),
                             {jahrgang, QStringLiteral("%,") + jahrgang.toString() + QStringLiteral(",%")}),
                      0)
                << losgelassen.toStdString();
            // Counterpart to the zero above: with Shift held, courses of other grade levels must
            // appear. This shows that the released key really narrows the list and that the demo
            // has courses to leave out.
            EXPECT_GT(anzahl(mitUmschalt, QStringLiteral("Jahrgang_ID <> ?"), {jahrgang}), 0)
                << "the demo's subject has courses of other grade levels: " << mitUmschalt.toStdString();
            // The returned list is not needed here. The call releases Shift so that the quick
            // filter below starts without a held key.
            taste(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);

            // The quick filter's course field reaches as far when it opens; released, it offers
            // the courses of the grade levels typed beside it.
            QComboBox *kursFeld = fenster.SchuelerListe()->lcbxAuswKurs;
            // The filter field takes the short name of the grade level, not its ID, so the name is
            // looked up first. It is the term's own grade level, which lets the checks below reuse
            // jahrgang.
            fenster.SchuelerListe()->lcbxAuswJG->setCurrentText(
                c.scalar(QStringLiteral("select InternKrz from EigeneSchule_Jahrgaenge where ID=?"),
                         {jahrgang})
                    .toString());
            // Works like taste, but reads what the course box offers. The key event comes first
            // and the list is opened afterwards, because the reach is decided at opening. Counting
            // starts at 1 to leave out the leading entry, which is no course.
            const auto angeboten = [&](QEvent::Type art, int key, Qt::KeyboardModifiers mod) {
                QKeyEvent e(art, key, mod);
                QApplication::sendEvent(fenster.SchuelerListe()->grdSchueler, &e);
                kursFeld->showPopup();
                kursFeld->hidePopup();
                QStringList liste;
                for (int i = 1; i < kursFeld->count(); ++i)
                    liste << kursFeld->itemData(i).toString();
                return liste;
            };
            const QStringList ohneStufe = angeboten(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
            EXPECT_EQ(anzahl(ohneStufe.isEmpty() ? QStringLiteral("0") : ohneStufe.join(u','),
                             QStringLiteral("Jahrgang_ID > 0"), {}),
                      0);
            const QStringList alleKurse = angeboten(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            // Here the number is compared exactly: Shift offers each course of the current section
            // that has a short name. Courses with a null or empty KurzBez are left out on both
            // sides.
            EXPECT_EQ(
                alleKurse.size(),
                c.scalar(QStringLiteral("select count(*) from Kurse where Schuljahresabschnitts_ID=? and "
                                        "coalesce(KurzBez, '') <> ''"),
                         {EigeneSchuleObj->AktAbschnittID()})
                    .toInt());
            const QStringList derStufe = angeboten(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
            // This has to stop the test when the list is empty: the IDs are joined into "in (...)"
            // below without a substitute, and an empty list would be invalid SQL.
            ASSERT_FALSE(derStufe.isEmpty()) << "the term's grade level has courses in the demo";
            EXPECT_LT(derStufe.size(), alleKurse.size());
            EXPECT_EQ(anzahl(derStufe.join(u','),
                             QStringLiteral("Jahrgang_ID <> ? and coalesce(Jahrgaenge, '') not like ?"),
                             {jahrgang, QStringLiteral("%,") + jahrgang.toString() + QStringLiteral(",%")}),
                      0);
            // The typed grade level is removed so that it does not stay in the quick filter during
            // the steps that change the student further down.
            fenster.SchuelerListe()->lcbxAuswJG->setCurrentText(QString());
        } else {
            ADD_FAILURE() << "the demo student has no grade rows in the current term";
        }

        // Competences of a class with tick-box certificates: fetched, ticked, the general row deleted.
        ASSERT_TRUE(la->locate(QStringLiteral("Schuljahresabschnitts_ID"), aktSJA));
        // The class is changed in the database first and the page is adapted afterwards. The tab
        // for tick-box certificates depends on this mark of the class, so its visibility is
        // checked after SchuelerAbschnittAnpassen.
        ASSERT_TRUE(c.execute(QStringLiteral("update Klassen set Ankreuzzeugnisse='+' where ID=?"),
                              {la->fieldByName(QStringLiteral("Klassen_ID"))->value()}));
        // The phrases are assigned by the grade level's ASDJahrgang text and not by its ID, so
        // this text is needed both to switch off the existing phrases and to insert the new one.
        const QString stufe =
            c.scalar(QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"),
                     {la->fieldByName(QStringLiteral("Jahrgang_ID"))->value()})
                .toString();
        // the demo's own tick-box phrases of the grade level and the student's ticks are put aside:
        // one general phrase only
        ASSERT_TRUE(
            c.execute(QStringLiteral("delete from SchuelerAnkreuzfloskeln where Abschnitt_ID=?"), {zeile}));
        ASSERT_TRUE(
            c.execute(QStringLiteral("update K_Ankreuzfloskeln set Aktiv='-' where Jahrgang=?"), {stufe}));
        ASSERT_TRUE(
            c.execute(QStringLiteral("insert into K_Ankreuzfloskeln (Jahrgang, Aktiv, IstASV, Abschnitt, "
                                     "FachSortierung, Sortierung, FloskelText) values (?,?,0,0,1,1,?)"),
                      {stufe, QStringLiteral("+"), QStringLiteral("Arbeitet sorgfältig")}))
            << c.lastErrorText().toStdString();
        felder->SchuelerAbschnittAnpassen();
        EXPECT_TRUE(kartei->pgLD->isTabVisible(kartei->pgLD->indexOf(felder->tsAnkreuzzeugnisse)));
        ASSERT_TRUE(TessilSettings);
        // TessilSettings is shared by the whole program. The old value is put back directly after
        // the fetch and before the next ASSERT, so a failing check cannot leave the test's value
        // behind. The row's name is formed during the fetch and keeps the test's text.
        const QString sonstVorher = TessilSettings->FAnkreuzSONST;
        TessilSettings->FAnkreuzSONST = QStringLiteral("Arbeitsgemeinschaften");
        meldungen.clear();
        felder->KompetenzenHolen();
        TessilSettings->FAnkreuzSONST = sonstVorher;
        EXPECT_EQ(meldungen, QStringList{KeineKompetenzenText(false)}) << "only general phrases";
        ASSERT_EQ(felder->grsAKF_Faecher->rowCount(), 1);
        // the general row is named by the setting of the other-phrases group
        EXPECT_EQ(felder->grsAKF_Faecher->item(0, 0)->text(),
                  QStringLiteral("SONST (Arbeitsgemeinschaften)"));
        ASSERT_EQ(felder->grdAKF->rowCount(), 1);
        // Ticking the cell is enough to store it: no save command follows, and the database must
        // hold the "+" at once. Column 2 of the grid belongs to Stufe2.
        felder->grdAKF->item(0, 2)->setCheckState(Qt::Checked);
        EXPECT_EQ(c.scalar(QStringLiteral("select Stufe2 from SchuelerAnkreuzfloskeln where Abschnitt_ID=?"),
                           {zeile})
                      .toString(),
                  QStringLiteral("+"));
        if (!uitest::screenshotDir().isEmpty()) {
            kartei->pgLD->setCurrentWidget(felder->tsAnkreuzzeugnisse);
            uitest::shootWindow(&fenster, QStringLiteral("karte-ankreuzkompetenzen"));
            // The inner tabs go back to the first page, so the steps and pictures that follow do
            // not start on the certificate tab.
            kartei->pgLD->setCurrentIndex(0);
        }
        // Deleting the subject has to remove the student's ticks in the database as well as the
        // row in the subject grid; both are checked.
        felder->KompetenzenFachLoeschen();
        EXPECT_EQ(
            c.scalar(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln where Abschnitt_ID=?"),
                     {zeile})
                .toInt(),
            0);
        EXPECT_EQ(felder->grsAKF_Faecher->rowCount(), 0);

        if (!uitest::screenshotDir().isEmpty()) {
            uitest::shootWindow(&fenster, QStringLiteral("karte-aktabschnitt-sek1"));
            // an upper-level student of the demo school
            const QVariant oben = c.scalar(QStringLiteral("select ID from Schueler where Status=2 and "
                                                          "ASDJahrgang in ('EF','Q1','Q2') order by ID"));
            // A missing upper-level student is accepted here, since this block takes pictures and
            // tests nothing. Afterwards the list returns to the student used so far.
            if (oben.isValid() && liste->locate(QStringLiteral("ID"), oben)) {
                QApplication::processEvents();
                felder->Zeigen();
                uitest::shootWindow(&fenster, QStringLiteral("karte-aktabschnitt-sek2"));
                liste->locate(QStringLiteral("ID"), schuelerID);
                QApplication::processEvents();
            }
        }

        // The overview of an upper-level student: legend, keys swallowed, a projection stored and
        // deleted leaves no rows.
        const QVariant oberstufe = c.scalar(QStringLiteral("select ID from Schueler where Status=2 and "
                                                           "ASDJahrgang in ('EF','Q1') order by ID"));
        ASSERT_TRUE(oberstufe.isValid());
        ASSERT_TRUE(liste->locate(QStringLiteral("ID"), oberstufe));
        QApplication::processEvents();
        kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsGesamtUebersicht")));
        QApplication::processEvents();
        meldungen.clear();
        uebersicht->btnUebersichtInfo->click();
        EXPECT_EQ(meldungen, QStringList{mainwindow::TUebersichtBefehle::LegendeText()});
        QKeyEvent taste(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        EXPECT_TRUE(QApplication::sendEvent(kartei->grdGesamtUebersicht, &taste) || taste.isAccepted());
        const int benutzer = MtnUser->ID();
        ASSERT_GT(benutzer, 0);
        // Adds the rows of both tables that carry this user's ID in Hochrechnung. Ordinary rows
        // and the projections of other users do not enter the sum, so 0 means that nothing of this
        // user is left.
        const auto projektionen = [&] {
            return c.scalar(QStringLiteral(
                                "select count(*) from SchuelerLernabschnittsdaten where Hochrechnung=?"),
                            {benutzer})
                       .toInt() +
                   c.scalar(
                        QStringLiteral("select count(*) from SchuelerLeistungsdaten where Hochrechnung=?"),
                        {benutzer})
                       .toInt();
        };
        uebersicht->Hochrechnen(haNote4);
        // Saving must report success even though it writes no rows at this school form. The count
        // afterwards is 0, which also makes sure that the two rows inserted next are the whole
        // stock.
        EXPECT_TRUE(uebersicht->HochrechnungTemporaerSpeichern())
            << SchuelerGesamtUebersicht->LastMessage().toStdString();
        const int gespeichert = projektionen();
        // a general school makes no projection sections: the stored projection of this user is
        // put in place as the vocational projection leaves it
        EXPECT_EQ(gespeichert, 0);
        // The IDs are given explicitly because the grade row has to name its section row in
        // Abschnitt_ID. They must not collide with IDs of the demo data.
        const qint64 pa = 990001;
        // This row has the same student, section and WechselNr 0 as an ordinary term row. What
        // marks it as a projection is the user's ID in Hochrechnung, and the deletion has to go by
        // that.
        ASSERT_TRUE(
            c.execute(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                     "Schuljahresabschnitts_ID, WechselNr, Hochrechnung) values (?,?,?,0,?)"),
                      {pa, oberstufe, aktSJA, benutzer}))
            << c.lastErrorText().toStdString();
        ASSERT_TRUE(
            c.execute(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, "
                                     "NotenKrz, Hochrechnung, HochrechnungStatus) values (?,?,?,?,?,?)"),
                      {990002, pa, c.scalar(QStringLiteral("select min(ID) from EigeneSchule_Faecher")),
                       QStringLiteral("4"), benutzer, QStringLiteral("I")}))
            << c.lastErrorText().toStdString();
        // One section row and one grade row make 2. The deletion must bring the sum to 0, so it
        // has to clear both tables.
        ASSERT_EQ(projektionen(), 2);
        EXPECT_TRUE(uebersicht->TemporaereHochrechnungLoeschen());
        EXPECT_EQ(projektionen(), 0) << "stored before: " << gespeichert;
        if (!uitest::screenshotDir().isEmpty())
            uitest::shootWindow(&fenster, QStringLiteral("karte-uebersicht-befehle"));
        fenster.close();
    }
}

} // namespace

namespace {

// Without the grade rights (a subject teacher: rights 11, 21 and 31, no class) the term page is
// read-only and its commands refuse where they run, whatever the buttons say.
TEST(AktAbschnittFelder, WithoutGradeRightsTheTermPageChangesNothing)
{
    DemoSitzung demo;
    // The account is changed before the demo is built and the session started, so the whole run
    // takes place as this teacher without administrator rights.
    demo.login = QStringLiteral("Fachlehrer");
    demo.istAdmin = false;
    QString error;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    {
        DemoAnmeldung anmeldung(demo, QSize(1280, 860));
        QStringList &meldungen = anmeldung.meldungen;
        ASSERT_TRUE(anmeldung.starten()) << meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        mainwindow::TSchuelerKartei *kartei = fenster.Kartei();
        auto *felder = inhalt<mainwindow::TAktAbschnittFelder>(kartei, "tsAktHJ");
        ASSERT_TRUE(felder);
        kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsAktHJ")));
        QApplication::processEvents();
        db::Query *la = DM2->qrySchuelerLernabschnitte;
        ASSERT_TRUE(la->isActive() && !la->isEmpty());
        const int aktSJA = EigeneSchuleObj->AktAbschnittID();
        ASSERT_TRUE(la->locate(QStringLiteral("Schuljahresabschnitts_ID"), aktSJA));
        felder->SchuelerAbschnittAnpassen();
        const qint64 zeile = la->fieldByName(QStringLiteral("ID"))->asLargeInt();
        // The number of rows in the whole table is taken before the refused commands. Compared at
        // the end, it reveals a deleted row as well as an added one, for whichever student.
        const int zeilen =
            c.scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten")).toInt();

        // The casts give the different controls one common type, which the braced list needs. The
        // object name in the message tells which control was left enabled.
        for (QWidget *w :
             {static_cast<QWidget *>(felder->lcbxJahrgangAkt),
              static_cast<QWidget *>(felder->cbxAbschlArtAktHJSISII),
              static_cast<QWidget *>(felder->cbxZeugnisart), static_cast<QWidget *>(felder->lcbxKlassenart),
              static_cast<QWidget *>(felder->lcbxAbschlussBAktHJSISII),
              static_cast<QWidget *>(felder->chbxAbschlIstPrognose),
              static_cast<QWidget *>(felder->cbxGesamtNoteGS), static_cast<QWidget *>(felder->lucbxSchuljahr),
              static_cast<QWidget *>(felder->btnFehlStd),
              static_cast<QWidget *>(felder->btnFehlStundenSummeAuSFehlzeiten)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(felder->Act_AnkrKomp_Holen->isEnabled());
        EXPECT_FALSE(felder->FehlstundenSummeBerechnen(false));
        EXPECT_FALSE(felder->SchuljahrGewaehlt(aktSJA + 1));
        // the handlers refuse even when reached
        emit felder->cbxAbschlArtAktHJSISII->activated(2);
        // Still in Browse means that the handler gave up before it put the row into edit mode, so
        // there is no half-made change that a later save could write.
        EXPECT_EQ(la->state(), db::DatasetState::Browse);
        meldungen.clear();
        ASSERT_TRUE(la->first()); // an earlier term's row, which the guard alone would let go
        EXPECT_FALSE(felder->AbschnittLoeschen());
        EXPECT_FALSE(felder->KlasseGewaehlt(la->fieldByName(QStringLiteral("Klassen_ID"))->asLargeInt()));
        felder->SprungNachOben();
        // The refusals for missing rights are silent. This sets them apart from the guard for the
        // current term's main row, which shows a message in the first test.
        EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten")).toInt(),
                  zeilen);
        // AbschlussArt is the column that the emitted choice would have written. It must still be
        // null in the database, not just in the page's dataset.
        EXPECT_TRUE(
            c.scalar(QStringLiteral("select AbschlussArt from SchuelerLernabschnittsdaten where ID=?"),
                     {zeile})
                .isNull());
        fenster.close();
    }
}

// Each control of the term page that writes the shown term row, used by the administrator in the
// signed-in window: chosen, ticked or clicked, saved and read back; the absence sums computed both
// ways; the term row moved to a free school-year section and refused where the student has one.
TEST(AktAbschnittFelder, EachTermControlWritesItsColumnInTheSignedInWindow)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    mainwindow::TSchuelerKartei *kartei = anmeldung.fenster().Kartei();
    auto *felder = inhalt<mainwindow::TAktAbschnittFelder>(kartei, "tsAktHJ");
    ASSERT_TRUE(felder);
    // a student with grade rows in the current term and a row in an earlier one
    const int aktSJA = EigeneSchuleObj->AktAbschnittID();
    // Takes the lowest ID of an active, undeleted student who meets both conditions. The earlier
    // row is needed again below as the occupied section. Without a match min() gives null, which
    // becomes 0 and stops the test at the following check.
    const qint64 schuelerID =
        c.scalar(
             QStringLiteral("select min(A.Schueler_ID) from SchuelerLernabschnittsdaten A join Schueler S on "
                            "S.ID=A.Schueler_ID where S.Status=2 and S.Geloescht='-' and "
                            "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and exists (select 1 from "
                            "SchuelerLeistungsdaten L where L.Abschnitt_ID=A.ID) and exists (select 1 from "
                            "SchuelerLernabschnittsdaten B where B.Schueler_ID=A.Schueler_ID and "
                            "B.Schuljahresabschnitts_ID<>A.Schuljahresabschnitts_ID)"),
             {aktSJA})
            .toLongLong();
    ASSERT_GT(schuelerID, 0);
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), schuelerID));
    kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsAktHJ")));
    QApplication::processEvents();
    db::Query *la = DM2->qrySchuelerLernabschnitte;
    ASSERT_TRUE(la->isActive() && la->locate(QStringLiteral("Schuljahresabschnitts_ID"), aktSJA));
    felder->SchuelerAbschnittAnpassen();
    // The shared run gets everything it needs through its members, so they are all set before the
    // first step is called. Its functions hold references to the session and the connection. Being
    // declared after both, it is destroyed before them.
    abschnitttest::TAbschnittsLauf lauf;
    lauf.felder = felder;
    lauf.zeile = la->fieldByName(QStringLiteral("ID"))->asLargeInt();
    lauf.meldungen = &anmeldung.meldungen;
    const auto antwortVorher = anmeldung.meldungAntwort;
    // Switches how message boxes are answered: true makes each of them answer with Cancel, false
    // restores the earlier behaviour. The earlier function is captured by value, because the
    // member it came from is overwritten by the first switch.
    lauf.abbrechen = [&anmeldung, antwortVorher](bool ab) {
        anmeldung.meldungAntwort = ab ? [](const QString &) { return int(ui::mrCancel); } : antwortVorher;
    };
    lauf.wert = [&c](const QString &sql, const QVariantList &werte) { return c.scalar(sql, werte); };
    lauf.ausfuehren = [&c](const QString &sql, const QVariantList &werte) { return c.execute(sql, werte); };
    lauf.eingabenSchreiben();
    lauf.fehlstundenKnoepfe();
    lauf.fehlstundenBerechnen();
    // A section in which the student already has another row, so moving the term there must be
    // refused. The choice of the student above guarantees that one exists.
    const qint64 belegt =
        c.scalar(QStringLiteral("select min(Schuljahresabschnitts_ID) from SchuelerLernabschnittsdaten where "
                                "Schueler_ID=? and Schuljahresabschnitts_ID<>?"),
                 {schuelerID, aktSJA})
            .toLongLong();
    // The lowest section in which the student has no row at all, which makes it a possible target
    // for the move. If there were none, the null would become 0 and the check below would stop the
    // test.
    const qint64 frei =
        c.scalar(
             QStringLiteral("select min(ID) from Schuljahresabschnitte where ID not in (select "
                            "Schuljahresabschnitts_ID from SchuelerLernabschnittsdaten where Schueler_ID=?)"),
             {schuelerID})
            .toLongLong();
    ASSERT_GT(frei, 0);
    // The move comes last because it changes the section of the row, while the steps before it
    // work on the row in the current section.
    lauf.schuljahrWechseln(frei, belegt);
}

// The term page by school form: the primary degree box with its next class at a primary school, the
// secondary one elsewhere; the learning-area grades in the lower secondary level of a school that
// grades them; the vocational qualification, its label and the vocational panel at a vocational
// college. A primary school shows the deferral button only for a central installation.
struct TermFormFall
{
    // Becomes the last part of the test's name, so it must be unique among the cases and consist
    // of letters, digits or underscores, as GoogleTest demands.
    const char *name;
    ovrak::demo::SchoolForm form;
    const char *sekStufe; // of the student shown; nullptr: any
    // The expected visibility of the page's parts. primar chooses between the two degree boxes, so
    // exactly one of them is expected, and berufsbezogen covers both the qualification list and
    // the vocational panel.
    bool primar, gesamtnoten, npFaecher, berufsbezogen;
    const char *abschlussText;
};

// The fixture has no setup of its own. The school form is part of the demo options, so each case
// builds its demo in the test body.
class AktAbschnittFormen : public ::testing::TestWithParam<TermFormFall>
{
};

TEST_P(AktAbschnittFormen, ThePageShowsWhatTheSchoolFormGrants)
{
    const TermFormFall &f = GetParam();
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 30;
    options.schoolForm = f.form;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    mainwindow::TSchuelerKartei *kartei = anmeldung.fenster().Kartei();
    auto *felder = inhalt<mainwindow::TAktAbschnittFelder>(kartei, "tsAktHJ");
    ASSERT_TRUE(felder);
    const int aktSJA = EigeneSchuleObj->AktAbschnittID();
    QString sql = QStringLiteral("select min(S.ID) from Schueler S join SchuelerLernabschnittsdaten A on "
                                 "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 join "
                                 "EigeneSchule_Jahrgaenge J on J.ID=A.Jahrgang_ID where S.Status=2 and "
                                 "S.Geloescht='-'");
    // The values are bound by position: the section belongs to the first question mark, and the
    // level is appended together with its condition. With a nullptr level both are left out, and
    // the vocational case takes a student of whatever level.
    QVariantList werte{aktSJA};
    if (f.sekStufe) {
        sql += QStringLiteral(" and J.SekStufe=?");
        werte << QString::fromLatin1(f.sekStufe);
    }
    const qint64 schuelerID = c.scalar(sql, werte).toLongLong();
    ASSERT_GT(schuelerID, 0);
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), schuelerID));
    kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsAktHJ")));
    QApplication::processEvents();
    ASSERT_TRUE(DM2->qrySchuelerLernabschnitte->locate(QStringLiteral("Schuljahresabschnitts_ID"), aktSJA));
    felder->SchuelerAbschnittAnpassen();
    // Asks whether the control would be visible if the page itself were shown, so hidden parents
    // above the page do not matter. A control that is not found fails the test with its name and
    // counts as hidden, which avoids using a null pointer.
    const auto sichtbar = [felder](const char *name) {
        auto *w = felder->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w && w->isVisibleTo(felder);
    };
    EXPECT_EQ(sichtbar("gbAbschlussAktHJPr"), f.primar);
    EXPECT_EQ(sichtbar("gbAbschlussAktHJSISII"), !f.primar);
    EXPECT_EQ(sichtbar("pnlGesamtnoten"), f.gesamtnoten);
    // The field lies under two conditions. GY and BK expect it; at G both npFaecher and the
    // primary form speak against it.
    EXPECT_EQ(sichtbar("edNPFaecher"), f.npFaecher && !f.primar);
    EXPECT_EQ(sichtbar("lcbxAbschlussBAktHJSISII"), f.berufsbezogen);
    EXPECT_EQ(sichtbar("layAktAllg_BK"), f.berufsbezogen);
    EXPECT_EQ(felder->findChild<QLabel *>(QStringLiteral("lblAbschlussAktHJSISII"))->text(),
              QString::fromUtf8(f.abschlussText));
    // the vocational classes by their key as the office knows it, "FKS-AP" from the identifier
    if (f.berufsbezogen) {
        db::ResultSet fk;
        ASSERT_TRUE(c.select(QStringLiteral("select ID, Kennung from EigeneSchule_Fachklassen where Sichtbar='+'"),
                             fk));
        ASSERT_FALSE(fk.rows.isEmpty());
        for (const QVariantList &z : std::as_const(fk.rows)) {
            const QStringList teile = z[1].toString().split(u'-');
            const int i = felder->lcbxFachKlasseAkt->findData(z[0]);
            ASSERT_GE(i, 0) << z[1].toString().toStdString();
            // The list shows the second and third part of the identifier. From "X-FKS-AP" the
            // parts are X, FKS and AP, and the entry reads "FKS-AP". The class is found by its ID,
            // so the text is really compared and not used for the search.
            EXPECT_EQ(felder->lcbxFachKlasseAkt->itemText(i), teile.value(1) + u'-' + teile.value(2));
        }
    }

    // a vocational term's certificates are stored as chosen, at once; an empty choice clears them
    if (f.form == ovrak::demo::SchoolForm::BK) {
        const QString dialog = QStringLiteral("TFrm_ZertifikateZuweisen");
        // The dialog is registered for the whole program, so the present entry is kept and the
        // guard puts it back. This also happens when an ASSERT leaves the test early. If nothing
        // was registered before, nothing is put back.
        const mainwindow::TStartDialog programm = mainwindow::StartDialogHolen(dialog);
        auto zurueck = qScopeGuard([&] {
            if (programm)
                mainwindow::StartDialogRegistrieren(dialog, programm);
        });
        QString antwort;
        // Stands in for the certificate dialog: it writes the answer into the result map handed
        // over under "Ergebnis" and returns true. The answer is captured by reference, so changing
        // the variable is enough to get a different choice at the next trigger.
        mainwindow::StartDialogRegistrieren(dialog, [&antwort](const QVariantMap &args) {
            if (const auto e = args.value(QStringLiteral("Ergebnis")).value<mainwindow::TDialogErgebnis>())
                e->insert(QStringLiteral("Zertifikate"), antwort);
            return true;
        });
        felder->SchuelerAbschnittAnpassen();
        ASSERT_TRUE(felder->Act_ZeugnisAbs_Zertifikate->isVisible());
        const auto gespeichert = [&] {
            return c.scalar(QStringLiteral("select Zertifikate from SchuelerLernabschnittsdaten where "
                                           "Schueler_ID=? and Schuljahresabschnitts_ID=? and WechselNr=0"),
                            {schuelerID, aktSJA});
        };
        antwort = QStringLiteral("EU;KMK");
        felder->Act_ZeugnisAbs_Zertifikate->trigger();
        EXPECT_EQ(gespeichert().toString(), antwort);
        // No save command is triggered, yet the value is stored and the dataset is back in Browse.
        // The certificates must not leave an open edit behind.
        EXPECT_EQ(DM2->qrySchuelerLernabschnitte->state(), db::DatasetState::Browse);
        antwort.clear();
        felder->Act_ZeugnisAbs_Zertifikate->trigger();
        // The empty choice has to arrive as null. An empty text in the column would fail here.
        EXPECT_TRUE(gespeichert().isNull());
    }

    // the next class of a primary term is chosen in its own box
    if (f.primar) {
        // the deferral button sits on "Schulbesuch", under the same rule
        QWidget *schulbesuch =
            anmeldung.fenster().Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsSchulbesuch"));
        ASSERT_TRUE(schulbesuch);
        auto *zurueck = schulbesuch->findChild<QWidget *>(QStringLiteral("btnZuruecksTellungGS"));
        ASSERT_TRUE(zurueck);
        EXPECT_FALSE(zurueck->isVisibleTo(schulbesuch));
        // The setting alone changes nothing on the screen; LayoutAnpassen has to run after it. The
        // button is therefore checked once before the change and once after the layout was
        // adapted. The setting is switched back because it is shared by the program.
        TessilSettings->FZentralExtended = true;
        anmeldung.fenster().LayoutAnpassen();
        EXPECT_TRUE(zurueck->isVisibleTo(schulbesuch));
        TessilSettings->FZentralExtended = false;
        anmeldung.fenster().LayoutAnpassen();
        felder->SchuelerAbschnittAnpassen();
        const int i = abschnitttest::TAbschnittsLauf::letzterEintrag(felder->lcbxFolgeklasseAktHJPr);
        // Entry 0 is no class, so the last entry must lie above it. Otherwise the test would save
        // an empty choice and compare 0 with 0.
        ASSERT_GT(i, 0);
        felder->lcbxFolgeklasseAktHJPr->setCurrentIndex(i);
        emit felder->lcbxFolgeklasseAktHJPr->activated(i);
        felder->actSpeichern->trigger();
        // The stored ID is compared with the data of the chosen entry. Reading by student, section
        // and WechselNr 0 makes sure that it was written to the main row of the current term.
        EXPECT_EQ(c.scalar(QStringLiteral("select Folgeklasse_ID from SchuelerLernabschnittsdaten where "
                                          "Schueler_ID=? and Schuljahresabschnitts_ID=? and WechselNr=0"),
                           {schuelerID, aktSJA})
                      .toLongLong(),
                  felder->lcbxFolgeklasseAktHJPr->itemData(i).toLongLong());
    }
}

// One case for each kind of page: G expects the primary box, GY the secondary box with the
// learning-area grades, and BK the secondary box with the vocational parts and a label of its own.
INSTANTIATE_TEST_SUITE_P(Schulformen, AktAbschnittFormen,
                         ::testing::Values(TermFormFall{"G", ovrak::demo::SchoolForm::G, "Pr", true, false,
                                                        false, false, "Abschluss:"},
                                           TermFormFall{"GY", ovrak::demo::SchoolForm::GY, "SI", false, true,
                                                        true, false, "Abschluss:"},
                                           TermFormFall{"BK", ovrak::demo::SchoolForm::BK, nullptr, false,
                                                        false, true, true, "allgemeinbildender Abschluss"}),
                         [](const ::testing::TestParamInfo<TermFormFall> &i) {
                             // Names the cases after the school form, so a failure is reported
                             // with "/GY" at the end instead of a running number.
                             return std::string(i.param.name);
                         });

} // namespace
