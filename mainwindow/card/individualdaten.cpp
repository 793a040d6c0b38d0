/*
 * Fills three parts of the student card from the current student row and writes the user's choices
 * back: the address with status and photo, the vocational qualification, and the occupation.
 * Einrichten ties a part to its card and builds the bound fields, anzeigen copies the row into the
 * controls and sets what may be used, and the handlers write. Address changes pass a chain of
 * student, row, right 12 and Aktivieren() before the row is touched. Choices hang on
 * QComboBox::activated, which Qt emits for the user's picks and not for setCurrentIndex, so
 * showing a row does not write it back. Student, row and queries are shared application state and
 * are looked up at the time of use.
 */
#include "mainwindow/card/individualdaten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <tuple>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/jahrgang.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/card/vorherigeschulen.h"
#include "mainwindow/card/weiteredaten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/fachklassenbearbeiten.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "signin/settings.h"
#include "students/personaldatenzusatz.h"
#include "students/schueler.h"
#include "students/schuelerpersonaldaten.h"
#include "ui/auswahlausliste.h"
#include "ui/modalhook.h"

namespace mainwindow {

namespace {

// Without a card no right is granted. The QPointer turns null when the card is destroyed, so a
// page that outlives it gets false here instead of following a dead pointer.
bool rechtIn(const QPointer<TSchuelerKartei> &kartei, int recht)
{
    if (!kartei)
        return false;
    const TKarteiUmgebung &u = kartei->Umgebung();
    return u.Erlaubt(recht);
}

// Gives an invalid QVariant both when there is no student row and when the row lacks the field.
// Callers rely on how that converts: isNull() is true, toInt() gives 0 and toString() gives an
// empty text.
QVariant feldWert(const char *feld)
{
    db::Query *q = SchuelerZeile();
    const db::Field *f = q ? q->findField(QString::fromLatin1(feld)) : nullptr;
    return f ? f->value() : QVariant();
}

// Entry 0 must be the blank one, because a null value and a value missing from the list both land
// there. With the blank plus IDs 7 and 9, the value 9 selects index 2 and the value 8 selects
// index 0.
void comboAuf(QComboBox *c, const QVariant &wert)
{
    const int i = wert.isNull() ? 0 : c->findData(wert);
    c->setCurrentIndex(i < 0 ? 0 : i);
}

QPushButton *plus(const char *name, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("+"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setFixedWidth(28);
    return b;
}

// The layout makes the new wrapper the parent of field and button, whatever parent they were made
// with. Deleting the wrapper therefore deletes both, which felderAufbauen relies on when it clears
// the form.
QWidget *mitKnopf(QWidget *feld, QWidget *knopf, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(feld, 1);
    l->addWidget(knopf);
    return w;
}

} // namespace

// ---------------------------------------------------------------- address

TAdressInhalt::TAdressInhalt(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlAdresse"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *gb = new QGroupBox(QStringLiteral("Adresse"), this);
    gb->setObjectName(QStringLiteral("gbAdresse"));
    new QVBoxLayout(gb);
    lay->addWidget(gb);
    // Stays an empty container until felderAufbauen fills it. Only its content is replaced on a
    // rebuild; the group box and the menu below are made once.
    m_form = new QWidget(gb);
    gb->layout()->addWidget(m_form);

    btnWeitereFunktionen = new QPushButton(QStringLiteral("Weitere Funktionen"), this);
    btnWeitereFunktionen->setObjectName(QStringLiteral("btnWeitereFunktionen"));
    pumWeitereFunktionen = new QMenu(btnWeitereFunktionen);
    pumWeitereFunktionen->setObjectName(QStringLiteral("pumWeitereFunktionen"));
    actFotoLaden = pumWeitereFunktionen->addAction(QStringLiteral("Foto laden"));
    actFotoLaden->setObjectName(QStringLiteral("actFotoLaden"));
    actFotoLoeschen = pumWeitereFunktionen->addAction(QStringLiteral("Foto löschen"));
    actFotoLoeschen->setObjectName(QStringLiteral("actFotoLoeschen"));
    pumWeitereFunktionen->addSeparator();
    QAction *tel = pumWeitereFunktionen->addAction(QStringLiteral("Telefonnummern zeigen"));
    QAction *verm = pumWeitereFunktionen->addAction(QStringLiteral("Vermerke zeigen"));
    QAction *grp = pumWeitereFunktionen->addAction(QStringLiteral("Zugehörigkeit zu Gruppen zeigen"));
    // shown once the sibling search is there
    QAction *geschwister = pumWeitereFunktionen->addAction(QStringLiteral("Geschwister suchen"));
    geschwister->setObjectName(QStringLiteral("actGeschwisterSuchen"));
    // Asked each time the menu opens, so the entry follows the registration as it is then and not
    // as it was when the page was built.
    connect(pumWeitereFunktionen, &QMenu::aboutToShow, this, [geschwister] {
        geschwister->setVisible(mainwindow::StartDialogRegistriert(QStringLiteral("TFrm_GeschwisterSuchen")));
    });
    connect(geschwister, &QAction::triggered, this, [] {
        if (AktSchueler)
            mainwindow::StartDialogAufrufen(QStringLiteral("TFrm_GeschwisterSuchen"),
                                            {{QStringLiteral("Schueler_ID"), AktSchueler->ID}});
    });
    // the data-subject workbook, for administrators once its dialog is registered
    QAction *isa = pumWeitereFunktionen->addAction(
        QStringLiteral("Informationelle Selbstauskunft für markierten Schüler erstellen"));
    isa->setObjectName(QStringLiteral("mniInformationelleSELBstauskunft"));
    connect(pumWeitereFunktionen, &QMenu::aboutToShow, this, [isa] {
        isa->setVisible(mainwindow::StartDialogRegistriert(QStringLiteral("TFrm_InformationelleSELBstauskunft")));
    });
    // Asks for an ID above 0 as well, while the sibling search above is content with a current
    // student.
    connect(isa, &QAction::triggered, this, [] {
        if (AktSchueler && AktSchueler->ID > 0)
            mainwindow::StartDialogAufrufen(QStringLiteral("TFrm_InformationelleSELBstauskunft"),
                                            {{QStringLiteral("Schueler_ID"), AktSchueler->ID}});
    });
    connect(tel, &QAction::triggered, this, [] {
        if (AktSchueler)
            AktSchueler->TelNrZeigen(true);
    });
    connect(verm, &QAction::triggered, this, [] {
        if (AktSchueler)
            AktSchueler->VermerkeZeigen(true);
    });
    connect(grp, &QAction::triggered, this, [] {
        if (AktSchueler)
            AktSchueler->GruppenZeigen(true);
    });
    connect(btnWeitereFunktionen, &QPushButton::clicked, this,
            [this] { pumWeitereFunktionen->popup(QCursor::pos()); });
    connect(actFotoLoeschen, &QAction::triggered, this, [this] { FotoLoeschen(); });
    // The student and right 12 are tested again when the action fires, apart from the enabled
    // state set by anzeigen. A cancelled file dialog returns an empty name, and then nothing is
    // loaded.
    connect(actFotoLaden, &QAction::triggered, this, [this] {
        if (!AktSchueler || !darf(12))
            return;
        const QString datei = QFileDialog::getOpenFileName(this, QStringLiteral("Foto laden"), QString(),
                                                           QStringLiteral("JPG-Dateien (*.jpg)"));
        if (!datei.isEmpty() && AktSchueler->FotoLaden(datei))
            anzeigen();
    });
    lay->addWidget(btnWeitereFunktionen, 0, Qt::AlignLeft);
}

bool TAdressInhalt::darf(int recht) const
{
    return rechtIn(m_kartei, recht);
}

// Without DM1 the form stays empty, as its lists and bound fields come from there. The card is
// remembered in either case, since darf asks it for the rights.
void TAdressInhalt::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    if (DM1)
        felderAufbauen();
}

// Throws away the whole form and builds it anew, so the lists match their queries again. Pointers
// to the old controls, such as lcbxOrt, are invalid from the deletion until they are assigned
// again here.
void TAdressInhalt::felderAufbauen()
{
    delete m_felder;
    // Direct children only: the wrappers from mitKnopf delete their own contents, and a recursive
    // search would list those controls as well and delete them twice.
    qDeleteAll(m_form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // A widget can have only one layout, so the old one must go before the new QFormLayout is set
    // on m_form.
    delete m_form->layout();
    m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
    auto *form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);

    // Has no blank entry, unlike the place lists below, so a missing status is shown by index -1.
    // The item data is an int because anzeigen searches with toInt().
    lcbxStatus = new QComboBox(m_form);
    lcbxStatus->setObjectName(QStringLiteral("lcbxStatus"));
    db::DataSource *stati = DM1->dataSource(QStringLiteral("dsStatus"));
    for (const auto &[id, text] : TFeldBinder::werteAus(stati ? stati->dataset() : nullptr,
                                                        QStringLiteral("id"), QStringLiteral("text")))
        lcbxStatus->addItem(text, id.toInt());
    form->addRow(QStringLiteral("Status:"), lcbxStatus);
    connect(lcbxStatus, &QComboBox::activated, this,
            [this](int i) { StatusWaehlen(lcbxStatus->itemData(i)); });
    // Both lists are filled in the same loop and both carry the place's ID as data, the second
    // with the postcode as text. Two places that share a postcode thus stay two entries, and
    // choosing either list means choosing a place.
    lcbxOrt = new QComboBox(m_form);
    lcbxOrt->setObjectName(QStringLiteral("lcbxOrt"));
    lcbxPLZ = new QComboBox(m_form);
    lcbxPLZ->setObjectName(QStringLiteral("lcbxPLZ"));
    lcbxOrt->addItem(QString(), QVariant());
    lcbxPLZ->addItem(QString(), QVariant());
    for (const auto &[id, name] :
         TFeldBinder::werteAus(DM1->qryOrt, QStringLiteral("ID"), QStringLiteral("Bezeichnung"))) {
        lcbxOrt->addItem(name, id.toLongLong());
        lcbxPLZ->addItem(
            DM1->byKey(DM1->qryOrt, QStringLiteral("ID"), id.toLongLong(), QStringLiteral("PLZ")).toString(),
            id.toLongLong());
    }
    btnOrtHinzu = plus("btnOrtHinzu", QStringLiteral("Neuer Ort"), m_form);
    lcbxOrtsteil = new QComboBox(m_form);
    lcbxOrtsteil->setObjectName(QStringLiteral("lcbxOrtsteil"));
    btnOrtsteilHinzu = plus("btnOrtsteilHinzu", QStringLiteral("Neuer Ortsteil"), m_form);
    cbxStatkueStrasse = new TOeffnerCombo(m_form);
    cbxStatkueStrasse->setObjectName(QStringLiteral("cbxStatkueStrasse"));
    cbxStatkueStrasse->setEditable(true);
    // Typing a street and pressing Enter must not add it to the list; the typed text is meant for
    // the student's field only.
    cbxStatkueStrasse->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit *hausNr = m_felder->text(QStringLiteral("HausNr"), m_form);
    hausNr->setObjectName(QStringLiteral("edHausNr"));
    form->addRow(QStringLiteral("PLZ:"), lcbxPLZ);
    form->addRow(QStringLiteral("Ort:"), mitKnopf(lcbxOrt, btnOrtHinzu, m_form));
    form->addRow(QStringLiteral("Ortsteil:"), mitKnopf(lcbxOrtsteil, btnOrtsteilHinzu, m_form));
    form->addRow(QStringLiteral("Straße:"), cbxStatkueStrasse);
    form->addRow(QStringLiteral("Haus-Nr.:"), hausNr);
    // Tab as the rows stand: the place is made before its postcode, but shown below it.
    QWidget::setTabOrder(lcbxStatus, lcbxPLZ);
    QWidget::setTabOrder(lcbxPLZ, lcbxOrt);
    QWidget::setTabOrder(lcbxOrt, btnOrtHinzu);
    // the contact fields whose double-click mails or dials (see karteidoppelklicks)
    for (const auto &[feld, name, caption] :
         {std::tuple{"Telefon", "edTelefon", "Telefon:"}, std::tuple{"Fax", "edFax", "Mobil-Nr.:"},
          std::tuple{"EMail", "edEMail", "E-Mail:"}, std::tuple{"SchulEmail", "edSchulEMail", "Schul-E-Mail:"}}) {
        QLineEdit *e = m_felder->text(QString::fromLatin1(feld), m_form);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromUtf8(caption), e);
    }

