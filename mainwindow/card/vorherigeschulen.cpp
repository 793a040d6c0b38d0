/*
 * Builds the two school boxes of the student card, one for the school attended last and one for
 * the school the student moves to, and writes the user's choices into the current student row.
 * Einrichten creates and connects the controls and ties anzeigen to the data source dsSchueler, so
 * a change of row or state refreshes texts, enabling and visibility. The school and class choosers
 * check for a row and right 12, let the user choose, have AktSchueler activated and only then set
 * fields. The catalogue datasets in DM1 and rest::DM_REST are shared, so code that filters one for
 * a list puts the earlier filter back.
 */
#include "mainwindow/card/vorherigeschulen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/jahrgang.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/card/individualdaten.h"
#include "mainwindow/card/weiteredaten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/fachklassenbearbeiten.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "students/personaldatenzusatz.h"
#include "students/schueler.h"
#include "students/schuelerpersonaldaten.h"
#include "ui/auswahlausliste.h"
#include "ui/modalhook.h"

namespace mainwindow {

namespace {

// Without a student row, or with a field name the row lacks, the result is an invalid QVariant,
// whose toString is empty and toInt is 0. Callers can therefore chain conversions without a check,
// but an empty result does not tell a missing row from an empty field.
QVariant vsWert(const char *feld)
{
    db::Query *q = SchuelerZeile();
    const db::Field *f = q ? q->findField(QString::fromLatin1(feld)) : nullptr;
    return f ? f->value() : QVariant();
}

QPushButton *vsKnopf(const char *name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    // Short captions get a fixed width: "+" has one character and becomes 28 pixels wide, "..."
    // has three and becomes 32. "Adresse" with seven characters keeps its natural width.
    if (text.size() < 4)
        b->setFixedWidth(text == QLatin1String("+") ? 28 : 32);
    return b;
}

// The school's name with its buttons in one row.
QWidget *vsSchulZeile(QLineEdit *name, std::initializer_list<QWidget *> knoepfe, QWidget *parent)
{
    // Adding the edit and the buttons to this layout makes them children of the new row widget,
    // whatever parent they were created with, so they live and die with the row.
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the spare width to the name, while the buttons keep their own size.
    l->addWidget(name, 1);
    for (QWidget *k : knoepfe)
        l->addWidget(k);
    return w;
}

// The address window on the "LS..." or "ZS..." fields of the student row.
bool vsSchulanschrift(const char *praefix)
{
    if (!SchuelerZeile())
        return false;
    // Joins prefix and name to a field of the student row: "LS" and "Strasse" give "LSStrasse",
    // "ZS" and "SchulName" give "ZSSchulName". Both schools can thus fill the same argument map.
    const auto f = [praefix](const char *name) {
        return vsWert(QByteArray(praefix).append(name).constData()).toString();
    };
    const QVariantMap args{{QStringLiteral("Name"), f("SchulName")}, {QStringLiteral("Strasse"), f("Strasse")},
                           {QStringLiteral("PLZ"), f("PLZ")},        {QStringLiteral("Ort"), f("ort")},
                           {QStringLiteral("Telefon"), f("Telefon")}, {QStringLiteral("Fax"), f("Fax")},
                           {QStringLiteral("EMail"), f("EMail")},    {QStringLiteral("Schulleiter"), f("Schulleiter")}};
    return StartDialogAufrufen(QStringLiteral("TFrm_SchulanSchrift"), args);
}

// Both anzeigen methods use this to hide the address button while no such window is registered, so
// the user never sees a button that could open nothing.
bool vsAdressFenster()
{
    return StartDialogRegistriert(QStringLiteral("TFrm_SchulanSchrift"));
}

// A school just typed into the catalogue: its lists read anew; the number, or empty.
QString vsNeueSchule()
{
    // An empty result covers three cases: no catalogue object, no new number, and a student row
    // that could not be activated. The callers treat them alike and set no field.
    TBasisObjekt *schulen = KatalogObjekt(QStringLiteral("SchuleObjekt"));
    if (!schulen)
        return QString();
    const QString nr = schulen->NeuerWert();
    // The order of the two tests matters: without a new number the student row is not activated at
    // all. On success the row is already active, so the callers set their fields without
    // activating again.
    if (nr.isEmpty() || !AktSchueler->Aktivieren())
        return QString();
    // The list must hold the new row before the number is returned, because
    // TLetzteSchuleInhalt::SchuleHinzu looks up the school form in qrySchule by that number right
    // afterwards.
    DM1->LookupListenAktualisieren(DM1->qrySchule);
    if (DM1->qrySchuleMitKuerzel->isActive())
        DM1->qrySchuleMitKuerzel->refresh();
    return nr;
}

// The entries follow an empty one in the combo, so "G" has index 1 and "GY" index 8. A stored form
// that is not listed here is shown by anzeigen as the empty entry, while the field keeps its
// value.
const QStringList kLSSchulformen{QStringLiteral("G"),  QStringLiteral("H"),  QStringLiteral("V"),
                                 QStringLiteral("S"),  QStringLiteral("R"),  QStringLiteral("GE"),
                                 QStringLiteral("FW"), QStringLiteral("GY"), QStringLiteral("WB"),
                                 QStringLiteral("BK"), QStringLiteral("SR"), QStringLiteral("SG"),
                                 QStringLiteral("SB"), QStringLiteral("SK"), QStringLiteral("GM")};

// Gives null while the REST module does not exist. The same table feeds the origin-form list and
// the calls that derive the previous school's fields from a chosen school or form.
db::MemTable *vsHerkunftsschulformen()
{
    return rest::DM_REST ? rest::DM_REST->mtblASDHerkunftsschulformen : nullptr;
}

} // namespace

// Works on the shared dataset DM1->qrySchule itself: the dialog leaves the chosen school as the
// current record, and number and form are read from there. The two output strings are written only
// when the result is true, and both pointers must be valid.
bool SchuleAusKatalogWaehlen(QWidget *parent, const QString &filter, QString *schulNr, QString *schulform)
{
    db::Query *schulen = DM1 ? DM1->qrySchule : nullptr;
    if (!schulen)
        return false;
    if (!schulen->isActive() && !schulen->open())
        return false;
    // Text and switch of the filter are saved separately, since a dataset can carry a filter text
    // that is not switched on.
    const QString vorher = schulen->filter();
    const bool warGefiltert = schulen->isFiltered();
    // With an empty filter the catalogue stays as it is, including a filter already in force.
    // ZukSchuleWaehlen calls it this way, so the receiving school is not narrowed by school form.
    if (!filter.isEmpty()) {
        schulen->setFilter(filter);
        schulen->setFiltered(true);
    }
    TFrm_AuswahlAusListe dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Schule auswählen"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dlg.MaxHeight = screen->availableGeometry().height() / 2;
    dlg.setDataset(schulen);
    // Fields and titles belong together by position, six of each: "Strassenname", the fifth field,
    // stands under "Straße", the fifth title. A column added to one list needs its partner at the
    // same place in the other.
    dlg.GrIDFields = QStringLiteral("KurzBez;Name;SchulformKrz;Ort;Strassenname;SchulNr_SIM");
    dlg.GrIDTitles = QStringLiteral("Kurz-Bez.;Name;Schulform;Ort;Straße;Schul-Nr.");
    dlg.SearchFields = QStringLiteral("KurzBez;Name;Ort");
    // An accepted dialog over an empty list has no current record to read, so it counts as no
    // choice.
    const bool ok = ui::execModal(&dlg) == QDialog::Accepted && !schulen->isEmpty();
    if (ok) {
        *schulNr = schulen->fieldByName(QStringLiteral("SchulNr"))->asString();
        *schulform = schulen->fieldByName(QStringLiteral("SchulformKrz"))->asString();
    }
    // the catalogue's own filter again
    schulen->setFiltered(false);
    // The text is swapped while filtering is off, and the old switch is set last. This runs after
    // a cancel too. The chosen values were copied above because a change of filter can move the
    // current record.
    schulen->setFilter(vorher);
    schulen->setFiltered(warGefiltert);
    return ok;
}

bool FachklasseAusKatalogWaehlen(QWidget *parent, int bkIndex, int geschlecht, QString *kennung, QString *text)
{
    db::MemTable *katalog = rest::DM_REST ? rest::DM_REST->mtblASDFachklassen : nullptr;
    if (!katalog)
        return false;
    TFrm_FachKlasseSuchen dlg(katalog, parent);
    // Category and gender are handed over before FormShow, and FormShow runs before the modal
    // loop, so the dialog is prepared with both values by the time the user sees it.
    dlg.setBK_Index(bkIndex);
    dlg.setGeschlecht(geschlecht);
    dlg.FormShow();
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    *kennung = dlg.FachklKennung();
    *text = dlg.FachklText();
    // An accepted dialog without a class key counts as no choice. The output strings have been
    // written by then, so callers must go by the result and not by their content.
    return !kennung->isEmpty();
}

// ---------------------------------------------------------------- last school

TLetzteSchuleInhalt::TLetzteSchuleInhalt(QWidget *parent) : TSchuelerFormInhalt(parent, QStringLiteral("pnlLetzteSchule"))
{
}

// Everything below needs m_form and m_felder, so nothing is built when FormNeuAufbauen declines.
// The controls come first, then the connections, and anzeigen last, because it touches nearly all
// of them.
void TLetzteSchuleInhalt::Einrichten(TSchuelerKartei &kartei)
{
    if (!FormNeuAufbauen(kartei))
        return;
    auto *lay = new QVBoxLayout(m_form);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *ls = new QGroupBox(QStringLiteral("Zuletzt besuchte Schule/Einrichtung"), m_form);
    ls->setObjectName(QStringLiteral("gbVorherigeSchule"));
    auto *lsForm = new QFormLayout(ls);
    // eleven rows above the list of all schools on a 768-pixel screen
    lsForm->setVerticalSpacing(2);
    edLSSchulName = m_felder->text(QStringLiteral("LSSchulName"), ls);
    edLSSchulName->setObjectName(QStringLiteral("lcbxLSSchulName"));
    // The name follows from the chosen school and cannot be typed. It changes through the buttons
    // beside it, which lead to LSSchuleWaehlen and SchuleHinzu.
    m_felder->nurAnzeige(edLSSchulName);
    btnLSSchuleWaehlen = vsKnopf("btnLSSchuleWaehlen", QStringLiteral("..."), QStringLiteral("Schule auswählen"), ls);
    btnSchuleHinzu = vsKnopf("btnSchuleHinzu", QStringLiteral("+"), QStringLiteral("Neue Schule"), ls);
    btnLSAdresse = vsKnopf("btnLSAdresse", QStringLiteral("Adresse"), QString(), ls);
    auto *lblLSName = new QLabel(QStringLiteral("Schule:"), ls);
    lblLSName->setObjectName(QStringLiteral("lblLSName"));
    lsForm->addRow(lblLSName, vsSchulZeile(edLSSchulName, {btnLSSchuleWaehlen, btnSchuleHinzu, btnLSAdresse}, ls));
    lcbxLSSchulform = new QComboBox(ls);
    lcbxLSSchulform->setObjectName(QStringLiteral("lcbxLSSchulform"));
    // The empty entry must stay at index 0: anzeigen falls back to that index when the stored form
    // is empty or unknown.
    lcbxLSSchulform->addItem(QString());
    lcbxLSSchulform->addItems(kLSSchulformen);
    lsForm->addRow(QStringLiteral("Schulform:"), lcbxLSSchulform);
    lblLSSchulformSIM = new QLabel(ls);
    lblLSSchulformSIM->setObjectName(QStringLiteral("lblLSSchulformSIM"));
    lblLSSchulformSIM->hide(); // shown by the origin-form list below
    // The tables may be null here. The lists are built all the same, and each refuses to open as
    // long as its table is missing or inactive.
    db::Dataset *zj = rest::DM_REST ? rest::DM_REST->mtblASDZulJahrgaenge : nullptr;
    db::Dataset *ha = rest::DM_REST ? rest::DM_REST->mtblASDHerkunftsarten : nullptr;
    db::Dataset *aa = rest::DM_REST ? rest::DM_REST->mtblASDAbgangsarten : nullptr;
    lcbxHerkunftsSF = katalogCombo("lcbxHerkunftsSF", QStringLiteral("LSSchulformSIM"), vsHerkunftsschulformen(),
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
    auto *abschluss = new QWidget(ls);
    auto *abschlussLay = new QHBoxLayout(abschluss);
    abschlussLay->setContentsMargins(0, 0, 0, 0);
    abschlussLay->addWidget(lcbxLSAbschlussEh, 1);
    abschlussLay->addWidget(lsSchluessel);
    lsForm->addRow(lblLSAbschlussArt, abschluss);
    QLineEdit *lsDatum = m_felder->text(QStringLiteral("LSSchulEntlassDatum"), ls);
    lsDatum->setObjectName(QStringLiteral("edLSSchulEntlassDatum"));
    lsForm->addRow(QStringLiteral("Entlassdatum:"), lsDatum);
    // The right is passed as a function and asked at each write, so the answer at that moment
    // counts and not the one at the time the form was built.
    QComboBox *lsGrund = GrundAuswahl(QStringLiteral("LSEntlassgrund"), [this] { return darf(12); }, ls);
    lsGrund->setObjectName(QStringLiteral("cbxLSBem"));
    lsForm->addRow(QStringLiteral("Entlassgrund:"), lsGrund);
    QLineEdit *lsBemerkung = m_felder->text(QStringLiteral("LSBemerkung"), ls);
    lsBemerkung->setObjectName(QStringLiteral("edLSBemerkung"));
    lsForm->addRow(QStringLiteral("Bemerkung:"), lsBemerkung);
    QLineEdit *lsSgl = m_felder->text(QStringLiteral("LSSGL"), ls);
    lsSgl->setObjectName(QStringLiteral("edLSSGL"));
    lsForm->addRow(QStringLiteral("Gliederung:"), lsSgl);
    // The label is kept as a member because anzeigen hides it together with the field and the
    // button; the row is shown only when the school form is "BK".
    lblLSFachKlasse = new QLabel(QStringLiteral("Fachklasse:"), ls);
    lblLSFachKlasse->setObjectName(QStringLiteral("lblLSFachKlasse"));
    edLSFachKlasse = m_felder->text(QStringLiteral("LSFachklKennung"), ls);
    edLSFachKlasse->setObjectName(QStringLiteral("edLSFachKlasse"));
    btnLSFachKlasse = vsKnopf("btnLSFachKlasse", QStringLiteral("Suchen"), QString(), ls);
    lsForm->addRow(lblLSFachKlasse, vsSchulZeile(edLSFachKlasse, {btnLSFachKlasse}, ls));
    lay->addWidget(ls);

    // "Zurücksetzen" empties the promotion, which its list cannot
    pumVersetzung = new QMenu(lcbxLSVersetzung);
    pumVersetzung->setObjectName(QStringLiteral("pumVersetzung"));
    mniVersetzungZuruecksetzen = pumVersetzung->addAction(QStringLiteral("Zurücksetzen"));
    connect(mniVersetzungZuruecksetzen, &QAction::triggered, this, [this] { VersetzungZuruecksetzen(); });
    lcbxLSVersetzung->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the combo's coordinates and popup wants screen coordinates, hence
    // mapToGlobal. The menu is the context object and a child of the combo, so the connection ends
    // with it.
    connect(lcbxLSVersetzung, &QWidget::customContextMenuRequested, pumVersetzung,
            [v = lcbxLSVersetzung, menu = pumVersetzung](const QPoint &p) { menu->popup(v->mapToGlobal(p)); });

    connect(btnLSSchuleWaehlen, &QPushButton::clicked, this, [this] { LSSchuleWaehlen(); });
    connect(btnLSAdresse, &QPushButton::clicked, this, [this] { SchulanschriftZeigen(); });
    connect(btnSchuleHinzu, &QPushButton::clicked, this, [this] { SchuleHinzu(); });
    connect(btnLSFachKlasse, &QPushButton::clicked, this, [this] { LSFachklasseSuchen(); });
    // Qt sends activated only for a choice by the user, not for setCurrentIndex. The refresh in
    // anzeigen therefore does not come back here as a write.
    connect(lcbxLSSchulform, &QComboBox::activated, this,
            [this](int i) { LSSchulformWaehlen(lcbxLSSchulform->itemText(i)); });
    // Both signals lead to anzeigen, so moving to another student as well as a change of the edit
    // state brings the controls up to date.
    if (db::DataSource *ds = DM1->dataSource(QStringLiteral("dsSchueler"))) {
        connect(ds, &db::DataSource::dataChanged, this, [this](db::Field *) { anzeigen(); });
        connect(ds, &db::DataSource::stateChanged, this, [this] { anzeigen(); });
    }
    anzeigen();
}

// Between uses the combo holds a single entry with the stored key, put there by anzeigen.
// vorOeffnen replaces it with the filtered catalogue, nachSchliessen gives the shared table its
// old filter back, and activated writes the chosen key into the field named by feld.
TOeffnerCombo *TLetzteSchuleInhalt::katalogCombo(const char *name, const QString &feld, db::Dataset *tabelle,
                                                 int art)
{
    auto *c = new TOeffnerCombo(m_form);
    c->setObjectName(QString::fromLatin1(name));
    // The field name travels with the combo, so anzeigen can refresh the four catalogue lists in
    // one loop.
    c->setProperty("feld", feld);
    // The QPointer turns null when the table is destroyed, so both callbacks can test it even if
    // they run after the table is gone.
    QPointer<db::Dataset> t = tabelle;
    c->vorOeffnen = [t, art, feld](TOeffnerCombo &combo) {
        if (!t || !t->isActive() || !SchuelerZeile())
            return false;
        // School form and grade level are read anew at each opening, so a change of either takes
        // effect the next time the list opens.
        const personaldaten::TKatalogFilter k =
            personaldaten::LSKatalogFilter(personaldaten::TLSKatalog(art), vsWert("LSSchulform").toString(),
                                           vsWert("LSJahrgang").toString());
        if (!k.erlaubt) {
            util::MessageDialog(k.fehler, util::mtError, util::mbOK);
            return false;
        }
        // The old filter is kept on the combo itself, where nachSchliessen finds it. It is saved
        // only after the filter was allowed, so a refused opening leaves nothing to put back.
        combo.setProperty("vorherFilter", t->filter());
        combo.setProperty("vorherGefiltert", t->isFiltered());
        // Filtering is off while the text changes. An empty filter leaves it off, and the list
        // then shows the whole table.
        t->setFiltered(false);
        t->setFilter(k.filter);
        t->setFiltered(!k.filter.isEmpty());
        const QString jetzt = vsWert(feld.toLatin1().constData()).toString();
        combo.clear();
        // Choosing the empty entry clears the field: its key is empty, and the activated handler
        // turns that into a null value.
        combo.addItem(QString(), QString());
        const int iKey = t->fieldIndex(QStringLiteral("kuerzel"));
        // Prefers the column "bezeichnung" and falls back to "beschreibung". With neither, the
        // entry shows the bare key; otherwise key and text are joined with " - ".
        const int iText = t->fieldIndex(QStringLiteral("bezeichnung")) >= 0
                              ? t->fieldIndex(QStringLiteral("bezeichnung"))
                              : t->fieldIndex(QStringLiteral("beschreibung"));
        // Without a key column the loop does not run, and only the empty entry remains.
        for (int r = 0; iKey >= 0 && r < t->recordCount(); ++r) {
            const QString key = t->rowValue(r, iKey).toString();
            combo.addItem(iText >= 0 ? key + QStringLiteral(" - ") + t->rowValue(r, iText).toString() : key,
                          key);
        }
        // A stored key outside the filtered rows selects the empty entry. That changes the display
        // only, because setCurrentIndex does not trigger the write below.
        const int i = combo.findData(jetzt);
        combo.setCurrentIndex(i < 0 ? 0 : i);
        return true;
    };
    // An invalid "vorherFilter" means there is nothing to put back. The property is made invalid
    // again at the end, so a second call does nothing; a saved empty filter is still a valid value
    // and is restored.
    c->nachSchliessen = [t](TOeffnerCombo &combo) {
        if (!t || !combo.property("vorherFilter").isValid())
            return;
        t->setFiltered(false);
        t->setFilter(combo.property("vorherFilter").toString());
        t->setFiltered(combo.property("vorherGefiltert").toBool());
        combo.setProperty("vorherFilter", QVariant());
    };
    connect(c, &QComboBox::activated, this, [this, c, feld](int i) {
        // Row and right are asked again at the moment of the write, since they may differ from
        // what the last anzeigen found.
        if (!SchuelerZeile() || !darf(12) || !AktSchueler || !AktSchueler->Aktivieren())
            return;
        const QString v = c->itemData(i).toString();
        DM1->qrySchueler->fieldByName(feld)->setValue(v.isEmpty() ? QVariant() : QVariant(v));
    });
    return c;
}

// Runs the same callbacks as a real opening, but without a popup. After success the table has its
// old filter again at once, while the entries stay in the combo and can be read there.
bool TLetzteSchuleInhalt::KatalogOeffnen(TOeffnerCombo *combo)
{
    if (!combo || !combo->vorOeffnen)
        return false;
    const bool offen = combo->vorOeffnen(*combo);
    if (offen && combo->nachSchliessen)
        combo->nachSchliessen(*combo);
    return offen;
}

void TLetzteSchuleInhalt::anzeigen()
{
    // Zeigen can arrive before Einrichten has built the controls; the school-form combo stands for
    // all of them.
    if (!lcbxLSSchulform)
        return;
    const bool schreibbar = SchuelerZeile() && darf(12);
    // Each list shrinks to one entry whose text and data are the stored key. The value is thus
    // visible without loading the catalogue, even if the filter for this student would not contain
    // it.
    for (TOeffnerCombo *c : {lcbxHerkunftsSF, lcbxLSJahrgang, lcbxLSVersetzung, lcbxLSAbschlussEh}) {
        const QString wert = vsWert(c->property("feld").toString().toLatin1().constData()).toString();
        c->clear();
        c->addItem(wert, wert);
        c->setEnabled(schreibbar);
    }
    const QString form = vsWert("LSSchulform").toString().trimmed();
    const int i = lcbxLSSchulform->findText(form);
    lcbxLSSchulform->setCurrentIndex(i < 0 ? 0 : i);
    lblLSSchulformSIM->setText(vsWert("LSSchulformSIM").toString());
    const bool bk = form == QLatin1String("BK");
    lblLSFachKlasse->setVisible(bk);
    edLSFachKlasse->setVisible(bk);
    // the layout enables the search with right 12; it shows beside the field
    btnLSFachKlasse->setEnabled(schreibbar);
    // isEnabled is read here, so the setEnabled above must come first. Without right 12 the button
    // disappears instead of standing there greyed out.
    btnLSFachKlasse->setVisible(bk && btnLSFachKlasse->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(lcbxLSSchulform), static_cast<QWidget *>(btnLSSchuleWaehlen),
                       static_cast<QWidget *>(btnSchuleHinzu)})
        w->setEnabled(schreibbar);
    if (mniVersetzungZuruecksetzen)
        mniVersetzungZuruecksetzen->setEnabled(schreibbar);
    // only reading: no right needed, but a window to show it in
    btnLSAdresse->setVisible(vsAdressFenster());
    // An address needs a school: with an empty LSSchulNr the button stays disabled, also for users
    // who may otherwise edit.
    btnLSAdresse->setEnabled(SchuelerZeile() && !vsWert("LSSchulNr").toString().trimmed().isEmpty());
}

void TLetzteSchuleInhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    anzeigen();
}

