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

bool rechtIn(const QPointer<TSchuelerKartei> &kartei, int recht)
{
    if (!kartei)
        return false;
    const TKarteiUmgebung &u = kartei->Umgebung();
    return (u.IsAdmin && u.IsAdmin()) || (u.Darf && u.Darf(recht));
}

db::Query *zeile()
{
    if (!DM1 || !DM1->qrySchueler->isActive() || DM1->qrySchueler->isEmpty())
        return nullptr;
    return DM1->qrySchueler;
}

QVariant feldWert(const char *feld)
{
    db::Query *q = zeile();
    const db::Field *f = q ? q->findField(QString::fromLatin1(feld)) : nullptr;
    return f ? f->value() : QVariant();
}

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

QWidget *mitKnopf(QWidget *feld, QWidget *knopf, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(feld, 1);
    l->addWidget(knopf);
    return w;
}

const QStringList kSchulformen{QStringLiteral("G"),  QStringLiteral("H"),  QStringLiteral("V"),
                               QStringLiteral("S"),  QStringLiteral("R"),  QStringLiteral("GE"),
                               QStringLiteral("FW"), QStringLiteral("GY"), QStringLiteral("WB"),
                               QStringLiteral("BK"), QStringLiteral("SR"), QStringLiteral("SG"),
                               QStringLiteral("SB"), QStringLiteral("SK"), QStringLiteral("GM")};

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

void TAdressInhalt::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    if (DM1)
        felderAufbauen();
}

