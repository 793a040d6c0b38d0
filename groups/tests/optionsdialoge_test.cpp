/*
 * Drives option dialogs as real widgets: a test clicks buttons or fills boxes, then checks the
 * getters and, for some dialogs, whether btnOK is enabled. A directly built dialog is not run
 * modally; where a function opens its own, an answerer set through ui::setModalAnswerer plays the
 * user, recognises the dialog by qobject_cast and returns the dialog code. That answerer outlives
 * the call that sets it, so the tests that install one put the former one back at the end. The
 * last test takes the callers' route instead, by name through the lookup functions, with a map
 * going in and a map coming back.
 */
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "groups/dialoge/optionsdialoge.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppenoperationen.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

using namespace groups;

TEST(NotenHolOptionen, ConfirmedOnlyAfterAChoiceAndLettersBySchoolForm)
{
    TFrm_NotenHolOptionen dlg(sfGY);
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    // A null QChar stands for "no choice yet" and so cannot be mistaken for a real letter such as
    // A or F.
    EXPECT_TRUE(dlg.DieNotenart().isNull());
    EXPECT_FALSE(dlg.VorhandeneLoeschen());
    dlg.rbAbschlussnoten->click();
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    EXPECT_EQ(dlg.DieNotenart(), QLatin1Char('A'));
    dlg.rbNurFaecher->click();
    EXPECT_EQ(dlg.DieNotenart(), QLatin1Char('F'));

    // erlaubt holds the permitted letters; v, k, a and f are the expected visibility of Vornoten,
    // Klausurnoten, Abschlussnoten and NurFaecher, in that order.
    struct Fall
    {
        TSchulForm sf;
        const char *erlaubt;
        bool v, k, a, f;
    };
    // Two rules meet here. The first three buttons follow the letters: "V" shows Vornoten and
    // hides the other two. NurFaecher follows the school form, as "KA" shows it for sfGY and hides
    // it for sfBK, though F is in neither string.
    for (const Fall &f :
         {Fall{sfGY, "KA", false, true, true, true}, Fall{sfBK, "KA", false, true, true, false},
          Fall{sfSB, "VKA", true, true, true, false}, Fall{sfR, "V", true, false, false, true}}) {
        TFrm_NotenHolOptionen d(f.sf);
        d.setErlaubteNotenarten(QString::fromLatin1(f.erlaubt));
        // isVisibleTo asks whether the button would appear once the dialog is shown. isVisible
        // would be false for each of them, because the dialog is not shown.
        EXPECT_EQ(d.rbVornoten->isVisibleTo(&d), f.v) << f.erlaubt;
        EXPECT_EQ(d.rbKlausurnoten->isVisibleTo(&d), f.k) << f.erlaubt;
        EXPECT_EQ(d.rbAbschlussnoten->isVisibleTo(&d), f.a) << f.erlaubt;
        EXPECT_EQ(d.rbNurFaecher->isVisibleTo(&d), f.f) << f.erlaubt;
    }
    // no property set: all four at a general school form
    TFrm_NotenHolOptionen alle(sfGE);
    for (QRadioButton *rb : {alle.rbVornoten, alle.rbKlausurnoten, alle.rbAbschlussnoten, alle.rbNurFaecher})
        EXPECT_TRUE(rb->isVisibleTo(&alle));
}

TEST(GliederungDHolOptionen, NothingChosenAndCancelGiveMinusOne)
{
    TFrm_GliederungDHolOptionen dlg;
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    // The "nothing chosen" value has to be -1, because 0 is the real answer for rbAktuell and 1
    // the one for rbAbitur.
    EXPECT_EQ(dlg.HolOption(), -1);
    dlg.rbAbitur->click();
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    EXPECT_EQ(dlg.HolOption(), 1);

    // Captured by reference, so one answerer serves both calls and changing the variable turns
    // Cancel into OK.
    int antwort = QDialog::Rejected;
    const ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        // The option is clicked in the cancelled run too, so the first -1 comes from the cancel
        // and not from a missing choice.
        if (auto *d = qobject_cast<TFrm_GliederungDHolOptionen *>(r.dialog))
            d->rbAktuell->click();
        return antwort;
    });
    EXPECT_EQ(GliederungDHolOptionWaehlen(), -1);
    antwort = QDialog::Accepted;
    EXPECT_EQ(GliederungDHolOptionWaehlen(), 0);
    ui::setModalAnswerer(vorher);
}

