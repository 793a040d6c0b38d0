/*
 * Sets a language with its range of grades and terms, its order and its reference level for the
 * selected students. The constructor fills the lists, Eingabe turns their state into a
 * TSprachEingabe, and btnZuweisenClick has SprachEingabePruefen check it before
 * SprachenfolgeZuweisen runs on it. The factory at the end supplies the two term names the window
 * is built with.
 */
#include "groups/grids/frmgruppensprachenfolgen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "groups/grids/auswahllisten.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "ui/msgdialog.h"

namespace groups {

TFrm_GruppenSprachenfolgen::TFrm_GruppenSprachenfolgen(TGruppenKontext kontext,
                                                       const QStringList &abschnittsNamen, QWidget *parent)
    : QDialog(parent), m_k(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_GruppenSprachenfolgen"));
    setWindowTitle(QStringLiteral("Gruppenweise Sprachenfolgen setzen"));
    auto *aussen = new QVBoxLayout(this);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *form = new QFormLayout(layMain);
    auto *kopf = new QLabel(QStringLiteral("Gruppenweise Sprachenfolge zuweisen"), layMain);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    form->addRow(kopf);

    lucbxSprache = new QComboBox(layMain);
    lucbxSprache->setMinimumWidth(350);
    lucbxSprache->addItem(QString(), QVariant());
    if (rest::DM_REST && rest::DM_REST->mtblOvrakSprachfaecherSprachenfolge) {
        db::MemTable *t = rest::DM_REST->mtblOvrakSprachfaecherSprachenfolge;
        // The table is shared through DM_REST, and this loop moves its cursor and leaves it at the
        // end. An inactive or empty table leaves just the blank entry in the list.
        if (t->isActive() && t->first())
            for (; !t->eof(); t->next()) {
                const QString krz = t->fieldByName(QStringLiteral("kuerzel"))->asString();
                lucbxSprache->addItem(
                    krz + QStringLiteral("  ") + t->fieldByName(QStringLiteral("text"))->asString(), krz);
            }
    }
    cbxModus = new QComboBox(layMain);
    for (const QString &m : SprachModi())
        cbxModus->addItem(m);
    // No mode is preselected. Eingabe passes that on as -1, so the check can see that none was
    // chosen.
    cbxModus->setCurrentIndex(-1);
    cbxJgV = new QComboBox(layMain);
    cbxJgB = new QComboBox(layMain);
    // The empty text comes first, so a grade can be left open.
    QStringList jg{QString()};
    jg << SprachJahrgaenge(m_k.rahmen.sf);
    listen::Texte(cbxJgV, jg);
    listen::Texte(cbxJgB, jg);
    cbxVonAbschn = new QComboBox(layMain);
    cbxBisAbschn = new QComboBox(layMain);
    cbxVonAbschn->addItems(abschnittsNamen);
    cbxBisAbschn->addItems(abschnittsNamen);
    cbxVonAbschn->setCurrentIndex(abschnittsNamen.isEmpty() ? -1 : 0);
    // Starts at the school's last term, limited to the names there are. With 4 terms and 2 names,
    // min(4, 2) - 1 = 1 selects the second name. With 0 terms, max gives 1 and the index is 0;
    // with no names it is -1, no selection.
    cbxBisAbschn->setCurrentIndex(
        int(std::min<qsizetype>(std::max(1, m_k.rahmen.anzahlAbschnitte), abschnittsNamen.size())) - 1);
    cbxFolge = new QComboBox(layMain);
    cbxFolge->addItem(QString(), QVariant());
    // The keys are text, "1" to "5", because Eingabe reads them with SchluesselText.
    for (int i = 1; i <= 5; ++i)
        cbxFolge->addItem(QStringLiteral("%1. Fremdsprache").arg(i), QString::number(i));
    cbxReferenzniveau = new QComboBox(layMain);
    listen::Texte(cbxReferenzniveau, Referenzniveaus());

    auto zeile = [this](QComboBox *a, QComboBox *b) {
        auto *w = new QWidget(layMain);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(a);
        l->addWidget(b);
        return w;
    };
    form->addRow(QStringLiteral("Sprache"), lucbxSprache);
    form->addRow(QStringLiteral("Modus"), cbxModus);
    form->addRow(QStringLiteral("von Jahrg./Abschn."), zeile(cbxJgV, cbxVonAbschn));
    form->addRow(QStringLiteral("bis Jahrg./Abschn."), zeile(cbxJgB, cbxBisAbschn));
    form->addRow(QStringLiteral("Reihenfolge"), cbxFolge);
    form->addRow(QStringLiteral("Referenzniveau"), cbxReferenzniveau);

    btnZuweisen = new QPushButton(QStringLiteral("Bei ausgewählten Schülern setzen"), this);
    btnZuweisen->hide();
    aussen->addWidget(btnZuweisen);
    connect(btnZuweisen, &QPushButton::clicked, this, &TFrm_GruppenSprachenfolgen::btnZuweisenClick);
}

TSprachEingabe TFrm_GruppenSprachenfolgen::Eingabe() const
{
    TSprachEingabe e;
    e.Sprache = listen::SchluesselText(lucbxSprache);
    // The index is cast straight to the enum, so SprachModi must list the modes in the order of
    // TSprachModus.
    e.Modus = TSprachModus(cbxModus->currentIndex() < 0 ? -1 : cbxModus->currentIndex());
    e.JgVon = cbxJgV->currentText();
    e.JgBis = cbxJgB->currentText();
    // Terms count from 1: the first entry gives 1, and no selection (-1) gives 0.
    e.AbschnVon = cbxVonAbschn->currentIndex() + 1;
    e.AbschnBis = cbxBisAbschn->currentIndex() + 1;
    e.Folge = listen::SchluesselText(cbxFolge);
    e.Niveau = cbxReferenzniveau->currentText();
    return e;
}

void TFrm_GruppenSprachenfolgen::btnZuweisenClick()
{
    const TSprachEingabe e = Eingabe();
    const QString fehler = SprachEingabePruefen(e);
    // A non-empty text is the reason for refusal; the run does not start and the input stays in
    // the lists.
    if (!fehler.isEmpty()) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    m_k.laufen(
        m_k.rahmen.aktAbschnittID, [&](TGruppenAufruf &a) { return SprachenfolgeZuweisen(a, e); },
        windowTitle(), e.Modus == TSprachModus::Neueintrag);
}

namespace {

std::unique_ptr<QWidget> sprachenfolgenErzeugen(TGruppenAktion &engine)
{
    // Both branches give two names, so the term lists have two entries even without a school
    // object.
    QStringList namen;
    if (EigeneSchuleObj)
        namen << EigeneSchuleObj->BezAbschnitt1() << EigeneSchuleObj->BezAbschnitt2();
    else
        namen << QStringLiteral("1. Halbjahr") << QStringLiteral("2. Halbjahr");
    return std::make_unique<TFrm_GruppenSprachenfolgen>(TGruppenKontext::AusEngine(engine), namen);
}

} // namespace

TESSIL_GRUPPEN_DIALOG(
    gaSprachenfolgeZuweisen, TFrm_GruppenSprachenfolgen, sprachenfolgenErzeugen,
    (KontextDialogStarten<TFrm_GruppenSprachenfolgen, &TFrm_GruppenSprachenfolgen::btnZuweisenClick>));

} // namespace groups