void TAdressInhalt::felderAufbauen()
{
    delete m_felder;
    qDeleteAll(m_form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_form->layout();
    m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
    auto *form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);

    lcbxStatus = new QComboBox(m_form);
    lcbxStatus->setObjectName(QStringLiteral("lcbxStatus"));
    db::DataSource *stati = DM1->dataSource(QStringLiteral("dsStatus"));
    for (const auto &[id, text] : TFeldBinder::werteAus(stati ? stati->dataset() : nullptr,
                                                        QStringLiteral("id"), QStringLiteral("text")))
        lcbxStatus->addItem(text, id.toInt());
    form->addRow(QStringLiteral("Status:"), lcbxStatus);
    connect(lcbxStatus, &QComboBox::activated, this,
            [this](int i) { StatusWaehlen(lcbxStatus->itemData(i)); });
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
    cbxStatkueStrasse->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit *hausNr = m_felder->text(QStringLiteral("HausNr"), m_form);
    hausNr->setObjectName(QStringLiteral("edHausNr"));
    form->addRow(QStringLiteral("PLZ:"), lcbxPLZ);
    form->addRow(QStringLiteral("Ort:"), mitKnopf(lcbxOrt, btnOrtHinzu, m_form));
    form->addRow(QStringLiteral("Ortsteil:"), mitKnopf(lcbxOrtsteil, btnOrtsteilHinzu, m_form));
    form->addRow(QStringLiteral("Straße:"), cbxStatkueStrasse);
    form->addRow(QStringLiteral("Haus-Nr.:"), hausNr);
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
        DM1->qrySchueler->fieldByName(QStringLiteral("Ortsteil_ID"))
            ->setValue(id.toString().isEmpty() ? QVariant() : id);
    });
    cbxStatkueStrasse->AlsStrassenliste([this] { return lcbxOrt->currentText(); },
                                        [this](const QString &strasse) { StrasseSetzen(strasse); });
    connect(btnOrtHinzu, &QPushButton::clicked, this, [this] {
        TBasisObjekt *orte = KatalogObjekt(QStringLiteral("OrtObjekt"));
        if (!orte || !AktSchueler || !darf(12) || !AktSchueler->Aktivieren())
            return;
        const QString id = orte->NeuerWert();
        if (id.isEmpty())
            return;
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

void TAdressInhalt::anzeigen()
{
    if (!lcbxOrt || m_lesend)
        return;
    m_lesend = true;
    const QVariant ort = feldWert("Ort_ID");
    const int st = lcbxStatus->findData(feldWert("Status").toInt());
    lcbxStatus->setCurrentIndex(feldWert("Status").isNull() ? -1 : st);
    comboAuf(lcbxOrt, ort);
    comboAuf(lcbxPLZ, ort);
    lcbxOrtsteil->clear();
    lcbxOrtsteil->addItem(QString(), QVariant());
    // the districts of the student's place: compared by value, no filter text built from data
    db::Query *teile = DM1 ? DM1->qryOrtsteil : nullptr;
    if (teile && teile->isActive() && !ort.isNull()) {
        const int iOrt = teile->fieldIndex(QStringLiteral("Ort_ID"));
        const int iID = teile->fieldIndex(QStringLiteral("ID"));
        const int iText = teile->fieldIndex(QStringLiteral("Bezeichnung"));
        if (iOrt >= 0 && iID >= 0 && iText >= 0)
            for (int r = 0; r < teile->recordCount(); ++r)
                if (teile->rowValue(r, iOrt) == ort)
                    lcbxOrtsteil->addItem(teile->rowValue(r, iText).toString(), teile->rowValue(r, iID));
    }
    comboAuf(lcbxOrtsteil, feldWert("Ortsteil_ID"));
    if (!cbxStatkueStrasse->lineEdit()->hasFocus())
        cbxStatkueStrasse->setEditText(feldWert("Strassenname").toString());
    const bool schreibbar = zeile() && darf(12);
    for (QWidget *w : {static_cast<QWidget *>(lcbxStatus), static_cast<QWidget *>(lcbxOrt),
                       static_cast<QWidget *>(lcbxPLZ), static_cast<QWidget *>(lcbxOrtsteil),
                       static_cast<QWidget *>(cbxStatkueStrasse), static_cast<QWidget *>(btnOrtHinzu),
                       static_cast<QWidget *>(btnOrtsteilHinzu)})
        w->setEnabled(schreibbar);
    const bool foto = feldWert("FotoVorhanden").toString() == QLatin1String("+");
    actFotoLaden->setEnabled(schreibbar);
    actFotoLoeschen->setEnabled(schreibbar && foto);
    m_lesend = false;
}

void TAdressInhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    anzeigen();
}

bool TAdressInhalt::OrtWaehlen(const QVariant &ortID, bool fokus)
{
    if (!AktSchueler || !zeile() || !darf(12) || !AktSchueler->Aktivieren())
        return false;
    const QVariant id = ortID.toString().isEmpty() ? QVariant() : ortID;
    const bool ok = personaldaten::OrtGewaehlt(*DM1->qrySchueler, *DM1->qryOrt, id, fokus, true);
    anzeigen();
    return ok;
}

bool TAdressInhalt::PLZWaehlen(const QVariant &ortID, bool fokus)
{
    if (!OrtWaehlen(ortID, fokus))
        return false;
    // another postcode: district, street and house number belong to the old address
    for (const char *f : {"Ortsteil_ID", "Strassenname", "HausNr"})
        if (db::Field *feld = DM1->qrySchueler->findField(QString::fromLatin1(f)))
            feld->setValue(QVariant());
    anzeigen();
    return true;
}

bool TAdressInhalt::StrasseSetzen(const QString &strasse)
{
    db::Query *q = zeile();
    if (!q || m_lesend)
        return false;
    db::Field *f = q->fieldByName(QStringLiteral("Strassenname"));
    const QString neu = strasse.trimmed();
    if (f->asString() == neu)
        return false;
    if (!darf(12) || !AktSchueler || !AktSchueler->Aktivieren()) {
        anzeigen();
        return false;
    }
    return f->setValue(neu.isEmpty() ? QVariant() : QVariant(neu));
}

bool TAdressInhalt::StatusWaehlen(const QVariant &status)
{
    db::Query *q = zeile();
    if (!q || !darf(12) || !AktSchueler || status == feldWert("Status") || !AktSchueler->Aktivieren()) {
        anzeigen();
        return false;
    }
    const QVariant alt = feldWert("Status");
    q->fieldByName(QStringLiteral("Status"))->setValue(status);
    // the selection is the status check list beside the student list
    personaldaten::TStatusAuswahl auswahl;
    auswahl.ohneFilterung = TessilSettings && TessilSettings->FStatusWechselOhneFilterung;
    if (auto *liste = window()->findChild<QListWidget *>(QStringLiteral("clbxStatusAusw"))) {
        auswahl.schnellfilter = true;
        for (int i = 0; i < liste->count(); ++i)
            if (liste->item(i)->checkState() == Qt::Checked)
                auswahl.schnellfilterStatus << liste->item(i)->data(Qt::UserRole).toInt();
    }
    const bool ok = personaldaten::StatusPruefen(*q, alt, auswahl);
    anzeigen();
    return ok;
}

bool TAdressInhalt::FotoLoeschen()
{
    if (!AktSchueler || !zeile() || !darf(12))
        return false;
    if (util::MessageDialog(QStringLiteral("Foto löschen?"), util::mtConfirmation, util::mbYesNo) !=
        util::mrYes)
        return false;
    if (!AktSchueler->FotoLoeschen())
        return false;
    actFotoLoeschen->setEnabled(false);
    if (m_kartei && m_kartei->btnFotoZeigen)
        m_kartei->btnFotoZeigen->setEnabled(false);
    return true;
}

// ---------------------------------------------------------------- Individualdaten II

TIndividual2Inhalt::TIndividual2Inhalt(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlSchulen"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_form = new QWidget(this);
    lay->addWidget(m_form);
}

bool TIndividual2Inhalt::darf(int recht) const
{
    return rechtIn(m_kartei, recht);
}

void TIndividual2Inhalt::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    if (!DM1)
        return;
    delete m_felder;
    qDeleteAll(m_form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_form->layout();
    m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
    auto *lay = new QVBoxLayout(m_form);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *ls = new QGroupBox(QStringLiteral("Vor der Aufnahme besuchte Schule /Einrichtung"), m_form);
    ls->setObjectName(QStringLiteral("gbVorherigeSchule"));
    auto *lsForm = new QFormLayout(ls);
    edLSSchulName = m_felder->text(QStringLiteral("LSSchulName"), ls);
    edLSSchulName->setObjectName(QStringLiteral("lcbxLSSchulName"));
    m_felder->nurAnzeige(edLSSchulName);
    btnLSSchuleWaehlen = new QPushButton(QStringLiteral("..."), ls);
    btnLSSchuleWaehlen->setObjectName(QStringLiteral("btnLSSchuleWaehlen"));
    btnLSSchuleWaehlen->setToolTip(QStringLiteral("Schule auswählen"));
    btnLSSchuleWaehlen->setFixedWidth(32);
    btnSchuleHinzu = plus("btnSchuleHinzu", QStringLiteral("Neue Schule"), ls);
    auto *lsZeile = mitKnopf(edLSSchulName, btnLSSchuleWaehlen, ls);
    lsZeile->layout()->addWidget(btnSchuleHinzu);
    btnLSAdresse = new QPushButton(QStringLiteral("Adresse"), ls);
    btnLSAdresse->setObjectName(QStringLiteral("btnLSAdresse"));
    lsZeile->layout()->addWidget(btnLSAdresse);
    auto *lblLSName = new QLabel(QStringLiteral("Schule:"), ls);
    lblLSName->setObjectName(QStringLiteral("lblLSName"));
    lsForm->addRow(lblLSName, lsZeile);
    lcbxLSSchulform = new QComboBox(ls);
    lcbxLSSchulform->setObjectName(QStringLiteral("lcbxLSSchulform"));
    lcbxLSSchulform->addItem(QString());
    lcbxLSSchulform->addItems(kSchulformen);
    lsForm->addRow(QStringLiteral("Schulform:"), lcbxLSSchulform);
    lblLSSchulformSIM = new QLabel(ls);
    lblLSSchulformSIM->setObjectName(QStringLiteral("lblLSSchulformSIM"));
    lblLSSchulformSIM->hide(); // shown by the origin-form list below
    db::Dataset *zj = rest::DM_REST ? rest::DM_REST->mtblASDZulJahrgaenge : nullptr;
    db::Dataset *ha = rest::DM_REST ? rest::DM_REST->mtblASDHerkunftsarten : nullptr;
    db::Dataset *aa = rest::DM_REST ? rest::DM_REST->mtblASDAbgangsarten : nullptr;
    db::Dataset *hs = rest::DM_REST ? rest::DM_REST->mtblASDHerkunftsschulformen : nullptr;
    lcbxHerkunftsSF = katalogCombo("lcbxHerkunftsSF", QStringLiteral("LSSchulformSIM"), hs,
                                   int(personaldaten::TLSKatalog::HerkunftsSF));
    lsForm->addRow(QStringLiteral("Herkunftsschulform (Statistik):"), lcbxHerkunftsSF);
    lcbxLSJahrgang = katalogCombo("lcbxLSJahrgang", QStringLiteral("LSJahrgang"), zj,
                                  int(personaldaten::TLSKatalog::Jahrgang));
    lsForm->addRow(QStringLiteral("Jahrgang:"), lcbxLSJahrgang);
    lcbxLSVersetzung = katalogCombo("lcbxLSVersetzung", QStringLiteral("LSVersetzung"), ha,
                                    int(personaldaten::TLSKatalog::Versetzung));
    lsForm->addRow(QStringLiteral("Versetzung:"), lcbxLSVersetzung);
    lcbxLSAbschlussEh = katalogCombo("lcbxLSAbschlussEh", QStringLiteral("LSEntlassArt"), aa,
                                     int(personaldaten::TLSKatalog::AbschlussEh));
    // the list shows the qualification's text, the field beside it the stored statistics key
    QLineEdit *lsSchluessel = m_felder->text(QStringLiteral("LSEntlassArt"), ls);
    lsSchluessel->setObjectName(QStringLiteral("edLSAbschluss"));
    m_felder->nurAnzeige(lsSchluessel);
    lsSchluessel->setMaximumWidth(60);
    auto *lblLSAbschlussArt = new QLabel(QStringLiteral("Abschluss:"), ls);
    lblLSAbschlussArt->setObjectName(QStringLiteral("lblLSAbschlussArt"));
    lsForm->addRow(lblLSAbschlussArt, mitKnopf(lcbxLSAbschlussEh, lsSchluessel, ls));
    QLineEdit *lsDatum = m_felder->text(QStringLiteral("LSSchulEntlassDatum"), ls);
    lsDatum->setObjectName(QStringLiteral("edLSSchulEntlassDatum"));
    lsForm->addRow(QStringLiteral("Entlassdatum:"), lsDatum);
    QComboBox *lsGrund = GrundAuswahl(QStringLiteral("LSEntlassgrund"), [this] { return darf(12); }, ls);
    lsGrund->setObjectName(QStringLiteral("cbxLSBem"));
    lsForm->addRow(QStringLiteral("Entlassgrund:"), lsGrund);
    QLineEdit *lsBemerkung = m_felder->text(QStringLiteral("LSBemerkung"), ls);
    lsBemerkung->setObjectName(QStringLiteral("edLSBemerkung"));
    lsForm->addRow(QStringLiteral("Bemerkung:"), lsBemerkung);
    QLineEdit *lsSgl = m_felder->text(QStringLiteral("LSSGL"), ls);
    lsSgl->setObjectName(QStringLiteral("edLSSGL"));
    lsForm->addRow(QStringLiteral("Gliederung:"), lsSgl);
    lblLSFachKlasse = new QLabel(QStringLiteral("Fachklasse:"), ls);
    lblLSFachKlasse->setObjectName(QStringLiteral("lblLSFachKlasse"));
    edLSFachKlasse = m_felder->text(QStringLiteral("LSFachklKennung"), ls);
    edLSFachKlasse->setObjectName(QStringLiteral("edLSFachKlasse"));
    btnLSFachKlasse = new QPushButton(QStringLiteral("Suchen"), ls);
    btnLSFachKlasse->setObjectName(QStringLiteral("btnLSFachKlasse"));
    auto *fk = new QWidget(ls);
    auto *fkl = new QHBoxLayout(fk);
    fkl->setContentsMargins(0, 0, 0, 0);
    fkl->addWidget(edLSFachKlasse, 1);
    fkl->addWidget(btnLSFachKlasse);
    lsForm->addRow(lblLSFachKlasse, fk);
    lay->addWidget(ls);

    auto *zs = new QGroupBox(QStringLiteral("Wechsel zu aufnehmender Schule"), m_form);
    zs->setObjectName(QStringLiteral("gbNeueSchule"));
    auto *zsForm = new QFormLayout(zs);
    edZSSchulName = m_felder->text(QStringLiteral("ZSSchulName"), zs);
    edZSSchulName->setObjectName(QStringLiteral("lcbxZukSchule"));
    m_felder->nurAnzeige(edZSSchulName);
    btnZukSchuleWaehlen = new QPushButton(QStringLiteral("..."), zs);
    btnZukSchuleWaehlen->setObjectName(QStringLiteral("btnZukSchuleWaehlen"));
    btnZukSchuleWaehlen->setToolTip(QStringLiteral("Schule auswählen"));
    btnZukSchuleWaehlen->setFixedWidth(32);
    btnSchuleNeuHinzu = plus("btnSchuleNeuHinzu", QStringLiteral("Neue Schule"), zs);
    auto *zsZeile = mitKnopf(edZSSchulName, btnZukSchuleWaehlen, zs);
    zsZeile->layout()->addWidget(btnSchuleNeuHinzu);
    btnAdresseZS = new QPushButton(QStringLiteral("Adresse"), zs);
    btnAdresseZS->setObjectName(QStringLiteral("btnAdresseZS"));
    zsZeile->layout()->addWidget(btnAdresseZS);
    zsForm->addRow(QStringLiteral("Schule:"), zsZeile);
    auto *zsKnoepfe = new QHBoxLayout;
    // a school change through the central installation; shown by the layout rules only there
    btnSchulwechsel = new QPushButton(QStringLiteral("Schulwechsel"), zs);
    btnSchulwechsel->setObjectName(QStringLiteral("btnSchulwechsel"));
    btnSchulwechsel->hide();
    // the session start hides it: no receiving school takes the data from here
    btnDatenWeitergeben = new QPushButton(QStringLiteral("Daten an aufnehmende Schule weitergeben"), zs);
    btnDatenWeitergeben->setObjectName(QStringLiteral("btnDatenWeitergeben"));
    btnDatenWeitergeben->hide();
    zsKnoepfe->addWidget(btnSchulwechsel);
    zsKnoepfe->addWidget(btnDatenWeitergeben);
    zsKnoepfe->addStretch(1);
    zsForm->addRow(zsKnoepfe);
    lay->addWidget(zs);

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

    connect(btnLSSchuleWaehlen, &QPushButton::clicked, this, [this] { LSSchuleWaehlen(); });
    connect(btnLSAdresse, &QPushButton::clicked, this, [this] { SchulanschriftZeigen(false); });
    connect(btnAdresseZS, &QPushButton::clicked, this, [this] { SchulanschriftZeigen(true); });
    connect(btnZukSchuleWaehlen, &QPushButton::clicked, this, [this] { ZukSchuleWaehlen(); });
    connect(btnSchuleHinzu, &QPushButton::clicked, this, [this] { SchuleHinzu(false); });
    connect(btnSchuleNeuHinzu, &QPushButton::clicked, this, [this] { SchuleHinzu(true); });
    connect(btnLSFachKlasse, &QPushButton::clicked, this, [this] { LSFachklasseSuchen(); });
    connect(btnBerufsQuali, &QPushButton::clicked, this, [this] { BerufsqualifikationSuchen(); });
    connect(lcbxLSSchulform, &QComboBox::activated, this,
            [this](int i) { LSSchulformWaehlen(lcbxLSSchulform->itemText(i)); });
    if (db::DataSource *ds = DM1->dataSource(QStringLiteral("dsSchueler"))) {
        connect(ds, &db::DataSource::dataChanged, this, [this](db::Field *) { anzeigen(); });
        connect(ds, &db::DataSource::stateChanged, this, [this] { anzeigen(); });
    }
    anzeigen();
}

TOeffnerCombo *TIndividual2Inhalt::katalogCombo(const char *name, const QString &feld, db::Dataset *tabelle,
                                                int art)
{
    auto *c = new TOeffnerCombo(m_form);
    c->setObjectName(QString::fromLatin1(name));
    c->setProperty("feld", feld);
    QPointer<db::Dataset> t = tabelle;
    c->vorOeffnen = [this, t, art, feld](TOeffnerCombo &combo) {
        if (!t || !t->isActive() || !zeile())
            return false;
        const personaldaten::TKatalogFilter k =
            personaldaten::LSKatalogFilter(personaldaten::TLSKatalog(art), feldWert("LSSchulform").toString(),
                                           feldWert("LSJahrgang").toString());
        if (!k.erlaubt) {
            util::MessageDialog(k.fehler, util::mtError, util::mbOK);
            return false;
        }
        combo.setProperty("vorherFilter", t->filter());
        combo.setProperty("vorherGefiltert", t->isFiltered());
        t->setFiltered(false);
        t->setFilter(k.filter);
        t->setFiltered(!k.filter.isEmpty());
        const QString jetzt = feldWert(feld.toLatin1().constData()).toString();
        combo.clear();
        combo.addItem(QString(), QString());
        const int iKey = t->fieldIndex(QStringLiteral("kuerzel"));
        const int iText = t->fieldIndex(QStringLiteral("bezeichnung")) >= 0
                              ? t->fieldIndex(QStringLiteral("bezeichnung"))
                              : t->fieldIndex(QStringLiteral("beschreibung"));
        for (int r = 0; iKey >= 0 && r < t->recordCount(); ++r) {
            const QString key = t->rowValue(r, iKey).toString();
            combo.addItem(iText >= 0 ? key + QStringLiteral(" - ") + t->rowValue(r, iText).toString() : key,
                          key);
        }
        const int i = combo.findData(jetzt);
        combo.setCurrentIndex(i < 0 ? 0 : i);
        return true;
    };
    c->nachSchliessen = [t](TOeffnerCombo &combo) {
        if (!t || !combo.property("vorherFilter").isValid())
            return;
        t->setFiltered(false);
        t->setFilter(combo.property("vorherFilter").toString());
        t->setFiltered(combo.property("vorherGefiltert").toBool());
        combo.setProperty("vorherFilter", QVariant());
    };
    connect(c, &QComboBox::activated, this, [this, c, feld](int i) {
        if (!zeile() || !darf(12) || !AktSchueler || !AktSchueler->Aktivieren())
            return;
        const QString v = c->itemData(i).toString();
        DM1->qrySchueler->fieldByName(feld)->setValue(v.isEmpty() ? QVariant() : QVariant(v));
    });
    return c;
}

bool TIndividual2Inhalt::KatalogOeffnen(TOeffnerCombo *combo)
{
    if (!combo || !combo->vorOeffnen)
        return false;
    const bool offen = combo->vorOeffnen(*combo);
    if (offen && combo->nachSchliessen)
        combo->nachSchliessen(*combo);
    return offen;
}

void TIndividual2Inhalt::anzeigen()
{
    if (!lcbxLSSchulform)
        return;
    for (TOeffnerCombo *c : {lcbxHerkunftsSF, lcbxLSJahrgang, lcbxLSVersetzung, lcbxLSAbschlussEh}) {
        const QString wert = feldWert(c->property("feld").toString().toLatin1().constData()).toString();
        c->clear();
        c->addItem(wert, wert);
        c->setEnabled(zeile() && darf(12));
    }
    const QString form = feldWert("LSSchulform").toString().trimmed();
    const int i = lcbxLSSchulform->findText(form);
    lcbxLSSchulform->setCurrentIndex(i < 0 ? 0 : i);
    lblLSSchulformSIM->setText(feldWert("LSSchulformSIM").toString());
    const bool bk = form == QLatin1String("BK");
    lblLSFachKlasse->setVisible(bk);
    edLSFachKlasse->setVisible(bk);
    const bool schreibbar = zeile() && darf(12);
    // the layout enables the search with right 12; it shows beside the field
    btnLSFachKlasse->setEnabled(schreibbar);
    btnLSFachKlasse->setVisible(bk && btnLSFachKlasse->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(lcbxLSSchulform), static_cast<QWidget *>(btnLSSchuleWaehlen),
                       static_cast<QWidget *>(btnZukSchuleWaehlen), static_cast<QWidget *>(btnSchuleHinzu),
                       static_cast<QWidget *>(btnSchuleNeuHinzu), static_cast<QWidget *>(btnBerufsQuali)})
        w->setEnabled(schreibbar);
    // only reading: no right needed, but a window to show it in
    const bool adressFenster = mainwindow::StartDialogRegistriert(QStringLiteral("TFrm_SchulanSchrift"));
    btnLSAdresse->setVisible(adressFenster);
    btnAdresseZS->setVisible(adressFenster);
    btnLSAdresse->setEnabled(zeile() && !feldWert("LSSchulNr").toString().trimmed().isEmpty());
    btnAdresseZS->setEnabled(zeile() && !feldWert("SchulwechselNr").toString().trimmed().isEmpty());
}