    connect(lcbxOrt, &QComboBox::activated, this, [this](int i) { OrtWaehlen(lcbxOrt->itemData(i)); });
    connect(lcbxPLZ, &QComboBox::activated, this, [this](int i) { PLZWaehlen(lcbxPLZ->itemData(i)); });
    connect(lcbxOrtsteil, &QComboBox::activated, this, [this](int i) {
        if (!AktSchueler || !darf(12) || !AktSchueler->Aktivieren())
            return;
        const QVariant id = lcbxOrtsteil->itemData(i);
        // The blank entry carries no value, so its text is empty and the field is set to null
        // instead of to an empty value.
        DM1->qrySchueler->fieldByName(QStringLiteral("Ortsteil_ID"))
            ->setValue(id.toString().isEmpty() ? QVariant() : id);
    });
    // The place is handed over as a function that reads the combo when called, so the street list
    // can follow a later change of place without being set up again.
    cbxStatkueStrasse->AlsStrassenliste([this] { return lcbxOrt->currentText(); },
                                        [this](const QString &strasse) { StrasseSetzen(strasse); });
    connect(btnOrtHinzu, &QPushButton::clicked, this, [this] {
        TBasisObjekt *orte = KatalogObjekt(QStringLiteral("OrtObjekt"));
        if (!orte || !AktSchueler || !darf(12) || !AktSchueler->Aktivieren())
            return;
        // The new entry's ID comes back as text. An empty one ends the handler before the lists or
        // the row are touched.
        const QString id = orte->NeuerWert();
        if (id.isEmpty())
            return;
        // This comes before the steps below because both depend on qryOrt: the rebuilt combos are
        // filled from it, and OrtGewaehlt is given it along with the new ID.
        DM1->LookupListenAktualisieren(DM1->qryOrt);
        felderAufbauen();
        // the new place with its own postcode, as a choice in the look-up would give
        personaldaten::OrtGewaehlt(*DM1->qrySchueler, *DM1->qryOrt, id.toLongLong(), true, true);
        anzeigen();
    });
    connect(btnOrtsteilHinzu, &QPushButton::clicked, this, [this] {
        TBasisObjekt *teile = KatalogObjekt(QStringLiteral("OrtsteilObjekt"));
        if (!teile || !AktSchueler || !darf(12) || !AktSchueler->Aktivieren())
            return;
        const QString id = teile->NeuerWert();
        if (id.isEmpty())
            return;
        DM1->qrySchueler->fieldByName(QStringLiteral("Ortsteil_ID"))->setValue(id.toLongLong());
        anzeigen();
    });
    if (db::DataSource *ds = DM1->dataSource(QStringLiteral("dsSchueler"))) {
        connect(ds, &db::DataSource::dataChanged, this, [this](db::Field *) { anzeigen(); });
        connect(ds, &db::DataSource::stateChanged, this, [this] { anzeigen(); });
    }
    anzeigen();
}

