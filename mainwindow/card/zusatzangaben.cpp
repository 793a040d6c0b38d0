/*
 * Adds two blocks of extra fields to the student card, one for personal details and one for the
 * school career. Each block uses two binders, one on the student data source and one on a
 * TAbschnittsZeile with the current term, so the binder chosen for a field decides which record it
 * belongs to. Einrichten discards the old widgets and builds them anew; Zeigen does nothing useful
 * before that. On each showing, the student fields are displayed, the current term is read and the
 * term fields are locked or opened according to the user's rights.
 */
#include "mainwindow/card/zusatzangaben.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/abschnittszeile.h"
#include "mainwindow/card/formzeile.h"
#include "mainwindow/card/karteinavigator.h"
#include "mainwindow/card/spaltenwahl.h"
#include "mainwindow/schuelerkartei.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "students/dm2.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// Returns the box and hands its form layout back through the last parameter; the box owns that
// layout. Titles are read as UTF-8 because they contain umlauts, object names as Latin-1.
QGroupBox *zaBox(const char *name, const char *titel, QWidget *parent, QFormLayout **form)
{
    auto *g = new QGroupBox(QString::fromUtf8(titel), parent);
    g->setObjectName(QString::fromLatin1(name));
    *form = new QFormLayout(g);
    return g;
}

// An input followed by its unit ("Monate").
template <class W>
W *zaMitEinheit(QFormLayout *form, const char *label, const char *caption, W *feld, const char *name)
{
    auto *zeile = new QWidget(form->parentWidget());
    auto *l = new QHBoxLayout(zeile);
    l->setContentsMargins(0, 0, 0, 0);
    // The caller created the input under the group box; it moves into the row widget so that input
    // and unit form a single field of the form.
    feld->setParent(zeile);
    l->addWidget(feld);
    l->addWidget(new QLabel(QStringLiteral("Monate"), zeile));
    l->addStretch(1);
    feld->setObjectName(QString::fromLatin1(name));
    auto *lbl = new QLabel(QString::fromUtf8(caption), form->parentWidget());
    lbl->setObjectName(QString::fromLatin1(label));
    // The buddy is the input itself, not the wrapper row placed in the form, so focus goes to the
    // right widget.
    lbl->setBuddy(feld);
    form->addRow(lbl, zeile);
    return feld;
}

// The last two parameters are the values for ticked and unticked. Most columns use the default "+"
// and "-"; NeuZugewandert passes 1 and 0 instead. The form's label cell stays empty because the
// caption sits on the check box.
QCheckBox *zaHaken(TFeldBinder &felder, QFormLayout *form, const char *feld, const char *caption,
                   const char *name, const QVariant &an = QStringLiteral("+"),
                   const QVariant &aus = QStringLiteral("-"))
{
    QCheckBox *c =
        felder.check(QString::fromLatin1(feld), QString::fromUtf8(caption), form->parentWidget(), an, aus);
    c->setObjectName(QString::fromLatin1(name));
    form->addRow(QString(), c);
    return c;
}

// Takes the table as a pointer to member, so DM_REST is tested before the member is read. Callers
// may thus name a table even when the REST module does not exist, and then pass on null.
db::Dataset *zaRest(db::MemTable *rest::TDM_REST::*tabelle)
{
    return rest::DM_REST ? rest::DM_REST->*tabelle : nullptr;
}

// The school's visible vocational classes, with an empty first entry.
TFeldBinder::Werte zaFachklassen()
{
    // The blank entry comes first and lets the user choose no class. It is also all that remains
    // if there is no connection or the query fails. A row with ID 7, code "A12" and name
    // "Tischler" becomes key "7" with the text "A12 – Tischler".
    TFeldBinder::Werte werte{{QString(), QStringLiteral(" ")}};
    db::ResultSet rs;
    if (DM1 && DM1->connection() &&
        DM1->connection()->select(
            QStringLiteral("select ID, FKS_AP_SIM, Bezeichnung from EigeneSchule_Fachklassen "
                           "where Sichtbar=? order by Sortierung, FKS_AP_SIM"),
            rs, {QStringLiteral("+")}))
        for (const QVariantList &z : rs.rows)
            werte.append({z.value(0).toString(),
                          z.value(1).toString() + QStringLiteral(" – ") + z.value(2).toString()});
    return werte;
}