TEST(ABGeschlFaecherOptionen, DefaultsBySchoolFormAndLimitSetting)
{
    // mindest is the limit setting as text, grenze the grade the dialog should offer for it.
    // fachklasse is expected twice: the box is visible and ticked, or hidden and reported as
    // false.
    struct Fall
    {
        TSchulForm sf;
        const char *mindest;
        bool fachklasse;
        const char *grenze;
    };
    // "1", "2" and "6" are taken over as they are, while empty, "7" and "x" fall back to "3". The
    // Fachklasse box belongs to sfBK and sfSB.
    for (const Fall &f :
         {Fall{sfGY, "", false, "3"}, Fall{sfBK, "2", true, "2"}, Fall{sfSB, "6", true, "6"},
          Fall{sfR, "7", false, "3"}, Fall{sfH, "x", false, "3"}, Fall{sfGE, "1", false, "1"}}) {
        TFrm_ABGeschlFaecherOptionen dlg(f.sf, QString::fromLatin1(f.mindest));
        EXPECT_EQ(dlg.chbxNurFachklasse->isVisibleTo(&dlg), f.fachklasse);
        EXPECT_EQ(dlg.NurAktuelleFachKlasseUebernehmen(), f.fachklasse);
        EXPECT_TRUE(dlg.NurAktuelleGliederungUebernehmen());
        EXPECT_FALSE(dlg.FachBemerkungenUebernehmen());
        EXPECT_EQ(dlg.GrenzNote(), QString::fromLatin1(f.grenze)) << f.mindest;
    }
}

TEST(BKAbschlussNotenAusTeilleistungen, GradeKindsByTableAndOKOnlyWithBothChoices)
{
    // Joins the field names, the second part of the pairs, so the comparison fixes their order as
    // well as their presence. The combo box index further down relies on that order.
    auto felder = [](const QString &t, int jg) {
        QStringList l;
        for (const auto &p : AbschlussNotenarten(t, jg))
            l << p.second;
        return l.join(QLatin1Char(','));
    };
    // The table name is in lower case here, and the fields must be found all the same.
    EXPECT_EQ(felder(QStringLiteral("schuelerbkfaecher"), 0),
              QStringLiteral("Vornote,NoteSchriftlich,NoteMuendlich,NoteAbschluss,NoteAbschlussBA"));
    EXPECT_EQ(felder(QStringLiteral("SchuelerZP10"), 10),
              QStringLiteral("Vornote,NoteSchriftlich,NoteMuendlich,NoteAbschluss"));
    // For this table the year decides: 10 gives four grade kinds, 11 leaves two of them.
    EXPECT_EQ(felder(QStringLiteral("SchuelerZP10"), 11), QStringLiteral("NoteSchriftlich,NoteAbschluss"));
    EXPECT_EQ(felder(QStringLiteral("SchuelerAbiFaecher"), 0),
              QStringLiteral("AbiPruefErgebnis,MdlPruefErgebnis"));
    EXPECT_EQ(felder(QStringLiteral("Schueler"), 10), QString());

    TFrmBKAbschlussNotenAusTeilleistungen leer(nullptr, QStringLiteral("Schueler"), 0);
    // A table without grade kinds still leaves one entry in the box, the blank one at index 0,
    // which does not count as a choice.
    EXPECT_EQ(leer.cbxNotenart->count(), 1);
    EXPECT_FALSE(leer.btnOK->isEnabled());

    TFrmBKAbschlussNotenAusTeilleistungen dlg(nullptr, QStringLiteral("SchuelerZP10"), 11);
    // The second argument is the item's data and comes back as TeilleistungID(). The entry lands
    // at index 1, behind the one already there.
    dlg.cbxTeilleistung->addItem(QStringLiteral("Klausur"), 7);
    // Index 0 is the blank entry, so 1 is NoteSchriftlich and 2 is NoteAbschluss for year 11.
    dlg.cbxNotenart->setCurrentIndex(2);
    EXPECT_EQ(dlg.Notenfeld(), QStringLiteral("NoteAbschluss"));
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    dlg.cbxTeilleistung->setCurrentIndex(1);
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    EXPECT_EQ(dlg.TeilleistungID(), 7);
    EXPECT_FALSE(dlg.UeberSchreiben());
    // Going back to the blank entry must lock OK again; the check runs on later changes too, not
    // just until both boxes were once filled.
    dlg.cbxNotenart->setCurrentIndex(0);
    EXPECT_FALSE(dlg.btnOK->isEnabled());
}