// Brings the row into the controls. While m_lesend is set, a nested call returns at once and
// StrasseSetzen refuses to write, so signals raised by the filling change nothing.
void TAdressInhalt::anzeigen()
{
    if (!lcbxOrt || m_lesend)
        return;
    m_lesend = true;
    const QVariant ort = feldWert("Ort_ID");
    const int st = lcbxStatus->findData(feldWert("Status").toInt());
    // The null test is needed because feldWert turns a missing status into 0 through toInt(),
    // which could match a real entry with ID 0. A status that is not in the list gives -1 from
    // findData anyway.
    lcbxStatus->setCurrentIndex(feldWert("Status").isNull() ? -1 : st);
    comboAuf(lcbxOrt, ort);
    comboAuf(lcbxPLZ, ort);
    // Rebuilt on each pass because the districts depend on the place. The blank entry comes first,
    // as comboAuf needs it at index 0.
    lcbxOrtsteil->clear();
    lcbxOrtsteil->addItem(QString(), QVariant());
    // the districts of the student's place: compared by value, no filter text built from data
    db::Query *teile = DM1 ? DM1->qryOrtsteil : nullptr;
    if (teile && teile->isActive() && !ort.isNull()) {
        const int iOrt = teile->fieldIndex(QStringLiteral("Ort_ID"));
        const int iID = teile->fieldIndex(QStringLiteral("ID"));
        const int iText = teile->fieldIndex(QStringLiteral("Bezeichnung"));
        // If a column is missing, fieldIndex is negative and the list keeps just its blank entry
        // instead of reading rows by a wrong index.
        if (iOrt >= 0 && iID >= 0 && iText >= 0)
            for (int r = 0; r < teile->recordCount(); ++r)
                if (teile->rowValue(r, iOrt) == ort)
                    lcbxOrtsteil->addItem(teile->rowValue(r, iText).toString(), teile->rowValue(r, iID));
    }
    // Must follow the filling above. A stored district that belongs to another place is not in the
    // list and shows as blank; the field itself is not changed by that.
    comboAuf(lcbxOrtsteil, feldWert("Ortsteil_ID"));
    // The row can change while the user is typing a street; overwriting the text then would lose
    // the input.
    if (!cbxStatkueStrasse->lineEdit()->hasFocus())
        cbxStatkueStrasse->setEditText(feldWert("Strassenname").toString());
    // The same row and right that the write methods ask for, so the controls are disabled where a
    // choice would be refused for these reasons.
    const bool schreibbar = SchuelerZeile() && darf(12);
    for (QWidget *w : {static_cast<QWidget *>(lcbxStatus), static_cast<QWidget *>(lcbxOrt),
                       static_cast<QWidget *>(lcbxPLZ), static_cast<QWidget *>(lcbxOrtsteil),
                       static_cast<QWidget *>(cbxStatkueStrasse), static_cast<QWidget *>(btnOrtHinzu),
                       static_cast<QWidget *>(btnOrtsteilHinzu)})
        w->setEnabled(schreibbar);
    // A photo counts as present only when the field holds exactly "+"; other contents, or no row,
    // leave the delete action disabled.
    const bool foto = feldWert("FotoVorhanden").toString() == QLatin1String("+");
    actFotoLaden->setEnabled(schreibbar);
    actFotoLoeschen->setEnabled(schreibbar && foto);
    // The only place that lifts the guard. An early return added between setting it and this line
    // would stop further display and street entry for good.
    m_lesend = false;
}