bool TLetzteSchuleInhalt::SchulanschriftZeigen()
{
    return vsSchulanschrift("LS");
}

bool TLetzteSchuleInhalt::LSSchuleWaehlen()
{
    if (!SchuelerZeile() || !darf(12) || !AktSchueler)
        return false;
    QString nr, form;
    // The dialog runs before the student is activated, so a cancel leaves the row untouched. The
    // present school form narrows the catalogue.
    if (!SchuleAusKatalogWaehlen(this, personaldaten::SchulKatalogFilter(vsWert("LSSchulform").toString()), &nr,
                                 &form))
        return false;
    if (!AktSchueler->Aktivieren())
        return false;
    const bool ok = personaldaten::LSSchuleGewaehlt(*DM1->qrySchueler, nr, form, vsHerkunftsschulformen());
    anzeigen();
    return ok;
}

bool TLetzteSchuleInhalt::SchuleHinzu()
{
    if (!SchuelerZeile() || !darf(12) || !AktSchueler)
        return false;
    const QString nr = vsNeueSchule();
    if (nr.isEmpty())
        return false;
    // The number is all that vsNeueSchule returns, so the form comes from the refreshed catalogue
    // row; LSSchuleGewaehlt needs both.
    const QString form =
        DM1->byKey(DM1->qrySchule, QStringLiteral("SchulNr"), nr, QStringLiteral("SchulformKrz")).toString();
    const bool ok = personaldaten::LSSchuleGewaehlt(*DM1->qrySchueler, nr, form, vsHerkunftsschulformen());
    anzeigen();
    return ok;
}