// Empties a form for rebuilding. Only direct children are collected, since each deletes its own
// descendants; a recursive search would list those too and delete them twice. The layout must go
// as well, because a widget that still has one does not accept a new one.
void zaLeeren(QWidget *form)
{
    qDeleteAll(form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete form->layout();
}

// Puts an inner widget between page and fields. zaLeeren can then clear that widget completely
// while the page keeps its own layout.
QWidget *zaForm(QWidget *inhalt)
{
    auto *lay = new QVBoxLayout(inhalt);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget(inhalt);
    lay->addWidget(form);
    return form;
}

// The term row of the student, its binder and the rights; messages go to the user.
TFeldBinder *zaAbschnittBinder(TAbschnittsZeile *&zeile, TFeldBinder *&felder, QObject *besitzer)
{
    // The binder is replaced on every setup, but the term row is created once and reused, so its
    // message handler is set only once. Both pointers are references to the caller's members and
    // are updated in place.
    delete felder;
    if (!zeile) {
        zeile = new TAbschnittsZeile(besitzer);
        zeile->Meldung = [](const QString &text) { ui::MessageDlg(text, ui::mtError, ui::mbOK); };
    }
    felder = new TFeldBinder(zeile->quelle(), besitzer);
    return felder;
}

void zaAbschnittZeigen(TAbschnittsZeile *zeile, TFeldBinder *felder, const TSchuelerKartei *kartei)
{
    if (!zeile || !felder)
        return;
    // The term is read before the lock is set, and the right is asked anew on each showing.
    // Without a card the fields stay read-only.
    zeile->AktuellenLesen();
    felder->setReadOnly(!kartei || !SchuelerdatenBearbeitbar(*kartei));
}

} // namespace

// An administrator may always edit; everyone else needs rights 11 and 12 together, so holding 11
// alone gives false. A callback that is not set counts as a missing right.
bool SchuelerdatenBearbeitbar(const TSchuelerKartei &kartei)
{
    const TKarteiUmgebung &u = kartei.Umgebung();
    if (u.IsAdmin && u.IsAdmin())
        return true;
    return u.Darf && u.Darf(11) && u.Darf(12);
}

// ---------------------------------------------------------------- Individualdaten II

TIndividual2Zusatz::TIndividual2Zusatz(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlIndiv2Zusatz"));
    m_form = zaForm(this);
}