// The bound text fields are refreshed by the binder, the combos and enabled states by anzeigen, so
// both calls are needed. The binder is missing if the page was set up without DM1.
void TAdressInhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    anzeigen();
}

// Aktivieren() stands last in the test, so it is not called when student, row or right is missing,
// and if it refuses nothing is written.
bool TAdressInhalt::OrtWaehlen(const QVariant &ortID, bool fokus)
{
    if (!AktSchueler || !SchuelerZeile() || !darf(12) || !AktSchueler->Aktivieren())
        return false;
    const QVariant id = ortID.toString().isEmpty() ? QVariant() : ortID;
    const bool ok = personaldaten::OrtGewaehlt(*DM1->qrySchueler, *DM1->qryOrt, id, fokus, true);
    // Runs for a failed choice too, so both place combos return to what the row holds, and it
    // refills the districts for the new place.
    anzeigen();
    return ok;
}

// The postcode list carries place IDs, so the choice goes through OrtWaehlen first. If that fails,
// the old district, street and house number stay as they are.
bool TAdressInhalt::PLZWaehlen(const QVariant &ortID, bool fokus)
{
    if (!OrtWaehlen(ortID, fokus))
        return false;
    // another postcode: district, street and house number belong to the old address
    for (const char *f : {"Ortsteil_ID", "Strassenname", "HausNr"})
        if (db::Field *feld = DM1->qrySchueler->findField(QString::fromLatin1(f)))
            feld->setValue(QVariant());
    // OrtWaehlen has already redrawn, but before the three fields were emptied, so a second pass
    // is needed to show them blank.
    anzeigen();
    return true;
}