bool TLetzteSchuleInhalt::LSFachklasseSuchen()
{
    db::Query *q = SchuelerZeile();
    if (!q || !darf(12) || !AktSchueler)
        return false;
    const QString sim = vsWert("LSSchulformSIM").toString().trimmed();
    // The class catalogue is chosen by a category worked out from this value, so without it the
    // search stops with a message before any dialog opens.
    if (sim.isEmpty()) {
        util::MessageDialog(QStringLiteral("Bitte wählen Sie erst eine für das Berufskolleg gültige HerkunftSForm aus"),
                            util::mtError, util::mbOK);
        return false;
    }
    QString kennung, text;
    if (!FachklasseAusKatalogWaehlen(this, BKIndexVonGliederung(sim, vsWert("LSSchulform").toString()),
                                     vsWert("Geschlecht").toInt(), &kennung, &text) ||
        !AktSchueler->Aktivieren())
        return false;
    // Key and derived value are written together so that the two fields keep describing the same
    // class.
    q->fieldByName(QStringLiteral("LSFachklKennung"))->setValue(kennung);
    q->fieldByName(QStringLiteral("LSFachklSIM"))->setValue(FachklSIMAusKennung(kennung));
    return true;
}

bool TLetzteSchuleInhalt::LSSchulformWaehlen(const QString &krz, bool fokus)
{
    db::Query *q = SchuelerZeile();
    if (!q || !AktSchueler)
        return false;
    const bool recht = darf(12);
    // the row is activated only for a real change
    if (!recht || krz == vsWert("LSSchulform").toString() || !AktSchueler->Aktivieren()) {
        // Puts the combo back to the stored form, since it already shows the refused choice.
        // Choosing the form already stored also ends here with false, without activating the row.
        anzeigen();
        return false;
    }
    const bool ok = personaldaten::LSSchulformGeaendert(*q, krz, fokus, recht, vsHerkunftsschulformen());
    anzeigen();
    return ok;
}