TEST(Bemerkungsart, Defaults)
{
    TFrm_Bemerkungsart dlg;
    EXPECT_EQ(dlg.BemerkungsArt(), 0);
    EXPECT_TRUE(dlg.InhaltErhalten());
    EXPECT_FALSE(dlg.NeueZeile());
    // The value is the button's id in the rgArt group, so clicking the button with id 5 must yield
    // 5.
    dlg.rgArt->button(5)->click();
    EXPECT_EQ(dlg.BemerkungsArt(), 5);
    EXPECT_EQ(dlg.rgArt->buttons().size(), 6);
}

TEST(FaecherOhneNotenOptionen, CaptionAndUntickedBox)
{
    TFrm_FaecherOhneNotenOptionen dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Fächer ohne Noten suchen"));
    EXPECT_EQ(dlg.chbxNurZeugnisrelevant->text(), QStringLiteral("Nur Zeugnis-relevante Fächer prüfen"));
    EXPECT_FALSE(dlg.NurZeugnisrelevant());
    QStringList knoepfe;
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        knoepfe << b->text();
    // Comparing the complete list also fails if a further push button is added or the order
    // changes.
    EXPECT_EQ(knoepfe, (QStringList{QStringLiteral("OK"), QStringLiteral("Abbrechen")}));
    if (!uitest::screenshotDir().isEmpty()) {
        QDir().mkpath(uitest::screenshotDir());
        // The dialog has not been shown, so it gets its layout's size here before it is grabbed.
        dlg.adjustSize();
        dlg.grab().save(uitest::screenshotDir() + QStringLiteral("/faecherohnenoten-optionen.png"));
    }
}

TEST(SelectFromCheckListbox, TicksSearchAndSelectedIDs)
{
    TFrmSelectFromCheckListbox dlg;
    for (const char *t : {"Klausur", "Mündlich", "Referat", "Test"})
        dlg.AddItem(QString::fromUtf8(t));
    EXPECT_EQ(dlg.SelectedIDs(), QString());
    // one selected item: the whole list
    dlg.lstItems->item(2)->setSelected(true);
    dlg.AusgewaehlteSetzen(true);
    QStringList texte;
    // "Selected" means ticked here, not highlighted: one row is highlighted, yet four texts come
    // back.
    dlg.GetSelectedItems(texte);
    EXPECT_EQ(texte.size(), 4);
    // Items added without an ID count as 0, and the list has one number per ticked item.
    EXPECT_EQ(dlg.SelectedIDs(), QStringLiteral("0,0,0,0"));
    // two selected: only those
    dlg.AlleSetzen(false);
    // Row 2 is still highlighted from above, since AlleSetzen changes the ticks and not the
    // selection. Row 1 makes it two.
    dlg.lstItems->item(1)->setSelected(true);
    dlg.AusgewaehlteSetzen(true);
    texte.clear();
    dlg.GetSelectedItems(texte);
    EXPECT_EQ(texte, QStringList({QStringLiteral("Mündlich"), QStringLiteral("Referat")}));
    // the search finds the first item as well as any other
    dlg.Suchen(QStringLiteral("k"));
    // A small "k" finds "Klausur", so the search ignores case. Row 0 is the edge case, as its
    // index is easily taken for "not found".
    EXPECT_EQ(dlg.lstItems->currentRow(), 0);
    // The hit replaces the two rows highlighted before.
    EXPECT_EQ(dlg.lstItems->selectedItems().size(), 1);
    dlg.Suchen(QStringLiteral("Te"));
    EXPECT_EQ(dlg.lstItems->currentRow(), 3);
    // the context menu carries the four commands
    QStringList menue;
    for (QAction *a : dlg.lstItems->actions())
        menue << a->text();
    EXPECT_EQ(menue, QStringList({QStringLiteral("Alle Aktivieren"), QStringLiteral("Alle deAktivieren"),
                                  QStringLiteral("Ausgewählte Aktivieren"),
                                  QStringLiteral("Ausgewählte deAktivieren")}));
}