bool TAdressInhalt::StrasseSetzen(const QString &strasse)
{
    db::Query *q = SchuelerZeile();
    if (!q || m_lesend)
        return false;
    db::Field *f = q->fieldByName(QStringLiteral("Strassenname"));
    const QString neu = strasse.trimmed();
    // Compared after trimming and before Aktivieren(), so leaving the field unchanged, or with
    // only a space added, does not start a change. False here means nothing was written, not that
    // an error occurred.
    if (f->asString() == neu)
        return false;
    if (!darf(12) || !AktSchueler || !AktSchueler->Aktivieren()) {
        // Puts the stored street back after a refusal, though anzeigen leaves the text alone as
        // long as the field has the focus.
        anzeigen();
        return false;
    }
    // An emptied street is stored as null, not as an empty text.
    return f->setValue(neu.isEmpty() ? QVariant() : QVariant(neu));
}

bool TAdressInhalt::StatusWaehlen(const QVariant &status)
{
    db::Query *q = SchuelerZeile();
    // An unchanged status counts as nothing to do and ends before Aktivieren(). The redraw sets
    // the combo back to the stored status after a refusal.
    if (!q || !darf(12) || !AktSchueler || status == feldWert("Status") || !AktSchueler->Aktivieren()) {
        anzeigen();
        return false;
    }
    // Must be read before the next line overwrites it, as StatusPruefen gets the old value beside
    // the already changed row.
    const QVariant alt = feldWert("Status");
    q->fieldByName(QStringLiteral("Status"))->setValue(status);
    // the selection is the category filter where the list has it, else the quick filter's status list
    personaldaten::TStatusAuswahl auswahl;
    auswahl.ohneFilterung = TessilSettings && TessilSettings->FStatusWechselOhneFilterung;
    // The card exists at this point: darf(12) returns false without one, and the method would have
    // ended above.
    const auto &kategorie = m_kartei->Umgebung().StatusImKategorieFilter;
    if (kategorie && kategorie(status.toInt()).has_value()) {
        // The function is captured by value, so the selection keeps its own copy beyond this
        // block. A status the category filter does not know counts as not selected.
        auswahl.gewaehlt = [kategorie](int s) { return kategorie(s).value_or(false); };
    } else if (auto *liste = window()->findChild<QListWidget *>(QStringLiteral("clbxStatusAusw"))) {
        // Reached when the category filter is absent or has no answer for the new status. The
        // checked entries are collected now, so the check works on the selection as it stands at
        // the change.
        auswahl.schnellfilter = true;
        for (int i = 0; i < liste->count(); ++i)
            if (liste->item(i)->checkState() == Qt::Checked)
                auswahl.schnellfilterStatus << liste->item(i)->data(Qt::UserRole).toInt();
    }
    const bool ok = personaldaten::StatusPruefen(*q, alt, auswahl);
    // The combo is set from the row again, so it shows whatever status the row holds after the
    // check and not simply what was picked.
    anzeigen();
    return ok;
}