bool TLetzteSchuleInhalt::VersetzungZuruecksetzen()
{
    db::Query *q = AktSchueler ? SchuelerZeile() : nullptr;
    // The right is handed on as an argument and not tested here; the menu entry itself is disabled
    // by anzeigen without it.
    return q && personaldaten::FeldInBearbeitungSetzen(*q, QStringLiteral("LSVersetzung"), QString(), darf(12));
}

// ---------------------------------------------------------------- receiving school

TAufnehmendeSchuleInhalt::TAufnehmendeSchuleInhalt(QWidget *parent) : TSchuelerFormInhalt(parent, QStringLiteral("pnlAufnehmendeSchule"))
{
}

void TAufnehmendeSchuleInhalt::Einrichten(TSchuelerKartei &kartei)
{
    if (!FormNeuAufbauen(kartei))
        return;
    auto *lay = new QVBoxLayout(m_form);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *zs = new QGroupBox(QStringLiteral("Wechsel zu aufnehmender Schule"), m_form);
    zs->setObjectName(QStringLiteral("gbNeueSchule"));
    auto *zsForm = new QFormLayout(zs);
    edZSSchulName = m_felder->text(QStringLiteral("ZSSchulName"), zs);
    edZSSchulName->setObjectName(QStringLiteral("lcbxZukSchule"));
    // As in the other box, the name is display only; the choice is stored as a number in
    // SchulwechselNr.
    m_felder->nurAnzeige(edZSSchulName);
    btnZukSchuleWaehlen =
        vsKnopf("btnZukSchuleWaehlen", QStringLiteral("..."), QStringLiteral("Schule auswählen"), zs);
    btnSchuleNeuHinzu = vsKnopf("btnSchuleNeuHinzu", QStringLiteral("+"), QStringLiteral("Neue Schule"), zs);
    btnAdresseZS = vsKnopf("btnAdresseZS", QStringLiteral("Adresse"), QString(), zs);
    zsForm->addRow(QStringLiteral("Schule:"),
                   vsSchulZeile(edZSSchulName, {btnZukSchuleWaehlen, btnSchuleNeuHinzu, btnAdresseZS}, zs));
    auto *zsKnoepfe = new QHBoxLayout;
    // a school change through the central installation; shown by the layout rules only there
    btnSchulwechsel = vsKnopf("btnSchulwechsel", QStringLiteral("Schulwechsel"), QString(), zs);
    btnSchulwechsel->hide();
    // the session start hides it: no receiving school takes the data from here
    btnDatenWeitergeben =
        vsKnopf("btnDatenWeitergeben", QStringLiteral("Daten an aufnehmende Schule weitergeben"), QString(), zs);
    btnDatenWeitergeben->hide();
    zsKnoepfe->addWidget(btnSchulwechsel);
    zsKnoepfe->addWidget(btnDatenWeitergeben);
    zsKnoepfe->addStretch(1);
    zsForm->addRow(zsKnoepfe);
    lay->addWidget(zs);

    connect(btnAdresseZS, &QPushButton::clicked, this, [this] { SchulanschriftZeigen(); });
    connect(btnZukSchuleWaehlen, &QPushButton::clicked, this, [this] { ZukSchuleWaehlen(); });
    connect(btnSchuleNeuHinzu, &QPushButton::clicked, this, [this] { SchuleHinzu(); });
    if (db::DataSource *ds = DM1->dataSource(QStringLiteral("dsSchueler"))) {
        connect(ds, &db::DataSource::dataChanged, this, [this](db::Field *) { anzeigen(); });
        connect(ds, &db::DataSource::stateChanged, this, [this] { anzeigen(); });
    }
    anzeigen();
}

