// The retention deletion in the program on the demo school over HTTPS: the notice at the
// administrator's sign-in, and the deletion dialog from its action with the demo's leavers.

#include <QAction>
#include <QCheckBox>
#include <QListWidget>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/school/markierteschueler.h"
#include "core/util/integerlist.h"

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loeschchecker.h"
#include "signin/loeschdialoge.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

using namespace sessiontest;

namespace {

// Copies the row texts in list order. The copies stay valid after the dialog that owns the list is
// gone, and an empty list gives an empty result.
QStringList zeilen(QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

TEST(Loeschfristen, NoticeAtSignInAndTheDialogListsTheDemoLeavers)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 30;
    DEMO_AUFBAUEN(demo, options);
    // The results live outside the inner block because they are checked after the sign-in object
    // has been destroyed. dok starts as true, so the last check passes only if the deletion dialog
    // was reached and its check box was disabled.
    int hinweise = 0;
    bool abschaltbar = false;
    QStringList s1, s5, l5, s10, s20;
    bool dok = true;
    {
        DemoAnmeldung anmeldung(demo);
        // Answers the two deletion dialogs in place of a user: each is filled through FormShow,
        // read and then rejected, so nothing is deleted in this test. An empty optional leaves any
        // other dialog undecided here.
        anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
            if (auto *h = qobject_cast<TFrmLoeschHinweis *>(r.dialog)) {
                ++hinweise;
                h->FormShow();
                abschaltbar = h->chbxNichtMehrZeigen->isEnabled();
                return int(QDialog::Rejected);
            }
            if (auto *d = qobject_cast<TFrmDatenLoeschen *>(r.dialog)) {
                d->FormShow();
                // The rows have to be copied while the hook runs, because r.dialog is only known
                // to be there during the call.
                s1 = zeilen(d->lbxS1);
                s5 = zeilen(d->lbxS5);
                l5 = zeilen(d->lbxL5);
                s10 = zeilen(d->lbxS10);
                s20 = zeilen(d->lbxS20);
                dok = d->chbxDok20->isEnabled();
                return int(QDialog::Rejected);
            }
            return std::nullopt;
        };
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        EXPECT_EQ(hinweise, 1);
        EXPECT_TRUE(abschaltbar);
        // The sign-in step frees its checker.
        EXPECT_EQ(LoeschChecker, nullptr);
        // The notice came from the sign-in; the same hook now meets the deletion dialog, opened by
        // the menu action.
        QAction *a = anmeldung.fenster().Aktionen()->Aktion(QStringLiteral("Act_Extras_DatenLoeschen"));
        ASSERT_TRUE(a);
        a->trigger();
    }
    EXPECT_EQ(LoeschChecker, nullptr);
    // The first list is checked by its number of rows, the others by one row with its count in
    // brackets. These numbers belong to the demo school built above, so another student count may
    // need other values.
    EXPECT_EQ(s1.size(), 2) << s1.join(u'|').toStdString();
    EXPECT_TRUE(s20.contains(QStringLiteral("Schüler-Stammdaten (3)"))) << s20.join(u'|').toStdString();
    EXPECT_TRUE(s10.contains(QStringLiteral("Vermerke (6)"))) << s10.join(u'|').toStdString();
    EXPECT_TRUE(s5.contains(QStringLiteral("Tagesbezogene Fehlzeiten (9)"))) << s5.join(u'|').toStdString();
    EXPECT_TRUE(l5.contains(QStringLiteral("Stammdaten der Lehrkräfte (1)"))) << l5.join(u'|').toStdString();
    EXPECT_FALSE(dok); // from the menu: no document folders
}

// After the deletion from the menu the student list shows no student the run removed: it is read
// again under its condition.
TEST(Loeschfristen, TheListHoldsNoRemovedStudentAfterTheDeletion)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 30;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo);
    bool geloescht = false;
    // The notice at sign-in is declined, so the deletion runs once, from the menu. geloescht
    // records that the dialog was reached; without it an unchanged list could not be told from a
    // dialog that never opened.
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (qobject_cast<TFrmLoeschHinweis *>(r.dialog))
            return int(QDialog::Rejected);
        if (auto *d = qobject_cast<TFrmDatenLoeschen *>(r.dialog)) {
            d->FormShow();
            d->btnDelClick(); // the warning is answered Ok
            geloescht = true;
            return int(QDialog::Accepted);
        }
        return std::nullopt;
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    ASSERT_TRUE(AktSchueler);
    // The pointer is kept across the deletion. The test therefore expects the student object to
    // read again into this same query and not to replace it.
    db::Query *q = AktSchueler->Datenquelle();
    // every student, the deleted and the new admissions too
    AktSchueler->Bedingung = QStringLiteral("Schueler.ID>0");
    ASSERT_GT(AktSchueler->Lese_Daten(), 0);
    const int vorher = q->recordCount();
    // every student marked: the removed ones lose their marks
    const int idSpalte = q->fieldIndex(QStringLiteral("ID"));
    // The marks are shared outside this test, so old ones are cleared first and the list is left
    // empty at the end.
    MarkierteSchueler().Clear();
    for (int r = 0; r < vorher; ++r)
        MarkierteSchueler().Add(q->rowValue(r, idSpalte).toInt());
    QAction *a = anmeldung.fenster().Aktionen()->Aktion(QStringLiteral("Act_Extras_DatenLoeschen"));
    ASSERT_TRUE(a);
    a->trigger();
    ASSERT_TRUE(geloescht);
    ASSERT_TRUE(q->isActive());
    EXPECT_LT(q->recordCount(), vorher);
    // The column is looked up again because the query was read anew.
    const int id = q->fieldIndex(QStringLiteral("ID"));
    // Each ID still listed is counted directly in the table. A stale row of a removed student
    // would give 0 instead of 1.
    for (int r = 0; r < q->recordCount(); ++r)
        EXPECT_EQ(q->connection()->scalar(QStringLiteral("select count(*) from Schueler where ID=?"),
                                          {q->rowValue(r, id)})
                      .toInt(),
                  1)
            << q->rowValue(r, id).toLongLong();
    // Every listed student was marked before, so the marks left must equal the rows left. The loop
    // below then checks the IDs, since equal counts alone could hide a wrong one.
    EXPECT_EQ(MarkierteSchueler().Count(), q->recordCount());
    for (int i = 0; i < MarkierteSchueler().Count(); ++i)
        EXPECT_EQ(q->connection()->scalar(QStringLiteral("select count(*) from Schueler where ID=?"),
                                          {MarkierteSchueler().Get(i)})
                      .toInt(),
                  1)
            << MarkierteSchueler().Get(i);
    MarkierteSchueler().Clear();
}

} // namespace