// Student, row and right are tested before the question is asked, so nobody confirms a deletion
// that would be refused. Answering no and a failed deletion both return false and leave the
// buttons as they are.
bool TAdressInhalt::FotoLoeschen()
{
    if (!AktSchueler || !SchuelerZeile() || !darf(12))
        return false;
    if (util::MessageDialog(QStringLiteral("Foto löschen?"), util::mtConfirmation, util::mbYesNo) !=
        util::mrYes)
        return false;
    if (!AktSchueler->FotoLoeschen())
        return false;
    // Both buttons are switched off directly here, the card's one for showing the photo included,
    // which anzeigen does not handle.
    actFotoLoeschen->setEnabled(false);
    if (m_kartei && m_kartei->btnFotoZeigen)
        m_kartei->btnFotoZeigen->setEnabled(false);
    return true;
}

// ---------------------------------------------------------------- Individualdaten II

TIndividual2Inhalt::TIndividual2Inhalt(QWidget *parent)
    : TSchuelerFormInhalt(parent, QStringLiteral("pnlBerufsqualifikation"))
{
}

void TIndividual2Inhalt::Einrichten(TSchuelerKartei &kartei)
{
    // The code below uses m_form and m_felder without further tests, so it may run only after
    // FormNeuAufbauen has reported success.
    if (!FormNeuAufbauen(kartei))
        return;
    auto *lay = new QVBoxLayout(m_form);
    lay->setContentsMargins(0, 0, 0, 0);

    // the vocational base data (the layout rules show them at WB, BK and SB)
    auto *beruf = new QGroupBox(QStringLiteral("Berufliche Qualifikation"), m_form);
    beruf->setObjectName(QStringLiteral("layBasisDatenTop2"));
    auto *bForm = new QFormLayout(beruf);
    edBerufsqualifikation = m_felder->text(QStringLiteral("Berufsqualifikation"), beruf);
    edBerufsqualifikation->setObjectName(QStringLiteral("edBerufsqualifikation"));
    btnBerufsQuali = new QPushButton(QStringLiteral("..."), beruf);
    btnBerufsQuali->setObjectName(QStringLiteral("btnBerufsQuali"));
    btnBerufsQuali->setToolTip(QStringLiteral("Fachklasse suchen"));
    btnBerufsQuali->setFixedWidth(32);
    bForm->addRow(QStringLiteral("Berufsqualifikation:"), mitKnopf(edBerufsqualifikation, btnBerufsQuali, beruf));
    lay->addWidget(beruf);

    connect(btnBerufsQuali, &QPushButton::clicked, this, [this] { BerufsqualifikationSuchen(); });
    if (db::DataSource *ds = DM1->dataSource(QStringLiteral("dsSchueler")))
        connect(ds, &db::DataSource::stateChanged, this, [this] { anzeigen(); });
    anzeigen();
}