void TAufnehmendeSchuleInhalt::anzeigen()
{
    // Needs only the enabling rules, because the school name is bound to its field through
    // m_felder. The test covers a call before Einrichten has built the buttons.
    if (!btnZukSchuleWaehlen)
        return;
    const bool schreibbar = SchuelerZeile() && darf(12);
    btnZukSchuleWaehlen->setEnabled(schreibbar);
    btnSchuleNeuHinzu->setEnabled(schreibbar);
    btnAdresseZS->setVisible(vsAdressFenster());
    btnAdresseZS->setEnabled(SchuelerZeile() && !vsWert("SchulwechselNr").toString().trimmed().isEmpty());
}

void TAufnehmendeSchuleInhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    anzeigen();
}

bool TAufnehmendeSchuleInhalt::SchulanschriftZeigen()
{
    return vsSchulanschrift("ZS");
}

bool TAufnehmendeSchuleInhalt::ZukSchuleWaehlen()
{
    if (!SchuelerZeile() || !darf(12) || !AktSchueler)
        return false;
    QString nr, form;
    // Evaluated left to right: a cancelled dialog ends the test before Aktivieren, so the row is
    // not put into editing for nothing.
    if (!SchuleAusKatalogWaehlen(this, QString(), &nr, &form) || !AktSchueler->Aktivieren())
        return false;
    // Stores the number alone, an empty one as null, and returns whether the field took it.
    return DM1->qrySchueler->fieldByName(QStringLiteral("SchulwechselNr"))
        ->setValue(nr.isEmpty() ? QVariant() : QVariant(nr));
}

bool TAufnehmendeSchuleInhalt::SchuleHinzu()
{
    if (!SchuelerZeile() || !darf(12) || !AktSchueler)
        return false;
    const QString nr = vsNeueSchule();
    // the receiving school never touches the previous one
    const bool ok = !nr.isEmpty() && DM1->qrySchueler->fieldByName(QStringLiteral("SchulwechselNr"))->setValue(nr);
    anzeigen();
    return ok;
}

} // namespace mainwindow

// The registrations stand outside the namespace and so name the classes in full.
// "pnlSchulbesuchRechts" is also used by TEntlassungInhalt, so two boxes share that page name.
TESSIL_KARTEI_SEITE("pnlSchulbesuchLinks", 10, mainwindow::TLetzteSchuleInhalt);
TESSIL_KARTEI_SEITE("pnlSchulbesuchRechts", 20, mainwindow::TAufnehmendeSchuleInhalt);