bool TIndividual2Inhalt::SchulanschriftZeigen(bool zukuenftige)
{
    if (!zeile())
        return false;
    const char *praefix = zukuenftige ? "ZS" : "LS";
    const auto f = [praefix](const char *name) {
        return feldWert(QByteArray(praefix).append(name).constData()).toString();
    };
    const QVariantMap args{{QStringLiteral("Name"), f("SchulName")}, {QStringLiteral("Strasse"), f("Strasse")},
                           {QStringLiteral("PLZ"), f("PLZ")},        {QStringLiteral("Ort"), f("ort")},
                           {QStringLiteral("Telefon"), f("Telefon")}, {QStringLiteral("Fax"), f("Fax")},
                           {QStringLiteral("EMail"), f("EMail")},    {QStringLiteral("Schulleiter"), f("Schulleiter")}};
    return mainwindow::StartDialogAufrufen(QStringLiteral("TFrm_SchulanSchrift"), args);
}

void TIndividual2Inhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    anzeigen();
}

bool TIndividual2Inhalt::schuleAuswaehlen(const QString &filter, QString *schulNr, QString *schulform)
{
    db::Query *schulen = DM1 ? DM1->qrySchule : nullptr;
    if (!schulen)
        return false;
    if (!schulen->isActive() && !schulen->open())
        return false;
    const QString vorher = schulen->filter();
    const bool warGefiltert = schulen->isFiltered();
    if (!filter.isEmpty()) {
        schulen->setFilter(filter);
        schulen->setFiltered(true);
    }
    TFrm_AuswahlAusListe dlg(this);
    dlg.setWindowTitle(QStringLiteral("Schule auswählen"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dlg.MaxHeight = screen->availableGeometry().height() / 2;
    dlg.setDataset(schulen);
    dlg.GrIDFields = QStringLiteral("KurzBez;Name;SchulformKrz;Ort;Strassenname;SchulNr_SIM");
    dlg.GrIDTitles = QStringLiteral("Kurz-Bez.;Name;Schulform;Ort;Straße;Schul-Nr.");
    dlg.SearchFields = QStringLiteral("KurzBez;Name;Ort");
    const bool ok = ui::execModal(&dlg) == QDialog::Accepted && !schulen->isEmpty();
    if (ok) {
        *schulNr = schulen->fieldByName(QStringLiteral("SchulNr"))->asString();
        *schulform = schulen->fieldByName(QStringLiteral("SchulformKrz"))->asString();
    }
    // the catalogue's own filter again
    schulen->setFiltered(false);
    schulen->setFilter(vorher);
    schulen->setFiltered(warGefiltert);
    return ok;
}

bool TIndividual2Inhalt::LSSchuleWaehlen()
{
    if (!zeile() || !darf(12) || !AktSchueler)
        return false;
    QString nr, form;
    if (!schuleAuswaehlen(personaldaten::SchulKatalogFilter(feldWert("LSSchulform").toString()), &nr, &form))
        return false;
    if (!AktSchueler->Aktivieren())
        return false;
    const bool ok = personaldaten::LSSchuleGewaehlt(
        *DM1->qrySchueler, nr, form, rest::DM_REST ? rest::DM_REST->mtblASDHerkunftsschulformen : nullptr);
    anzeigen();
    return ok;
}

bool TIndividual2Inhalt::ZukSchuleWaehlen()
{
    if (!zeile() || !darf(12) || !AktSchueler)
        return false;
    QString nr, form;
    if (!schuleAuswaehlen(QString(), &nr, &form) || !AktSchueler->Aktivieren())
        return false;
    return DM1->qrySchueler->fieldByName(QStringLiteral("SchulwechselNr"))
        ->setValue(nr.isEmpty() ? QVariant() : QVariant(nr));
}

bool TIndividual2Inhalt::SchuleHinzu(bool alsZukuenftige)
{
    TBasisObjekt *schulen = KatalogObjekt(QStringLiteral("SchuleObjekt"));
    if (!schulen || !zeile() || !darf(12) || !AktSchueler)
        return false;
    const QString nr = schulen->NeuerWert();
    if (nr.isEmpty() || !AktSchueler->Aktivieren())
        return false;
    DM1->LookupListenAktualisieren(DM1->qrySchule);
    if (DM1->qrySchuleMitKuerzel->isActive())
        DM1->qrySchuleMitKuerzel->refresh();
    bool ok = false;
    if (alsZukuenftige) {
        // the future school never touches the previous one
        ok = DM1->qrySchueler->fieldByName(QStringLiteral("SchulwechselNr"))->setValue(nr);
    } else {
        const QString form =
            DM1->byKey(DM1->qrySchule, QStringLiteral("SchulNr"), nr, QStringLiteral("SchulformKrz"))
                .toString();
        ok = personaldaten::LSSchuleGewaehlt(*DM1->qrySchueler, nr, form,
                                             rest::DM_REST ? rest::DM_REST->mtblASDHerkunftsschulformen
                                                           : nullptr);
    }
    anzeigen();
    return ok;
}

QString FachklSIMAusKennung(const QString &kennung)
{
    // "bkindex-key-addition": the statistics key joins the second and the third part
    const QStringList teile = kennung.split(u'-');
    return teile.size() >= 3 ? teile.at(1) + teile.at(2) : QString();
}

bool TIndividual2Inhalt::fachklasseWaehlen(int bkIndex, QString *kennung, QString *text)
{
    db::MemTable *katalog = rest::DM_REST ? rest::DM_REST->mtblASDFachklassen : nullptr;
    if (!katalog)
        return false;
    TFrm_FachKlasseSuchen dlg(katalog, this);
    dlg.setBK_Index(bkIndex);
    dlg.setGeschlecht(feldWert("Geschlecht").toInt());
    dlg.FormShow();
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    *kennung = dlg.FachklKennung();
    *text = dlg.FachklText();
    return !kennung->isEmpty();
}

bool TIndividual2Inhalt::LSFachklasseSuchen()
{
    db::Query *q = zeile();
    if (!q || !darf(12) || !AktSchueler)
        return false;
    const QString sim = feldWert("LSSchulformSIM").toString().trimmed();
    if (sim.isEmpty()) {
        util::MessageDialog(QStringLiteral("Bitte wählen Sie erst eine für das Berufskolleg gültige HerkunftSForm aus"),
                            util::mtError, util::mbOK);
        return false;
    }
    QString kennung, text;
    if (!fachklasseWaehlen(BKIndexVonGliederung(sim, feldWert("LSSchulform").toString()), &kennung, &text) ||
        !AktSchueler->Aktivieren())
        return false;
    q->fieldByName(QStringLiteral("LSFachklKennung"))->setValue(kennung);
    q->fieldByName(QStringLiteral("LSFachklSIM"))->setValue(FachklSIMAusKennung(kennung));
    return true;
}

bool TIndividual2Inhalt::BerufsqualifikationSuchen()
{
    db::Query *q = zeile();
    if (!q || !darf(12) || !AktSchueler)
        return false;
    // the catalogue's category of occupations
    QString kennung, text;
    if (!fachklasseWaehlen(10, &kennung, &text) || !AktSchueler->Aktivieren())
        return false;
    return personaldaten::FeldInBearbeitungSetzen(*q, QStringLiteral("Berufsqualifikation"), text, true);
}

bool TIndividual2Inhalt::LSSchulformWaehlen(const QString &krz, bool fokus)
{
    db::Query *q = zeile();
    if (!q || !AktSchueler)
        return false;
    const bool recht = darf(12);
    // the row is activated only for a real change
    if (!recht || krz == feldWert("LSSchulform").toString() || !AktSchueler->Aktivieren()) {
        anzeigen();
        return false;
    }
    const bool ok = personaldaten::LSSchulformGeaendert(
        *q, krz, fokus, recht, rest::DM_REST ? rest::DM_REST->mtblASDHerkunftsschulformen : nullptr);
    anzeigen();
    return ok;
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
    lcbxBeruf->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lcbxBeruf->setMinimumContentsLength(12);
    lblBeruf->setBuddy(lcbxBeruf);
    btnBerufHinzu = plus("btnBerufHinzu", QStringLiteral("Neuer Beruf"), pnlIndivR4a);
    form->addRow(lblBeruf, mitKnopf(lcbxBeruf, btnBerufHinzu, pnlIndivR4a));
    lay->addWidget(pnlIndivR4a);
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
    delete m_felder;
    delete m_ausbildung;
    m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
    m_ausbildung = m_felder->check(QStringLiteral("HatBerufsausbildung"),
                                   QStringLiteral("Berufsausbildung vorhanden"), pnlIndivR2);
    m_ausbildung->setObjectName(QStringLiteral("chbxHatBerufsausbildung"));
    pnlIndivR2->layout()->addWidget(m_ausbildung);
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
        i = lcbxBeruf->count() - 1;
    }
    lcbxBeruf->setCurrentIndex(i);
    lcbxBeruf->setEnabled(zeile() && darf(12));
}

bool TBerufsdatenInhalt::BerufWaehlen(const QString &beruf)
{
    db::Query *q = zeile();
    if (!q || !AktSchueler || beruf == feldWert("Beruf").toString()) {
        anzeigen();
        return false;
    }
    const bool ok = personaldaten::FeldInBearbeitungSetzen(*q, QStringLiteral("Beruf"), beruf, darf(12));
    anzeigen();
    return ok;
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("pnlIndivR", 10, mainwindow::TAdressInhalt);
TESSIL_KARTEI_SEITE("pnlIndivR", 20, mainwindow::TBerufsdatenInhalt);
TESSIL_KARTEI_SEITE("pnlIndiv2", 10, mainwindow::TIndividual2Inhalt);