// Sets only the search button; the text field beside it belongs to the binder.
void TIndividual2Inhalt::anzeigen()
{
    if (btnBerufsQuali)
        btnBerufsQuali->setEnabled(SchuelerZeile() && darf(12));
}

void TIndividual2Inhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    anzeigen();
}

// "10-123-00" gives "12300". With fewer than three parts, as in "10-123", the result is empty, and
// parts after the third are ignored.
QString FachklSIMAusKennung(const QString &kennung)
{
    // "bkindex-key-addition": the statistics key joins the second and the third part
    const QStringList teile = kennung.split(u'-');
    return teile.size() >= 3 ? teile.at(1) + teile.at(2) : QString();
}

bool TIndividual2Inhalt::BerufsqualifikationSuchen()
{
    db::Query *q = SchuelerZeile();
    if (!q || !darf(12) || !AktSchueler)
        return false;
    // the catalogue's category of occupations
    QString kennung, text;
    // The order within the condition matters: Aktivieren() is reached only after a choice was
    // made, so cancelling the catalogue leaves the student untouched. Of the two results only the
    // text is stored; the key is not used here.
    if (!FachklasseAusKatalogWaehlen(this, 10, feldWert("Geschlecht").toInt(), &kennung, &text) ||
        !AktSchueler->Aktivieren())
        return false;
    // The last argument is where BerufWaehlen passes its right check; here it is true because
    // darf(12) was already tested above.
    return personaldaten::FeldInBearbeitungSetzen(*q, QStringLiteral("Berufsqualifikation"), text, true);
}

// ---------------------------------------------------------------- vocational data

TBerufsdatenInhalt::TBerufsdatenInhalt(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlBerufsdaten"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pnlIndivR2 = new QWidget(this);
    pnlIndivR2->setObjectName(QStringLiteral("pnlIndivR2"));
    new QVBoxLayout(pnlIndivR2);
    pnlIndivR2->layout()->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pnlIndivR2);
    // built here, not with the data: the layout rules and the "+" beside find them from the start
    pnlIndivR4a = new QWidget(this);
    pnlIndivR4a->setObjectName(QStringLiteral("pnlIndivR4a"));
    auto *form = new QFormLayout(pnlIndivR4a);
    form->setContentsMargins(0, 0, 0, 0);
    lblBeruf = new QLabel(QStringLiteral("Beruf:"), pnlIndivR4a);
    lblBeruf->setObjectName(QStringLiteral("lblBeruf"));
    lcbxBeruf = new QComboBox(pnlIndivR4a);
    lcbxBeruf->setObjectName(QStringLiteral("lcbxBeruf"));
    // Together with the minimum of 12 characters this bases the width on a fixed length, so one
    // long occupation in the catalogue cannot stretch the whole page.
    lcbxBeruf->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lcbxBeruf->setMinimumContentsLength(12);
    lblBeruf->setBuddy(lcbxBeruf);
    btnBerufHinzu = plus("btnBerufHinzu", QStringLiteral("Neuer Beruf"), pnlIndivR4a);
    form->addRow(lblBeruf, mitKnopf(lcbxBeruf, btnBerufHinzu, pnlIndivR4a));
    lay->addWidget(pnlIndivR4a);
    // Passes the text, not an ID: the entries carry no data, and the student's field stores the
    // occupation by its name.
    connect(lcbxBeruf, &QComboBox::activated, this, [this](int i) { BerufWaehlen(lcbxBeruf->itemText(i)); });
}