void TIndividual2Zusatz::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    if (!DM1)
        return;
    // Setup may run repeatedly: the old binder and the old widgets go first, then everything below
    // is built again.
    delete m_felder;
    zaLeeren(m_form);
    // The grid was a child of the cleared form and no longer exists, so the member must not keep
    // pointing to it.
    grdMerkmale = nullptr;
    m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
    TFeldBinder &f = *m_felder;
    // From here on, f stands for fields of the student record and a for fields of the current
    // term. Picking the wrong one binds a field to the wrong record.
    TFeldBinder &a = *zaAbschnittBinder(m_abschnitt, m_abschnittFelder, this);
    // Two columns: row 0 and row 2 each hold one box across the full width, row 1 holds two boxes
    // side by side.
    auto *lay = new QGridLayout(m_form);
    lay->setContentsMargins(0, 0, 0, 0);

    QFormLayout *bk = nullptr;
    QGroupBox *gbBk = zaBox("gbBerufskolleg", "Berufskolleg", m_form, &bk);
    // Key and text are the same for each number, and the blank entry differs from "0": the first
    // means no entry, the second zero months.
    zaMitEinheit(bk, "lblBKAZVO", "BKAZVO-Anrechnungszeit:",
                 f.auswahl(QStringLiteral("BKAZVO"),
                           {{QString(), QStringLiteral(" ")},
                            {QStringLiteral("0"), QStringLiteral("0")},
                            {QStringLiteral("6"), QStringLiteral("6")},
                            {QStringLiteral("12"), QStringLiteral("12")},
                            {QStringLiteral("18"), QStringLiteral("18")}},
                           gbBk),
                 "cbxBKAZVO");
    zaMitEinheit(bk, "lblDauerBildungsgang",
                 "Dauer d. Bildungsganges:", f.text(QStringLiteral("DauerBildungsgang"), gbBk),
                 "edDauerBildungsgang");
    zaHaken(f, bk, "MeisterBafoeg", "Meister-Bafög", "chbxMeisterBafoeg");
    zaHaken(f, bk, "OnlineAnmeldung", "Online-Anmeldung", "chbxOnlineAnmeldung");
    // only at vocational schools: it takes a row of its own, so that nothing leaves a gap
    lay->addWidget(gbBk, 0, 0, 1, 2);

    QFormLayout *zu = nullptr;
    QGroupBox *gbZu = zaBox("gbZuwanderung", "Zuwanderung", m_form, &zu);
    zaHaken(f, zu, "NeuZugewandert", "Neu zugewandert", "chbxNeuZugewandert", 1, 0);
    BenannteZeile(zu, "lblEndeEingliederung",
            "Ende Eingliederungsphase:", f.datum(QStringLiteral("EndeEingliederung"), gbZu),
            "edEndeEingliederung");
    BenannteZeile(zu, "lblEndeAnschlussfoerderung",
            "Ende Anschlussförderung:", f.datum(QStringLiteral("EndeAnschlussfoerderung"), gbZu),
            "edEndeAnschlussfoerderung");
    lay->addWidget(gbZu, 1, 0);

    QFormLayout *sp = nullptr;
    QGroupBox *gbSp = zaBox("gbSondeRPaedagogik", "Sonderpädagogische Förderung", m_form, &sp);
    // Both focus fields use the same list and differ only in column and widget names, so a change
    // to the row applies to both.
    for (const auto &[feld, label, caption, name] :
         {std::tuple{"Foerderschwerpunkt_ID", "lblFoerderschwerpunkt",
                     "Haupt-Förderschwerpunkt:", "lcbxFoerderschwerpunkt"},
          std::tuple{"Foerderschwerpunkt2_ID", "lblFoerderschwerpunkt2",
                     "Weiterer Förderschwerpunkt:", "lcbxFoerderschwerpunkt2"}})
        BenannteZeile(sp, label, caption,
                a.liste(QString::fromLatin1(feld), DM1->qryFoerderschwerpunkt, QStringLiteral("ID"),
                        QStringLiteral("Bezeichnung"), gbSp, QStringLiteral(" ")),
                name);
    // These marks go through a, so they belong to the term and can differ from one term to the
    // next.
    zaHaken(a, sp, "Schwerbehinderung", "Schwerstbehindert", "chbxSchwerbehinderung");
    zaHaken(a, sp, "Autist", "Autist", "chbxAutist");
    zaHaken(a, sp, "AOSF", "AO-SF", "chbxAOSF");
    zaHaken(a, sp, "ZieldifferentesLernen", "Zieldifferentes Lernen", "chbxZieldifferentesLernen");
    lay->addWidget(gbSp, 1, 1);

    // the characteristics of the student, from the school's list (the detail object links the rows)
    auto *gbMm = new QGroupBox(QStringLiteral("Besondere Merkmale"), m_form);
    gbMm->setObjectName(QStringLiteral("gbBesondereMerkmale"));
    auto *mmLay = new QVBoxLayout(gbMm);
    grdMerkmale = new DataGrid(gbMm);
    grdMerkmale->setObjectName(QStringLiteral("grdMerkmale"));
    grdMerkmale->setMinimumHeight(120);
    grdMerkmale->setDataset(DM1->qrySchuelerMerkmale);
    // The column stores the short text and the list supplies the long text for it, taken from the
    // school's own characteristics.
    grdMerkmale->setValueList(QStringLiteral("Kurztext"),
                              TFeldBinder::werteAus(DM1->qryEigeneSchule_Merkmale, QStringLiteral("Kurztext"),
                                                    QStringLiteral("Langtext")));
    SpaltenWaehlen(grdMerkmale, {{QStringLiteral("Kurztext"), QStringLiteral("Merkmal")},
                                 {QStringLiteral("DatumVon"), QStringLiteral("Von")},
                                 {QStringLiteral("DatumBis"), QStringLiteral("Bis")}});
    // One right governs grid and navigator alike. Without it the grid is read-only, permits no
    // operation (0) and the navigator is disabled, so no way of adding or deleting rows remains
    // open.
    const bool recht = SchuelerdatenBearbeitbar(kartei);
    grdMerkmale->setReadOnly(!recht);
    grdMerkmale->setAllowedOperations(recht ? DataGrid::AllowInsert | DataGrid::AllowUpdate |
                                                  DataGrid::AllowDelete | DataGrid::AllowAppend
                                            : 0);
    auto *navMerkmale = new TKarteiNavigator("navMerkmale", grdMerkmale, gbMm);
    navMerkmale->setEnabled(recht);
    navMerkmale->Binden(kartei);
    mmLay->addWidget(navMerkmale);
    mmLay->addWidget(grdMerkmale);
    lay->addWidget(gbMm, 2, 0, 1, 2);

    // Values are displayed only after all fields have been registered with their binders.
    f.anzeigen();
    a.anzeigen();
    // Comes last, because the layout rules act on the boxes created above and could not reach them
    // earlier.
    if (EigeneSchuleObj)
        kartei.IndividualdatenLayoutAnpassen(EigeneSchuleObj->SF(), kartei.Umgebung().FotoImHauptfenster);
}