// The group window's sequences and kind 51 find the dialogs.
TEST(OptionsDialoge, RegisteredForTheirCallers)
{
    for (const char *k :
         {"TFrm_NotenHolOptionen", "TFrm_GliederungDHolOptionen", "TFrm_ABGeschlFaecherOptionen",
          "TFrmBKAbschlussNotenAusTeilleistungen", "TFrm_Bemerkungsart", "TFrm_FaecherOhneNotenOptionen"})
        EXPECT_NE(GruppenOptionen(QString::fromLatin1(k)), nullptr) << k;
    EXPECT_NE(GruppenDialog(TGruppenAktionsArt::gaTeilleistungsArtenGlobalZuw), nullptr);
    EXPECT_NE(GruppenFunktion(QStringLiteral("BKAbschlussNotenAusTeilleistungen")), nullptr);

    // answered through the modal hook: the map the callers read
    const ui::ModalAnswerer vorher = ui::setModalAnswerer([](const ui::ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<TFrm_NotenHolOptionen *>(r.dialog)) {
            d->rbKlausurnoten->click();
            d->chbxLoeschen->setChecked(true);
            return int(QDialog::Accepted);
        }
        if (auto *d = qobject_cast<TFrm_ABGeschlFaecherOptionen *>(r.dialog)) {
            // Checked while the dialog is open, the one moment at which the label filled from the
            // caller's "Meldung" can be seen.
            EXPECT_EQ(d->lblMeldung->text(), QStringLiteral("Frage?"));
            d->cbxGrenzNote->setCurrentText(QStringLiteral("4"));
            return int(QDialog::Accepted);
        }
        // Dialogs not handled above are cancelled; the two calls at the end of the test rely on
        // this.
        return int(QDialog::Rejected);
    });
    const auto noten = (*GruppenOptionen(QStringLiteral("TFrm_NotenHolOptionen")))({});
    // ASSERT, because the next line dereferences the result, which is empty after a cancel.
    ASSERT_TRUE(noten);
    EXPECT_EQ(noten->value(QStringLiteral("DieNotenart")).toString(), QStringLiteral("K"));
    EXPECT_TRUE(noten->value(QStringLiteral("VorhandeneLoeschen")).toBool());
    const auto abg = (*GruppenOptionen(QStringLiteral("TFrm_ABGeschlFaecherOptionen")))(
        {{QStringLiteral("Meldung"), QStringLiteral("Frage?")}});
    ASSERT_TRUE(abg);
    // The key's spelling is part of the contract with the callers; a mistyped key would read as an
    // empty value, not as an error.
    EXPECT_EQ(abg->value(QStringLiteral("grenzNote")).toString(), QStringLiteral("4"));
    EXPECT_TRUE(abg->value(QStringLiteral("nur_akt_Gliederung")).toBool());
    EXPECT_FALSE((*GruppenOptionen(QStringLiteral("TFrm_Bemerkungsart")))({}));
    EXPECT_FALSE((*GruppenOptionen(QStringLiteral("TFrm_FaecherOhneNotenOptionen")))({}));
    ui::setModalAnswerer(vorher);
}

} // namespace