bool TBerufsdatenInhalt::darf(int recht) const
{
    return rechtIn(m_kartei, recht);
}

void TBerufsdatenInhalt::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    if (!DM1)
        return;
    // Makes a repeated call possible. The check box is placed in pnlIndivR2, which survives, so it
    // has to be deleted separately from the binder or a second one would appear beside it.
    delete m_felder;
    delete m_ausbildung;
    m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
    m_ausbildung = m_felder->check(QStringLiteral("HatBerufsausbildung"),
                                   QStringLiteral("Berufsausbildung vorhanden"), pnlIndivR2);
    m_ausbildung->setObjectName(QStringLiteral("chbxHatBerufsausbildung"));
    pnlIndivR2->layout()->addWidget(m_ausbildung);
    // Without this each further call would add another pair of connections, and one change of the
    // row would run anzeigen several times.
    for (const QMetaObject::Connection &v : std::as_const(m_verbindungen))
        disconnect(v);
    m_verbindungen.clear();
    if (db::DataSource *ds = DM1->dataSource(QStringLiteral("dsSchueler")))
        m_verbindungen = {connect(ds, &db::DataSource::dataChanged, this, [this](db::Field *) { anzeigen(); }),
                          connect(ds, &db::DataSource::stateChanged, this, [this] { anzeigen(); })};
    m_felder->anzeigen();
    anzeigen();
}

void TBerufsdatenInhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    anzeigen();
}

void TBerufsdatenInhalt::anzeigen()
{
    // the catalogue may have grown by "+": the list is read anew each time
    const QSignalBlocker block(lcbxBeruf);
    lcbxBeruf->clear();
    // Also serves a student without an occupation: the empty text is found here at index 0, so no
    // extra entry is added for it below.
    lcbxBeruf->addItem(QString());
    if (DM1 && DM1->qryBeschaeftigungsart)
        for (const auto &[text, t] : TFeldBinder::werteAus(DM1->qryBeschaeftigungsart, QStringLiteral("Bezeichnung"),
                                                           QStringLiteral("Bezeichnung")))
            lcbxBeruf->addItem(text);
    // a stored occupation outside the catalogue still shows
    const QString jetzt = feldWert("Beruf").toString();
    int i = lcbxBeruf->findText(jetzt);
    if (i < 0) {
        lcbxBeruf->addItem(jetzt);
        // With five catalogue entries the blank is 0 and the catalogue 1 to 5; the stored text
        // becomes the seventh entry, index 6. It lives in the combo only and vanishes with the
        // next clear().
        i = lcbxBeruf->count() - 1;
    }
    lcbxBeruf->setCurrentIndex(i);
    lcbxBeruf->setEnabled(SchuelerZeile() && darf(12));
}

// Picking the occupation already stored writes nothing. The right is not tested here but handed on
// to FeldInBearbeitungSetzen, and the redraw afterwards shows the stored value whether or not the
// change was accepted.
bool TBerufsdatenInhalt::BerufWaehlen(const QString &beruf)
{
    db::Query *q = SchuelerZeile();
    if (!q || !AktSchueler || beruf == feldWert("Beruf").toString()) {
        anzeigen();
        return false;
    }
    const bool ok = personaldaten::FeldInBearbeitungSetzen(*q, QStringLiteral("Beruf"), beruf, darf(12));
    anzeigen();
    return ok;
}

} // namespace mainwindow

// The address and the occupation are separate classes entered under the same panel name,
// "pnlIndivR", so neither can assume it has that page to itself.
TESSIL_KARTEI_SEITE("pnlIndivR", 10, mainwindow::TAdressInhalt);
TESSIL_KARTEI_SEITE("pnlIndivR", 20, mainwindow::TBerufsdatenInhalt);
TESSIL_KARTEI_SEITE("pnlIndiv2", 10, mainwindow::TIndividual2Inhalt);