void TIndividual2Zusatz::Zeigen()
{
    // Null as long as Einrichten has not run or has returned early for lack of DM1.
    if (m_felder)
        m_felder->anzeigen();
    zaAbschnittZeigen(m_abschnitt, m_abschnittFelder, m_kartei);
}

// ---------------------------------------------------------------- Individualdaten I: school career

TLaufbahnZusatz::TLaufbahnZusatz(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlLaufbahnZusatz"));
    m_form = zaForm(this);
}

void TLaufbahnZusatz::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    if (!DM1)
        return;
    delete m_felder;
    zaLeeren(m_form);
    // This widget hangs in another box of the card and not under m_form, so zaLeeren does not
    // reach it. Left in place, it would appear twice after a second setup.
    delete m_schwerpunkt;
    m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
    TFeldBinder &a = *zaAbschnittBinder(m_abschnitt, m_abschnittFelder, this);
    auto *form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    // short entries: the fields keep their own width
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // BenannteZeile returns the field it was given, so the width can be set directly on the
    // result.
    BenannteZeile(form, "lblAbschlussDatum",
            "vorauss. Abschluss:", m_felder->text(QStringLiteral("AbschlussDatum"), m_form),
            "edAbschlussDatum")
        ->setMinimumWidth(220);
    // the current term's branch, as the student list reads it: it follows the grade level (term
    // page) and is only shown here
    m_felder->nurAnzeige(BenannteZeile(form, "lblGliederung", "Gliederung:",
                                 m_felder->liste(QStringLiteral("ASDSchulgliederung"),
                                                 zaRest(&rest::TDM_REST::mtblASDSchulgl), QStringLiteral("kuerzel"),
                                                 QStringLiteral("text"), m_form, QStringLiteral(" ")),
                                 "lcbxGliederung"));
    // Class type and reform pedagogy are bound to the term, while their choices come from the REST
    // catalogues: the key column is stored, the text column shown.
    BenannteZeile(form, "lblKlassenart", "Klassenart:",
            a.liste(QStringLiteral("Klassenart"), zaRest(&rest::TDM_REST::mtblKlassenart),
                    QStringLiteral("schluessel"), QStringLiteral("text"), m_form, QStringLiteral(" ")),
            "edKlassenart");
    // shown for a school with the feature "RefPäd" (layout rules)
    auto *refPaed = new QWidget(m_form);
    // Label and list share one named widget, so that the layout rules can show or hide the whole
    // row at once.
    refPaed->setObjectName(QStringLiteral("layRefPaed"));
    auto *rp = new QFormLayout(refPaed);
    rp->setContentsMargins(0, 0, 0, 0);
    BenannteZeile(rp, "lblRefPaed", "Reformpädagogik:",
            a.liste(QStringLiteral("RefPaed"), zaRest(&rest::TDM_REST::mtblASDRefPaed),
                    QStringLiteral("kuerzel"), QStringLiteral("bezeichnung"), refPaed, QStringLiteral(" ")),
            "lcbxRefPaed");
    // Added without a label, the widget spans both columns of the form and brings its own label.
    form->addRow(refPaed);

    // the term's specialisation lives in the card's box of its own
    if (kartei.pnlSchweRPunktR && DM2) {
        // Created only if the card has the box and DM2 supplies the list. The box must already
        // have a layout, since the widget is added to it below.
        m_schwerpunkt = new QWidget(kartei.pnlSchweRPunktR);
        auto *sf = new QFormLayout(m_schwerpunkt);
        sf->setContentsMargins(0, 0, 0, 0);
        BenannteZeile(sf, "lblSchwerpunkt", "Schwerpunkt:",
                a.liste(QStringLiteral("Schwerpunkt_ID"), DM2->qrySchweRPunkt, QStringLiteral("ID"),
                        QStringLiteral("Bezeichnung"), m_schwerpunkt, QStringLiteral(" ")),
                "lcbxSchwerpunkt");
        kartei.pnlSchweRPunktR->layout()->addWidget(m_schwerpunkt);
    }
    // the vocational class of the term (the layout rules show it at vocational schools)
    if (kartei.pnlIndivR) {
        // Removed by hand for the same reason as the specialisation. Deleting it also takes it out
        // of the box's layout, so the insertion position is counted without it: with 4 entries the
        // new widget goes to index 3, before the last one, and an empty layout gives 0 rather than
        // -1.
        delete m_fachklasse;
        m_fachklasse = new QWidget(kartei.pnlIndivR);
        m_fachklasse->setObjectName(QStringLiteral("pnlFachKlasseR"));
        auto *fk = new QFormLayout(m_fachklasse);
        fk->setContentsMargins(0, 0, 0, 0);
        QComboBox *fachklasse =
            BenannteZeile(fk, "lblFachKlasseR", "aktuelle Fachklasse:",
                    a.auswahl(QStringLiteral("Fachklasse_ID"), zaFachklassen(), m_fachklasse), "lcbxFachKlasseR");
        // long class names must not widen the page past the screen
        fachklasse->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // With this size policy the width follows the 12 characters given here and not the longest
        // entry.
        fachklasse->setMinimumContentsLength(12);
        // below the address, above the box's closing stretch
        if (auto *box = qobject_cast<QBoxLayout *>(kartei.pnlIndivR->layout()))
            box->insertWidget(std::max(0, box->count() - 1), m_fachklasse);
    }
    // Fields outside m_form are included, since they belong to the same binder as the other term
    // fields.
    m_felder->anzeigen();
    a.anzeigen();
}

void TLaufbahnZusatz::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    // Reading the term again also updates specialisation and vocational class, although these sit
    // in other boxes of the card.
    zaAbschnittZeigen(m_abschnitt, m_abschnittFelder, m_kartei);
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("pnlIndiv2", 7, mainwindow::TIndividual2Zusatz);
TESSIL_KARTEI_SEITE("pnlLaufbahn", 10, mainwindow::TLaufbahnZusatz);
